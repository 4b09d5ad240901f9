#pragma once
// How a value prints, on a page and on the console alike: integers in
// decimal, true and false, texts as they are, nil as nothing, lists as
// "[a b]" and records as "{a b}" (visible fields only, in their order).
#include <string>

#include "tmpl/value.h"

namespace tmpl {

void format(std::string& out, const Value& v);
std::string format(const Value& v);

}  // namespace tmpl
