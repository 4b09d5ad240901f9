/*
 * Puts the progression settings into one Polish sentence, the weight part first and the
 * repetitions after a semicolon, both taking their interval wording from one helper.
 */
#include "training/zasada.h"

#include "training/polskie.h"

namespace sztanga {

namespace {

// "co 3 treningi", "po każdym treningu"; a negative interval counts like its magnitude.
std::string coIle(std::int64_t n) {
    // Has to come before the comparison with 1, so that -1 also reads "po każdym treningu".
    if (n < 0) n = -n;
    if (n == 1) return "po każdym treningu";
    return "co " + std::to_string(n) + " " + odmiana(n, "trening", "treningi", "treningów");
}

}  // namespace

std::string zasadaSlowami(Dziesietna ciezarDodaj, std::int64_t powtorzenieDodaj, std::int64_t coIleCiezar,
                          std::int64_t coIlePowtorzenie) {
    std::string out;
    // A zero step or a zero interval each mean no change.
    if (ciezarDodaj == Dziesietna{} || coIleCiezar == 0) {
        out = "ciężar nie rośnie";
    } else {
        // The sign only picks the verb and the magnitude is printed: -250 hundredths every 3
        // workouts gives "ciężar maleje o 2,5 kg co 3 treningi".
        const Dziesietna krok{ciezarDodaj.setne < 0 ? -ciezarDodaj.setne : ciezarDodaj.setne};
        out = std::string(ciezarDodaj > Dziesietna{} ? "ciężar rośnie o " : "ciężar maleje o ") + zPrzecinkiem(krok) +
              " kg " + coIle(coIleCiezar);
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
