// The catalogue pages behind the access gate: an unknown visitor gets the
// access-denied page only, and no statement runs.
#include "catalogue/katalog_fixture.h"

namespace sztanga::test {
namespace {

using Dostep = Katalog;

TEST_F(Dostep, UnknownVisitorGetsOnlyTheAccessDeniedPageAndNoStatementRuns) {
    t->addExercise("Przysiad", ala, "nogi", "opis", "/p.svg");
    t->addExercise("", ala, "nogi", "", "");
    const Rows przed = katalog();
    const std::string odmowa = deniedPage();
    const http::Pairs pola{{"Nazwa", "Przysiad"}, {"Rodzaj", "nogi"}, {"Opis", "x"}, {"Zdjecie", "/x.svg"},
                           {"NazwaUsun", "Przysiad"}};
    for (const char* target : {"/cwiczenie/", "/dodajcwiczenie/", "/usuncwiczenie/"}) {
        for (const std::string& c : {std::string(), std::string("logowanie="), std::string("logowanie=brak"),
                                     std::string("logowanie=2"), std::string("logowanie=") + std::string(64, 'f')}) {
            for (const char* method : {"GET", "POST"}) {
                SCOPED_TRACE(std::string(method) + " " + target + " cookie '" + c + "'");
                // The app's own connections only: other tests may use the
                // same database server meanwhile.
                const unsigned long przedPolaczenia = t->connector.connectionsMade();
                Reply r = t->call(method, target, method == std::string("POST") ? pola : http::Pairs{}, c);
                const unsigned long po = t->connector.connectionsMade();
                ASSERT_FALSE(r.abandoned) << r.error;
                EXPECT_EQ(r.status, 200);
                EXPECT_EQ(r.body, odmowa);
                EXPECT_EQ(r.lines, Lines{});
                EXPECT_EQ(po - przedPolaczenia, 0u) << "the handler connected to the database";
            }
        }
    }
    EXPECT_EQ(katalog(), przed);
}

}  // namespace
}  // namespace sztanga::test
