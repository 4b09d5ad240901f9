#pragma once
// The commit of an import.
#include <cstdint>
#include <string>

#include "wymiana/podglad.h"
#include "wymiana/wczytany.h"
#include "db/baza.h"
#include "http/http.h"

namespace sztanga::wymiana {

// One transaction: works the preview out again and, unless it has errors
// (then `p.bledy` says why and nothing is stored), writes all of it.  A
// failing statement abandons the request and the transaction rolls back.
struct Zapisane {
    std::uint64_t rekordow = 0, pomiarow = 0, planu = 0, cwiczen = 0, serii = 0, notatek = 0;
    bool ustawienia = false;
};
Zapisane zapisz(db::Baza& b, const std::string& id, const Wczytany& w, const http::Request& form, Podglad& p);

}  // namespace sztanga::wymiana
