// The servers this account has met over network DDE, and the key each one
// showed: the file kiv_known_servers in the Windows directory, one server a
// line, "HOST:PORT sha256:BASE64" (blank lines and lines starting with '#' are
// ignored). A server met for the first time is written down; one that later
// shows another key is refused before anything is sent to it, as SSH does.
#pragma once

#include <QSslCertificate>
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/result.h"

namespace win::dde {

inline constexpr char kKnownServersFile[] = "kiv_known_servers";

// The Windows directory's kiv_known_servers.
std::filesystem::path KnownServersPath();

// "sha256:" and the SHA-256 of the certificate's public key in base64: what
// the file holds for a server, and what grail-server prints of its own key.
std::string KeyFingerprint(const QSslCertificate& certificate);

// A server's name in the file: the host in lower case ([...] around an IPv6
// address) and the port.
std::string ServerName(const std::string& host, uint16_t port);

// The file's line for a server and its key.
std::string KnownServerLine(const std::string& server, const std::string& fingerprint);

enum class KeyCheck {
    kKnown,   // the file holds this key for the server
    kPinned,  // the server was not in the file; its key has been written down
};

// Checks the key a server showed against the file. Fails when the file holds
// another key for it ("the server's key has changed ...", naming the file and
// line to remove if the change is wanted), or when a first key cannot be
// written down.
base::Result<KeyCheck> CheckServerKey(const std::string& server, const std::string& fingerprint);

}  // namespace win::dde
