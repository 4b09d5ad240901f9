#pragma once
// The JSON backup of the export page, read back.
#include <string_view>
#include <variant>

#include "wymiana/wczytany.h"

namespace sztanga::wymiana {

// `plik` starts with '{'.
std::variant<Wczytany, BladPliku> wczytajKopie(std::string_view plik);

}  // namespace sztanga::wymiana
