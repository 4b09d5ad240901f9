/*
 * Compares the migrations recorded in the database with a given list and turns the difference into
 * one state and a message for the operator. checkSchema() loads the rows into a map by version,
 * then tests in a fixed order, and the first problem found decides the answer. A failed query is
 * reported in the result, but a failure while reading its rows throws base::Abandoned.
 */
#include "db/schema_fit.h"

#include <map>
#include <vector>

#include "db/migrations_list.h"

namespace db {

namespace {

constexpr unsigned ER_NO_SUCH_TABLE = 1146;

std::string joined(const std::vector<std::string_view>& names) {
    std::string s;
    for (auto n : names) {
        if (!s.empty()) s += ", ";
        s += n;
    }
    return s;
}

}  // namespace

std::span<const Migration> knownMigrations() { return kMigrations; }

SchemaFit checkSchema(Baza& b, std::span<const Migration> known) {
    SchemaFit fit;
    // Relies on `known` being in ascending order.
    const int latest = known.empty() ? 0 : known.back().version;
    Error err;
    Result r = b.tryQuery("SELECT version, name FROM schema_version", {}, err);
    // Tested before the general error, or a missing table would count as an unreachable server.
    if (err.code == ER_NO_SUCH_TABLE) {
        fit.state = SchemaFit::State::pending;
        fit.message = "the database has no schema_version (made before migrations): run scripts/migrate.sh to bring it to "
                      "schema version " + std::to_string(latest);
        return fit;
    }
    if (err) {
        // The state keeps its default, unreachable.
        fit.message = "the database did not answer: " + err.text;
        return fit;
    }
    std::map<int, std::string> recorded;
    while (r.next()) recorded[static_cast<int>(r.int64(0))] = r.text(1);
    // The map is sorted, so its last key is the highest version.
    const int current = recorded.empty() ? 0 : recorded.rbegin()->first;
    const std::string at = "the database is at schema version " + std::to_string(current) + ", this Sztanga needs " +
                           std::to_string(latest);
    if (current > latest) {
        fit.state = SchemaFit::State::newer;
        fit.message = at + ": it was migrated by a newer Sztanga; run that one, or restore a backup made before";
        return fit;
    }
    std::vector<std::string_view> missing;
    // A foreign name returns at once, even when missing migrations were already gathered. Gaps
    // count as well: with 1 and 3 recorded out of 1 to 3, the versions match but 2 is still
    // pending.
    for (const Migration& m : known) {
        auto it = recorded.find(m.version);
        if (it == recorded.end()) {
            missing.push_back(m.name);
        } else if (it->second != m.name) {
            fit.state = SchemaFit::State::foreign;
            fit.message = at + ": it records migration " + std::to_string(m.version) + " as " + it->second +
                          ", this Sztanga's is " + std::string(m.name) +
                          " (migrated by other code); restore a backup made before, or mend schema_version by hand";
            return fit;
        }
    }
    if (!missing.empty()) {
        fit.state = SchemaFit::State::pending;
        fit.message = at + ": run scripts/migrate.sh, which applies " + joined(missing);
        return fit;
    }
    fit.state = SchemaFit::State::fits;
    return fit;
}

}  // namespace db
