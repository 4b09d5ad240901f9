/*
 * Turns HTML responses and table rows into plain strings that tests can compare directly. One
 * reader splits a response body into the pages it consists of and names each; the others run a
 * regular expression over the body and return one string per match. The Trening class writes
 * plans, settings and workouts straight into the tables, then reads them back in a fixed order. A
 * test typically prepares rows, sends a request with the current cookie, and checks both the
 * returned pages and the stored rows. Moving the clock replaces that cookie, so requests after it
 * must use the new one.
 */
#pragma once
// Shared fixture of the planner and workout log tests: a database with the
// shared catalogue owner (id 1) and the user "ala", and readers for the pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "pages/records.h"
#include "server/render.h"
#include "tests/support/handler_test.h"

namespace sztanga::test {

// The pages of a response in order: "brakdostepu", "komunikat",
// "komunikat3", "odmowa" (any message), "planer", "dziennik"; "niepelna" for
// a cut-off page.
inline std::vector<std::string> strony(std::string_view body) {
    // Built on the first call and kept for the whole run. Pages are recognised by comparing these
    // bytes with the front of the body, so a single differing space makes a page fall through to
    // the last branch.
    static const std::string brak = deniedPage();
    static const std::string kom = pageFile("komunikat.html");
    static const std::string kom3 = pageFile("komunikat3.html");
    // Renders the refusal with an empty message and keeps everything up to and including
    // "<strong>" (8 characters). What remains is the part before the message, so it matches
    // whatever the text says.
    static const std::string odm = [] {
        http::Response w;
        renderFile(w, "odmowa.html", tmpl::value(komunikat{}));
        return w.body.substr(0, w.body.find("<strong>") + 8);
    }();
    std::vector<std::string> out;
    while (!body.empty()) {
        // The closing tag is required as well, so a refusal cut off before it is not counted as
        // one. The 7 below is the length of "</div>" with its newline.
        if (body.starts_with(odm) && body.find("</div>\n") != std::string_view::npos) {
            out.push_back("odmowa");
            body.remove_prefix(body.find("</div>\n") + 7);
        } else if (body.starts_with(kom)) {
            out.push_back("komunikat");
            body.remove_prefix(kom.size());
        } else if (body.starts_with(kom3)) {
            out.push_back("komunikat3");
            body.remove_prefix(kom3.size());
        } else if (body.starts_with(brak)) {
            out.push_back("brakdostepu");
            body.remove_prefix(brak.size());
        } else {
            // Full pages vary with their data, so they are delimited by "</html>" and told apart
            // by their heading. Without that end the next page's start cannot be found, and
            // reading stops.
            auto end = body.find("</html>");
            if (end == std::string_view::npos) {
                out.push_back("niepelna");
                break;
            }
            std::string_view page = body.substr(0, end);
            if (page.find("<h1>Planowanie treningu</h1>") != std::string_view::npos) {
                out.push_back("planer");
            } else if (page.find("<h1>Dziennik treningowy</h1>") != std::string_view::npos) {
                out.push_back("dziennik");
            } else {
                // A complete page with neither heading; it still gets an entry, so an unexpected
                // page makes a comparison fail instead of vanishing.
                out.push_back("inna");
            }
            body.remove_prefix(end + 7);
            // The newline after "</html>" belongs to the page just read; left in place, it would
            // keep the next page from matching at the front.
            if (body.starts_with("\n")) body.remove_prefix(1);
        }
    }
    return out;
}

// Joins the capture groups of each match with single spaces and leaves out the whole match (group
// 0). Four groups "Przysiad", "10", "60", "3" give "Przysiad 10 60 3".
inline std::vector<std::string> wszystkie(const std::string& body, const std::regex& re) {
    std::vector<std::string> out;
    for (std::sregex_iterator it(body.begin(), body.end(), re), end; it != end; ++it) {
        std::string s;
        for (std::size_t i = 1; i < it->size(); ++i) s += (i > 1 ? " " : "") + (*it)[i].str();
        out.push_back(s);
    }
    return out;
}

// The exercise names offered by the planner page's select.
inline std::vector<std::string> oferowane(const std::string& body) {
    // The \1 demands that an option's text equal its value, so an entry whose label differs from
    // its value is not listed.
    static const std::regex re(R"re(<option value="([^"]*)">\1</option>)re");
    return wszystkie(body, re);
}

// The plan rows of the log page as "name repetitions weight sets", and the
// training types of its sections.
inline std::vector<std::string> wierszePlanu(const std::string& body) {
    // Numbers may have a minus and a decimal comma: "102,5" matches, "102.5" does not. A row in
    // another format is missing from the result without an error, so compare the whole list.
    static const std::regex re(
        R"re(<th scope="row"><a href="[^"]*">([^<]*)</a></th>\s*<td class="liczba">(-?\d+(?:,\d+)?)</td>\s*<td class="liczba">(-?\d+(?:,\d+)?)</td>\s*<td class="liczba">(-?\d+(?:,\d+)?)</td>)re");
    return wszystkie(body, re);
}
inline std::vector<std::string> rodzajeTreningu(const std::string& body) {
    static const std::regex re(R"re(<h2>Trening ([^<]*)</h2>)re");
    return wszystkie(body, re);
}

class Trening : public HandlerTest {
protected:
    // Moves the clock to noon of that day; the session moves along.
    void dzien(int year, int month, int day) {
        // The clock moves first so that the new session is made under the new day. The cookie is
        // always ala's.
        t->setToday(year, month, day);
        cookie = t->sessionFor(ala);
    }

    // An UPDATE, so the user must already have a row in baza.zmiany; otherwise nothing is stored
    // and no error shows.
    void ustawienia(std::int64_t user, int ciezarDodaj, int powtorzenieDodaj, int coIleCiezar, int coIlePowtorzenie,
                    const std::string& rodzaj = "FBW") {
        sql("UPDATE baza.zmiany SET ciezar_dodaj=?, powtorzenie_dodaj=?, co_ile_ciezar=?, co_ile_powtorzenie=?, "
            "rodzaj_treningu=? WHERE id_uzytkownik=?",
            {db::integer(ciezarDodaj), db::integer(powtorzenieDodaj), db::integer(coIleCiezar),
             db::integer(coIlePowtorzenie), db::text(rodzaj), db::integer(user)});
    }
    // Leaves ostatni_wzrost to the column's default, which the tests read back as 0.
    void doPlanu(std::int64_t cwiczenie, std::int64_t user, int powtorzenia, int ciezar, int serie) {
        sql("INSERT INTO baza.trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie) VALUES (?, ?, ?, ?, ?)",
            {db::integer(cwiczenie), db::integer(user), db::integer(powtorzenia), db::integer(ciezar),
             db::integer(serie)});
    }
    // `n` workouts of the exercise on n consecutive days from 2019-01-01.
    void treningi(std::int64_t cwiczenie, std::int64_t user, int n, int ciezar = 60) {
        // Day i is 2019-01-01 plus i, so n = 3 ends on 3 January. Each call starts from the same
        // date again.
        for (int i = 0; i < n; ++i) {
            sql("INSERT INTO baza.trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t) "
                "VALUES (?, ?, 10, ?, 3, DATE_ADD('2019-01-01', INTERVAL ? DAY))",
                {db::integer(cwiczenie), db::integer(user), db::integer(ciezar), db::integer(i)});
        }
    }
    // The user's plan as "id_cwiczenie powtorzenia ciezar serie ostatni_wzrost" rows.
    Rows plan(std::int64_t user) {
        // Sorted by exercise id, so tests can address rows by index.
        return sql("SELECT id_cwiczenie, powtorzenia, ciezar, serie, ostatni_wzrost FROM baza.trening_cel "
                   "WHERE id_uzytkownik=? ORDER BY id_cwiczenie",
                   {db::integer(user)});
    }
    Rows log(std::int64_t user) {
        return sql("SELECT id_cwiczenia, powtorzenia, ciezar, serie, data_t FROM baza.trening_rzeczywisty "
                   "WHERE id_uzytkownik=? ORDER BY data_t, id_cwiczenia",
                   {db::integer(user)});
    }
    Rows zmiany(std::int64_t user) {
        return sql("SELECT ciezar_dodaj, powtorzenie_dodaj, co_ile_ciezar, co_ile_powtorzenie, rodzaj_treningu "
                   "FROM baza.zmiany WHERE id_uzytkownik=?",
                   {db::integer(user)});
    }
};

}  // namespace sztanga::test
