#pragma once
// One set of a workout as the set log keeps it, and the texts a lifter types
// for it.  Weights are held in hundredths of a kilogram (the table keeps two
// decimals), RPE in halves (1 to 10), a duration in seconds.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sztanga {

enum class RodzajSerii { Robocza, Rozgrzewka, Drop, Upadek };

// The stored word: "robocza", "rozgrzewka", "drop", "upadek".
const char* slowoRodzaju(RodzajSerii r);
// What a page says: "robocza", "rozgrzewka", "drop set", "do upadku".
const char* etykietaRodzaju(RodzajSerii r);
// The stored word back; empty text is a working set; anything else nothing.
std::optional<RodzajSerii> rodzajSerii(std::string_view slowo);

inline constexpr std::int64_t kMaksSetnychKg = 200000;  // 2000 kg
inline constexpr std::int64_t kMaksPowtorzenSerii = 1000;
inline constexpr std::int64_t kMaksCzasuSerii = 86400;  // a day, in seconds

// A weight typed into a form: "105", "102,5", "102.25" (blanks around
// allowed), at most two decimals, from 0 to 2000 kg; in hundredths.
std::optional<std::int64_t> setneKg(std::string_view s);
// 10250 -> "102,5"; 10000 -> "100"; 10225 -> "102,25".
std::string kgPolskie(std::int64_t setne);
// 10250 -> "102.5", for a number field's value and a chart.
std::string kgLiczba(std::int64_t setne);

// RPE typed into a form: "8", "8,5", "8.5", 1 to 10 in halves; in halves.
// Empty text is none (0).
std::optional<int> rpePolowki(std::string_view s);
std::string rpePolskie(int polowki);  // 17 -> "8,5"
std::string rpeLiczba(int polowki);   // 17 -> "8.5"

// Epley's estimate of the one-repetition maximum, weight × (1 + reps / 30),
// rounded to the nearest 0.5 kg; in hundredths.
std::int64_t szacowanyMaks(std::int64_t setne, std::int64_t powtorzenia);

struct Seria {
    std::int64_t id = 0;
    std::int64_t cwiczenie = 0;
    std::string data;  // "2026-12-22"
    std::int64_t kolejnosc = 0;
    std::int64_t powtorzenia = 0;
    std::int64_t setne = 0;
    RodzajSerii rodzaj = RodzajSerii::Robocza;
    int rpe = 0;             // halves; 0 when none
    std::int64_t czas = -1;  // seconds; -1 when none

    bool robocza() const { return rodzaj != RodzajSerii::Rozgrzewka; }
};

// The day's record as the sets make it: the heaviest working set (on a tie
// the one with more repetitions), its repetitions and the number of working
// sets.  `serie` 0: no working set, so no record.
struct Podsumowanie {
    std::int64_t powtorzenia = 0;
    std::int64_t setne = 0;
    std::int64_t serie = 0;
};
Podsumowanie podsumuj(const std::vector<Seria>& serie);

// "105 kg × 5", "102,5 kg × 8".
std::string opisSerii(std::int64_t setne, std::int64_t powtorzenia);

}  // namespace sztanga
