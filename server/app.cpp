/*
 * Loads the page templates once, to be shared by later requests, and gives the current date as
 * text.
 */
#include "server/app.h"

#include <ctime>

#include "server/render.h"

namespace sztanga {

Templates Templates::load() {
    Templates t;
    t.tmpl2 = tmpl::Set::parseFile("planowanieTreningu.html", kUklad);
    t.tmpl3 = tmpl::Set::parseFile("cwiczenie.html", kUklad);
    t.tmpl4 = tmpl::Set::parseFile("wyniki.html", kUklad);
    t.tmpl5 = tmpl::Set::parseFile("wymiary.html", kUklad);
    t.tmpl6 = tmpl::Set::parseFile("dodajcwiczenie.html", kUklad);
    t.tmpl = tmpl::Set::parseFile("koszyk.html", kUklad);
    return t;
}

// Follows the App's replaceable clock, so a test can fix the date; localtime_r fills a local tm,
// which keeps concurrent requests apart.
std::string App::today() const {
    std::time_t t = std::chrono::system_clock::to_time_t(now());
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

}  // namespace sztanga
