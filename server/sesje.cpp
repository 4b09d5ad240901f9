/*
 * Keeps logins in memory and ties them to requests through a cookie. setCookie puts a fresh random
 * token in the table and in the response; getCookie looks the request's token up and stores the
 * answer in the request, and brakDostepu turns the answer "brak" into the refusal page. An entry
 * stands in the map, the expiry queue and its account's list at once, and the private erase takes
 * it out of all three, relying on its caller to hold the lock.
 */
#include "server/sesje.h"

#include <sodium.h>

#include <ctime>
#include <vector>

#include "pages/records.h"
#include "server/render.h"

namespace sztanga {

namespace {

constexpr const char* kCookie = "logowanie";

// 32 random bytes become 64 hex digits; the buffer has one more place for the terminating zero.
std::string newToken() {
    unsigned char raw[32];
    randombytes_buf(raw, sizeof raw);
    char hex[2 * sizeof raw + 1];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    return hex;
}

// "2026-12-22 16:04:05.123456 +0100 CET"
std::string localTimeText(Sesje::time_point t) {
    using namespace std::chrono;
    std::time_t s = system_clock::to_time_t(t);
    if (system_clock::from_time_t(s) > t) --s;  // to_time_t may round up
    // With s at or before t the remainder lies between 0 and 999999 and fits the six digits: 5.25
    // s gives 250000, printed as ".250000".
    auto micros = duration_cast<microseconds>(t - system_clock::from_time_t(s)).count();
    std::tm tm{};
    localtime_r(&s, &tm);
    char date[32], zone[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &tm);
    std::strftime(zone, sizeof zone, "%z %Z", &tm);
    char frac[32];
    std::snprintf(frac, sizeof frac, ".%06lld", static_cast<long long>(micros));
    return std::string(date) + frac + " " + zone;
}

}  // namespace

// The map node goes last: it holds the two list iterators and the key that both lists point at. An
// emptied account list is dropped, so accounts_ names only users with sessions.
void Sesje::erase(Map::iterator it) {
    queue_.erase(it->second.inQueue);
    auto acc = accounts_.find(it->second.userId);
    acc->second.erase(it->second.inAccount);
    if (acc->second.empty()) accounts_.erase(acc);
    map_.erase(it);
}

std::optional<std::string> Sesje::lookup(const std::string& token, time_point now) {
    std::lock_guard lock(m_);
    auto it = map_.find(token);
    if (it == map_.end()) return std::nullopt;
    if (it->second.expiry <= now) {
        erase(it);
        return std::nullopt;
    }
    return it->second.userId;
}

bool Sesje::insert(const std::string& token, std::string userId, time_point expiry, time_point now) {
    std::lock_guard lock(m_);
    while (!queue_.empty() && queue_.front().expiry <= now) erase(map_.find(*queue_.front().token));
    // The node is made before its list places are known. Nothing below can erase it half filled,
    // since the cap takes its victim from the account's list, where this token does not stand yet.
    auto [it, fresh] = map_.try_emplace(token);
    if (!fresh) return false;

    if (auto acc = accounts_.find(userId); acc != accounts_.end() && acc->second.size() >= perAccount_) {
        erase(map_.find(*acc->second.front()));  // may take the account's list with it
    }
    // Looked up only after the eviction: with a cap of 1 that erase drops the account's list, and
    // a reference taken earlier would dangle.
    Tokens& own = accounts_[userId];

    // Almost always at the back; earlier only when the clock went back.
    auto place = queue_.end();
    while (place != queue_.begin() && std::prev(place)->expiry > expiry) --place;
    it->second.userId = std::move(userId);
    it->second.expiry = expiry;
    // Equal expiries keep their order of insertion: 20 filed into 10, 20, 30 lands just before 30.
    it->second.inQueue = queue_.insert(place, Queued{expiry, &it->first});
    it->second.inAccount = own.insert(own.end(), &it->first);
    return true;
}

void Sesje::remove(const std::string& token) {
    std::lock_guard lock(m_);
    if (auto it = map_.find(token); it != map_.end()) erase(it);
}

std::size_t Sesje::removeUserExcept(const std::string& userId, const std::string& keep) {
    std::lock_guard lock(m_);
    auto account = accounts_.find(userId);
    if (account == accounts_.end()) return 0;
    std::vector<std::string> ending;  // copied: erasing changes the account's list
    for (const std::string* token : account->second)
        if (*token != keep) ending.push_back(*token);
    for (const std::string& token : ending)
        if (auto it = map_.find(token); it != map_.end()) erase(it);
    return ending.size();
}

std::size_t Sesje::size() {
    std::lock_guard lock(m_);
    return map_.size();
}

// Lowering the cap ends nothing by itself, and insert ends at most one live session per call, so
// an account already over the new cap would stay over it.
void Sesje::setPerAccount(std::size_t n) {
    std::lock_guard lock(m_);
    perAccount_ = n < 1 ? 1 : n;
}

std::string getCookie(App& app, http::Response&, http::Request& r) {
    // The first answer holds for the rest of the request.
    if (r.sessionUser) return *r.sessionUser;
    std::string who = "brak";
    if (auto token = r.cookie(kCookie); token && !token->empty()) {
        if (auto id = app.sesje.lookup(*token, app.now())) who = *id;
    }
    r.sessionUser = who;
    return who;
}

void setCookie(App& app, http::Response& w, http::Request& r, const std::string& idUzytkownik) {
    if (auto old = r.cookie(kCookie); old && !old->empty()) app.sesje.remove(*old);

    // One reading of the clock serves both the table and the cookie; the cookie's expiry is cut to
    // whole seconds.
    auto now = app.now();
    auto expiry = now + app.sessionLifetime;
    std::string value;
    if (!idUzytkownik.empty()) {
        // insert returns false for a token already in the table, and another is drawn.
        do {
            value = newToken();
        } while (!app.sesje.insert(value, idUzytkownik, expiry, now));
    }

    auto expirySeconds = std::chrono::duration_cast<std::chrono::seconds>(expiry.time_since_epoch()).count();
    w.setCookies.push_back(std::string(kCookie) + "=" + value + "; Expires=" + http::httpDate(expirySeconds) +
                           "; HttpOnly; SameSite=Lax");

    // The cookie as set, with the user id where the token stands.
    app.console.line("tt");
    app.console.line(std::string("{") + kCookie + " " + idUzytkownik + "   " + localTimeText(expiry) +
                     "  0 false true  []}");
}

bool brakDostepu(App& app, http::Response& w, http::Request& r) {
    if (getCookie(app, w, r) != "brak") return false;
    renderFile(w, "brakdostepu.html", tmpl::value(zakladka()));
    return true;
}

}  // namespace sztanga
