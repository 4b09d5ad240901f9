// The kind the import offers for a new name: the words of common machine,
// cable and free-weight names, in English and Polish.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "wymiana/nazwy.h"

namespace sztanga::wymiana {
namespace {

// Many rows share a word but differ in kind, so one word alone cannot decide: "Leg Extension" is
// nogi, "Back Extension" plecy and "Triceps Extension" ramiona; "Upright Row" is barki but "Seated
// Cable Row" plecy; "Hanging Leg Raise" is brzuch although it names the leg. Since nogi is also
// the answer when nothing fits, a nogi row shows only that no other kind claims the name. A new
// word in the guess can therefore break rows of another kind.
TEST(ZgadnijRodzaj, MachineCableAndFreeWeightNames) {
    const std::vector<std::pair<const char*, const char*>> przypadki = {
        {"Leg Curl (Machine)", "nogi"},
        {"Lying Leg Curl (Machine)", "nogi"},
        {"Seated Leg Curl (Machine)", "nogi"},
        {"Leg Extension (Machine)", "nogi"},
        {"Leg Press (Machine)", "nogi"},
        {"Hip Abduction (Machine)", "nogi"},
        {"Hip Adduction (Machine)", "nogi"},
        {"Glute Kickback (Machine)", "nogi"},
        {"Seated Calf Raise", "nogi"},
        {"Squat (Barbell)", "nogi"},
        {"Chest Press (Machine)", "klatka"},
        {"Incline Chest Press (Machine)", "klatka"},
        {"Chest Fly (Machine)", "klatka"},
        {"Cable Fly Crossover", "klatka"},
        {"Butterfly (Pec Deck)", "klatka"},
        {"Bench Press (Barbell)", "klatka"},
        {"Shoulder Press (Machine)", "barki"},
        {"Lateral Raise (Cable)", "barki"},
        {"Lateral Raise (Dumbbell)", "barki"},
        {"Front Raise (Cable)", "barki"},
        {"Rear Delt Reverse Fly (Machine)", "barki"},
        {"Face Pull (Cable)", "barki"},
        {"Upright Row (Cable)", "barki"},
        {"Overhead Press (Barbell)", "barki"},
        {"Lat Pulldown (Cable)", "plecy"},
        {"Seated Cable Row - V Grip (Cable)", "plecy"},
        {"Back Extension (Machine)", "plecy"},
        {"Assisted Pull Up", "plecy"},
        {"Deadlift (Barbell)", "plecy"},
        {"Bicep Curl (Cable)", "ramiona"},
        {"Triceps Pushdown (Cable)", "ramiona"},
        {"Triceps Extension (Cable)", "ramiona"},
        {"Wrist Curl (Barbell)", "ramiona"},
        {"Cable Crunch", "brzuch"},
        {"Hanging Leg Raise", "brzuch"},
        {"Torso Rotation (Machine)", "brzuch"},
        {"Wiosłowanie na maszynie", "plecy"},
        {"Przysiad bułgarski", "nogi"},
    };
    // EXPECT_EQ goes on after a mismatch, so one run lists every row that a change broke, and the
    // streamed name tells which. The guess is a std::string, so the text is compared and not the
    // pointers.
    for (const auto& [nazwa, rodzaj] : przypadki) EXPECT_EQ(zgadnijRodzaj(nazwa), rodzaj) << nazwa;
}

}  // namespace
}  // namespace sztanga::wymiana
