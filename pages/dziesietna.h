#pragma once
// Weights and body measurements as the lifter typed them: a decimal with at
// most two places, held in hundredths (62,5 kg is 6250), so that nothing is
// rounded on its way from a form or a file to the database and back.
//
// Reading takes a comma or a dot ("62,5", "62.5", "62", ",5", "5."), an
// optional sign, and nothing else: no blanks, no exponent, no thousands
// separators, no words (1e3, NaN and Infinity are refused).
// Writing: on pages with a decimal comma ("62,5"); for the database, files
// and scripts with a dot ("62.5"); a whole number as a whole number ("62",
// never "62,00"), exactly as the integers of before.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sztanga {

struct Dziesietna {
    std::int64_t setne = 0;

    static constexpr Dziesietna zCalych(std::int64_t n) { return {n * 100}; }
    constexpr bool calkowita() const { return setne % 100 == 0; }
    // The whole part, rounded towards zero.
    constexpr std::int64_t calosc() const { return setne / 100; }
    constexpr double wartosc() const { return static_cast<double>(setne) / 100.0; }

    friend constexpr auto operator<=>(Dziesietna, Dziesietna) = default;
    friend constexpr Dziesietna operator+(Dziesietna a, Dziesietna b) { return {a.setne + b.setne}; }
    friend constexpr Dziesietna operator-(Dziesietna a, Dziesietna b) { return {a.setne - b.setne}; }
};

// The bounds of what is stored: weights (kg) and steps of the progression.
inline constexpr Dziesietna kCiezarMin = Dziesietna::zCalych(0);
inline constexpr Dziesietna kCiezarMax = Dziesietna::zCalych(2000);

// The text as a decimal with at most `miejsca` places (0 to 2; trailing zeros
// are no places: "62,500" is 62,5), or nothing when it is no such number or
// its magnitude passes 10^12.
std::optional<Dziesietna> czytajDziesietna(std::string_view tekst, int miejsca = 2);

// A weight as accepted from a form: 0 to 2000 kg, at most two places.
std::optional<Dziesietna> czytajCiezar(std::string_view tekst);

// A number of any places rounded half away from zero to hundredths (a file of
// another program: "61.234975" is 61,23), or nothing when it is no number.
std::optional<Dziesietna> czytajZaokraglajac(std::string_view tekst);

// Pounds (any places) in kilograms rounded to hundredths: 135 lb is 61,23 kg.
std::optional<Dziesietna> zFuntow(std::string_view funty);

// "62", "62,5", "62,25", "-2,5": for the text of pages.
std::string zPrzecinkiem(Dziesietna d);
// "62", "62.5", "62.25", "-2.5": for statements' parameters, files, the
// attributes and fields that scripts and browsers read.
std::string zKropka(Dziesietna d);

// The Polish message for a weight that cannot be stored.
inline constexpr const char* kZlyCiezar =
    "Ciężar to liczba od 0 do 2000 kg z najwyżej dwoma miejscami po przecinku, np. 62,5.";

}  // namespace sztanga
