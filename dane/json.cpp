// Boost.JSON compiled into this library (header-only mode), once.
#include <boost/json/src.hpp>
