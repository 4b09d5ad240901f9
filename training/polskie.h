#pragma once
// Weights and counted nouns as a Polish lifter reads them, and the
// arithmetic of one recorded workout (days: pages/daty.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pages/dziesietna.h"

namespace sztanga {

// A weight with a decimal comma and no trailing zero: 85 -> "85", 102.5 -> "102,5".
std::string kilogramy(double kg);

// The estimated one-repetition maximum (Epley: weight × (1 + reps / 30)),
// rounded to the nearest 0.5 kg.
double maksEpley(Dziesietna ciezar, std::int64_t powtorzenia);

// Repetitions × weight × sets.
Dziesietna objetosc(std::int64_t powtorzenia, Dziesietna ciezar, std::int64_t serie);

// The form of a counted noun: 1 trening, 2 treningi, 5 treningów, 22 treningi.
const char* odmiana(std::int64_t n, const char* jeden, const char* kilka, const char* wiele);

// A whole number typed into a form (blanks around it allowed) within
// [od, do_], or nothing.
std::optional<std::int64_t> liczbaCalkowita(std::string_view s, std::int64_t od, std::int64_t do_);

// A weight typed into a form (blanks around it allowed), with a decimal
// point or comma and at most two places, within 0..2000 kg; or nothing.
std::optional<Dziesietna> ciezarZFormularza(std::string_view s);

}  // namespace sztanga
