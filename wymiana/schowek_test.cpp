// The cache of read files between the preview and the commit: one per user,
// only under the current token, gone after its time, bounded in count and
// bytes without dropping anyone's file early, and committed once.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "wymiana/schowek.h"

namespace sztanga::wymiana {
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
    const std::string a1 = *s.wloz("2", plik(), t0);
    EXPECT_TRUE(s.wez("2", a1, t0 + 59s));
    EXPECT_FALSE(s.wez("3", a1, t0));   // another user
    EXPECT_FALSE(s.wez("2", "", t0));
    const std::string a2 = *s.wloz("2", plik(), t0 + 1s);  // a new upload replaces the first
    EXPECT_NE(a1, a2);
    EXPECT_FALSE(s.wez("2", a1, t0 + 2s));
    EXPECT_TRUE(s.wez("2", a2, t0 + 2s));
    EXPECT_EQ(s.ile(), 1u);
    EXPECT_FALSE(s.wez("2", a2, t0 + 61s));  // expired, and gone
    EXPECT_EQ(s.ile(), 0u);
    const std::string b = *s.wloz("4", plik(), t0);
    s.usun("4");
    EXPECT_FALSE(s.wez("4", b, t0));
}

// Past a bound a new upload is refused and every waiting file stays; room
// comes back as files expire.
TEST(Schowek, FullIsRefusedNotEvicted) {
    const auto t0 = std::chrono::system_clock::time_point{} + 1000h;
    Schowek ile(3, 1u << 30, 3600s);
    std::optional<std::string> tokeny[4];
    for (int i = 0; i < 4; ++i) tokeny[i] = ile.wloz(std::to_string(i), plik(), t0 + std::chrono::seconds(i));
    EXPECT_FALSE(tokeny[3]);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(ile.wez(std::to_string(i), *tokeny[i], t0 + 10s)) << i;
    std::chrono::seconds za{0};
    EXPECT_FALSE(ile.wloz("3", plik(), t0 + 100s, &za));
    EXPECT_EQ(za, 3500s);  // when the oldest expires
    EXPECT_TRUE(ile.wloz("0", plik(), t0 + 100s));   // a user replaces its own file
    EXPECT_TRUE(ile.wloz("3", plik(), t0 + 3601s));  // the second one expired

    const std::size_t jeden = plik(1000)->rozmiar();
    Schowek bajty(100, 2 * jeden + jeden / 2, 3600s);
    for (int i = 0; i < 3; ++i) tokeny[i] = bajty.wloz(std::to_string(i), plik(1000), t0);
    EXPECT_TRUE(tokeny[0] && tokeny[1]);
    EXPECT_FALSE(tokeny[2]);
    EXPECT_EQ(bajty.ile(), 2u);
}

TEST(Schowek, CommittedOnce) {
    const auto t0 = std::chrono::system_clock::time_point{} + 1000h;
    Schowek s(3, 1u << 30, 3600s);
    const std::string a = *s.wloz("2", plik(), t0);
    {
        auto z = s.zajmij("2", a, t0);
        ASSERT_TRUE(z.plik());
        auto drugi = s.zajmij("2", a, t0);  // while the first runs
        EXPECT_FALSE(drugi.plik());
        EXPECT_TRUE(drugi.juzZapisany());
        EXPECT_FALSE(s.wez("2", a, t0));
        EXPECT_FALSE(s.zajmij("3", a, t0).plik());  // another user
        std::chrono::seconds za{99};
        EXPECT_FALSE(s.wloz("2", plik(), t0, &za));  // a new upload waits for the commit
        EXPECT_EQ(za, 0s);
    }
    // A commit that stored nothing gives the file back.
    auto z = s.zajmij("2", a, t0);
    ASSERT_TRUE(z.plik());
    z.zapisany();
    EXPECT_EQ(s.ile(), 0u);  // only the mark stays
    auto potem = s.zajmij("2", a, t0 + 1s);
    EXPECT_FALSE(potem.plik());
    EXPECT_TRUE(potem.juzZapisany());
    EXPECT_FALSE(s.zajmij("2", a, t0 + 3601s).juzZapisany());  // the mark expires too
}

}  // namespace
}  // namespace sztanga::wymiana
