#pragma once
// "/zdrowie": whether this instance can serve pages, for a load balancer's
// checks.  No session.  200 "ok" only when the database answers and its
// schema is the one this build was made for (db/schema_fit.h); otherwise 503
// with a short reason.  The answer is kept for a second, so that checks from
// anyone, however many, cost the database at most one statement a second.
#include <chrono>
#include <mutex>
#include <optional>

#include "db/schema_fit.h"
#include "http/http.h"
#include "server/app.h"

namespace sztanga {

class Zdrowie {
public:
    static constexpr std::chrono::seconds kWaznosc{1};

    void odpowiedz(App& app, http::Response& w);

private:
    std::mutex m_;  // one check at a time; the others wait for its answer
    std::optional<std::chrono::system_clock::time_point> sprawdzono_;
    db::SchemaFit stan_;
};

}  // namespace sztanga
