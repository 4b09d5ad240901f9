#pragma once
// "/dzien/": everything done on one day ("Data", "2026-12-22"; default
// today): each exercise's record, its sets (warm-ups apart), their RPE, the
// day's note and the working volume, each set correctable in place.  The
// pages of the set routes (training/serie_trasy.h) are this page of the
// set's day, with their message.
#include <cstdint>
#include <string>
#include <vector>

#include "db/baza.h"
#include "http/http.h"
#include "server/app.h"
#include "tmpl/value.h"
#include "training/seria.h"

namespace sztanga {

struct SeriaNaStronie {
    std::int64_t Id = 0;
    std::int64_t Numer = 0;  // 1, 2, ... within the exercise and day
    std::int64_t Powtorzenia = 0;
    std::string Ciezar;        // "102,5"
    std::string CiezarLiczba;  // "102.5"
    std::string Rodzaj;        // stored word
    std::string RodzajOpis;    // "rozgrzewka"
    bool Rozgrzewka = false;
    std::string Rpe;           // "8,5" or empty
    std::string RpeLiczba;
    std::string Czas;          // "45 s" or empty
    std::string CzasLiczba;
    std::string Opis;          // "102,5 kg × 8"
};

struct CwiczenieDnia {
    std::string Nazwa;
    std::string Rekord;     // "5 × 105 kg × 3", or empty without a record
    std::string Objetosc;   // working volume, "1575"
    std::string Notatka;
    std::vector<SeriaNaStronie> Serie;
};

struct DzienTreningu {
    std::string Data;        // "2026-12-22"
    std::string DataPolska;  // "22.12.2026"
    std::string Dzisiaj;
    std::string Poprzedni, Nastepny;  // neighbouring days with a workout, or empty
    std::vector<CwiczenieDnia> Cwiczenia;
    std::string Komunikat;
    bool Blad = false;
    std::string Rekord, Pobite;  // a new record named by the set just saved
};

SeriaNaStronie naStronie(const Seria& s, std::int64_t numer);
DzienTreningu czytajDzien(db::Baza& b, const std::string& uzytkownik, const std::string& data,
                          const std::string& dzisiaj);
void pokazDzien(http::Response& w, const DzienTreningu& d);

// A day typed into a form or a link: "2026-12-22" or "22.12.2026".
std::string dzienZFormularza(const std::string& s);

void dzienTreningu(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga

template <>
struct tmpl::Describe<sztanga::SeriaNaStronie> {
    using T = sztanga::SeriaNaStronie;
    static constexpr auto fields = std::make_tuple(
        field("Id", &T::Id), field("Numer", &T::Numer), field("Powtorzenia", &T::Powtorzenia),
        field("Ciezar", &T::Ciezar), field("CiezarLiczba", &T::CiezarLiczba), field("Rodzaj", &T::Rodzaj),
        field("RodzajOpis", &T::RodzajOpis), field("Rozgrzewka", &T::Rozgrzewka), field("Rpe", &T::Rpe),
        field("RpeLiczba", &T::RpeLiczba), field("Czas", &T::Czas), field("CzasLiczba", &T::CzasLiczba),
        field("Opis", &T::Opis));
};
template <>
struct tmpl::Describe<sztanga::CwiczenieDnia> {
    using T = sztanga::CwiczenieDnia;
    static constexpr auto fields =
        std::make_tuple(field("Nazwa", &T::Nazwa), field("Rekord", &T::Rekord), field("Objetosc", &T::Objetosc),
                        field("Notatka", &T::Notatka), field("Serie", &T::Serie));
};
template <>
struct tmpl::Describe<sztanga::DzienTreningu> {
    using T = sztanga::DzienTreningu;
    static constexpr auto fields = std::make_tuple(
        field("Data", &T::Data), field("DataPolska", &T::DataPolska), field("Dzisiaj", &T::Dzisiaj),
        field("Poprzedni", &T::Poprzedni), field("Nastepny", &T::Nastepny), field("Cwiczenia", &T::Cwiczenia),
        field("Komunikat", &T::Komunikat), field("Blad", &T::Blad), field("Rekord", &T::Rekord),
        field("Pobite", &T::Pobite));
};
