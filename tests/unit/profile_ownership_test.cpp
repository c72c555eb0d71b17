/*
 * Checks the decisions made about a profile folder before it is used: whether its links, owner and
 * mode are acceptable, whether its path can be used at all, which folders in the path are the
 * client's own, and how a refusal is worded. The inputs are tables of plain values, so the tests
 * set up no folders on disk and can describe another user's folder without being that user.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/profile_ownership.h"

// Ownership outranks the mode: another user's folder is refused at 0700 and at 0777 alike. The
// user's own folder is judged by its group and other bits alone, so 0500 has none of them and is
// used as it is, while 0710 leaves 010 and 0701 leaves 001, and both must be closed.
TEST(ClientFolder, Verdicts) {
    const unsigned user = 1000, other = 1001;
    const struct {
        const char* what;
        // Filled by position, so a reordered struct changes the meaning of each row: something is
        // there, it is a link, the link's owner, the target exists, it is a folder, the folder's
        // owner, its mode. The link's owner stays 0 where there is no link.
        FolderFacts facts;
        FolderAction action;
        const char* reason;
    } cases[] = {
        {"missing", {}, FolderAction::create, ""},
        {"the user's, 0700", {true, false, 0, true, true, user, 0700}, FolderAction::use, ""},
        {"the user's, 0500", {true, false, 0, true, true, user, 0500}, FolderAction::use, ""},
        {"the user's, 0755", {true, false, 0, true, true, user, 0755}, FolderAction::close, ""},
        {"the user's, 0777", {true, false, 0, true, true, user, 0777}, FolderAction::close, ""},
        {"the user's, 0710", {true, false, 0, true, true, user, 0710}, FolderAction::close, ""},
        {"the user's, 0701", {true, false, 0, true, true, user, 0701}, FolderAction::close, ""},
        {"another user's, 0700", {true, false, 0, true, true, other, 0700}, FolderAction::refuse,
         "owned by another user (uid 1001)"},
        {"another user's, 0777", {true, false, 0, true, true, other, 0777}, FolderAction::refuse,
         "owned by another user (uid 1001)"},
        {"root's, for a user", {true, false, 0, true, true, 0, 0700}, FolderAction::refuse,
         "owned by another user (uid 0)"},
        {"the user's link to the user's folder", {true, true, user, true, true, user, 0700}, FolderAction::use, ""},
        {"the user's link to an open folder", {true, true, user, true, true, user, 0755}, FolderAction::close, ""},
        {"the user's link to another's folder", {true, true, user, true, true, other, 0700}, FolderAction::refuse,
         "owned by another user (uid 1001)"},
        {"another's link to the user's folder", {true, true, other, true, true, user, 0700}, FolderAction::refuse,
         "a symbolic link owned by another user (uid 1001)"},
        {"a dangling link", {true, true, user, false, false, 0, 0}, FolderAction::refuse,
         "a symbolic link to nothing"},
        {"a file", {true, false, 0, true, false, user, 0600}, FolderAction::refuse, "not a folder"},
        {"a link to a file", {true, true, user, true, false, user, 0600}, FolderAction::refuse, "not a folder"},
    };
    for (const auto& c : cases) {
        const FolderVerdict verdict = judgeClientFolder(c.facts, user);
        EXPECT_EQ(verdict.action, c.action) << c.what;
        EXPECT_EQ(verdict.reason, c.reason) << c.what;
    }
    // Root is held to its own folders too.
    EXPECT_EQ(judgeClientFolder({true, false, 0, true, true, other, 0700}, 0).action, FolderAction::refuse);
}

TEST(ProfilePath, Faults) {
    // Exactly at the limit, the slash included, so this path passes and one more byte makes the
    // 312 that is refused.
    const std::string longest = "/" + std::string(longestProfilePath - 1, 'a');
    std::string deep;
    // Each level adds two bytes, so 1500 levels make 3000, and the 23 of "/korvane-client/profile"
    // bring the total to the 3023 in the expected message.
    for (int level = 0; level < 1500; ++level) deep += "/d";
    const struct {
        std::string path;
        const char* fault;
    } cases[] = {
        {"/home/ada/.local/share/korvane-client/profile", ""},
        {"/home/\xC5\x9E\xC3\xBCkr\xC3\xBC/.cache/korvane-client", ""},
        {longest, ""},
        {"/home/a\xFF" "b/.cache/korvane-client", "the path is not valid UTF-8"},
        {"/home/\xC0\xAF/x", "the path is not valid UTF-8"},        // an overlong "/"
        {"/home/\xED\xA0\x80/x", "the path is not valid UTF-8"},    // an encoded surrogate
        {"/home/\xE2\x82", "the path is not valid UTF-8"},          // cut short
        {longest + "a", "the path is 312 bytes long, more than the 311 the browser's databases allow"},
        {deep + "/korvane-client/profile",
         "the path is 3023 bytes long, more than the 311 the browser's databases allow"},
    };
    // The path is cut to 60 bytes in the failure output because the table holds one of 3023.
    for (const auto& c : cases) EXPECT_EQ(profilePathFault(c.path), c.fault) << c.path.substr(0, 60);
}

TEST(ClientFolder, TheClientsOwnFoldersInAPath) {
    const struct {
        const char* path;
        std::vector<std::string> folders;
    } cases[] = {
        {"/home/ada/.local/share/korvane-client/profile",
         {"/home/ada/.local/share/korvane-client", "/home/ada/.local/share/korvane-client/profile"}},
        {"/home/ada/.cache/korvane-client", {"/home/ada/.cache/korvane-client"}},
        // The last one counts: a base folder may carry the name as well.
        {"/srv/korvane-client/data/korvane-client/profile",
         {"/srv/korvane-client/data/korvane-client", "/srv/korvane-client/data/korvane-client/profile"}},
        {"/korvane-client", {"/korvane-client"}},
        {"/home/ada/other", {"/home/ada/other"}},
        {"/home/ada/other/", {"/home/ada/other"}},
        {"/", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> folders;
        // Each end is an offset into the path, and the bytes before it spell one folder, the outer
        // folder first. For "/home/ada/.cache/korvane-client" the single end is 31, the full
        // length. A path without the client's name yields its last folder, and a trailing slash
        // stays outside the offset.
        for (const std::size_t end : clientFolderEnds(c.path)) folders.emplace_back(c.path, end);
        EXPECT_EQ(folders, c.folders) << c.path;
    }
}

TEST(ClientFolder, TheRefusalNamesTheFolderOnOneLine) {
    EXPECT_EQ(refusalText("/home/ada/.cache/korvane-client", "owned by another user (uid 0)"),
              "cannot keep the profile in /home/ada/.cache/korvane-client: owned by another user (uid 0)");
    // A byte that could break the line or the encoding becomes \x and two hex digits. The
    // backslash is escaped as well, or a folder name that really contains "\x0a" would read the
    // same as one with a newline.
    EXPECT_EQ(refusalText("/home/a\xFF\n\\b", "the path is not valid UTF-8"),
              "cannot keep the profile in /home/a\\xff\\x0a\\x5cb: the path is not valid UTF-8");
}
