/*
 * Reads the JSON backup in one pass and fills a Wczytany, or returns a BladPliku with the reason.
 * basic_parser reports events to Zdarzenia, which tracks the nesting depth and the current
 * top-level key, builds one list element or the settings object in a value_stack, and hands the
 * closed value to the Czesci method for that key. Czesci checks the value and adds rows to the
 * Wczytany, which it holds by reference. The checks throw Zly or ZaDuzo; zrob turns these into
 * stored results and a parser stop, and wczytajKopie looks at them after the parse to choose its
 * answer.
 */
#include "wymiana/kopia.h"

#include <boost/json.hpp>
#include <boost/json/basic_parser_impl.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>

#include "wymiana/limity.h"
#include "wymiana/pola.h"
#include "wymiana/skladanie.h"

namespace sztanga::wymiana {
namespace {

namespace json = boost::json;

struct Zly {
    std::string tekst;
};

// Places an error for the user: i counts from 0 and the message from 1, so gdzie("plan", 0) gives
// "plan, pozycja 1".
std::string gdzie(const char* lista, std::size_t i) { return std::string(lista) + ", pozycja " + std::to_string(i + 1); }

const json::value& pole(const json::object& o, const char* nazwa, const std::string& miejsce) {
    const json::value* v = o.if_contains(nazwa);
    if (!v) throw Zly{miejsce + ": brak pola „" + nazwa + "”."};
    return *v;
}

std::string tekst(const json::value& v, const std::string& miejsce) {
    if (!v.is_string()) throw Zly{miejsce + ": oczekiwano tekstu."};
    return std::string(v.get_string());
}

// Takes integers alone: a number written as 5.0 or 5e0 arrives as a double and is refused. The
// bounds od and doW are themselves allowed values.
long long calk(const json::value& v, long long od, long long doW, const std::string& miejsce) {
    long long x;
    if (v.is_int64()) x = v.get_int64();
    else if (v.is_uint64() && v.get_uint64() <= 9223372036854775807ULL) x = static_cast<long long>(v.get_uint64());
    else throw Zly{miejsce + ": oczekiwano liczby całkowitej."};
    if (x < od || x > doW) throw Zly{miejsce + ": liczba " + std::to_string(x) + " poza zakresem."};
    return x;
}

// A weight or a measurement: a number with at most two places after the
// point (the backup writes 62.5, 80), within [od, doW].
Dziesietna dziesietnaKopii(const json::value& v, Dziesietna od, Dziesietna doW, const std::string& miejsce) {
    double x;
    if (v.is_int64()) x = static_cast<double>(v.get_int64());
    else if (v.is_uint64()) x = static_cast<double>(v.get_uint64());
    else if (v.is_double()) x = v.get_double();
    else throw Zly{miejsce + ": oczekiwano liczby."};
    const Dziesietna d = kgDoSetnych(x);
    // x * 100 must lie within 1e-6 of the whole hundredths: 62.5 gives 6250 and passes, while
    // 62.505 gives 6250.5, half a hundredth away from a whole count, and is refused. The tolerance
    // is there because a fraction such as 0.1 has no exact double.
    if (!(x > -1e7 && x < 1e7) || std::fabs(x * 100.0 - static_cast<double>(d.setne)) > 1e-6)
        throw Zly{miejsce + ": liczba z najwyżej dwoma miejscami po przecinku."};
    if (d < od || d > doW) throw Zly{miejsce + ": liczba " + zPrzecinkiem(d) + " poza zakresem."};
    return d;
}

std::string data(const json::value& v, const std::string& miejsce) {
    auto d = dzien(tekst(v, miejsce));
    if (!d) throw Zly{miejsce + ": „" + std::string(v.get_string()).substr(0, 40) + "” nie jest datą."};
    return *d;
}

// An exercise's name, trimmed: never empty, no control characters.
std::string nazwaCwiczenia(const json::value& v, const std::string& miejsce) {
    const std::string n(przytnij(tekst(v, miejsce)));
    if (n.empty()) throw Zly{miejsce + ": pusta nazwa ćwiczenia."};
    if (const auto z = znakSterujacy(n)) throw Zly{miejsce + ": " + oZnakuSterujacym(*z) + "."};
    return n;
}

// The backup's parts, read one element at a time as the file goes by: no
// document of the whole file is built, so its reading holds little beyond
// the rows it yields.  Each element (a settings object, an own exercise, a
// plan row, a record, a measurement) is a small value checked on its own.
class Czesci {
public:
    Czesci(Wczytany& w, std::size_t budzet) : w_(w), s_(w), budzet_(budzet) {}

    void ustawienia(const json::value& u) {
        if (u.is_null()) return;
        if (!u.is_object()) throw Zly{"ustawienia: oczekiwano obiektu."};
        const auto& x = u.get_object();
        Ustawienia z;
        z.ciezar_dodaj = dziesietnaKopii(pole(x, "ciezar_dodaj", "ustawienia"), Dziesietna::zCalych(-1000),
                                         Dziesietna::zCalych(1000), "ustawienia");
        z.powtorzenie_dodaj = calk(pole(x, "powtorzenie_dodaj", "ustawienia"), -1000, 1000, "ustawienia");
        z.co_ile_ciezar = calk(pole(x, "co_ile_ciezar", "ustawienia"), -1000, 1000, "ustawienia");
        z.co_ile_powtorzenie = calk(pole(x, "co_ile_powtorzenie", "ustawienia"), -1000, 1000, "ustawienia");
        z.rodzaj_treningu = tekst(pole(x, "rodzaj_treningu", "ustawienia"), "ustawienia");
        w_.ustawienia = std::move(z);
    }

    void wlasne(std::size_t i, const json::value& v) {
        const std::string m = gdzie("cwiczenia_wlasne", i);
        if (!v.is_object()) throw Zly{m + ": oczekiwano obiektu."};
        const auto& x = v.get_object();
        WlasneCwiczenie c{tekst(pole(x, "nazwa", m), m), tekst(pole(x, "rodzaj", m), m), tekst(pole(x, "opis", m), m),
                          tekst(pole(x, "zdjecie", m), m)};
        s_.nazwa(nazwaCwiczenia(pole(x, "nazwa", m), m));
        w_.wlasne.push_back(std::move(c));
    }

    void plan(std::size_t i, const json::value& v) {
        const std::string m = gdzie("plan", i);
        if (!v.is_object()) throw Zly{m + ": oczekiwano obiektu."};
        const auto& x = v.get_object();
        const std::string n = nazwaCwiczenia(pole(x, "cwiczenie", m), m);
        PozycjaPlanu p{s_.nazwa(n), calk(pole(x, "powtorzenia", m), 0, 1000, m),
                       dziesietnaKopii(pole(x, "ciezar", m), kCiezarMin, kCiezarMax, m),
                       calk(pole(x, "serie", m), 0, 1000, m)};
        // Backups made before the mark was carried lack it.
        if (x.if_contains("ostatni_wzrost"))
            p.ostatniWzrost = calk(x.at("ostatni_wzrost"), 0, 9223372036854775807LL, m);
        // The first entry of an exercise wins: a later one is still checked in full, then dropped
        // without an error.
        if (wPlanie_.insert(p.cwiczenie).second) w_.plan.push_back(p);
    }

    void dziennik(std::size_t i, const json::value& v) {
        // The file's bound before more records are built.
        if (i == static_cast<std::size_t>(kLimitDziennika))
            throw Zly{"plik ma ponad " + std::to_string(kLimitDziennika) + " dziennych zapisów treningów."};
        const std::string m = gdzie("dziennik", i);
        if (!v.is_array() || v.get_array().size() != 5) throw Zly{m + ": oczekiwano listy pięciu wartości."};
        const auto& x = v.get_array();
        const std::string n = nazwaCwiczenia(x[1], m);
        Rekord r{s_.nazwa(n), data(x[0], m), dziesietnaKopii(x[3], kCiezarMin, kCiezarMax, m), calk(x[2], 0, 1000, m),
                 calk(x[4], 0, 1000, m)};
        ++w_.wierszy;
        // One key for exercise and day: the exercise's number fills the high 32 bits and the day
        // the low ones, so exercise 2 on day 100 gives 2 * 2^32 + 100. The day must stay within 32
        // bits, or keys of different exercises could collide. A repeat is reported and skipped, so
        // the first record of the day stays; wierszy has counted the repeat already.
        if (!byly_.insert((static_cast<std::uint64_t>(r.cwiczenie) << 32) | liczbaDnia(r.dzien)).second) {
            niezrozumiany(w_, 0, m + ": drugi zapis tego ćwiczenia tego dnia");
            return;
        }
        w_.rekordy.push_back(std::move(r));
        sprawdzPamiec(i);
    }

    void pomiary(std::size_t i, const json::value& v) {
        // i counts from 0, so the element with this index is the first one past the limit: 60000
        // rows pass and the next one stops the reading.
        if (i == static_cast<std::size_t>(kLimitPomiarow))
            throw Zly{"plik ma ponad " + std::to_string(kLimitPomiarow) + " pomiarów."};
        const std::string m = gdzie("pomiary", i);
        if (!v.is_array() || v.get_array().size() != 3) throw Zly{m + ": oczekiwano listy trzech wartości."};
        const auto& x = v.get_array();
        Pomiar p{data(x[0], m), tekst(x[1], m), dziesietnaKopii(x[2], Dziesietna{-999999}, Dziesietna{999999}, m)};
        if (p.nazwa != "talia" && p.nazwa != "biodra" && p.nazwa != "waga")
            throw Zly{m + ": pomiar musi być jednym z: talia, biodra, waga."};
        w_.pomiary.push_back(std::move(p));
        sprawdzPamiec(i);
    }

    // [data, cwiczenie, [[powtorzenia, ciezar, rodzaj, rpe, czas], ...]]: the
    // set log's sets of an exercise and day in their order (the records
    // come from "dziennik").
    void serie(std::size_t i, const json::value& v) {
        const std::string m = gdzie("serie", i);
        if (!v.is_array() || v.get_array().size() != 3 || !v.get_array()[2].is_array())
            throw Zly{m + ": oczekiwano listy: data, ćwiczenie, serie."};
        const auto& x = v.get_array();
        const std::size_t cwiczenie = s_.nazwa(nazwaCwiczenia(x[1], m));
        const std::string dzien = data(x[0], m);
        std::int32_t kolejnosc = 0;
        for (const json::value& y : x[2].get_array()) {
            if (w_.serie.size() == static_cast<std::size_t>(kLimitSeriiKonta))
                throw Zly{"plik ma ponad " + std::to_string(kLimitSeriiKonta) + " serii."};
            if (!y.is_array() || y.get_array().size() != 5) throw Zly{m + ": seria nie jest listą pięciu wartości."};
            const auto& z5 = y.get_array();
            SeriaPliku z;
            z.cwiczenie = cwiczenie;
            z.dzien = dzien;
            z.kolejnosc = ++kolejnosc;
            z.powtorzenia = static_cast<std::int32_t>(calk(z5[0], 1, 1000, m));
            const double kg = z5[1].is_double() ? z5[1].get_double() : static_cast<double>(calk(z5[1], 0, 2000, m));
            if (!(kg >= 0 && kg <= 2000)) throw Zly{m + ": ciężar poza zakresem."};
            // A set's weight may have more than two decimal places, unlike those read by
            // dziesietnaKopii: 20.411 is stored as 2041 hundredths, and wPliku keeps the number as
            // the file had it.
            z.setne = std::llround(kg * 100);
            z.wPliku = kg;
            const std::string rodzaj = tekst(z5[2], m);
            if (rodzaj == "robocza") z.rodzaj = 'r';
            else if (rodzaj == "rozgrzewka") z.rodzaj = 'w';
            else if (rodzaj == "drop") z.rodzaj = 'd';
            else if (rodzaj == "upadek") z.rodzaj = 'f';
            else throw Zly{m + ": nieznany rodzaj serii „" + rodzaj.substr(0, 40) + "”."};
            if (!z5[3].is_null()) {
                const double r = z5[3].is_double() ? z5[3].get_double() : static_cast<double>(calk(z5[3], 1, 10, m));
                if (!(r >= 1 && r <= 10)) throw Zly{m + ": RPE poza zakresem."};
                // RPE is held in half steps: 8.5 becomes 17, and the range 1 to 10 becomes 2 to
                // 20, which fits an int8_t. A null leaves the field at its initial value.
                z.rpe = static_cast<std::int8_t>(std::llround(r * 2));
            }
            if (!z5[4].is_null()) z.czas = static_cast<std::int32_t>(calk(z5[4], 0, 86400, m));
            w_.serie.push_back(std::move(z));
        }
        sprawdzPamiec(i);
    }

    // [data, cwiczenie, tresc]: the note of an exercise and day.
    void notatki(std::size_t i, const json::value& v) {
        if (i == static_cast<std::size_t>(kLimitSeriiKonta))
            throw Zly{"plik ma ponad " + std::to_string(kLimitSeriiKonta) + " notatek."};
        const std::string m = gdzie("notatki", i);
        if (!v.is_array() || v.get_array().size() != 3) throw Zly{m + ": oczekiwano listy trzech wartości."};
        const auto& x = v.get_array();
        NotatkaPliku n{s_.nazwa(nazwaCwiczenia(x[1], m)), data(x[0], m), tekst(x[2], m)};
        std::size_t znakow = 0;
        // Counts characters, not bytes: in UTF-8 a continuation byte has the top bits 10 and is
        // passed over, so "łyd" is 4 bytes but 3 characters.
        for (unsigned char c : n.tresc) znakow += (c & 0xC0) != 0x80;
        if (znakow > kZnakowNotatki) throw Zly{m + ": notatka ma ponad " + std::to_string(kZnakowNotatki) + " znaków."};
        w_.notatki.push_back(std::move(n));
        sprawdzPamiec(i);
    }

    // The reading's memory outgrew its bound.
    struct ZaDuzo {};

private:
    // Adds up the sizes at i = 1023, 2047 and so on, rather than for each element. The hash set is
    // estimated at 32 bytes an entry and 8 a bucket. ZaDuzo is a type apart from Zly, so that an
    // exhausted budget can be told from bad content.
    void sprawdzPamiec(std::size_t i) {
        if (i % 1024 != 1023) return;
        if (w_.rozmiar() + s_.rozmiar() + byly_.size() * 32 + byly_.bucket_count() * 8 > budzet_) throw ZaDuzo{};
    }

    Wczytany& w_;
    Skladacz s_;
    std::size_t budzet_;
    std::set<std::size_t> wPlanie_;
    std::unordered_set<std::uint64_t> byly_;
};

// The events of the parser, in the file's order.  Depth 1 is inside the
// top object; a list's elements open at depth 3 (a scalar element sits at
// depth 2).  An element being read goes into a value_stack and is handed on
// when it closes.
class Zdarzenia {
public:
    static constexpr std::size_t max_array_size = static_cast<std::size_t>(-1);
    static constexpr std::size_t max_object_size = static_cast<std::size_t>(-1);
    static constexpr std::size_t max_string_size = static_cast<std::size_t>(-1);
    static constexpr std::size_t max_key_size = static_cast<std::size_t>(-1);

    Zdarzenia(Wczytany& w, std::size_t budzet) : czesci_(w, budzet) {}

    bool on_document_begin(json::error_code&) { return true; }
    bool on_document_end(json::error_code&) { return true; }
    bool on_object_begin(json::error_code& ec) {
        // An example of the depth: in {"plan": [{...}]} the outer brace makes d_ 1, the bracket 2
        // and the element's brace 3, where poczatek starts the building. While an element is being
        // built, an inner object changes the depth alone.
        return zrob(ec, [&] {
            ++d_;
            if (d_ == 1) {
                obiekt_ = true;
                return;
            }
            if (!budowaOd_) poczatek(false);
        });
    }
    bool on_object_end(std::size_t n, json::error_code& ec) {
        return zrob(ec, [&] {
            if (budowaOd_) {
                // push_object replaces the top n members of the stack with one object. The
                // comparison comes before d_ goes down, because budowaOd_ holds the depth inside
                // the element; when the two are equal, the element itself has closed.
                vs_.push_object(n);
                if (d_ == budowaOd_) gotowe();
            }
            --d_;
        });
    }
    bool on_array_begin(json::error_code& ec) {
        return zrob(ec, [&] {
            ++d_;
            if (d_ == 1) return;
            if (budowaOd_) return;
            if (d_ == 2 && lista_) {
                indeks_ = 0;
                return;
            }
            poczatek(true);
        });
    }
    bool on_array_end(std::size_t n, json::error_code& ec) {
        return zrob(ec, [&] {
            if (budowaOd_) {
                vs_.push_array(n);
                if (d_ == budowaOd_) gotowe();
            }
            --d_;
        });
    }
    bool on_key_part(json::string_view s, std::size_t, json::error_code& ec) {
        return zrob(ec, [&] {
            if (budowaOd_) vs_.push_chars(s);
            else if (d_ == 1) klucz_.append(s.data(), s.size());
        });
    }
    bool on_key(json::string_view s, std::size_t, json::error_code& ec) {
        return zrob(ec, [&] {
            if (budowaOd_) return vs_.push_key(s);
            if (d_ != 1) return;
            // A key can come in pieces: on_key_part gathers the earlier ones in klucz_ and the
            // last one completes it here. klucz_ must be emptied for the next key, while czesc_
            // keeps the name until then.
            klucz_.append(s.data(), s.size());
            lista_ = klucz_ == "cwiczenia_wlasne" || klucz_ == "plan" || klucz_ == "dziennik" || klucz_ == "pomiary" ||
                     klucz_ == "serie" || klucz_ == "notatki";
            czesc_ = klucz_;
            klucz_.clear();
        });
    }
    bool on_string_part(json::string_view s, std::size_t, json::error_code& ec) {
        return zrob(ec, [&] {
            if (budowaOd_) {
                vs_.push_chars(s);
            } else if (d_ == 1 && czesc_ == "format") {
                // Stops growing once 64 bytes are held: a value that long cannot equal "sztanga",
                // so its rest is not needed.
                if (format_.size() < 64) format_.append(s.data(), s.size());
            } else if (skalar()) {
                // The first piece clears the stack; later ones must not, or the text gathered so
                // far would be lost. czesciowy_ carries this to wartosc, which skips its own reset
                // when the last piece arrives.
                if (!czesciowy_) vs_.reset();
                czesciowy_ = true;
                vs_.push_chars(s);
            }
        });
    }
    bool on_string(json::string_view s, std::size_t, json::error_code& ec) {
        return zrob(ec, [&] {
            if (d_ == 1 && !budowaOd_ && czesc_ == "format") {
                if (format_.size() < 64) format_.append(s.data(), s.size());
                maFormat_ = true;
                return;
            }
            wartosc([&] { vs_.push_string(s); });
        });
    }
    bool on_number_part(json::string_view, json::error_code&) { return true; }
    bool on_int64(std::int64_t i, json::string_view, json::error_code& ec) {
        return zrob(ec, [&] { wartosc([&] { vs_.push_int64(i); }); });
    }
    bool on_uint64(std::uint64_t u, json::string_view, json::error_code& ec) {
        return zrob(ec, [&] { wartosc([&] { vs_.push_uint64(u); }); });
    }
    bool on_double(double x, json::string_view, json::error_code& ec) {
        return zrob(ec, [&] { wartosc([&] { vs_.push_double(x); }); });
    }
    bool on_bool(bool b, json::error_code& ec) {
        return zrob(ec, [&] { wartosc([&] { vs_.push_bool(b); }); });
    }
    bool on_null(json::error_code& ec) {
        return zrob(ec, [&] { wartosc([&] { vs_.push_null(); }); });
    }
    bool on_comment_part(json::string_view, json::error_code&) { return true; }
    bool on_comment(json::string_view, json::error_code&) { return true; }

    // Why the reading stopped, when it was the backup's content.
    std::optional<std::string> blad;
    bool zaDuzo = false;
    bool kopiaSztangi() const { return obiekt_ && maFormat_ && format_ == "sztanga"; }

private:
    // Runs an event's work and turns its exceptions into the parser's way of stopping: false with
    // ec set. The code extra_data is a mere signal here; the true reason is in blad or zaDuzo,
    // which wczytajKopie looks at before it reports ec. Other exceptions, such as std::bad_alloc,
    // pass through.
    template <class F>
    bool zrob(json::error_code& ec, F&& f) {
        try {
            f();
            return true;
        } catch (const Zly& z) {
            blad = z.tekst;
        } catch (const Czesci::ZaDuzo&) {
            zaDuzo = true;
        }
        ec = json::error::extra_data;
        return false;
    }

    // A value opens (an object or array): the one being read, or a part's
    // value of the wrong kind, or one skipped.
    void poczatek(bool tablica) {
        // A nested value under an unknown key matches none of these branches: budowaOd_ stays 0
        // and its contents go by unstored. The array of a list part does not come here, as
        // on_array_begin takes it first.
        if (d_ == 2 && czesc_ == "ustawienia") {
            if (tablica) throw Zly{"ustawienia: oczekiwano obiektu."};
            wezwij(2);
        } else if (d_ == 2 && lista_) {
            throw Zly{"„" + czesc_ + "”: oczekiwano listy."};
        } else if (d_ == 3 && lista_) {
            wezwij(3);
        }
    }
    void wezwij(int od) {
        vs_.reset();
        budowaOd_ = od;
    }
    // A scalar that is a whole element (depth 2 of a list) or the settings.
    bool skalar() const { return !budowaOd_ && ((d_ == 2 && lista_) || (d_ == 1 && czesc_ == "ustawienia")); }
    template <class F>
    void wartosc(F&& push) {
        // Inside an element the scalar just joins the stack. Otherwise "plan": null is refused as
        // no list, a number under an unknown key is skipped, and a scalar in a list goes on to
        // gotowe, so that the part's method can refuse it with its position.
        if (budowaOd_) return push();
        if (d_ == 1 && lista_) throw Zly{"„" + czesc_ + "”: oczekiwano listy."};
        if (!skalar()) return;
        // A scalar element, or the settings' scalar: a value of its own.
        if (!czesciowy_) vs_.reset();
        czesciowy_ = false;
        push();
        gotowe();
    }
    void gotowe() {
        // release hands over the one finished value and empties the stack. indeks_ goes up with
        // each list element handed on, so messages and limits follow the position in the list.
        const json::value v = vs_.release();
        budowaOd_ = 0;
        if (czesc_ == "ustawienia") czesci_.ustawienia(v);
        else if (czesc_ == "cwiczenia_wlasne") czesci_.wlasne(indeks_++, v);
        else if (czesc_ == "plan") czesci_.plan(indeks_++, v);
        else if (czesc_ == "dziennik") czesci_.dziennik(indeks_++, v);
        else if (czesc_ == "pomiary") czesci_.pomiary(indeks_++, v);
        else if (czesc_ == "serie") czesci_.serie(indeks_++, v);
        else if (czesc_ == "notatki") czesci_.notatki(indeks_++, v);
    }

    Czesci czesci_;
    json::value_stack vs_;
    // d_ is the current nesting depth; budowaOd_ is the depth at which the element being built
    // opened, 0 when there is none.
    int d_ = 0, budowaOd_ = 0;
    std::size_t indeks_ = 0;
    bool obiekt_ = false, lista_ = false, maFormat_ = false;
    bool czesciowy_ = false;  // a scalar string's first parts are in vs_
    std::string klucz_, czesc_, format_;
};

}  // namespace

std::variant<Wczytany, BladPliku> wczytajKopie(std::string_view t) {
    Wczytany w;
    w.format = "Sztanga: pełna kopia (JSON)";
    const std::size_t budzet = budzetPamieci(t.size());
    // The parser builds its handler from w and budzet, and the handler fills w by reference, so w
    // must be declared first and outlive p.
    json::basic_parser<Zdarzenia> p(json::parse_options{}, w, budzet);
    json::error_code ec;
    const std::size_t przeczytane = p.write_some(false, t.data(), t.size(), ec);
    Zdarzenia& z = p.handler();
    // Checked first, as zrob has set ec as well and the file would otherwise be called damaged.
    // The budget is rounded to whole MiB: 5.6 is shown as 6.
    if (z.zaDuzo)
        return BladPliku{"Kopia JSON: wczytanie pliku zajęłoby ponad " +
                         std::to_string(std::max<std::size_t>(1, (budzet + (1u << 19)) >> 20)) +
                         " MiB pamięci. Podziel plik na mniejsze części."};
    // write_some stops after the first complete value, so what follows is checked here: white
    // space is allowed, and anything else counts as damage.
    if (!ec && przeczytane < t.size() && t.substr(przeczytane).find_first_not_of(" \t\r\n") != std::string_view::npos)
        ec = json::error::extra_data;
    // Of a file that is no backup of ours, that is all it is told.
    if (z.blad && z.kopiaSztangi()) return BladPliku{"Kopia JSON, " + *z.blad};
    if (ec && !z.blad) {
        std::size_t linia = 1;
        for (std::size_t i = 0; i < przeczytane && i < t.size(); ++i)
            if (t[i] == '\n') ++linia;
        return BladPliku{"Wiersz " + std::to_string(linia) + ": plik JSON jest uszkodzony (" + ec.message() + ")."};
    }
    // Reached when the text parsed to its end, or when a content error came before "format" was
    // read; kopiaSztangi needs that key to have gone by already.
    if (!z.kopiaSztangi())
        return BladPliku{"Wiersz 1: to nie jest kopia zapasowa Sztangi (brak pola „format”: „sztanga”)."};
    if (z.blad) return BladPliku{"Kopia JSON, " + *z.blad};
    return w;
}

}  // namespace sztanga::wymiana
