#include "client/single_instance.h"

namespace {

const char defaultApplicationId[] = "com.korvane.Client";

// FNV-1a, 64 bits: stable across builds and platforms, which std::hash is not.
std::uint64_t pathHash(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

std::string applicationIdForProfile(std::string_view profileFolder, std::string_view defaultProfileFolder) {
    std::string id = defaultApplicationId;
    if (profileFolder == defaultProfileFolder) return id;

    // An element of a bus name may not start with a digit, hence the word before the digits.
    id += ".Profile_";
    const char digits[] = "0123456789abcdef";
    const std::uint64_t hash = pathHash(profileFolder);
    for (int shift = 60; shift >= 0; shift -= 4) id += digits[(hash >> shift) & 0xf];
    return id;
}

std::string applicationObjectPath(std::string_view applicationId) {
    std::string path = "/";
    for (char c : applicationId) path += c == '.' ? '/' : c == '-' ? '_' : c;
    return path;
}

std::uint32_t startupTimestamp(std::string_view startupId) {
    const std::size_t at = startupId.rfind("_TIME");
    if (at == std::string_view::npos) return 0;
    const std::string_view digits = startupId.substr(at + 5);
    if (digits.empty() || digits.size() > 10) return 0;
    std::uint64_t time = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        time = time * 10 + static_cast<unsigned>(c - '0');
    }
    return time > 0xffffffffull ? 0 : static_cast<std::uint32_t>(time);
}
