/*
 * Checks the rendered text itself: requests are recorded or readings registered, then `render` is
 * searched for exact lines. The first test covers counts and the histogram, the second the
 * grouping and timing of readings, and the last the escaping of label values.
 */
#include "base/metrics.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

using std::chrono::milliseconds;

// Newlines around both strings make this match whole lines, the first one included; otherwise a
// line ending in "} 2" would also be found in one ending in "} 20.034".
bool has(const std::string& text, const std::string& line) { return ("\n" + text).find("\n" + line + "\n") != std::string::npos; }

TEST(Metrics, CountsRequestsByRouteAndStatusWithACumulativeHistogram) {
    // "/start/" gets no request, to show that an idle route still prints its histogram, with
    // zeros.
    Metrics m({"/wypisz/", "/start/"});
    m.request("/wypisz/", 200, milliseconds(3));    // le 0.005
    m.request("/wypisz/", 200, milliseconds(30));   // le 0.05
    m.request("/wypisz/", 413, milliseconds(20000));  // past the last bucket
    m.request("/nie-ma/", 404, milliseconds(1));     // no such route: "-"
    m.request("/wypisz/", 0, milliseconds(1));       // abandoned
    const std::string t = m.render();
    // Four requests go to "/wypisz/": 1, 3, 30 and 20000 ms. That makes 20.034 s in sum, and 3 at
    // le 10 against 4 at +Inf, as the longest fits no bucket.
    for (const char* line : {
             "# TYPE sztanga_http_requests_total counter",
             "sztanga_http_requests_total{route=\"/wypisz/\",code=\"200\"} 2",
             "sztanga_http_requests_total{route=\"/wypisz/\",code=\"413\"} 1",
             "sztanga_http_requests_total{route=\"/wypisz/\",code=\"abandoned\"} 1",
             "sztanga_http_requests_total{route=\"-\",code=\"404\"} 1",
             "# TYPE sztanga_http_request_duration_seconds histogram",
             "sztanga_http_request_duration_seconds_bucket{route=\"/wypisz/\",le=\"0.001\"} 1",
             "sztanga_http_request_duration_seconds_bucket{route=\"/wypisz/\",le=\"0.0025\"} 1",
             "sztanga_http_request_duration_seconds_bucket{route=\"/wypisz/\",le=\"0.005\"} 2",
             "sztanga_http_request_duration_seconds_bucket{route=\"/wypisz/\",le=\"0.05\"} 3",
             "sztanga_http_request_duration_seconds_bucket{route=\"/wypisz/\",le=\"10\"} 3",
             "sztanga_http_request_duration_seconds_bucket{route=\"/wypisz/\",le=\"+Inf\"} 4",
             "sztanga_http_request_duration_seconds_count{route=\"/wypisz/\"} 4",
             "sztanga_http_request_duration_seconds_sum{route=\"/wypisz/\"} 20.034",
             "sztanga_http_request_duration_seconds_count{route=\"/start/\"} 0",
         })
        EXPECT_TRUE(has(t, line)) << line << "\n" << t;
    // A route without requests has no status lines.
    EXPECT_EQ(t.find("route=\"/start/\",code="), std::string::npos);
}

TEST(Metrics, ReadingsAreGroupedByNameWithOneHeadEach) {
    Metrics m({});
    double sessions = 3;
    // The two readings of this name are registered with another between them, so output in plain
    // order of registration would fail the test.
    m.add(Metrics::Kind::counter, "x_refusals_total", "Refused.", "limit=\"a\"", [] { return 1.0; });
    m.add(Metrics::Kind::gauge, "x_sessions", "Sessions.", "", [&sessions] { return sessions; });
    m.add(Metrics::Kind::counter, "x_refusals_total", "Refused.", "limit=\"b\"", [] { return 2.0; });
    m.httpLimits({"body_size"});
    m.refusedBy("body_size");
    m.refusedBy("body_size");
    // A name not passed to `httpLimits` must neither count nor appear.
    m.refusedBy("not_a_limit");
    sessions = 7;  // read at the scrape, not at the registration
    const std::string t = m.render();
    // One unbroken string, so it checks the order of the groups and that nothing stands between
    // them, not just that each line is there.
    const std::string expected =
        "# HELP x_refusals_total Refused.\n"
        "# TYPE x_refusals_total counter\n"
        "x_refusals_total{limit=\"a\"} 1\n"
        "x_refusals_total{limit=\"b\"} 2\n"
        "# HELP x_sessions Sessions.\n"
        "# TYPE x_sessions gauge\n"
        "x_sessions 7\n"
        "# HELP sztanga_refusals_total Requests and connections refused by a limit, by limit.\n"
        "# TYPE sztanga_refusals_total counter\n"
        "sztanga_refusals_total{limit=\"body_size\"} 2\n";
    // A search rather than a comparison, since the request tables come first even with no routes
    // given.
    EXPECT_NE(t.find(expected), std::string::npos) << t;
    EXPECT_EQ(t.find("not_a_limit"), std::string::npos);
}

TEST(Metrics, LabelValuesAreEscaped) {
    // The input holds a real quote, backslash and newline; each comes out as two characters.
    EXPECT_EQ(labelValue("a\"b\\c\nd"), "a\\\"b\\\\c\\nd");
    EXPECT_EQ(labelValue("/wypisz/"), "/wypisz/");
}

}  // namespace
}  // namespace base
