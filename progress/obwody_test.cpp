// The waist and hips history: the user's own rows, newest first, dates in
// Polish form; the weight stays on the measurements page.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/handler_test.h"

namespace sztanga::test {
namespace {

// Adds a second user and helpers that write measurements directly and read them back from the
// rendered page, so the tests compare what a visitor sees with rows whose dates they chose.
class Obwody : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it is checked here before
        // the database is used.
        if (IsSkipped()) return;
        ola = t->createUser("ola");
    }
    void pomiar(std::int64_t kto, int wymiar, const char* nazwa, const char* data) {
        sql("INSERT INTO wymiary (id_uzytkownik, wymiar, nazwa, data) VALUES (?, ?, ?, ?)",
            {db::integer(kto), db::integer(wymiar), db::text(nazwa), db::text(data)});
    }
    // Rows of the table with that id, as "date value".
    static std::vector<std::string> wiersze(const std::string& body, const std::string& id) {
        std::vector<std::string> out;
        auto od = body.find("<table id=\"" + id + "\"");
        // A missing table gives the same empty list as a table without rows.
        if (od == std::string::npos) return out;
        auto dokad = body.find("</table>", od);
        // Group 2 is the date shown and group 3 the value; group 1, the ISO date, is matched but
        // not returned. Only whole numbers match, so a measurement such as "81,5" would be left
        // out of the list.
        static const std::regex w(R"re(<time datetime="([0-9-]+)">([0-9.]+)</time></td><td class="liczba">(-?\d+)<)re");
        // Cut at the first closing tag, so rows of the other table stay out. The piece needs a
        // name because the regex iterator keeps pointing into it.
        const std::string t = body.substr(od, dokad - od);
        for (std::sregex_iterator it(t.begin(), t.end(), w), end; it != end; ++it)
            out.push_back((*it)[2].str() + " " + (*it)[3].str());
        return out;
    }
    std::int64_t ola = 0;
};

TEST_F(Obwody, OwnWaistAndHipsNewestFirst) {
    // Inserted out of date order, so neither insertion order nor ascending order would pass.
    pomiar(ala, 90, "talia", "2026-03-01");
    pomiar(ala, 88, "talia", "2026-05-01");
    pomiar(ala, 89, "talia", "2026-04-01");
    pomiar(ala, 100, "biodra", "2026-03-01");
    pomiar(ala, 80, "waga", "2026-03-01");
    // Later than any row of ala, so a leak between users would show at the top of her table.
    pomiar(ola, 70, "talia", "2026-06-01");
    pomiar(ola, 95, "biodra", "2026-06-01");

    for (const char* method : {"GET", "POST"}) {
        Reply r = t->call(method, "/obwody/", {{"talia", "1"}}, cookie);
        ASSERT_FALSE(r.abandoned) << r.error;
        EXPECT_EQ(wiersze(r.body, "talia"), (std::vector<std::string>{"01.05.2026 88", "01.04.2026 89", "01.03.2026 90"}));
        EXPECT_EQ(wiersze(r.body, "biodra"), (std::vector<std::string>{"01.03.2026 100"}));
        EXPECT_EQ(r.body.find(">80<"), std::string::npos);  // the weight is not here
        EXPECT_TRUE(r.lines.empty());
    }
    // All seven rows inserted above remain, and no more, although both requests carried a "talia"
    // field.
    EXPECT_EQ(sqlValue("SELECT COUNT(*) FROM wymiary"), "7");

    Reply o = t->call("GET", "/obwody/", {}, t->sessionFor(ola));
    EXPECT_EQ(wiersze(o.body, "talia"), (std::vector<std::string>{"01.06.2026 70"}));
    EXPECT_EQ(wiersze(o.body, "biodra"), (std::vector<std::string>{"01.06.2026 95"}));
}

TEST_F(Obwody, EmptyHistoryAndVisitors) {
    Reply r = get("/obwody/");
    EXPECT_TRUE(r.body.find("Brak zapisanych pomiarów talii.") != std::string::npos);
    EXPECT_TRUE(r.body.find("Brak zapisanych pomiarów bioder.") != std::string::npos);
    // Called without a session, so brakDostepu ends the request before the history is queried.
    EXPECT_TRUE(t->call("GET", "/obwody/").body.find("id=\"brak-dostepu-tytul\"") != std::string::npos);
}

}  // namespace
}  // namespace sztanga::test
