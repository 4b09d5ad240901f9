// The cache of read files between the preview and the commit: one per user,
// only under the current token, gone after its time, and bounded in count
// and bytes (the oldest goes first).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "dane/schowek.h"

namespace sztanga::dane {
namespace {

using namespace std::chrono_literals;

std::shared_ptr<const Wczytany> plik(std::size_t rekordow = 0) {
    auto w = std::make_shared<Wczytany>();
    w->rekordy.resize(rekordow);
    return w;
}

TEST(Schowek, OnePerUserUnderItsTokenForItsTime) {
    Schowek s(3, 1u << 30, 60s);
    const auto t0 = std::chrono::system_clock::time_point{} + 1000h;
    const std::string a1 = s.wloz("2", plik(), t0);
    EXPECT_TRUE(s.wez("2", a1, t0 + 59s));
    EXPECT_FALSE(s.wez("3", a1, t0));   // another user
    EXPECT_FALSE(s.wez("2", "", t0));
    const std::string a2 = s.wloz("2", plik(), t0 + 1s);  // a new upload replaces the first
    EXPECT_NE(a1, a2);
    EXPECT_FALSE(s.wez("2", a1, t0 + 2s));
    EXPECT_TRUE(s.wez("2", a2, t0 + 2s));
    EXPECT_EQ(s.ile(), 1u);
    EXPECT_FALSE(s.wez("2", a2, t0 + 61s));  // expired, and gone
    EXPECT_EQ(s.ile(), 0u);
    const std::string b = s.wloz("4", plik(), t0);
    s.usun("4");
    EXPECT_FALSE(s.wez("4", b, t0));
}

TEST(Schowek, BoundedInCountAndBytes) {
    const auto t0 = std::chrono::system_clock::time_point{} + 1000h;
    Schowek ile(3, 1u << 30, 3600s);
    std::string tokeny[5];
    for (int i = 0; i < 5; ++i) tokeny[i] = ile.wloz(std::to_string(i), plik(), t0 + std::chrono::seconds(i));
    EXPECT_EQ(ile.ile(), 3u);
    EXPECT_FALSE(ile.wez("0", tokeny[0], t0 + 10s));
    EXPECT_FALSE(ile.wez("1", tokeny[1], t0 + 10s));
    EXPECT_TRUE(ile.wez("4", tokeny[4], t0 + 10s));

    const std::size_t jeden = plik(1000)->rozmiar();
    Schowek bajty(100, 2 * jeden + jeden / 2, 3600s);
    for (int i = 0; i < 5; ++i) tokeny[i] = bajty.wloz(std::to_string(i), plik(1000), t0);
    EXPECT_EQ(bajty.ile(), 2u);
    EXPECT_TRUE(bajty.wez("3", tokeny[3], t0));
    EXPECT_TRUE(bajty.wez("4", tokeny[4], t0));
}

}  // namespace
}  // namespace sztanga::dane
