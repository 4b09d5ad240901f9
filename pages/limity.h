#pragma once
// Per-user bounds that keep one account's data, and the pages built from it,
// within what a lifter ever needs.  Each is far above a real account: a few
// hundred exercises, a plan of a few dozen, years of daily workouts.
#include <cstdint>

namespace sztanga {

// Own exercises of one user (the shared catalogue's owner included).
inline constexpr std::int64_t kLimitWlasnychCwiczen = 500;
// Rows of one user's target plan.
inline constexpr std::int64_t kLimitPlanu = 200;
// Measurement posts (three rows each) of one user on one day.
inline constexpr std::int64_t kLimitPomiarowDziennie = 20;
// Results on one results page; past it the page is refused, not built.
inline constexpr std::int64_t kLimitWynikow = 100000;

}  // namespace sztanga
