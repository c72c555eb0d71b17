/*
 * Joins library paths in the order given; skipped ones leave no stray colon, and no usable path
 * gives an empty string.
 */
#include "client/webkit/engine_preload.h"

std::string enginePreload(bool userSetPreload, const std::vector<std::string>& files) {
    if (userSetPreload) return "";
    std::string joined;
    for (const std::string& file : files) {
        if (file.empty() || file.find_first_of(": ") != std::string::npos) continue;
        if (!joined.empty()) joined += ':';
        joined += file;
    }
    return joined;
}
