#include "server/sesje.h"

namespace sztanga {

std::optional<std::string> Sesje::lookup(const std::string&, time_point) { return std::nullopt; }
bool Sesje::insert(const std::string&, std::string, time_point, time_point) { return true; }
void Sesje::remove(const std::string&) {}
std::size_t Sesje::size() { return 0; }

std::string getCookie(App&, http::Response&, http::Request&) { return "brak"; }
void setCookie(App&, http::Response&, http::Request&, const std::string&) {}
bool brakDostepu(App&, http::Response&, http::Request&) { return false; }

}  // namespace sztanga
