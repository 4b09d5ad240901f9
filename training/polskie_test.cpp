// Polish weights and nouns, the estimated maximum and the rule in words.
#include <gtest/gtest.h>

#include "training/polskie.h"
#include "training/zasada.h"

namespace sztanga {
namespace {

// The expected maxima are the halves nearest to the exact values: 85 kg for 8 repetitions gives
// 107.67, doubled 215.33, rounded 215, halved 107.5. Zero repetitions give back the weight itself.
TEST(Polskie, WeightsAndTheEstimatedMaximum) {
    struct Case {
        std::int64_t setne, powtorzenia;  // the weight in hundredths of a kilogram
        const char* maks;
    };
    for (const Case& c : std::vector<Case>{{8500, 8, "107,5"},  // 107.67
                                           {8000, 8, "101,5"},  // 101.33
                                           {9000, 5, "105"},
                                           {10000, 1, "103,5"},  // 103.33
                                           {10000, 0, "100"},
                                           {0, 10, "0"},
                                           {6100, 3, "67"},     // 67.1
                                           {6250, 5, "73"},     // 72.92
                                           {6125, 8, "77,5"}}) {  // 77.58
        EXPECT_EQ(kilogramy(maksEpley({c.setne}, c.powtorzenia)), c.maks) << c.setne << " × " << c.powtorzenia;
    }
    EXPECT_EQ(objetosc(8, Dziesietna::zCalych(85), 3), Dziesietna::zCalych(2040));
    EXPECT_EQ(zPrzecinkiem(objetosc(8, {6250}, 3)), "1500");
    // 5 × 6125 × 3 is 91875 hundredths. Both decimals must survive here, which kilogramy with its
    // single decimal could not show.
    EXPECT_EQ(zPrzecinkiem(objetosc(5, {6125}, 3)), "918,75");
}

TEST(Polskie, NumbersFromForms) {
    struct Case {
        const char* tekst;
        std::optional<std::int64_t> liczba, ciezar;  // the weight in hundredths
    };
    // Each text goes through both readers because they accept different things. "62,5" is a weight
    // but no whole number, and "+8" is refused as a whole number because only a digit or a minus
    // may lead. "2000" is the largest weight accepted, yet fails as a whole number because of the
    // limit of 1000 passed below.
    for (const Case& c : std::vector<Case>{{"8", 8, 800},
                                           {" 8 ", 8, 800},
                                           {"0", 0, 0},
                                           {"62,5", std::nullopt, 6250},
                                           {"62.4", std::nullopt, 6240},
                                           {" 62,25\t", std::nullopt, 6225},
                                           {".5", std::nullopt, 50},
                                           {"62,125", std::nullopt, std::nullopt},
                                           {"2000", std::nullopt, 200000},
                                           {"2001", std::nullopt, std::nullopt},
                                           {"-1", std::nullopt, std::nullopt},
                                           {"", std::nullopt, std::nullopt},
                                           {"1e3", std::nullopt, std::nullopt},
                                           {"1.2.3", std::nullopt, std::nullopt},
                                           {"nan", std::nullopt, std::nullopt},
                                           {"8 8", std::nullopt, std::nullopt},
                                           {"+8", std::nullopt, 800}}) {
        EXPECT_EQ(liczbaCalkowita(c.tekst, 0, 1000), c.liczba) << c.tekst;
        const auto ciezar = ciezarZFormularza(c.tekst);
        // Reducing the weight to its hundredths lets a refusal and a value be compared in one
        // expectation; the explicit optional gives both branches a common type.
        EXPECT_EQ(ciezar ? std::optional<std::int64_t>(ciezar->setne) : std::nullopt, c.ciezar) << c.tekst;
    }
}

TEST(Polskie, CountedNouns) {
    // 12, 14 and 112 check the exception for the teens, while 22 and 102 end in 2 outside it. The
    // expected form is a std::string, so text is compared and not pointers.
    for (auto [n, forma] : std::vector<std::pair<int, std::string>>{
             {1, "trening"}, {2, "treningi"}, {4, "treningi"}, {5, "treningów"}, {12, "treningów"}, {14, "treningów"},
             {22, "treningi"}, {25, "treningów"}, {0, "treningów"}, {102, "treningi"}, {112, "treningów"}})
        EXPECT_EQ(odmiana(n, "trening", "treningi", "treningów"), forma) << n;
}

TEST(Polskie, TheRuleInWords) {
    struct Case {
        std::int64_t ciezarDodaj, powtorzenieDodaj, coIleCiezar, coIlePowtorzenie;  // the step in hundredths
        const char* slowa;
    };
    // A step counts only with a nonzero interval: in the third row 5 kg with interval 0 reads as
    // no rise. Interval 1 becomes "po każdym treningu", and -2 reads like 2, in line with
    // osiagaProg, which treats a negative interval like its magnitude. A negative step changes the
    // verb and loses its sign.
    for (const Case& c : std::vector<Case>{
             {500, 0, 3, 0, "ciężar rośnie o 5 kg co 3 treningi; powtórzenia nie rosną"},
             {0, 0, 0, 0, "ciężar nie rośnie; powtórzenia nie rosną"},
             {500, 1, 0, 5, "ciężar nie rośnie; powtórzenia rosną o 1 co 5 treningów"},
             {200, 2, 1, -2, "ciężar rośnie o 2 kg po każdym treningu; powtórzenia rosną o 2 co 2 treningi"},
             {-500, -1, 4, 1, "ciężar maleje o 5 kg co 4 treningi; powtórzenia maleją o 1 po każdym treningu"},
             {500, 1, 3, 0, "ciężar rośnie o 5 kg co 3 treningi; powtórzenia nie rosną"},
             {250, 0, 3, 0, "ciężar rośnie o 2,5 kg co 3 treningi; powtórzenia nie rosną"},
             {-125, 0, 1, 0, "ciężar maleje o 1,25 kg po każdym treningu; powtórzenia nie rosną"},
         })
        EXPECT_EQ(zasadaSlowami({c.ciezarDodaj}, c.powtorzenieDodaj, c.coIleCiezar, c.coIlePowtorzenie), c.slowa);
}

}  // namespace
}  // namespace sztanga
