// Polish weights and nouns, the estimated maximum and the rule in words.
#include <gtest/gtest.h>

#include "training/polskie.h"
#include "training/zasada.h"

namespace sztanga {
namespace {

TEST(Polskie, WeightsAndTheEstimatedMaximum) {
    struct Case {
        std::int64_t ciezar, powtorzenia;
        const char* maks;
    };
    for (const Case& c : std::vector<Case>{{85, 8, "107,5"},  // 107.67
                                           {80, 8, "101,5"},  // 101.33
                                           {90, 5, "105"},
                                           {100, 1, "103,5"},  // 103.33
                                           {100, 0, "100"},
                                           {0, 10, "0"},
                                           {61, 3, "67"}}) {  // 67.1
        EXPECT_EQ(kilogramy(maksEpley(c.ciezar, c.powtorzenia)), c.maks) << c.ciezar << " × " << c.powtorzenia;
    }
    EXPECT_EQ(objetosc(8, 85, 3), 2040);
}

TEST(Polskie, NumbersFromForms) {
    struct Case {
        const char* tekst;
        std::optional<std::int64_t> liczba, ciezar;
    };
    for (const Case& c : std::vector<Case>{{"8", 8, 8},
                                           {" 8 ", 8, 8},
                                           {"0", 0, 0},
                                           {"62,5", std::nullopt, 63},
                                           {"62.4", std::nullopt, 62},
                                           {".5", std::nullopt, 1},
                                           {"2000", std::nullopt, 2000},
                                           {"2001", std::nullopt, std::nullopt},
                                           {"-1", std::nullopt, std::nullopt},
                                           {"", std::nullopt, std::nullopt},
                                           {"1e3", std::nullopt, std::nullopt},
                                           {"1.2.3", std::nullopt, std::nullopt},
                                           {"nan", std::nullopt, std::nullopt},
                                           {"8 8", std::nullopt, std::nullopt},
                                           {"+8", std::nullopt, std::nullopt}}) {
        EXPECT_EQ(liczbaCalkowita(c.tekst, 0, 1000), c.liczba) << c.tekst;
        EXPECT_EQ(ciezarZFormularza(c.tekst, 2000), c.ciezar) << c.tekst;
    }
}

TEST(Polskie, CountedNouns) {
    for (auto [n, forma] : std::vector<std::pair<int, std::string>>{
             {1, "trening"}, {2, "treningi"}, {4, "treningi"}, {5, "treningów"}, {12, "treningów"}, {14, "treningów"},
             {22, "treningi"}, {25, "treningów"}, {0, "treningów"}, {102, "treningi"}, {112, "treningów"}})
        EXPECT_EQ(odmiana(n, "trening", "treningi", "treningów"), forma) << n;
}

TEST(Polskie, TheRuleInWords) {
    struct Case {
        std::int64_t ciezarDodaj, powtorzenieDodaj, coIleCiezar, coIlePowtorzenie;
        const char* slowa;
    };
    for (const Case& c : std::vector<Case>{
             {5, 0, 3, 0, "ciężar rośnie o 5 kg co 3 treningi; powtórzenia nie rosną"},
             {0, 0, 0, 0, "ciężar nie rośnie; powtórzenia nie rosną"},
             {5, 1, 0, 5, "ciężar nie rośnie; powtórzenia rosną o 1 co 5 treningów"},
             {2, 2, 1, -2, "ciężar rośnie o 2 kg po każdym treningu; powtórzenia rosną o 2 co 2 treningi"},
             {-5, -1, 4, 1, "ciężar maleje o 5 kg co 4 treningi; powtórzenia maleją o 1 po każdym treningu"},
             {5, 1, 3, 0, "ciężar rośnie o 5 kg co 3 treningi; powtórzenia nie rosną"},
         })
        EXPECT_EQ(zasadaSlowami(c.ciezarDodaj, c.powtorzenieDodaj, c.coIleCiezar, c.coIlePowtorzenie), c.slowa);
}

}  // namespace
}  // namespace sztanga
