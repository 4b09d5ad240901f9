#pragma once
// The base of the handler tests: a clean test database with the operator's
// account 1 (owner of the shared catalogue), the user "ala" logged in, the
// real route table on a clock set to a known day, and what every handler
// test reads of a page.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "http/http.h"
#include "tests/support/harness.h"

namespace sztanga::test {

using Lines = std::vector<std::string>;

// True when `what` stands somewhere in `text`.
bool contains(std::string_view text, std::string_view what);

// A whole page file rendered with the marker record, as a handler writes it.
std::string pageFile(const std::string& name);
// The access-denied page exactly as the gate writes it.
std::string deniedPage();

class HandlerTest : public ::testing::Test {
protected:
    // Who is logged in when a test starts: "ala", or nobody (the accounts
    // tests register and log in themselves).
    enum class Visitor { Ala, Nobody };
    explicit HandlerTest(Visitor v = Visitor::Ala) : visitor_(v) {}

    // Skips without a test database.  Else empties it, sets the clock to noon
    // of 2019-05-01, inserts account 1 "admin" (a password that never
    // verifies, no settings row) and, unless Nobody, the user "ala" with a
    // settings row and a session in `cookie`.
    void SetUp() override;

    // One request with `cookie`, or with the one given.
    Reply get(const std::string& target, const http::Pairs& form = {});
    Reply post(const std::string& target, const http::Pairs& form);
    Reply post(const std::string& target, const http::Pairs& form, const std::string& withCookie);

    std::unique_ptr<TestApp> t;
    std::int64_t admin = 0, ala = 0;
    std::string cookie;

private:
    Visitor visitor_;
};

}  // namespace sztanga::test
