#include "training/obciazenie.h"

#include <string>

namespace sztanga {

bool wspomagane(std::string_view nazwa) {
    std::string s(nazwa);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // "ą" is the same two bytes in any case but its capital.
    for (const char* slowo : {"assisted", "wspomagan", "z gumą", "z gumami", "z asystą", "z asysta", "z guma"}) {
        if (s.find(slowo) != std::string::npos) return true;
    }
    return false;
}

Obciazenie obciazenie(std::string_view nazwa, double najwiekszy) {
    if (wspomagane(nazwa)) return Obciazenie::Pomoc;
    return najwiekszy > 0 ? Obciazenie::Ciezar : Obciazenie::Bez;
}

}  // namespace sztanga
