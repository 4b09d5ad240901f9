#pragma once
// The progression rule in words, as the settings view shows it:
// "ciężar rośnie o 5 kg co 3 treningi; powtórzenia nie rosną".
#include <cstdint>
#include <string>

namespace sztanga {

std::string zasadaSlowami(std::int64_t ciezarDodaj, std::int64_t powtorzenieDodaj, std::int64_t coIleCiezar,
                          std::int64_t coIlePowtorzenie);

}  // namespace sztanga
