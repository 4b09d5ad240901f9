// Password hashes, the cap on concurrent hashing, and the haslo tool.
#include <gtest/gtest.h>
#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "accounts/haslo.h"
#include "base/process_pool.h"
#include "tests/support/harness.h"

namespace sztanga {
namespace {

class Haslo : public ::testing::Test {
protected:
    test::TestApp t;  // initialises libsodium
};

TEST_F(Haslo, HashIsArgon2idWithFreshSaltAndVerifies) {
    const std::string a = skrotHasla("zażółć gęślą jaźń");
    const std::string b = skrotHasla("zażółć gęślą jaźń");
    // libsodium's interactive limits: 64 MiB, two passes.
    EXPECT_TRUE(a.starts_with("$argon2id$v=19$m=65536,t=2,p=1$")) << a;
    EXPECT_NE(a, b);
    EXPECT_TRUE(sprawdzHaslo(a, "zażółć gęślą jaźń"));
    EXPECT_TRUE(sprawdzHaslo(b, "zażółć gęślą jaźń"));
    EXPECT_FALSE(sprawdzHaslo(a, "zażółć gęślą jaź"));
    EXPECT_FALSE(sprawdzHaslo(a, ""));
    // A password with a NUL byte is not cut short at it.
    const std::string zNul("ab\0cd", 5);
    EXPECT_FALSE(sprawdzHaslo(skrotHasla(zNul), "ab"));
    EXPECT_TRUE(sprawdzHaslo(skrotHasla(""), ""));
}

TEST_F(Haslo, StoredTextOfAnotherSchemeNeverVerifies) {
    std::string argon2i(crypto_pwhash_argon2i_STRBYTES, '\0');
    ASSERT_EQ(crypto_pwhash_argon2i_str(argon2i.data(), "x", 1, crypto_pwhash_argon2i_OPSLIMIT_INTERACTIVE,
                                        crypto_pwhash_argon2i_MEMLIMIT_INTERACTIVE),
              0);
    argon2i.resize(argon2i.find('\0'));
    for (const std::string& stored : {std::string("!"), std::string(""), std::string("x"), std::string("$argon2id$"),
                                      std::string("$argon2id$v=19$m=65536,t=2,p=1$zepsute"), argon2i,
                                      std::string(300, 'a')}) {
        SCOPED_TRACE(stored);
        EXPECT_FALSE(sprawdzHaslo(stored, "x"));
        EXPECT_EQ(sprawdzHaslo(t.accounts, "", stored, "x"), false);
    }
}

// With every slot taken a verification waits in the queue; when a slot frees
// it goes on.  Past the queue's bound a request is refused at once, both a
// verification and a new hash; a hash of no use (not of the scheme) needs
// no slot.  The slots all come back afterwards.
TEST_F(Haslo, HashingWaitsForAFreeSlotInABoundedQueue) {
    using namespace std::chrono_literals;
    const std::string hash = skrotHasla("x");
    t.accounts.miejscaSkrotu.setMaxWaiting(1);
    std::size_t wolne = 0;
    while (t.accounts.miejscaSkrotu.acquireFor("", 0ms) == base::KeyedSlots::Outcome::Granted) ++wolne;
    ASSERT_GE(wolne, 1u);

    auto wynik = std::async(std::launch::async, [&] { return sprawdzHaslo(t.accounts, "", hash, "x"); });
    while (t.accounts.miejscaSkrotu.waiting() != 1) std::this_thread::yield();
    EXPECT_EQ(wynik.wait_for(300ms), std::future_status::timeout);
    EXPECT_EQ(sprawdzHaslo(t.accounts, "", hash, "x"), std::nullopt);  // the queue is full
    EXPECT_EQ(skrotHasla(t.accounts, "", "y"), std::nullopt);
    EXPECT_EQ(sprawdzHaslo(t.accounts, "", "!", "x"), false);
    t.accounts.miejscaSkrotu.release("");
    EXPECT_EQ(wynik.get(), true);

    std::size_t zwrocone = 0;
    while (t.accounts.miejscaSkrotu.acquireFor("", 0ms) == base::KeyedSlots::Outcome::Granted) ++zwrocone;
    EXPECT_EQ(zwrocone, 1u);
    for (std::size_t i = 0; i < wolne; ++i) t.accounts.miejscaSkrotu.release("");
}

// Through hashing processes the answers are the same as in the request's
// own thread, and a pool with no working child leaves the work there.
TEST_F(Haslo, HashingProcessesAnswerAsTheThreadWould) {
    using namespace std::chrono_literals;
    base::ProcessPool pool(1, zlecenieHasla);
    t.accounts.liczace = &pool;
    const std::optional<std::string> h = skrotHasla(t.accounts, "", "zażółć");
    ASSERT_TRUE(h);
    EXPECT_TRUE(sprawdzHaslo(*h, "zażółć"));
    const std::string tutaj = skrotHasla("zażółć");
    for (const std::string& hash : {*h, tutaj}) {
        EXPECT_EQ(sprawdzHaslo(t.accounts, "", hash, "zażółć"), true);
        EXPECT_EQ(sprawdzHaslo(t.accounts, "", hash, "zazolc"), false);
        EXPECT_EQ(sprawdzHaslo(t.accounts, "", hash, std::string("zażółć\0x", 12)), false);
    }
    for (const char* zle : {"", "X", "V", "V\x05\0\0"}) EXPECT_EQ(zlecenieHasla(zle), "E") << zle;

    const std::string zaKrotkie = "V" + std::string("\xff\xff\xff\x7f", 4);  // says more than it holds
    EXPECT_EQ(pool.call(zaKrotkie, 5s), "E");
    EXPECT_EQ(pool.live(), 1u);
    base::ProcessPool pusta(0, zlecenieHasla);
    t.accounts.liczace = &pusta;
    EXPECT_EQ(sprawdzHaslo(t.accounts, "", tutaj, "zażółć"), true);
    t.accounts.liczace = nullptr;
}

// Without a working child the hashes are computed in the server's process,
// one at a time: while one holds the turn the next waits for it.
TEST_F(Haslo, InTheServersProcessOneHashAtATime) {
    using namespace std::chrono_literals;
    const std::string hash = skrotHasla("x");
    base::ProcessPool pusta(0, zlecenieHasla);
    t.accounts.liczace = &pusta;
    ASSERT_TRUE(t.accounts.skrotWSerwerze.acquireFor(0ms));
    auto sprawdzenie = std::async(std::launch::async, [&] { return sprawdzHaslo(t.accounts, "", hash, "x"); });
    auto nowy = std::async(std::launch::async, [&] { return skrotHasla(t.accounts, "", "y"); });
    EXPECT_EQ(sprawdzenie.wait_for(300ms), std::future_status::timeout);
    EXPECT_EQ(nowy.wait_for(0ms), std::future_status::timeout);
    t.accounts.skrotWSerwerze.release();
    EXPECT_EQ(sprawdzenie.get(), true);
    const auto h = nowy.get();
    ASSERT_TRUE(h);
    EXPECT_TRUE(sprawdzHaslo(*h, "y"));
    t.accounts.liczace = nullptr;
}

// The tool the run command uses for the operator's password.
struct Wynik {
    int status;
    std::string out;
};
Wynik narzedzie(const std::string& wejscie) {
    const auto exe = std::filesystem::path(SZTANGA_BINARY).parent_path() / "haslo";
    const std::string cmd = "printf '%s' '" + wejscie + "' | '" + exe.string() + "' 2>/dev/null";
    Wynik w{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return w;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) w.out += buf;
    w.status = pclose(p);
    return w;
}

TEST_F(Haslo, ToolPrintsAHashOfStdin) {
    if (!std::filesystem::exists(std::filesystem::path(SZTANGA_BINARY).parent_path() / "haslo")) {
        GTEST_SKIP() << "the haslo tool is not built";
    }
    Wynik z = narzedzie("sekret operatora\n");  // one trailing newline is dropped
    ASSERT_EQ(z.status, 0);
    ASSERT_TRUE(z.out.ends_with("\n"));
    const std::string hash = z.out.substr(0, z.out.size() - 1);
    EXPECT_TRUE(hash.starts_with("$argon2id$")) << hash;
    EXPECT_TRUE(sprawdzHaslo(hash, "sekret operatora"));

    Wynik bez = narzedzie("dwie\n\n");  // only one
    EXPECT_TRUE(sprawdzHaslo(bez.out.substr(0, bez.out.size() - 1), "dwie\n"));

    EXPECT_NE(narzedzie("").status, 0);  // an empty password is refused
}

}  // namespace
}  // namespace sztanga
