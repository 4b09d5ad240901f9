#pragma once
// The operator's metrics: what is read at each scrape, and the server that
// answers "/metrics" on a port of its own, bound to this machine only.
#include <memory>

#include "accounts/stan.h"
#include "base/metrics.h"
#include "http/server.h"
#include "server/app.h"

namespace sztanga {

namespace wymiana {
class Schowek;
}

// Registers the readings of the database slots, the hashing queue, the
// limits' refusals, the sessions and the waiting imports, and the HTTP
// layer's limits.
void registerReadings(base::Metrics& m, App& app, StanKont& konta, wymiana::Schowek& imports);

// The metrics server from SZTANGA_METRICS_PORT (unset or 0: none) on
// SZTANGA_METRICS_ADDRESS (default 127.0.0.1), listening already; its run()
// is for a thread of its own.  Throws std::runtime_error when the port
// cannot be opened.
struct MetricsServer {
    http::Router router;
    std::unique_ptr<http::Server> server;
};
std::unique_ptr<MetricsServer> metricsServerFromEnv(const base::Metrics& m);

// One request as the access log's line on standard error (SZTANGA_ACCESS_LOG=1):
//   access CLIENT METHOD PATH STATUS MILLISECONDS[ refused:LIMIT]
// CLIENT is the forwarded address behind the trusted proxy; a control
// character or blank of the path shows as '?', so that the line stays one
// line of six fields; an abandoned request's status is "abandoned", and
// "-" stands for what was never read.
std::string accessLine(const http::Seen& s);

}  // namespace sztanga
