#pragma once
// The progression of the target plan, applied on every visit of the workout log.
#include <cstdint>
#include <string>

#include "base/console.h"
#include "db/baza.h"

namespace sztanga {

// True when `liczba` workouts reach a step of `coIle`: a count of 0 never
// does, an interval of 0 never does, a negative interval acts like its magnitude.
bool osiagaProg(std::int64_t liczba, std::int64_t coIle);

// For every settings row of the user and every plan row: counts the workouts
// of the exercise, prints the four lines, and raises the target weight and/or
// the target repetitions once for the count reached, printing "{rows 0}"
// (rows changed, insert id) after a change.
void progresja(db::Baza& b, base::Console& out, const std::string& idUzytkownika);

}  // namespace sztanga
