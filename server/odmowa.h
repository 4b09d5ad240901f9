#pragma once
// The refusal message page ("odmowa.html"): written before the page it
// belongs to, with the whole message in its Opis; and the whole page that
// stands in for one too large to build ("zbyt_duzo.html").
#include <string>

#include "pages/records.h"
#include "server/render.h"

namespace sztanga {

inline constexpr const char* kOdmowa = "odmowa.html";

inline void odmowa(http::Response& w, const std::string& tekst) {
    komunikat k;
    k.Opis = tekst;
    renderFile(w, kOdmowa, tmpl::value(k));
}

inline void zbytDuzo(http::Response& w, const std::string& tekst) {
    komunikat k;
    k.Opis = tekst;
    renderFile(w, "zbyt_duzo.html", tmpl::value(k));
}

}  // namespace sztanga
