/*
 * Wraps libsodium's Argon2id password hashing; StartCrypto has to succeed before the other two
 * functions are used.
 */
#include "web/password.h"

#include <sodium.h>

namespace kivweb {

bool StartCrypto() { return sodium_init() >= 0; }

std::string HashPassword(const std::string& password) {
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(
            hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return hash;
}

bool VerifyPassword(const std::string& hash, const std::string& password) {
    // A valid hash string fits in that buffer size with its ending zero, so a longer one is
    // refused unread.
    if (hash.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace kivweb
