/*
 * Formats weights and counted nouns in Polish, computes the figures of a workout, and parses
 * numbers typed into forms. Weights are held in whole hundredths of a kilogram, so the volume is
 * integer arithmetic, while the estimated maximum goes through double. Both form readers strip the
 * outer blanks first and return an empty optional for input they refuse.
 */
#include "training/polskie.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace sztanga {

namespace {

bool cyfry(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return !s.empty();
}

std::string_view bezOdstepow(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string kilogramy(double kg) {
    // The estimated maximum is rounded to 0.5 kg: one decimal is exact.
    char buf[32];
    const double dziesiate = std::round(kg * 10.0);
    // Working in whole tenths makes this test exact: 102.5 gives 1025 and keeps its decimal, 85
    // gives 850 and drops it.
    if (std::fmod(dziesiate, 10.0) == 0.0) {
        std::snprintf(buf, sizeof buf, "%.0f", dziesiate / 10.0);
    } else {
        std::snprintf(buf, sizeof buf, "%.1f", dziesiate / 10.0);
        for (char* p = buf; *p; ++p)
            if (*p == '.') *p = ',';
    }
    return buf;
}

double maksEpley(Dziesietna ciezar, std::int64_t powtorzenia) {
    const double maks = ciezar.wartosc() * (1.0 + static_cast<double>(powtorzenia) / 30.0);
    return std::round(maks * 2.0) / 2.0;
}

Dziesietna objetosc(std::int64_t powtorzenia, Dziesietna ciezar, std::int64_t serie) {
    return {powtorzenia * ciezar.setne * serie};
}

const char* odmiana(std::int64_t n, const char* jeden, const char* kilka, const char* wiele) {
    if (n < 0) n = -n;
    if (n == 1) return jeden;
    const std::int64_t j = n % 10, d = n % 100;
    // The last two digits rule out the teens: 22 takes kilka, but 12 and 112 take wiele.
    if (j >= 2 && j <= 4 && (d < 12 || d > 14)) return kilka;
    return wiele;
}

std::optional<std::int64_t> liczbaCalkowita(std::string_view s, std::int64_t od, std::int64_t do_) {
    s = bezOdstepow(s);
    std::int64_t v = 0;
    if (s.empty() || (s.front() != '-' && !cyfry(s.substr(0, 1)))) return std::nullopt;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it can't use, so "62,5" and "8 8" leave p short of
    // the end.
    if (ec != std::errc{} || p != s.data() + s.size() || v < od || v > do_) return std::nullopt;
    return v;
}

std::optional<Dziesietna> ciezarZFormularza(std::string_view s) { return czytajCiezar(bezOdstepow(s)); }

}  // namespace sztanga
