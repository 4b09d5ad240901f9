#pragma once
// What tests share of the test database: its settings from the environment
// (as the test command sets them), a reset, statements on connections of
// their own, and probes of the server's counters.  Tests that need it skip
// when the settings are missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "db/baza.h"

namespace sztanga::test {

// True when SZTANGA_DB_USER is set.
bool haveDatabase();
// SZTANGA_DB_* from the environment; the client library is initialised first.
db::Settings testSettings();

#define SKIP_WITHOUT_DATABASE() \
    if (!::sztanga::test::haveDatabase()) GTEST_SKIP() << "no test database (SZTANGA_DB_* not set)"

// Empties the six tables and resets their counters.
void resetDatabase();

// Runs one statement on its own connection; every value as text, NULL as "NULL",
// a DECIMAL without trailing zeros ("62.5", "60").
using Rows = std::vector<std::vector<std::string>>;
Rows sql(std::string_view statement, std::initializer_list<db::Param> params = {});
// The single value of a one-row, one-column query.
std::string sqlValue(std::string_view statement, std::initializer_list<db::Param> params = {});

// A session counter of the handle's own connection (Com_stmt_prepare, ...).
// Rows where the summaries kept beside the sets (serie_konta, objetosc_dni,
// najlepsze_serie) disagree with the sets themselves: none when they agree.
Rows setSummaryMismatches();

std::int64_t sessionStatus(db::Baza& b, std::string_view name);

}  // namespace sztanga::test
