#pragma once
// What an import would change, worked out against the user's stored rows
// and the mapping of the file's names: the preview shows it, and the commit
// works it out once more inside its transaction and writes exactly that.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "wymiana/wczytany.h"
#include "db/baza.h"
#include "http/http.h"

namespace sztanga::wymiana {

// The choice for one name of the file that the user's catalogue lacks, as
// the preview's form posts it: "Cwiczenie_N" (N its index in the file) is
// "+" (create an own exercise of that name, of kind "Rodzaj_N"), "-" (leave
// its rows out) or the name of an exercise the user sees.
inline constexpr const char* kNowe = "+";
inline constexpr const char* kPomin = "-";

struct NazwaPliku {
    std::size_t indeks = 0;
    std::string zPliku;
    bool znana = false;     // the user sees an exercise of this name
    bool zKopii = false;    // an own exercise of the backup, created as it was
    std::string cel;        // the exercise the rows go to (known or chosen)
    std::string wybor;      // "+", "-" or a name, for an unknown one
    std::string rodzaj;     // of a new exercise
    std::size_t rekordow = 0;
    std::int64_t id = 0;    // the exercise's id; 0 while it is to be created
};

struct Podglad {
    std::vector<NazwaPliku> nazwy;  // in the file's order
    std::size_t dni = 0;
    std::string pierwszy, ostatni;  // days
    std::size_t doDodania = 0;
    std::size_t juzSa = 0;          // that day already has a record of the exercise
    std::size_t wPlikuDwa = 0;      // records folded into another: two names of the file are one exercise that day
    std::size_t pominiete = 0;      // rows of names the user left out
    std::size_t pomiarowDoDodania = 0, pomiarowJuzSa = 0;
    std::size_t planuDoDodania = 0, planuJuzJest = 0;
    std::size_t nowychCwiczen = 0;
    bool ustawienia = false;
    std::vector<std::string> bledy;  // why it cannot be committed (quotas, a bad choice)

    // What the commit writes (ids of new exercises are filled in by it).
    struct Zapis {
        std::size_t nazwa;  // index into nazwy
        const Rekord* r;
    };
    std::vector<Zapis> rekordy;
    std::deque<Rekord> zlozone;  // the records folded from two names of the file (a deque: Zapis points in)
    std::vector<const Pomiar*> pomiary;
    struct PozycjaDoDodania {
        std::size_t nazwa;
        const PozycjaPlanu* p;
    };
    std::vector<PozycjaDoDodania> plan;
};

// The preview of `w` for the user `id` with the choices of `form` (none yet:
// each unknown name takes the table's Polish name when the user sees it,
// else a new own exercise).
Podglad policz(db::Baza& b, const std::string& id, const Wczytany& w, const http::Request& form);

}  // namespace sztanga::wymiana
