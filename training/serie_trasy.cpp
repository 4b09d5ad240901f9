// The set log's routes; their fields and answers are in serie_trasy.h.
// Nothing of their output is fixed for compatibility; the day's record they
// keep as the summary of the sets is the log's own (training/wypisz.cpp) and
// keeps its form.
#include "training/serie_trasy.h"

#include <set>

#include "server/sesje.h"
#include "training/dzien.h"
#include "base/json.h"
#include "training/klucz_zapisu.h"
#include "training/limity.h"
#include "training/polskie.h"
#include "training/serie.h"

namespace sztanga {

namespace {

// Takes one parameter, the user id, where the query below takes three; daneSerii tells the two
// apart by their pointers to pass the matching list.
constexpr const char* kNazwyPlanu =
    "SELECT C.nazwa FROM baza.trening_cel AS N, baza.cwiczenie AS C WHERE C.id_cwiczenie = N.id_cwiczenie AND "
    "N.id_uzytkownik = ? ORDER BY C.nazwa";
// DISTINCT folds the sets of a day into one name, and likewise a shared catalogue row (owner 1)
// and the user's own row when both carry that name.
constexpr const char* kCwiczeniaZSeriami =
    "SELECT DISTINCT C.nazwa FROM baza.serie AS S, baza.cwiczenie AS C WHERE C.id_cwiczenie=S.id_cwiczenia AND "
    "S.id_uzytkownik=? AND S.data_t=? AND (C.uzytkownik=? OR C.uzytkownik=1) ORDER BY C.nazwa";
// The sets of a name (rows the user sees) on a day, and the latest set up to it.
constexpr const char* kSerieNazwy =
    " FROM baza.serie AS S FORCE INDEX (cwiczenie), baza.cwiczenie AS C WHERE C.id_cwiczenie=S.id_cwiczenia AND C.nazwa=? AND "
    "(C.uzytkownik=? OR C.uzytkownik=1) AND S.id_uzytkownik=? AND S.data_t=? ORDER BY S.kolejnosc, S.id_serii";
// Weights leave the database as whole hundredths of a kilogram, so 102.5 kg is read as 10250 and
// no floating point is involved. The descending order mirrors that of kSerieNazwy, so the one row
// kept is the last set of the latest day, the given day included.
constexpr const char* kOstatnia =
    "SELECT S.powtorzenia, CAST(S.ciezar * 100 AS SIGNED) FROM baza.serie AS S FORCE INDEX (cwiczenie), baza.cwiczenie AS C WHERE "
    "C.id_cwiczenie=S.id_cwiczenia AND C.nazwa=? AND (C.uzytkownik=? OR C.uzytkownik=1) AND S.id_uzytkownik=? AND "
    "S.data_t<=? ORDER BY S.data_t DESC, S.kolejnosc DESC, S.id_serii DESC LIMIT 1";
constexpr const char* kNotatka =
    "SELECT N.tresc FROM baza.notatki_dnia AS N, baza.cwiczenie AS C WHERE C.id_cwiczenie=N.id_cwiczenia AND "
    "C.nazwa=? AND (C.uzytkownik=? OR C.uzytkownik=1) AND N.id_uzytkownik=? AND N.data_t=? LIMIT 1";
constexpr const char* kRekord =
    "SELECT R.powtorzenia, CAST(R.ciezar * 100 AS SIGNED), R.serie FROM baza.trening_rzeczywisty AS R, "
    "baza.cwiczenie AS C WHERE C.id_cwiczenie=R.id_cwiczenia AND C.nazwa=? AND (C.uzytkownik=? OR "
    "C.uzytkownik=1) AND R.id_uzytkownik=? AND R.data_t=? LIMIT 1";

bool chceJson(const http::Request& r) {
    const auto a = r.header("Accept");
    return a && a->find("application/json") != std::string::npos;
}

// Counts UTF-8 characters, not bytes, by skipping continuation bytes (binary 10xxxxxx). "ż" is the
// bytes C5 BC: C5 is counted, BC is not, so the result is 1.
std::size_t znakow(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The fields of one set, or the message that refuses them.
std::optional<DaneSerii> daneZFormularza(const http::Request& r, std::string& blad) {
    DaneSerii d;
    // All fields are parsed before any is judged; the chain below then reports just the first bad
    // one, in this order. On success blad is left untouched.
    const auto powt = liczbaCalkowita(r.formValue("Powtorzenia"), 1, kMaksPowtorzenSerii);
    const auto setne = setneKg(r.formValue("Ciezar"));
    const auto rodzaj = rodzajSerii(r.formValue("Rodzaj"));
    const auto rpe = rpePolowki(r.formValue("RPE"));
    const std::string czas = r.formValue("Czas");
    // An empty time becomes -1, which keeps "not given" apart both from a real 0 seconds and from
    // the empty optional that means bad input.
    const auto sekundy = czas.empty() ? std::optional<std::int64_t>(-1) : liczbaCalkowita(czas, 0, kMaksCzasuSerii);
    if (!powt) blad = "Powtórzenia muszą być liczbą całkowitą od 1 do 1000 — nic nie zapisano.";
    else if (!setne) blad = "Ciężar musi być liczbą od 0 do 2000 kg, najwyżej z dwoma miejscami po przecinku — nic nie zapisano.";
    else if (!rodzaj) blad = "Nieznany rodzaj serii — nic nie zapisano.";
    else if (!rpe) blad = "RPE musi być liczbą od 1 do 10, co pół (np. 8,5) — nic nie zapisano.";
    else if (!sekundy) blad = "Czas serii musi być liczbą sekund od 0 do 86400 — nic nie zapisano.";
    else {
        d.powtorzenia = *powt;
        d.setne = *setne;
        d.rodzaj = *rodzaj;
        d.rpe = *rpe;
        d.czas = *sekundy;
        return d;
    }
    return std::nullopt;
}

// Weight and RPE go out as strings, in a plain and a Polish form, while the time is written as a
// bare number. A missing RPE or time gives null, though "rpePolskie" is then an empty string.
std::string jsonSerii(const Seria& s, std::int64_t numer) {
    const SeriaNaStronie p = naStronie(s, numer);
    return "{\"id\":" + std::to_string(p.Id) + ",\"numer\":" + std::to_string(p.Numer) +
           ",\"powtorzenia\":" + std::to_string(p.Powtorzenia) + ",\"ciezar\":" + base::jsonString(p.CiezarLiczba) +
           ",\"ciezarPolski\":" + base::jsonString(p.Ciezar) + ",\"rodzaj\":" + base::jsonString(p.Rodzaj) +
           ",\"rodzajOpis\":" + base::jsonString(p.RodzajOpis) + ",\"rpe\":" + (p.Rpe.empty() ? "null" : base::jsonString(p.RpeLiczba)) +
           ",\"rpePolskie\":" + base::jsonString(p.Rpe) + ",\"czas\":" + (p.CzasLiczba.empty() ? "null" : p.CzasLiczba) +
           ",\"opis\":" + base::jsonString(p.Opis) + "}";
}

// The exercise's sets, note and record of one day as JSON fields.
std::string jsonDnia(db::Baza& b, const std::string& id, const std::string& nazwa, const std::string& data) {
    // The text has no outer braces and no comma at either end: the caller opens the object, writes
    // its own fields around this and closes it. Each query sits in its own block, so its result is
    // destroyed before the next one runs on b.
    std::string out = "\"serie\":[";
    {
        db::Result r = b.query(std::string("SELECT ") + kKolumnySerii + kSerieNazwy,
                               {db::text(nazwa), db::text(id), db::text(id), db::text(data)});
        // Both the separator and the set's number come from n: at 0 there is no comma and the
        // number is 1, at 1 a comma and the number 2. Numbers are thus positions within the day,
        // not stored ids.
        std::int64_t n = 0;
        while (r.next()) out += (n ? "," : "") + jsonSerii(czytajSerie(r), n + 1), ++n;
    }
    out += "],\"notatka\":";
    {
        db::Result r = b.query(kNotatka, {db::text(nazwa), db::text(id), db::text(id), db::text(data)});
        // A day without a note gives an empty string, whereas a day without a record gives null
        // below.
        out += r.next() ? base::jsonString(r.text(0)) : "\"\"";
    }
    out += ",\"podsumowanie\":";
    {
        db::Result r = b.query(kRekord, {db::text(nazwa), db::text(id), db::text(id), db::text(data)});
        // Repetitions 5, weight 10500 and 3 sets become "5 × 105 kg × 3".
        out += r.next() ? base::jsonString(std::to_string(r.int64(0)) + " × " + kgPolskie(r.int64(1)) + " kg × " +
                                    std::to_string(r.int64(2)))
                        : "null";
    }
    return out;
}

// Answers after the change has been tried, reading the day again so that the reply shows what is
// now stored. The day and name in z win over the arguments: correcting or deleting a set sends
// only its id, so only the outcome can tell which exercise and day it belonged to. Refusals built
// by odmowa carry neither, and the arguments stand.
void odpowiedz(App& app, db::Baza& b, http::Response& w, const http::Request& r, const std::string& id,
               const Zapis& z, std::string data, const std::string& nazwa) {
    if (!z.data.empty()) data = z.data;
    const std::string n = z.nazwa.empty() ? nazwa : z.nazwa;
    if (chceJson(r)) {
        std::string json = "{\"zapisano\":" + std::string(z.zapisano ? "true" : "false") +
                           ",\"komunikat\":" + base::jsonString(z.komunikat) +
                           ",\"rekord\":" + (z.rekord.empty() ? "null" : base::jsonString(z.rekord)) +
                           ",\"pobite\":" + base::jsonString(z.pobite) + ",\"nazwa\":" + base::jsonString(n) +
                           ",\"data\":" + base::jsonString(data) + ",\"seria\":" + std::to_string(z.seria) + ",";
        json += jsonDnia(b, id, n, data) + "}";
        w.contentType = "application/json; charset=utf-8";
        w.write(json);
        return;
    }
    DzienTreningu d = czytajDzien(b, id, data, app.today());
    d.Komunikat = z.komunikat;
    d.Blad = !z.zapisano;
    d.Rekord = z.rekord;
    d.Pobite = z.pobite;
    pokazDzien(w, d);
}

// Sets nothing but the message, so a refusal relies on a fresh Zapis having zapisano false.
Zapis odmowa(std::string t) {
    Zapis z;
    z.komunikat = std::move(t);
    return z;
}

// The day of a form: today when empty; else a real day not after today.
std::optional<std::string> dzienSerii(App& app, const http::Request& r, std::string& blad) {
    const std::string pole = r.formValue("Data");
    if (pole.empty()) return app.today();
    const std::string d = dzienZFormularza(pole);
    // An empty result here means the field held something that is not a day, since an empty field
    // has already returned today.
    if (d.empty()) {
        blad = "Data musi być prawdziwym dniem, np. 22.12.2026 — nic nie zapisano.";
        return std::nullopt;
    }
    // Comparing text works as comparing dates only while both are year-month-day with leading
    // zeros: "2026-12-22" sorts after "2026-12-21".
    if (d > app.today()) {
        blad = "Data nie może być z przyszłości — nic nie zapisano.";
        return std::nullopt;
    }
    return d;
}

// The limit is in characters, so Polish letters of two bytes count once. An empty note is a valid
// result; the caller decides whether it means "leave" or "remove".
std::optional<std::string> notatkaZFormularza(const http::Request& r, std::string& blad) {
    std::string n = r.formValue("Notatka");
    if (znakow(n) > static_cast<std::size_t>(kLimitNotatki)) {
        blad = "Notatka może mieć najwyżej " + std::to_string(kLimitNotatki) + " znaków — nic nie zapisano.";
        return std::nullopt;
    }
    return n;
}

// Only checks that the id is a positive number. Whose set it is must be settled by poprawSerie and
// usunSerie, which get the user's id along with it.
std::optional<std::int64_t> seriaZFormularza(const http::Request& r) {
    return liczbaCalkowita(r.formValue("Seria"), 1, INT64_MAX);
}

}  // namespace

void dodanieSerii(App& app, http::Response& w, http::Request& r) {
    // This check stays first: without access the handler ends before a form field or a row is
    // read.
    if (brakDostepu(app, w, r)) return;
    db::Baza b(app.db);
    const std::string id = getCookie(app, w, r);
    const std::string nazwa = r.formValue("Nazwa");
    std::string blad;
    // Read before the method is looked at, because a plain visit shows this day too. There a bad
    // day just falls back to today and its message is dropped.
    const auto data = dzienSerii(app, r, blad);
    if (r.method != "POST") {
        DzienTreningu d = czytajDzien(b, id, data.value_or(app.today()), app.today());
        return pokazDzien(w, d);
    }
    Zapis z;
    // Each step runs only if the one before succeeded, so blad keeps the first error. A present
    // notatka therefore proves that data and d are present, which makes the dereferences in the
    // last branch valid.
    const auto d = data ? daneZFormularza(r, blad) : std::nullopt;
    const auto notatka = d ? notatkaZFormularza(r, blad) : std::nullopt;
    const std::string klucz = r.formValue("Klucz");
    // An empty key is allowed and means a save without one; only a key that is given must be well
    // formed.
    if (notatka && !klucz.empty() && !poprawnyKlucz(klucz)) {
        z = odmowa("Klucz zapisu jest nieprawidłowy — nic nie zapisano.");
    } else if (!notatka) {
        z = odmowa(blad);
    } else {
        // An empty note is turned into no note at all, since adding a set must not wipe the note
        // already stored for the day.
        z = dodajSerie(b, id, nazwa, *data, *d,
                       notatka->empty() ? std::nullopt : std::optional<std::string>(*notatka), klucz);
    }
    odpowiedz(app, b, w, r, id, z, data.value_or(app.today()), nazwa);
}

void poprawaSerii(App& app, http::Response& w, http::Request& r) {
    if (brakDostepu(app, w, r)) return;
    db::Baza b(app.db);
    const std::string id = getCookie(app, w, r);
    Zapis z;
    if (r.method != "POST") {
        return pokazDzien(w, czytajDzien(b, id, app.today(), app.today()));
    }
    std::string blad;
    const auto seria = seriaZFormularza(r);
    const auto d = daneZFormularza(r, blad);
    // A bad set id outranks bad fields: when both are wrong, the message left in blad is not
    // shown.
    if (!seria) z = odmowa("Nie ma takiej serii — nic nie zmieniono.");
    else if (!d) z = odmowa(blad);
    else z = poprawSerie(b, id, *seria, *d);
    odpowiedz(app, b, w, r, id, z, app.today(), "");
}

void usuniecieSerii(App& app, http::Response& w, http::Request& r) {
    if (brakDostepu(app, w, r)) return;
    db::Baza b(app.db);
    const std::string id = getCookie(app, w, r);
    if (r.method != "POST") {
        return pokazDzien(w, czytajDzien(b, id, app.today(), app.today()));
    }
    const auto seria = seriaZFormularza(r);
    const Zapis z = seria ? usunSerie(b, id, *seria) : odmowa("Nie ma takiej serii — nic nie zmieniono.");
    odpowiedz(app, b, w, r, id, z, app.today(), "");
}

void notatkaDnia(App& app, http::Response& w, http::Request& r) {
    if (brakDostepu(app, w, r)) return;
    db::Baza b(app.db);
    const std::string id = getCookie(app, w, r);
    std::string blad;
    const auto data = dzienSerii(app, r, blad);
    if (r.method != "POST") {
        return pokazDzien(w, czytajDzien(b, id, data.value_or(app.today()), app.today()));
    }
    const auto notatka = data ? notatkaZFormularza(r, blad) : std::nullopt;
    // Tests whether a note was accepted, not whether it has text, so an empty one still reaches
    // zapiszNotatke, where it removes the stored note.
    const Zapis z = notatka ? zapiszNotatke(b, id, r.formValue("Nazwa"), *data, *notatka) : odmowa(blad);
    odpowiedz(app, b, w, r, id, z, data.value_or(app.today()), r.formValue("Nazwa"));
}

void daneSerii(App& app, http::Response& w, http::Request& r) {
    if (brakDostepu(app, w, r)) return;
    db::Baza b(app.db);
    const std::string id = getCookie(app, w, r);
    // More lenient than dzienSerii: an unreadable day becomes today without a message, and a
    // future day is accepted, as nothing is written here.
    std::string data = dzienZFormularza(r.formValue("Data"));
    if (data.empty()) data = app.today();
    std::vector<std::string> nazwy;
    // Keeps the first appearance of each name, so the plan's names lead and the day's other
    // exercises follow. A plan of A and B with sets of B and C gives A, B, C.
    std::set<std::string> byly;
    for (const char* sql : {kNazwyPlanu, kCwiczeniaZSeriami}) {
        // The number of values must match the question marks of the chosen query: one for the
        // plan, three for the day's sets.
        db::Result n = sql == kNazwyPlanu ? b.query(sql, {db::text(id)})
                                          : b.query(sql, {db::text(id), db::text(data), db::text(id)});
        while (n.next()) {
            std::string x = n.text(0);
            if (byly.insert(x).second) nazwy.push_back(std::move(x));
        }
    }
    std::string json = "{\"dzien\":" + base::jsonString(data) + ",\"cwiczenia\":[";
    bool pierwsze = true;
    for (const std::string& nazwa : nazwy) {
        // Every exercise costs four queries, three in jsonDnia and one for the latest set, so the
        // work grows with the length of the list.
        json += (pierwsze ? "" : ",") + std::string("{\"nazwa\":") + base::jsonString(nazwa) + "," +
                jsonDnia(b, id, nazwa, data) + ",\"ostatnia\":";
        pierwsze = false;
        db::Result o = b.query(kOstatnia, {db::text(nazwa), db::text(id), db::text(id), db::text(data)});
        json += o.next() ? "{\"powtorzenia\":" + std::to_string(o.int64(0)) + ",\"ciezar\":" +
                               base::jsonString(kgLiczba(o.int64(1))) + "}"
                         : "null";
        json += "}";
    }
    json += "]}";
    w.contentType = "application/json; charset=utf-8";
    w.write(json);
}

}  // namespace sztanga
