/*
 * Keeps each user's uploaded file in memory between preview and commit. An entry lives in the
 * list, oldest first, and the map finds it by user; both change together under the lock. It goes
 * from Czeka to Zapisywany when zajmij claims it, then to Zapisany, or back to Czeka if the claim
 * ends without zapisany(). The private helpers wyrzuc and wyrzucWygasle expect the lock to be held
 * already, while oddaj takes it itself.
 */
#include "wymiana/schowek.h"

#include <sodium.h>

namespace sztanga::wymiana {
namespace {

// Marks of committed files kept at most (each a few dozen bytes); past it
// the oldest goes, and a repeated commit of it finds the preview expired.
constexpr std::size_t kZnacznikow = 4096;

}  // namespace

// The iterator comes by value because callers pass the map's own copy, which the map erase
// destroys. The list entry goes last, as its user name is the key for that erase. A mark has 0
// bytes and no file, so it changes neither counter.
void Schowek::wyrzuc(Kolejka::iterator it) {
    zajete_ -= it->bajtow;
    if (it->w) --plikow_;
    uzytkownicy_.erase(it->uzytkownik);
    kolejka_.erase(it);
}

void Schowek::wyrzucWygasle(time_point teraz) {
    for (auto it = kolejka_.begin(); it != kolejka_.end();) {
        auto nastepny = std::next(it);
        // A file being committed stays until its commit ends.
        if (it->wygasa <= teraz && it->stan != Stan::Zapisywany) wyrzuc(it);
        it = nastepny;
    }
    // Entries without a file are the marks, so the difference is their number.
    while (kolejka_.size() - plikow_ > kZnacznikow) {
        auto it = kolejka_.begin();
        while (it != kolejka_.end() && it->stan != Stan::Zapisany) ++it;
        if (it == kolejka_.end()) break;
        wyrzuc(it);
    }
}

std::optional<std::string> Schowek::wloz(const std::string& uzytkownik, std::shared_ptr<const Wczytany> w,
                                         time_point teraz, std::chrono::seconds* miejsceZa) {
    unsigned char raw[16];
    randombytes_buf(raw, sizeof raw);
    char hex[33];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    // Read before `w` is moved into the queue; `w` must not be null.
    const std::size_t bajtow = w->rozmiar();

    std::lock_guard lock(m_);
    if (auto it = uzytkownicy_.find(uzytkownik); it != uzytkownicy_.end()) {
        // A commit of the earlier file still running keeps it; this upload waits.
        if (it->second->stan == Stan::Zapisywany) {
            if (miejsceZa) *miejsceZa = std::chrono::seconds(0);
            return std::nullopt;
        }
        // Dropped before the room is counted, so a replacement can use the place and bytes of the
        // earlier file.
        wyrzuc(it->second);
    }
    wyrzucWygasle(teraz);
    // With the default 64 MiB, 60 held and 4 new still fit; 60 and 5 do not.
    if (plikow_ >= wpisow_ || zajete_ + bajtow > bajtow_) {
        if (miejsceZa) {
            *miejsceZa = wazny_;
            for (const auto& x : kolejka_)
                if (x.w) {
                    *miejsceZa = std::chrono::duration_cast<std::chrono::seconds>(x.wygasa - teraz);
                    break;
                }
        }
        return std::nullopt;
    }
    kolejka_.push_back({uzytkownik, hex, teraz + wazny_, bajtow, std::move(w)});
    zajete_ += bajtow;
    ++plikow_;
    // List iterators stay valid while other entries come and go, so the map can hold them.
    uzytkownicy_[uzytkownik] = std::prev(kolejka_.end());
    return std::string(hex);
}

std::shared_ptr<const Wczytany> Schowek::wez(const std::string& uzytkownik, const std::string& token, time_point teraz) {
    std::lock_guard lock(m_);
    auto it = uzytkownicy_.find(uzytkownik);
    if (it == uzytkownicy_.end()) return nullptr;
    if (it->second->wygasa <= teraz && it->second->stan != Stan::Zapisywany) {
        wyrzuc(it->second);
        return nullptr;
    }
    if (token.empty() || it->second->token != token || it->second->stan != Stan::Czeka) return nullptr;
    // The caller shares ownership, so the file outlives its entry if that is dropped meanwhile.
    return it->second->w;
}

Schowek::Zapis Schowek::zajmij(const std::string& uzytkownik, const std::string& token, time_point teraz) {
    std::lock_guard lock(m_);
    auto it = uzytkownicy_.find(uzytkownik);
    if (it == uzytkownicy_.end() || token.empty() || it->second->token != token) return Zapis(nullptr, {}, {}, {}, false);
    Wpis& x = *it->second;
    if (x.wygasa <= teraz && x.stan != Stan::Zapisywany) {
        wyrzuc(it->second);
        return Zapis(nullptr, {}, {}, {}, false);
    }
    // A second post of the same token gets no file but juzZapisany() true, unlike an unknown or
    // expired token.
    if (x.stan != Stan::Czeka) return Zapis(nullptr, {}, {}, {}, true);
    x.stan = Stan::Zapisywany;
    return Zapis(this, uzytkownik, token, x.w, false);
}

void Schowek::oddaj(const std::string& uzytkownik, const std::string& token, bool zapisany) {
    std::lock_guard lock(m_);
    auto it = uzytkownicy_.find(uzytkownik);
    if (it == uzytkownicy_.end() || it->second->token != token) return;
    Wpis& x = *it->second;
    if (!zapisany) {
        x.stan = Stan::Czeka;
        return;
    }
    // Only the mark stays, to the end of the file's time, in no file's room.
    x.stan = Stan::Zapisany;
    zajete_ -= x.bajtow;
    x.bajtow = 0;
    x.w.reset();
    --plikow_;
}

// An early return or exception in the commit thus frees the file for another try. oddaj locks m_,
// so a live claim must not end while that lock is held, nor outlast the Schowek.
Schowek::Zapis::~Zapis() {
    if (s_) s_->oddaj(uzytkownik_, token_, false);
}

void Schowek::Zapis::zapisany() {
    if (s_) s_->oddaj(uzytkownik_, token_, true);
    // Without this the destructor would set the mark back to Czeka, with its file already gone.
    s_ = nullptr;
}

void Schowek::usun(const std::string& uzytkownik) {
    std::lock_guard lock(m_);
    if (auto it = uzytkownicy_.find(uzytkownik); it != uzytkownicy_.end() && it->second->stan != Stan::Zapisywany)
        wyrzuc(it->second);
}

std::size_t Schowek::ile() {
    std::lock_guard lock(m_);
    return plikow_;
}

}  // namespace sztanga::wymiana
