#pragma once
// Shared by the accounts tests: a clean database with the operator's account
// reserved as id 1, and helpers to register, log in and read the cookie.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

#include "tests/support/handler_test.h"

namespace sztanga::test {

// Markers of the pages, from the template files.
inline constexpr const char* kStronaLogowania = "action=\"/logowanie#zle-haslo\"";
inline constexpr const char* kStronaStartowa = "id=\"start-tytul\"";
inline constexpr const char* kStronaRejestracji = "action=\"/rejestracja/\"";
inline constexpr const char* kBrakDostepu = "id=\"brak-dostepu-tytul\"";
inline constexpr const char* kZajety = "Ten login jest już zajęty";
inline constexpr const char* kUtworzone = "Konto zostało utworzone";

// The whole page went out: nothing but blanks after the closing tag.
inline bool pelnaStrona(const std::string& s) {
    auto end = s.find_last_not_of(" \n");
    return end != std::string::npos && s.substr(0, end + 1).ends_with("</html>");
}

// The token of a "logowanie" cookie carrying a session, if that is what it is.
inline std::optional<std::string> token(const std::string& setCookie) {
    static const std::regex re("logowanie=([0-9a-f]{64}); Expires=[^;]+; HttpOnly; SameSite=Lax");
    std::smatch m;
    if (!std::regex_match(setCookie, m, re)) return std::nullopt;
    return m[1].str();
}

// The console line of setCookie for this user id ("" when a session ends).
inline ::testing::AssertionResult liniaCiasteczka(const std::string& line, const std::string& id) {
    static const std::regex czas(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{6} [+-]\d{4} \S+)");
    const std::string przod = "{logowanie " + id + "   ";
    const std::string tyl = "  0 false true  []}";
    if (line.size() < przod.size() + tyl.size() || !line.starts_with(przod) || !line.ends_with(tyl) ||
        !std::regex_match(line.substr(przod.size(), line.size() - przod.size() - tyl.size()), czas)) {
        return ::testing::AssertionFailure() << "not the cookie line of \"" << id << "\": " << line;
    }
    return ::testing::AssertionSuccess();
}

// Nobody is logged in: the tests register and log in themselves.
class Konta : public HandlerTest {
protected:
    Konta() : HandlerTest(Visitor::Nobody) {}

    Reply zarejestruj(const std::string& login, const std::string& haslo) {
        return t->call("POST", "/rejestracja/", {{"Login", login}, {"Haslo", haslo}});
    }
    Reply zaloguj(const std::string& login, const std::string& haslo, const std::string& cookie = "") {
        return t->call("POST", "/logowanie", {{"Login", login}, {"Haslo", haslo}}, cookie);
    }
    // The user id of a live session, or "" when the table does not honour it.
    std::string sesja(const std::string& tok) { return t->sesje.lookup(tok, t->now).value_or(""); }
};

}  // namespace sztanga::test
