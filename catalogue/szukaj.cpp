// "/szukaj/": the exercises the user sees (shared and own) whose name holds
// every word of "Fraza", of the kind "Rodzaj" when one is chosen, whatever
// the case and the Polish letters; and the kinds to browse by.  Changes
// nothing.
//
// A page beside the original ones: none of its output is fixed for
// compatibility.
#include "catalogue/szukaj.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "db/baza.h"
#include "server/render.h"
#include "server/sesje.h"
#include "tmpl/value.h"

namespace sztanga {

// Scans byte by byte and treats only the two-byte UTF-8 sequences led by C3, C4 or C5 specially. A
// Polish letter shrinks from two bytes to one and no branch writes more than it reads, so the
// reserved size is enough.
std::string doSzukania(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 'A' && c <= 'Z') {
            out.push_back(static_cast<char>(c - 'A' + 'a'));
            continue;
        }
        // The bound on i + 1 keeps a lead byte at the very end from reading past the text; it
        // falls through and is copied unchanged.
        if ((c == 0xC3 || c == 0xC4 || c == 0xC5) && i + 1 < s.size()) {
            const auto d = static_cast<unsigned char>(s[i + 1]);
            char litera = 0;
            if (c == 0xC4) {
                if (d == 0x84 || d == 0x85) litera = 'a';
                if (d == 0x86 || d == 0x87) litera = 'c';
                if (d == 0x98 || d == 0x99) litera = 'e';
            } else if (c == 0xC5) {
                if (d == 0x81 || d == 0x82) litera = 'l';
                if (d == 0x83 || d == 0x84) litera = 'n';
                if (d == 0x9A || d == 0x9B) litera = 's';
                // Four code points in a row: Ź, ź, Ż and ż, C5 B9 to C5 BC, all become 'z'.
                if (d >= 0xB9 && d <= 0xBC) litera = 'z';
            } else {
                if (d == 0x93 || d == 0xB3) litera = 'o';
            }
            if (litera) {
                out.push_back(litera);
                ++i;
                continue;
            }
            // É is C3 89 and becomes C3 A9, é. 97 is the multiplication sign, which has no lower
            // case; adding 0x20 would turn it into the division sign. Ó never gets here, being
            // folded to 'o' above.
            if (c == 0xC3 && d >= 0x80 && d <= 0x9E && d != 0x97) {  // Latin-1 capitals
                out.push_back(static_cast<char>(c));
                out.push_back(static_cast<char>(d + 0x20));
                ++i;
                continue;
            }
        }
        out.push_back(static_cast<char>(c));
    }
    return out;
}

namespace {

struct Znalezione {
    std::string Nazwa;
    std::string Rodzaj;
    bool Wlasne = false;
};

// One kind offered for browsing. Nazwa is the spelling of the first row read with that folded
// kind, and Ile counts the visible exercises whatever the phrase.
struct RodzajCwiczen {
    std::string Nazwa;
    bool Wybrany = false;
    std::int64_t Ile = 0;
};

struct Szukanie {
    std::string Fraza;
    std::string Rodzaj;
    bool Szukano = false;  // a phrase or a kind was given
    std::vector<RodzajCwiczen> Rodzaje;
    std::vector<Znalezione> Wyniki;
};

// Splits at spaces and tabs. In "a  b" the second space gives j == i, so no empty word comes out;
// an empty text gives no words.
std::vector<std::string> slowa(const std::string& tekst) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < tekst.size()) {
        std::size_t j = tekst.find_first_of(" \t", i);
        if (j == std::string::npos) j = tekst.size();
        if (j > i) out.push_back(tekst.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

}  // namespace
}  // namespace sztanga

// The specializations stand at global scope because tmpl is not inside sztanga, and before szukaj
// because tmpl::value needs them there. A field missing from a tuple is not described to the
// template.
template <>
struct tmpl::Describe<sztanga::Znalezione> {
    using T = sztanga::Znalezione;
    static constexpr auto fields =
        std::make_tuple(field("Nazwa", &T::Nazwa), field("Rodzaj", &T::Rodzaj), field("Wlasne", &T::Wlasne));
};
template <>
struct tmpl::Describe<sztanga::RodzajCwiczen> {
    using T = sztanga::RodzajCwiczen;
    static constexpr auto fields =
        std::make_tuple(field("Nazwa", &T::Nazwa), field("Wybrany", &T::Wybrany), field("Ile", &T::Ile));
};
template <>
struct tmpl::Describe<sztanga::Szukanie> {
    using T = sztanga::Szukanie;
    static constexpr auto fields =
        std::make_tuple(field("Fraza", &T::Fraza), field("Rodzaj", &T::Rodzaj), field("Szukano", &T::Szukano),
                        field("Rodzaje", &T::Rodzaje), field("Wyniki", &T::Wyniki));
};

namespace sztanga {

// Loads every visible exercise once, counts the kinds over all of them, and only then filters in
// memory, so the offered kinds do not shrink with the phrase.
void szukaj(App& app, http::Response& w, http::Request& r) {
    if (brakDostepu(app, w, r)) return;
    const std::string id = getCookie(app, w, r);

    Szukanie s;
    s.Fraza = r.formValue("Fraza");
    s.Rodzaj = r.formValue("Rodzaj");
    // A phrase of spaces alone still counts as a search; it yields no words, so every exercise of
    // the chosen kind matches.
    s.Szukano = !s.Fraza.empty() || !s.Rodzaj.empty();
    const std::vector<std::string> szukane = slowa(doSzukania(s.Fraza));
    const std::string rodzaj = doSzukania(s.Rodzaj);

    // Every exercise the user sees, once per name, kind and owner's side.
    struct Wiersz {
        std::string klucz;  // the folded name, for the order
        Znalezione z;
    };
    std::vector<Wiersz> wszystkie;
    std::set<std::tuple<std::string, std::string, bool>> bylo;
    std::map<std::string, RodzajCwiczen> rodzaje;  // by folded kind
    {
        db::Baza b(app.db);
        db::Result wiersze =
            b.query("SELECT nazwa, rodzaj, uzytkownik FROM cwiczenie WHERE uzytkownik=? OR uzytkownik=1", {db::text(id)});
        while (wiersze.next()) {
            Znalezione z;
            z.Nazwa = wiersze.text(0);
            z.Rodzaj = wiersze.text(1);
            // User 1 owns the shared rows, so for that user nothing is marked as own.
            z.Wlasne = id != "1" && wiersze.text(2) == id;
            // A repeated row is skipped before the counting, so Ile agrees with the list. A shared
            // and an own exercise of the same name both stay, as Wlasne differs.
            if (!bylo.emplace(z.Nazwa, z.Rodzaj, z.Wlasne).second) continue;
            const std::string k = doSzukania(z.Rodzaj);
            if (!k.empty()) {
                // "nogi" and "Nogi" share one key, and try_emplace keeps the label already there.
                auto [it, nowy] = rodzaje.try_emplace(k, RodzajCwiczen{z.Rodzaj, false, 0});
                ++it->second.Ile;
            }
            wszystkie.push_back({doSzukania(z.Nazwa), std::move(z)});
        }
    }
    for (auto& [k, rc] : rodzaje) {
        // An empty kind never became a key, so no entry is marked when none was chosen.
        rc.Wybrany = k == rodzaj;
        s.Rodzaje.push_back(rc);
    }

    if (s.Szukano) {
        // Sorted by the bytes of the folded name; names that fold alike keep the order in which
        // the database returned them.
        std::stable_sort(wszystkie.begin(), wszystkie.end(),
                         [](const Wiersz& a, const Wiersz& b) { return a.klucz < b.klucz; });
        // Here w is a row and hides the response of the same name until the loop ends.
        for (auto& w : wszystkie) {
            if (!rodzaj.empty() && doSzukania(w.z.Rodzaj) != rodzaj) continue;
            bool pasuje = true;
            for (const std::string& slowo : szukane)
                if (w.klucz.find(slowo) == std::string::npos) pasuje = false;
            if (pasuje) s.Wyniki.push_back(std::move(w.z));
        }
    }
    renderFile(w, "szukaj.html", tmpl::value(s));
}

}  // namespace sztanga
