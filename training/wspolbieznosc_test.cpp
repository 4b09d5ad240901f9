// Simultaneous requests of one user: one record per day, one plan row per
// exercise, a day's quota of sets and the day's record made of them.
#include <latch>
#include <thread>

#include "training/trening_fixture.h"

namespace sztanga::test {
namespace {

// Each test sends 16 identical requests and then counts the replies, because which thread wins
// differs from run to run while the totals must not.
class Wspolbieznosc : public Trening {
protected:
    void SetUp() override {
        Trening::SetUp();
        // A skip in the base returns from the base's SetUp alone, so without this check the setup
        // would go on.
        if (IsSkipped()) return;
        przysiad = t->addExercise("Przysiad", 1, "nogi");
    }

    // `n` identical POSTs started at the same moment.
    std::vector<Reply> naraz(int n, const std::string& target, const http::Pairs& form) {
        // Sized before the threads start, so each thread writes its own element and the vector
        // never moves under them.
        std::vector<Reply> replies(n);
        // Opens when all `n` threads have arrived; with fewer threads than the count they would
        // wait for ever.
        std::latch start(n);
        std::vector<std::thread> threads;
        for (int i = 0; i < n; ++i) {
            // `i` is copied because the loop changes it; the references stay valid until the join
            // below.
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                replies[i] = t->call("POST", target, form, cookie);
            });
        }
        for (auto& th : threads) th.join();
        return replies;
    }

    std::int64_t przysiad = 0;
};

TEST_F(Wspolbieznosc, SimultaneousRecordsStoreOneRow) {
    doPlanu(przysiad, ala, 10, 60, 3);
    auto replies = naraz(16, "/wypisz/", {{"Akcja", "zatwierdz"}, {"Nazwa", "Przysiad"}, {"Powtorzenia", "10"},
                                          {"Ciezar", "80"}, {"Serie", "3"}});
    int plain = 0, refused = 0;
    for (const auto& r : replies) {
        ASSERT_FALSE(r.abandoned) << r.error;
        auto pages = strony(r.body);
        // A refused request has the message page before the log, whether the day's count or the
        // duplicate key stopped it, so the test holds for either timing.
        if (pages == std::vector<std::string>{"dziennik"}) {
            ++plain;
        } else {
            EXPECT_EQ(pages, (std::vector<std::string>{"komunikat", "dziennik"}));
            ++refused;
        }
    }
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(refused, 15);
    EXPECT_EQ(log(ala), (Rows{{"1", "10", "80", "3", "2019-05-01"}}));
}

TEST_F(Wspolbieznosc, SimultaneousPlanAdditionsStoreOneRow) {
    auto replies = naraz(16, "/planer/", {{"Nazwa", "Przysiad"}, {"Powtorzenia", "10"}, {"Ciezar", "60"}, {"Serie", "3"}});
    int plain = 0, refused = 0;
    for (const auto& r : replies) {
        ASSERT_FALSE(r.abandoned) << r.error;
        auto pages = strony(r.body);
        if (pages == std::vector<std::string>{"planer"}) {
            ++plain;
        } else {
            EXPECT_EQ(pages, (std::vector<std::string>{"komunikat", "planer"}));
            ++refused;
        }
    }
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(refused, 15);
    EXPECT_EQ(plan(ala), (Rows{{"1", "10", "60", "3", "0"}}));
}

// 96 sets stored, 16 more at once: four are stored, in order, and the
// day's record counts exactly the day's working sets.
TEST_F(Wspolbieznosc, SimultaneousSetsKeepTheDaysQuotaAndRecord) {
    // Places 1 to 96 are taken, which leaves 100 - 96 = 4 for the 16 requests.
    for (int i = 1; i <= 96; ++i) {
        sql("INSERT INTO baza.serie (id_uzytkownik, id_cwiczenia, data_t, kolejnosc, powtorzenia, ciezar, rodzaj) "
            "VALUES (?, ?, '2019-05-01', ?, 5, 50, 'robocza')",
            {db::integer(ala), db::integer(przysiad), db::integer(i)});
    }
    auto replies = naraz(16, "/seria/dodaj", {{"Nazwa", "Przysiad"}, {"Ciezar", "60"}, {"Powtorzenia", "5"}});
    int zapisane = 0;
    for (const auto& r : replies) {
        ASSERT_FALSE(r.abandoned) << r.error;
        zapisane += r.body.find("Zapisano serię: 60 kg × 5.") != std::string::npos;
    }
    EXPECT_EQ(zapisane, 4);
    // Count, distinct count and maximum all at 100 mean places 1 to 100 with no gap and none used
    // twice.
    EXPECT_EQ(sql("SELECT COUNT(*), COUNT(DISTINCT kolejnosc), MAX(kolejnosc) FROM baza.serie"),
              (Rows{{"100", "100", "100"}}));
    // The record takes its weight from the heavier new sets, 60 and not 50, while its 100 sets
    // include the 96 older ones.
    EXPECT_EQ(log(ala), (Rows{{"1", "5", "60", "100", "2019-05-01"}}));
}

}  // namespace
}  // namespace sztanga::test
