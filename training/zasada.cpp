/*
 * Puts the progression into one Polish sentence, the weight half first and the repetitions half
 * after "; ". A half whose step or interval is zero says that nothing grows.
 */
#include "training/zasada.h"

#include "training/polskie.h"

namespace sztanga {

namespace {

// "co 3 treningi", "po każdym treningu"; a negative interval counts like its magnitude.
std::string coIle(std::int64_t n) {
    // Done before the test for 1, so -1 also reads "po każdym treningu" and -3 "co 3 treningi".
    if (n < 0) n = -n;
    if (n == 1) return "po każdym treningu";
    return "co " + std::to_string(n) + " " + odmiana(n, "trening", "treningi", "treningów");
}

}  // namespace

std::string zasadaSlowami(std::int64_t ciezarDodaj, std::int64_t powtorzenieDodaj, std::int64_t coIleCiezar,
                          std::int64_t coIlePowtorzenie) {
    std::string out;
    if (ciezarDodaj == 0 || coIleCiezar == 0) {
        out = "ciężar nie rośnie";
    } else {
        // The verb carries the sign, so the number is printed without it: step -5 at interval 3
        // gives "ciężar maleje o 5 kg co 3 treningi".
        const std::int64_t krok = ciezarDodaj < 0 ? -ciezarDodaj : ciezarDodaj;
        out = std::string(ciezarDodaj > 0 ? "ciężar rośnie o " : "ciężar maleje o ") + std::to_string(krok) + " kg " +
              coIle(coIleCiezar);
    }
    out += "; ";
    if (powtorzenieDodaj == 0 || coIlePowtorzenie == 0) {
        out += "powtórzenia nie rosną";
    } else {
        const std::int64_t krok = powtorzenieDodaj < 0 ? -powtorzenieDodaj : powtorzenieDodaj;
        out += std::string(powtorzenieDodaj > 0 ? "powtórzenia rosną o " : "powtórzenia maleją o ") +
               std::to_string(krok) + " " + coIle(coIlePowtorzenie);
    }
    return out;
}

}  // namespace sztanga
