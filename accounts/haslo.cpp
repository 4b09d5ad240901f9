#include "accounts/haslo.h"

#include <sodium.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/abandon.h"

namespace sztanga {

namespace {

constexpr unsigned long long kOps = crypto_pwhash_OPSLIMIT_INTERACTIVE;  // t = 2
constexpr std::size_t kMem = crypto_pwhash_MEMLIMIT_INTERACTIVE;         // 64 MiB
static_assert(kOps >= 2 && kMem >= 19u * 1024 * 1024, "below the OWASP minimum for Argon2id");

// Requests to a hashing process: "H" and the password, or "V", the hash's
// length in 4 bytes, the hash and the password.  Answers: "H" and the hash,
// "T" or "F" for a verification, "E" and the error's text.
constexpr auto kCzas = std::chrono::seconds(30);

std::optional<std::string> wProcesie(StanKont& s, const std::string& zlecenie) {
    if (!s.liczace) return std::nullopt;
    return s.liczace->call(zlecenie, kCzas);
}

// Without a working child the hash is computed here, one at a time: in the
// server's own address space each is 64 MiB and stalls the other threads.
// False when the turn did not come within the wait.
template <class Praca>
bool wTymProcesie(StanKont& s, Praca&& praca) {
    if (!s.skrotWSerwerze.acquireFor(std::chrono::duration_cast<std::chrono::milliseconds>(kCzas))) return false;
    struct Oddaj {
        base::FairSlots& kolej;
        ~Oddaj() { kolej.release(); }
    } oddaj{s.skrotWSerwerze};
    praca();
    return true;
}

}  // namespace

MiejsceSkrotu::MiejsceSkrotu(base::KeyedSlots& s, std::string adres, std::chrono::milliseconds wait)
    : s_(s), adres_(std::move(adres)), wynik_(s.acquireFor(adres_, wait)) {}

MiejsceSkrotu::~MiejsceSkrotu() {
    if (held()) s_.release(adres_);
}

BrakMiejsca MiejsceSkrotu::brak() const {
    return wynik_ == base::KeyedSlots::Outcome::KeyFull ? BrakMiejsca::Adres : BrakMiejsca::Kolejka;
}

// Only hashes of our own scheme are handed to libsodium's verifier.
bool skrotSchematu(const std::string& hash) {
    return hash.rfind(crypto_pwhash_argon2id_STRPREFIX, 0) == 0 && hash.size() < crypto_pwhash_STRBYTES;
}

std::string skrotHasla(std::string_view haslo) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, haslo.data(), haslo.size(), kOps, kMem, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw base::Abandoned("password hashing failed (out of memory)");
    }
    return out;
}

bool sprawdzHaslo(const std::string& hash, std::string_view haslo) {
    if (!skrotSchematu(hash)) return false;
    return crypto_pwhash_str_verify(hash.c_str(), haslo.data(), haslo.size()) == 0;
}

std::optional<std::string> skrotHasla(StanKont& s, const std::string& adres, std::string_view haslo,
                                      BrakMiejsca* brak) {
    MiejsceSkrotu slot(s.miejscaSkrotu, adres);
    if (!slot.held()) {
        if (brak) *brak = slot.brak();
        return std::nullopt;
    }
    if (auto a = wProcesie(s, "H" + std::string(haslo)); a && !a->empty()) {
        if ((*a)[0] == 'H') return a->substr(1);
        if ((*a)[0] == 'E') throw base::Abandoned(a->substr(1));
    }
    std::string wynik;
    if (wTymProcesie(s, [&] { wynik = skrotHasla(haslo); })) return wynik;
    if (brak) *brak = BrakMiejsca::Kolejka;
    return std::nullopt;
}

std::optional<bool> sprawdzHaslo(StanKont& s, const std::string& adres, const std::string& hash,
                                 std::string_view haslo, BrakMiejsca* brak) {
    if (!skrotSchematu(hash)) return false;  // no slot needed for what never verifies
    MiejsceSkrotu slot(s.miejscaSkrotu, adres);
    if (!slot.held()) {
        if (brak) *brak = slot.brak();
        return std::nullopt;
    }
    std::string z = "V";
    const auto n = static_cast<std::uint32_t>(hash.size());
    z.append(reinterpret_cast<const char*>(&n), 4).append(hash).append(haslo);
    if (auto a = wProcesie(s, z); a && (*a == "T" || *a == "F")) return *a == "T";
    bool zgodne = false;
    if (wTymProcesie(s, [&] { zgodne = sprawdzHaslo(hash, haslo); })) return zgodne;
    if (brak) *brak = BrakMiejsca::Kolejka;
    return std::nullopt;
}

std::string zlecenieHasla(std::string_view z) {
    if (z.starts_with("H")) {
        try {
            return "H" + skrotHasla(z.substr(1));
        } catch (const std::exception& e) {
            return std::string("E") + e.what();
        }
    }
    std::uint32_t n = 0;
    if (!z.starts_with("V") || z.size() < 5) return "E";
    std::memcpy(&n, z.data() + 1, 4);
    if (z.size() - 5 < n) return "E";
    return sprawdzHaslo(std::string(z.substr(5, n)), z.substr(5 + n)) ? "T" : "F";
}

}  // namespace sztanga
