/*
 * Checks the form of a save's key, claims it for a user and trims old ones; the claim is decided
 * by the insert itself, not by a lookup before it.
 */
#include "training/klucz_zapisu.h"

namespace sztanga {

bool poprawnyKlucz(std::string_view klucz) {
    if (klucz.size() < 8 || klucz.size() > 64) return false;
    for (char c : klucz)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

bool zajmijKlucz(db::Baza& b, const std::string& id, std::string_view klucz) {
    db::Result r;
    return b.insertUnlessDuplicate("INSERT INTO baza.klucze_zapisow (id_uzytkownik, klucz) VALUES (?, ?)",
                                   {db::text(id), db::text(klucz)}, r);
}

void przytnijKlucze(db::Baza& b, const std::string& id) {
    db::Result n = b.query("SELECT COUNT(*) FROM baza.klucze_zapisow WHERE id_uzytkownik = ?", {db::text(id)});
    const std::int64_t ile = n.next() ? n.int64(0) : 0;
    n.release();
    // With 1003 keys stored, the DELETE's LIMIT is 3 and the three lowest ids go; at 1000 or fewer
    // it returns here, so the LIMIT is at least 1.
    if (ile <= kKluczyNaUzytkownika) return;
    b.query("DELETE FROM baza.klucze_zapisow WHERE id_uzytkownik = ? ORDER BY id LIMIT ?",
            {db::text(id), db::integer(ile - kKluczyNaUzytkownika)});
}

}  // namespace sztanga
