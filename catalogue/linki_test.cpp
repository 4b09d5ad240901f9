// Links to the description page, from the own-exercise page, the planner and
// the log, carry the exercise name intact whatever characters it holds.
#include "catalogue/katalog_fixture.h"

namespace sztanga::test {
namespace {

// The targets of every link to the description page.
std::vector<std::string> linkiDoOpisu(const std::string& body) {
    static const std::regex re(R"re(<a href="(/cwiczenie/\?[^"]*)")re");
    std::vector<std::string> out;
    for (std::sregex_iterator it(body.begin(), body.end(), re), end; it != end; ++it) out.push_back((*it)[1]);
    return out;
}

using Linki = Katalog;

TEST_F(Linki, NameReachesTheDescriptionPageIntactFromEveryPage) {
    const std::vector<std::string> nazwy{"Wyciskanie & wiosłowanie #2",
                                         "Żółć + 50% = ?",
                                         "a=b&Nazwa=c",
                                         "  spacje  na   brzegach ",
                                         "ĄĆĘŁŃÓŚŹŻ ąćęłńóśźż/\\\"'<>"};
    for (const auto& n : nazwy) {
        std::int64_t id = t->addExercise(n, ala, "nogi", "Opis: " + n, "");
        sql("INSERT INTO baza.trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie) VALUES (?, ?, 8, 40, 3)",
            {db::integer(id), db::integer(ala)});
    }
    static const std::regex bezpiecznyLink(R"re(^/cwiczenie/\?Nazwa=(?:[A-Za-z0-9._~-]|%[0-9A-Fa-f]{2})*$)re");
    for (const char* strona : {"/dodajcwiczenie/", "/planer/", "/wypisz/"}) {
        SCOPED_TRACE(strona);
        const std::vector<std::string> linki = linkiDoOpisu(get(strona).body);
        std::vector<std::string> doNazw;
        for (const auto& href : linki) {
            SCOPED_TRACE(href);
            // The whole name sits percent-encoded in the one query value; no raw
            // space, '&', '#' or non-ASCII byte that a browser would cut or mangle.
            EXPECT_TRUE(std::regex_match(odHtml(href), bezpiecznyLink));
            doNazw.push_back(nazwaZLinku(href));
            // Following the link shows that exercise under exactly that name.
            Reply r = get(odHtml(href));
            ASSERT_FALSE(r.abandoned) << r.error;
            auto pokazane = opisy(r.body);
            ASSERT_EQ(pokazane.size(), 1u);
            EXPECT_EQ(pokazane[0].nazwa, doNazw.back());
            EXPECT_EQ(pokazane[0].opis, "Opis: " + doNazw.back());
        }
        std::sort(doNazw.begin(), doNazw.end());
        std::vector<std::string> oczekiwane = nazwy;
        std::sort(oczekiwane.begin(), oczekiwane.end());
        EXPECT_EQ(doNazw, oczekiwane);
    }
}

}  // namespace
}  // namespace sztanga::test
