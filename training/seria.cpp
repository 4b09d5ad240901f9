/*
 * Turns weights and RPE typed as text into scaled integers and back, and sums up a day's sets. One
 * strict decimal parser, dziesietna(), stands behind both inputs and one printer, zPrzecinkiem(),
 * behind the number texts, so no amount passes through floating point. Set kinds go through fixed
 * words, and szacowanyMaks() and podsumuj() work on the same integers.
 */
#include "training/seria.h"

#include <cstdio>

namespace sztanga {

namespace {

std::string_view przytnij(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A non-negative decimal with a point or comma and at most `miejsc` decimals,
// scaled by 10^miejsc; nothing past `maks` (scaled).
std::optional<std::int64_t> dziesietna(std::string_view s, int miejsc, std::int64_t maks) {
    s = przytnij(s);
    std::int64_t calosc = 0, ulamek = 0;
    int poPrzecinku = -1, cyfr = 0;
    for (char c : s) {
        if (c == ',' || c == '.') {
            if (poPrzecinku >= 0) return std::nullopt;
            poPrzecinku = 0;
        } else if (c >= '0' && c <= '9') {
            // Counts digits on both sides of the point, leading zeros included. Twelve at most
            // keep calosc * skala well inside 64 bits, so maks can wait until the value is
            // complete.
            if (++cyfr > 12) return std::nullopt;
            if (poPrzecinku < 0) {
                calosc = calosc * 10 + (c - '0');
            } else {
                if (++poPrzecinku > miejsc) return std::nullopt;
                ulamek = ulamek * 10 + (c - '0');
            }
        } else {
            return std::nullopt;
        }
    }
    if (cyfr == 0) return std::nullopt;
    // Pads the decimals to the full scale: "102,5" with miejsc 2 leaves ulamek 5, which becomes 50
    // and gives 102 * 100 + 50 = 10250. "5," and ",5" pass as well; a lone point has no digit and
    // was refused above.
    for (int i = poPrzecinku < 0 ? 0 : poPrzecinku; i < miejsc; ++i) ulamek *= 10;
    std::int64_t skala = 1;
    for (int i = 0; i < miejsc; ++i) skala *= 10;
    const std::int64_t v = calosc * skala + ulamek;
    if (v > maks) return std::nullopt;
    return v;
}

// The remainder loses its leading zero in to_string: 10205 leaves 5, padded to "05" for "102,05",
// while 10250 leaves "50", cut to "5". Expects v not negative.
std::string zPrzecinkiem(std::int64_t v, std::int64_t skala, char znak) {
    std::string out = std::to_string(v / skala);
    std::int64_t reszta = v % skala;
    if (reszta == 0) return out;
    std::string ulamek = std::to_string(reszta);
    while (static_cast<std::int64_t>(ulamek.size()) < (skala == 100 ? 2 : 1)) ulamek.insert(0, "0");
    while (!ulamek.empty() && ulamek.back() == '0') ulamek.pop_back();
    return out + znak + ulamek;
}

}  // namespace

const char* slowoRodzaju(RodzajSerii r) {
    switch (r) {
        case RodzajSerii::Rozgrzewka: return "rozgrzewka";
        case RodzajSerii::Drop: return "drop";
        case RodzajSerii::Upadek: return "upadek";
        case RodzajSerii::Robocza: break;
    }
    return "robocza";
}

const char* etykietaRodzaju(RodzajSerii r) {
    switch (r) {
        case RodzajSerii::Rozgrzewka: return "rozgrzewka";
        case RodzajSerii::Drop: return "drop set";
        case RodzajSerii::Upadek: return "do upadku";
        case RodzajSerii::Robocza: break;
    }
    return "robocza";
}

std::optional<RodzajSerii> rodzajSerii(std::string_view s) {
    if (s.empty() || s == "robocza") return RodzajSerii::Robocza;
    if (s == "rozgrzewka") return RodzajSerii::Rozgrzewka;
    if (s == "drop") return RodzajSerii::Drop;
    if (s == "upadek") return RodzajSerii::Upadek;
    return std::nullopt;
}

std::optional<std::int64_t> setneKg(std::string_view s) { return dziesietna(s, 2, kMaksSetnychKg); }

std::string kgPolskie(std::int64_t setne) { return zPrzecinkiem(setne, 100, ','); }
std::string kgLiczba(std::int64_t setne) { return zPrzecinkiem(setne, 100, '.'); }

std::optional<int> rpePolowki(std::string_view s) {
    if (przytnij(s).empty()) return 0;
    const auto d = dziesietna(s, 1, 100);  // tenths
    // "8,5" is 85 tenths and gives 17; "8,3" is no half and is refused. A typed "0" is refused
    // too, since 0 stands for none.
    if (!d || *d < 10 || *d % 5 != 0) return std::nullopt;
    return static_cast<int>(*d / 5);
}

std::string rpePolskie(int polowki) { return zPrzecinkiem(polowki * 5, 10, ','); }
std::string rpeLiczba(int polowki) { return zPrzecinkiem(polowki * 5, 10, '.'); }

std::int64_t szacowanyMaks(std::int64_t setne, std::int64_t powtorzenia) {
    // setne × (30 + reps) / 30 in hundredths, to the nearest 50 (half up).
    const std::int64_t razy30 = setne * (30 + powtorzenia);
    // 1500 is 30 × 50. 100 kg × 5 gives 10000 * 35 = 350000, then 350750 / 1500 = 233, so 11650,
    // or 116,5 kg.
    return (razy30 + 750) / 1500 * 50;
}

Podsumowanie podsumuj(const std::vector<Seria>& serie) {
    Podsumowanie p;
    for (const Seria& s : serie) {
        if (!s.robocza()) continue;
        // The test for serie 0 lets the first working set in even at 0 kg, where no comparison of
        // weights would.
        if (p.serie == 0 || s.setne > p.setne || (s.setne == p.setne && s.powtorzenia > p.powtorzenia)) {
            p.setne = s.setne;
            p.powtorzenia = s.powtorzenia;
        }
        ++p.serie;
    }
    return p;
}

std::string opisSerii(std::int64_t setne, std::int64_t powtorzenia) {
    return kgPolskie(setne) + " kg × " + std::to_string(powtorzenia);
}

}  // namespace sztanga
