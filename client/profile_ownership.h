#pragma once
// The rules that make the client's own folders the user's own on a POSIX
// disk: whose they may be, how open, and which paths the browser can use.
// The file system's facts come from the platform glue (profile_posix.cpp).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The name of the client's folder in the XDG base directories.
inline constexpr std::string_view clientFolderName = "korvane-client";

// The longest profile path the browser can keep its databases under. SQLite
// opens no database whose path is longer than 511 bytes, and WebKit's own names
// below the profile take about 130 bytes and the site origin's name (IndexedDB:
// "/databases/indexeddb/v1/<origin>/<64 hex digits>/IndexedDB.sqlite3-wal");
// 200 are kept for them.
inline constexpr std::size_t longestProfilePath = 511 - 200;

// Why the browser cannot keep its data under `path`: not valid UTF-8 (WebKit
// then writes its storage relative to the working folder) or too long for its
// databases. Empty when the path is fine.
std::string profilePathFault(std::string_view path);

// Where each of the client's own folders in `path` ends, outermost first: the
// last element named korvane-client and every element below it
// (".../korvane-client" and ".../korvane-client/profile"). For a path without
// one, its last element.
std::vector<std::size_t> clientFolderEnds(std::string_view path);

// What the file system says of one of the client's folders.
struct FolderFacts {
    bool exists = false;  // there is an entry, even a link to nothing
    bool isLink = false;
    unsigned linkOwner = 0;  // the link's own owner
    bool reachable = false;  // what the path leads to (through a link) exists
    bool isFolder = false;
    unsigned owner = 0;
    unsigned mode = 0;  // the permission bits
};

enum class FolderAction {
    create,  // missing: made, only the user may enter (0700)
    use,
    close,  // the user's, but open to others: closed to 0700
    refuse,
};

struct FolderVerdict {
    FolderAction action = FolderAction::refuse;
    std::string reason;  // for refuse
};

// The rule for one of the client's folders, for the user `user`: it must be
// the user's own and closed to group and others, and a symbolic link to it
// must be the user's too.
FolderVerdict judgeClientFolder(const FolderFacts& facts, unsigned user);

// The diagnostic line's text for a refused folder.
std::string refusalText(std::string_view folder, std::string_view reason);
