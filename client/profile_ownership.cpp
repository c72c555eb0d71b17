/*
 * Decides whether a profile path and the folders on it can be used, working only on text and on
 * facts passed in, with no file system calls of its own. One part tests the whole path and returns
 * an empty string when it finds no fault. Another cuts the path into the leading parts that belong
 * to the client, and a third turns the facts about a folder into a verdict. No state is kept
 * between calls.
 */
#include "client/profile_ownership.h"

#include <utility>

#include "client/text/utf.h"

namespace {

bool isValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Lead lead = utf8Lead(static_cast<unsigned char>(text[at]));
        if (lead.length == 0 || text.size() - at < lead.length) return false;
        // The lead byte narrows the range of the second byte only; later bytes take the full 80 to
        // bf range set at the end of the loop.
        unsigned char low = lead.low, high = lead.high;
        for (std::size_t i = 1; i < lead.length; ++i) {
            const auto byte = static_cast<unsigned char>(text[at + i]);
            if (byte < low || byte > high) return false;
            low = 0x80, high = 0xbf;
        }
        at += lead.length;
    }
    return true;
}

// Bytes that are not printable ASCII are shown as \xNN, so the line stays one
// line of text whatever the path holds.
std::string printable(std::string_view path) {
    constexpr char digits[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, so a shown \x0a can only stand for a newline byte, never
        // for those four characters in the path.
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            shown += c;
        } else {
            shown += "\\x";
            shown += digits[byte >> 4];
            shown += digits[byte & 15];
        }
    }
    return shown;
}

}  // namespace

std::string profilePathFault(std::string_view path) {
    if (!isValidUtf8(path)) return "the path is not valid UTF-8";
    if (path.size() > longestProfilePath)
        return "the path is " + std::to_string(path.size()) + " bytes long, more than the " +
               std::to_string(longestProfilePath) + " the browser's databases allow";
    return {};
}

std::vector<std::size_t> clientFolderEnds(std::string_view path) {
    std::vector<std::size_t> ends;
    std::size_t start = path.size();  // of the client's outermost folder
    for (std::size_t at = 0; at < path.size();) {
        while (at < path.size() && path[at] == '/') ++at;
        std::size_t end = at;
        while (end < path.size() && path[end] != '/') ++end;
        // A later match overwrites an earlier one, so the last element with this name sets the
        // start.
        if (path.substr(at, end - at) == clientFolderName) start = at;
        at = end;
    }
    if (start == path.size()) {  // none: the last element alone
        std::size_t end = path.size();
        while (end > 0 && path[end - 1] == '/') --end;
        if (end > 0) ends.push_back(end);
        return ends;
    }
    for (std::size_t at = start; at < path.size();) {
        while (at < path.size() && path[at] != '/') ++at;
        // Each end excludes the separator: starting at "a" in "/x/a/b/", the ends are 4 and 6.
        ends.push_back(at);
        while (at < path.size() && path[at] == '/') ++at;
    }
    return ends;
}

FolderVerdict judgeClientFolder(const FolderFacts& facts, unsigned user) {
    const auto refuse = [](std::string reason) { return FolderVerdict{FolderAction::refuse, std::move(reason)}; };
    if (!facts.exists) return {FolderAction::create, {}};
    // Tested before the target's facts, so another user's link is refused even when it leads to
    // the user's own folder.
    if (facts.isLink && facts.linkOwner != user)
        return refuse("a symbolic link owned by another user (uid " + std::to_string(facts.linkOwner) + ")");
    if (!facts.reachable) return refuse(facts.isLink ? "a symbolic link to nothing" : "it cannot be examined");
    if (!facts.isFolder) return refuse("not a folder");
    if (facts.owner != user) return refuse("owned by another user (uid " + std::to_string(facts.owner) + ")");
    // Any group or other permission bit counts: 0755 leaves 055 and gives close, 0700 leaves 0 and
    // gives use.
    if ((facts.mode & 077) != 0) return {FolderAction::close, {}};
    return {FolderAction::use, {}};
}

std::string refusalText(std::string_view folder, std::string_view reason) {
    return "cannot keep the profile in " + printable(folder) + ": " + std::string(reason);
}
