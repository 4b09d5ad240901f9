#pragma once
// The refusal message page ("odmowa.html"): written before the page it
// belongs to, with the whole message in its Opis.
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

}  // namespace sztanga
