/*
 * Carries the exercise list from the query to the page: the handler fills one CwiczenieZHistoria
 * per name, with its texts already formatted, collects them in WszystkieCwiczenia and hands that
 * to the template "wszystkie.html". The Describe specialisations at the end pair each member with
 * its name for the template code.
 */
#pragma once
// "/wszystkie/": every exercise the user has a history of, in the plan or not.
#include <cstdint>
#include <string>
#include <vector>

#include "http/http.h"
#include "server/app.h"
#include "tmpl/value.h"

namespace sztanga {

struct CwiczenieZHistoria {
    std::string Nazwa;
    std::int64_t Ile = 0;      // recorded workouts
    std::string Treningi;      // "12 treningów"
    std::string Ostatnio;      // "30.12.2026"
    std::string Najlepszy;     // "100 kg", "20 powtórzeń", "pomoc 15 kg"
    bool WPlanie = false;
};

struct WszystkieCwiczenia {
    std::vector<CwiczenieZHistoria> Cwiczenia;
};

void wszystkieCwiczenia(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga

template <>
struct tmpl::Describe<sztanga::CwiczenieZHistoria> {
    using T = sztanga::CwiczenieZHistoria;
    // A member added to the struct needs its own entry here, or it has no described name.
    static constexpr auto fields =
        std::make_tuple(field("Nazwa", &T::Nazwa), field("Ile", &T::Ile), field("Treningi", &T::Treningi),
                        field("Ostatnio", &T::Ostatnio), field("Najlepszy", &T::Najlepszy),
                        field("WPlanie", &T::WPlanie));
};
template <>
struct tmpl::Describe<sztanga::WszystkieCwiczenia> {
    using T = sztanga::WszystkieCwiczenia;
    static constexpr auto fields = std::make_tuple(field("Cwiczenia", &T::Cwiczenia));
};
