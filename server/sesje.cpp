#include "server/sesje.h"

#include <sodium.h>

#include <any>
#include <ctime>

#include "pages/records.h"
#include "server/render.h"

namespace sztanga {

namespace {

constexpr const char* kCookie = "logowanie";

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

std::optional<std::string> Sesje::lookup(const std::string& token, time_point now) {
    std::lock_guard lock(m_);
    auto it = map_.find(token);
    if (it == map_.end()) return std::nullopt;
    if (it->second.expiry <= now) {
        map_.erase(it);
        return std::nullopt;
    }
    return it->second.userId;
}

bool Sesje::insert(const std::string& token, std::string userId, time_point expiry, time_point now) {
    std::lock_guard lock(m_);
    std::erase_if(map_, [now](const auto& kv) { return kv.second.expiry <= now; });
    return map_.try_emplace(token, Entry{std::move(userId), expiry}).second;
}

void Sesje::remove(const std::string& token) {
    std::lock_guard lock(m_);
    map_.erase(token);
}

std::size_t Sesje::size() {
    std::lock_guard lock(m_);
    return map_.size();
}

std::string getCookie(App& app, http::Response&, http::Request& r) {
    // The first answer holds for the rest of the request.
    if (const auto* known = std::any_cast<std::string>(&r.local)) return *known;
    std::string who = "brak";
    if (auto token = r.cookie(kCookie); token && !token->empty()) {
        if (auto id = app.sesje.lookup(*token, app.now())) who = *id;
    }
    r.local = who;
    return who;
}

void setCookie(App& app, http::Response& w, http::Request& r, const std::string& idUzytkownik) {
    if (auto old = r.cookie(kCookie); old && !old->empty()) app.sesje.remove(*old);

    auto now = app.now();
    auto expiry = now + app.sessionLifetime;
    std::string value;
    if (!idUzytkownik.empty()) {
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
