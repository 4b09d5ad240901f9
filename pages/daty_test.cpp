/*
 * Checks the two strictness levels of the day functions: dataPolska reorders whatever has the ISO
 * shape, while poprawnaData and dataIso also demand a real day from the year 1000 on.
 */
#include "pages/daty.h"

#include <gtest/gtest.h>

namespace sztanga {
namespace {

TEST(Daty, PolishFormOfIsoDaysOnly) {
    EXPECT_EQ(dataPolska("2026-12-22"), "22.12.2026");
    // The year 999 is reordered here though poprawnaData refuses it below, since only the shape
    // counts.
    EXPECT_EQ(dataPolska("0999-01-02"), "02.01.0999");
    for (const char* inne : {"", "2026-1-22", "2026-12-2", "2026/12/22", "2026-1x-22", "22.12.2026", "2026-12-22 "})
        EXPECT_EQ(dataPolska(inne), inne);
}

TEST(Daty, RealCalendarDaysTheDatabaseHolds) {
    for (const char* d : {"2026-12-22", "2024-02-29", "2000-02-29", "1000-01-01", "9999-12-31", "1899-12-31"})
        EXPECT_TRUE(poprawnaData(d)) << d;
    // "+026-12-22" has the right length and dashes, so only the digit check stops its sign.
    for (const char* d : {"2023-02-29", "1900-02-29", "2026-04-31", "2026-13-01", "2026-00-10", "2026-12-00",
                          "2026-12-32", "0999-12-31", "2026-12-2", "22.12.2026", "2026-12-22 ", "+026-12-22",
                          "2026-12-+2", ""})
        EXPECT_FALSE(poprawnaData(d)) << d;
    EXPECT_EQ(dataIso(2025, 9, 15), "2025-09-15");
    EXPECT_EQ(dataIso(1000, 1, 1), "1000-01-01");
    EXPECT_EQ(dataIso(10000, 1, 1), std::nullopt);
    EXPECT_EQ(dataIso(2025, 2, 29), std::nullopt);
    EXPECT_EQ(dataIso(2025, 1, -1), std::nullopt);
}

}  // namespace
}  // namespace sztanga
