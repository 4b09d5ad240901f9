/*
 * Reads and writes decimals in integer arithmetic, with no floating point on the way. rozbierz
 * splits a text into sign, whole digits and fraction; the readers then differ in how they treat
 * surplus fraction digits: czytajDziesietna refuses them, czytajZaokraglajac rounds them, zFuntow
 * converts first and rounds the result. The sign is put on last, over a finished magnitude, so
 * rounding is the same on both sides of zero.
 */
#include "pages/dziesietna.h"

namespace sztanga {

namespace {

constexpr std::int64_t kGranica = 1'000'000'000'000;  // 10^12, in whole units

// The views point into the text given to rozbierz, so a Rozbior must not outlive that text.
struct Rozbior {
    bool ujemna = false;
    std::string_view calosc;    // digits before the separator
    std::string_view ulamek;    // digits after it, trailing zeros dropped
};

bool cyfra(char c) { return c >= '0' && c <= '9'; }

// Sign, digits, one ',' or '.', digits; at least one digit in all.
std::optional<Rozbior> rozbierz(std::string_view t) {
    Rozbior r;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        r.ujemna = t[0] == '-';
        t.remove_prefix(1);
    }
    std::size_t i = 0;
    while (i < t.size() && cyfra(t[i])) ++i;
    r.calosc = t.substr(0, i);
    if (i < t.size()) {
        if (t[i] != ',' && t[i] != '.') return std::nullopt;
        std::size_t j = i + 1;
        while (j < t.size() && cyfra(t[j])) ++j;
        if (j != t.size()) return std::nullopt;
        r.ulamek = t.substr(i + 1);
    }
    // Tested before zeros are dropped: ",0" has a digit and reads as 0, though both parts end up
    // empty or zero, while "," and "-" are refused.
    if (r.calosc.empty() && r.ulamek.empty()) return std::nullopt;
    while (!r.ulamek.empty() && r.ulamek.back() == '0') r.ulamek.remove_suffix(1);
    while (r.calosc.size() > 1 && r.calosc.front() == '0') r.calosc.remove_prefix(1);
    // Thirteen digits, leading zeros not counted, cannot overflow liczba; zRozbioru then applies
    // the exact bound.
    if (r.calosc.size() > 13) return std::nullopt;
    return r;
}

std::int64_t liczba(std::string_view cyfry) {
    std::int64_t n = 0;
    for (char c : cyfry) n = n * 10 + (c - '0');
    return n;
}

// The fraction's first two digits in hundredths ("5" is 50, "25" is 25).
std::int64_t setneUlamka(std::string_view u) {
    std::int64_t s = 0;
    for (std::size_t k = 0; k < 2; ++k) s = s * 10 + (k < u.size() ? u[k] - '0' : 0);
    return s;
}

// `setne` may be 100 after rounding up, and the sum carries it: 99.995 gives 99 * 100 + 100 =
// 10000.
std::optional<Dziesietna> zRozbioru(const Rozbior& r, std::int64_t setne) {
    const std::int64_t cale = liczba(r.calosc);
    if (cale >= kGranica) return std::nullopt;
    const std::int64_t v = cale * 100 + setne;
    return Dziesietna{r.ujemna ? -v : v};
}

std::string tekst(Dziesietna d, char separator) {
    const std::int64_t v = d.setne < 0 ? -d.setne : d.setne;
    // The sign is written apart because the division would lose it: -50 has the whole part 0 and
    // must give "-0,5".
    std::string s = d.setne < 0 ? "-" : "";
    s += std::to_string(v / 100);
    const std::int64_t u = v % 100;
    if (u != 0) {
        s += separator;
        s += static_cast<char>('0' + u / 10);
        if (u % 10 != 0) s += static_cast<char>('0' + u % 10);
    }
    return s;
}

}  // namespace

std::optional<Dziesietna> czytajDziesietna(std::string_view tekst, int miejsca) {
    const auto r = rozbierz(tekst);
    if (!r || r->ulamek.size() > static_cast<std::size_t>(miejsca < 0 ? 0 : miejsca)) return std::nullopt;
    return zRozbioru(*r, setneUlamka(r->ulamek));
}

std::optional<Dziesietna> czytajCiezar(std::string_view tekst) {
    const auto d = czytajDziesietna(tekst, 2);
    if (!d || *d < kCiezarMin || *d > kCiezarMax) return std::nullopt;
    return d;
}

std::optional<Dziesietna> czytajZaokraglajac(std::string_view tekst) {
    const auto r = rozbierz(tekst);
    if (!r) return std::nullopt;
    std::int64_t setne = setneUlamka(r->ulamek);
    // The third digit alone decides: 61.234975 has a 4 there and stays 6123.
    if (r->ulamek.size() > 2 && r->ulamek[2] >= '5') ++setne;  // half away from zero
    return zRozbioru(*r, setne);
}

std::optional<Dziesietna> zFuntow(std::string_view funty) {
    const auto r = rozbierz(funty);
    if (!r || liczba(r->calosc) >= kGranica / 10) return std::nullopt;
    // Millionths of a pound, rounded; 1 lb is exactly 0.45359237 kg.
    std::int64_t milionowe = 0;
    for (std::size_t k = 0; k < 6; ++k) milionowe = milionowe * 10 + (k < r->ulamek.size() ? r->ulamek[k] - '0' : 0);
    if (r->ulamek.size() > 6 && r->ulamek[6] >= '5') ++milionowe;
    // 128 bits are needed: nearly 10^17 millionths times 45'359'237 is far beyond 64 bits.
    const __int128 mikro = static_cast<__int128>(liczba(r->calosc)) * 1'000'000 + milionowe;
    const __int128 mianownik = static_cast<__int128>(1'000'000'000'000);
    // Millionths of a pound times hundred-millionths of a kilogram, divided by 10^12, leave
    // hundredths; half the divisor rounds. For 135 lb the quotient before rounding is 6123.497, so
    // 6123.
    const std::int64_t setne = static_cast<std::int64_t>((mikro * 45'359'237 + mianownik / 2) / mianownik);
    return Dziesietna{r->ujemna ? -setne : setne};
}

std::string zPrzecinkiem(Dziesietna d) { return tekst(d, ','); }
std::string zKropka(Dziesietna d) { return tekst(d, '.'); }

}  // namespace sztanga
