#pragma once
// Reading the fields of an imported file: dates in the forms the formats
// use, numbers with a decimal point or comma, trimmed names.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sztanga::wymiana {

// "2025-09-15", "2025-09-15 07:48:00", "2025-09-15T07:48" or "15 Sep 2025,
// 07:48" (English month abbreviations) as "2025-09-15"; nothing for text
// that is not a real calendar day of the years 1000 to 9999.
std::optional<std::string> dzien(std::string_view tekst);

// A field that should hold a number.
struct Liczba {
    bool pusta = false;  // empty (after trimming)
    bool zla = false;    // not a number
    double wartosc = 0;
};
Liczba liczba(std::string_view tekst);

// A whole number for a count or a stored value: nothing when it is empty,
// not a number, has a fraction or lies outside [od, doWlacznie].
std::optional<long long> calkowita(std::string_view tekst, long long od, long long doWlacznie);

std::string_view przytnij(std::string_view s);

// A day "2006-01-02" as the number 20060102, for a compact key.
std::uint32_t liczbaDnia(std::string_view dzien);

// The first control character of a name (C0, DEL or C1, given UTF-8 text),
// or nothing.
std::optional<unsigned> znakSterujacy(std::string_view s);
// "nazwa ćwiczenia zawiera znak sterujący U+0000", for that character.
std::string oZnakuSterujacym(unsigned znak);

}  // namespace sztanga::wymiana
