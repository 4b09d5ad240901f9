#pragma once
// Requests and responses as handlers see them.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace http {

// Form limits.  The largest real form (a new exercise: a description of
// 10,000 characters, a name and a kind of 255 and a picture address of 2,048,
// every character percent-encoded as three bytes of UTF-8) is about 113 KB.
// A form has at most a dozen fields; a few hundred is far above any page.
inline constexpr std::size_t kFormBodyLimit = 128 * 1024;
inline constexpr std::size_t kFormPairsLimit = 256;

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string method;    // exactly as received ("GET", "POST", "post", ...)
    std::string target;    // raw request target
    std::string path;      // percent-decoded path, before cleaning (as sent when an escape is bad)
    std::string rawQuery;  // after '?', undecoded
    Pairs headers;         // in order, names as received
    std::string body;
    // The client's IP address ("192.0.2.7", "2001:db8::7"): the peer's, or
    // behind the trusted proxy (SZTANGA_TRUSTED_PROXY) the address it
    // forwarded.  Empty for requests made in-process.
    std::string clientAddress;

    // Filled by parseForm: the posted body's values first (urlencoded for
    // POST, PUT and PATCH, or multipart/form-data), then the query string's.
    Pairs form;
    // Cookies of the Cookie header(s), in order (RFC 6265 parsing).
    Pairs cookies;

    // Who the session cookie names ("brak" for nobody), once the session
    // code has looked it up for this request, so that it asks the session
    // table once however many handlers ask; this layer never reads or sets
    // it.
    std::optional<std::string> sessionUser;

    // First value under `name`, or the empty text.
    std::string formValue(std::string_view name) const;
    // First cookie of that name.
    std::optional<std::string> cookie(std::string_view name) const;
    // First header of that name, case-insensitive.
    std::optional<std::string> header(std::string_view name) const;
};

// A body sent straight from an open file (sendfile) instead of from memory:
// `size` bytes from its start; `keep` holds the descriptor open until sent.
struct FileBody {
    int fd = -1;
    std::size_t size = 0;
    std::shared_ptr<const void> keep;
};

struct Response {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    Pairs headers;                     // extra headers (static files, redirects)
    std::vector<std::string> setCookies;  // values of Set-Cookie headers
    std::string body;
    // Set for a large static file: the body is that file's, `body` stays empty.
    std::optional<FileBody> file;

    void write(std::string_view s) { body.append(s); }
};

using Handler = std::function<void(Response&, Request&)>;

// Builds a request: splits the target into path and query and parses the
// cookies; the form stays unparsed (see parseForm).
Request makeBareRequest(std::string method, std::string target, Pairs headers, std::string body);

// Fills r.form from the body and the query string.  The pairs are counted
// before any is decoded or stored: with more than `maxPairs` (multipart
// parts, files included, count as pairs) r.form stays empty and the answer
// is false.
bool parseForm(Request& r, std::size_t maxPairs = kFormPairsLimit);

// The form's media type is urlencoded or multipart/form-data (the body is
// then held to the route's form limit).
bool hasFormBody(const Request& r);

// makeBareRequest and parseForm without a cap on pairs: requests built in
// process (tests, fuzzing).
Request makeRequest(std::string method, std::string target, Pairs headers, std::string body);

// Lenient application/x-www-form-urlencoded decoding: pairs split on '&', cut
// at the first '=', '+' is a space; a pair with a bad escape or a ';' is dropped.
Pairs parseQuery(std::string_view s);
// Percent-decoding; false on a bad escape.  With plusSpace, '+' becomes ' '.
bool unescape(std::string_view in, std::string& out, bool plusSpace);
// RFC 6265 Cookie header parsing; the first cookie of a name wins in lookups.
Pairs parseCookies(std::string_view header);
// multipart/form-data fields (files are skipped).
Pairs parseMultipart(std::string_view body, std::string_view boundary);
// The content of the first file part named `field` of a multipart/form-data
// body (a view into r.body), or nothing.
std::optional<std::string_view> uploadedFile(const Request& r, std::string_view field);

// Path cleaning: "." and ".." resolved, never above "/", repeated slashes
// collapsed, a trailing slash kept.  "" becomes "/".
std::string cleanPath(std::string_view p);

// "Mon, 02 Jan 2006 15:04:05 GMT"
std::string httpDate(long long unixSeconds);

}  // namespace http
