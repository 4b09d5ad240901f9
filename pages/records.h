/*
 * Holds the plain records that carry page data and, below them, one tmpl::Describe specialisation
 * per record that pairs each member with the name a template uses. Handlers fill a record, and the
 * template layer reads it through that description rather than through the struct itself. The two
 * halves are kept in step by hand: a member added to a struct stays unknown to templates until its
 * Describe lists it, and a changed name string must be changed in the templates too.
 */
#pragma once
// The records handed to page templates.  Field names are the templates' names.
// Weights and measurements are the text of the page ("62", "62,5": see
// pages/dziesietna.h), set from a Dziesietna by zPrzecinkiem.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "pages/dziesietna.h"
#include "tmpl/value.h"

namespace sztanga {

struct Plan {
    std::int64_t Serie = 0;
    std::int64_t Powtorzenia = 0;
    std::string Nazwa;
    // Starts as the text zPrzecinkiem writes for zero, so a record whose weight is not set still
    // shows a number.
    std::string Ciezar = "0";
    std::string Opis;
    std::string data_t;  // invisible to templates
};

// The member has the same name as its element type, so the type is written sztanga::Plan;
// unqualified, the name would change its meaning inside the struct. The same holds for Wyniki in
// ww.
struct Plan_rodzaj {
    std::vector<sztanga::Plan> Plan;
    std::string Rodzaj_treningu;
};

struct Cwiczenie {
    std::string Opis;
    std::string Rodzaj;
    std::string Nazwa;
    std::string Zdjecie;
};

struct Wyniki {
    std::string Ciezar_rzecz = "0";
    std::string Ciezar_cel = "0";
    std::string Nazwa;
    std::string Data_t;
};

struct ww {
    std::vector<sztanga::Wyniki> Wyniki;
    std::string Nazwa;
    std::int64_t NumerCwiczenia = 0;
    std::int64_t Ilosc_cwiczen = 0;
};

struct Uzytkownicy {
    std::string Url;
    std::string Login;
    std::string Haslo;
};

struct Wymiary {
    std::string Wymiar = "0";
    std::string Nazwa;
    std::string Data;
};

struct komunikat {
    std::string Opis;
};

// The marker record of the access-denied and message pages.
inline Plan zakladka() {
    // Everything but Opis keeps its default, so the record also carries zero counts and the weight
    // "0".
    Plan p;
    p.Opis = "zakładka";
    return p;
}

}  // namespace sztanga

// The specialisations stand outside sztanga because they belong to the namespace tmpl, and they
// must be visible before any code instantiates Describe for these types. Keeping them beside the
// structs gives that to whoever includes the header.
template <>
struct tmpl::Describe<sztanga::Plan> {
    using T = sztanga::Plan;
    // data_t is listed through hidden rather than left out: the description still names the
    // member, but templates cannot see it.
    static constexpr auto fields =
        std::make_tuple(field("Serie", &T::Serie), field("Powtorzenia", &T::Powtorzenia), field("Nazwa", &T::Nazwa),
                        field("Ciezar", &T::Ciezar), field("Opis", &T::Opis), hidden("data_t", &T::data_t));
};
// Describes only the outer record; the elements of the vector rely on Plan's own description
// above.
template <>
struct tmpl::Describe<sztanga::Plan_rodzaj> {
    using T = sztanga::Plan_rodzaj;
    static constexpr auto fields = std::make_tuple(field("Plan", &T::Plan), field("Rodzaj_treningu", &T::Rodzaj_treningu));
};
template <>
struct tmpl::Describe<sztanga::Cwiczenie> {
    using T = sztanga::Cwiczenie;
    static constexpr auto fields = std::make_tuple(field("Opis", &T::Opis), field("Rodzaj", &T::Rodzaj),
                                                   field("Nazwa", &T::Nazwa), field("Zdjecie", &T::Zdjecie));
};
template <>
struct tmpl::Describe<sztanga::Wyniki> {
    using T = sztanga::Wyniki;
    static constexpr auto fields = std::make_tuple(field("Ciezar_rzecz", &T::Ciezar_rzecz), field("Ciezar_cel", &T::Ciezar_cel),
                                                   field("Nazwa", &T::Nazwa), field("Data_t", &T::Data_t));
};
template <>
struct tmpl::Describe<sztanga::ww> {
    using T = sztanga::ww;
    static constexpr auto fields = std::make_tuple(field("Wyniki", &T::Wyniki), field("Nazwa", &T::Nazwa),
                                                   field("NumerCwiczenia", &T::NumerCwiczenia),
                                                   field("Ilosc_cwiczen", &T::Ilosc_cwiczen));
};
template <>
struct tmpl::Describe<sztanga::Uzytkownicy> {
    using T = sztanga::Uzytkownicy;
    static constexpr auto fields =
        std::make_tuple(field("Url", &T::Url), field("Login", &T::Login), field("Haslo", &T::Haslo));
};
template <>
struct tmpl::Describe<sztanga::Wymiary> {
    using T = sztanga::Wymiary;
    static constexpr auto fields =
        std::make_tuple(field("Wymiar", &T::Wymiar), field("Nazwa", &T::Nazwa), field("Data", &T::Data));
};
template <>
struct tmpl::Describe<sztanga::komunikat> {
    using T = sztanga::komunikat;
    static constexpr auto fields = std::make_tuple(field("Opis", &T::Opis));
};
