/*
 * Turns the text fields of an imported file into checked values and finds control characters in
 * names. Nothing is kept between calls: bad text comes back as an empty optional or as a flag in
 * Liczba. Days, numbers and whole numbers are trimmed first and then matched strictly, so stray
 * text after a number spoils the field. A day in either accepted form ends in dataIso, which gives
 * both the same shape.
 */
#include "wymiana/pola.h"

#include "pages/daty.h"
#include "pages/dziesietna.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace sztanga::wymiana {
namespace {

// Reads exactly `ile` digits from `od`; after a failure `out` may be unset or half built, so
// callers use it only on true.
bool cyfry(std::string_view s, std::size_t od, std::size_t ile, int& out) {
    if (od + ile > s.size()) return false;
    out = 0;
    for (std::size_t i = od; i < od + ile; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// What may follow a day: nothing, or a time of day after a space, 'T' or ", ".
bool godzina(std::string_view reszta) {
    if (reszta.empty()) return true;
    if (reszta.substr(0, 2) == ", ") reszta.remove_prefix(2);
    else if (reszta.front() == ' ' || reszta.front() == 'T') reszta.remove_prefix(1);
    else return false;
    int h, m;
    // The order matters: the size test comes before reszta[2] is read. Seconds after hh:mm are not
    // looked at.
    if (!cyfry(reszta, 0, 2, h) || reszta.size() < 5 || reszta[2] != ':' || !cyfry(reszta, 3, 2, m)) return false;
    return h < 24 && m < 60;
}

}  // namespace

// The result points into the caller's text, so it lives no longer than that text. Line ends are
// not trimmed.
std::string_view przytnij(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::optional<std::string> dzien(std::string_view t) {
    t = przytnij(t);
    int r, m, d;
    if (cyfry(t, 0, 4, r) && t.size() >= 10 && t[4] == '-' && cyfry(t, 5, 2, m) && t[7] == '-' && cyfry(t, 8, 2, d)) {
        if (!godzina(t.substr(10))) return std::nullopt;
        return dataIso(r, m, d);
    }
    // "15 Sep 2025, 07:48"
    std::size_t i = 0;
    // "5 Sep 2025, 07:48": one digit gives d=5, "Sep" gives m=9, the year is read from index 6,
    // and ", 07:48" from index 10 goes to godzina.
    d = 0;
    while (i < t.size() && i < 2 && t[i] >= '0' && t[i] <= '9') d = d * 10 + (t[i++] - '0');
    if (i == 0 || i >= t.size() || t[i] != ' ') return std::nullopt;
    ++i;
    static constexpr const char* miesiace[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    m = 0;
    for (int k = 0; k < 12; ++k)
        if (t.substr(i, 3) == miesiace[k]) m = k + 1;
    if (m == 0) return std::nullopt;
    i += 3;
    if (i >= t.size() || t[i] != ' ' || !cyfry(t, i + 1, 4, r)) return std::nullopt;
    if (!godzina(t.substr(i + 5))) return std::nullopt;
    return dataIso(r, m, d);
}

std::uint32_t liczbaDnia(std::string_view d) {
    std::uint32_t n = 0;
    for (char c : d)
        if (c >= '0' && c <= '9') n = n * 10 + static_cast<std::uint32_t>(c - '0');
    return n;
}

std::optional<unsigned> znakSterujacy(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) return c;
        // UTF-8 writes U+0080 to U+009F as C2 and then the code itself, so C2 85 returns 0x85,
        // while C2 A0 (a no-break space) passes.
        if (c == 0xC2 && i + 1 < s.size()) {
            const auto d = static_cast<unsigned char>(s[i + 1]);
            if (d >= 0x80 && d <= 0x9F) return d;
        }
    }
    return std::nullopt;
}

std::string oZnakuSterujacym(unsigned znak) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", znak);
    return std::string("nazwa ćwiczenia zawiera znak sterujący U+") + buf;
}

Liczba liczba(std::string_view t) {
    Liczba l;
    t = przytnij(t);
    if (t.empty()) {
        l.pusta = true;
        return l;
    }
    // Digits with one decimal point or comma and a sign, nothing else (no
    // exponent, no NaN or Infinity).
    if (!czytajZaokraglajac(t)) {
        l.zla = true;
        return l;
    }
    // from_chars knows only the point as decimal mark, whatever the locale, so "82,5" is changed
    // in a copy and read as 82.5.
    std::string s(t);
    for (char& c : s)
        if (c == ',') c = '.';
    const char* koniec = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), koniec, l.wartosc);
    if (ec != std::errc() || p != koniec || !std::isfinite(l.wartosc)) l.zla = true;
    return l;
}

std::optional<long long> calkowita(std::string_view t, long long od, long long doWlacznie) {
    t = przytnij(t);
    long long v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // from_chars stops at the first character it cannot use, so "12.0" leaves p at the point and
    // is refused.
    if (t.empty() || ec != std::errc() || p != t.data() + t.size() || v < od || v > doWlacznie) return std::nullopt;
    return v;
}

}  // namespace sztanga::wymiana
