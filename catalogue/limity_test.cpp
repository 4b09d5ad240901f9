// The own-exercise quota: past it an add is refused like a refused insert.
#include "catalogue/katalog_fixture.h"
#include "catalogue/limity.h"

namespace sztanga::test {
namespace {

class Limity : public Katalog {};

TEST_F(Limity, OwnExercisesStopAtTheQuota) {
    sql("INSERT INTO baza.cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik) SELECT CONCAT('Moje ', seq), '', "
        "'nogi', '', ? FROM seq_1_to_" + std::to_string(kLimitWlasnychCwiczen - 1),
        {db::integer(ala)});
    Reply r = post("/dodajcwiczenie/", {{"Nazwa", "Ostatnie"}});
    EXPECT_EQ(r.lines.at(1), "<nil>");
    ASSERT_EQ(nazwyWlasne(ala).size(), static_cast<std::size_t>(kLimitWlasnychCwiczen));

    const std::string komunikat = "Nie dodano ćwiczenia — możesz mieć najwyżej 500 własnych ćwiczeń. Usuń te, których "
                                  "już nie używasz.";
    const Rows przed = katalog();
    r = post("/dodajcwiczenie/", {{"Nazwa", "Za dużo"}});
    ASSERT_FALSE(r.abandoned) << r.error;
    EXPECT_EQ(r.lines, (Lines{"<nil>", komunikat}));
    EXPECT_NE(r.body.find(komunikat), std::string::npos);
    EXPECT_TRUE(jestStronaWlasnych(r.body));
    EXPECT_EQ(wlasne(r.body).size(), static_cast<std::size_t>(kLimitWlasnychCwiczen));
    EXPECT_EQ(katalog(), przed);

    // Other users are not touched by ala's quota; a deletion makes room again.
    EXPECT_EQ(post("/dodajcwiczenie/", {{"Nazwa", "Za dużo"}}, t->sessionFor(ola)).lines.at(1), "<nil>");
    post("/usuncwiczenie/", {{"NazwaUsun", "Moje 1"}});
    EXPECT_EQ(post("/dodajcwiczenie/", {{"Nazwa", "Za dużo"}}).lines.at(1), "<nil>");
}

}  // namespace
}  // namespace sztanga::test
