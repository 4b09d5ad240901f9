#pragma once
// Device marks: a browser that logged in to an account gets a long-lived,
// signed mark of it (a cookie named after the account), and a later login to
// that account that carries a valid mark is not refused by the account's limit
// on failures: somebody guessing the password cannot lock the owner out of a
// browser the owner used before, from whatever address.  A marked attempt has
// a small budget of failures of its own (`StanKont::nieudaneZeZnacznikiem`,
// per mark); past it the attempt counts as unmarked.
//
// A mark is "id.issued.nonce.mac": the account's id, when it was issued (Unix
// seconds), 16 random bytes in hex and an HMAC-SHA-256 of the rest, keyed by
// a secret that the server makes with random bytes on first use and keeps in
// the table `klucze`, so that a restart and the other instances know it.  It
// holds for a year from its issue; every successful login issues a new one.
#include <optional>
#include <string>
#include <string_view>

#include "accounts/stan.h"
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

// The cookie's name for account `id`.
std::string nazwaZnacznika(const std::string& id);

// A fresh mark of account `id` as a Set-Cookie of `w` (path /logowanie, a
// year, HttpOnly, SameSite=Strict).  Prints nothing.
void wydajZnacznik(App& app, StanKont& s, http::Response& w, const std::string& id);

// The nonce of the valid mark of account `id` that `r` carries (the key its
// budget is counted under), or nullopt: no mark, another account's, altered,
// expired or issued in the future.
std::optional<std::string> znacznikProby(App& app, StanKont& s, const http::Request& r, const std::string& id);

// The signing key, read from the database or made there on first use.
// Throws base::Abandoned when the database fails.
std::string kluczZnacznikow(App& app, StanKont& s);

}  // namespace sztanga
