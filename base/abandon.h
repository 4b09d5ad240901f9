#pragma once
#include <stdexcept>
#include <string>

namespace base {

// An abandoned request: thrown with the error's text anywhere below a handler.
// The connection catches it once every result and handle has been released,
// writes the text to stderr, sends nothing further and closes the socket.
struct Abandoned : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace base
