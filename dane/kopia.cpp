/*
 * Turns the text of a JSON backup into a Wczytany, or into a BladPliku whose message names the
 * place at fault. wczytajKopie parses the text within a memory bound and checks the format mark;
 * czytaj then walks the settings, own exercises, plan, log and measurements. Small helpers check
 * the type and range of each value and throw Zly, which wczytajKopie turns into the returned
 * error, so a half-filled result does not get out. Exercise names go through one Skladacz, so that
 * plan and log refer to the same indexes.
 */
#include "dane/kopia.h"

#include <boost/json.hpp>

#include <algorithm>
#include <new>
#include <set>
#include <string>

#include "dane/limity.h"
#include "dane/pola.h"
#include "dane/skladanie.h"

namespace sztanga::dane {
namespace {

namespace json = boost::json;

// Thrown by the helpers below to leave any depth of czytaj at once; wczytajKopie catches it and
// puts its own prefix before the text.
struct Zly {
    std::string tekst;
};

// Positions count from 1 for the reader: index 0 of "plan" gives "plan, pozycja 1".
std::string gdzie(const char* lista, std::size_t i) { return std::string(lista) + ", pozycja " + std::to_string(i + 1); }

// The reference points into the parsed document and is valid as long as that lives. A field
// holding null counts as present here and is left to the type check that follows.
const json::value& pole(const json::object& o, const char* nazwa, const std::string& miejsce) {
    const json::value* v = o.if_contains(nazwa);
    if (!v) throw Zly{miejsce + ": brak pola „" + nazwa + "”."};
    return *v;
}

std::string tekst(const json::value& v, const std::string& miejsce) {
    if (!v.is_string()) throw Zly{miejsce + ": oczekiwano tekstu."};
    return std::string(v.get_string());
}

// Accepts od and doW themselves. The parser yields a uint64 for values past the int64 maximum, so
// 9223372036854775808 is refused as no integer instead of wrapping to a negative number. A number
// written as 60.0 arrives as a double and is refused too.
long long calk(const json::value& v, long long od, long long doW, const std::string& miejsce) {
    long long x;
    if (v.is_int64()) x = v.get_int64();
    else if (v.is_uint64() && v.get_uint64() <= 9223372036854775807ULL) x = static_cast<long long>(v.get_uint64());
    else throw Zly{miejsce + ": oczekiwano liczby całkowitej."};
    if (x < od || x > doW) throw Zly{miejsce + ": liczba " + std::to_string(x) + " poza zakresem."};
    return x;
}

std::string data(const json::value& v, const std::string& miejsce) {
    auto d = dzien(tekst(v, miejsce));
    // At most 40 bytes of the value are quoted, which keeps the message short whatever the file
    // holds.
    if (!d) throw Zly{miejsce + ": „" + std::string(v.get_string()).substr(0, 40) + "” nie jest datą."};
    return *d;
}

// An exercise's name, trimmed: never empty, no control characters.
std::string nazwaCwiczenia(const json::value& v, const std::string& miejsce) {
    // Copied into a string within the same expression, while the temporary that tekst returned is
    // still alive.
    const std::string n(przytnij(tekst(v, miejsce)));
    if (n.empty()) throw Zly{miejsce + ": pusta nazwa ćwiczenia."};
    if (const auto z = znakSterujacy(n)) throw Zly{miejsce + ": " + oZnakuSterujacym(*z) + "."};
    return n;
}

// A missing list reads as an empty one, so a backup may leave out whole sections; null or any
// other type is an error. The empty array is static because a reference to it is returned.
const json::array& tablica(const json::object& o, const char* nazwa) {
    static const json::array pusta;
    const json::value* v = o.if_contains(nazwa);
    if (!v) return pusta;
    if (!v->is_array()) throw Zly{std::string("„") + nazwa + "”: oczekiwano listy."};
    return v->get_array();
}

// Fills w as it goes, so after a throw w is incomplete and must be discarded. The Skladacz serves
// only to number the names: the records are already one per exercise and day and go straight into
// w.rekordy, without dodaj or zakoncz.
void czytaj(const json::object& o, Wczytany& w) {
    Skladacz s(w);
    if (const json::value* u = o.if_contains("ustawienia"); u && !u->is_null()) {
        if (!u->is_object()) throw Zly{"ustawienia: oczekiwano obiektu."};
        const auto& x = u->get_object();
        // Filled aside and moved into w once all five fields have passed.
        Ustawienia z;
        z.ciezar_dodaj = calk(pole(x, "ciezar_dodaj", "ustawienia"), -1000, 1000, "ustawienia");
        z.powtorzenie_dodaj = calk(pole(x, "powtorzenie_dodaj", "ustawienia"), -1000, 1000, "ustawienia");
        z.co_ile_ciezar = calk(pole(x, "co_ile_ciezar", "ustawienia"), -1000, 1000, "ustawienia");
        z.co_ile_powtorzenie = calk(pole(x, "co_ile_powtorzenie", "ustawienia"), -1000, 1000, "ustawienia");
        z.rodzaj_treningu = tekst(pole(x, "rodzaj_treningu", "ustawienia"), "ustawienia");
        w.ustawienia = std::move(z);
    }
    const auto& wl = tablica(o, "cwiczenia_wlasne");
    for (std::size_t i = 0; i < wl.size(); ++i) {
        const std::string m = gdzie("cwiczenia_wlasne", i);
        if (!wl[i].is_object()) throw Zly{m + ": oczekiwano obiektu."};
        const auto& x = wl[i].get_object();
        // Keeps the name as the file has it, while the line below checks the trimmed form and
        // gives it an index. That check comes before push_back, so a blank name ends the reading
        // first.
        WlasneCwiczenie c{tekst(pole(x, "nazwa", m), m), tekst(pole(x, "rodzaj", m), m), tekst(pole(x, "opis", m), m),
                          tekst(pole(x, "zdjecie", m), m)};
        s.nazwa(nazwaCwiczenia(pole(x, "nazwa", m), m));
        w.wlasne.push_back(std::move(c));
    }
    const auto& pl = tablica(o, "plan");
    // Name indexes already in the plan. The first entry of an exercise wins, and a later one is
    // dropped without a note.
    std::set<std::size_t> wPlanie;
    for (std::size_t i = 0; i < pl.size(); ++i) {
        const std::string m = gdzie("plan", i);
        if (!pl[i].is_object()) throw Zly{m + ": oczekiwano obiektu."};
        const auto& x = pl[i].get_object();
        const std::string n = nazwaCwiczenia(pole(x, "cwiczenie", m), m);
        PozycjaPlanu p{s.nazwa(n), calk(pole(x, "powtorzenia", m), 0, 1000, m),
                       calk(pole(x, "ciezar", m), 0, 2000, m), calk(pole(x, "serie", m), 0, 1000, m)};
        // Backups made before the mark was carried lack it.
        if (x.if_contains("ostatni_wzrost"))
            p.ostatniWzrost = calk(x.at("ostatni_wzrost"), 0, 9223372036854775807LL, m);
        if (wPlanie.insert(p.cwiczenie).second) w.plan.push_back(p);
    }
    const auto& dz = tablica(o, "dziennik");
    // The file's bound before its records are built.
    if (dz.size() > static_cast<std::size_t>(kLimitDziennika))
        throw Zly{"plik ma ponad " + std::to_string(kLimitDziennika) + " dziennych zapisów treningów."};
    // Exercise and day of the records taken so far.
    std::set<std::pair<std::size_t, std::string>> byly;
    for (std::size_t i = 0; i < dz.size(); ++i) {
        const std::string m = gdzie("dziennik", i);
        if (!dz[i].is_array() || dz[i].get_array().size() != 5) throw Zly{m + ": oczekiwano listy pięciu wartości."};
        const auto& x = dz[i].get_array();
        const std::string n = nazwaCwiczenia(x[1], m);
        // A row is day, name, then three numbers. x[3] goes in before x[2] to follow the order of
        // the fields in Rekord, and its bound of 2000 is the one the plan has for ciezar.
        Rekord r{s.nazwa(n), data(x[0], m), calk(x[3], 0, 2000, m), calk(x[2], 0, 1000, m),
                 calk(x[4], 0, 1000, m)};
        // Counted before the check for duplicates, so a refused second record is included.
        ++w.wierszy;
        if (!byly.insert({r.cwiczenie, r.dzien}).second) {
            niezrozumiany(w, 0, m + ": drugi zapis tego ćwiczenia tego dnia");
            continue;
        }
        w.rekordy.push_back(std::move(r));
    }
    const auto& po = tablica(o, "pomiary");
    // Checked before any measurement is built, as with the log.
    if (po.size() > static_cast<std::size_t>(kLimitPomiarow))
        throw Zly{"plik ma ponad " + std::to_string(kLimitPomiarow) + " pomiarów."};
    for (std::size_t i = 0; i < po.size(); ++i) {
        const std::string m = gdzie("pomiary", i);
        if (!po[i].is_array() || po[i].get_array().size() != 3) throw Zly{m + ": oczekiwano listy trzech wartości."};
        const auto& x = po[i].get_array();
        // The value has to fit a signed 32-bit integer.
        Pomiar p{data(x[0], m), tekst(x[1], m), calk(x[2], -2147483648LL, 2147483647LL, m)};
        // Compared exactly, so "Waga" is refused.
        if (p.nazwa != "talia" && p.nazwa != "biodra" && p.nazwa != "waga")
            throw Zly{m + ": pomiar musi być jednym z: talia, biodra, waga."};
        w.pomiary.push_back(std::move(p));
    }
}

// Memory for a parsed document, counted: past its bound the parse stops.
class Odmierzona final : public json::memory_resource {
public:
    explicit Odmierzona(std::size_t najwiecej) : najwiecej_(najwiecej) {}
    // A type of its own, so that the catch in wczytajKopie tells the reached bound from a real
    // lack of memory, which passes through.
    struct Przekroczona : std::bad_alloc {};

private:
    void* do_allocate(std::size_t n, std::size_t wyrownanie) override {
        // Written as a subtraction because zajete_ + n could overflow, while zajete_ never exceeds
        // najwiecej_. With a bound of 100 and 70 in use, a request for 40 is refused, as 40 > 30.
        if (n > najwiecej_ - zajete_) throw Przekroczona{};
        zajete_ += n;
        // The aligned form of new has to be paired with the aligned delete below.
        return ::operator new(n, std::align_val_t(wyrownanie));
    }
    void do_deallocate(void* p, std::size_t n, std::size_t wyrownanie) override {
        zajete_ -= n;
        ::operator delete(p, n, std::align_val_t(wyrownanie));
    }
    // Equal only to itself, so memory goes back to the object that counted it.
    bool do_is_equal(const json::memory_resource& o) const noexcept override { return this == &o; }

    std::size_t najwiecej_, zajete_ = 0;
};

}  // namespace

std::variant<Wczytany, BladPliku> wczytajKopie(std::string_view t) {
    // The document's memory is counted: it never holds more than the
    // reading's bound (a backup as the export writes it, about 3 times its
    // size).
    const std::size_t budzet = budzetPamieci(t.size());
    // Declared before the parser and the value, both of which give memory back to it when they are
    // destroyed.
    Odmierzona pamiec(budzet);
    json::stream_parser p;
    // The parser gets a plain pointer and does not own the resource.
    p.reset(&pamiec);
    json::error_code ec;
    std::size_t przeczytane = 0;
    try {
        // Stops at the end of the first complete value and tells how much it read; that count
        // serves both the check for trailing text and the line number of an error.
        przeczytane = p.write_some(t.data(), t.size(), ec);
        if (!ec && przeczytane < t.size() && t.substr(przeczytane).find_first_not_of(" \t\r\n") != std::string_view::npos)
            ec = json::error::extra_data;
        // Reports a text that ends too early, such as one cut off inside a list.
        if (!ec) p.finish(ec);
    } catch (const Odmierzona::Przekroczona&) {
        // Rounded to the nearest MiB, but at least 1: a bound of 1.5 MiB is shown as 2, one of 300
        // KiB as 1.
        return BladPliku{"Kopia JSON: wczytanie pliku zajęłoby ponad " + std::to_string(std::max<std::size_t>(1, (budzet + (1u << 19)) >> 20)) +
                         " MiB pamięci. Podziel plik na mniejsze części."};
    }
    if (ec) {
        // The line where reading stopped: one more than the line breaks read up to there.
        std::size_t linia = 1;
        for (std::size_t i = 0; i < przeczytane && i < t.size(); ++i)
            if (t[i] == '\n') ++linia;
        return BladPliku{"Wiersz " + std::to_string(linia) + ": plik JSON jest uszkodzony (" + ec.message() + ")."};
    }
    const json::value v = p.release();
    // The order matters: get_object needs an object, and at would throw on a missing key.
    if (!v.is_object() || !v.get_object().if_contains("format") || v.get_object().at("format") != "sztanga")
        return BladPliku{"Wiersz 1: to nie jest kopia zapasowa Sztangi (brak pola „format”: „sztanga”)."};
    Wczytany w;
    w.format = "Sztanga: pełna kopia (JSON)";
    try {
        czytaj(v.get_object(), w);
    } catch (const Zly& z) {
        // Gives, for example, "Kopia JSON, plan, pozycja 3: ..." for a fault in the third plan
        // entry.
        return BladPliku{"Kopia JSON, " + z.tekst};
    }
    return w;
}

}  // namespace sztanga::dane
