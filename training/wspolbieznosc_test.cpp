// Simultaneous requests of one user: one record per day, one plan row per exercise.
#include <latch>
#include <thread>

#include "training/trening_fixture.h"

namespace sztanga::test {
namespace {

// Sends identical requests from many threads at once and checks both the replies and the stored
// rows, so that a duplicate slipping between a check and its insert would show.
class Wspolbieznosc : public Trening {
protected:
    void SetUp() override {
        Trening::SetUp();
        // A skip in the base SetUp only leaves that function, so it must be tested before t is
        // used.
        if (IsSkipped()) return;
        przysiad = t->addExercise("Przysiad", 1, "nogi");
    }

    // `n` identical POSTs started at the same moment.
    std::vector<Reply> naraz(int n, const std::string& target, const http::Pairs& form) {
        // Sized before the threads start: each writes only its own element and the vector never
        // reallocates, so no lock is needed.
        std::vector<Reply> replies(n);
        std::latch start(n);
        std::vector<std::thread> threads;
        for (int i = 0; i < n; ++i) {
            // The index is copied because the loop goes on changing it; the references hold
            // because all threads are joined before the return.
            threads.emplace_back([&, i] {
                // Holds each thread until all n have arrived, so that thread start-up does not
                // spread the requests out.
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
        if (pages == std::vector<std::string>{"dziennik"}) {
            ++plain;
        } else {
            // A loser gets the same pages whether it already counts today's row or its insert hits
            // the duplicate key, so the timing does not matter.
            EXPECT_EQ(pages, (std::vector<std::string>{"komunikat", "dziennik"}));
            ++refused;
        }
    }
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(refused, 15);
    // The literal "1" relies on the exercise from SetUp getting the first catalogue id.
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
            // The message precedes the planner page, so a refused addition still shows the plan.
            EXPECT_EQ(pages, (std::vector<std::string>{"komunikat", "planer"}));
            ++refused;
        }
    }
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(refused, 15);
    // The trailing "0" is ostatni_wzrost of a newly planned exercise.
    EXPECT_EQ(plan(ala), (Rows{{"1", "10", "60", "3", "0"}}));
}

}  // namespace
}  // namespace sztanga::test
