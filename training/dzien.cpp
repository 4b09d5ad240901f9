// "/dzien/": one day's workout, every exercise with its sets.  Reads only.
//
// Beside the original pages: none of its output is fixed for compatibility.
#include "pages/daty.h"
#include "training/dzien.h"

#include <algorithm>
#include <map>

#include "server/render.h"
#include "server/sesje.h"
#include "training/polskie.h"
#include "training/serie.h"

namespace sztanga {

namespace {

// Builds the page of one user's day from records, sets and notes, joined in a map by exercise id.
// A request passes the access check, has its day brought to ISO form, and goes through czytajDzien
// to the template. Weights stay whole hundredths of a kilogram until they are formatted, so
// volumes add up exactly. The reading order matters: sets replace the volume taken from the
// record, and notes attach only to exercises already found.
constexpr const char* kRekordy =
    "SELECT R.id_cwiczenia, C.nazwa, R.powtorzenia, CAST(R.ciezar * 100 AS SIGNED), R.serie FROM "
    "baza.trening_rzeczywisty AS R, baza.cwiczenie AS C WHERE C.id_cwiczenie=R.id_cwiczenia AND "
    "R.id_uzytkownik=? AND R.data_t=? AND (C.uzytkownik=? OR C.uzytkownik=1)";
// Continues the column list of kKolumnySerii, hence the leading comma. The name is read as column
// 9, so a change in the number of those columns must be matched there.
constexpr const char* kSerie =
    " , C.nazwa FROM baza.serie AS S, baza.cwiczenie AS C WHERE C.id_cwiczenie=S.id_cwiczenia AND "
    "S.id_uzytkownik=? AND S.data_t=? AND (C.uzytkownik=? OR C.uzytkownik=1) ORDER BY S.id_cwiczenia, "
    "S.kolejnosc, S.id_serii";
constexpr const char* kNotatki = "SELECT id_cwiczenia, tresc FROM baza.notatki_dnia WHERE id_uzytkownik=? AND data_t=?";
// MAX over no rows gives NULL, which IFNULL turns into the empty string that means no neighbour.
constexpr const char* kPoprzedni =
    "SELECT IFNULL(MAX(data_t), '') FROM baza.trening_rzeczywisty WHERE id_uzytkownik=? AND data_t<?";
constexpr const char* kNastepny =
    "SELECT IFNULL(MIN(data_t), '') FROM baza.trening_rzeczywisty WHERE id_uzytkownik=? AND data_t>?";

// The statement must take the user first and the day second.
std::string tekst(db::Baza& b, const char* sql, const std::string& a, const std::string& c) {
    db::Result r = b.query(sql, {db::text(a), db::text(c)});
    return r.next() ? r.text(0) : std::string();
}

struct Zbior {
    CwiczenieDnia c;
    std::int64_t pierwsza = INT64_MAX;  // the first set's id: the order of the day
    std::int64_t objetosc = 0;          // hundredths × reps
    // Tells the first set of an exercise from later ones, so that the record's volume is dropped
    // just once.
    bool maSerie = false;
};

}  // namespace

// Weight, RPE and time go out twice, as Polish text and as a plain number: 10250 hundredths become
// "102,5" and "102.5".
SeriaNaStronie naStronie(const Seria& s, std::int64_t numer) {
    SeriaNaStronie o;
    o.Id = s.id;
    o.Numer = numer;
    o.Powtorzenia = s.powtorzenia;
    o.Ciezar = kgPolskie(s.setne);
    o.CiezarLiczba = kgLiczba(s.setne);
    o.Rodzaj = slowoRodzaju(s.rodzaj);
    o.RodzajOpis = etykietaRodzaju(s.rodzaj);
    o.Rozgrzewka = !s.robocza();
    // An RPE of 0 means none was given, and both texts stay empty.
    if (s.rpe > 0) {
        o.Rpe = rpePolskie(s.rpe);
        o.RpeLiczba = rpeLiczba(s.rpe);
    }
    // Here 0 is a real value, shown as "0 s"; a negative time means none.
    if (s.czas >= 0) {
        o.Czas = std::to_string(s.czas) + " s";
        o.CzasLiczba = std::to_string(s.czas);
    }
    o.Opis = opisSerii(s.setne, s.powtorzenia);
    return o;
}

std::string dzienZFormularza(const std::string& s) {
    if (poprawnaData(s)) return s;
    // The length is tested first, which keeps the indexing and substr calls in range. "22.12.2026"
    // becomes "2026-12-22"; "1.5.2026" is too short and gives the empty string.
    if (s.size() == 10 && s[2] == '.' && s[5] == '.') {
        std::string iso = s.substr(6, 4) + "-" + s.substr(3, 2) + "-" + s.substr(0, 2);
        if (poprawnaData(iso)) return iso;
    }
    return {};
}

DzienTreningu czytajDzien(db::Baza& b, const std::string& id, const std::string& data, const std::string& dzisiaj) {
    DzienTreningu d;
    d.Data = data;
    d.DataPolska = dataPolska(data);
    d.Dzisiaj = dzisiaj;
    std::map<std::int64_t, Zbior> cw;
    {
        db::Result r = b.query(kRekordy, {db::text(id), db::text(data), db::text(id)});
        while (r.next()) {
            Zbior& z = cw[r.int64(0)];
            z.c.Nazwa = r.text(1);
            const std::int64_t powt = r.int64(2), setne = r.int64(3), serie = r.int64(4);
            z.c.Rekord = std::to_string(powt) + " × " + kgPolskie(setne) + " kg × " + std::to_string(serie);
            // Stands in for exercises without sets: 5 × 105 kg × 3 is 10500 × 5 × 3 = 157500
            // hundredths, shown as 1575.
            z.objetosc = setne * powt * serie;
        }
    }
    {
        db::Result r = b.query(std::string("SELECT ") + kKolumnySerii + kSerie, {db::text(id), db::text(data), db::text(id)});
        while (r.next()) {
            const Seria s = czytajSerie(r);
            Zbior& z = cw[s.cwiczenie];
            z.c.Nazwa = r.text(9);
            // Sets are the finer source, so the record's volume is cleared before they are added;
            // otherwise the work would count twice.
            if (!z.maSerie) z.objetosc = 0;
            z.maSerie = true;
            z.pierwsza = std::min(z.pierwsza, s.id);
            // Warm-ups are listed and numbered but add no volume.
            if (s.robocza()) z.objetosc += s.setne * s.powtorzenia;
            z.c.Serie.push_back(naStronie(s, static_cast<std::int64_t>(z.c.Serie.size()) + 1));
        }
    }
    {
        db::Result r = b.query(kNotatki, {db::text(id), db::text(data)});
        while (r.next()) {
            // Uses find, not [], so a note without a record or set creates no empty exercise.
            auto it = cw.find(r.int64(0));
            if (it != cw.end()) it->second.c.Notatka = r.text(1);
        }
    }
    std::vector<Zbior*> kolejne;
    for (auto& [k, z] : cw) {
        z.c.Objetosc = kgPolskie(z.objetosc);
        // Pointers to map elements stay valid, as nothing is inserted after this point.
        kolejne.push_back(&z);
    }
    // Exercises without sets keep INT64_MAX, so they come last, by name.
    std::stable_sort(kolejne.begin(), kolejne.end(), [](const Zbior* a, const Zbior* c) {
        if (a->pierwsza != c->pierwsza) return a->pierwsza < c->pierwsza;
        return a->c.Nazwa < c->c.Nazwa;
    });
    // Empties the map's entries, so nothing may read them afterwards.
    for (Zbior* z : kolejne) d.Cwiczenia.push_back(std::move(z->c));
    d.Poprzedni = tekst(b, kPoprzedni, id, data);
    d.Nastepny = tekst(b, kNastepny, id, data);
    return d;
}

void pokazDzien(http::Response& w, const DzienTreningu& d) { renderFile(w, "dzien.html", tmpl::value(d)); }

void dzienTreningu(App& app, http::Response& w, http::Request& r) {
    if (brakDostepu(app, w, r)) return;
    db::Baza b(app.db);
    const std::string id = getCookie(app, w, r);
    const std::string dzis = app.today();
    // A missing day means today, while an unreadable one leaves the string empty, which the branch
    // below answers with today's page and an error.
    std::string data = r.formValue("Data").empty() ? dzis : dzienZFormularza(r.formValue("Data"));
    DzienTreningu d;
    if (data.empty()) {
        d = czytajDzien(b, id, dzis, dzis);
        d.Komunikat = "To nie jest prawdziwy dzień — pokazuję dzisiejszy trening.";
        d.Blad = true;
    } else {
        d = czytajDzien(b, id, data, dzis);
    }
    pokazDzien(w, d);
}

}  // namespace sztanga
