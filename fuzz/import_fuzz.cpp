// The import's reader on any bytes: it answers a file or a message, never
// crashes, and what it answers keeps the log's ranges; and CSV that it reads
// is written back by the export's writer into text that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "wymiana/csv.h"
#include "wymiana/pola.h"
#include "wymiana/wczytaj.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sztanga::wymiana;
    const std::string_view t(reinterpret_cast<const char*>(data), size);

    auto v = wczytaj(t);
    if (auto* w = std::get_if<Wczytany>(&v)) {
        for (const auto& r : w->rekordy) {
            check(r.cwiczenie < w->nazwy.size());
            check(r.ciezar >= sztanga::kCiezarMin && r.ciezar <= sztanga::kCiezarMax && r.powtorzenia >= 0 && r.powtorzenia <= 1000);
            check(r.serie >= 0 && r.serie <= 1000);
            check(dzien(r.dzien).value_or("") == r.dzien);
        }
        for (const auto& p : w->plan) check(p.cwiczenie < w->nazwy.size());
        check(w->niezrozumiane.size() <= kPokazNiezrozumiane);
    } else {
        check(!std::get<BladPliku>(v).tekst.empty());
    }

    for (char sep : {',', ';'}) {
        CzytnikCsv r(t, sep);
        std::vector<std::vector<std::string>> wiersze;
        std::vector<std::string> pola;
        std::string blad;
        while (r.nastepny(pola, blad)) wiersze.push_back(pola);
        if (!blad.empty()) continue;
        std::string zapis;
        for (const auto& w : wiersze) dopiszWiersz(zapis, w, sep);
        CzytnikCsv znowu(zapis, sep);
        std::size_t i = 0;
        while (znowu.nastepny(pola, blad)) {
            // A record of one empty field is an empty line, which both pass over.
            while (i < wiersze.size() && wiersze[i].size() == 1 && wiersze[i][0].empty()) ++i;
            check(i < wiersze.size() && pola == wiersze[i]);
            ++i;
        }
        while (i < wiersze.size() && wiersze[i].size() == 1 && wiersze[i][0].empty()) ++i;
        check(blad.empty() && i == wiersze.size());
    }
    return 0;
}
