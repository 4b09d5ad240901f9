#pragma once
// Files read by the import and waiting for the user's mapping and commit:
// at most one per user, each for a limited time, and a bounded number (and
// bytes) in all; past a bound the oldest goes first.  Shared by every
// request, so one lock guards it, held for one lookup or change only.
#include <chrono>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "dane/wczytany.h"

namespace sztanga::dane {

class Schowek {
public:
    using time_point = std::chrono::system_clock::time_point;

    Schowek(std::size_t wpisow = 32, std::size_t bajtow = 64u << 20, std::chrono::seconds wazny = std::chrono::minutes(30))
        : wpisow_(wpisow), bajtow_(bajtow), wazny_(wazny) {}

    // Keeps the file for the user (replacing an earlier one); returns the
    // token that the preview's form carries.
    std::string wloz(const std::string& uzytkownik, std::shared_ptr<const Wczytany> w, time_point teraz);
    // The user's file if the token is the current one and it has not expired.
    std::shared_ptr<const Wczytany> wez(const std::string& uzytkownik, const std::string& token, time_point teraz);
    void usun(const std::string& uzytkownik);
    std::size_t ile();

private:
    struct Wpis {
        std::string uzytkownik;
        std::string token;
        time_point wygasa;
        std::size_t bajtow;
        std::shared_ptr<const Wczytany> w;
    };
    using Kolejka = std::list<Wpis>;  // oldest first
    void wyrzuc(Kolejka::iterator it);

    std::mutex m_;
    std::size_t wpisow_, bajtow_;
    std::chrono::seconds wazny_;
    std::size_t zajete_ = 0;
    Kolejka kolejka_;
    std::unordered_map<std::string, Kolejka::iterator> uzytkownicy_;
};

}  // namespace sztanga::dane
