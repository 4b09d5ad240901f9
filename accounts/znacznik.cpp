/*
 * Issues and checks the signed cookies that mark a browser as having logged in to an account.
 * wydajZnacznik joins id, time and nonce and appends their signature; znacznikProby splits the
 * cookie again, checks its shape and age, and only then recomputes the signature, so a malformed
 * mark costs no key lookup. Both sign through podpis with the key from kluczZnacznikow, which is
 * cached in StanKont under its mutex after the first read.
 */
#include "accounts/znacznik.h"

#include <sodium.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/abandon.h"
#include "db/baza.h"

namespace sztanga {

namespace {

constexpr auto kWaznosc = std::chrono::hours(24 * 365);
constexpr const char* kNazwaKlucza = "znaczniki";

// sodium_bin2hex also writes a closing NUL, so the buffer has one character more, dropped
// afterwards: 16 bytes need 33 and give 32.
std::string szesnastkowo(const unsigned char* p, std::size_t n) {
    std::string out(2 * n + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), p, n);
    out.pop_back();
    return out;
}

// The multi-part calls accept a key of any length, so the key's hex text is used as it is stored,
// without decoding.
std::string podpis(const std::string& klucz, std::string_view tresc) {
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state st;
    crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char*>(klucz.data()), klucz.size());
    crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(tresc.data()), tresc.size());
    crypto_auth_hmacsha256_final(&st, mac);
    return szesnastkowo(mac, sizeof mac);
}

std::int64_t sekundy(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// The parts are views into `s`, which must outlive them. Empty parts are kept, "a..b" giving
// three, so the count of parts is exact.
std::vector<std::string_view> czesci(std::string_view s) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0;;) {
        const std::size_t kropka = s.find('.', i);
        out.push_back(s.substr(i, kropka == std::string_view::npos ? std::string_view::npos : kropka - i));
        if (kropka == std::string_view::npos) return out;
        i = kropka + 1;
    }
}

}  // namespace

std::string nazwaZnacznika(const std::string& id) { return "urzadzenie_" + id; }

std::string kluczZnacznikow(App& app, StanKont& s) {
    // Held through the database work as well, so simultaneous first callers wait for one read
    // instead of each making a key.
    std::lock_guard lock(s.kluczM);
    if (!s.klucz.empty()) return s.klucz;
    db::Baza b(app.db);
    const auto czytaj = [&] {
        db::Result r = b.query("SELECT klucz FROM baza.klucze WHERE nazwa=?", {db::text(kNazwaKlucza)});
        return r.next() ? r.text(0) : std::string();
    };
    std::string klucz = czytaj();
    if (klucz.empty()) {
        // Another instance may make one at the same moment: the first stored
        // wins.  32 random bytes, kept as their hex text.
        unsigned char nowy[32];
        randombytes_buf(nowy, sizeof nowy);
        b.query("INSERT IGNORE INTO baza.klucze (nazwa, klucz) VALUES (?, ?)",
                {db::text(kNazwaKlucza), db::text(szesnastkowo(nowy, sizeof nowy))});
        // Read back instead of using `nowy`: if another instance's row was there first, the insert
        // was ignored and that key is the valid one.
        klucz = czytaj();
    }
    // Thrown before the key is cached, so a later call reads the table again.
    if (klucz.size() < 16) throw base::Abandoned("the device marks' key in baza.klucze is too short");
    s.klucz = klucz;
    return klucz;
}

void wydajZnacznik(App& app, StanKont& s, http::Response& w, const std::string& id) {
    unsigned char los[16];
    randombytes_buf(los, sizeof los);
    const std::string tresc = id + "." + std::to_string(sekundy(app.now())) + "." + szesnastkowo(los, sizeof los);
    const std::string znacznik = tresc + "." + podpis(kluczZnacznikow(app, s), tresc);
    w.setCookies.push_back(nazwaZnacznika(id) + "=" + znacznik + "; Path=/logowanie; Max-Age=" +
                           std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kWaznosc).count()) +
                           "; HttpOnly; SameSite=Strict");
}

std::optional<std::string> znacznikProby(App& app, StanKont& s, const http::Request& r, const std::string& id) {
    const std::optional<std::string> znacznik = r.cookie(nazwaZnacznika(id));
    if (!znacznik || znacznik->size() > 256) return std::nullopt;
    const auto c = czesci(*znacznik);
    if (c.size() != 4 || c[0] != id || c[2].size() != 32) return std::nullopt;
    std::int64_t wydany = 0;
    const auto [koniec, blad] = std::from_chars(c[1].data(), c[1].data() + c[1].size(), wydany);
    // The whole part must be a number: "17x" stops early and is refused.
    if (blad != std::errc() || koniec != c[1].data() + c[1].size()) return std::nullopt;
    const std::int64_t teraz = sekundy(app.now());
    if (wydany > teraz || teraz - wydany > std::chrono::duration_cast<std::chrono::seconds>(kWaznosc).count()) {
        return std::nullopt;
    }
    // The signed text is everything before the last dot, cut from the cookie as received and not
    // rebuilt.
    const std::string_view tresc(znacznik->data(), znacznik->size() - c[3].size() - 1);
    const std::string oczekiwany = podpis(kluczZnacznikow(app, s), tresc);
    // Lengths are compared first because sodium_memcmp reads the same number of bytes from both
    // sides.
    if (c[3].size() != oczekiwany.size() ||
        sodium_memcmp(c[3].data(), oczekiwany.data(), oczekiwany.size()) != 0) {
        return std::nullopt;
    }
    // Copied, since the parts point into the local cookie string.
    return std::string(c[2]);
}

}  // namespace sztanga
