/*
 * Adds, corrects and deletes a user's workout sets and keeps the day's record in step with them. A
 * change opens a transaction, locks the user's row, writes the set, has przelicz() rebuild the
 * day's row of trening_rzeczywisty from the sets, and commits. Adding and correcting also compare
 * the set with the user's other bests and name the beaten ones in the returned Zapis. An add takes
 * those bests from a kept row read before the insert where it can; a correction counts them from
 * the sets afterwards. Notes take the same lock and commit path without touching sets.
 */
#include "training/serie.h"

#include <initializer_list>

#include "base/abandon.h"
#include "db/transaction.h"
#include "training/klucz_zapisu.h"
#include "training/limity.h"

namespace sztanga {

namespace {

// Every change of a user's sets waits for the others of that user.
constexpr const char* kZablokuj = "SELECT id_uzytkownik FROM baza.uzytkownicy WHERE id_uzytkownik=? FOR UPDATE";
// The catalogue row of a name that the user sees which already holds sets or
// a record on the day, else the first.
constexpr const char* kCwiczenie =
    "SELECT C.id_cwiczenie FROM baza.cwiczenie AS C WHERE C.nazwa=? AND (C.uzytkownik=? OR C.uzytkownik=1) "
    "ORDER BY EXISTS(SELECT 1 FROM baza.serie AS S WHERE S.id_uzytkownik=? AND S.data_t=? AND "
    "S.id_cwiczenia=C.id_cwiczenie) DESC, EXISTS(SELECT 1 FROM baza.trening_rzeczywisty AS R WHERE "
    "R.id_cwiczenia=C.id_cwiczenie AND R.id_uzytkownik=? AND R.data_t=?) DESC, C.id_cwiczenie LIMIT 1";
constexpr const char* kNazwa = "SELECT nazwa FROM baza.cwiczenie WHERE id_cwiczenie=?";
// Kept by the triggers on serie (db/migrations).
constexpr const char* kIleSerii = "SELECT ile FROM baza.serie_konta WHERE id_uzytkownik=?";
// Gives one row even for an empty day: the number of all sets, the last kolejnosc and the number
// of working sets. MAX and SUM over no rows are NULL, hence the IFNULL.
constexpr const char* kIleSeriiDnia =
    "SELECT COUNT(*), IFNULL(MAX(kolejnosc), 0), IFNULL(SUM(rodzaj<>'rozgrzewka'), 0) FROM baza.serie "
    "WHERE id_uzytkownik=? AND id_cwiczenia=? AND data_t=?";
constexpr const char* kRekordDnia =
    "SELECT powtorzenia, CAST(ciezar * 100 AS SIGNED), serie FROM baza.trening_rzeczywisty WHERE id_cwiczenia=? AND "
    "id_uzytkownik=? AND data_t=?";
// Takes the program's units and stores the table's: hundredths divided by 100, RPE halves by 2,
// and the marks for none as NULL. RPE 17 is stored as 8.5 and 0 as NULL; czas -1 becomes NULL,
// while 0 stays a duration.
constexpr const char* kWstaw =
    "INSERT INTO baza.serie (id_uzytkownik, id_cwiczenia, data_t, kolejnosc, powtorzenia, ciezar, rodzaj, rpe, czas) "
    "VALUES (?, ?, ?, ?, ?, ? / 100, ?, NULLIF(?, 0) / 2, NULLIF(?, -1))";
// Exercise, day and kolejnosc are not among the changed columns, so a corrected set keeps its
// place in the day. The user in the WHERE limits the change to that user's own sets.
constexpr const char* kPopraw =
    "UPDATE baza.serie SET powtorzenia=?, ciezar=? / 100, rodzaj=?, rpe=NULLIF(?, 0) / 2, czas=NULLIF(?, -1) "
    "WHERE id_serii=? AND id_uzytkownik=?";
constexpr const char* kUsun = "DELETE FROM baza.serie WHERE id_serii=? AND id_uzytkownik=?";
// Joined with kKolumnySerii and one of the two tails below, which both name the table S;
// czytajSerie() then reads the columns by position.
constexpr const char* kSeria = "SELECT " /* kKolumnySerii */;
constexpr const char* kSerieDnia =
    " FROM baza.serie AS S WHERE S.id_uzytkownik=? AND S.id_cwiczenia=? AND S.data_t=? ORDER BY S.kolejnosc, "
    "S.id_serii";
constexpr const char* kJednaSeria = " FROM baza.serie AS S WHERE S.id_serii=? AND S.id_uzytkownik=?";
// The day's record as the summary of its sets, the heaviest set's weight
// exact (hundredths of a kilogram).
constexpr const char* kZapiszRekord =
    "INSERT INTO baza.trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t) "
    "VALUES (?, ?, ?, ? / 100, ?, ?) ON DUPLICATE KEY UPDATE powtorzenia=VALUES(powtorzenia), "
    "ciezar=VALUES(ciezar), serie=VALUES(serie)";
constexpr const char* kUsunRekord =
    "DELETE FROM baza.trening_rzeczywisty WHERE id_cwiczenia=? AND id_uzytkownik=? AND data_t=?";
constexpr const char* kZapiszNotatke =
    "INSERT INTO baza.notatki_dnia (id_uzytkownik, id_cwiczenia, data_t, tresc) VALUES (?, ?, ?, ?) "
    "ON DUPLICATE KEY UPDATE tresc=VALUES(tresc)";
constexpr const char* kUsunNotatke =
    "DELETE FROM baza.notatki_dnia WHERE id_uzytkownik=? AND id_cwiczenia=? AND data_t=?";

// The bests of the exercise (every catalogue row of its name that the user
// sees) without the set just written: its other working sets, and the
// records of days that have no sets.  Weights in hundredths; the estimate
// times 30.
constexpr const char* kNajlepszeSerie =
    "SELECT COUNT(*), IFNULL(CAST(MAX(S.ciezar) * 100 AS SIGNED), 0), "
    "IFNULL(CAST(MAX(S.ciezar * (30 + S.powtorzenia)) * 100 AS SIGNED), 0), "
    "IFNULL(CAST(MAX(S.ciezar * S.powtorzenia) * 100 AS SIGNED), 0) FROM baza.serie AS S FORCE INDEX (cwiczenie), baza.cwiczenie AS C "
    "WHERE C.id_cwiczenie=S.id_cwiczenia AND C.nazwa=? AND (C.uzytkownik=? OR C.uzytkownik=1) AND "
    "S.id_uzytkownik=? AND S.rodzaj<>'rozgrzewka' AND S.id_serii<>?";
// The NOT EXISTS drops a day once it has any row in serie, a warm-up included, so no day counts
// both as a record and as sets. The fifth column is the volume of the whole day: 100 kg × 5 in 3
// sets gives 150000 hundredths.
constexpr const char* kNajlepszeRekordy =
    "SELECT COUNT(*), IFNULL(CAST(MAX(R.ciezar) * 100 AS SIGNED), 0), "
    "IFNULL(CAST(MAX(R.ciezar * (30 + R.powtorzenia)) * 100 AS SIGNED), 0), "
    "IFNULL(CAST(MAX(R.ciezar * R.powtorzenia) * 100 AS SIGNED), 0), "
    "IFNULL(CAST(MAX(R.ciezar * R.powtorzenia * R.serie) * 100 AS SIGNED), 0) "
    "FROM baza.trening_rzeczywisty AS R, baza.cwiczenie AS C WHERE C.id_cwiczenie=R.id_cwiczenia AND C.nazwa=? "
    "AND (C.uzytkownik=? OR C.uzytkownik=1) AND R.id_uzytkownik=? AND NOT EXISTS (SELECT 1 FROM baza.serie AS S "
    "WHERE S.id_uzytkownik=R.id_uzytkownik AND S.data_t=R.data_t AND S.id_cwiczenia=R.id_cwiczenia)";
// Working volume per day of the exercise's sets: the best other day, and the day itself.
constexpr const char* kObjetoscInnychDni =
    "SELECT IFNULL(CAST(MAX(D.v) * 100 AS SIGNED), 0) FROM (SELECT SUM(S.ciezar * S.powtorzenia) AS v "
    "FROM baza.serie AS S FORCE INDEX (cwiczenie), baza.cwiczenie AS C WHERE C.id_cwiczenie=S.id_cwiczenia AND C.nazwa=? AND "
    "(C.uzytkownik=? OR C.uzytkownik=1) AND S.id_uzytkownik=? AND S.rodzaj<>'rozgrzewka' AND S.data_t<>? "
    "GROUP BY S.data_t) AS D";
// Looks by name, so it adds up the day's sets from each catalogue row of that name the user sees.
constexpr const char* kObjetoscDnia =
    "SELECT IFNULL(CAST(SUM(S.ciezar * S.powtorzenia) * 100 AS SIGNED), 0) FROM baza.serie AS S FORCE INDEX (cwiczenie), "
    "baza.cwiczenie AS C WHERE C.id_cwiczenie=S.id_cwiczenia AND C.nazwa=? AND (C.uzytkownik=? OR "
    "C.uzytkownik=1) AND S.id_uzytkownik=? AND S.rodzaj<>'rozgrzewka' AND S.data_t=?";

// The same bests of one catalogue row's working sets, kept beside them; a
// row the triggers dropped (a set corrected or deleted) is made again here.
constexpr const char* kIleWierszyNazwy =
    "SELECT COUNT(*) FROM baza.cwiczenie WHERE nazwa=? AND (uzytkownik=? OR uzytkownik=1)";
// maks is kept as weight × (30 + reps), so 100 kg × 5 comes back as 350000. A missing row means
// not counted yet, which differs from a row with ile 0.
constexpr const char* kNajlepszeZapisane =
    "SELECT ile, CAST(ciezar * 100 AS SIGNED), CAST(maks * 100 AS SIGNED), CAST(objetosc * 100 AS SIGNED) "
    "FROM baza.najlepsze_serie WHERE id_uzytkownik=? AND id_cwiczenia=?";
// An aggregate without GROUP BY yields one row even from no sets, so an exercise without working
// sets also gets a kept row, with ile 0 and zero bests.
constexpr const char* kPoliczNajlepsze =
    "INSERT INTO baza.najlepsze_serie (id_uzytkownik, id_cwiczenia, ile, ciezar, maks, objetosc) "
    "SELECT ?, ?, COUNT(*), IFNULL(MAX(ciezar), 0), IFNULL(MAX(ciezar * (30 + powtorzenia)), 0), "
    "IFNULL(MAX(ciezar * powtorzenia), 0) FROM baza.serie FORCE INDEX (cwiczenie) WHERE id_uzytkownik=? AND "
    "id_cwiczenia=? AND rodzaj<>'rozgrzewka'";
// The inner query takes the single largest other day. MAX around it turns the lack of one into
// NULL, and IFNULL turns that into 0, so a row comes back either way.
constexpr const char* kObjetoscInnegoDnia =
    "SELECT IFNULL(CAST(MAX(D.objetosc) * 100 AS SIGNED), 0) FROM (SELECT objetosc FROM baza.objetosc_dni "
    "FORCE INDEX (najwieksza) WHERE id_uzytkownik=? AND id_cwiczenia=? AND data_t<>? ORDER BY objetosc DESC "
    "LIMIT 1) AS D";
constexpr const char* kObjetoscTegoDnia =
    "SELECT CAST(objetosc * 100 AS SIGNED) FROM baza.objetosc_dni WHERE id_uzytkownik=? AND id_cwiczenia=? AND "
    "data_t=?";

// No row gives 0, the same as a stored 0. The callers count on that: an exercise id of 0 means not
// found, and a missing count or volume means none.
std::int64_t jedna(db::Baza& b, const char* sql, std::initializer_list<db::Param> p, unsigned kolumna = 0) {
    db::Result r = b.query(sql, p);
    return r.next() ? r.int64(kolumna) : 0;
}

Zapis odmowa(std::string komunikat) {
    Zapis z;
    z.komunikat = std::move(komunikat);
    return z;
}

// Reads the name back from the catalogue, since the database's text comparison decides the match
// and the spelling there may differ from the typed one. Empty when the row does not exist.
std::string nazwaCwiczenia(db::Baza& b, std::int64_t cwiczenie) {
    db::Result r = b.query(kNazwa, {db::integer(cwiczenie)});
    return r.next() ? r.text(0) : std::string();
}

// A set of another user gives nullopt just as a missing one does, and the callers answer both with
// the same refusal.
std::optional<Seria> jednaSeria(db::Baza& b, const std::string& uzytkownik, std::int64_t seria) {
    db::Result r = b.query(std::string(kSeria) + kKolumnySerii + kJednaSeria, {db::integer(seria), db::text(uzytkownik)});
    if (!r.next()) return std::nullopt;
    return czytajSerie(r);
}

// The caller picks kolejnosc and advances it. id is filled only when asked for; the sets made out
// of an old record do not need theirs.
void wstaw(db::Baza& b, const std::string& uzytkownik, std::int64_t cwiczenie, const std::string& data,
           std::int64_t kolejnosc, const DaneSerii& d, std::int64_t* id = nullptr) {
    db::Result r = b.query(kWstaw, {db::text(uzytkownik), db::integer(cwiczenie), db::text(data), db::integer(kolejnosc),
                                    db::integer(d.powtorzenia), db::integer(d.setne), db::text(slowoRodzaju(d.rodzaj)),
                                    db::integer(d.rpe), db::integer(d.czas)});
    if (id) *id = static_cast<std::int64_t>(r.insertId());
}

// The day's record made again from its sets.
void przelicz(db::Baza& b, const std::string& uzytkownik, std::int64_t cwiczenie, const std::string& data) {
    // Reads the sets back from the table, so it has to run after the write and before the commit.
    // 100 kg × 5 and 100 kg × 6 beside a warm-up give a record of 100 kg × 6 with serie 2; when
    // only warm-ups are left, the record is deleted.
    const Podsumowanie p = podsumuj(serieDnia(b, uzytkownik, cwiczenie, data));
    if (p.serie == 0) {
        b.query(kUsunRekord, {db::integer(cwiczenie), db::text(uzytkownik), db::text(data)});
    } else {
        b.query(kZapiszRekord, {db::integer(cwiczenie), db::text(uzytkownik), db::integer(p.powtorzenia),
                                db::integer(p.setne), db::integer(p.serie), db::text(data)});
    }
}

// Bests over ile working sets, in hundredths of a kilogram. maks30 stays unrounded and thirtyfold
// until nazwijRekord() rounds it. With ile 0 the rest are zeros and say nothing about history.
struct Najlepsze {
    std::int64_t ile, ciezar, maks30, objSerii;
};

void nazwijRekord(const Seria& s, std::int64_t ciezar, std::int64_t maks30, std::int64_t objSerii,
                  std::int64_t objDnia, std::int64_t dzis, Zapis& z);

// Names the records the working set beat, when the exercise had any history.
void rekordy(db::Baza& b, const std::string& uzytkownik, const std::string& nazwa, const Seria& s, Zapis& z) {
    // Expects s to be in the table already: the first query leaves it out by s.id, and the day's
    // volume further down must include it. A warm-up beats nothing.
    if (!s.robocza()) return;
    std::int64_t ile = 0, ciezar = 0, maks30 = 0, objSerii = 0, objDnia = 0;
    {
        // Each best is a maximum of its own, so the three may come from different sets. The day
        // records read next can only raise them.
        db::Result r = b.query(kNajlepszeSerie, {db::text(nazwa), db::text(uzytkownik), db::text(uzytkownik),
                                                 db::integer(s.id)});
        if (r.next()) {
            ile += r.int64(0);
            ciezar = std::max(ciezar, r.int64(1));
            maks30 = std::max(maks30, r.int64(2));
            objSerii = std::max(objSerii, r.int64(3));
        }
    }
    {
        db::Result r = b.query(kNajlepszeRekordy, {db::text(nazwa), db::text(uzytkownik), db::text(uzytkownik)});
        if (r.next()) {
            ile += r.int64(0);
            ciezar = std::max(ciezar, r.int64(1));
            maks30 = std::max(maks30, r.int64(2));
            objSerii = std::max(objSerii, r.int64(3));
            objDnia = std::max(objDnia, r.int64(4));
        }
    }
    if (ile == 0) return;  // the first set of the exercise beats nothing
    // The set's own day is left out here, or that day would be compared with itself and could
    // never come out greater.
    objDnia = std::max(objDnia, jedna(b, kObjetoscInnychDni, {db::text(nazwa), db::text(uzytkownik),
                                                               db::text(uzytkownik), db::text(s.data)}));
    // Read after the write, so it holds s together with the other working sets of the day.
    const std::int64_t dzis =
        jedna(b, kObjetoscDnia, {db::text(nazwa), db::text(uzytkownik), db::text(uzytkownik), db::text(s.data)});
    nazwijRekord(s, ciezar, maks30, objSerii, objDnia, dzis, z);
}

// The bests of the exercise's other working sets before a set is added to
// it, from the kept row; nullopt when the name stands for more than one
// catalogue row (their days are summed together: rekordy() counts them).
std::optional<Najlepsze> najlepszePrzed(db::Baza& b, const std::string& uzytkownik, const std::string& nazwa,
                                        std::int64_t cwiczenie) {
    // Counts the rows the user sees, their own and those of user 1. On nullopt dodajSerie() falls
    // back on rekordy().
    if (jedna(b, kIleWierszyNazwy, {db::text(nazwa), db::text(uzytkownik)}) != 1) return std::nullopt;
    // A miss on the first pass makes the row with kPoliczNajlepsze and the second pass reads it.
    // This has to happen before the new set is inserted: counted among the bests, the set would
    // only equal itself, and equal is not a record.
    for (int proba = 0; proba < 2; ++proba) {
        {
            db::Result r = b.query(kNajlepszeZapisane, {db::text(uzytkownik), db::integer(cwiczenie)});
            if (r.next()) return Najlepsze{r.int64(0), r.int64(1), r.int64(2), r.int64(3)};
        }
        b.query(kPoliczNajlepsze, {db::text(uzytkownik), db::integer(cwiczenie), db::text(uzytkownik),
                                   db::integer(cwiczenie)});
    }
    return std::nullopt;
}

// Names the records the added working set beat: p are the bests of the
// exercise's other sets before it was written.
void rekordyDodanej(db::Baza& b, const std::string& uzytkownik, const std::string& nazwa, const Seria& s,
                    const Najlepsze& p, Zapis& z) {
    // p was read before the insert, so nothing has to be left out by s.id as in rekordy(). It
    // carries no day volume, hence objDnia starts from 0.
    std::int64_t ile = p.ile, ciezar = p.ciezar, maks30 = p.maks30, objSerii = p.objSerii, objDnia = 0;
    {
        // By now s is in the table, so its day has a set and the day's record is not counted here.
        db::Result r = b.query(kNajlepszeRekordy, {db::text(nazwa), db::text(uzytkownik), db::text(uzytkownik)});
        if (r.next()) {
            ile += r.int64(0);
            ciezar = std::max(ciezar, r.int64(1));
            maks30 = std::max(maks30, r.int64(2));
            objSerii = std::max(objSerii, r.int64(3));
            objDnia = std::max(objDnia, r.int64(4));
        }
    }
    if (ile == 0) return;  // the first set of the exercise beats nothing
    // Asks by s.cwiczenie and not by name, which is enough because this path is taken only when
    // the name has a single visible row.
    objDnia = std::max(objDnia, jedna(b, kObjetoscInnegoDnia, {db::text(uzytkownik), db::integer(s.cwiczenie),
                                                                db::text(s.data)}));
    // Relies on objetosc_dni already holding the new set. A missing row gives 0, which can beat no
    // other day.
    const std::int64_t dzis =
        jedna(b, kObjetoscTegoDnia, {db::text(uzytkownik), db::integer(s.cwiczenie), db::text(s.data)});
    nazwijRekord(s, ciezar, maks30, objSerii, objDnia, dzis, z);
}

// Only strictly greater counts; equalling a best names nothing. After a best of 100 kg × 5, a set
// of 102,5 kg × 4 beats the weight, 10250 over 10000, but not the estimate, 11600 against 11650,
// nor the set volume, 41000 against 50000.
void nazwijRekord(const Seria& s, std::int64_t ciezar, std::int64_t maks30, std::int64_t objSerii,
                  std::int64_t objDnia, std::int64_t dzis, Zapis& z) {
    const std::int64_t maks = szacowanyMaks(s.setne, s.powtorzenia);
    // The same rounding as in szacowanyMaks(), as maks30 already is setne × (30 + reps). Rounded
    // is compared with rounded, so two sets that print the same estimate do not count as a gain.
    const std::int64_t poprzedniMaks = (maks30 + 750) / 1500 * 50;

    std::vector<std::string> pobite;
    if (s.setne > ciezar) pobite.emplace_back("największy ciężar");
    if (maks > poprzedniMaks) pobite.emplace_back("szacowany maks.");
    if (s.setne * s.powtorzenia > objSerii) pobite.emplace_back("objętość serii");
    if (dzis > objDnia) pobite.emplace_back("objętość dnia");
    // With nothing beaten, z.rekord and z.pobite are left as they came. Otherwise the text below
    // shows the estimate whichever best was beaten.
    if (pobite.empty()) return;
    z.rekord = "Nowy rekord: " + opisSerii(s.setne, s.powtorzenia) + " — szacowany maks. " + kgPolskie(maks) + " kg";
    for (const std::string& p : pobite) z.pobite += (z.pobite.empty() ? "" : ", ") + p;
}

// Has to come after the transaction is opened and before anything is read: the row lock lasts
// until the transaction ends, and the limits, the next kolejnosc and the rebuilt record are all
// worked out from rows that another change of the same user could alter.
void zablokuj(db::Baza& b, const std::string& uzytkownik) { b.query(kZablokuj, {db::text(uzytkownik)}).release(); }

}  // namespace

// Reads nine columns in a row starting at od, so a change in the order of kKolumnySerii must be
// made here too. rpe and czas are taken as they come: the select has to deliver halves with 0 for
// none, and seconds with -1 for none.
Seria czytajSerie(db::Result& r, unsigned od) {
    Seria s;
    s.id = r.int64(od);
    s.cwiczenie = r.int64(od + 1);
    s.data = r.text(od + 2);
    s.kolejnosc = r.int64(od + 3);
    s.powtorzenia = r.int64(od + 4);
    s.setne = r.int64(od + 5);
    // An unknown word is read as a working set, in line with the queries above, where every word
    // but 'rozgrzewka' counts as working.
    s.rodzaj = rodzajSerii(r.text(od + 6)).value_or(RodzajSerii::Robocza);
    s.rpe = static_cast<int>(r.int64(od + 7));
    s.czas = r.int64(od + 8);
    return s;
}

// Equal kolejnosc is settled by id_serii, which keeps the order stable. It takes no lock; within a
// change it leans on the caller's zablokuj().
std::vector<Seria> serieDnia(db::Baza& b, const std::string& uzytkownik, std::int64_t cwiczenie,
                             const std::string& data) {
    std::vector<Seria> out;
    db::Result r = b.query(std::string(kSeria) + kKolumnySerii + kSerieDnia,
                           {db::text(uzytkownik), db::integer(cwiczenie), db::text(data)});
    while (r.next()) out.push_back(czytajSerie(r));
    return out;
}

// The order of steps carries the result: the refusals come before any set is written, an old
// record is turned into sets before the bests are read, the bests are read before the insert, and
// the record is rebuilt after it.
Zapis dodajSerie(db::Baza& b, const std::string& uzytkownik, const std::string& nazwa, const std::string& data,
                 const DaneSerii& d, const std::optional<std::string>& notatka, const std::string& klucz) {
    db::Transaction tx(b);
    zablokuj(b, uzytkownik);
    // A klucz already taken means this add was done before, as when a form is sent twice. The
    // answer says saved but has no set id and carries the name as typed. The key is claimed under
    // the lock and in the set's own transaction, so both are committed together. An empty klucz
    // skips the check.
    if (!klucz.empty() && !zajmijKlucz(b, uzytkownik, klucz)) {
        Zapis z;
        z.zapisano = true;
        z.nazwa = nazwa;
        z.data = data;
        z.komunikat = "Ta seria była już zapisana — nic nie dodano.";
        return z;
    }
    const std::int64_t cwiczenie = jedna(b, kCwiczenie, {db::text(nazwa), db::text(uzytkownik), db::text(uzytkownik),
                                                         db::text(data), db::text(uzytkownik), db::text(data)});
    if (cwiczenie == 0) return odmowa("Nie ma w katalogu ćwiczenia o takiej nazwie — nic nie zapisano.");

    std::int64_t wDniu = 0, ostatnia = 0, roboczych = 0;
    {
        db::Result r = b.query(kIleSeriiDnia, {db::text(uzytkownik), db::integer(cwiczenie), db::text(data)});
        if (r.next()) {
            wDniu = r.int64(0);
            ostatnia = r.int64(1);
            roboczych = r.int64(2);
        }
    }
    // wDniu counts warm-ups too, so they use up the day's limit like working sets.
    if (wDniu >= kLimitSeriiDnia)
        return odmowa("Nic nie zapisano — jedno ćwiczenie może mieć najwyżej " + std::to_string(kLimitSeriiDnia) +
                      " serii dziennie.");
    if (jedna(b, kIleSerii, {db::text(uzytkownik)}) >= kLimitSerii)
        return odmowa("Nic nie zapisano — konto może mieć najwyżej " + std::to_string(kLimitSerii) +
                      " zapisanych serii. Nic nie zostało usunięte.");

    // A record of the log form alone becomes the sets it counts, so the
    // summary made from them keeps it.
    if (roboczych == 0) {
        // Asked only when the day has no working set. Otherwise the record is already the summary
        // of such sets, and turning it into sets again would double them.
        db::Result r = b.query(kRekordDnia, {db::integer(cwiczenie), db::text(uzytkownik), db::text(data)});
        if (r.next()) {
            DaneSerii z;
            z.powtorzenia = r.int64(0);
            z.setne = r.int64(1);
            const std::int64_t ile = r.int64(2);
            // The three values are copied out first, because the result is let go before wstaw()
            // sends its own queries on the same b.
            r.release();
            // The strict < keeps a place free for the set being added. With warm-ups at kolejnosc
            // 1 and 2 and a record of 3 sets, the old sets take 3 to 5 and the new one 6.
            if (z.powtorzenia >= 1 && z.setne >= 0 && z.setne <= kMaksSetnychKg && ile >= 1 &&
                wDniu + ile < kLimitSeriiDnia) {
                for (std::int64_t i = 0; i < ile; ++i) wstaw(b, uzytkownik, cwiczenie, data, ++ostatnia, z);
            }
        }
    }

    const std::string nazwaKatalogu = nazwaCwiczenia(b, cwiczenie);
    std::optional<Najlepsze> przed;
    // Stays empty for a warm-up, which can beat nothing, and then no kept row is looked up or
    // made.
    if (d.rodzaj != RodzajSerii::Rozgrzewka) przed = najlepszePrzed(b, uzytkownik, nazwaKatalogu, cwiczenie);

    Zapis z;
    wstaw(b, uzytkownik, cwiczenie, data, ++ostatnia, d, &z.seria);
    // No value leaves the day's note alone, an empty text deletes it, and any other text replaces
    // it.
    if (notatka) {
        if (notatka->empty()) {
            b.query(kUsunNotatke, {db::text(uzytkownik), db::integer(cwiczenie), db::text(data)});
        } else {
            b.query(kZapiszNotatke, {db::text(uzytkownik), db::integer(cwiczenie), db::text(data), db::text(*notatka)});
        }
    }
    przelicz(b, uzytkownik, cwiczenie, data);
    // Put together from the input without reading the row back. kolejnosc, rpe and czas stay at
    // their defaults, as the comparison does not use them.
    Seria s;
    s.id = z.seria;
    s.cwiczenie = cwiczenie;
    s.data = data;
    s.powtorzenia = d.powtorzenia;
    s.setne = d.setne;
    s.rodzaj = d.rodzaj;
    z.nazwa = nazwaKatalogu;
    if (przed) {
        rekordyDodanej(b, uzytkownik, z.nazwa, s, *przed, z);
    } else {
        // Reached with a warm-up, where it returns at once, or without a kept row; then the new
        // set is left out by the id that wstaw() filled in.
        rekordy(b, uzytkownik, z.nazwa, s, z);
    }
    if (!klucz.empty()) przytnijKlucze(b, uzytkownik);
    tx.commit();
    // Set only after commit() has returned, so a change is not reported as saved before it is.
    z.zapisano = true;
    z.cwiczenie = cwiczenie;
    z.data = data;
    z.komunikat = "Zapisano serię: " + opisSerii(d.setne, d.powtorzenia) +
                  (d.rodzaj == RodzajSerii::Robocza ? "" : std::string(" (") + etykietaRodzaju(d.rodzaj) + ")") + ".";
    return z;
}

Zapis poprawSerie(db::Baza& b, const std::string& uzytkownik, std::int64_t seria, const DaneSerii& d) {
    db::Transaction tx(b);
    zablokuj(b, uzytkownik);
    // Read before the update because the caller passes only an id: the exercise and the day for
    // przelicz() come from the old row.
    std::optional<Seria> s = jednaSeria(b, uzytkownik, seria);
    if (!s) return odmowa("Nie ma takiej serii — nic nie zmieniono.");
    b.query(kPopraw, {db::integer(d.powtorzenia), db::integer(d.setne), db::text(slowoRodzaju(d.rodzaj)),
                      db::integer(d.rpe), db::integer(d.czas), db::integer(seria), db::text(uzytkownik)});
    przelicz(b, uzytkownik, s->cwiczenie, s->data);
    s->powtorzenia = d.powtorzenia;
    s->setne = d.setne;
    s->rodzaj = d.rodzaj;
    Zapis z;
    z.nazwa = nazwaCwiczenia(b, s->cwiczenie);
    // Uses rekordy() because a kept row may still count this set with its old values. Here the
    // corrected set is measured against all the others and its own earlier version plays no part.
    rekordy(b, uzytkownik, z.nazwa, *s, z);
    tx.commit();
    z.zapisano = true;
    z.cwiczenie = s->cwiczenie;
    z.data = s->data;
    z.seria = seria;
    z.komunikat = "Poprawiono serię: teraz " + opisSerii(d.setne, d.powtorzenia) +
                  (d.rodzaj == RodzajSerii::Robocza ? "" : std::string(" (") + etykietaRodzaju(d.rodzaj) + ")") + ".";
    return z;
}

Zapis usunSerie(db::Baza& b, const std::string& uzytkownik, std::int64_t seria) {
    db::Transaction tx(b);
    zablokuj(b, uzytkownik);
    // Has to come before the delete: the exercise and day are needed for przelicz(), and the
    // weight and repetitions for the message.
    std::optional<Seria> s = jednaSeria(b, uzytkownik, seria);
    if (!s) return odmowa("Nie ma takiej serii — nic nie zmieniono.");
    b.query(kUsun, {db::integer(seria), db::text(uzytkownik)});
    // When the last working set goes, this removes the day's record as well. The day's note is not
    // touched.
    przelicz(b, uzytkownik, s->cwiczenie, s->data);
    Zapis z;
    z.nazwa = nazwaCwiczenia(b, s->cwiczenie);
    tx.commit();
    z.zapisano = true;
    z.cwiczenie = s->cwiczenie;
    z.data = s->data;
    z.komunikat = "Usunięto serię: " + opisSerii(s->setne, s->powtorzenia) + ".";
    return z;
}

Zapis zapiszNotatke(db::Baza& b, const std::string& uzytkownik, const std::string& nazwa, const std::string& data,
                    const std::string& notatka) {
    db::Transaction tx(b);
    zablokuj(b, uzytkownik);
    // The same choice of catalogue row as in dodajSerie(), so with several rows of one name the
    // note goes to the one that already holds the day's sets or record. 0 means that the user sees
    // no such name.
    const std::int64_t cwiczenie = jedna(b, kCwiczenie, {db::text(nazwa), db::text(uzytkownik), db::text(uzytkownik),
                                                         db::text(data), db::text(uzytkownik), db::text(data)});
    if (cwiczenie == 0) return odmowa("Nie ma w katalogu ćwiczenia o takiej nazwie — nic nie zapisano.");
    // An empty text removes the row instead of storing an empty note. The sets do not change, so
    // przelicz() is not needed.
    if (notatka.empty()) {
        b.query(kUsunNotatke, {db::text(uzytkownik), db::integer(cwiczenie), db::text(data)});
    } else {
        b.query(kZapiszNotatke, {db::text(uzytkownik), db::integer(cwiczenie), db::text(data), db::text(notatka)});
    }
    Zapis z;
    z.nazwa = nazwaCwiczenia(b, cwiczenie);
    tx.commit();
    z.zapisano = true;
    z.cwiczenie = cwiczenie;
    z.data = data;
    z.komunikat = notatka.empty() ? "Usunięto notatkę." : "Zapisano notatkę.";
    return z;
}

}  // namespace sztanga
