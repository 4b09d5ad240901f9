#pragma once
// One schema migration this build knows: its number and its file's name
// (db/migrations/NNNN_what.sql), as schema_version records it.
#include <string_view>

namespace db {

struct Migration {
    int version;
    std::string_view name;
};

}  // namespace db
