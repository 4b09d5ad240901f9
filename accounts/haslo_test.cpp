// Password hashes, the cap on concurrent hashing, and the haslo tool.
#include <gtest/gtest.h>
#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>

#include "accounts/haslo.h"
#include "tests/support/harness.h"

namespace sztanga {
namespace {

class Haslo : public ::testing::Test {
protected:
    test::TestApp t;  // initialises libsodium
};

TEST_F(Haslo, HashIsArgon2idWithFreshSaltAndVerifies) {
    const std::string a = hashHasla("zażółć gęślą jaźń");
    const std::string b = hashHasla("zażółć gęślą jaźń");
    // libsodium's interactive limits: 64 MiB, two passes.
    EXPECT_TRUE(a.starts_with("$argon2id$v=19$m=65536,t=2,p=1$")) << a;
    EXPECT_NE(a, b);
    EXPECT_TRUE(sprawdzHaslo(a, "zażółć gęślą jaźń"));
    EXPECT_TRUE(sprawdzHaslo(b, "zażółć gęślą jaźń"));
    EXPECT_FALSE(sprawdzHaslo(a, "zażółć gęślą jaź"));
    EXPECT_FALSE(sprawdzHaslo(a, ""));
    // A password with a NUL byte is not cut short at it.
    const std::string zNul("ab\0cd", 5);
    EXPECT_FALSE(sprawdzHaslo(hashHasla(zNul), "ab"));
    EXPECT_TRUE(sprawdzHaslo(hashHasla(""), ""));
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
        EXPECT_FALSE(sprawdzHaslo(t.app, stored, "x"));
    }
}

// With every slot taken a verification waits; when one frees it goes on, and
// the slots all come back afterwards.
TEST_F(Haslo, HashingWaitsForAFreeSlot) {
    const std::string hash = hashHasla("x");
    std::ptrdiff_t wolne = 0;
    while (t.app.hashSlots.try_acquire()) ++wolne;
    ASSERT_GE(wolne, 1);

    auto wynik = std::async(std::launch::async, [&] { return sprawdzHaslo(t.app, hash, "x"); });
    EXPECT_EQ(wynik.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    t.app.hashSlots.release();
    EXPECT_TRUE(wynik.get());

    std::ptrdiff_t zwrocone = 0;
    while (t.app.hashSlots.try_acquire()) ++zwrocone;
    EXPECT_EQ(zwrocone, 1);
    t.app.hashSlots.release(wolne);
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
