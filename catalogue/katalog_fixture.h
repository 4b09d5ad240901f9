#pragma once
// Shared fixture of the catalogue tests: a database with the owner of the
// shared catalogue (id 1), the users "ala" and "ola", and readers for the
// description page and the own-exercise page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "http/http.h"
#include "tests/support/handler_test.h"

namespace sztanga::test {

inline Lines posortowane(Lines v) {
    std::sort(v.begin(), v.end());
    return v;
}

// The text an HTML-escaped attribute or text node stands for.
inline std::string odHtml(const std::string& s) {
    static const std::pair<const char*, const char*> encje[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&#34;", "\""}, {"&quot;", "\""}, {"&#39;", "'"}, {"&#43;", "+"}, {"&amp;", "&"}};
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        bool found = false;
        if (s[i] == '&') {
            for (const auto& [e, c] : encje) {
                if (s.compare(i, std::char_traits<char>::length(e), e) == 0) {
                    out += c;
                    i += std::char_traits<char>::length(e);
                    found = true;
                    break;
                }
            }
        }
        if (!found) out += s[i++];
    }
    return out;
}

// The name a link "/cwiczenie/?Nazwa=..." carries, as the server decodes it.
inline std::string nazwaZLinku(const std::string& href) {
    std::string target = odHtml(href);
    auto q = target.find('?');
    if (q == std::string::npos) return "<brak zapytania>";
    for (const auto& [k, v] : http::parseQuery(std::string_view(target).substr(q + 1))) {
        if (k == "Nazwa") return v;
    }
    return "<brak Nazwa>";
}

// One exercise as the description page shows it, unescaped.
struct Pokazane {
    std::string nazwa, rodzaj, zdjecie, alt, opis;
    bool operator==(const Pokazane&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Pokazane& p) {
    return o << "{" << p.nazwa << " | " << p.rodzaj << " | " << p.zdjecie << " | " << p.alt << " | " << p.opis << "}";
}

inline std::vector<Pokazane> opisy(const std::string& body) {
    static const std::regex re(
        R"re(<article class="cwiczenie">\s*<h2>([^<]*)</h2>\s*<p class="rodzaj">Partia mięśni: <strong>([^<]*)</strong></p>\s*(?:<img class="zdjecie" src="([^"]*)" alt="([^"]*)"[^>]*>)?\s*<p class="opis">([^<]*)</p>\s*</article>)re");
    std::vector<Pokazane> out;
    for (std::sregex_iterator it(body.begin(), body.end(), re), end; it != end; ++it) {
        out.push_back({odHtml((*it)[1]), odHtml((*it)[2]), odHtml((*it)[3]), odHtml((*it)[4]), odHtml((*it)[5])});
    }
    return out;
}

inline bool jestOpisem(const std::string& body) {
    return body.find("<h1>Opis ćwiczenia</h1>") != std::string::npos && body.ends_with("</html>\n");
}
inline bool bezCwiczenia(const std::string& body) {
    return body.find("Nie ma w katalogu ćwiczenia o takiej nazwie.") != std::string::npos;
}

// One row of the own-exercise list: the link's target and the name the
// delete form posts (after the row's edit link); the delete button asks first.
struct Wlasne {
    std::string link, nazwaUsun;
};
inline std::vector<Wlasne> wlasneWiersze(const std::string& body) {
    static const std::regex re(
        R"re(<li>\s*<a href="([^"]*)">[^<]*</a>\s*(?:<span class="akcje-wlasnego">\s*<a class="przycisk drugorzedny" href="[^"]*" aria-label="[^"]*">Edytuj</a>\s*)?<form method="post" action="/usuncwiczenie/">\s*<input type="hidden" name="NazwaUsun" value="([^"]*)">\s*<button type="submit" class="niebezpieczny" aria-label="[^"]*" data-potwierdz="[^"]+">Usuń</button>)re");
    std::vector<Wlasne> out;
    for (std::sregex_iterator it(body.begin(), body.end(), re), end; it != end; ++it) {
        out.push_back({(*it)[1], odHtml((*it)[2])});
    }
    return out;
}
// The names of the own-exercise list, in page order.
inline Lines wlasne(const std::string& body) {
    Lines out;
    for (const auto& w : wlasneWiersze(body)) out.push_back(w.nazwaUsun);
    return out;
}
inline bool jestStronaWlasnych(const std::string& body) {
    return body.find("<h1>Moje ćwiczenia</h1>") != std::string::npos &&
           body.find(R"(<form method="post" action="/dodajcwiczenie/">)") != std::string::npos &&
           body.ends_with("</html>\n");
}
inline bool bezWlasnych(const std::string& body) {
    return body.find("Nie masz jeszcze własnych ćwiczeń.") != std::string::npos;
}

// Besides "ala", the user "ola" (not logged in).
class Katalog : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        if (IsSkipped()) return;
        ola = t->createUser("ola");
    }

    // The catalogue as "nazwa opis rodzaj zdjecie uzytkownik" rows, by id.
    static Rows katalog() {
        return sql("SELECT nazwa, opis, rodzaj, zdjecie, uzytkownik FROM baza.cwiczenie ORDER BY id_cwiczenie");
    }
    // The names a user owns, in the order the own-exercise statement returns them.
    static Lines nazwyWlasne(std::int64_t user) {
        Lines out;
        for (auto& row : sql("select nazwa from baza.cwiczenie where uzytkownik=?", {db::integer(user)})) {
            out.push_back(row.at(0));
        }
        return out;
    }

    std::int64_t ola = 0;
};

}  // namespace sztanga::test
