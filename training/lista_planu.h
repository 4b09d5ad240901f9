#pragma once
// The log page's list: one Plan_rodzaj per settings row of the user, with the
// training type and the user's plan rows in the database's order.
#include <string>
#include <vector>

#include "db/baza.h"
#include "pages/records.h"

namespace sztanga {

std::vector<Plan_rodzaj> listaPlanu(db::Baza& b, const std::string& idUzytkownika);

}  // namespace sztanga
