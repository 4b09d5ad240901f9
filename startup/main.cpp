// Sztanga: start-up.  Parses the page templates, registers the routes and
// serves HTTP until the process is stopped.
#include <malloc.h>
#include <mysql.h>
#include <signal.h>
#include <sodium.h>

#include <exception>
#include <string_view>

#include "accounts/haslo.h"
#include "accounts/stan.h"
#include "base/console.h"
#include "base/env.h"
#include "wymiana/schowek.h"
#include "db/baza.h"
#include "db/schema_fit.h"
#include "http/server_options.h"
#include "server/app.h"
#include "server/app_limits.h"
#include "server/sesje.h"
#include "startup/metrics.h"
#include "startup/routes.h"

#include <thread>

using namespace sztanga;

int main(int argc, char**) {
    if (argc > 1) {
        base::errorLine("sztanga takes no arguments; settings come from SZTANGA_* environment variables");
        return 2;
    }
    ::signal(SIGPIPE, SIG_IGN);
    // Blocks of 256 KiB and more (uploaded bodies, the largest pages) go to
    // the system and back whole.  Left to itself glibc raises that threshold
    // after the first such block is freed, and the threads' arenas keep what
    // uploads used: 120 simultaneous imports of 1 MiB each left 176 MB
    // resident, 38 MB with a fixed threshold (bench/import_memory.sh).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    if (sodium_init() < 0) {
        base::errorLine("libsodium could not be initialised");
        return 1;
    }
    if (mysql_library_init(0, nullptr, nullptr) != 0) {
        base::errorLine("the MariaDB client library could not be initialised");
        return 1;
    }
    try {
        db::Settings settings = db::Settings::fromEnv();
        http::ServerOptions opt = http::optionsFromEnv();

        Templates templates = Templates::load();
        // Password hashes are computed in processes of their own, forked
        // here while the process has one thread, at a lower priority: under a
        // login flood the other pages keep the processor.
        base::ProcessPool hashers(StanKont::rdzenie(), zlecenieHasla, 10);

        Sesje sesje;
        db::Connector connector(settings);
        base::StdoutConsole console;
        App app{templates, sesje, connector, console};
        StanKont konta(connector.settings().maxConnections);
        konta.liczace = &hashers;
        limityZUstawien(konta);
        limitsFromEnv(app);
        // Imported files waiting for their commit: one per user, 30 minutes,
        // 32 and 64 MB in all.
        wymiana::Schowek pendingImports;
        http::Router router = makeRouter(app, konta, pendingImports);

        // A database of another schema version is refused before serving; one
        // that does not answer yet is not (the pages that need none still
        // work, and /zdrowie tells the load balancer).
        {
            db::Baza b(connector);
            const db::SchemaFit fit = db::checkSchema(b);
            if (fit.state == db::SchemaFit::State::unreachable) {
                base::errorLine("starting without a database check: " + fit.message);
            } else if (!fit.fits()) {
                base::errorLine("sztanga will not start: " + fit.message);
                return 1;
            }
        }

        base::Metrics metrics(router.patterns());
        registerReadings(metrics, app, konta, pendingImports);
        const bool accessLog = base::envNumber("SZTANGA_ACCESS_LOG", 0, 0, 1) == 1;
        opt.observe = [&metrics, accessLog](const http::Seen& s) {
            metrics.request(s.route, s.status, s.took);
            if (!s.refusedBy.empty()) metrics.refusedBy(s.refusedBy);
            if (accessLog) base::errorLine(accessLine(s));
        };
        std::unique_ptr<MetricsServer> metricsServer = metricsServerFromEnv(metrics);

        http::Server server(router, opt, [](std::string_view line) { base::errorLine(line); });
        server.listen();
        if (metricsServer) std::thread([&metricsServer] { metricsServer->server->run(); }).detach();
        server.run();
    } catch (const std::exception& e) {
        base::errorLine(e.what());
        return 1;
    }
    return 1;
}
