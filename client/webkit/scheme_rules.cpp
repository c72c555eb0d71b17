#include "client/webkit/scheme_rules.h"

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isSchemeCharacter(char c) {
    return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

std::string addressScheme(std::string_view address) {
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAsciiLetter(address[0])) return {};
    std::string scheme;
    for (char c : address.substr(0, colon)) {
        if (!isSchemeCharacter(c)) return {};
        scheme += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return scheme;
}

AddressUse addressUse(std::string_view address) {
    const std::string scheme = addressScheme(address);
    // WebKit shows PDF documents in a viewer of its own, under a scheme of its own.
    for (const char* shown : {"http", "https", "about", "data", "blob", "webkit-pdfjs-viewer"}) {
        if (scheme == shown) return AddressUse::View;
    }
    // Without a scheme there is nothing to hand on; the view turns it down itself.
    if (scheme.empty()) return AddressUse::View;
    if (scheme == "file") return AddressUse::Refuse;
    return AddressUse::OtherProgram;
}
