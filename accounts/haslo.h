#pragma once
// Password hashes: Argon2id in libsodium's encoded form
// ("$argon2id$v=19$m=65536,t=2,p=1$salt$hash"), salt and parameters included.
//
// Hashing is memory-hard (64 MiB each), so the forms taking an App hold one of
// `app.hashSlots` while they work: a burst of logins queues for the cores
// instead of multiplying the memory by the number of connections.
#include <semaphore>
#include <string>
#include <string_view>

#include "server/app.h"

namespace sztanga {

// One of the hashing slots, held for the guard's lifetime.
class HashSlot {
public:
    using Semaphore = decltype(App::hashSlots);
    explicit HashSlot(Semaphore& s) : s_(s) { s_.acquire(); }
    ~HashSlot() { s_.release(); }
    HashSlot(const HashSlot&) = delete;
    HashSlot& operator=(const HashSlot&) = delete;

private:
    Semaphore& s_;
};

// A fresh hash with a new random salt.  Throws base::Abandoned when
// libsodium refuses (out of memory).
std::string hashHasla(std::string_view haslo);
// True when `hash` is a hash of this scheme and matches the password.  Any
// other stored text (for example "!" of an account without a password) is
// false.
bool sprawdzHaslo(const std::string& hash, std::string_view haslo);

// The same, each inside one hashing slot of the app.
std::string hashHasla(App& app, std::string_view haslo);
bool sprawdzHaslo(App& app, const std::string& hash, std::string_view haslo);

}  // namespace sztanga
