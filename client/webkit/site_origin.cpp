#include "client/webkit/site_origin.h"

#include <cctype>

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    // tolower is undefined for negative values other than EOF, so bytes above 127 need the cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

std::string siteOrigin(std::string_view uri) {
    const std::size_t colon = uri.find("://");
    if (colon == std::string_view::npos || colon == 0) return {};
    const std::string scheme = lowered(uri.substr(0, colon));
    for (char c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    }
    if (scheme != "http" && scheme != "https") return {};

    std::string_view rest = uri.substr(colon + 3);
    // Cut first, because a path or query may hold '@' and ':' of its own.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    const std::size_t at = rest.rfind('@');
    if (at != std::string_view::npos) rest = rest.substr(at + 1);

    // The port follows the last colon, unless that colon is inside an IPv6 literal.
    std::string_view host = rest;
    std::string_view port;
    const std::size_t bracket = rest.rfind(']');
    const std::size_t portColon = rest.rfind(':');
    if (portColon != std::string_view::npos && (bracket == std::string_view::npos || portColon > bracket)) {
        host = rest.substr(0, portColon);
        port = rest.substr(portColon + 1);
        if (!port.empty() && !allDigits(port)) return {};
    }
    if (host.empty() || (host.front() == '[') != (host.back() == ']')) return {};
    while (port.size() > 1 && port.front() == '0') port.remove_prefix(1);

    std::string origin = scheme + "://" + lowered(host);
    const bool defaultPort = (scheme == "http" && port == "80") || (scheme == "https" && port == "443");
    if (!port.empty() && !defaultPort) {
        origin += ':';
        origin += port;
    }
    return origin;
}
