#pragma once
// A write's outcome as the console shows it.
#include <string>

#include "db/baza.h"

namespace sztanga {

// "{rows affected, new id}", as in "{1 42}".
std::string resultRecord(const db::Result& r);

}  // namespace sztanga
