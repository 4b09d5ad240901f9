// What the server checks in a request beyond Beast's parser: framing that
// two parsers could read differently, and form text that is not UTF-8.
#include "http/framing.h"
#include "base/ascii.h"
#include "base/utf8.h"

#include <vector>

namespace http {

namespace bhttp = boost::beast::http;

namespace {

// The elements of a comma-separated header list, blanks trimmed, empty ones
// skipped.
std::vector<std::string_view> listElements(std::string_view v) {
    std::vector<std::string_view> out;
    while (!v.empty()) {
        std::size_t comma = v.find(',');
        std::string_view e = v.substr(0, comma);
        v.remove_prefix(comma == std::string_view::npos ? v.size() : comma + 1);
        while (!e.empty() && (e.front() == ' ' || e.front() == '\t')) e.remove_prefix(1);
        while (!e.empty() && (e.back() == ' ' || e.back() == '\t')) e.remove_suffix(1);
        if (!e.empty()) out.push_back(e);
    }
    return out;
}

}  // namespace

bool formIsUtf8(const Pairs& form) {
    for (const auto& [k, v] : form)
        if (!base::validUtf8(k) || !base::validUtf8(v)) return false;
    return true;
}

int framingError(const bhttp::request_header<>& head) {
    int hosts = 0, lengths = 0;
    bool transfer = false;
    std::vector<std::string_view> codings;
    for (const auto& f : head) {
        if (f.name() == bhttp::field::host) ++hosts;
        if (f.name() == bhttp::field::content_length) {
            ++lengths;
            if (f.value().find(',') != std::string_view::npos) return 400;
        }
        if (f.name() == bhttp::field::transfer_encoding) {
            // One field: Beast's message reads only the first of several.
            if (transfer) return 400;
            transfer = true;
            for (auto e : listElements(f.value())) codings.push_back(e);
        }
    }
    if (hosts > 1 || (hosts == 0 && head.version() >= 11)) return 400;
    if (lengths > 1) return 400;
    if (!transfer) return 0;
    // Chunked must come last and once; HTTP/1.0 has no transfer codings.
    if (head.version() < 11 || codings.empty() || !base::iequals(codings.back(), "chunked")) return 400;
    for (std::size_t i = 0; i + 1 < codings.size(); ++i)
        if (base::iequals(codings[i], "chunked")) return 400;
    return codings.size() == 1 ? 0 : 501;
}

}  // namespace http
