#pragma once
// Bounds of one user's target plan.
#include <cstdint>

namespace sztanga {

// Rows of one user's target plan: far above any real plan, and it keeps the
// log page's progression (a count per row) bounded.
inline constexpr std::int64_t kLimitPlanu = 200;

}  // namespace sztanga
