#pragma once
// What every handler reaches: the global templates, the session table, the
// database connector, the console and the clock.  One App is built in main
// (or by a test) and outlives every request.
#include <chrono>
#include <functional>
#include <string>

#include "base/console.h"
#include "db/baza.h"
#include "tmpl/tmpl.h"

namespace sztanga {

class Sesje;

// The six page templates parsed at start-up, each executed by "Index".
struct Templates {
    tmpl::Set tmpl2;  // planowanieTreningu.html
    tmpl::Set tmpl3;  // cwiczenie.html
    tmpl::Set tmpl4;  // wyniki.html
    tmpl::Set tmpl5;  // wymiary.html
    tmpl::Set tmpl6;  // dodajcwiczenie.html
    tmpl::Set tmpl;   // koszyk.html

    // Parses them in that order from the working directory; throws
    // tmpl::LoadError for the first that cannot be read or parsed.
    static Templates load();
};

using Clock = std::function<std::chrono::system_clock::time_point()>;

struct App {
    const Templates& templates;
    Sesje& sesje;
    db::Connector& db;
    base::Console& console;
    Clock now = [] { return std::chrono::system_clock::now(); };
    std::chrono::seconds sessionLifetime{7200};

    // Today's date in the server's local time zone, "2006-01-02".
    std::string today() const;
};

}  // namespace sztanga
