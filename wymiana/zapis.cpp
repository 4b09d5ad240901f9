#include "wymiana/zapis.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "wymiana/limity.h"

#include "base/json.h"
#include "server/account_lock.h"

namespace sztanga::wymiana {
namespace {

constexpr const char* kZnajdz =
    "SELECT id_cwiczenie FROM baza.cwiczenie WHERE nazwa=? AND (uzytkownik=? OR uzytkownik=1) "
    "ORDER BY duplikat<>0, uzytkownik=1, id_cwiczenie LIMIT 1";
constexpr const char* kNoweCwiczenie =
    "INSERT INTO baza.cwiczenie (opis, rodzaj, nazwa, zdjecie, uzytkownik) VALUES (?, ?, ?, ?, ?)";
// Many rows in one statement: the rows go as one JSON text, the weights and
// measurements as decimal texts ("62.5") so that no binary fraction comes
// between.  A record that a simultaneous save of the log stored first stays
// as it is.
constexpr const char* kRekordy =
    "INSERT INTO baza.trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t) "
    "SELECT j.c, ?, j.p, j.k, j.s, j.d FROM JSON_TABLE(?, '$[*]' COLUMNS (c BIGINT PATH '$[0]', d DATE PATH '$[1]', "
    "k DECIMAL(6,2) PATH '$[2]', p INT PATH '$[3]', s INT PATH '$[4]')) AS j "
    "ON DUPLICATE KEY UPDATE id_uzytkownik=baza.trening_rzeczywisty.id_uzytkownik";
constexpr const char* kPomiary =
    "INSERT INTO baza.wymiary (id_uzytkownik, wymiar, nazwa, data) "
    "SELECT ?, j.w, j.n, j.d FROM JSON_TABLE(?, '$[*]' COLUMNS (d DATE PATH '$[0]', n VARCHAR(32) PATH '$[1]', "
    "w DECIMAL(6,2) PATH '$[2]')) AS j";
constexpr const char* kPlan =
    "INSERT INTO baza.trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie, ostatni_wzrost) "
    "VALUES (?, ?, ?, ?, ?, ?) ON DUPLICATE KEY UPDATE id_uzytkownik=baza.trening_cel.id_uzytkownik";
// The plan rows of an exercise (by name, as the progression counts) get the
// workout count after the import as their mark: the imported history has
// been counted, and only workouts recorded afterwards lead to the next raise.
constexpr const char* kMaPlan = "SELECT 1 FROM baza.trening_cel WHERE id_uzytkownik=? LIMIT 1";
constexpr const char* kZnacznik =
    "UPDATE baza.trening_cel AS a JOIN baza.cwiczenie AS b ON a.id_cwiczenie=b.id_cwiczenie "
    "SET a.ostatni_wzrost=GREATEST(a.ostatni_wzrost, (SELECT COUNT(*) FROM baza.trening_rzeczywisty AS t "
    "JOIN baza.cwiczenie AS c ON t.id_cwiczenia=c.id_cwiczenie WHERE c.nazwa=b.nazwa AND t.id_uzytkownik=? "
    "AND (c.uzytkownik=? OR c.uzytkownik=1))) "
    "WHERE a.id_uzytkownik=? AND b.nazwa=? AND (b.uzytkownik=? OR b.uzytkownik=1)";
constexpr const char* kUstawienia =
    "INSERT INTO baza.zmiany (id_uzytkownik, ciezar_dodaj, powtorzenie_dodaj, co_ile_ciezar, co_ile_powtorzenie, "
    "rodzaj_treningu) VALUES (?, ?, ?, ?, ?, ?) ON DUPLICATE KEY UPDATE ciezar_dodaj=VALUES(ciezar_dodaj), "
    "powtorzenie_dodaj=VALUES(powtorzenie_dodaj), co_ile_ciezar=VALUES(co_ile_ciezar), "
    "co_ile_powtorzenie=VALUES(co_ile_powtorzenie), rodzaj_treningu=VALUES(rodzaj_treningu)";

constexpr const char* kPrzypisanie =
    "INSERT INTO baza.przypisania_importu (id_uzytkownik, nazwa_z_pliku, id_cwiczenie) VALUES (?, ?, ?) "
    "ON DUPLICATE KEY UPDATE id_cwiczenie=VALUES(id_cwiczenie)";

// The sets and notes of the days whose records the import adds.
constexpr const char* kSerie =
    "INSERT INTO baza.serie (id_uzytkownik, id_cwiczenia, data_t, kolejnosc, powtorzenia, ciezar, rodzaj, rpe, czas) "
    "SELECT ?, j.c, j.d, j.o, j.p, j.k / 100, j.r, j.e / 2, j.t FROM JSON_TABLE(?, '$[*]' COLUMNS (c BIGINT PATH "
    "'$[0]', d DATE PATH '$[1]', o INT PATH '$[2]', p INT PATH '$[3]', k BIGINT PATH '$[4]', r VARCHAR(16) PATH "
    "'$[5]', e INT PATH '$[6]', t INT PATH '$[7]')) AS j";
constexpr const char* kNotatki =
    "INSERT INTO baza.notatki_dnia (id_uzytkownik, id_cwiczenia, data_t, tresc) SELECT ?, j.c, j.d, j.t FROM "
    "JSON_TABLE(?, '$[*]' COLUMNS (c BIGINT PATH '$[0]', d DATE PATH '$[1]', t VARCHAR(1000) PATH '$[2]')) AS j "
    "ON DUPLICATE KEY UPDATE tresc=baza.notatki_dnia.tresc";
constexpr const char* kIleSerii = "SELECT COUNT(*) FROM baza.serie WHERE id_uzytkownik=?";
// Sets written in bulk: the triggers that keep the sets' counts and day
// volumes stand aside (db/migrations/0012), and the account's counts are
// made again from its sets once, after the last batch.
constexpr const char* kHurtem = "SET @sztanga_serie_hurtem = 1";
constexpr const char* kPoHurcie = "SET @sztanga_serie_hurtem = NULL";
constexpr const char* kPoliczSerieKonta =
    "INSERT INTO baza.serie_konta (id_uzytkownik, ile) SELECT ?, COUNT(*) FROM baza.serie WHERE id_uzytkownik=? "
    "ON DUPLICATE KEY UPDATE ile = VALUES(ile)";
constexpr const char* kUsunObjetosciDni = "DELETE FROM baza.objetosc_dni WHERE id_uzytkownik=?";
constexpr const char* kPoliczObjetosciDni =
    "INSERT INTO baza.objetosc_dni (id_uzytkownik, id_cwiczenia, data_t, objetosc) "
    "SELECT id_uzytkownik, id_cwiczenia, data_t, SUM(ciezar * powtorzenia) FROM baza.serie "
    "WHERE id_uzytkownik=? AND rodzaj <> 'rozgrzewka' GROUP BY id_uzytkownik, id_cwiczenia, data_t";
constexpr const char* kUsunNajlepsze = "DELETE FROM baza.najlepsze_serie WHERE id_uzytkownik=?";
constexpr const char* kDniZSeriami =
    "SELECT DISTINCT id_cwiczenia, data_t FROM baza.serie WHERE id_uzytkownik=?";

const char* slowoRodzaju(char r) {
    switch (r) {
        case 'w': return "rozgrzewka";
        case 'd': return "drop";
        case 'f': return "upadek";
        default: return "robocza";
    }
}

constexpr std::size_t kWPaczce = 5000;

}  // namespace

Zapisane zapisz(db::Baza& b, const std::string& id, const Wczytany& w, const http::Request& form, Podglad& p) {
    Zapisane z;
    // The bounds are counted again under the account's lock, so that the plan
    // adds and measurements of the same moment cannot push past them.
    AccountLock tx(b, id);
    p = policz(b, id, w, form);
    if (!p.bledy.empty()) return z;

    for (auto& n : p.nazwy) {
        if (n.znana || n.wybor != kNowe) continue;
        // Two names of the file that the catalogue holds as one become one exercise.
        db::Result jest = b.query(kZnajdz, {db::text(n.cel), db::text(id)});
        if (jest.next()) {
            n.id = jest.int64(0);
            continue;
        }
        const WlasneCwiczenie* zKopii = nullptr;
        for (const auto& c : w.wlasne)
            if (c.nazwa == n.zPliku) zKopii = &c;
        db::Result ins = b.query(kNoweCwiczenie, {db::text(zKopii ? zKopii->opis : std::string()), db::text(n.rodzaj),
                                                  db::text(n.cel), db::text(zKopii ? zKopii->zdjecie : std::string()),
                                                  db::text(id)});
        n.id = static_cast<std::int64_t>(ins.insertId());
        ++z.cwiczen;
    }

    // The sets of a day go in when the account has none that day and the
    // import adds the day's record, or the file has no record of that day
    // (warm-ups alone): so a second import adds nothing.  They are numbered
    // again per exercise and day (two names of the file may be one
    // exercise), within the account's bound.
    using Dzien = std::pair<std::int64_t, std::string>;
    std::set<Dzien> dodaneDni, dniPliku, dniZSeriami;
    for (const auto& [nazwa, r] : p.rekordy) dodaneDni.insert({p.nazwy[nazwa].id, r->dzien});
    if (!w.serie.empty() || !w.notatki.empty()) {
        for (const Rekord& r : w.rekordy) dniPliku.insert({p.nazwy[r.cwiczenie].id, r.dzien});
        db::Result r = b.query(kDniZSeriami, {db::text(id)});
        while (r.next()) dniZSeriami.insert({r.int64(0), r.text(1)});
    }
    const auto doZapisu = [&](std::size_t cwiczenie, const std::string& dzien) {
        const NazwaPliku& n = p.nazwy[cwiczenie];
        if (n.wybor == kPomin || !n.id) return false;
        const Dzien d{n.id, dzien};
        return !dniZSeriami.count(d) && (dodaneDni.count(d) || !dniPliku.count(d));
    };
    std::map<std::pair<std::int64_t, std::string>, std::int32_t> kolejne;
    std::vector<std::pair<const SeriaPliku*, std::int32_t>> serie;
    for (const SeriaPliku& x : w.serie) {
        const NazwaPliku& n = p.nazwy[x.cwiczenie];
        if (!doZapisu(x.cwiczenie, x.dzien)) continue;
        std::int32_t& k = kolejne[{n.id, x.dzien}];
        if (k >= kSeriiDniaZPliku) continue;
        serie.push_back({&x, ++k});
    }
    if (!serie.empty()) {
        db::Result r = b.query(kIleSerii, {db::text(id)});
        const std::int64_t jest = r.next() ? r.int64(0) : 0;
        if (jest + static_cast<std::int64_t>(serie.size()) > kLimitSeriiKonta) {
            p.bledy.push_back("Po imporcie konto miałoby ponad " + std::to_string(kLimitSeriiKonta) +
                              " zapisanych serii; nic nie zapisano.");
            return Zapisane{};
        }
    }

    std::string paczka;
    const auto wyslijRekordy = [&] {
        paczka.push_back(']');
        db::Result r = b.query(kRekordy, {db::text(id), db::text(paczka)});
        z.rekordow += r.affectedRows();
        paczka.clear();
    };
    std::size_t wPaczce = 0;
    for (const auto& [nazwa, r] : p.rekordy) {
        paczka += paczka.empty() ? "[[" : ",[";
        paczka += std::to_string(p.nazwy[nazwa].id) + ",\"" + r->dzien + "\",\"" + zKropka(r->ciezar) + "\"," +
                  std::to_string(r->powtorzenia) + ',' + std::to_string(r->serie) + ']';
        if (++wPaczce == kWPaczce) wyslijRekordy(), wPaczce = 0;
    }
    if (!paczka.empty()) wyslijRekordy();

    wPaczce = 0;
    const auto wyslijSerie = [&] {
        paczka.push_back(']');
        db::Result r = b.query(kSerie, {db::text(id), db::text(paczka)});
        z.serii += r.affectedRows();
        paczka.clear();
    };
    if (!serie.empty()) b.query(kHurtem);
    for (const auto& [x, kolejnosc] : serie) {
        paczka += paczka.empty() ? "[[" : ",[";
        paczka += std::to_string(p.nazwy[x->cwiczenie].id) + ",\"" + x->dzien + "\"," + std::to_string(kolejnosc) + ',' +
                  std::to_string(x->powtorzenia) + ',' + std::to_string(x->setne) + ",\"" + slowoRodzaju(x->rodzaj) +
                  "\"," + (x->rpe ? std::to_string(x->rpe) : std::string("null")) + ',' +
                  (x->czas >= 0 ? std::to_string(x->czas) : std::string("null")) + ']';
        if (++wPaczce == kWPaczce) wyslijSerie(), wPaczce = 0;
    }
    if (!paczka.empty()) wyslijSerie();
    if (!serie.empty()) {
        b.query(kPoHurcie);
        b.query(kPoliczSerieKonta, {db::text(id), db::text(id)});
        b.query(kUsunObjetosciDni, {db::text(id)});
        b.query(kPoliczObjetosciDni, {db::text(id)});
        b.query(kUsunNajlepsze, {db::text(id)});
    }
    wPaczce = 0;
    const auto wyslijNotatki = [&] {
        paczka.push_back(']');
        db::Result r = b.query(kNotatki, {db::text(id), db::text(paczka)});
        z.notatek += r.affectedRows();
        paczka.clear();
    };
    for (const NotatkaPliku& x : w.notatki) {
        const NazwaPliku& n = p.nazwy[x.cwiczenie];
        if (!doZapisu(x.cwiczenie, x.dzien)) continue;
        paczka += paczka.empty() ? "[[" : ",[";
        paczka += std::to_string(n.id) + ",\"" + x.dzien + "\",";
        base::appendJsonString(paczka, x.tresc);
        paczka += ']';
        if (++wPaczce == kWPaczce) wyslijNotatki(), wPaczce = 0;
    }
    if (!paczka.empty()) wyslijNotatki();

    wPaczce = 0;
    const auto wyslijPomiary = [&] {
        paczka.push_back(']');
        db::Result r = b.query(kPomiary, {db::text(id), db::text(paczka)});
        z.pomiarow += r.affectedRows();
        paczka.clear();
    };
    for (const Pomiar* m : p.pomiary) {
        paczka += paczka.empty() ? "[[\"" : ",[\"";
        paczka += m->dzien + "\",";
        base::appendJsonString(paczka, m->nazwa);
        paczka += ",\"" + zKropka(m->wymiar) + "\"]";
        if (++wPaczce == kWPaczce) wyslijPomiary(), wPaczce = 0;
    }
    if (!paczka.empty()) wyslijPomiary();

    std::set<std::string> dotkniete;  // exercises whose history or plan row the import adds
    for (const auto& [nazwa, pp] : p.plan) {
        db::Result r = b.query(kPlan, {db::integer(p.nazwy[nazwa].id), db::text(id), db::integer(pp->powtorzenia),
                                       db::text(zKropka(pp->ciezar)), db::integer(pp->serie),
                                       db::integer(pp->ostatniWzrost)});
        z.planu += r.affectedRows();
        dotkniete.insert(p.nazwy[nazwa].cel);
    }
    for (const auto& [nazwa, r] : p.rekordy) dotkniete.insert(p.nazwy[nazwa].cel);
    if (!dotkniete.empty() && b.query(kMaPlan, {db::text(id)}).next())
        for (const auto& n : dotkniete)
            b.query(kZnacznik, {db::text(id), db::text(id), db::text(id), db::text(n), db::text(id)});
    // The choices for names the catalogue lacks, proposed again next time (a
    // name created as an own exercise is found by itself).
    for (const auto& n : p.nazwy) {
        if (n.znana || n.zKopii || n.wybor == kNowe || n.zPliku.size() > 255) continue;
        b.query(kPrzypisanie, {db::text(id), db::text(n.zPliku), db::integer(n.wybor == kPomin ? 0 : n.id)});
    }
    if (w.ustawienia) {
        const Ustawienia& u = *w.ustawienia;
        b.query(kUstawienia, {db::text(id), db::text(zKropka(u.ciezar_dodaj)), db::integer(u.powtorzenie_dodaj),
                              db::integer(u.co_ile_ciezar), db::integer(u.co_ile_powtorzenie),
                              db::text(u.rodzaj_treningu)});
        z.ustawienia = true;
    }
    tx.commit();
    return z;
}

}  // namespace sztanga::wymiana
