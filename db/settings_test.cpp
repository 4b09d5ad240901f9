/*
 * Checks how the environment turns into settings: defaults, overrides and refusals. The
 * environment is shared by the whole process, so each case runs under a guard object that first
 * clears the variables concerned, then sets its own, and restores the former state when its scope
 * ends. Settings must therefore be read while the guard is alive.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/settings.h"

namespace db {
namespace {

// A variable that fromEnv() reads must be listed here too, or a value from the outer shell would
// leak into the cases.
const char* const kNames[] = {"SZTANGA_DB_USER", "SZTANGA_DB_PASSWORD", "SZTANGA_DB_HOST", "SZTANGA_DB_PORT",
                              "SZTANGA_DB_SOCKET",         "SZTANGA_DB_MAX_CONNECTIONS", "SZTANGA_DB_READ_TIMEOUT_SEC"};

// Sets exactly the given variables for one case and puts the old ones back.
class Environment {
public:
    explicit Environment(const std::map<std::string, std::string>& vars) {
        for (const char* n : kNames) {
            const char* v = std::getenv(n);
            // The value is copied before unsetenv, which may invalidate the pointer from getenv.
            // An empty optional marks a variable that was not set, as distinct from one set to an
            // empty text.
            saved_.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
            ::unsetenv(n);
        }
        // Only the listed names are saved, so a variable outside kNames would stay set after the
        // case.
        for (const auto& [k, v] : vars) ::setenv(k.c_str(), v.c_str(), 1);
    }
    ~Environment() {
        for (const auto& [n, v] : saved_) {
            if (v) {
                ::setenv(n.c_str(), v->c_str(), 1);
            } else {
                ::unsetenv(n.c_str());
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(Settings, DefaultsAndOverrides) {
    {
        Environment env({{"SZTANGA_DB_USER", "u"}, {"SZTANGA_DB_PASSWORD", "p"}});
        Settings s = Settings::fromEnv();
        EXPECT_EQ(s.user, "u");
        EXPECT_EQ(s.password, "p");
        EXPECT_EQ(s.host, "127.0.0.1");
        EXPECT_EQ(s.port, 3306u);
        EXPECT_EQ(s.socket, "");
        EXPECT_EQ(s.database, "baza");
        EXPECT_EQ(s.maxConnections, 64u);
        EXPECT_EQ(s.readTimeoutSec, 30u);
    }
    // The first guard has ended with its block, so this one starts from the restored environment.
    // Each override differs from its default, which shows that it was really read.
    Environment env({{"SZTANGA_DB_USER", "u"},
                     {"SZTANGA_DB_PASSWORD", "p"},
                     {"SZTANGA_DB_HOST", "10.1.2.3"},
                     {"SZTANGA_DB_PORT", "3321"},
                     {"SZTANGA_DB_SOCKET", "/run/mysqld/mysqld.sock"},
                     {"SZTANGA_DB_MAX_CONNECTIONS", "2"},
                     {"SZTANGA_DB_READ_TIMEOUT_SEC", "3"}});
    Settings s = Settings::fromEnv();
    EXPECT_EQ(s.host, "10.1.2.3");
    EXPECT_EQ(s.port, 3321u);
    EXPECT_EQ(s.socket, "/run/mysqld/mysqld.sock");
    EXPECT_EQ(s.maxConnections, 2u);
    EXPECT_EQ(s.readTimeoutSec, 3u);
    EXPECT_EQ(s.database, "baza");
}

TEST(Settings, MissingOrBadValuesAreRefusedByName) {
    struct Case {
        std::map<std::string, std::string> vars;
        // The variable that the error text must contain. With nothing set it is the user name,
        // since that is read before the password.
        const char* named;
    };
    // The numeric cases sit just outside the accepted ranges or are not plain numbers: for the
    // port, 0 and 65536 miss 1 to 65535 by one.
    const std::vector<Case> cases = {
        {{}, "SZTANGA_DB_USER"},
        {{{"SZTANGA_DB_PASSWORD", "p"}}, "SZTANGA_DB_USER"},
        {{{"SZTANGA_DB_USER", ""}, {"SZTANGA_DB_PASSWORD", "p"}}, "SZTANGA_DB_USER"},
        {{{"SZTANGA_DB_USER", "u"}}, "SZTANGA_DB_PASSWORD"},
        {{{"SZTANGA_DB_USER", "u"}, {"SZTANGA_DB_PASSWORD", ""}}, "SZTANGA_DB_PASSWORD"},
        {{{"SZTANGA_DB_USER", "u"}, {"SZTANGA_DB_PASSWORD", "p"}, {"SZTANGA_DB_PORT", "abc"}}, "SZTANGA_DB_PORT"},
        {{{"SZTANGA_DB_USER", "u"}, {"SZTANGA_DB_PASSWORD", "p"}, {"SZTANGA_DB_PORT", "0"}}, "SZTANGA_DB_PORT"},
        {{{"SZTANGA_DB_USER", "u"}, {"SZTANGA_DB_PASSWORD", "p"}, {"SZTANGA_DB_PORT", "65536"}}, "SZTANGA_DB_PORT"},
        {{{"SZTANGA_DB_USER", "u"}, {"SZTANGA_DB_PASSWORD", "p"}, {"SZTANGA_DB_PORT", "33 06"}}, "SZTANGA_DB_PORT"},
        {{{"SZTANGA_DB_USER", "u"}, {"SZTANGA_DB_PASSWORD", "p"}, {"SZTANGA_DB_MAX_CONNECTIONS", "0"}},
         "SZTANGA_DB_MAX_CONNECTIONS"},
        {{{"SZTANGA_DB_USER", "u"}, {"SZTANGA_DB_PASSWORD", "p"}, {"SZTANGA_DB_MAX_CONNECTIONS", "-1"}},
         "SZTANGA_DB_MAX_CONNECTIONS"},
        {{{"SZTANGA_DB_USER", "u"}, {"SZTANGA_DB_PASSWORD", "p"}, {"SZTANGA_DB_READ_TIMEOUT_SEC", "0"}},
         "SZTANGA_DB_READ_TIMEOUT_SEC"},
    };
    for (const Case& c : cases) {
        Environment env(c.vars);
        try {
            Settings::fromEnv();
            // Reached only when nothing was thrown; the failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted; expected a complaint about " << c.named;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace db
