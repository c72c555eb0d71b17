#include "client/session_bus.h"

namespace {

// Bytes a D-Bus address value may hold unescaped; any byte may be escaped.
bool plainInAddress(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_' ||
           c == '/' || c == '.';
}

}  // namespace

std::string unixBusAddress(std::string_view socketPath) {
    static const char hex[] = "0123456789abcdef";
    std::string address = "unix:path=";
    for (const char byte : socketPath) {
        const auto c = static_cast<unsigned char>(byte);
        if (plainInAddress(c)) {
            address += byte;
        } else {
            address += '%';
            address += hex[c >> 4];
            address += hex[c & 0x0F];
        }
    }
    return address;
}

std::string sessionBusAddressToSet(const SessionBusSearch& search, std::string_view runtimeFolder) {
    if (search.addressGiven || search.standardSocketExists || search.autolaunchProgramFound) return "";
    if (runtimeFolder.empty()) return "";
    std::string socket(runtimeFolder);
    if (socket.back() != '/') socket += '/';
    return unixBusAddress(socket + "bus");
}
