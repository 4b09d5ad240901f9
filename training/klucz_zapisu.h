#pragma once
// A save that a browser kept without a network carries a key of its own
// (a random text the browser made), and the browser sends it again until it
// sees an answer.  The key is claimed in the same transaction as the save,
// so a save sent twice, or twice at once, is recorded once; a save refused
// or abandoned gives its key back with everything else.
//
//   db::Transaction tx(b);
//   if (!zajmijKlucz(b, id, klucz)) ... already recorded, nothing more
//   ... the save ...
//   if (saved) { przytnijKlucze(b, id); tx.commit(); }
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "db/baza.h"

namespace sztanga {

// The newest keys kept per user: far more than a phone queues between two
// signals, so a resend always finds its key.
inline constexpr std::int64_t kKluczyNaUzytkownika = 1000;

// 8 to 64 letters, digits, '-' or '_' (a UUID is 36).
bool poprawnyKlucz(std::string_view klucz);

// Stores the key for the user; false when it is there already (the save was
// recorded before).  Waits for a simultaneous claim of the same key to end.
bool zajmijKlucz(db::Baza& b, const std::string& id, std::string_view klucz);

// Forgets the user's oldest keys past kKluczyNaUzytkownika.
void przytnijKlucze(db::Baza& b, const std::string& id);

}  // namespace sztanga
