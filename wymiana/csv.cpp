/*
 * Reads CSV text record by record and writes records back with the same quoting rules. The reader
 * keeps its position and line number between calls, so a caller repeats the call until it returns
 * false. Separate helpers mark cells that a spreadsheet would take for a formula, and undo that
 * mark; neither the reader nor the writer applies them itself.
 */
#include "wymiana/csv.h"

#include <algorithm>

#include "base/utf8.h"

namespace sztanga::wymiana {

// False means either the end of the text or an error, and only an error writes to blad, which is
// not cleared here: the caller has to pass it empty to tell the two apart.
bool CzytnikCsv::nastepny(std::vector<std::string>& pola, std::string& blad) {
    pola.clear();
    // Empty lines between records.
    while (pos_ < t_.size() && (t_[pos_] == '\n' || t_[pos_] == '\r')) {
        if (t_[pos_] == '\n') ++linia_;
        ++pos_;
    }
    if (pos_ >= t_.size()) return false;
    // A quoted field may span lines, so the record's first line is kept apart from the running
    // count.
    poczatek_ = linia_;
    std::string pole;
    for (;;) {
        pole.clear();
        if (pos_ < t_.size() && t_[pos_] == '"') {
            const std::size_t otwarty = linia_;
            ++pos_;
            for (;;) {
                if (pos_ >= t_.size()) {
                    blad = "Cudzysłów otwarty w wierszu " + std::to_string(otwarty) + " nie został zamknięty.";
                    return false;
                }
                const char c = t_[pos_++];
                if (c == '"') {
                    // A doubled quote stands for one: "a""b" in the text gives a"b.
                    if (pos_ < t_.size() && t_[pos_] == '"') {
                        pole.push_back('"');
                        ++pos_;
                        continue;
                    }
                    break;
                }
                if (c == '\n') ++linia_;
                pole.push_back(c);
            }
            if (pos_ < t_.size() && t_[pos_] != sep_ && t_[pos_] != '\n' && t_[pos_] != '\r') {
                blad = "Wiersz " + std::to_string(linia_) + ": po zamykającym cudzysłowie stoi znak inny niż separator.";
                return false;
            }
        } else {
            while (pos_ < t_.size() && t_[pos_] != sep_ && t_[pos_] != '\n' && t_[pos_] != '\r') {
                if (t_[pos_] == '"') {
                    blad = "Wiersz " + std::to_string(linia_) + ": cudzysłów w środku pola, które nie jest ujęte w cudzysłowy.";
                    return false;
                }
                pole.push_back(t_[pos_++]);
            }
        }
        // Checked before the push, so a record of exactly kNajwiecejPol fields passes and the next
        // field is refused.
        if (pola.size() == kNajwiecejPol) {
            zaDuzo_ = true;
            blad = "Wiersz " + std::to_string(poczatek_) + ": ponad " + std::to_string(kNajwiecejPol) +
                   " pól w jednym wierszu; to nie jest eksport dziennika treningów.";
            return false;
        }
        pola.push_back(pole);
        if (pos_ < t_.size() && t_[pos_] == sep_) {
            ++pos_;
            // After a separator another field always follows, even at the end of the text: "a;"
            // with separator ; gives "a" and an empty field.
            continue;
        }
        // End of the record: CRLF, LF, a lone CR or the end of the text.
        if (pos_ < t_.size() && t_[pos_] == '\r') ++pos_;
        if (pos_ < t_.size() && t_[pos_] == '\n') {
            ++pos_;
            ++linia_;
        }
        return true;
    }
}

std::size_t liniaZlegoUtf8(std::string_view t) {
    const std::size_t zly = base::invalidUtf8At(t);
    if (zly == std::string_view::npos) return 0;
    return 1 + static_cast<std::size_t>(std::count(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(zly), '\n'));
}

namespace {

// Leading apostrophes are skipped so that a cell already starting with one before a formula is
// guarded too: '=1 becomes ''=1, and bezOslony gives back '=1.
bool wygladaNaFormule(std::string_view k) {
    std::size_t i = 0;
    while (i < k.size() && k[i] == '\'') ++i;
    if (i == k.size()) return false;
    const char c = k[i];
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

}  // namespace

std::string oslonaFormuly(std::string_view komorka) {
    if (!wygladaNaFormule(komorka)) return std::string(komorka);
    return "'" + std::string(komorka);
}

std::string_view bezOslony(std::string_view komorka) {
    // Takes off one apostrophe, and only before something formula-like, so 'abc keeps its own.
    if (komorka.size() > 1 && komorka[0] == '\'' && wygladaNaFormule(komorka.substr(1))) komorka.remove_prefix(1);
    return komorka;
}

void dopiszPole(std::string& out, std::string_view pole, char separator) {
    bool cytuj = false;
    for (char c : pole)
        if (c == separator || c == '"' || c == '\r' || c == '\n') cytuj = true;
    if (!cytuj) {
        out.append(pole);
        return;
    }
    out.push_back('"');
    for (char c : pole) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

void dopiszWiersz(std::string& out, const std::vector<std::string>& pola, char separator) {
    for (std::size_t i = 0; i < pola.size(); ++i) {
        if (i) out.push_back(separator);
        dopiszPole(out, pola[i], separator);
    }
    out.append("\r\n");
}

}  // namespace sztanga::wymiana
