#pragma once
// The JSON backup of the export page, read back.
#include <string_view>
#include <variant>

#include "dane/wczytany.h"

namespace sztanga::dane {

// `plik` starts with '{'.
std::variant<Wczytany, BladPliku> wczytajKopie(std::string_view plik);

}  // namespace sztanga::dane
