#pragma once
// Days as the pages show them and as the forms and files give them: ISO
// "2026-12-22" inside, "22.12.2026" on a page.
#include <optional>
#include <string>
#include <string_view>

namespace sztanga {

// "2026-12-22" -> "22.12.2026"; any other text comes back unchanged.
std::string dataPolska(std::string_view iso);

// The real calendar day `rok`-`miesiac`-`dzien` written "2026-12-22", or
// nothing; the years are those a day of the database holds, 1000 to 9999.
std::optional<std::string> dataIso(int rok, int miesiac, int dzien);

// True for a real calendar day written "2026-12-22" (dataIso's years).
bool poprawnaData(std::string_view iso);

}  // namespace sztanga
