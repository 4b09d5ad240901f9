#pragma once
// Reading an uploaded file in any format the import takes, recognised from
// its header row: Sztanga's own export (the log, plan and measurement CSVs,
// and the JSON backup), Strong (the current ';'-quoted form and the older
// one with a weight unit) and Hevy (kg or lbs).
#include <string_view>
#include <variant>

#include "wymiana/wczytany.h"

namespace sztanga::wymiana {

std::variant<Wczytany, BladPliku> wczytaj(std::string_view plik);

}  // namespace sztanga::wymiana
