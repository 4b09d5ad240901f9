// The plan quota: past it the planner adds nothing and says why.
#include "training/limity.h"
#include "training/trening_fixture.h"

namespace sztanga::test {
namespace {

TEST_F(Trening, PlanRowsStopAtTheQuota) {
    sql("INSERT INTO baza.cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik) SELECT CONCAT('Ćw ', seq), '', 'nogi', "
        "'', 1 FROM seq_1_to_" + std::to_string(kLimitPlanu + 1));
    sql("INSERT INTO baza.trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie) "
        "SELECT id_cwiczenie, ?, 10, 60, 3 FROM baza.cwiczenie WHERE nazwa <> ? ORDER BY id_cwiczenie LIMIT " +
            std::to_string(kLimitPlanu),
        {db::integer(ala), db::text("Ćw " + std::to_string(kLimitPlanu + 1))});
    const http::Pairs form{{"Nazwa", "Ćw " + std::to_string(kLimitPlanu + 1)}, {"Powtorzenia", "10"},
                           {"Ciezar", "60"}, {"Serie", "3"}};
    Reply r = post("/planer/", form);
    ASSERT_FALSE(r.abandoned) << r.error;
    EXPECT_EQ(strony(r.body), (std::vector<std::string>{"odmowa", "planer"}));
    EXPECT_NE(r.body.find("plan może mieć najwyżej 200 ćwiczeń"), std::string::npos);
    EXPECT_EQ(r.lines.back(), "jeszcze nie");  // and no "jjjjj"
    EXPECT_EQ(plan(ala).size(), static_cast<std::size_t>(kLimitPlanu));

    // One row removed in the log makes room for one.
    post("/wypisz/", {{"Akcja", "usun"}, {"Nazwa", "Ćw 1"}});
    r = post("/planer/", form);
    EXPECT_EQ(r.lines.back(), "jjjjj");
    EXPECT_EQ(plan(ala).size(), static_cast<std::size_t>(kLimitPlanu));
}

}  // namespace
}  // namespace sztanga::test
