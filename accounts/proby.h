#pragma once
// Limits on password guessing and on new accounts.
//
// A login attempt that costs a hash spends one attempt of its client address
// and one of every account whose password it checks (`StanKont::nieudane*`);
// a successful one gives them back, so only failures count.  An address that
// logged in to an account lately is spared that account's limit, so that
// somebody guessing an account's password does not lock its owner out; so is
// a browser carrying the account's device mark, within the mark's own budget
// of failures (accounts/znacznik.h).  Every
// hash, right password or not, also spends one of the address's hashing
// budget (`StanKont::skrotyZAdresu`), and an address waits for at most its
// share of the hashing slots.  An attempt that its address's limits refuse is
// answered, without hashing and after a short wait, with the login page saying
// so; one that the account's limit refuses looks like a wrong password; one
// that finds the hashing queue full is answered at once, and it spends
// nothing.  Registrations spend an attempt of their address per account
// created, and a hash of its budget.
//
// Addresses are counted as given, IPv6 ones by their /64 (one site's
// network).  A request without an address (made in-process) has no address
// limits; the account's still apply.
#include <set>
#include <string>
#include <string_view>

#include "accounts/stan.h"
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

// The key an address is counted under.
std::string kluczAdresu(const std::string& adres);

// One of `StanKont::dostepDoBazy`, held while a login or registration uses the
// database; waits as long as the database's own slots would, then abandons.
class DostepDoBazy {
public:
    DostepDoBazy(App& app, StanKont& s);
    ~DostepDoBazy();
    DostepDoBazy(const DostepDoBazy&) = delete;
    DostepDoBazy& operator=(const DostepDoBazy&) = delete;

private:
    StanKont& s_;
};

// One POST to the login page.
class ProbaLogowania {
public:
    ProbaLogowania(App& app, StanKont& s, const http::Request& r);
    ~ProbaLogowania();
    ProbaLogowania(const ProbaLogowania&) = delete;
    ProbaLogowania& operator=(const ProbaLogowania&) = delete;
    // Whether `haslo` matches the stored `hash` of account `id`, within the
    // limits; false also when the limits or the queue refuse.
    bool sprawdz(const std::string& id, const std::string& hash, std::string_view haslo);
    // A failed attempt that a limit refused waits `StanKont::opoznienieOdmowy`
    // before it is answered.
    void odczekaj();
    // What to tell the user when a limit of the address or the full queue
    // refused the attempt; nullptr when it was answered as a guess.
    const char* odmowa() const;

private:
    App& app_;
    StanKont& s_;
    const http::Request& r_;
    std::string adres_;
    bool adresPobrany_ = false;  // this attempt spent one of its address
    bool odmowa_ = false;        // the address had none left
    bool odmowaKonta_ = false;   // an account had none left
    bool odmowaSieci_ = false;   // the address's hashing budget or share was used up
    bool pelno_ = false;         // the hashing queue was full
    bool liczone_ = false;       // a hash was computed: the attempt counts
    bool udana_ = false;
    std::set<std::string> konta_;  // accounts this attempt spent one of
};

// The refusals' messages.
inline constexpr const char* kZaWieleProb = "Zbyt wiele prób logowania z tej sieci — spróbuj za 1 min";
inline constexpr const char* kKolejkaPelna = "Serwer jest teraz zbyt obciążony, by sprawdzić hasło — spróbuj za 1 min";

// One registration about to create an account: false when its address made
// too many lately or used its hashing budget (nothing is spent then).
bool wolnoZalozyc(App& app, StanKont& s, const http::Request& r);
// The account was not created after all (the server was too busy to hash).
void niezalozone(App& app, StanKont& s, const http::Request& r);

}  // namespace sztanga
