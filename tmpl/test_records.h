/*
 * Declares sample records and the Describe specialisations through which typeOf builds their field
 * tables, so that tests can reach members by name.
 */
#pragma once
// Small records for the engine's own tests.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "tmpl/tmpl.h"

namespace tmpltest {

struct Row {
    std::int64_t Serie = 0;
    std::string Nazwa;
    std::string sekret;  // hidden
};

// Between them the members cover integers, a flag, text, a nested record, and lists of records,
// texts and integers.
struct Page {
    std::string Tytul;
    std::vector<Row> Wiersze;
    std::vector<std::string> Slowa;
    std::vector<std::int64_t> Liczby;
    bool Flaga = false;
    std::int64_t Ile = 0;
    Row Glowny;
};

// A record without a field named "sekret" at all.
struct Other {
    std::string Nazwa;
};

}  // namespace tmpltest

// Must be visible before typeOf<Row>() is first instantiated.
template <>
struct tmpl::Describe<tmpltest::Row> {
    using T = tmpltest::Row;
    // findField returns nullptr for "sekret" here, just as it does for Other, which lists no such
    // field.
    static constexpr auto fields =
        std::make_tuple(field("Serie", &T::Serie), field("Nazwa", &T::Nazwa), hidden("sekret", &T::sekret));
};
template <>
struct tmpl::Describe<tmpltest::Page> {
    using T = tmpltest::Page;
    static constexpr auto fields =
        std::make_tuple(field("Tytul", &T::Tytul), field("Wiersze", &T::Wiersze), field("Slowa", &T::Slowa),
                        field("Liczby", &T::Liczby), field("Flaga", &T::Flaga), field("Ile", &T::Ile),
                        field("Glowny", &T::Glowny));
};
template <>
struct tmpl::Describe<tmpltest::Other> {
    using T = tmpltest::Other;
    static constexpr auto fields = std::make_tuple(field("Nazwa", &T::Nazwa));
};
