/*
 * Pins each server's public key on first contact and compares it on later ones. ServerName and
 * KeyFingerprint produce the two words of a line, and CheckServerKey searches the file for the
 * name, then accepts the key, refuses it or appends a new line. The file is read afresh on every
 * check, so edits to it count from the next connection on.
 */
#include "platform/dde/known_servers.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QSslKey>
#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/windir.h"

namespace win::dde {
namespace {

std::string Trimmed(const std::string& text) {
    // The casts matter: isspace is undefined for negative char values. Text of nothing but spaces
    // gives an empty string.
    size_t start = 0, end = text.size();
    while (start < end && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(start, end - start);
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::filesystem::path KnownServersPath() { return WindowsDirectory() / kKnownServersFile; }

std::string KeyFingerprint(const QSslCertificate& certificate) {
    // Only the public key is hashed, so a certificate renewed with the same key keeps its
    // fingerprint.
    const QByteArray publicKey = certificate.publicKey().toDer();
    if (publicKey.isEmpty()) return {};
    const QByteArray digest = QCryptographicHash::hash(publicKey, QCryptographicHash::Sha256);
    return "sha256:" + digest.toBase64().toStdString();
}

std::string ServerName(const std::string& host, uint16_t port) {
    std::string name = Lower(host);
    // Without the brackets the port would run into the address: "::1" with port 7000 becomes
    // "[::1]:7000". A host already in brackets stays as it is.
    if (name.find(':') != std::string::npos && name.front() != '[') name = "[" + name + "]";
    return name + ":" + std::to_string(port);
}

std::string KnownServerLine(const std::string& server, const std::string& fingerprint) {
    return server + " " + fingerprint;
}

// `server` must come from ServerName: only the file's side is lowered before comparing, so a
// capital letter in it would never match. The first line with the name decides, and later ones are
// not read.
base::Result<KeyCheck> CheckServerKey(const std::string& server, const std::string& fingerprint) {
    const std::filesystem::path path = KnownServersPath();
    if (fingerprint.empty()) return base::MakeError(server + " showed no usable key");
    std::ifstream in(path);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so the number in the error matches the one an
        // editor shows.
        ++number;
        line = Trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string name, key;
        // Words after the second are ignored. A line with a name alone leaves the key empty, which
        // no fingerprint equals, so the server is refused rather than pinned anew.
        words >> name >> key;
        if (Lower(name) != server) continue;
        if (key == fingerprint) return KeyCheck::kKnown;
        return base::MakeError("the server's key has changed: " + server + " shows " + fingerprint +
                               ", but " + path.string() + " line " + std::to_string(number) +
                               " holds " + key +
                               " for it. Nothing was sent to it. If the server was given a new "
                               "key on purpose, remove that line (or put the new key there).");
    }
    // First use: the key is written down. The file is opened for appending
    // only, so a line written by another program at the same time stays.
    const std::string entry = KnownServerLine(server, fingerprint) + "\n";
    // The mode applies only when the file is created here; an existing file keeps its permissions.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        return base::MakeError("cannot write the key of " + server + " to " + path.string());
    }
    // The whole line goes out in one write, and a short count is treated as failure.
    const bool written =
        ::write(fd, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        return base::MakeError("cannot write the key of " + server + " to " + path.string());
    }
    return KeyCheck::kPinned;
}

}  // namespace win::dde
