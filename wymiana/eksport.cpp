// "/eksport/": the user's own data to take away.  The page links the files;
// "/eksport/dziennik.csv", "plan.csv", "pomiary.csv" and "serie.csv" are CSV
// (RFC 4180, UTF-8, a header row, ISO dates), "/eksport/kopia.json" all of it
// with the settings, the own exercises, the sets and the day notes.  Only the user's rows, and only names of
// exercises the user sees.  Changes nothing.
//
// A page beside the original ones: none of its output is fixed for
// compatibility.
#include "wymiana/eksport.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "wymiana/csv.h"
#include "base/json.h"
#include "db/baza.h"
#include "http/http.h"
#include "pages/dziesietna_bazy.h"
#include "pages/records.h"
#include "server/render.h"
#include "server/sesje.h"

namespace sztanga {
namespace {

// Writes one user's training records into the response body as one of four CSV files or a single
// JSON backup, or renders the page when the path names none of them. The queries fix the column
// order and the writers read columns by number, so a changed SELECT list needs its readers changed
// with it. Most queries serve both a CSV writer and kopiaJson, so a column may matter to only one
// of them. eksport picks the writer by the end of the path, and plik then adds the type and file
// name. Nothing is kept between requests.
constexpr const char* kDziennik =
    "SELECT t.data_t, c.nazwa, t.powtorzenia, t.ciezar, t.serie FROM baza.trening_rzeczywisty AS t "
    "JOIN baza.cwiczenie AS c ON c.id_cwiczenie=t.id_cwiczenia AND (c.uzytkownik=? OR c.uzytkownik=1) "
    "WHERE t.id_uzytkownik=? ORDER BY t.data_t, c.nazwa";
// The user's id is bound twice, first for the exercises the user may see and then for the owner of
// the rows. The inner join drops a row whose exercise is not visible. Only kopiaJson reads the
// last column, ostatni_wzrost.
constexpr const char* kPlan =
    "SELECT c.nazwa, n.powtorzenia, n.ciezar, n.serie, n.ostatni_wzrost FROM baza.trening_cel AS n "
    "JOIN baza.cwiczenie AS c ON c.id_cwiczenie=n.id_cwiczenie AND (c.uzytkownik=? OR c.uzytkownik=1) "
    "WHERE n.id_uzytkownik=? ORDER BY c.nazwa";
// The id breaks ties between measurements of one day, so that repeated exports list them in the
// same order.
constexpr const char* kPomiary =
    "SELECT data, nazwa, wymiar FROM baza.wymiary WHERE id_uzytkownik=? ORDER BY data, id_wymiaru";
// Here the catalogue rows of user 1 are not added, unlike in the joins: the backup describes only
// the exercises stored under the user's own id.
constexpr const char* kWlasne =
    "SELECT nazwa, rodzaj, opis, zdjecie FROM baza.cwiczenie WHERE uzytkownik=? ORDER BY nazwa, id_cwiczenie";
constexpr const char* kUstawienia =
    "SELECT ciezar_dodaj, powtorzenie_dodaj, co_ile_ciezar, co_ile_powtorzenie, rodzaj_treningu FROM baza.zmiany "
    "WHERE id_uzytkownik=?";

// Weights and measurements with a dot, whole ones as whole numbers: "62.5", "80".
std::string liczba(db::Result& r, unsigned kolumna) { return zKropka(dziesietna(r, kolumna)); }

// Every set, in the order of days and of each day's sets; the day's note
// goes with the first set of its exercise and day in serie.csv.
constexpr const char* kSerie =
    "SELECT s.data_t, c.nazwa, s.kolejnosc, s.powtorzenia, CAST(s.ciezar * 100 AS SIGNED), s.rodzaj, "
    "IFNULL(CAST(s.rpe * 2 AS SIGNED), 0), IFNULL(s.czas, -1), s.id_cwiczenia FROM baza.serie AS s "
    "JOIN baza.cwiczenie AS c ON c.id_cwiczenie=s.id_cwiczenia AND (c.uzytkownik=? OR c.uzytkownik=1) "
    "WHERE s.id_uzytkownik=? ORDER BY s.data_t, c.nazwa, s.id_cwiczenia, s.kolejnosc, s.id_serii";
// The exercise id comes last and is no part of the output; serieCsv uses it to match a note with
// its sets.
constexpr const char* kNotatki =
    "SELECT n.data_t, c.nazwa, n.tresc, n.id_cwiczenia FROM baza.notatki_dnia AS n JOIN baza.cwiczenie AS c ON "
    "c.id_cwiczenie=n.id_cwiczenia AND (c.uzytkownik=? OR c.uzytkownik=1) WHERE n.id_uzytkownik=? "
    "ORDER BY n.data_t, c.nazwa";

// 10250 -> "102.5"; 0 RPE halves and -1 seconds are none ("").
std::string liczbaSetnych(std::int64_t setne) {
    // Expects a weight of zero or more, in hundredths, as kSerie casts it.
    std::string t = std::to_string(setne / 100);
    // Adding 100 and cutting the first digit keeps a leading zero: 10205 leaves 5, which becomes
    // "105", then "05", so the result is "102.05". A remainder that ends in 0 gives one digit (50
    // becomes ".5"), and a remainder of 0 adds nothing, so 8000 is "80".
    if (const std::int64_t r = setne % 100) t += (r % 10 ? "." + std::to_string(100 + r).substr(1) : "." + std::to_string(r / 10));
    return t;
}
// kSerie doubles the value so that halves arrive as whole numbers: 17 gives "8.5" and 16 gives
// "8".
std::string rpe(std::int64_t polowki) {
    if (polowki <= 0) return "";
    return std::to_string(polowki / 2) + (polowki % 2 ? ".5" : "");
}
// Zero seconds is a value and is written as "0"; only a negative number stands for no time.
std::string sekundy(std::int64_t s) { return s < 0 ? "" : std::to_string(s); }

// The last argument carries the extension too: "plan" with "D.csv" gives "sztanga-plan-D.csv".
// Both parts go into the quoted file name unescaped, so callers must pass only plain text without
// quotes or line breaks.
void plik(http::Response& w, const std::string& typ, const std::string& nazwa, const std::string& dzis) {
    w.contentType = typ;
    w.headers.emplace_back("Content-Disposition", "attachment; filename=\"sztanga-" + nazwa + "-" + dzis + "\"");
}

// Exercise names are free text, so they pass through oslonaFormuly: "=5x5" is written as "'=5x5"
// and a spreadsheet shows it as text. A reader has to undo this with bezOslony.
void dziennikCsv(db::Baza& b, const std::string& id, std::string& out) {
    // The header goes out before the query, so a user with no records still gets a file with its
    // column names.
    wymiana::dopiszWiersz(out, {"data", "cwiczenie", "powtorzenia", "ciezar", "serie"});
    db::Result r = b.query(kDziennik, {db::text(id), db::text(id)});
    while (r.next())
        wymiana::dopiszWiersz(out, {r.text(0), wymiana::oslonaFormuly(r.text(1)), std::to_string(r.int64(2)), liczba(r, 3),
                                 std::to_string(r.int64(4))});
}

// Has the same header and shielded names as the log, but no date, since a plan row belongs to no
// day.
void planCsv(db::Baza& b, const std::string& id, std::string& out) {
    wymiana::dopiszWiersz(out, {"cwiczenie", "powtorzenia", "ciezar", "serie"});
    db::Result r = b.query(kPlan, {db::text(id), db::text(id)});
    while (r.next())
        wymiana::dopiszWiersz(out, {wymiana::oslonaFormuly(r.text(0)), std::to_string(r.int64(1)), liczba(r, 2),
                                 std::to_string(r.int64(3))});
}

void pomiaryCsv(db::Baza& b, const std::string& id, std::string& out) {
    wymiana::dopiszWiersz(out, {"data", "nazwa", "wymiar"});
    // This query has a single placeholder, as measurements join no exercise.
    db::Result r = b.query(kPomiary, {db::text(id)});
    while (r.next()) wymiana::dopiszWiersz(out, {r.text(0), r.text(1), liczba(r, 2)});
}

// Reads all notes into a map first, then walks the sets once and hands each note to the first set
// that matches it.
void serieCsv(db::Baza& b, const std::string& id, std::string& out) {
    wymiana::dopiszWiersz(out, {"data", "cwiczenie", "kolejnosc", "powtorzenia", "ciezar", "rodzaj", "rpe", "czas",
                             "notatka"});
    // The key is the exercise id with the day, not the name, so two visible exercises of the same
    // name keep their notes apart. The day is compared as text, so both queries must return it in
    // the same form.
    std::map<std::pair<std::int64_t, std::string>, std::string> notatki;
    {
        db::Result n = b.query(kNotatki, {db::text(id), db::text(id)});
        while (n.next()) notatki[{n.int64(3), n.text(0)}] = n.text(2);
    }
    db::Result r = b.query(kSerie, {db::text(id), db::text(id)});
    while (r.next()) {
        std::string notatka;
        // Column 8 is the exercise id and column 0 the day, in the order of the map's key.
        if (auto it = notatki.find({r.int64(8), r.text(0)}); it != notatki.end()) {
            notatka = std::move(it->second);
            // Once taken, the note is gone from the map, so the later sets of that exercise and
            // day get an empty field. Notes that match no set stay in the map and are not written
            // here; kopiaJson lists them all.
            notatki.erase(it);
        }
        wymiana::dopiszWiersz(out, {r.text(0), r.text(1), std::to_string(r.int64(2)), std::to_string(r.int64(3)),
                                 liczbaSetnych(r.int64(4)), r.text(5), rpe(r.int64(6)), sekundy(r.int64(7)), notatka});
    }
}

// The backup: objects for the few settings, own exercises and plan rows,
// rows of values (in the order "…_kolumny" names) for the many records.
void kopiaJson(db::Baza& b, const std::string& id, std::string& out) {
    using base::appendJsonString;
    // Each section ends without a comma and the next one opens with it, so a new section has to
    // keep that pattern for the JSON to stay valid.
    out += "{\n\"format\": \"sztanga\",\n\"wersja\": 1,\n\"ustawienia\": ";
    {
        db::Result r = b.query(kUstawienia, {db::text(id)});
        // At most one settings row is used; a user without one gets null, not an object of zeros.
        if (r.next()) {
            out += "{\"ciezar_dodaj\": " + liczba(r, 0) +
                   ", \"powtorzenie_dodaj\": " + std::to_string(r.int64(1)) +
                   ", \"co_ile_ciezar\": " + std::to_string(r.int64(2)) +
                   ", \"co_ile_powtorzenie\": " + std::to_string(r.int64(3)) + ", \"rodzaj_treningu\": ";
            appendJsonString(out, r.text(4));
            out += "}";
            r.release();
        } else {
            out += "null";
        }
    }
    out += ",\n\"cwiczenia_wlasne\": [";
    {
        db::Result r = b.query(kWlasne, {db::text(id)});
        // The separator is a plain line break before the first record and a comma with a line
        // break before the others. An empty list thus comes out as "[", a line break and "]", with
        // no stray comma. The later lists work the same way.
        const char* sep = "\n";
        while (r.next()) {
            out += sep;
            out += "{\"nazwa\": ";
            // appendJsonString has to bring the quotes itself, since none are written around it.
            // Names are not shielded against formulas here, as in the CSV log.
            appendJsonString(out, r.text(0));
            out += ", \"rodzaj\": ";
            appendJsonString(out, r.text(1));
            out += ", \"opis\": ";
            appendJsonString(out, r.text(2));
            out += ", \"zdjecie\": ";
            appendJsonString(out, r.text(3));
            out += "}";
            sep = ",\n";
        }
    }
    out += "\n],\n\"plan\": [";
    {
        db::Result r = b.query(kPlan, {db::text(id), db::text(id)});
        const char* sep = "\n";
        while (r.next()) {
            out += sep;
            out += "{\"cwiczenie\": ";
            appendJsonString(out, r.text(0));
            // The weight is an unquoted JSON number, which works only because liczba writes a dot
            // and not a comma.
            out += ", \"powtorzenia\": " + std::to_string(r.int64(1)) + ", \"ciezar\": " + liczba(r, 2) +
                   ", \"serie\": " + std::to_string(r.int64(3)) +
                   ", \"ostatni_wzrost\": " + std::to_string(r.int64(4)) + "}";
            sep = ",\n";
        }
    }
    out += "\n],\n\"dziennik_kolumny\": [\"data\", \"cwiczenie\", \"powtorzenia\", \"ciezar\", \"serie\"],\n\"dziennik\": [";
    {
        db::Result r = b.query(kDziennik, {db::text(id), db::text(id)});
        const char* sep = "\n";
        while (r.next()) {
            out += sep;
            // The day is put between quotes without escaping, which holds as long as it is a plain
            // date; the name beside it is free text and is escaped.
            out += "[\"" + r.text(0) + "\", ";
            appendJsonString(out, r.text(1));
            out += ", " + std::to_string(r.int64(2)) + ", " + liczba(r, 3) + ", " + std::to_string(r.int64(4)) + "]";
            sep = ",\n";
        }
    }
    out += "\n],\n\"pomiary_kolumny\": [\"data\", \"nazwa\", \"wymiar\"],\n\"pomiary\": [";
    {
        db::Result r = b.query(kPomiary, {db::text(id)});
        const char* sep = "\n";
        while (r.next()) {
            out += sep;
            out += "[\"" + r.text(0) + "\", ";
            appendJsonString(out, r.text(1));
            out += ", " + liczba(r, 2) + "]";
            sep = ",\n";
        }
    }
    // One row per exercise and day, its sets in their order inside: the
    // name and the day once for all of them.
    out += "\n],\n\"serie_kolumny\": [\"data\", \"cwiczenie\", \"serie\"],\n"
           "\"seria_kolumny\": [\"powtorzenia\", \"ciezar\", \"rodzaj\", \"rpe\", \"czas\"],\n\"serie\": [";
    {
        db::Result r = b.query(kSerie, {db::text(id), db::text(id)});
        const char* sep = "\n";
        std::string dzien;
        // -1 means that no row has been opened yet, so exercise ids must not be negative.
        std::int64_t cwiczenie = -1;
        while (r.next()) {
            // A new row starts when the day or the exercise changes. This relies on the order of
            // kSerie, which keeps the sets of one exercise and day next to each other; in another
            // order a day would be split over several rows.
            if (r.text(0) != dzien || r.int64(8) != cwiczenie) {
                // Closes the list of sets and the row before it, which can be done only once the
                // next group shows up.
                if (cwiczenie >= 0) out += "]]";
                dzien = r.text(0);
                cwiczenie = r.int64(8);
                out += sep;
                out += "[\"" + dzien + "\", ";
                appendJsonString(out, r.text(1));
                out += ", [";
                sep = ",\n";
            } else {
                out += ", ";
            }
            // What the CSV leaves empty becomes null here, since an empty place between commas is
            // not JSON.
            const std::string p = rpe(r.int64(6)), c = sekundy(r.int64(7));
            out += "[" + std::to_string(r.int64(3)) + ", " + liczbaSetnych(r.int64(4)) + ", ";
            appendJsonString(out, r.text(5));
            out += ", " + (p.empty() ? std::string("null") : p) + ", " + (c.empty() ? std::string("null") : c) + "]";
        }
        // The last group has no successor to close it; without any sets nothing was opened.
        if (cwiczenie >= 0) out += "]]";
    }
    out += "\n],\n\"notatki_kolumny\": [\"data\", \"cwiczenie\", \"tresc\"],\n\"notatki\": [";
    {
        db::Result r = b.query(kNotatki, {db::text(id), db::text(id)});
        const char* sep = "\n";
        while (r.next()) {
            out += sep;
            out += "[\"" + r.text(0) + "\", ";
            appendJsonString(out, r.text(1));
            out += ", ";
            appendJsonString(out, r.text(2));
            out += "]";
            sep = ",\n";
        }
    }
    out += "\n]\n}\n";
}

}  // namespace

void eksport(App& app, http::Response& w, http::Request& r) {
    // Access is checked before the user's id is read or the database used.
    if (brakDostepu(app, w, r)) return;
    const std::string id = getCookie(app, w, r);
    const std::string sciezka = http::cleanPath(r.path);
    // 9 is the length of "/eksport/": "/eksport/plan.csv" gives "plan.csv". A path without that
    // prefix gives an empty name and so the page.
    const std::string co = sciezka.rfind("/eksport/", 0) == 0 ? sciezka.substr(9) : std::string();
    const std::string dzis = app.today();
    constexpr const char* kCsv = "text/csv; charset=utf-8";

    db::Baza b(app.db);
    if (co == "dziennik.csv") {
        dziennikCsv(b, id, w.body);
        plik(w, kCsv, "dziennik", dzis + ".csv");
    } else if (co == "plan.csv") {
        planCsv(b, id, w.body);
        plik(w, kCsv, "plan", dzis + ".csv");
    } else if (co == "pomiary.csv") {
        pomiaryCsv(b, id, w.body);
        plik(w, kCsv, "pomiary", dzis + ".csv");
    } else if (co == "serie.csv") {
        serieCsv(b, id, w.body);
        plik(w, kCsv, "serie", dzis + ".csv");
    } else if (co == "kopia.json") {
        kopiaJson(b, id, w.body);
        plik(w, "application/json; charset=utf-8", "kopia", dzis + ".json");
    } else {
        // A name that matches none of the files also ends here, with the page and not an error.
        renderFile(w, "eksport.html", tmpl::value(zakladka()));
    }
}

}  // namespace sztanga
