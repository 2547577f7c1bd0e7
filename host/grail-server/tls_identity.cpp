/*
 * Loads the server's TLS certificate and private key, and makes them first when the state
 * directory lacks either one. StateTlsIdentity prepares the directory, has MakeIdentity build a
 * P-256 key and a self-signed certificate, then passes both paths to LoadTlsIdentity, so fresh
 * files go through the same parsing and permission check as files a caller names. OpenSSL makes
 * the identity and Qt parses it. Failures to read, write or parse come back as base::Result
 * errors.
 */
#include "host/grail-server/tls_identity.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <memory>
#include <string>

namespace grail_server {
namespace {

// Deleters for std::unique_ptr: the OpenSSL objects in MakeIdentity are freed on each early return
// as well as at the end.
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};

base::Result<QByteArray> ReadFile(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) return base::MakeError("cannot read " + path.string());
    return file.readAll();
}

// The BIO keeps ownership of the buffer that data points to, and the text has no terminating zero.
// Copying by size gives a string that outlives the BIO.
std::string MemoryText(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(size));
}

// Writes a new file with `mode` beside its final name and renames it into
// place, so a half-written key is never taken for one.
base::Result<void> WriteNewFile(const std::filesystem::path& path, const std::string& text,
                                mode_t mode) {
    const std::filesystem::path temporary = path.string() + ".new";
    ::unlink(temporary.c_str());
    // O_EXCL insists on creating the file, which is why a leftover from an interrupted run is
    // unlinked first. The mode passed to open counts only for a file it creates, so a key has its
    // narrow mode before the first byte is written.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return base::MakeError("cannot write " + temporary.string());
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const bool synced = ::fsync(fd) == 0;
    // The order matters: close comes first, so the descriptor is released even after a failed
    // write, and rename runs only when write, fsync and close all succeeded. On failure a file
    // already at the final path stays as it was.
    if (::close(fd) != 0 || !written || !synced || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return base::MakeError("cannot write " + path.string());
    }
    return {};
}

base::Result<void> MakeIdentity(const std::filesystem::path& certificatePath,
                                const std::filesystem::path& keyPath,
                                const std::string& commonName) {
    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, CertificateFree> certificate(X509_new());
    if (!key || !certificate) return base::MakeError("cannot make a TLS key");
    // X.509 counts versions from zero, so 2 means version 3.
    X509_set_version(certificate.get(), 2);
    // A random serial, so that two servers' certificates never look alike.
    unsigned char serial[16];
    std::unique_ptr<BIO, BioFree> random(BIO_new_file("/dev/urandom", "rb"));
    if (!random || BIO_read(random.get(), serial, sizeof serial) != sizeof serial) {
        return base::MakeError("cannot read /dev/urandom");
    }
    // Clearing the top bit keeps the serial a positive DER integer of at most 16 bytes; with the
    // bit set, the encoding would need a leading zero byte.
    serial[0] &= 0x7F;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get()));
    BN_free(number);
    // Starting a day in the past lets a client whose clock runs somewhat behind accept a
    // certificate made just now.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -24L * 3600);
    // The key is checked against the clients' known servers, not by its
    // dates: it stays valid for as long as the server keeps it.
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 100L * 365 * 24 * 3600);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    // Issuer and subject are the same name, as a self-signed certificate requires. Signing has to
    // come last, because the signature covers the fields set above.
    X509_set_issuer_name(certificate.get(), name);
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0) {
        return base::MakeError("cannot sign the TLS certificate");
    }
    std::unique_ptr<BIO, BioFree> keyText(BIO_new(BIO_s_mem()));
    std::unique_ptr<BIO, BioFree> certificateText(BIO_new(BIO_s_mem()));
    if (!PEM_write_bio_PrivateKey(keyText.get(), key.get(), nullptr, nullptr, 0, nullptr,
                                  nullptr) ||
        !PEM_write_bio_X509(certificateText.get(), certificate.get())) {
        return base::MakeError("cannot write the TLS key");
    }
    // The key first: a certificate without its key is of no use, and a
    // start that finds only the key makes both again.
    if (base::Result<void> written = WriteNewFile(keyPath, MemoryText(keyText.get()), 0600);
        !written) {
        return written;
    }
    return WriteNewFile(certificatePath, MemoryText(certificateText.get()), 0644);
}

}  // namespace

base::Result<TlsIdentity> LoadTlsIdentity(const std::filesystem::path& certificate,
                                          const std::filesystem::path& key) {
    base::Result<QByteArray> certificateText = ReadFile(certificate);
    if (!certificateText) return certificateText.error();
    base::Result<QByteArray> keyText = ReadFile(key);
    if (!keyText) return keyText.error();
    TlsIdentity identity;
    identity.certificate = QSslCertificate(*certificateText, QSsl::Pem);
    if (identity.certificate.isNull()) {
        return base::MakeError(certificate.string() + " holds no PEM certificate");
    }
    // QSslKey has to be told the algorithm, so each is tried until one parses. The key
    // MakeIdentity writes is found on the first try.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa, QSsl::Dsa}) {
        identity.key = QSslKey(*keyText, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!identity.key.isNull()) break;
    }
    if (identity.key.isNull()) {
        return base::MakeError(key.string() + " holds no PEM private key (EC, RSA or DSA)");
    }
    // A key every account may read proves nothing about who shows it.
    struct stat info {};
    // Only the bits for other users count: 0640 passes, since 0640 & 007 is 0, while 0644 leaves 4
    // and is refused.
    if (::stat(key.c_str(), &info) == 0 && (info.st_mode & 007) != 0) {
        return base::MakeError(key.string() + " is open to every user; make it mode 0600");
    }
    return identity;
}

base::Result<TlsIdentity> StateTlsIdentity(const std::filesystem::path& stateDir,
                                           const std::string& commonName) {
    const std::filesystem::path certificate = stateDir / kCertificateFile;
    const std::filesystem::path key = stateDir / kKeyFile;
    std::error_code ignored;
    // Parents get default permissions, but the last directory is made with mkdir so that only its
    // owner can enter it. Errors are not reported here: without a directory, MakeIdentity fails to
    // open its first file and returns that error.
    if (!std::filesystem::exists(stateDir, ignored)) {
        std::filesystem::create_directories(stateDir.parent_path(), ignored);
        ::mkdir(stateDir.c_str(), 0700);
    }
    // One missing file is enough to replace both, since a new certificate belongs to a new key.
    // Clients that remember the old key will then see a different one.
    if (!std::filesystem::exists(certificate, ignored) || !std::filesystem::exists(key, ignored)) {
        if (base::Result<void> made = MakeIdentity(certificate, key, commonName); !made) {
            return made.error();
        }
    }
    return LoadTlsIdentity(certificate, key);
}

}  // namespace grail_server
