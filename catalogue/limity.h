#pragma once
// Bounds of one user's own exercises.
#include <cstdint>

namespace sztanga {

// Own exercises of one user (the shared catalogue's owner included): a few
// hundred is more than anybody keeps, and it bounds the planner's list.
inline constexpr std::int64_t kLimitWlasnychCwiczen = 500;

}  // namespace sztanga
