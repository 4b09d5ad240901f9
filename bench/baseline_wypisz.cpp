// The conventional way to run the statements of a GET "/wypisz/" or
// "/wyniki/", as a yardstick for the server's database layer: a fresh
// connection per request, and every statement prepared, executed, read and
// closed on its own, in the server's order and with its texts.  No HTTP and
// no page: only the database work and the rows read into records.
//
//   baseline_wypisz wypisz|wyniki|connect USER_ID THREADS SECONDS
//   baseline_wypisz wypisz|wyniki|connect USER_ID 1 0 COUNT     exactly COUNT requests
// ("connect" only opens and closes a connection.)
//
// Connection settings from SZTANGA_DB_HOST, SZTANGA_DB_PORT, SZTANGA_DB_USER
// and SZTANGA_DB_PASSWORD.  Prints requests, seconds and requests/s.
// Build: g++ -O2 -std=c++20 bench/baseline_wypisz.cpp $(mariadb_config --cflags --libs) -pthread
#include <mysql.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// A variable that is set but empty counts as unset and gives the fallback.
const char* env(const char* n, const char* fallback) {
    const char* v = std::getenv(n);
    return v && *v ? v : fallback;
}

// A stored result of one prepared statement; the statement is closed with it.
class Statement {
public:
    // Runs the statement to the end: prepare, bind, execute, then fetch the whole result to the
    // client. Any failing step throws with the library's message.
    Statement(MYSQL* m, const char* sql, const std::vector<std::string>& params) : st_(mysql_stmt_init(m)) {
        if (!st_ || mysql_stmt_prepare(st_, sql, std::strlen(sql)) != 0) fail();
        // The elements start zeroed, so only the fields that matter are set. Each parameter goes
        // as a string and the server converts it; the buffers point into `params`, which must live
        // until the execute below.
        std::vector<MYSQL_BIND> b(params.size());
        for (std::size_t i = 0; i < params.size(); ++i) {
            b[i].buffer_type = MYSQL_TYPE_STRING;
            b[i].buffer = const_cast<char*>(params[i].data());
            b[i].buffer_length = params[i].size();
        }
        if ((!b.empty() && mysql_stmt_bind_param(st_, b.data()) != 0) || mysql_stmt_execute(st_) != 0) fail();
        unsigned n = mysql_stmt_field_count(st_);
        // Without a result set `cols_` stays empty, and next() then reports no rows.
        if (n == 0) return;
        // The vectors get their final size before their addresses go into `out_`; resizing one
        // later would leave the library writing through dangling pointers.
        cols_.resize(n);
        len_.resize(n);
        null_.resize(n);
        out_.resize(n);
        for (unsigned i = 0; i < n; ++i) {
            cols_[i].resize(256);
            out_[i].buffer_type = MYSQL_TYPE_STRING;
            out_[i].buffer = cols_[i].data();
            out_[i].buffer_length = cols_[i].size();
            out_[i].length = &len_[i];
            out_[i].is_null = &null_[i];
        }
        // Storing the result frees the connection for another statement while this one is still
        // being read, which the nested loops of wypisz and wyniki depend on.
        if (mysql_stmt_bind_result(st_, out_.data()) != 0 || mysql_stmt_store_result(st_) != 0) fail();
    }
    ~Statement() {
        if (st_) mysql_stmt_close(st_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool next() {
        if (cols_.empty()) return false;
        int r = mysql_stmt_fetch(st_);
        if (r == MYSQL_NO_DATA) return false;
        // A value longer than its 256-byte buffer is no error: the fetch keeps the first part,
        // while `len_` holds the full length. That is why text() clips: a 300-byte value comes
        // back as 256 bytes.
        if (r != 0 && r != MYSQL_DATA_TRUNCATED) fail();
        return true;
    }
    std::string text(unsigned i) const { return std::string(cols_[i].data(), std::min<std::size_t>(len_[i], 256)); }
    // Throws if the text does not start with a number; inside a worker thread that counts as a
    // failed request.
    long long integer(unsigned i) const { return std::stoll(text(i)); }

private:
    [[noreturn]] void fail() {
        throw std::runtime_error(st_ ? mysql_stmt_error(st_) : "out of memory");
    }
    MYSQL_STMT* st_;
    std::vector<std::vector<char>> cols_;
    std::vector<unsigned long> len_;
    std::vector<my_bool> null_;
    std::vector<MYSQL_BIND> out_;
};

struct Connection {
    MYSQL* m = mysql_init(nullptr);
    Connection() {
        unsigned port = static_cast<unsigned>(std::atoi(env("SZTANGA_DB_PORT", "3306")));
        unsigned protocol = MYSQL_PROTOCOL_TCP;
        mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        // Forces TCP even when the host is "localhost", for which the client library would
        // otherwise choose the Unix socket.
        mysql_options(m, MYSQL_OPT_PROTOCOL, &protocol);
        if (!mysql_real_connect(m, env("SZTANGA_DB_HOST", "127.0.0.1"), env("SZTANGA_DB_USER", ""),
                                env("SZTANGA_DB_PASSWORD", ""), "baza", port, nullptr, 0)) {
            // The message lives in the handle, so it is copied before the close. The close is done
            // by hand because a constructor that throws never reaches its destructor.
            std::string e = mysql_error(m);
            mysql_close(m);
            throw std::runtime_error(e);
        }
    }
    ~Connection() { mysql_close(m); }
};

struct Row {
    long long serie = 0, powtorzenia = 0, ciezar = 0;
    std::string nazwa, data;
};

// The statements of a GET "/wypisz/": the progression over the plan, then
// the listing.
std::size_t wypisz(const std::string& id) {
    // Declared first and so destroyed last: the statements below close while their connection is
    // still open. With one settings row and ten plan rows a request runs 1 + 1 + 10 + 1 + 1 = 14
    // statements.
    Connection c;
    std::vector<Row> page;
    Statement ustawienia(c.m,
                         "SELECT ciezar_dodaj, powtorzenie_dodaj, co_ile_ciezar, co_ile_powtorzenie FROM baza.zmiany "
                         "WHERE id_uzytkownik=?",
                         {id});
    while (ustawienia.next()) {
        long long coIleCiezar = ustawienia.integer(2), coIlePowtorzenie = ustawienia.integer(3);
        Statement cele(c.m,
                       "SELECT P.nazwa, N.ciezar, N.powtorzenia, N.ostatni_wzrost FROM baza.trening_cel AS N, "
                       "baza.cwiczenie AS P WHERE P.id_cwiczenie = N.id_cwiczenie and N.id_uzytkownik=?",
                       {id});
        while (cele.next()) {
            std::string nazwa = cele.text(0);
            long long ostatni = cele.integer(3);
            Statement licz(c.m,
                           "SELECT COUNT(*) FROM baza.trening_rzeczywisty AS a, baza.cwiczenie AS b WHERE "
                           "a.id_cwiczenia=b.id_cwiczenie AND b.nazwa=? AND a.id_uzytkownik=?",
                           {nazwa, id});
            long long n = licz.next() ? licz.integer(0) : 0;
            // A zero interval switches its rule off and also avoids a division by zero. With an
            // interval of 4 and 12 results a rise falls due: if the last rise was recorded at 12
            // the request goes on, if at 8 it throws, since this code only reads and does not
            // carry out a rise.
            bool rise = n > 0 && ((coIleCiezar && n % coIleCiezar == 0) || (coIlePowtorzenie && n % coIlePowtorzenie == 0));
            if (rise && ostatni < n) throw std::runtime_error("the baseline expects a plan that does not rise");
        }
    }
    Statement rodzaje(c.m, "SELECT rodzaj_treningu FROM baza.zmiany WHERE id_uzytkownik=?", {id});
    while (rodzaje.next()) {
        Statement plan(c.m,
                       "SELECT N.serie, N.powtorzenia, P.nazwa, N.ciezar FROM baza.trening_cel AS N, baza.cwiczenie "
                       "AS P WHERE P.id_cwiczenie = N.id_cwiczenie AND N.id_uzytkownik=?",
                       {id});
        while (plan.next()) page.push_back({plan.integer(0), plan.integer(1), plan.integer(3), plan.text(2), {}});
    }
    return page.size();
}

// The statements of "/wyniki/": the plan's names, then the results of each.
std::size_t wyniki(const std::string& id) {
    Connection c;
    std::vector<Row> page;
    Statement nazwy(c.m,
                    "SELECT C.nazwa FROM baza.trening_cel AS N, baza.cwiczenie AS C WHERE id_uzytkownik=? and "
                    "C.id_cwiczenie =  N.id_cwiczenie",
                    {id});
    while (nazwy.next()) {
        std::string nazwa = nazwy.text(0);
        // One statement per name, so ten names make eleven in all with the one above. The id is
        // bound twice because the results and the plan are each filtered by user.
        Statement w(c.m,
                    "SELECT R.ciezar, N.ciezar, R.data_t FROM baza.cwiczenie AS C, baza.trening_rzeczywisty AS R, "
                    "baza.trening_cel AS N WHERE C.nazwa = ? AND R.id_cwiczenia = C.id_cwiczenie "
                    "AND R.id_uzytkownik = ? AND N.id_cwiczenie = C.id_cwiczenie AND N.id_uzytkownik = ?",
                    {nazwa, id, id});
        while (w.next()) page.push_back({0, 0, w.integer(0), nazwa, w.text(2)});
    }
    return page.size();
}

// Only the connection, opened and closed: what every request pays first.
std::size_t polacz(const std::string&) {
    // The unused parameter gives this function the same signature as the other two, so main can
    // choose among them with one pointer.
    Connection c;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s wypisz|wyniki|connect USER_ID THREADS SECONDS [COUNT]\n", argv[0]);
        return 2;
    }
    const std::string what = argv[1], id = argv[2];
    const int threads = std::atoi(argv[3]);
    const double seconds = std::atof(argv[4]);
    const long count = argc > 5 ? std::atol(argv[5]) : 0;
    // Any word other than "wyniki" or "connect" selects wypisz.
    auto request = what == "wyniki" ? wyniki : what == "connect" ? polacz : wypisz;
    // Must run before the threads start, because the implicit initialisation in mysql_init is not
    // thread-safe.
    mysql_library_init(0, nullptr, nullptr);
    // In timed mode one request runs before the clock starts, to show the row count; with COUNT it
    // is skipped so as not to add to the total.
    if (!count) std::printf("rows per request: %zu\n", request(id));

    std::atomic<long> done{0}, failed{0};
    std::atomic<bool> stop{false};
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> ts;
    for (int i = 0; i < threads; ++i) {
        // The lambda captures main's locals by reference, which holds because every thread is
        // joined before they go out of scope.
        ts.emplace_back([&] {
            while (!stop.load(std::memory_order_relaxed)) {
                // The check comes before the request, so one thread stops exactly at COUNT, while
                // several may overshoot by the requests already under way.
                if (count && done.load() >= count) break;
                try {
                    request(id);
                    ++done;
                } catch (const std::exception& e) {
                    // Every failure is counted, but only the first three are printed.
                    if (++failed <= 3) std::fprintf(stderr, "baseline: %s\n", e.what());
                }
            }
        });
    }
    if (!count) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        stop = true;
    }
    // Requests in progress are finished, not cut off, so the measured time can exceed SECONDS; the
    // rate below divides by the real time.
    for (auto& t : ts) t.join();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    rusage ru{};
    // Covers all threads of the process since it started, including the request made before the
    // clock.
    getrusage(RUSAGE_SELF, &ru);
    const double cpu = ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    // CPU seconds become microseconds per completed request: 1.5 s over 3000 requests prints 500.
    // The floor of 1 avoids a division by zero when none completed.
    std::printf("baseline %s: %d threads, %ld requests (%ld failed) in %.2f s, client CPU %.0f us per request, %.0f req/s\n",
                what.c_str(), threads, done.load(), failed.load(), took, cpu / std::max(1L, done.load()) * 1e6,
                done.load() / took);
    mysql_library_end();
    return failed.load() ? 1 : 0;
}
