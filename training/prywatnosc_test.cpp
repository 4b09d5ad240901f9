// Two users whose catalogues hold the same or look-alike names: each plans,
// logs, counts, compares and reads only the rows that user sees (the shared
// catalogue and the user's own), never the other's.
#include <algorithm>

#include "catalogue/stary_duplikat_fixture.h"
#include "training/trening_fixture.h"

namespace sztanga::test {
namespace {

struct Wiersz {
    std::int64_t owner;  // 0 stands for ala, -1 for ola, 1 for the shared catalogue
    std::string nazwa;
    std::string opis;
    std::string zdjecie;
};

struct Przypadek {
    const char* opis;
    std::vector<Wiersz> katalog;  // stored before names had to differ
    std::string nazwaAli, nazwaOli;  // the names each one plans and logs
    std::size_t planAli, planOli;    // plan rows each one gets: rows of the name the user sees
    std::string opisAli, opisOli;    // descriptions each one's description page shows, sorted, joined by "|"
};

void PrintTo(const Przypadek& c, std::ostream* os) { *os << c.opis; }

const std::string kSledzacy = "https://tracker.example/ola.gif";

std::vector<Przypadek> przypadki() {
    const Wiersz wspolny{1, "Przysiad ze sztangą", "Wspólny opis.", "/static/cwiczenia/przysiad.svg"};
    return {
        {"her own exercise of the shared name",
         {wspolny, {-1, "Przysiad ze sztangą", "Opis Oli.", kSledzacy}},
         "Przysiad ze sztangą", "Przysiad ze sztangą", 1, 2, "Wspólny opis.", "Opis Oli.|Wspólny opis."},
        {"her own look-alike of the shared name",
         {wspolny, {-1, "PRZYSIAD ZE SZTANGĄ   ", "Opis Oli.", kSledzacy}},
         "Przysiad ze sztangą", "PRZYSIAD ZE SZTANGĄ   ", 1, 2, "Wspólny opis.", "Opis Oli.|Wspólny opis."},
        {"both own one name", {{0, "Wiosłowanie hantlem", "Opis Ali.", ""}, {-1, "Wiosłowanie hantlem", "Opis Oli.", kSledzacy}},
         "Wiosłowanie hantlem", "Wiosłowanie hantlem", 1, 1, "Opis Ali.", "Opis Oli."},
        {"both own look-alikes", {{0, "Martwy ciąg", "Opis Ali.", ""}, {-1, "MARTWY CIĄG ", "Opis Oli.", kSledzacy}},
         "Martwy ciąg", "MARTWY CIĄG ", 1, 1, "Opis Ali.", "Opis Oli."},
        {"only she owns it", {wspolny, {-1, "Wykroki", "Opis Oli.", kSledzacy}},
         "Wykroki", "Wykroki", 0, 1, "", "Opis Oli."},
    };
}

class Prywatnosc : public Trening, public ::testing::WithParamInterface<Przypadek> {
protected:
    void SetUp() override {
        Trening::SetUp();
        if (IsSkipped()) return;
        ola = t->createUser("ola");
        olaCookie = t->sessionFor(ola);
    }
    std::int64_t wlasciciel(std::int64_t owner) const { return owner == 0 ? ala : owner == -1 ? ola : owner; }

    // The description texts of the description page, sorted, joined by "|".
    static std::string opisy(const std::string& body) {
        static const std::regex re(R"re(<p class="opis">([^<]*)</p>)re");
        std::vector<std::string> v = wszystkie(body, re);
        std::sort(v.begin(), v.end());
        std::string out;
        for (const auto& s : v) out += (out.empty() ? "" : "|") + s;
        return out;
    }

    std::int64_t ola = 0;
    std::string olaCookie;
};

// The workout counts the progression printed: the second of every four lines.
Lines liczby(const Lines& lines) {
    Lines out;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == "co_ile_powtorzenie") out.push_back(lines[i + 1]);
    }
    return out;
}

// Groups and results of the results page, from its console lines.
std::pair<std::size_t, std::size_t> grupyIWyniki(const Lines& lines) {
    const auto grupy = static_cast<std::size_t>(std::count(lines.begin(), lines.end(), "gegeg"));
    const auto cele = static_cast<std::size_t>(std::count(lines.begin(), lines.end(), "ciezar_cel"));
    return {grupy, (cele - grupy) / 2};
}

TEST_P(Prywatnosc, EachUserActsOnTheRowsThatUserSees) {
    const Przypadek& c = GetParam();
    for (const auto& w : c.katalog) t->addExercise(w.nazwa, wlasciciel(w.owner), "nogi", w.opis, w.zdjecie);

    struct Kto {
        const char* kto;
        std::int64_t id;
        std::string cookie;
        std::string nazwa;
        std::size_t plan;
        int dni;  // days of workouts logged
        std::string opisy;
    };
    const Kto oboje[] = {{"ala", ala, cookie, c.nazwaAli, c.planAli, 1, c.opisAli},
                         {"ola", ola, olaCookie, c.nazwaOli, c.planOli, 2, c.opisOli}};
    // Both plan, then log: ala once, ola on two days.
    for (const auto& k : oboje) {
        Reply r = t->call("POST", "/planer/", {{"Nazwa", k.nazwa}, {"Powtorzenia", "10"}, {"Ciezar", "60"}, {"Serie", "3"}},
                          k.cookie);
        ASSERT_FALSE(r.abandoned) << r.error;
    }
    for (int dzien = 1; dzien <= 2; ++dzien) {
        t->setToday(2019, 5, dzien);
        for (const auto& k : oboje) {
            if (dzien > k.dni) continue;
            Reply r = t->call("POST", "/wypisz/",
                              {{"Akcja", "zatwierdz"}, {"Nazwa", k.nazwa}, {"Powtorzenia", "10"}, {"Ciezar", "80"},
                               {"Serie", "3"}},
                              t->sessionFor(k.id));
            ASSERT_FALSE(r.abandoned) << r.error;
        }
    }

    for (const auto& k : oboje) {
        SCOPED_TRACE(k.kto);
        const std::string sesja = t->sessionFor(k.id);
        // Plan rows only of exercises the user sees, one per such row.
        Rows widoczne = sql("SELECT id_cwiczenie FROM baza.cwiczenie WHERE nazwa=? AND (uzytkownik=? OR uzytkownik=1) "
                            "ORDER BY id_cwiczenie",
                            {db::text(k.nazwa), db::integer(k.id)});
        Rows planowane = sql("SELECT id_cwiczenie FROM baza.trening_cel WHERE id_uzytkownik=? ORDER BY id_cwiczenie",
                             {db::integer(k.id)});
        EXPECT_EQ(planowane.size(), k.plan);
        EXPECT_EQ(planowane, widoczne);
        // One log row per plan row and day.
        EXPECT_EQ(log(k.id).size(), k.plan * k.dni);
        // The count of every plan row: the user's workouts of that name.
        Reply dziennik = t->call("GET", "/wypisz/", {}, sesja);
        ASSERT_FALSE(dziennik.abandoned) << dziennik.error;
        EXPECT_EQ(liczby(dziennik.lines), Lines(k.plan, std::to_string(k.plan * k.dni)));
        EXPECT_EQ(wierszePlanu(dziennik.body).size(), k.plan);
        // Results: a group per plan row, each holding the pairs of the user's rows.
        Reply wyniki = t->call("GET", "/wyniki/", {}, sesja);
        ASSERT_FALSE(wyniki.abandoned) << wyniki.error;
        EXPECT_EQ(grupyIWyniki(wyniki.lines), std::make_pair(k.plan, k.plan * k.plan * k.dni));
        // The description page: the rows the user sees, nobody else's text or picture.
        Reply opis = t->call("GET", "/cwiczenie/", {{"Nazwa", k.nazwa}}, sesja);
        ASSERT_FALSE(opis.abandoned) << opis.error;
        EXPECT_EQ(opisy(opis.body), k.opisy);
        if (k.id == ala) {
            EXPECT_EQ(opis.body.find(kSledzacy), std::string::npos);
            EXPECT_EQ(opis.body.find("Opis Oli."), std::string::npos);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Prywatnosc, ::testing::ValuesIn(przypadki()));

// 200 look-alikes of a shared name in another user's catalogue (stored before
// one owner could hold a name only once) cost the victim nothing: one plan row, one log row, one result.
TEST_F(Trening, LookAlikesOfAnotherUserMultiplyNothing) {
    const std::int64_t wspolny = t->addExercise("Przysiad ze sztangą", 1, "nogi");
    const std::int64_t ola = t->createUser("ola");
    for (int i = 0; i < 200; ++i) {
        const std::string spacje(i / 2 + 1, ' ');
        staryDuplikat(*t, (i % 2 ? "przysiad ze sztangą" : "PRZYSIAD ZE SZTANGĄ") + spacje, ola, "nogi", "",
                      kSledzacy);
    }
    post("/planer/", {{"Nazwa", "Przysiad ze sztangą"}, {"Powtorzenia", "10"}, {"Ciezar", "60"}, {"Serie", "3"}});
    post("/wypisz/", {{"Akcja", "zatwierdz"}, {"Nazwa", "Przysiad ze sztangą"}, {"Powtorzenia", "10"},
                      {"Ciezar", "80"}, {"Serie", "3"}});
    EXPECT_EQ(plan(ala), (Rows{{std::to_string(wspolny), "10", "60", "3", "0"}}));
    EXPECT_EQ(log(ala), (Rows{{std::to_string(wspolny), "10", "80", "3", "2019-05-01"}}));
    Reply wyniki = get("/wyniki/");
    EXPECT_EQ(wyniki.lines.back(), "[{[{80 60  2019-05-01}] Przysiad ze sztangą 1 0}]");
    EXPECT_EQ(get("/cwiczenie/", {{"Nazwa", "Przysiad ze sztangą"}}).body.find(kSledzacy), std::string::npos);
}

}  // namespace
}  // namespace sztanga::test
