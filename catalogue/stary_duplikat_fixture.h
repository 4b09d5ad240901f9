#pragma once
// Tests: a catalogue row as it could be stored before one owner held a name
// only once.  Such a later row of an owner's name keeps its own id in
// duplikat (the rule of the migration that brought the unique key).
#include <cstdint>
#include <string>

#include "db/baza.h"
#include "tests/support/harness.h"

namespace sztanga::test {

inline std::int64_t staryDuplikat(TestApp& t, const std::string& nazwa, std::int64_t owner,
                                  const std::string& rodzaj = "nogi", const std::string& opis = "",
                                  const std::string& zdjecie = "") {
    db::Baza b(t.connector);
    auto ins = b.query(
        "INSERT INTO baza.cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik, duplikat) VALUES (?, ?, ?, ?, ?, -1)",
        {db::text(nazwa), db::text(opis), db::text(rodzaj), db::text(zdjecie), db::integer(owner)});
    const auto id = static_cast<std::int64_t>(ins.insertId());
    b.query("UPDATE baza.cwiczenie SET duplikat=id_cwiczenie WHERE id_cwiczenie=?", {db::integer(id)});
    return id;
}

}  // namespace sztanga::test
