/*
 * Days are checked in two stages: ksztaltIso looks only at length, dashes and digits, which is all
 * dataPolska asks before it reorders the parts, while poprawnaData also sends the three numbers
 * through dataIso, where they must name a real calendar day.
 */
#include "pages/daty.h"

#include <chrono>
#include <cstdio>

#include "base/ascii.h"

namespace sztanga {
namespace {

// The number in the `ile` digits of `s` from `od`, or -1.
int cyfry(std::string_view s, std::size_t od, std::size_t ile) {
    int v = 0;
    for (std::size_t i = od; i < od + ile; ++i) {
        if (!base::isDigit(s[i])) return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

bool ksztaltIso(std::string_view d) {
    // The length test must stay first: the indexing after it, here and in cyfry, has no bounds
    // check.
    return d.size() == 10 && d[4] == '-' && d[7] == '-' && cyfry(d, 0, 4) >= 0 && cyfry(d, 5, 2) >= 0 &&
           cyfry(d, 8, 2) >= 0;
}

}  // namespace

std::string dataPolska(std::string_view d) {
    if (!ksztaltIso(d)) return std::string(d);
    std::string out;
    out.reserve(10);
    out.append(d.substr(8, 2)).append(".").append(d.substr(5, 2)).append(".").append(d.substr(0, 4));
    return out;
}

std::optional<std::string> dataIso(int rok, int miesiac, int dzien) {
    if (rok < 1000 || rok > 9999 || miesiac < 1 || miesiac > 12 || dzien < 1 || dzien > 31) return std::nullopt;
    const std::chrono::year_month_day d{std::chrono::year{rok}, std::chrono::month{static_cast<unsigned>(miesiac)},
                                        std::chrono::day{static_cast<unsigned>(dzien)}};
    // ok() knows month lengths and leap years: 2025-02-29 passes the ranges above and is refused
    // here.
    if (!d.ok()) return std::nullopt;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", rok, miesiac, dzien);
    return std::string(buf);
}

bool poprawnaData(std::string_view d) {
    return ksztaltIso(d) && dataIso(cyfry(d, 0, 4), cyfry(d, 5, 2), cyfry(d, 8, 2)).has_value();
}

}  // namespace sztanga
