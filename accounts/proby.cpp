/*
 * Charges login attempts and registrations to the budgets in `StanKont` before a hash is computed,
 * and gives back what should not count. `sprawdz` takes from the address's attempts, then its
 * hashing budget, then a device mark's or the account's budget, and only then calls
 * `sprawdzHaslo`. The flags it sets are read later by `odczekaj`, `odmowa` and the destructor,
 * which settles the address's attempt once for the whole object.
 */
#include "accounts/proby.h"

#include <boost/asio/ip/address.hpp>

#include <thread>

#include "accounts/haslo.h"
#include "accounts/znacznik.h"
#include "base/abandon.h"

namespace sztanga {

std::string kluczAdresu(const std::string& adres) {
    boost::system::error_code ec;
    auto a = boost::asio::ip::make_address(adres, ec);
    if (ec || !a.is_v6()) return adres;
    auto v6 = a.to_v6();
    if (v6.is_v4_mapped()) return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).to_string();
    auto bytes = v6.to_bytes();
    for (std::size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
    return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

DostepDoBazy::DostepDoBazy(App& app, StanKont& s) : s_(s) {
    const unsigned sec = app.db.settings().slotWaitSec;
    // If this throws, the destructor does not run, so no slot is released that was never acquired.
    if (!s.dostepDoBazy.acquireFor(std::chrono::seconds(sec))) {
        throw base::Abandoned("no free database connection slot for accounts within " + std::to_string(sec) + " s");
    }
}

DostepDoBazy::~DostepDoBazy() { s_.dostepDoBazy.release(); }

ProbaLogowania::ProbaLogowania(App& app, StanKont& s, const http::Request& r)
    : app_(app), s_(s), r_(r), adres_(kluczAdresu(r.clientAddress)) {}

// The address's attempt counts only when a hash was computed and none matched.
ProbaLogowania::~ProbaLogowania() {
    if (adresPobrany_ && (udana_ || !liczone_)) s_.nieudaneZAdresu.giveBack(adres_, app_.now());
}

bool ProbaLogowania::sprawdz(const std::string& id, const std::string& hash, std::string_view haslo) {
    if (!skrotSchematu(hash) || odmowa_) return false;
    const auto now = app_.now();
    // Taken once per object, however many accounts are checked.
    if (!adresPobrany_ && !adres_.empty()) {
        if (!s_.nieudaneZAdresu.take(adres_, now)) {
            odmowa_ = true;
            return false;
        }
        adresPobrany_ = true;
    }
    // Every hash counts against the address's budget, right or wrong.
    if (!adres_.empty() && !s_.skrotyZAdresu.take(adres_, now)) {
        odmowaSieci_ = true;
        return false;
    }
    const std::string para = adres_ + " " + id;
    bool pobrane = false;
    std::optional<std::string> znacznik;  // the device mark whose budget this attempt spends
    const bool liczyKonto = !konta_.contains(id) && !s_.znaneAdresy.contains(para, now);
    if (liczyKonto) {
        znacznik = znacznikProby(app_, s_, r_, id);
        // An exhausted mark budget clears the mark, and the account's budget is charged below
        // instead.
        if (znacznik && !s_.nieudaneZeZnacznikiem.take(*znacznik, now)) znacznik.reset();
    }
    if (liczyKonto && !znacznik) {
        if (!s_.nieudaneNaKonto.take(id, now)) {
            odmowaKonta_ = true;
            // No hash was computed here, so that unit goes back; the destructor returns the
            // address's attempt too, unless other checks hashed and none matched.
            if (!adres_.empty()) s_.skrotyZAdresu.giveBack(adres_, now);
            return false;
        }
        konta_.insert(id);
        pobrane = true;
    }

    BrakMiejsca brak{};
    const std::optional<bool> zgodne = sprawdzHaslo(s_, adres_, hash, haslo, &brak);
    if (zgodne) {
        liczone_ = true;
    } else {
        (brak == BrakMiejsca::Adres ? odmowaSieci_ : pelno_) = true;
        if (!adres_.empty()) s_.skrotyZAdresu.giveBack(adres_, now);
    }
    // An empty `zgodne` equals neither true nor false, so `!= false` below covers both a match and
    // no hash at all.
    if (zgodne == true) {
        udana_ = true;
        s_.znaneAdresy.add(para, now);
    }
    if (znacznik && zgodne != false) s_.nieudaneZeZnacznikiem.giveBack(*znacznik, now);
    if (pobrane && zgodne != false) {
        // No guess was made, or it was right: the account's attempt comes back.
        s_.nieudaneNaKonto.giveBack(id, now);
        konta_.erase(id);
    }
    return zgodne == true;
}

void ProbaLogowania::odczekaj() {
    if ((odmowa_ || odmowaKonta_ || odmowaSieci_) && s_.opoznienieOdmowy.count() > 0) {
        std::this_thread::sleep_for(s_.opoznienieOdmowy);
    }
}

const char* ProbaLogowania::odmowa() const {
    // A match on one account outweighs refusals met on others.
    if (udana_) return nullptr;
    if (odmowa_ || odmowaSieci_) return kZaWieleProb;
    if (pelno_) return kKolejkaPelna;
    return nullptr;
}

bool wolnoZalozyc(App& app, StanKont& s, const http::Request& r) {
    if (r.clientAddress.empty()) return true;
    const std::string adres = kluczAdresu(r.clientAddress);
    const auto now = app.now();
    if (!s.rejestracjeZAdresu.take(adres, now)) return false;
    if (s.skrotyZAdresu.take(adres, now)) return true;
    s.rejestracjeZAdresu.giveBack(adres, now);
    return false;
}

void niezalozone(App& app, StanKont& s, const http::Request& r) {
    // `wolnoZalozyc` took nothing for an empty address, so there is nothing to give back.
    if (r.clientAddress.empty()) return;
    const std::string adres = kluczAdresu(r.clientAddress);
    s.rejestracjeZAdresu.giveBack(adres, app.now());
    s.skrotyZAdresu.giveBack(adres, app.now());
}

}  // namespace sztanga
