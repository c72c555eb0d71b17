#include "client/profile.h"

#include <vector>

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::size_t volumeNameLength(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':' && isDriveLetter(path[0])) return 2;

    // \\server\share: two separators, a server name, one separator, a share name.
    if (path.size() < 3 || !isSeparator(path[0]) || !isSeparator(path[1]) || isSeparator(path[2])) return 0;
    std::size_t at = 2;
    while (at < path.size() && !isSeparator(path[at])) ++at;  // server
    if (at == path.size()) return at;
    ++at;
    if (at == path.size() || isSeparator(path[at])) return at - 1;  // no share name
    while (at < path.size() && !isSeparator(path[at])) ++at;  // share
    return at;
}

std::string cleanPath(std::string_view path) {
    const std::size_t volumeLength = volumeNameLength(path);
    std::string volume(path.substr(0, volumeLength));
    for (char& c : volume) {
        if (c == '/') c = '\\';
    }
    const std::string_view rest = path.substr(volumeLength);
    const bool rooted = !rest.empty() && isSeparator(rest[0]);

    std::vector<std::string_view> elements;
    std::size_t at = 0;
    while (at < rest.size()) {
        while (at < rest.size() && isSeparator(rest[at])) ++at;
        std::size_t end = at;
        while (end < rest.size() && !isSeparator(rest[end])) ++end;
        const std::string_view element = rest.substr(at, end - at);
        at = end;
        if (element.empty() || element == ".") continue;
        if (element == "..") {
            if (!elements.empty() && elements.back() != "..") {
                elements.pop_back();
            } else if (!rooted) {
                elements.push_back(element);  // a relative path may climb above its start
            }
            continue;
        }
        elements.push_back(element);
    }

    std::string cleaned = volume;
    if (rooted) cleaned += '\\';
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) cleaned += '\\';
        cleaned += elements[i];
    }
    if (cleaned.empty()) cleaned.assign(1, '.');
    return cleaned;
}

std::string profileFolderPath(std::string_view localAppData) {
    std::string joined(localAppData);
    joined += "\\Korvane\\Client\\Profile";
    return cleanPath(joined);
}

std::string cleanPosixPath(std::string_view path) {
    std::string cleaned;
    if (!path.empty() && path[0] == '/') cleaned += '/';
    std::size_t at = 0;
    while (at < path.size()) {
        while (at < path.size() && path[at] == '/') ++at;
        std::size_t end = at;
        while (end < path.size() && path[end] != '/') ++end;
        const std::string_view element = path.substr(at, end - at);
        at = end;
        if (element.empty() || element == ".") continue;
        if (!cleaned.empty() && cleaned.back() != '/') cleaned += '/';
        cleaned += element;
    }
    if (cleaned.empty()) cleaned.assign(1, '.');
    return cleaned;
}

namespace {

bool isAbsolutePosix(std::string_view path) { return !path.empty() && path[0] == '/'; }

// An XDG base directory: the variable's value when it is absolute, otherwise
// the default under HOME; empty when neither is usable.
std::string xdgBase(std::string_view value, std::string_view home, std::string_view defaultUnderHome) {
    if (isAbsolutePosix(value)) return std::string(value);
    if (!isAbsolutePosix(home)) return {};
    std::string base(home);
    base += '/';
    base += defaultUnderHome;
    return base;
}

}  // namespace

ProfileFolders xdgProfileFolders(std::string_view home, std::string_view dataHome, std::string_view cacheHome) {
    const std::string dataBase = xdgBase(dataHome, home, ".local/share");
    const std::string cacheBase = xdgBase(cacheHome, home, ".cache");
    if (dataBase.empty() || cacheBase.empty()) return {};
    return {cleanPosixPath(dataBase + "/korvane-client/profile"), cleanPosixPath(cacheBase + "/korvane-client")};
}

namespace {

// Where the parent of path[0, end) ends: trailing separators dropped, then
// everything after the last separator, then the separators before it.
std::size_t parentEnd(std::string_view path, std::size_t end) {
    while (end > 0 && isSeparator(path[end - 1])) --end;
    while (end > 0 && !isSeparator(path[end - 1])) --end;
    while (end > 0 && isSeparator(path[end - 1])) --end;
    return end;
}

// Where the folder below path[0, end) ends: past the separators, then past one element.
std::size_t childEnd(std::string_view path, std::size_t end) {
    while (end < path.size() && isSeparator(path[end])) ++end;
    while (end < path.size() && !isSeparator(path[end])) ++end;
    return end;
}

}  // namespace

std::string parentFolder(std::string_view path) { return std::string(path.substr(0, parentEnd(path, path.size()))); }

bool ensureFolder(FolderSystem& fileSystem, std::string_view path) {
    // Up to the deepest folder that exists, or to the volume, which is never
    // asked about. A loop over ends in the one path: the environment can hand
    // us a path thousands of folders deep.
    const std::size_t volumeEnd = volumeNameLength(path);
    std::size_t existingEnd = path.size();
    for (;;) {
        const PathKind kind = fileSystem.kindOf(path.substr(0, existingEnd));
        if (kind == PathKind::Folder) {
            if (existingEnd == path.size()) return true;
            break;
        }
        if (kind == PathKind::NotFolder) return false;
        existingEnd = parentEnd(path, existingEnd);
        if (existingEnd <= volumeEnd) break;
    }

    // Then down again, one element at a time; the last level is the path as
    // given, trailing separators and all.
    std::size_t lastEnd = path.size();
    while (lastEnd > 0 && isSeparator(path[lastEnd - 1])) --lastEnd;
    for (std::size_t end = existingEnd; end < path.size();) {
        end = childEnd(path, end);
        if (end >= lastEnd) end = path.size();
        const std::string_view folder = path.substr(0, end);
        // Another process may have made it in the meantime; that is success too.
        if (!fileSystem.createFolder(folder) && fileSystem.kindOf(folder) != PathKind::Folder) return false;
    }
    return true;
}
