// "/cel/": changes the target repetitions, weight and sets of one plan row in
// place (the row and its history stay), then shows the log page with a
// message before it.  Only a POST changes anything; other methods show the
// form, filled with the current target.  The row is named by its
// exercise, among the catalogue rows that the user sees; the count at which
// it last rose stays, so the change brings no extra rise.
//
// Beside the original pages: none of its own output is fixed for
// compatibility; the log page after it is "/wypisz/"'s, with that page's
// fixed lines.
#include "training/cel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pages/dziesietna_bazy.h"
#include "server/render.h"
#include "server/sesje.h"
#include "training/lista_planu.h"
#include "training/polskie.h"
#include "training/zakresy.h"

namespace sztanga {

// The message before the log page.
struct KomunikatCelu {
    std::string Tekst;
    bool Blad = false;
};

// The form of one plan row's target.
struct FormularzCelu {
    std::string Nazwa;
    bool WPlanie = false;
    std::int64_t Powtorzenia = 0;
    std::string Ciezar = "0";  // "62,5"
    std::int64_t Serie = 0;
};

}  // namespace sztanga

template <>
struct tmpl::Describe<sztanga::KomunikatCelu> {
    using T = sztanga::KomunikatCelu;
    static constexpr auto fields = std::make_tuple(field("Tekst", &T::Tekst), field("Blad", &T::Blad));
};
template <>
struct tmpl::Describe<sztanga::FormularzCelu> {
    using T = sztanga::FormularzCelu;
    static constexpr auto fields =
        std::make_tuple(field("Nazwa", &T::Nazwa), field("WPlanie", &T::WPlanie), field("Powtorzenia", &T::Powtorzenia),
                        field("Ciezar", &T::Ciezar), field("Serie", &T::Serie));
};

namespace sztanga {

namespace {

constexpr const char* kWPlanie =
    "SELECT COUNT(*) FROM baza.trening_cel AS a, baza.cwiczenie AS b WHERE a.id_cwiczenie=b.id_cwiczenie AND "
    "a.id_uzytkownik=? AND b.nazwa=? AND (b.uzytkownik=? OR b.uzytkownik=1)";
constexpr const char* kCel =
    "SELECT a.powtorzenia, a.ciezar, a.serie FROM baza.trening_cel AS a, baza.cwiczenie AS b WHERE "
    "a.id_cwiczenie=b.id_cwiczenie AND a.id_uzytkownik=? AND b.nazwa=? AND (b.uzytkownik=? OR b.uzytkownik=1)";
constexpr const char* kZmienCel =
    "UPDATE baza.trening_cel AS a, baza.cwiczenie AS b SET a.powtorzenia=?, a.ciezar=?, a.serie=? WHERE "
    "a.id_cwiczenie=b.id_cwiczenie AND a.id_uzytkownik=? AND b.nazwa=? AND (b.uzytkownik=? OR b.uzytkownik=1)";

KomunikatCelu zmien(db::Baza& b, http::Request& r, const std::string& id) {
    const std::string nazwa = r.formValue("Nazwa");
    {
        db::Result ile = b.query(kWPlanie, {db::text(id), db::text(nazwa), db::text(id)});
        if (!ile.next() || ile.int64(0) == 0)
            return {"Ćwiczenia „" + nazwa + "” nie ma w Twoim planie — nic nie zmieniono.", true};
    }
    const auto powtorzenia =
        liczbaCalkowita(r.formValue("Powtorzenia"), 0, static_cast<std::int64_t>(kZakresPowtorzen.doWlacznie));
    const auto ciezar = ciezarZFormularza(r.formValue("Ciezar"));
    const auto serie = liczbaCalkowita(r.formValue("Serie"), 0, static_cast<std::int64_t>(kZakresSerii.doWlacznie));
    if (!powtorzenia) return {"Powtórzenia muszą być liczbą całkowitą od 0 do 1000 — cel się nie zmienił.", true};
    if (!ciezar)
        return {"Ciężar musi być liczbą od 0 do 2000 kg z najwyżej dwoma miejscami po przecinku — cel się nie zmienił.",
                true};
    if (!serie) return {"Serie muszą być liczbą całkowitą od 0 do 1000 — cel się nie zmienił.", true};
    b.query(kZmienCel, {db::integer(*powtorzenia), db::text(zKropka(*ciezar)), db::integer(*serie), db::text(id),
                        db::text(nazwa), db::text(id)});
    return {"Nowy cel: " + nazwa + " — " + std::to_string(*powtorzenia) + " × " + zPrzecinkiem(*ciezar) + " kg × " +
                std::to_string(*serie) + ". Historia ćwiczenia została bez zmian.",
            false};
}

}  // namespace

void zmianaCelu(App& app, http::Response& w, http::Request& r) {
    if (brakDostepu(app, w, r)) return;
    db::Baza b(app.db);
    const std::string id = getCookie(app, w, r);
    if (r.method != "POST") {
        FormularzCelu z;
        z.Nazwa = r.formValue("Nazwa");
        db::Result cel = b.query(kCel, {db::text(id), db::text(z.Nazwa), db::text(id)});
        if (cel.next()) {
            z.WPlanie = true;
            z.Powtorzenia = cel.int64(0);
            z.Ciezar = zPrzecinkiem(dziesietna(cel, 1));
            z.Serie = cel.int64(2);
        }
        renderFile(w, "cel.html", tmpl::value(z));
        return;
    }
    renderFile(w, "cel_komunikat.html", tmpl::value(zmien(b, r, id)));
    renderIndex(w, app.templates.tmpl, tmpl::value(listaPlanu(b, id)));
}

}  // namespace sztanga
