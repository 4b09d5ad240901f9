#pragma once
// Checks of a request that Beast leaves to the server.
#include <boost/beast/http/message.hpp>
#include <string_view>

#include "http/http.h"

namespace http {

// Framing that Beast lets through but that two parsers could read as
// different requests (a body taken for the next request, a second Host):
// 400, or 501 for a transfer coding we do not implement; 0 when the head is
// sound.  Refused: repeated or listed Content-Length, repeated
// Transfer-Encoding, a transfer coding other than a final, single "chunked"
// (or any in HTTP/1.0), no Host in HTTP/1.1, more than one Host.
int framingError(const boost::beast::http::request_header<>& head);

// Form names and values reach the database as UTF-8 text: bytes that are
// not UTF-8 would only make it refuse them halfway through a handler.
bool formIsUtf8(const Pairs& form);

}  // namespace http
