#pragma once
// The profile folder: where its path comes from, and how it is made to exist.

#include <cstddef>
#include <string>
#include <string_view>

// Where the browser keeps its data and its cache. An empty data folder means
// there is no usable base folder, and start-up ends quietly. An empty cache
// folder means the engine keeps its cache inside the data folder (WebView2).
struct ProfileFolders {
    std::string data;
    std::string cache;
};

// The platform's folders, from the environment (profile_win32.cpp: LocalAppData;
// profile_posix.cpp: the XDG base directories).
ProfileFolders profileFolders();

// "<localAppData>\Korvane\Client\Profile", cleaned.
std::string profileFolderPath(std::string_view localAppData);

// The XDG rules, from the values of HOME, XDG_DATA_HOME and XDG_CACHE_HOME
// (empty when unset): data in "<data home>/korvane-client/profile", cache in
// "<cache home>/korvane-client". A data or cache home that is empty or
// relative falls back to "$HOME/.local/share" or "$HOME/.cache"; without an
// absolute HOME to fall back on, both folders are empty (no usable base).
ProfileFolders xdgProfileFolders(std::string_view home, std::string_view dataHome, std::string_view cacheHome);

// A POSIX path with runs of "/" collapsed, "." elements dropped and no
// trailing "/" (the root stays "/"). ".." stays: a symbolic link makes it mean
// something else than the element before it.
std::string cleanPosixPath(std::string_view path);

// Lexical cleaning of a Windows path: "/" becomes "\", separator runs after the
// volume name collapse to one, "." elements go, ".." removes the element before
// it, and a trailing separator is dropped.
std::string cleanPath(std::string_view path);

// Length of the volume name at the start of `path`: "C:" (2), "\\server\share",
// or 0 when there is none.
std::size_t volumeNameLength(std::string_view path);

// The parent: trailing separators dropped, then everything after the last separator.
std::string parentFolder(std::string_view path);

enum class PathKind { Missing, Folder, NotFolder };

// What folder creation needs of a file system; the real ones are in the platform glue.
// It is only ever asked about leading parts of the one path given to
// ensureFolder, each ending where an element ends (or the whole path), so it
// may hold that path once and end it in place for each question.
class FolderSystem {
public:
    virtual ~FolderSystem() = default;
    virtual PathKind kindOf(std::string_view path) = 0;
    virtual bool createFolder(std::string_view path) = 0;  // one folder, no parents
};

// Makes sure `path` exists as a folder, creating missing parents first. It
// walks up to the deepest folder that exists, then creates downwards, stopping
// at the first level that fails; it copies no part of the path, so time and
// memory grow only linearly with the path's length, however deep it is.
bool ensureFolder(FolderSystem& fileSystem, std::string_view path);

// The same on the real disk (platform glue). On POSIX the client's own folders
// in the path (korvane-client and below, profile_ownership.h) are also held to
// the user's own, and a path the browser cannot use is refused: false, with
// one diagnostic line naming the folder and the reason.
bool ensureFolderOnDisk(const std::string& path);
