#pragma once
// Whether the database's schema is the one this build was made for: every
// migration of db/migrations/ recorded in schema_version under its own file's
// name, and nothing newer.  The same rule as `scripts/migrate.sh --check`.
#include <span>
#include <string>

#include "db/baza.h"
#include "db/migration.h"

namespace db {

struct SchemaFit {
    enum class State {
        fits,
        unreachable,  // no answer (down, refused, no slot): nothing is known
        pending,      // migrations to run (or no schema_version at all)
        newer,        // migrated by a later build
        foreign,      // a number recorded under another file's name
    };
    State state = State::unreachable;
    // What is wrong and what to do, for an operator (empty when it fits).
    std::string message;

    bool fits() const { return state == State::fits; }
};

// The migrations of this build, in order of number.
std::span<const Migration> knownMigrations();

// Reads schema_version through `b` and compares it with `known`.
SchemaFit checkSchema(Baza& b, std::span<const Migration> known = knownMigrations());

}  // namespace db
