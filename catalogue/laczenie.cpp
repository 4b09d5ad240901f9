/*
 * Folds one exercise's training history into another's for a single user, then removes the emptied
 * exercise. The SQL statements at the top are run by one function over a single connection and
 * transaction. It first settles the days on which both exercises have a record, row by row, and
 * then re-keys what is left with one bulk update per table. That order matters: the bulk updates
 * don't look for clashes, so the shared days must be resolved by then. Plan row, growth mark and
 * import choices follow, and the exercise row goes last.
 */
#include "catalogue/laczenie.h"

#include <optional>
#include <string>
#include <vector>

#include "db/transaction.h"
#include "pages/dziesietna.h"

namespace sztanga {

namespace {

// The merged exercise's days that the target has too, with both records.
constexpr const char* kWspolneDni =
    "SELECT S.data_t, S.powtorzenia, CAST(S.ciezar AS CHAR), S.serie, T.powtorzenia, CAST(T.ciezar AS CHAR), T.serie "
    "FROM baza.trening_rzeczywisty AS S, baza.trening_rzeczywisty AS T WHERE S.id_uzytkownik = ? AND "
    "S.id_cwiczenia = ? AND T.id_uzytkownik = S.id_uzytkownik AND T.id_cwiczenia = ? AND T.data_t = S.data_t "
    "ORDER BY S.data_t";
// Run for the merged exercise before anything moves and for the target after everything has.
constexpr const char* kDni =
    "SELECT COUNT(*) FROM baza.trening_rzeczywisty WHERE id_uzytkownik = ? AND id_cwiczenia = ?";
constexpr const char* kZlozDzien =
    "UPDATE baza.trening_rzeczywisty SET powtorzenia = ?, ciezar = ?, serie = ? WHERE id_uzytkownik = ? AND "
    "id_cwiczenia = ? AND data_t = ?";
constexpr const char* kUsunDzien =
    "DELETE FROM baza.trening_rzeczywisty WHERE id_uzytkownik = ? AND id_cwiczenia = ? AND data_t = ?";
constexpr const char* kPrzeniesDni =
    "UPDATE baza.trening_rzeczywisty SET id_cwiczenia = ? WHERE id_uzytkownik = ? AND id_cwiczenia = ?";

// Sets: those of a folded day follow the target's own.
constexpr const char* kOstatniaSeria =
    "SELECT IFNULL(MAX(kolejnosc), 0) FROM baza.serie WHERE id_uzytkownik = ? AND id_cwiczenia = ? AND data_t = ?";
// Runs while the sets still carry the merged exercise's id, so the target's own sets keep their
// numbers.
constexpr const char* kPrzesunSerie =
    "UPDATE baza.serie SET kolejnosc = kolejnosc + ? WHERE id_uzytkownik = ? AND id_cwiczenia = ? AND data_t = ?";
constexpr const char* kPrzeniesSerie =
    "UPDATE baza.serie SET id_cwiczenia = ? WHERE id_uzytkownik = ? AND id_cwiczenia = ?";

// Notes: on a folded day the target's note takes the other after it.
constexpr const char* kNotatkaDnia =
    "SELECT tresc FROM baza.notatki_dnia WHERE id_uzytkownik = ? AND id_cwiczenia = ? AND data_t = ?";
// The target's text comes first, so when the joined note exceeds 1000 characters it is the end of
// the merged note that is cut.
constexpr const char* kDopiszNotatke =
    "UPDATE baza.notatki_dnia SET tresc = LEFT(CONCAT(tresc, ' · ', ?), 1000) WHERE id_uzytkownik = ? AND "
    "id_cwiczenia = ? AND data_t = ?";
constexpr const char* kUsunNotatke =
    "DELETE FROM baza.notatki_dnia WHERE id_uzytkownik = ? AND id_cwiczenia = ? AND data_t = ?";
constexpr const char* kPrzeniesNotatki =
    "UPDATE baza.notatki_dnia SET id_cwiczenia = ? WHERE id_uzytkownik = ? AND id_cwiczenia = ?";

constexpr const char* kWPlanie = "SELECT COUNT(*) FROM baza.trening_cel WHERE id_uzytkownik = ? AND id_cwiczenie = ?";
constexpr const char* kUsunZPlanu = "DELETE FROM baza.trening_cel WHERE id_uzytkownik = ? AND id_cwiczenie = ?";
constexpr const char* kPrzeniesPlan =
    "UPDATE baza.trening_cel SET id_cwiczenie = ? WHERE id_uzytkownik = ? AND id_cwiczenie = ?";
// The target's plan row marks the count it has now, so that the workouts
// gained raise nothing at once.
constexpr const char* kZnacznik =
    "UPDATE baza.trening_cel SET ostatni_wzrost = GREATEST(ostatni_wzrost, ?) WHERE id_uzytkownik = ? AND "
    "id_cwiczenie = ?";
constexpr const char* kPrzypisania =
    "UPDATE baza.przypisania_importu SET id_cwiczenie = ? WHERE id_uzytkownik = ? AND id_cwiczenie = ?";
constexpr const char* kUsunCwiczenie = "DELETE FROM baza.cwiczenie WHERE id_cwiczenie = ? AND uzytkownik = ?";

// First column of the first row, or 0 when the query returns no row.
std::int64_t liczba(db::Baza& b, const char* sql, std::initializer_list<db::Param> p) {
    db::Result r = b.query(sql, p);
    return r.next() ? r.int64(0) : 0;
}

struct WspolnyDzien {
    std::string data;
    std::int64_t powtorzenia = 0;
    std::string ciezar;
    std::int64_t serie = 0;
};

// Used only for comparing. Text that cannot be read as a decimal counts as 0, and the weight
// written back is the original text, not this double.
double kg(const std::string& tekst) {
    const std::optional<Dziesietna> d = czytajZaokraglajac(tekst);
    return d ? d->wartosc() : 0;
}

}  // namespace

Polaczenie polacz(db::Baza& b, const std::string& u, std::int64_t zrodlo, std::int64_t cel) {
    Polaczenie p;
    db::Transaction tx(b);
    // Must be counted first: the steps below delete or re-key these rows, after which the count
    // would be 0.
    p.przeniesione = liczba(b, kDni, {db::text(u), db::integer(zrodlo)});

    // The shared days are read into memory first, so the result is closed before the loop changes
    // the same rows over the same connection.
    std::vector<WspolnyDzien> wspolne;
    {
        db::Result r = b.query(kWspolneDni, {db::text(u), db::integer(zrodlo), db::integer(cel)});
        while (r.next()) {
            WspolnyDzien d;
            d.data = r.text(0);
            const std::int64_t sp = r.int64(1), ss = r.int64(3), tp = r.int64(4), ts = r.int64(6);
            const std::string sc = r.text(2), tc = r.text(5);
            // The heavier record, on a tie the one with more repetitions.
            const bool zrodlaLepszy = kg(sc) > kg(tc) || (kg(sc) == kg(tc) && sp > tp);
            // For example, 60 kg x 5 in 3 sets merged into 55 kg x 8 in 4 sets gives 60 kg x 5 in
            // 7 sets. When weight and repetitions are both equal, the target's values stay.
            d.powtorzenia = zrodlaLepszy ? sp : tp;
            d.ciezar = zrodlaLepszy ? sc : tc;
            d.serie = ss + ts;
            wspolne.push_back(std::move(d));
        }
    }
    for (const WspolnyDzien& d : wspolne) {
        b.query(kZlozDzien, {db::integer(d.powtorzenia), db::text(d.ciezar), db::integer(d.serie), db::text(u),
                             db::integer(cel), db::text(d.data)});
        // Without this delete, the bulk move below would bring a second record for the same day to
        // the target.
        b.query(kUsunDzien, {db::text(u), db::integer(zrodlo), db::text(d.data)});
        const std::int64_t ostatnia = liczba(b, kOstatniaSeria, {db::text(u), db::integer(cel), db::text(d.data)});
        // If the target's last set is number 3, the merged sets 1 and 2 become 4 and 5. With no
        // sets on the target's side there is nothing to make room for.
        if (ostatnia > 0)
            b.query(kPrzesunSerie, {db::integer(ostatnia), db::text(u), db::integer(zrodlo), db::text(d.data)});
        std::optional<std::string> notatka;
        {
            db::Result n = b.query(kNotatkaDnia, {db::text(u), db::integer(zrodlo), db::text(d.data)});
            if (n.next()) notatka = n.text(0);
        }
        if (notatka) {
            // No affected row means the target has no note to extend that day. The merged note is
            // then kept and moves with the others below.
            db::Result dopisana =
                b.query(kDopiszNotatke, {db::text(*notatka), db::text(u), db::integer(cel), db::text(d.data)});
            if (dopisana.affectedRows() > 0) b.query(kUsunNotatke, {db::text(u), db::integer(zrodlo), db::text(d.data)});
        }
    }
    p.zlozone = static_cast<std::int64_t>(wspolne.size());
    // Only days the target lacks are left here, while the sets still include the renumbered ones
    // of the folded days.
    b.query(kPrzeniesDni, {db::integer(cel), db::text(u), db::integer(zrodlo)});
    b.query(kPrzeniesSerie, {db::integer(cel), db::text(u), db::integer(zrodlo)});
    b.query(kPrzeniesNotatki, {db::integer(cel), db::text(u), db::integer(zrodlo)});

    if (liczba(b, kWPlanie, {db::text(u), db::integer(zrodlo)}) > 0) {
        p.plan = true;
        // The target's own plan row wins and the merged one is dropped, so the plan never gains a
        // second row for the target here.
        if (liczba(b, kWPlanie, {db::text(u), db::integer(cel)}) > 0) {
            b.query(kUsunZPlanu, {db::text(u), db::integer(zrodlo)});
        } else {
            b.query(kPrzeniesPlan, {db::integer(cel), db::text(u), db::integer(zrodlo)});
        }
    }
    // Counted after the move, so folded days count once: 10 merged days, 3 of them shared, and 20
    // target days give 27. The mark also reaches a plan row that was moved just above.
    const std::int64_t teraz = liczba(b, kDni, {db::text(u), db::integer(cel)});
    b.query(kZnacznik, {db::integer(teraz), db::text(u), db::integer(cel)});
    b.query(kPrzypisania, {db::integer(cel), db::text(u), db::integer(zrodlo)});
    b.query(kUsunCwiczenie, {db::integer(zrodlo), db::text(u)});
    tx.commit();
    return p;
}

}  // namespace sztanga
