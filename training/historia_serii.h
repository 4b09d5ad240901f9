#pragma once
// The sets of each day on the history page: the day's sets in their order
// (warm-ups marked), their RPE, the day's note; for a day with sets the
// volume is that of its working sets as they were done and the estimated
// maximum that of its best working set, and the records follow them.
#include <string>

#include "db/baza.h"
#include "training/historia.h"

namespace sztanga {

void dolaczSerie(db::Baza& b, const std::string& idUzytkownika, Historia& h);

}  // namespace sztanga
