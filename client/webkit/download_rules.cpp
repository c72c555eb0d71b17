/*
 * Text rules for saving downloads: a usable file name, a free variant of it, the folder to save in
 * and a readable size. Nothing here touches the disk; the caller supplies the text of the
 * user-dirs file and the test for taken names. A suggested name is first reduced to a bare,
 * bounded name, and numbering then keeps it within the same byte limit. An empty result means that
 * no path or free name could be given.
 */
#include "client/webkit/download_rules.h"

#include <cstdio>

#include "client/profile.h"

namespace {

const std::size_t maxNameBytes = 255;
const int maxNumber = 9999;

// Takes an unsigned char so that UTF-8 bytes from 0x80 up don't compare as negative and count as
// controls.
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

bool isSpace(char c) { return c == ' ' || c == '\t'; }

// Cuts `text` to at most `bytes` bytes without splitting a UTF-8 character.
std::string cutUtf8(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return std::string(text);
    // Steps back while the first byte cut off is a continuation byte. Cutting "aé" (61 C3 A9) to 2
    // bytes starts at A9, moves to C3 and keeps only "a".
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

// The extension with its dot ("." and what follows the last dot), if the name has one after its first character.
std::size_t extensionStart(std::string_view name) {
    // Without an extension this is the name's size, so the caller's substr gives an empty one.
    // "a.tar.gz" splits before ".gz", while ".profile" has none.
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? name.size() : dot;
}

std::string trimmed(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

bool isAbsolute(std::string_view path) { return !path.empty() && path[0] == '/'; }

// The value of `name="..."` on a line of its own, with backslash escapes undone; nothing if absent.
bool readAssignment(std::string_view text, std::string_view name, std::string& value) {
    bool found = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && isSpace(line.front())) line.remove_prefix(1);
        if (line.substr(0, name.size()) != name) continue;
        line.remove_prefix(name.size());
        while (!line.empty() && isSpace(line.front())) line.remove_prefix(1);
        // Also rejects longer variable names that merely begin with `name`.
        if (line.empty() || line.front() != '=') continue;
        line.remove_prefix(1);
        while (!line.empty() && isSpace(line.front())) line.remove_prefix(1);
        if (line.empty() || line.front() != '"') continue;
        std::string read;
        bool closed = false;
        for (std::size_t i = 1; i < line.size(); ++i) {
            // A backslash takes the next character literally, so an escaped quote does not end the
            // value.
            if (line[i] == '\\' && i + 1 < line.size()) {
                read += line[++i];
            } else if (line[i] == '"') {
                closed = true;
                break;
            } else {
                read += line[i];
            }
        }
        // A malformed line is skipped and leaves an earlier valid value in place.
        if (!closed) continue;
        value = read;  // the last assignment wins, as in the shell
        found = true;
    }
    return found;
}

}  // namespace

std::string safeFileName(std::string_view suggested) {
    // Both separators count, so only the last component of a Windows or POSIX path remains.
    const std::size_t slash = suggested.find_last_of("/\\");
    if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
    std::string name;
    for (char c : suggested) {
        if (!isControl(static_cast<unsigned char>(c))) name += c;
    }
    name = trimmed(name);
    std::size_t dots = 0;
    while (dots < name.size() && (name[dots] == '.' || isSpace(name[dots]))) ++dots;
    name = trimmed(std::string_view(name).substr(dots));
    while (!name.empty() && (name.back() == '.' || isSpace(name.back()))) name.pop_back();
    if (name.empty()) return "download";
    if (name.size() <= maxNameBytes) return name;
    const std::size_t dot = extensionStart(name);
    const std::string_view extension = std::string_view(name).substr(dot);
    // An extension of 127 bytes or more is cut along with the rest; a shorter one is kept whole
    // and the stem shrinks. With ".pdf" the stem gets at most 251 bytes.
    if (extension.size() >= maxNameBytes / 2) return cutUtf8(name, maxNameBytes);
    return cutUtf8(std::string_view(name).substr(0, dot), maxNameBytes - extension.size()) + std::string(extension);
}

// Puts the number before the extension: "report.pdf" with 1 gives "report (1).pdf".
std::string numberedName(std::string_view name, int number) {
    const std::size_t dot = extensionStart(name);
    const std::string suffix = " (" + std::to_string(number) + ")";
    const std::string_view extension = name.substr(dot);
    // Still within the length limit: the stem gives way to the number.
    const std::size_t room =
        maxNameBytes > suffix.size() + extension.size() ? maxNameBytes - suffix.size() - extension.size() : 0;
    return cutUtf8(name.substr(0, dot), room) + suffix + std::string(extension);
}

std::string uniqueName(std::string_view name, const std::function<bool(const std::string&)>& taken) {
    std::string candidate(name);
    // Tries the plain name, then numbers 1 to 9999, and returns empty if all are taken. Each
    // candidate is built from the original name, so suffixes don't pile up.
    for (int number = 1; taken(candidate); ++number) {
        if (number > maxNumber) return {};
        candidate = numberedName(name, number);
    }
    return candidate;
}

std::string userDirsFile(std::string_view home, std::string_view configHome) {
    // A relative or empty configHome is ignored in favour of .config under the home folder.
    if (isAbsolute(configHome)) return cleanPosixPath(std::string(configHome) + "/user-dirs.dirs");
    if (!isAbsolute(home)) return {};
    return cleanPosixPath(std::string(home) + "/.config/user-dirs.dirs");
}

std::string downloadsFolder(std::string_view userDirsText, std::string_view home) {
    if (!isAbsolute(home)) return {};
    const std::string homeFolder = cleanPosixPath(home);
    const std::string fallback = cleanPosixPath(homeFolder + "/Downloads");
    std::string value;
    if (!readAssignment(userDirsText, "XDG_DOWNLOAD_DIR", value)) return fallback;
    std::string folder;
    // Only $HOME alone or followed by a slash is expanded; substr(5) drops those five characters.
    // Something like "$HOMEX/a" is not absolute either, so it ends in the fallback.
    if (value == "$HOME" || value.rfind("$HOME/", 0) == 0) {
        folder = cleanPosixPath(homeFolder + "/" + value.substr(5));
    } else if (isAbsolute(value)) {
        folder = cleanPosixPath(value);
    } else {
        return fallback;
    }
    // A setting that resolves to the home folder itself counts as no downloads folder.
    return folder == homeFolder ? fallback : folder;
}

std::string byteCountText(unsigned long long bytes) {
    if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    const char* units[] = {"kB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1000.0;
    int unit = 0;
    // The limit is 999.95 because one decimal would round it to "1000.0". So 999950 bytes become
    // "1.0 MB", while 999949 stay "999.9 kB". TB is the last unit, and larger amounts just grow in
    // it.
    while (value >= 999.95 && unit < 3) {
        value /= 1000.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}
