#include "accounts/haslo.h"

#include <sodium.h>

#include "base/abandon.h"

namespace sztanga {

namespace {

constexpr unsigned long long kOps = crypto_pwhash_OPSLIMIT_INTERACTIVE;  // t = 2
constexpr std::size_t kMem = crypto_pwhash_MEMLIMIT_INTERACTIVE;         // 64 MiB
static_assert(kOps >= 2 && kMem >= 19u * 1024 * 1024, "below the OWASP minimum for Argon2id");

}  // namespace

// Only hashes of our own scheme are handed to libsodium's verifier.
bool hashSchematu(const std::string& hash) {
    return hash.rfind(crypto_pwhash_argon2id_STRPREFIX, 0) == 0 && hash.size() < crypto_pwhash_STRBYTES;
}

std::string hashHasla(std::string_view haslo) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, haslo.data(), haslo.size(), kOps, kMem, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw base::Abandoned("password hashing failed (out of memory)");
    }
    return out;
}

bool sprawdzHaslo(const std::string& hash, std::string_view haslo) {
    if (!hashSchematu(hash)) return false;
    return crypto_pwhash_str_verify(hash.c_str(), haslo.data(), haslo.size()) == 0;
}

std::optional<std::string> hashHasla(App& app, std::string_view haslo) {
    HashSlot slot(app.hashSlots);
    if (!slot.held()) return std::nullopt;
    return hashHasla(haslo);
}

std::optional<bool> sprawdzHaslo(App& app, const std::string& hash, std::string_view haslo) {
    if (!hashSchematu(hash)) return false;  // no slot needed for what never verifies
    HashSlot slot(app.hashSlots);
    if (!slot.held()) return std::nullopt;
    return sprawdzHaslo(hash, haslo);
}

}  // namespace sztanga
