#pragma once
// The console form of the progress pages' data: lists "[a b]", records
// "{f1 f2}", integers in decimal, texts as they are.
#include <string>
#include <vector>

#include "pages/records.h"

namespace sztanga {

std::string naKonsole(const std::vector<ww>& grupy);
std::string naKonsole(const std::vector<Wymiary>& wymiary);

}  // namespace sztanga
