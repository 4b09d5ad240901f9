// Quotas under simultaneous requests: many posts of one user at once, a few
// short of a quota, store exactly up to it, never past it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/limity.h"
#include "progress/limity.h"
#include "tests/support/handler_test.h"
#include "training/limity.h"

namespace sztanga::test {
namespace {

// Runs each case of a table against one shared app: a new user gets a session, the fill stores
// what should already be there, forty threads post at once with that user's cookie, and a count of
// the rows is compared with the quota. The order matters, since the count means something only
// once the fill is done before the first post and all threads are joined. A refused post must
// still be answered, so an abandoned request fails the test as well.
class QuotaRace : public HandlerTest {};

struct Race {
    const char* name;
    std::function<void(std::int64_t user)> fill;  // stores what is there before
    // Called from many threads at once, so it may use only its arguments; i lets the posts differ
    // from each other.
    std::function<Reply(TestApp&, int i, const std::string& cookie)> post;
    const char* count;  // the rows the quota bounds, of user ?
    std::int64_t quota;
};

TEST_F(QuotaRace, SimultaneousPostsStopAtTheQuota) {
    constexpr int kPosts = 40;
    const std::vector<Race> races = {
        {"plan rows",
         [&](std::int64_t u) {
             // With a quota Q, Q-5+40 exercises are made. The plan starts with Q-5 of them, and
             // post i names exercise Q-4+i, so the last one, i=39, names Q+35, which still exists.
             sql("INSERT INTO baza.cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik) SELECT CONCAT('Ćw ', seq), "
                 "'', 'nogi', '', 1 FROM seq_1_to_" + std::to_string(kLimitPlanu - 5 + kPosts));
             sql("INSERT INTO baza.trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie) "
                 "SELECT id_cwiczenie, ?, 10, 60, 3 FROM baza.cwiczenie WHERE nazwa LIKE 'Ćw %' ORDER BY "
                 "id_cwiczenie LIMIT " + std::to_string(kLimitPlanu - 5),
                 {db::integer(u)});
         },
         [](TestApp& a, int i, const std::string& c) {
             return a.call("POST", "/planer/",
                           {{"Nazwa", "Ćw " + std::to_string(kLimitPlanu - 5 + 1 + i)}, {"Powtorzenia", "10"},
                            {"Ciezar", "60"}, {"Serie", "3"}},
                           c);
         },
         "SELECT COUNT(*) FROM baza.trening_cel WHERE id_uzytkownik=?", kLimitPlanu},
        {"measurements of a day", [](std::int64_t) {},
         [](TestApp& a, int, const std::string& c) {
             return a.call("POST", "/wymiary/", {{"talia", "80"}, {"biodra", "95"}, {"waga", "82"}}, c);
         },
         "SELECT COUNT(*) FROM baza.wymiary WHERE id_uzytkownik=? AND nazwa='waga'", kLimitPomiarowDziennie},
        {"own exercises",
         [](std::int64_t u) {
             sql("INSERT INTO baza.cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik) SELECT CONCAT('Moje ', seq), "
                 "'', 'nogi', '', ? FROM seq_1_to_" + std::to_string(kLimitWlasnychCwiczen - 5),
                 {db::integer(u)});
         },
         [](TestApp& a, int i, const std::string& c) {
             return a.call("POST", "/dodajcwiczenie/", {{"Nazwa", "Nowe " + std::to_string(i)}}, c);
         },
         "SELECT COUNT(*) FROM baza.cwiczenie WHERE uzytkownik=?", kLimitWlasnychCwiczen},
    };
    for (const Race& race : races) {
        SCOPED_TRACE(race.name);
        const std::int64_t u = t->createUser(std::string("race ") + race.name);
        const std::string c = t->sessionFor(u);
        race.fill(u);
        std::vector<std::thread> posts;
        // Ints rather than bools: each thread writes its own element, while std::vector<bool>
        // packs neighbours into shared memory.
        std::vector<int> abandoned(kPosts, 0);
        for (int i = 0; i < kPosts; ++i) {
            // i is captured by value because the loop goes on changing it.
            posts.emplace_back([&, i] { abandoned[i] = race.post(*t, i, c).abandoned; });
        }
        for (auto& p : posts) p.join();
        for (int i = 0; i < kPosts; ++i) EXPECT_EQ(abandoned[i], 0) << i;
        // Equality catches both a row too many and a post refused too early.
        EXPECT_EQ(sqlValue(race.count, {db::integer(u)}), std::to_string(race.quota));
    }
}

}  // namespace
}  // namespace sztanga::test
