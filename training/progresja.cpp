#include "training/progresja.h"

#include "pages/dziesietna_bazy.h"
#include "server/result_record.h"

namespace sztanga {

namespace {

constexpr const char* kUstawienia =
    "SELECT ciezar_dodaj, powtorzenie_dodaj, co_ile_ciezar, co_ile_powtorzenie FROM baza.zmiany "
    "WHERE id_uzytkownik=?";
// The targets read, with the count at which each row last rose.
constexpr const char* kCele =
    "SELECT P.nazwa, N.ciezar, N.powtorzenia, N.ostatni_wzrost FROM baza.trening_cel AS N, baza.cwiczenie AS P "
    "WHERE P.id_cwiczenie = N.id_cwiczenie and N.id_uzytkownik=?";
constexpr const char* kLiczbaTreningow =
    "SELECT COUNT(*) FROM baza.trening_rzeczywisty AS a, baza.cwiczenie AS b WHERE a.id_cwiczenia=b.id_cwiczenie "
    "AND b.nazwa=? AND a.id_uzytkownik=? AND (b.uzytkownik=? OR b.uzytkownik=1)";
// One statement per change: it adds the steps to the stored values and marks
// the count, and a row already marked at this count (or a later one) is left
// alone, so simultaneous visits raise it once.  The weight is added as a
// decimal (never through floating point) and stays within the weights a form
// takes, 0 to 2000 kg; repetitions beyond the range of the INT column stop at
// its bound, so no step can make the update fail.
constexpr const char* kWzrost =
    "UPDATE baza.trening_cel AS a, baza.cwiczenie AS b "
    "SET a.ciezar=GREATEST(0, LEAST(2000, a.ciezar+CAST(? AS DECIMAL(7,2)))), "
    "a.powtorzenia=GREATEST(-2147483648, LEAST(2147483647, a.powtorzenia+?)), a.ostatni_wzrost=? "
    "WHERE a.id_uzytkownik=? AND b.nazwa=? AND a.id_cwiczenie=b.id_cwiczenie "
    "AND (b.uzytkownik=? OR b.uzytkownik=1) AND a.ostatni_wzrost<?";

}  // namespace

bool osiagaProg(std::int64_t liczba, std::int64_t coIle) {
    // The count is never negative; % keeps the sign of the count, so a
    // negative interval divides exactly like its magnitude.
    return liczba > 0 && coIle != 0 && liczba % coIle == 0;
}

void progresja(db::Baza& b, base::Console& out, const std::string& idUzytkownika) {
    db::Result ustawienia = b.query(kUstawienia, {db::text(idUzytkownika)});
    while (ustawienia.next()) {
        const Dziesietna ciezarDodaj = dziesietna(ustawienia, 0);
        const std::int64_t powtorzenieDodaj = ustawienia.int64(1);
        const std::int64_t coIleCiezar = ustawienia.int64(2);
        const std::int64_t coIlePowtorzenie = ustawienia.int64(3);

        db::Result cele = b.query(kCele, {db::text(idUzytkownika)});
        while (cele.next()) {
            const std::string nazwa = cele.text(0);
            (void)dziesietna(cele, 1);  // the target weight and repetitions are read;
            (void)cele.int64(2);        // the update adds to the stored values instead
            const std::int64_t ostatniWzrost = cele.int64(3);

            db::Result licz = b.query(kLiczbaTreningow, {db::text(nazwa), db::text(idUzytkownika), db::text(idUzytkownika)});
            std::int64_t liczba = 0;
            if (licz.next()) liczba = licz.int64(0);
            out.line("co_ile_powtorzenie");
            out.line(std::to_string(liczba));
            out.line(std::to_string(coIleCiezar));
            out.line(std::to_string(coIlePowtorzenie));

            const bool ciezar = osiagaProg(liczba, coIleCiezar);
            const bool powtorzenia = osiagaProg(liczba, coIlePowtorzenie);
            // A row that rose at this count already is left alone without a
            // statement; the update's own guard settles simultaneous visits.
            if ((!ciezar && !powtorzenia) || ostatniWzrost >= liczba) continue;
            db::Result wynik = b.query(kWzrost, {db::text(ciezar ? zKropka(ciezarDodaj) : "0"),
                                                 db::integer(powtorzenia ? powtorzenieDodaj : 0), db::integer(liczba),
                                                 db::text(idUzytkownika), db::text(nazwa), db::text(idUzytkownika),
                                                 db::integer(liczba)});
            // A row already raised at this count (another visit got there first) is no change.
            if (wynik.affectedRows() == 0) continue;
            out.line(resultRecord(wynik));
        }
    }
}

}  // namespace sztanga
