#pragma once
// The own-exercise page, shown after an add and after a deletion.
#include <string>

#include "db/baza.h"
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

// Lists the names of the exercises owned by `idUzytkownik` into `lista` (the
// caller holds the result until it returns) and renders "Index" of tmpl6 with
// one Plan per row, only Nazwa filled.  A failing statement or row abandons
// the request before anything is written.
void stronaWlasnychCwiczen(App& app, http::Response& w, db::Baza& b, const std::string& idUzytkownik,
                           db::Result& lista);

}  // namespace sztanga
