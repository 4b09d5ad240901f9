#pragma once
// Files read by the import and waiting for the user's mapping and commit:
// at most one per user, each for a limited time, and a bounded number (and
// bytes) in all.  The room is shared fairly: a file keeps its place until
// it expires or its user replaces it; an upload that does not fit is
// refused, never another user's file dropped.  A file is committed at most once: the commit claims it, and
// after a commit only a mark of it stays, so a second post of the same
// preview learns that it is stored.  Shared by every request, so one lock
// guards it, held for one lookup or change only.  The import owns it
// (startup/ builds one and hands it to the route).
#include <chrono>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "wymiana/wczytany.h"

namespace sztanga::wymiana {

class Schowek {
public:
    using time_point = std::chrono::system_clock::time_point;

    // `wpisow` files of at most `bajtow` bytes in all, each for `wazny`.
    explicit Schowek(std::size_t wpisow = 32, std::size_t bajtow = 64u << 20,
                     std::chrono::seconds wazny = std::chrono::minutes(30))
        : wpisow_(wpisow), bajtow_(bajtow), wazny_(wazny) {}

    // Keeps the file for the user (replacing the user's earlier one) and
    // returns the token that the preview's form carries; nothing when there
    // is no room for it (`miejsceZa`: when the first other file expires; 0
    // while the user's own earlier file is being committed).
    std::optional<std::string> wloz(const std::string& uzytkownik, std::shared_ptr<const Wczytany> w,
                                    time_point teraz, std::chrono::seconds* miejsceZa = nullptr);
    // The user's file if the token is the current one, it has not expired
    // and it has not been committed.
    std::shared_ptr<const Wczytany> wez(const std::string& uzytkownik, const std::string& token, time_point teraz);

    // The commit's claim on a file, given back unless `zapisany()` was called.
    class Zapis {
    public:
        Zapis(const Zapis&) = delete;
        Zapis& operator=(const Zapis&) = delete;
        Zapis(Zapis&& o) noexcept : s_(o.s_), uzytkownik_(std::move(o.uzytkownik_)), token_(std::move(o.token_)),
                                    w_(std::move(o.w_)), juz_(o.juz_) { o.s_ = nullptr; }
        ~Zapis();
        // The file to write; null when there is none to claim.
        const std::shared_ptr<const Wczytany>& plik() const { return w_; }
        // The token's file is committed already, or being committed now.
        bool juzZapisany() const { return juz_; }
        // The commit stored it: only its mark stays.
        void zapisany();

    private:
        friend class Schowek;
        Zapis(Schowek* s, std::string u, std::string t, std::shared_ptr<const Wczytany> w, bool juz)
            : s_(s), uzytkownik_(std::move(u)), token_(std::move(t)), w_(std::move(w)), juz_(juz) {}
        Schowek* s_;
        std::string uzytkownik_, token_;
        std::shared_ptr<const Wczytany> w_;
        bool juz_;
    };
    Zapis zajmij(const std::string& uzytkownik, const std::string& token, time_point teraz);

    void usun(const std::string& uzytkownik);
    // Files waiting (marks of committed ones not counted).
    std::size_t ile();

private:
    enum class Stan { Czeka, Zapisywany, Zapisany };
    struct Wpis {
        std::string uzytkownik;
        std::string token;
        time_point wygasa;
        std::size_t bajtow;
        std::shared_ptr<const Wczytany> w;
        Stan stan = Stan::Czeka;
    };
    using Kolejka = std::list<Wpis>;  // oldest first
    void wyrzuc(Kolejka::iterator it);
    void wyrzucWygasle(time_point teraz);
    void oddaj(const std::string& uzytkownik, const std::string& token, bool zapisany);

    std::mutex m_;
    std::size_t wpisow_, bajtow_;
    std::chrono::seconds wazny_;
    std::size_t zajete_ = 0, plikow_ = 0;
    Kolejka kolejka_;
    std::unordered_map<std::string, Kolejka::iterator> uzytkownicy_;
};

}  // namespace sztanga::wymiana
