#pragma once
// Bounds of one user's target plan.
#include <cstdint>

namespace sztanga {

// Rows of one user's target plan: far above any real plan, and it keeps the
// log page's progression (a count per row) bounded.
inline constexpr std::int64_t kLimitPlanu = 200;

}  // namespace sztanga

// Sets of one exercise on one day: a long session of one lift is thirty.
inline constexpr std::int64_t kLimitSeriiDnia = 100;
// Sets of one user: decades of daily workouts, many times a real phone
// log's export (7,211 sets); it keeps serie.csv (about 55 bytes a set) and
// the backup under the response limit.
inline constexpr std::int64_t kLimitSerii = 100000;
// Characters of one note of an exercise and day.
inline constexpr std::int64_t kLimitNotatki = 1000;
