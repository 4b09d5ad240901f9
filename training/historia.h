#pragma once
// The history page of one exercise: every recorded workout of the user,
// newest first, with its volume and estimated maximum, and the records.
// Shown by "/historia/" and, after a correction or deletion, by "/wpis/".
#include <cstdint>
#include <string>
#include <vector>

#include "db/baza.h"
#include "http/http.h"
#include "server/app.h"
#include "tmpl/value.h"
#include "training/dzien.h"

namespace sztanga {

// One recorded workout.
struct Wpis {
    std::int64_t Cwiczenie = 0;  // catalogue id of the row
    std::string Data;            // "2026-12-22", for forms and the chart
    std::string DataPolska;      // "22.12.2026"
    std::int64_t Powtorzenia = 0;
    std::string Ciezar;          // "62,5"
    std::string CiezarLiczba;    // the same for the form and the chart, "62.5"
    std::int64_t Serie = 0;
    std::string Objetosc;        // "1500", "1312,5"
    std::string Maks;        // estimated maximum, "113,5"
    std::string MaksLiczba;  // the same for the chart, "113.5"
    std::string Opis;        // "8 × 85 kg × 3"
    // The day's sets and note (training/historia_serii.h); none for a day
    // recorded by the log form alone.
    std::vector<SeriaNaStronie> SerieDnia;
    std::string Notatka;
};

// One record of the exercise: its value and the day it was first reached.
struct Rekord {
    std::string Wartosc;
    std::string DataPolska;
};

struct Historia {
    std::string Nazwa;
    bool Znane = false;  // a catalogue exercise the user sees
    std::vector<Wpis> Wpisy;
    Rekord NajCiezar, NajMaks, NajObjetosc;
    // Done without load (every weight 0) or with a machine's help: the
    // records are the most repetitions and the best sets × repetitions,
    // and for the help the least of it, instead of the weight's records.
    bool BezObciazenia = false;
    bool Wspomagane = false;
    Rekord NajPowtorzenia, NajSerie, NajPomoc;
    std::string Dzisiaj;  // the latest day a correction may name
    std::string Komunikat;
    bool Blad = false;
};

// Reads the history of `nazwa` for the user (catalogue rows of that name
// that are shared or the user's own).
Historia czytajHistorie(db::Baza& b, const std::string& idUzytkownika, const std::string& nazwa,
                        const std::string& dzisiaj);

// Writes the page "historia.html".
void pokazHistorie(http::Response& w, const Historia& h);

// "/historia/": the page of the exercise named in "Nazwa".
void historia(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga

template <>
struct tmpl::Describe<sztanga::Wpis> {
    using T = sztanga::Wpis;
    static constexpr auto fields = std::make_tuple(
        field("Cwiczenie", &T::Cwiczenie), field("Data", &T::Data), field("DataPolska", &T::DataPolska),
        field("Powtorzenia", &T::Powtorzenia), field("Ciezar", &T::Ciezar),
        field("CiezarLiczba", &T::CiezarLiczba), field("Serie", &T::Serie),
        field("Objetosc", &T::Objetosc), field("Maks", &T::Maks), field("MaksLiczba", &T::MaksLiczba),
        field("Opis", &T::Opis), field("SerieDnia", &T::SerieDnia), field("Notatka", &T::Notatka));
};
template <>
struct tmpl::Describe<sztanga::Rekord> {
    using T = sztanga::Rekord;
    static constexpr auto fields = std::make_tuple(field("Wartosc", &T::Wartosc), field("DataPolska", &T::DataPolska));
};
template <>
struct tmpl::Describe<sztanga::Historia> {
    using T = sztanga::Historia;
    static constexpr auto fields = std::make_tuple(
        field("Nazwa", &T::Nazwa), field("Znane", &T::Znane), field("Wpisy", &T::Wpisy),
        field("NajCiezar", &T::NajCiezar), field("NajMaks", &T::NajMaks), field("NajObjetosc", &T::NajObjetosc),
        field("BezObciazenia", &T::BezObciazenia), field("Wspomagane", &T::Wspomagane),
        field("NajPowtorzenia", &T::NajPowtorzenia), field("NajSerie", &T::NajSerie), field("NajPomoc", &T::NajPomoc),
        field("Dzisiaj", &T::Dzisiaj), field("Komunikat", &T::Komunikat), field("Blad", &T::Blad));
};
