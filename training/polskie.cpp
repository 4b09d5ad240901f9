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
    // Weights here are whole or end in .5: one decimal is exact.
    char buf[32];
    const double dziesiate = std::round(kg * 10.0);
    if (std::fmod(dziesiate, 10.0) == 0.0) {
        std::snprintf(buf, sizeof buf, "%.0f", dziesiate / 10.0);
    } else {
        std::snprintf(buf, sizeof buf, "%.1f", dziesiate / 10.0);
        for (char* p = buf; *p; ++p)
            if (*p == '.') *p = ',';
    }
    return buf;
}

double maksEpley(std::int64_t ciezar, std::int64_t powtorzenia) {
    const double maks = static_cast<double>(ciezar) * (1.0 + static_cast<double>(powtorzenia) / 30.0);
    return std::round(maks * 2.0) / 2.0;
}

std::int64_t objetosc(std::int64_t powtorzenia, std::int64_t ciezar, std::int64_t serie) {
    return powtorzenia * ciezar * serie;
}

const char* odmiana(std::int64_t n, const char* jeden, const char* kilka, const char* wiele) {
    if (n < 0) n = -n;
    if (n == 1) return jeden;
    const std::int64_t j = n % 10, d = n % 100;
    if (j >= 2 && j <= 4 && (d < 12 || d > 14)) return kilka;
    return wiele;
}

std::optional<std::int64_t> liczbaCalkowita(std::string_view s, std::int64_t od, std::int64_t do_) {
    s = bezOdstepow(s);
    std::int64_t v = 0;
    if (s.empty() || (s.front() != '-' && !cyfry(s.substr(0, 1)))) return std::nullopt;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size() || v < od || v > do_) return std::nullopt;
    return v;
}

std::optional<std::int64_t> ciezarZFormularza(std::string_view s, std::int64_t do_) {
    s = bezOdstepow(s);
    std::string t(s);
    bool kropka = false;
    std::size_t cyfr = 0;
    for (char& c : t) {
        if (c == ',') c = '.';
        if (c == '.') {
            if (kropka) return std::nullopt;
            kropka = true;
        } else if (c >= '0' && c <= '9') {
            ++cyfr;
        } else {
            return std::nullopt;
        }
    }
    if (cyfr == 0 || cyfr > 12) return std::nullopt;
    double v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc{} || p != t.data() + t.size() || v > static_cast<double>(do_)) return std::nullopt;
    // Half a kilogram rounds up, as the database rounds the log's weights.
    return static_cast<std::int64_t>(std::floor(v + 0.5));
}

}  // namespace sztanga
