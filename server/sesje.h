#pragma once
// Sessions: the in-memory table `sesje`, the cookie "logowanie" and the gate.
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "http/http.h"
#include "server/app.h"

namespace sztanga {

// token -> (user id, expiry).  One lock; every lookup, insertion and removal
// holds it for that one operation only.
class Sesje {
public:
    using time_point = std::chrono::system_clock::time_point;

    // The user id of an unexpired token; an expired entry is removed.
    std::optional<std::string> lookup(const std::string& token, time_point now);
    // Removes expired entries, then inserts.  False when the token exists.
    bool insert(const std::string& token, std::string userId, time_point expiry, time_point now);
    void remove(const std::string& token);
    std::size_t size();

private:
    struct Entry {
        std::string userId;
        time_point expiry;
    };
    std::mutex m_;
    std::unordered_map<std::string, Entry> map_;
};

// The visitor's user id, or "brak".  The first answer of a request is kept.
std::string getCookie(App& app, http::Response& w, http::Request& r);

// Ends the request's own session; then opens a session for `idUzytkownik`
// and sets the cookie to its token, or sets the empty cookie when the id is
// empty.  Prints "tt" and the cookie line.  Call before writing the body.
void setCookie(App& app, http::Response& w, http::Request& r, const std::string& idUzytkownik);

// The access gate: for an unknown visitor writes "brakdostepu.html" and
// returns true (the handler then returns at once).
bool brakDostepu(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
