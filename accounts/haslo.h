#pragma once
// Password hashes: Argon2id in libsodium's encoded form
// ("$argon2id$v=19$m=65536,t=2,p=1$salt$hash"), salt and parameters included.
//
// Hashing is memory-hard (64 MiB each), so the forms taking the accounts' state hold
// one of `StanKont::miejscaSkrotu` while they work: a burst of logins queues for the cores
// instead of multiplying the memory by the number of connections.  The queue
// is bounded: past it those forms give up at once (nullopt), and a request
// never waits long.  Nothing of the database may be held while waiting.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "accounts/stan.h"

namespace sztanga {

// One of the hashing slots, held for the guard's lifetime when `held()`.
class MiejsceSkrotu {
public:
    // Waits in the queue, if there is room in it, at most `wait`.
    explicit MiejsceSkrotu(db::FairSlots& s, std::chrono::milliseconds wait = std::chrono::seconds(30))
        : s_(s), held_(s.acquireFor(wait)) {}
    ~MiejsceSkrotu() {
        if (held_) s_.release();
    }
    MiejsceSkrotu(const MiejsceSkrotu&) = delete;
    MiejsceSkrotu& operator=(const MiejsceSkrotu&) = delete;
    bool held() const { return held_; }

private:
    db::FairSlots& s_;
    bool held_;
};

// A fresh hash with a new random salt.  Throws base::Abandoned when
// libsodium refuses (out of memory).
std::string skrotHasla(std::string_view haslo);
// True when `hash` is a hash of this scheme and matches the password.  Any
// other stored text (for example "!" of an account without a password) is
// false.
bool sprawdzHaslo(const std::string& hash, std::string_view haslo);
// True when `hash` is of this scheme, so that checking a password against it
// costs a hash (anything else never verifies, at no cost).
bool skrotSchematu(const std::string& hash);

// The same, each inside one hashing slot (in one of `StanKont::liczace`
// when it has them); nullopt, at once, when the queue for the slots is full.
std::optional<std::string> skrotHasla(StanKont& s, std::string_view haslo);
std::optional<bool> sprawdzHaslo(StanKont& s, const std::string& hash, std::string_view haslo);

// What a hashing process answers (base::ProcessPool's handler): a request
// made by the two functions above.
std::string zlecenieHasla(std::string_view zlecenie);

}  // namespace sztanga
