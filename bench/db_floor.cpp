// What MariaDB spends per request on the way statements travel, apart from
// the statements' own work: a fresh connection through the socket, then
// STATEMENTS executions of the trivial "SELECT ?" spread over DISTINCT texts
// (the first use of a text prepared and executed in one round trip, later
// uses executed again), each result stored and read, the connection closed.
// This is the shape of one GET "/wypisz/" (5 texts, 14 executions with ten
// plan rows) with nothing for the server to parse, optimise or read.
//
//   db_floor SERVER_PID SOCKET COUNT [DISTINCT STATEMENTS]     (5 14)
//
// Prints the CPU time of the server process (SERVER_PID, from /proc) per
// request, and the same for connecting and closing alone.  Connection
// settings: SZTANGA_DB_USER, SZTANGA_DB_PASSWORD; database baza.
// Build: g++ -O2 -std=c++20 bench/db_floor.cpp $(mariadb_config --cflags --libs)
#include <mysql.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char* env(const char* n, const char* fallback) {
    const char* v = std::getenv(n);
    return v && *v ? v : fallback;
}

// utime + stime of a process, in clock ticks.
long long cpuTicks(int pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Fields after the command name, which may hold spaces, in parentheses.
    std::istringstream rest(all.substr(all.rfind(')') + 2));
    std::vector<std::string> field((std::istream_iterator<std::string>(rest)), std::istream_iterator<std::string>());
    if (field.size() < 13) throw std::runtime_error("cannot read /proc/" + std::to_string(pid) + "/stat");
    return std::stoll(field[11]) + std::stoll(field[12]);
}

struct Conn {
    MYSQL* m = mysql_init(nullptr);
    explicit Conn(const char* socket) {
        mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        unsigned protocol = MYSQL_PROTOCOL_SOCKET;
        mysql_options(m, MYSQL_OPT_PROTOCOL, &protocol);
        if (!mysql_real_connect(m, "localhost", env("SZTANGA_DB_USER", "sztanga"), env("SZTANGA_DB_PASSWORD", ""),
                                "baza", 0, socket, 0))
            throw std::runtime_error(mysql_error(m));
    }
    ~Conn() { mysql_close(m); }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;
};

struct Stmt {
    MYSQL_STMT* st;
    explicit Stmt(MYSQL* m) : st(mysql_stmt_init(m)) {}
    ~Stmt() { mysql_stmt_close(st); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
};

void run(MYSQL_STMT* st, const std::string* sql) {
    char param[] = "2";
    MYSQL_BIND in{};
    in.buffer_type = MYSQL_TYPE_STRING;
    in.buffer = param;
    in.buffer_length = 1;
    if (sql) {
        unsigned n = 1;
        mysql_stmt_attr_set(st, STMT_ATTR_PREBIND_PARAMS, &n);
    }
    if (mysql_stmt_bind_param(st, &in) != 0) throw std::runtime_error(mysql_stmt_error(st));
    int rc = sql ? mariadb_stmt_execute_direct(st, sql->data(), sql->size()) : mysql_stmt_execute(st);
    if (rc != 0) throw std::runtime_error(mysql_stmt_error(st));
    char value[16];
    unsigned long length = 0;
    MYSQL_BIND out{};
    out.buffer_type = MYSQL_TYPE_STRING;
    out.buffer = value;
    out.buffer_length = sizeof value;
    out.length = &length;
    if (mysql_stmt_bind_result(st, &out) != 0 || mysql_stmt_store_result(st) != 0)
        throw std::runtime_error(mysql_stmt_error(st));
    while (mysql_stmt_fetch(st) == 0) {
    }
    mysql_stmt_free_result(st);
}

void request(const char* socket, int distinct, int statements) {
    std::vector<std::string> texts;
    for (int i = 0; i < distinct; ++i) texts.push_back("SELECT ? AS v" + std::to_string(i));
    // Declared before the connection, so that it is closed first and the
    // statements are freed without a word to the server, as the server does.
    std::vector<std::unique_ptr<Stmt>> prepared;
    Conn c(socket);
    for (int i = 0; i < statements; ++i) {
        if (i < distinct) {
            prepared.push_back(std::make_unique<Stmt>(c.m));
            run(prepared.back()->st, &texts[i]);
        } else {
            run(prepared[distinct - 1]->st, nullptr);  // the repeated text, as the plan rows' count
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: db_floor SERVER_PID SOCKET COUNT [DISTINCT STATEMENTS]\n");
        return 2;
    }
    const int pid = std::atoi(argv[1]);
    const char* socket = argv[2];
    const int count = std::atoi(argv[3]);
    const int distinct = argc > 4 ? std::atoi(argv[4]) : 5;
    const int statements = argc > 5 ? std::atoi(argv[5]) : 14;
    const double tick = 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK));
    try {
        mysql_library_init(0, nullptr, nullptr);
        long long t0 = cpuTicks(pid);
        for (int i = 0; i < count; ++i) Conn c(socket);
        long long t1 = cpuTicks(pid);
        for (int i = 0; i < count; ++i) request(socket, distinct, statements);
        long long t2 = cpuTicks(pid);
        std::printf("connect and close: %.0f us of server CPU per request\n", (t1 - t0) * tick / count);
        std::printf("connect, %d texts, %d executions of SELECT ?, close: %.0f us of server CPU per request\n",
                    distinct, statements, (t2 - t1) * tick / count);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "db_floor: %s\n", e.what());
        return 1;
    }
    mysql_library_end();
    return 0;
}
