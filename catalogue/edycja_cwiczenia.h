#pragma once
// "/edytujcwiczenie/": an own exercise fixed (name, kind, description,
// picture) or merged into another exercise the user sees.
#include <cstdint>
#include <string>
#include <vector>

#include "http/http.h"
#include "server/app.h"
#include "tmpl/value.h"

namespace sztanga {

struct EdycjaCwiczenia {
    bool Wlasne = false;  // an own exercise of that name was found
    std::int64_t Cwiczenie = 0;
    std::string Nazwa, Rodzaj, Opis, Zdjecie;
    std::int64_t Treningi = 0;
    std::string TreningiSlownie;       // "12 zapisanych treningów"
    std::vector<std::string> Inne;     // the other exercises the user sees, for the merge
    std::string Komunikat;
    bool Blad = false;
};

void edycjaCwiczenia(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga

template <>
struct tmpl::Describe<sztanga::EdycjaCwiczenia> {
    using T = sztanga::EdycjaCwiczenia;
    static constexpr auto fields = std::make_tuple(
        field("Wlasne", &T::Wlasne), field("Cwiczenie", &T::Cwiczenie), field("Nazwa", &T::Nazwa),
        field("Rodzaj", &T::Rodzaj), field("Opis", &T::Opis), field("Zdjecie", &T::Zdjecie),
        field("Treningi", &T::Treningi), field("TreningiSlownie", &T::TreningiSlownie), field("Inne", &T::Inne),
        field("Komunikat", &T::Komunikat), field("Blad", &T::Blad));
};
