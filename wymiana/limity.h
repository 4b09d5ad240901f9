#pragma once
// Bounds of an import, so that one upload holds a bounded amount of memory
// and its preview stays one page.
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace sztanga::wymiana {

// The largest file the import takes (the route's body limit is a little
// more, for the multipart framing around it).
inline constexpr std::size_t kNajwiekszyPlik = 10u << 20;
// Distinct exercise names in one file, and those of them not in the
// catalogue (each is a row of the preview's form).
inline constexpr std::size_t kLimitNazwWPliku = 1000;
inline constexpr std::size_t kLimitNieznanychNazw = 100;
// Workout records of one user after an import: years of daily workouts of
// many exercises; it keeps the export of the log far under the response limit.
inline constexpr std::int64_t kLimitDziennika = 100000;
// Measurement rows of one user after an import (a few a day for decades).
inline constexpr std::int64_t kLimitPomiarow = 60000;

// What reading a file may hold beside the file itself: 4 times its size, at
// most 64 MiB; a small file gets 1 MiB.
inline constexpr std::size_t budzetPamieci(std::size_t plik) {
    return std::min<std::size_t>(std::max<std::size_t>(4 * plik, 1u << 20), 64u << 20);
}

// Sets of one exercise on one day kept from a file, and the characters of
// one day's note: the set log's own bounds (training/limity.h).
inline constexpr std::int32_t kSeriiDniaZPliku = 100;
inline constexpr std::size_t kZnakowNotatki = 1000;
// Sets of one user after an import (the set log's bound).
inline constexpr std::int64_t kLimitSeriiKonta = 100000;

}  // namespace sztanga::wymiana
