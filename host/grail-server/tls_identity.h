// The certificate and key grail-server shows to network DDE clients: the
// files the sysop names, or a key and self-signed certificate made once in
// the server's state directory and used from then on.
#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <filesystem>

#include "base/result.h"

namespace grail_server {

struct TlsIdentity {
    QSslCertificate certificate;
    QSslKey key;
};

inline constexpr char kCertificateFile[] = "grail-server.crt";
inline constexpr char kKeyFile[] = "grail-server.key";

// Reads a PEM certificate and its private key.
base::Result<TlsIdentity> LoadTlsIdentity(const std::filesystem::path& certificate,
                                          const std::filesystem::path& key);

// The identity kept in `stateDir` (grail-server.crt and grail-server.key),
// made first when neither file is there: an EC P-256 key (mode 0600) and a
// certificate for `commonName` signed by itself.
base::Result<TlsIdentity> StateTlsIdentity(const std::filesystem::path& stateDir,
                                           const std::string& commonName);

}  // namespace grail_server
