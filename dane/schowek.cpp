/*
 * Keeps read files in a list in order of arrival, with a map from each user to their list node for
 * direct lookup. The two and the byte total must change together, so removals go through one
 * helper.
 */
#include "dane/schowek.h"

#include <sodium.h>

namespace sztanga::dane {

// The caller holds the lock. The node goes last, because the map is erased by a key stored in it.
void Schowek::wyrzuc(Kolejka::iterator it) {
    zajete_ -= it->bajtow;
    uzytkownicy_.erase(it->uzytkownik);
    kolejka_.erase(it);
}

std::string Schowek::wloz(const std::string& uzytkownik, std::shared_ptr<const Wczytany> w, time_point teraz) {
    unsigned char raw[16];
    randombytes_buf(raw, sizeof raw);
    char hex[33];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    const std::size_t bajtow = w->rozmiar();

    std::lock_guard lock(m_);
    // The user's earlier file goes first, so it does not push out someone else's.
    if (auto it = uzytkownicy_.find(uzytkownik); it != uzytkownicy_.end()) wyrzuc(it->second);
    while (!kolejka_.empty() && (kolejka_.front().wygasa <= teraz || kolejka_.size() >= wpisow_ ||
                                 zajete_ + bajtow > bajtow_))
        wyrzuc(kolejka_.begin());
    kolejka_.push_back({uzytkownik, hex, teraz + wazny_, bajtow, std::move(w)});
    zajete_ += bajtow;
    uzytkownicy_[uzytkownik] = std::prev(kolejka_.end());
    return hex;
}

std::shared_ptr<const Wczytany> Schowek::wez(const std::string& uzytkownik, const std::string& token, time_point teraz) {
    std::lock_guard lock(m_);
    auto it = uzytkownicy_.find(uzytkownik);
    if (it == uzytkownicy_.end()) return nullptr;
    if (it->second->wygasa <= teraz) {
        wyrzuc(it->second);
        return nullptr;
    }
    // A wrong token leaves the entry in place for the right one.
    if (token.empty() || it->second->token != token) return nullptr;
    // Shared ownership keeps the file alive for the caller even if another request removes it.
    return it->second->w;
}

void Schowek::usun(const std::string& uzytkownik) {
    std::lock_guard lock(m_);
    if (auto it = uzytkownicy_.find(uzytkownik); it != uzytkownicy_.end()) wyrzuc(it->second);
}

std::size_t Schowek::ile() {
    std::lock_guard lock(m_);
    return kolejka_.size();
}

}  // namespace sztanga::dane
