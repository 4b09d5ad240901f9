#pragma once
// Password hashes: Argon2id in libsodium's encoded form
// ("$argon2id$v=19$m=65536,t=2,p=1$salt$hash"), salt and parameters included.
//
// Hashing is memory-hard (64 MiB each), so the forms taking the accounts'
// state hold one of `StanKont::miejscaSkrotu` while they work: a burst of
// logins queues for the cores instead of multiplying the memory by the number
// of connections.  The queue is bounded, and shared fairly between client
// addresses (base/keyed_slots.h): past its bound, or past the address's share
// of it, those forms give up at once (nullopt, and why), and a request never
// waits long.  Nothing of the database may be held while waiting.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "accounts/stan.h"

namespace sztanga {

// Why no hash was computed.
enum class BrakMiejsca {
    Adres,    // the client's address holds its whole share of the slots and the queue
    Kolejka,  // every slot taken and the queue full (or no slot came in time)
};

// One of the hashing slots, held for the guard's lifetime when `held()`.
class MiejsceSkrotu {
public:
    // Waits in the queue, if there is room in it for `adres` (a key of
    // kluczAdresu, "" for none), at most `wait`.
    MiejsceSkrotu(base::KeyedSlots& s, std::string adres,
                  std::chrono::milliseconds wait = std::chrono::seconds(30));
    ~MiejsceSkrotu();
    MiejsceSkrotu(const MiejsceSkrotu&) = delete;
    MiejsceSkrotu& operator=(const MiejsceSkrotu&) = delete;
    bool held() const { return wynik_ == base::KeyedSlots::Outcome::Granted; }
    BrakMiejsca brak() const;

private:
    base::KeyedSlots& s_;
    std::string adres_;
    base::KeyedSlots::Outcome wynik_;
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

// The same, each inside one hashing slot taken for the address `adres` (in
// one of `StanKont::liczace` when it has them, else in this thread, one at a
// time in the process); nullopt, at once, when there is no room in the queue
// (or after a long wait for the process's one turn), and then `brak` (if
// given) says why.
std::optional<std::string> skrotHasla(StanKont& s, const std::string& adres, std::string_view haslo,
                                      BrakMiejsca* brak = nullptr);
std::optional<bool> sprawdzHaslo(StanKont& s, const std::string& adres, const std::string& hash,
                                 std::string_view haslo, BrakMiejsca* brak = nullptr);

// What a hashing process answers (base::ProcessPool's handler): a request
// made by the two functions above.
std::string zlecenieHasla(std::string_view zlecenie);

}  // namespace sztanga
