#pragma once
// Names of other logs' exercises: the shared catalogue's Polish name of a
// common English one, and a first guess of the kind of an exercise that the
// import is to create.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sztanga::wymiana {

// "Squat (Barbell)" -> "Przysiad ze sztangą"; case does not matter.
std::optional<std::string> polskaNazwa(std::string_view angielska);
// Every pair of the table (tests check them against the shared catalogue).
const std::vector<std::pair<const char*, const char*>>& tablicaNazw();

// "nogi", "plecy", "klatka", "barki", "ramiona" or "brzuch" from words of
// the name (English or Polish); "nogi" when nothing fits.
std::string zgadnijRodzaj(std::string_view nazwa);

}  // namespace sztanga::wymiana
