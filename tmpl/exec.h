#pragma once
// Running a parsed template against a value.
#include <string>

#include "tmpl/set_data.h"
#include "tmpl/value.h"

namespace tmpl::detail {

// Executes template `t` of `d` with `data` as dot and $, appending to `out`.
// Returns the error text, or "" on success.
std::string run(const SetData& d, const Template& t, const Value& data, std::string& out);

}  // namespace tmpl::detail
