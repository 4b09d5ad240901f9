/*
 * Pins down reading, writing and rounding of decimals, with expected values given in hundredths so
 * that comparisons are exact. Tables of cases cover the plain reader and the two writers; single
 * checks cover the limits on places, the weight range and the rounding readers. Writing and
 * reading are also tied together by a round trip through both separators.
 */
#include "pages/dziesietna.h"

#include <gtest/gtest.h>

namespace sztanga {
namespace {

struct Przypadek {
    const char* tekst;
    std::optional<std::int64_t> setne;  // nothing: refused
};

TEST(Dziesietna, ReadsCommaOrDotAndRefusesEverythingElse) {
    // An empty {} in the second place means refusal, which is distinct from the value 0 expected
    // for "0". "62,500" passes where "62,125" fails because trailing zeros are dropped before
    // places are counted.
    const Przypadek przypadki[] = {
        {"62", 6200},      {"62,5", 6250},   {"62.5", 6250},   {"62,25", 6225}, {"0,05", 5},
        {",5", 50},        {"5.", 500},      {"062", 6200},    {"-2,5", -250},  {"+2.5", 250},
        {"62,50", 6250},   {"62,500", 6250}, {"0", 0},         {"2000", 200000},
        {"62,125", {}},    {"", {}},         {",", {}},        {"-", {}},       {" 62", {}},
        {"62 ", {}},       {"1e3", {}},      {"NaN", {}},      {"Infinity", {}}, {"inf", {}},
        {"6 2", {}},       {"1.000,5", {}},  {"62,5,0", {}},   {"0x10", {}},    {"62kg", {}},
        {"--1", {}},       {"99999999999999", {}},
    };
    for (const auto& p : przypadki) {
        const auto d = czytajDziesietna(p.tekst);
        EXPECT_EQ(d.has_value(), p.setne.has_value()) << '"' << p.tekst << '"';
        // The check above does not stop the test on a mismatch, so values are compared only when
        // both sides have one.
        if (d && p.setne) {
            EXPECT_EQ(d->setne, *p.setne) << '"' << p.tekst << '"';
        }
    }
}

TEST(Dziesietna, PlacesAndTheWeightRange) {
    EXPECT_EQ(czytajDziesietna("80,4", 1)->setne, 8040);
    EXPECT_FALSE(czytajDziesietna("80,45", 1));
    EXPECT_FALSE(czytajDziesietna("80,4", 0));
    // The dropped zero leaves no fraction, so even a limit of no places accepts this.
    EXPECT_EQ(czytajDziesietna("80,0", 0)->setne, 8000);

    EXPECT_EQ(czytajCiezar("0")->setne, 0);
    EXPECT_EQ(czytajCiezar("2000,00")->setne, 200000);
    // One hundredth above the upper bound, which itself is accepted.
    EXPECT_FALSE(czytajCiezar("2000,01"));
    EXPECT_FALSE(czytajCiezar("-0,5"));
    // Within the range, but refused for its third place rather than rounded.
    EXPECT_FALSE(czytajCiezar("62,555"));
}

// -50 and 5 are the telling cases: the first has a whole part of 0 and must keep its minus, the
// second needs the zero between separator and digit.
TEST(Dziesietna, WritesWholeNumbersAsBeforeAndFractionsPerPlace) {
    const struct {
        std::int64_t setne;
        const char* przecinek;
        const char* kropka;
    } przypadki[] = {
        {6200, "62", "62"},     {6250, "62,5", "62.5"}, {6225, "62,25", "62.25"},   {5, "0,05", "0.05"},
        {0, "0", "0"},          {-250, "-2,5", "-2.5"}, {-50, "-0,5", "-0.5"},      {200000, "2000", "2000"},
    };
    for (const auto& p : przypadki) {
        EXPECT_EQ(zPrzecinkiem({p.setne}), p.przecinek);
        EXPECT_EQ(zKropka({p.setne}), p.kropka);
    }
    // What is written reads back as the same value, with either separator.
    for (std::int64_t s : {0, 1, 10, 99, 100, 6250, 199999, -250}) {
        EXPECT_EQ(czytajDziesietna(zPrzecinkiem({s}))->setne, s);
        EXPECT_EQ(czytajDziesietna(zKropka({s}))->setne, s);
    }
}

TEST(Dziesietna, FilesOfOtherProgramsRoundToHundredths) {
    EXPECT_EQ(czytajZaokraglajac("61.234975")->setne, 6123);
    EXPECT_EQ(czytajZaokraglajac("61.235")->setne, 6124);
    // The rounded fraction reaches 100 hundredths and carries into the whole part.
    EXPECT_EQ(czytajZaokraglajac("99.995")->setne, 10000);
    // The magnitude 234 goes up to 235 before the minus is applied, so the half moves away from
    // zero.
    EXPECT_EQ(czytajZaokraglajac("-2.345")->setne, -235);
    EXPECT_EQ(czytajZaokraglajac("100")->setne, 10000);
    EXPECT_FALSE(czytajZaokraglajac("1e3"));
    EXPECT_FALSE(czytajZaokraglajac("abc"));

    // 1 lb is 0.45359237 kg exactly.
    EXPECT_EQ(zFuntow("135")->setne, 6123);     // 61.2349...
    EXPECT_EQ(zFuntow("225")->setne, 10206);    // 102.0583
    EXPECT_EQ(zFuntow("45")->setne, 2041);      // 20.4117
    // A fraction of a pound is converted before rounding: 2.5 lb is 1.13398 kg, hence 113.
    EXPECT_EQ(zFuntow("2.5")->setne, 113);      // 1.1340
    EXPECT_EQ(zFuntow("0")->setne, 0);
    EXPECT_EQ(zFuntow("1")->setne, 45);
    EXPECT_EQ(zFuntow("100000")->setne, 4535924);
    EXPECT_FALSE(zFuntow("lb"));
}

}  // namespace
}  // namespace sztanga
