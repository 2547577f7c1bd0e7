// Callers' passwords, kept only as Argon2id hash strings (libsodium's
// crypto_pwhash_str: the salt and the cost are in the string).
#pragma once

#include <string>

namespace kivweb {

// Starts libsodium; false when it cannot run on this machine.
bool StartCrypto();
// The hash string of `password`; empty when it could not be made.
std::string HashPassword(const std::string& password);
// True when `password` is the one `hash` was made from.
bool VerifyPassword(const std::string& hash, const std::string& password);

}  // namespace kivweb
