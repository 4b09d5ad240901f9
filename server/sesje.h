#pragma once
// Sessions: the in-memory table `sesje`, the cookie "logowanie" and the gate.
#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "http/http.h"
#include "server/app.h"

namespace sztanga {

// token -> (user id, expiry).  One lock; every lookup, insertion and removal
// holds it for that one operation only.
//
// Sessions expire in the order they were made (one lifetime for all), so the
// entries also stand in a queue by expiry: an insertion drops the expired ones
// from its front and never looks at the rest.  Each account holds at most
// `perAccount` sessions; a new one beyond that ends the account's oldest.
class Sesje {
public:
    using time_point = std::chrono::system_clock::time_point;

    explicit Sesje(std::size_t perAccount = 20) : perAccount_(perAccount < 1 ? 1 : perAccount) {}

    // The user id of an unexpired token; an expired entry is removed.
    std::optional<std::string> lookup(const std::string& token, time_point now);
    // Removes expired entries, then inserts, ending the account's oldest
    // session when it already has `perAccount`.  False when the token exists.
    bool insert(const std::string& token, std::string userId, time_point expiry, time_point now);
    void remove(const std::string& token);
    // Ends every session of `userId` except the one whose token is `keep`
    // (after a password change); returns how many ended.
    std::size_t removeUserExcept(const std::string& userId, const std::string& keep);
    std::size_t size();

    // Before serving.
    void setPerAccount(std::size_t n);

private:
    // Entries are named by their token in the map (the key of a map node
    // never moves).
    struct Queued {
        time_point expiry;
        const std::string* token;
    };
    using Queue = std::list<Queued>;
    using Tokens = std::list<const std::string*>;  // one account's, oldest first
    struct Entry {
        std::string userId;
        time_point expiry;
        Queue::iterator inQueue;
        Tokens::iterator inAccount;
    };
    using Map = std::unordered_map<std::string, Entry>;

    void erase(Map::iterator it);

    std::mutex m_;
    std::size_t perAccount_;
    Map map_;
    // Every entry by expiry, earliest first (a clock set back files an entry
    // in its place).  An entry's own queue element goes with it, so the queue
    // never holds more than the map.
    Queue queue_;
    std::unordered_map<std::string, Tokens> accounts_;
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
