#pragma once
// The set log's routes.  Each changes data only on a POST of a logged-in
// user, and only the user's own sets; any other method shows the day.
//
// "/seria/dodaj" adds one set.  Its fields stay as they are, since saves
// made offline are sent here later:
//   "Nazwa"        the exercise, a name the user sees (required)
//   "Data"         the day, "2026-12-22" or "22.12.2026"; empty: today.  Not
//                  in the future.
//   "Powtorzenia"  1 to 1000 (required)
//   "Ciezar"       0 to 2000 kg, at most two decimals, comma or point (required)
//   "Rodzaj"       "robocza" (empty too), "rozgrzewka", "drop" or "upadek"
//   "RPE"          1 to 10 in halves, or empty
//   "Czas"         seconds, 0 to 86400, or empty
//   "Notatka"      when not empty, the day's note of the exercise (up to
//                  1000 characters); empty leaves the note as it is
//   "Klucz"        optional: the key a browser gave a save it kept without a
//                  network (training/klucz_zapisu.h); sent again, the set is
//                  not added twice ("zapisano" true, nothing added)
// "/seria/popraw" corrects a set: "Seria" (its id) and the same fields from
// "Powtorzenia" to "Czas".  "/seria/usun" deletes the set "Seria".
// "/seria/notatka" sets ("Notatka") or removes (empty) the note of "Nazwa"
// on "Data".
//
// Answer: a request that accepts "application/json" gets one JSON object,
//   {"zapisano": true|false, "komunikat": "...", "rekord": "Nowy rekord: ..."
//    or null, "pobite": "...", "nazwa": "...", "data": "2026-12-22",
//    "seria": id, "serie": [sets of that exercise and day], "notatka": "...",
//    "podsumowanie": "5 × 105 kg × 3" or null}
// with status 200 whether or not it was saved: "zapisano" false is a refusal
// that sending again will not change (bad input, a quota).  Every other
// request gets the day's page ("/dzien/") with the message.
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

void dodanieSerii(App& app, http::Response& w, http::Request& r);
void poprawaSerii(App& app, http::Response& w, http::Request& r);
void usuniecieSerii(App& app, http::Response& w, http::Request& r);
void notatkaDnia(App& app, http::Response& w, http::Request& r);
// "/dane/serie": JSON of the day ("Data", default today) for the log page:
//   {"dzien": "2026-12-22", "cwiczenia": [{"nazwa": ..., "serie": [...],
//    "notatka": ..., "ostatnia": {"powtorzenia": 5, "ciezar": "102.5"} or null}]}
// for every exercise of the plan and every one with sets that day;
// "ostatnia" is the latest set of the exercise up to that day.
void daneSerii(App& app, http::Response& w, http::Request& r);

}  // namespace sztanga
