// Sztanga: start-up.  Parses the page templates, registers the routes and
// serves HTTP until the process is stopped.
#include <mysql.h>
#include <signal.h>
#include <sodium.h>

#include <cstdlib>
#include <exception>
#include <string>

#include "db/baza.h"
#include "server/app.h"
#include "server/console.h"
#include "server/handlers.h"
#include "server/server.h"
#include "server/sesje.h"

using namespace sztanga;

namespace {

// Unset or empty means 8099. The whole text must be a number from 1 to 65535: "80a" stops at the
// "a" and is refused, and a number too large for long comes back as the largest long, so the range
// test catches it.
std::uint16_t httpPort() {
    const char* v = std::getenv("SZTANGA_HTTP_PORT");
    if (!v || !*v) return 8099;
    char* end = nullptr;
    long p = std::strtol(v, &end, 10);
    if (*end || p <= 0 || p > 65535) throw std::runtime_error(std::string("SZTANGA_HTTP_PORT is not a port: ") + v);
    return static_cast<std::uint16_t>(p);
}

}  // namespace

int main(int argc, char**) {
    if (argc > 1) {
        errorLine("sztanga takes no arguments; settings come from SZTANGA_* environment variables");
        return 2;
    }
    ::signal(SIGPIPE, SIG_IGN);
    if (sodium_init() < 0) {
        errorLine("libsodium could not be initialised");
        return 1;
    }
    if (mysql_library_init(0, nullptr, nullptr) != 0) {
        errorLine("the MariaDB client library could not be initialised");
        return 1;
    }
    try {
        db::Settings settings = db::Settings::fromEnv();
        http::ServerOptions opt = http::optionsFromEnv();
        // optionsFromEnv does not read the port, so it is set separately here.
        opt.port = httpPort();

        Templates szablony = Templates::load();

        Sesje sesje;
        db::Connector connector(settings);
        StdoutConsole console;
        // App holds references to these four objects, so they are declared before it and destroyed
        // after it.
        App app{szablony, sesje, connector, console};
        http::Router router = makeRouter(app);

        http::Server server(router, opt);
        // A port that cannot be opened throws here, before any request is served, and ends in the
        // catch below.
        server.listen();
        server.run();
    } catch (const std::exception& e) {
        errorLine(e.what());
        return 1;
    }
    return 1;
}
