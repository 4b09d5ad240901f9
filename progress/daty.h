#pragma once
// Dates as pages show them.
#include <string>
#include <string_view>

namespace sztanga {

// "2026-12-22" -> "22.12.2026"; any other text stays as it is.
inline std::string dzienPolski(std::string_view iso) {
    auto cyfry = [&](std::size_t od, std::size_t ile) {
        for (std::size_t i = od; i < od + ile; ++i)
            if (iso[i] < '0' || iso[i] > '9') return false;
        return true;
    };
    if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-' || !cyfry(0, 4) || !cyfry(5, 2) || !cyfry(8, 2))
        return std::string(iso);
    std::string out;
    out.append(iso.substr(8, 2)).push_back('.');
    out.append(iso.substr(5, 2)).push_back('.');
    out.append(iso.substr(0, 4));
    return out;
}

}  // namespace sztanga
