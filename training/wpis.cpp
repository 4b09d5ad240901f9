// "/wpis/": corrects or deletes one recorded workout, then shows the
// exercise's history.  Only a POST changes anything; the entry is named by
// its catalogue id and day and must be the user's own, of an exercise the
// user sees.  A changed day that already holds an entry of the exercise is
// refused.  The progression's mark of the count at which a target last rose
// stays, so a count reached again raises nothing twice.
//
// An entry that is the summary of its sets (training/serie.h) goes with them:
// a deletion takes the day's sets and note too, a new day moves them along,
// and its numbers are corrected through its sets only.
//
// Beside the original pages: none of its output is fixed for compatibility.
#include "pages/daty.h"
#include "training/wpis.h"

#include <cstdint>
#include <optional>
#include <string>

#include "db/transaction.h"
#include "pages/dziesietna_bazy.h"
#include "server/sesje.h"
#include "training/historia.h"
#include "training/polskie.h"
#include "training/zakresy.h"

namespace sztanga {

namespace {

constexpr const char* kWpis =
    "SELECT R.powtorzenia, R.ciezar, R.serie, C.nazwa FROM baza.trening_rzeczywisty AS R, baza.cwiczenie AS C "
    "WHERE C.id_cwiczenie = R.id_cwiczenia AND R.id_cwiczenia = ? AND R.id_uzytkownik = ? AND R.data_t = ? "
    "AND (C.uzytkownik = ? OR C.uzytkownik = 1)";
// Entries of the same exercise (any catalogue row of the name that the user
// sees) on the new day, the corrected entry itself left out.
constexpr const char* kZajetyDzien =
    "SELECT COUNT(*) FROM baza.trening_rzeczywisty AS R, baza.cwiczenie AS C WHERE C.id_cwiczenie = R.id_cwiczenia "
    "AND C.nazwa = ? AND (C.uzytkownik = ? OR C.uzytkownik = 1) AND R.id_uzytkownik = ? AND R.data_t = ? "
    "AND NOT (R.id_cwiczenia = ? AND R.data_t = ?)";
constexpr const char* kPopraw =
    "UPDATE baza.trening_rzeczywisty SET powtorzenia=?, ciezar=?, serie=?, data_t=? WHERE id_cwiczenia=? AND "
    "id_uzytkownik=? AND data_t=?";
constexpr const char* kUsun =
    "DELETE FROM baza.trening_rzeczywisty WHERE id_cwiczenia=? AND id_uzytkownik=? AND data_t=?";

constexpr const char* kIleSerii =
    "SELECT COUNT(*) FROM baza.serie WHERE id_cwiczenia=? AND id_uzytkownik=? AND data_t=?";
constexpr const char* kUsunSerie = "DELETE FROM baza.serie WHERE id_cwiczenia=? AND id_uzytkownik=? AND data_t=?";
constexpr const char* kUsunNotatke =
    "DELETE FROM baza.notatki_dnia WHERE id_cwiczenia=? AND id_uzytkownik=? AND data_t=?";
constexpr const char* kPrzeniesSerie =
    "UPDATE baza.serie SET data_t=? WHERE id_cwiczenia=? AND id_uzytkownik=? AND data_t=?";
constexpr const char* kPrzeniesNotatke =
    "UPDATE IGNORE baza.notatki_dnia SET data_t=? WHERE id_cwiczenia=? AND id_uzytkownik=? AND data_t=?";

// The log form's own limits.
constexpr auto kMaksPowtorzen = static_cast<std::int64_t>(kZakresPowtorzen.doWlacznie);
constexpr auto kMaksSerii = static_cast<std::int64_t>(kZakresSerii.doWlacznie);

std::string opis(std::int64_t powtorzenia, Dziesietna ciezar, std::int64_t serie) {
    return std::to_string(powtorzenia) + " × " + zPrzecinkiem(ciezar) + " kg × " + std::to_string(serie);
}

struct Wynik {
    std::string nazwa;  // the exercise whose history follows
    std::string komunikat;
    bool blad = false;
};

Wynik blad(std::string nazwa, std::string komunikat) { return {std::move(nazwa), std::move(komunikat), true}; }

Wynik zmien(App& app, db::Baza& b, http::Request& r, const std::string& id) {
    const std::string nazwa = r.formValue("Nazwa");
    const std::string akcja = r.formValue("Akcja");
    const std::string data = r.formValue("Data");
    const std::optional<std::int64_t> cwiczenie = liczbaCalkowita(r.formValue("Cwiczenie"), 1, INT64_MAX);
    if (akcja != "popraw" && akcja != "usun") return blad(nazwa, "Nieznane polecenie — nic nie zmieniono.");
    if (!cwiczenie || !poprawnaData(data)) return blad(nazwa, "Nie ma takiego wpisu — nic nie zmieniono.");

    std::int64_t stPowt = 0, stSerie = 0;
    Dziesietna stCiezar;
    std::string stNazwa;
    {
        db::Result wpis = b.query(kWpis, {db::integer(*cwiczenie), db::text(id), db::text(data), db::text(id)});
        if (!wpis.next()) return blad(nazwa, "Nie ma takiego wpisu — nic nie zmieniono.");
        stPowt = wpis.int64(0);
        stCiezar = dziesietna(wpis, 1);
        stSerie = wpis.int64(2);
        stNazwa = wpis.text(3);
    }
    // The history that follows is that of the name the user came from, when
    // the entry belongs to it (the name is compared as the database does).
    const std::string strona = nazwa.empty() ? stNazwa : nazwa;

    const auto ileSerii = [&] {
        db::Result r = b.query(kIleSerii, {db::integer(*cwiczenie), db::text(id), db::text(data)});
        return r.next() ? r.int64(0) : 0;
    };
    if (akcja == "usun") {
        db::Transaction tx(b);
        b.query(kUsun, {db::integer(*cwiczenie), db::text(id), db::text(data)});
        b.query(kUsunSerie, {db::integer(*cwiczenie), db::text(id), db::text(data)});
        b.query(kUsunNotatke, {db::integer(*cwiczenie), db::text(id), db::text(data)});
        tx.commit();
        return {strona, "Usunięto wpis z " + dataPolska(data) + " (" + opis(stPowt, stCiezar, stSerie) +
                            "). Rekordy i wykres są przeliczone; cel w planie się nie zmienia."};
    }

    const auto powtorzenia = liczbaCalkowita(r.formValue("Powtorzenia"), 0, kMaksPowtorzen);
    const auto ciezar = ciezarZFormularza(r.formValue("Ciezar"));
    const auto serie = liczbaCalkowita(r.formValue("Serie"), 0, kMaksSerii);
    const std::string nowa = r.formValue("NowaData");
    if (!powtorzenia) return blad(strona, "Powtórzenia muszą być liczbą całkowitą od 0 do 1000 — nic nie zmieniono.");
    if (!ciezar)
        return blad(strona,
                    "Ciężar musi być liczbą od 0 do 2000 kg z najwyżej dwoma miejscami po przecinku — nic nie zmieniono.");
    if (!serie) return blad(strona, "Serie muszą być liczbą całkowitą od 0 do 1000 — nic nie zmieniono.");
    if (!poprawnaData(nowa)) return blad(strona, "Data musi być prawdziwym dniem, np. 22.12.2026 — nic nie zmieniono.");
    if (nowa > app.today()) return blad(strona, "Data nie może być z przyszłości — nic nie zmieniono.");

    const std::string zajety = "W dniu " + dataPolska(nowa) +
                               " jest już wpis tego ćwiczenia — nic nie zmieniono. Popraw albo usuń tamten wpis.";
    {
        db::Result ile = b.query(kZajetyDzien, {db::text(stNazwa), db::text(id), db::text(id), db::text(nowa),
                                                db::integer(*cwiczenie), db::text(data)});
        if (ile.next() && ile.int64(0) > 0) return blad(strona, zajety);
    }
    const bool zSerii = ileSerii() > 0;
    if (zSerii && (*powtorzenia != stPowt || *ciezar != stCiezar || *serie != stSerie))
        return blad(strona, "Ten wpis jest podsumowaniem zapisanych serii — popraw serie w widoku dnia " +
                                dataPolska(data) + "; tutaj zmienisz tylko datę. Nic nie zmieniono.");
    db::Transaction tx(b);
    db::Error err;
    b.tryQuery(kPopraw,
               {db::integer(*powtorzenia), db::text(zKropka(*ciezar)), db::integer(*serie), db::text(nowa),
                db::integer(*cwiczenie), db::text(id), db::text(data)},
               err);
    if (err.code == db::ER_DUP_ENTRY) return blad(strona, zajety);  // stored by a simultaneous request
    if (err) throw base::Abandoned(err.text);
    if (zSerii && nowa != data) {
        b.query(kPrzeniesSerie, {db::text(nowa), db::integer(*cwiczenie), db::text(id), db::text(data)});
        b.query(kPrzeniesNotatke, {db::text(nowa), db::integer(*cwiczenie), db::text(id), db::text(data)});
    }
    tx.commit();
    return {strona, "Poprawiono wpis z " + dataPolska(data) + ": teraz " + dataPolska(nowa) + ", " +
                        opis(*powtorzenia, *ciezar, *serie) + ". Rekordy i wykres są przeliczone."};
}

}  // namespace

void poprawaWpisu(App& app, http::Response& w, http::Request& r) {
    if (brakDostepu(app, w, r)) return;
    db::Baza b(app.db);
    const std::string id = getCookie(app, w, r);
    Wynik wynik{r.formValue("Nazwa"), "", false};
    if (r.method == "POST") wynik = zmien(app, b, r, id);
    Historia h = czytajHistorie(b, id, wynik.nazwa, app.today());
    h.Komunikat = wynik.komunikat;
    h.Blad = wynik.blad;
    pokazHistorie(w, h);
}

}  // namespace sztanga
