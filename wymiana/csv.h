#pragma once
// Comma-separated text (RFC 4180): fields split by a separator, records by
// CRLF or LF, a field in double quotes may hold separators, quotes ("") and
// line breaks.  Reading is strict about quotes, since a quote out of place
// means every later field would be misread; writing quotes only what needs it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sztanga::wymiana {

// Fields of one record at most: a file of nothing but separators would
// otherwise cost a string per byte.
inline constexpr std::size_t kNajwiecejPol = 256;

class CzytnikCsv {
public:
    CzytnikCsv(std::string_view tekst, char separator) : t_(tekst), sep_(separator) {}

    // The next record's fields; false at the end of the text.  Empty lines
    // are passed over.  Broken quoting, or a record of more than
    // kNajwiecejPol fields, sets `blad` (a Polish message with the line) and
    // returns false.
    bool nastepny(std::vector<std::string>& pola, std::string& blad);
    // The line (from 1) on which the record last returned begins.
    std::size_t linia() const { return poczatek_; }
    // The last record stopped at kNajwiecejPol fields.
    bool zaDuzoPol() const { return zaDuzo_; }

private:
    std::string_view t_;
    char sep_;
    std::size_t pos_ = 0;
    std::size_t linia_ = 1;
    std::size_t poczatek_ = 0;
    bool zaDuzo_ = false;
};

// The line (from 1) of the first byte that is not UTF-8, or 0 when the whole
// text is UTF-8.
std::size_t liniaZlegoUtf8(std::string_view tekst);

// A text cell that a spreadsheet would take for a formula (it begins with
// '=', '+', '-', '@', a tab or CR) gets a leading apostrophe, so that it
// shows as text; so does one that begins with apostrophes before such a
// character, so that reading takes exactly one off again.
std::string oslonaFormuly(std::string_view komorka);
// The cell as it was before oslonaFormuly.
std::string_view bezOslony(std::string_view komorka);

// Appends one field, quoted when it holds the separator, a quote, CR or LF.
void dopiszPole(std::string& out, std::string_view pole, char separator = ',');
// Appends fields joined by the separator and ends the record with CRLF.
void dopiszWiersz(std::string& out, const std::vector<std::string>& pola, char separator = ',');

}  // namespace sztanga::wymiana
