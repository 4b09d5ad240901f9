#pragma once
// Bounds of the progress pages and of the measurements one user stores.
#include <cstdint>

namespace sztanga {

// Measurement posts (three rows each) of one user on one day.
inline constexpr std::int64_t kLimitPomiarowDziennie = 10;
// Results on one results page (about 5.5 MB of page, under the HTTP layer's
// 8 MiB response limit even with long names and large numbers, and a console
// line of about 1 MB); past it the page is refused, not built.  Ten exercises
// four times a week reach it after 19 years.
inline constexpr std::int64_t kLimitWynikow = 40000;
// Weight entries on one measurements page (a console line of about 0.5 MB):
// one a day for 54 years.
inline constexpr std::int64_t kLimitHistoriiWagi = 20000;

}  // namespace sztanga
