// "/dane/dzisiaj" and "/dane/ustawienia": the JSON behind the log page's
// marks and the planner's pre-filled form.
#include "training/historia_fixture.h"

namespace sztanga::test {
namespace {

// Compares the JSON of the two data routes, as whole bodies, with rows that the tests store
// themselves or get from the fixture, whose today is 2019-05-01. Entries, plans and settings are
// changed between requests, so the same route is read in several states, and ola's data stands
// beside ala's to show that answers stay apart. Further tests cover escaping and the access gate.
TEST_F(Historie, TodayAndTheLastEntryOfEachPlannedExercise) {
    doPlanu(wlasneAli, ala, 10, 20, 2);
    Reply przed = get("/dane/dzisiaj");
    EXPECT_EQ(przed.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(przed.body,
              R"({"dzisiaj":"2019-05-01","cwiczenia":[{"nazwa":"Przysiad","zrobione":null,"ostatnio":"5 × 90 kg, 29.04.2019","rekord":90},)"
              R"({"nazwa":"Wiosło Ali","zrobione":null,"ostatnio":null,"rekord":null}]})");

    // Arguments run exercise, user, day, repetitions, weight, sets. At 85 kg this entry fills
    // "zrobione" but leaves the record at 90.
    wpis(przysiad, ala, "2019-05-01", 8, 85, 3);
    wpis(przysiad, ola, "2019-05-01", 1, 1, 1);
    // Not in ola's plan, so it is missing even from her own answer below: the route starts from
    // planned names.
    wpis(wlasneOli, ola, "2019-05-01", 1, 1, 1);
    Reply po = get("/dane/dzisiaj");
    EXPECT_EQ(po.body,
              R"({"dzisiaj":"2019-05-01","cwiczenia":[{"nazwa":"Przysiad","zrobione":"8 × 85 kg × 3","ostatnio":"5 × 90 kg, 29.04.2019","rekord":90},)"
              R"({"nazwa":"Wiosło Ali","zrobione":null,"ostatnio":null,"rekord":null}]})");
    EXPECT_EQ(po.lines, Lines{});

    // Fractions: with a comma in the words, with a dot as the record's number.
    sql("INSERT INTO baza.trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t) "
        "VALUES (?, ?, 5, 92.5, 3, '2019-04-30')",
        {db::integer(przysiad), db::integer(ala)});
    // Touches today's entry only. With three entries stored, the query's two latest are 1 May and
    // 30 April, so "ostatnio" moves on from 29 April.
    sql("UPDATE baza.trening_rzeczywisty SET ciezar=61.25 WHERE id_uzytkownik=? AND data_t='2019-05-01'",
        {db::integer(ala)});
    EXPECT_EQ(get("/dane/dzisiaj").body,
              R"({"dzisiaj":"2019-05-01","cwiczenia":[{"nazwa":"Przysiad","zrobione":"8 × 61,25 kg × 3","ostatnio":"5 × 92,5 kg, 30.04.2019","rekord":92.5},)"
              R"({"nazwa":"Wiosło Ali","zrobione":null,"ostatnio":null,"rekord":null}]})");

    // A plan row of another user's own exercise of the same name as one of
    // ala's shows none of that user's entries.
    Reply ola_ = t->call("GET", "/dane/dzisiaj", {}, t->sessionFor(ola));
    EXPECT_EQ(ola_.body,
              R"({"dzisiaj":"2019-05-01","cwiczenia":[{"nazwa":"Przysiad","zrobione":"1 × 1 kg × 1","ostatnio":"5 × 100 kg, 27.04.2019","rekord":100}]})");
}

TEST_F(Historie, NamesAreEscapedInJson) {
    const std::int64_t dziwne = t->addExercise("A \"cytat\" \\ <b>&</b>\t", ala);
    doPlanu(dziwne, ala, 1, 1, 1);
    // Leaves ala a single planned exercise, so the whole body can be compared.
    sql("DELETE FROM baza.trening_cel WHERE id_cwiczenie=?", {db::integer(przysiad)});
    EXPECT_EQ(get("/dane/dzisiaj").body,
              R"({"dzisiaj":"2019-05-01","cwiczenia":[{"nazwa":"A \"cytat\" \\ \u003cb\u003e\u0026\u003c/b\u003e\t","zrobione":null,"ostatnio":null,"rekord":null}]})");
}

TEST_F(Historie, StoredSettingsWithTheRuleInWords) {
    // After the user come the weight step, the repetition step, then the interval of each in the
    // same order. A step of 0 is worded as not rising.
    ustawienia(ala, 5, 0, 3, 0, "FBW");
    // An interval of 1 is worded as "after each training", and the type ASB turns the "asb" flag
    // on.
    ustawienia(ola, 2, 1, 1, 2, "ASB");
    EXPECT_EQ(get("/dane/ustawienia").body,
              R"({"zapisane":true,"rodzaj_treningu":"FBW","ciezar_dodaj":5,"powtorzenie_dodaj":0,"co_ile_ciezar":3,)"
              R"("co_ile_powtorzenie":0,"zasada":"ciężar rośnie o 5 kg co 3 treningi; powtórzenia nie rosną","asb":false})");
    // The posted type X must be ignored: the answer still carries the stored ASB.
    EXPECT_EQ(t->call("POST", "/dane/ustawienia", {{"rodzaj_treningu", "X"}}, t->sessionFor(ola)).body,
              R"({"zapisane":true,"rodzaj_treningu":"ASB","ciezar_dodaj":2,"powtorzenie_dodaj":1,"co_ile_ciezar":1,)"
              R"("co_ile_powtorzenie":2,"zasada":"ciężar rośnie o 2 kg po każdym treningu; powtórzenia rosną o 1 co 2 treningi","asb":true})");
    EXPECT_EQ(zmiany(ola), (Rows{{"2", "1", "1", "2", "ASB"}}));  // a POST here changes nothing

    // A decimal step: a number with a dot for the form, a comma in the words.
    sql("UPDATE baza.zmiany SET ciezar_dodaj=2.5 WHERE id_uzytkownik=?", {db::integer(ala)});
    EXPECT_EQ(get("/dane/ustawienia").body,
              R"({"zapisane":true,"rodzaj_treningu":"FBW","ciezar_dodaj":2.5,"powtorzenie_dodaj":0,"co_ile_ciezar":3,)"
              R"("co_ile_powtorzenie":0,"zasada":"ciężar rośnie o 2,5 kg co 3 treningi; powtórzenia nie rosną","asb":false})");

    // ola's settings row remains, so the short answer also shows that the lookup goes by user.
    sql("DELETE FROM baza.zmiany WHERE id_uzytkownik=?", {db::integer(ala)});
    EXPECT_EQ(get("/dane/ustawienia").body, R"({"zapisane":false})");
}

TEST_F(Historie, DataRoutesAreGated) {
    for (const char* path : {"/dane/dzisiaj", "/dane/ustawienia"}) {
        SCOPED_TRACE(path);
        Reply r = t->call("GET", path, {}, "logowanie=brak");
        EXPECT_EQ(strony(r.body), (std::vector<std::string>{"brakdostepu"}));
        // The refusal page must not carry any of the JSON; the closing quote in the next search
        // ties it to the key rather than the bare word.
        EXPECT_EQ(r.body.find("zapisane"), std::string::npos);
        EXPECT_EQ(r.body.find("dzisiaj\""), std::string::npos);
    }
}

}  // namespace
}  // namespace sztanga::test
