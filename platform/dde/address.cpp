/*
 * Turns DDE application and topic names into places to connect to, reading the environment afresh
 * on each call. A name of the form \\HOST\NDDE$ yields a computer, which is then mapped to an
 * address and paired with a port. Other names become a socket path inside the DDE directory.
 * Building that path neither checks nor creates the directory, so CheckDdeDirectory has to run
 * separately.
 */
#include "platform/dde/address.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QHostAddress>
#include <cstdlib>

namespace win::dde {
namespace {

// Folds ASCII letters only, whatever the locale; other bytes keep their value.
std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// A name as a part of a file name: letters, digits and a few marks stay,
// everything else (path separators among them) becomes %XX.
std::string FilePart(const std::string& name) {
    // The dot and the percent sign are escaped too, so "a.b" becomes "A%2EB" and the dot that
    // LocalServicePath puts between the two parts stays unambiguous.
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : Upper(name)) {
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '$') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

// A variable set to nothing counts as unset.
const char* NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

}  // namespace

std::filesystem::path DdeDirectory() {
    if (const char* dir = NonEmptyEnv("KIV_DDE_DIR")) return dir;
    if (const char* runtime = NonEmptyEnv("XDG_RUNTIME_DIR")) {
        return std::filesystem::path(runtime) / "kiv-dde";
    }
    return "/tmp/kiv-dde-" + std::to_string(::getuid());
}

base::Result<void> CheckDdeDirectory(bool create) {
    const std::filesystem::path dir = DdeDirectory();
    struct stat info {};
    // lstat does not follow a symbolic link, so a link in the directory's place fails the S_ISDIR
    // test below.
    if (::lstat(dir.c_str(), &info) != 0) {
        if (!create) return base::MakeError("no DDE directory " + dir.string());
        std::error_code ignored;
        // An error here is dropped because the mkdir below then fails and reports it. The second
        // lstat fills info for the checks that follow.
        std::filesystem::create_directories(dir.parent_path(), ignored);
        if (::mkdir(dir.c_str(), 0700) != 0 || ::lstat(dir.c_str(), &info) != 0) {
            return base::MakeError("cannot create the DDE directory " + dir.string());
        }
    }
    if (!S_ISDIR(info.st_mode)) return base::MakeError(dir.string() + " is not a directory");
    if (info.st_uid != ::getuid())
        return base::MakeError(dir.string() + " belongs to another user");
    // Any group or other bit counts: 0750 & 077 leaves 050.
    if ((info.st_mode & 077) != 0) {
        if (!create || ::chmod(dir.c_str(), 0700) != 0) {
            return base::MakeError(dir.string() + " is open to other users");
        }
    }
    return {};
}

std::filesystem::path LocalServicePath(const std::string& application, const std::string& topic) {
    return DdeDirectory() / (FilePart(application) + "." + FilePart(topic));
}

std::optional<std::string> NetDdeComputer(const std::string& application) {
    static const std::string kShare = "\\NDDE$";
    // The shortest match has a one-letter computer name. For "\\AB\ndde$", ten characters, nameEnd
    // is 4 and the name is the two characters from index 2.
    if (application.size() < 2 + 1 + kShare.size() || application.compare(0, 2, "\\\\") != 0) {
        return std::nullopt;
    }
    const size_t nameEnd = application.size() - kShare.size();
    if (Upper(application.substr(nameEnd)) != kShare) return std::nullopt;
    std::string computer = application.substr(2, nameEnd - 2);
    if (computer.empty() || computer.find('\\') != std::string::npos) return std::nullopt;
    return computer;
}

std::string NetDdeAddress(const std::string& computer) {
    const char* hosts = NonEmptyEnv("KIV_NETDDE_HOSTS");
    if (hosts == nullptr) return computer;
    const std::string wanted = Upper(computer);
    std::string list = hosts;
    size_t start = 0;
    // The last entry has no comma: end becomes the list's size and start passes it, ending the
    // loop. The first matching entry wins, and blanks are not trimmed.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        const std::string entry = list.substr(start, end - start);
        const size_t equals = entry.find('=');
        if (equals != std::string::npos && Upper(entry.substr(0, equals)) == wanted) {
            return entry.substr(equals + 1);
        }
        start = end + 1;
    }
    return computer;
}

uint16_t NetDdePort() {
    const char* text = NonEmptyEnv("KIV_NETDDE_PORT");
    if (text == nullptr) return kDefaultNetDdePort;
    char* end = nullptr;
    const long port = std::strtol(text, &end, 10);
    // Trailing characters such as in "8642x" reject the whole text.
    if (*end != '\0' || port < 1 || port > 65535) return kDefaultNetDdePort;
    return static_cast<uint16_t>(port);
}

std::string PeerAddressText(const QHostAddress& address) {
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    return (mapped ? QHostAddress(v4) : address).toString().toStdString();
}

}  // namespace win::dde
