#pragma once
// The progression rule in words, as the settings view shows it:
// "ciężar rośnie o 2,5 kg co 3 treningi; powtórzenia nie rosną".
#include <cstdint>
#include <string>

#include "pages/dziesietna.h"

namespace sztanga {

std::string zasadaSlowami(Dziesietna ciezarDodaj, std::int64_t powtorzenieDodaj, std::int64_t coIleCiezar,
                          std::int64_t coIlePowtorzenie);

}  // namespace sztanga
