#pragma once
// What an exercise's weight means: a load, nothing at all (every workout at
// 0 kg: push-ups, planks), or a machine's help that lifts part of the body
// ("Assisted Pull Up"), where less is progress.
#include <string_view>

namespace sztanga {

enum class Obciazenie { Ciezar, Bez, Pomoc };

// True for a name of an assisted exercise, in English or Polish, whatever
// the case: "Assisted Pull Up", "Dip (Assisted)", "Podciąganie wspomagane",
// "Podciąganie z gumą", "Pompki z asystą".
bool wspomagane(std::string_view nazwa);

// The meaning of the weights of `nazwa`, whose heaviest workout is `najwiekszy` kg.
Obciazenie obciazenie(std::string_view nazwa, double najwiekszy);

}  // namespace sztanga
