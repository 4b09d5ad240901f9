/*
 * Connects the program's live counts to a metrics page and formats access log lines.
 * registerReadings hands the registry callbacks that read limits, slots, sessions and waiting
 * imports, and metricsServerFromEnv serves what the registry renders from a server on its own
 * port. The callbacks and the page handler hold references, so the registry and the objects read
 * must outlive their use. accessLine stands apart and turns one observed request into text.
 */
#include "startup/metrics.h"

#include <stdexcept>
#include <string>

#include "base/env.h"
#include "wymiana/schowek.h"
#include "http/client_address.h"
#include "server/sesje.h"

namespace sztanga {

namespace {

using Kind = base::Metrics::Kind;

// The readings are doubles, which hold a count exactly up to 2^53.
double n(std::uint64_t v) { return static_cast<double>(v); }

// Registers the same five readings for one pool of slots, named from the prefix:
// "sztanga_db_slots" gives "sztanga_db_slots_in_use" and so on. The pool is captured by reference
// and read anew at each call.
template <class Slots>
void slots(base::Metrics& m, const std::string& prefix, const std::string& what, Slots& s) {
    m.add(Kind::gauge, prefix + "_in_use", what + ": slots held now.", "", [&s] { return n(s.inUse()); });
    m.add(Kind::gauge, prefix + "_capacity", what + ": slots in all.", "", [&s] { return n(s.size()); });
    m.add(Kind::gauge, prefix + "_waiting", what + ": requests waiting for a slot now.", "",
          [&s] { return n(s.waiting()); });
    m.add(Kind::counter, prefix + "_waits_total", what + ": requests that had to wait for a slot.", "",
          [&s] { return n(s.waits()); });
    m.add(Kind::counter, prefix + "_wait_timeouts_total", what + ": requests that gave up waiting for a slot.", "",
          [&s] { return n(s.timeouts()); });
}

}  // namespace

void registerReadings(base::Metrics& m, App& app, StanKont& konta, wymiana::Schowek& imports) {
    m.httpLimits({"connections_per_address", "large_bodies", "head_size", "body_size", "form_pairs", "response_size"});
    const std::string refusals = "sztanga_refusals_total";
    const std::string help = "Requests and connections refused by a limit, by limit.";
    // These counters share one name and help text and differ only in the label, so they can be
    // summed or split by limit.
    m.add(Kind::counter, refusals, help, "limit=\"login_failures_per_address\"",
          [&konta] { return n(konta.nieudaneZAdresu.refusals()); });
    m.add(Kind::counter, refusals, help, "limit=\"login_failures_per_account\"",
          [&konta] { return n(konta.nieudaneNaKonto.refusals()); });
    m.add(Kind::counter, refusals, help, "limit=\"registrations_per_address\"",
          [&konta] { return n(konta.rejestracjeZAdresu.refusals()); });
    m.add(Kind::counter, refusals, help, "limit=\"hash_queue\"", [&konta] { return n(konta.miejscaSkrotu.refusals()); });
    // Read from the same object as "hash_queue", which counts its refusals over an address's share
    // separately.
    m.add(Kind::counter, refusals, help, "limit=\"hash_share_per_address\"",
          [&konta] { return n(konta.miejscaSkrotu.shareRefusals()); });
    m.add(Kind::counter, refusals, help, "limit=\"login_hashes_per_address\"",
          [&konta] { return n(konta.skrotyZAdresu.refusals()); });

    slots(m, "sztanga_db_slots", "Database connections", app.db.slots());
    m.add(Kind::gauge, "sztanga_db_connections_open", "Database connections open now.", "",
          [&app] { return n(app.db.openConnections()); });
    slots(m, "sztanga_login_db_slots", "Database connections of logins and registrations", konta.dostepDoBazy);
    slots(m, "sztanga_hash_slots", "Password hashing", konta.miejscaSkrotu);
    // liczace is a pointer that may be null; without a pool this reading and the next are 0.
    m.add(Kind::gauge, "sztanga_hash_children", "Hashing child processes in place now.", "",
          [&konta] { return konta.liczace ? n(konta.liczace->live()) : 0.0; });
    m.add(Kind::counter, "sztanga_hash_children_replaced_total",
          "Hashing child processes forked to replace one that died or hung.", "",
          [&konta] { return konta.liczace ? n(konta.liczace->replaced()) : 0.0; });

    // Counts the table's entries under its lock, including expired ones that no lookup or
    // insertion has removed yet.
    m.add(Kind::gauge, "sztanga_sessions", "Sessions held.", "", [&app] { return n(app.sesje.size()); });
    m.add(Kind::gauge, "sztanga_import_cache_files", "Imported files waiting for their commit.", "",
          [&imports] { return n(imports.ile()); });
}

// Returns null when the port is unset or 0, and the caller then starts no metrics thread.
// Otherwise the server is already listening on return, but the caller must still call run().
std::unique_ptr<MetricsServer> metricsServerFromEnv(const base::Metrics& m) {
    const auto port = base::envNumber("SZTANGA_METRICS_PORT", 0, 0, 65535);
    if (port == 0) return nullptr;
    http::ServerOptions opt;
    opt.port = static_cast<std::uint16_t>(port);
    // Loopback unless the environment names another address, so by default only this machine can
    // reach the page.
    opt.bindAddress = "127.0.0.1";
    if (const char* a = base::envText("SZTANGA_METRICS_ADDRESS")) {
        auto c = http::canonicalAddress(a);
        if (!c) throw std::runtime_error(std::string("SZTANGA_METRICS_ADDRESS is not an IP address: ") + a);
        opt.bindAddress = *c;
    }
    opt.maxConnections = 16;
    opt.maxPerAddress = 16;
    auto s = std::make_unique<MetricsServer>();
    // The handler keeps a reference to the registry and renders it afresh for each request.
    s->router.handle("/metrics", [&m](http::Response& w, http::Request&) {
        w.contentType = "text/plain; version=0.0.4; charset=utf-8";
        w.body = m.render();
    }, http::RouteOptions::noForm());
    // The server is given the router that lives beside it in the same heap object, after its route
    // is set. The empty callback drops this server's log lines.
    s->server = std::make_unique<http::Server>(s->router, opt, [](std::string_view) {});
    s->server->listen();
    return s;
}

// Fields are separated by single spaces, in a fixed order. An empty client address gives, for
// example, "access - GET /wyniki/ 200 12", with the milliseconds last unless " refused:" and a
// limit's name follow.
std::string accessLine(const http::Seen& s) {
    auto field = [](std::string& out, std::string_view v) {
        out += ' ';
        if (v.empty()) {
            out += '-';
            return;
        }
        // Spaces and control characters become '?', so a value can neither split its field nor
        // start a new line: "/a b" is written "/a?b". The bytes are taken as unsigned so that
        // those from 0x80 up pass unchanged instead of comparing as negative.
        for (unsigned char c : v) out += (c <= 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    };
    std::string line = "access";
    field(line, s.clientAddress);
    field(line, s.method);
    field(line, s.path);
    line += ' ';
    // Status 0 stands for a request that ended without an answer.
    line += s.status == 0 ? std::string("abandoned") : std::to_string(s.status);
    line += ' ';
    // Cut to whole milliseconds: 1.9 ms is written as 1.
    line += std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(s.took).count());
    if (!s.refusedBy.empty()) {
        line += " refused:";
        line += s.refusedBy;
    }
    return line;
}

}  // namespace sztanga
