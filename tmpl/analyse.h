#pragma once
// The escaping pass over a parsed set.
#include "tmpl/set_data.h"

namespace tmpl::detail {

// Links {{template}} calls to their targets and decides the escaper of
// every action.  Throws LoadError.
void finish(SetData& d);

}  // namespace tmpl::detail
