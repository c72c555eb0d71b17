/*
 * Checks how profile paths are built and cleaned for Windows and POSIX, and how missing folders
 * are created. The path tests are tables of input and expected text. The creation tests run
 * ensureFolder against an in-memory folder system, which answers what a path is and records each
 * folder it makes, so a test can check both the result and the order of the calls. Since a path
 * absent from that system counts as missing, the recorded list also shows how far up the search
 * went.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "client/profile.h"

// Besides adding the three client folders, the result is cleaned: slashes become backslashes,
// repeated separators collapse, and "." and ".." are resolved. A bare "C:" gains a root, because
// "C:Korvane" would be relative to the drive's current folder.
TEST(ProfileFolder, JoinsAndCleans) {
    const struct {
        const char* localAppData;
        const char* expected;
    } cases[] = {
        {"C:\\Users\\Ada\\AppData\\Local", "C:\\Users\\Ada\\AppData\\Local\\Korvane\\Client\\Profile"},
        {"C:\\Users\\Ada\\AppData\\Local\\", "C:\\Users\\Ada\\AppData\\Local\\Korvane\\Client\\Profile"},
        {"C:/Users/Ada/AppData/Local/", "C:\\Users\\Ada\\AppData\\Local\\Korvane\\Client\\Profile"},
        {"C:\\\\Users\\\\\\Ada\\.\\AppData\\Temp\\..\\Local", "C:\\Users\\Ada\\AppData\\Local\\Korvane\\Client\\Profile"},
        {"C:\\Users\\\xC5\x9E\xC3\xBCkr\xC3\xBC \xC3\x87" "a\xC4\x9Flar\\AppData\\Local",
         "C:\\Users\\\xC5\x9E\xC3\xBCkr\xC3\xBC \xC3\x87" "a\xC4\x9Flar\\AppData\\Local\\Korvane\\Client\\Profile"},
        {"\\\\server\\share\\home\\ada", "\\\\server\\share\\home\\ada\\Korvane\\Client\\Profile"},
        {"//server/share//ada/", "\\\\server\\share\\ada\\Korvane\\Client\\Profile"},
        {"C:", "C:\\Korvane\\Client\\Profile"},
        {"relative\\dir", "relative\\dir\\Korvane\\Client\\Profile"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(profileFolderPath(c.localAppData), c.expected) << c.localAppData;
    }
}

// The root's trailing backslash is kept and others are dropped, since "C:" and "C:\" name
// different places. A ".." at a root vanishes, whereas "a\..\..\b" uses up "a" with the first and
// must keep the second.
TEST(CleanPath, Rules) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:\\a\\b\\", "C:\\a\\b"},
        {"C:\\", "C:\\"},
        {"C:\\..\\a", "C:\\a"},              // nothing above the root
        {"C:\\a\\..\\..\\b", "C:\\b"},
        {"a\\..\\..\\b", "..\\b"},           // a relative path keeps what climbs above it
        {"a\\.\\.\\b\\.", "a\\b"},
        {"\\\\srv\\share\\", "\\\\srv\\share\\"},
        {"\\\\srv\\share\\a\\..", "\\\\srv\\share\\"},
        {"", "."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cleanPath(c.path), c.expected) << c.path;
    }
}

// A share counts as a volume up to the end of its share name: two separators, "server", one
// separator and "share" give 2 + 6 + 1 + 5 = 14. A drive needs a letter, so "1:" has no volume
// name.
TEST(CleanPath, VolumeNames) {
    EXPECT_EQ(volumeNameLength("C:\\x"), 2u);
    EXPECT_EQ(volumeNameLength("z:"), 2u);
    EXPECT_EQ(volumeNameLength("\\\\server\\share\\x"), 14u);
    EXPECT_EQ(volumeNameLength("//server/share"), 14u);
    EXPECT_EQ(volumeNameLength("\\x"), 0u);
    EXPECT_EQ(volumeNameLength("1:\\x"), 0u);
    EXPECT_EQ(volumeNameLength("x"), 0u);
}

// Trailing separators go before the last element does, so "C:\a\b\\" gives "C:\a" and not
// "C:\a\b". Directly below a volume the result is the bare volume name without a root, and a
// single relative element has an empty parent.
TEST(ParentFolder, DropsTheLastElement) {
    EXPECT_EQ(parentFolder("C:\\a\\b"), "C:\\a");
    EXPECT_EQ(parentFolder("C:\\a\\b\\\\"), "C:\\a");
    EXPECT_EQ(parentFolder("C:\\a"), "C:");
    EXPECT_EQ(parentFolder("\\\\srv\\share\\a"), "\\\\srv\\share");
    EXPECT_EQ(parentFolder("a"), "");
}

namespace {

// A file system in memory that records what folder creation asks of it.
class FakeFolders : public FolderSystem {
public:
    // Paths are matched as exact text, so "C:/a" and "C:\a" would be two entries. A path without
    // an entry is Missing, even when folders below it are present.
    std::map<std::string, PathKind> entries;
    // Holds successful creations in call order, leaving out folders placed by the test or by a
    // simulated race.
    std::vector<std::string> created;
    std::vector<std::string> refused;  // creation fails for these
    std::vector<std::string> raced;    // creation fails, but another process made them

    PathKind kindOf(std::string_view path) override {
        auto found = entries.find(std::string(path));
        return found == entries.end() ? PathKind::Missing : found->second;
    }
    // The parent is not checked here, so a creation out of order succeeds and shows up only in the
    // order of the created list.
    bool createFolder(std::string_view path_) override {
        const std::string path(path_);
        for (const auto& r : refused) {
            if (r == path) return false;
        }
        for (const auto& r : raced) {
            if (r == path) {
                // The folder appears although the call reports failure, so the caller can tell a
                // lost race from a real failure only by asking for the kind again.
                entries[path] = PathKind::Folder;
                return false;
            }
        }
        if (kindOf(path) != PathKind::Missing) return false;
        entries[path] = PathKind::Folder;
        created.push_back(path);
        return true;
    }
};

const std::string profile = "C:\\Users\\Ada\\AppData\\Local\\Korvane\\Client\\Profile";

}  // namespace

// Only Local has an entry; "C:\Users" and "C:\Users\Ada" would count as missing. The list starting
// at Korvane therefore shows that the search climbs from the profile and stops at the first folder
// that exists.
TEST(EnsureFolder, CreatesMissingParentsTopDown) {
    FakeFolders disk;
    disk.entries["C:\\Users\\Ada\\AppData\\Local"] = PathKind::Folder;
    ASSERT_TRUE(ensureFolder(disk, profile));
    EXPECT_EQ(disk.created, (std::vector<std::string>{"C:\\Users\\Ada\\AppData\\Local\\Korvane",
                                                       "C:\\Users\\Ada\\AppData\\Local\\Korvane\\Client", profile}));
}

TEST(EnsureFolder, PosixPaths) {
    FakeFolders disk;
    disk.entries["/home"] = PathKind::Folder;
    ASSERT_TRUE(ensureFolder(disk, "/home/ada/.local/share/korvane-client/profile"));
    EXPECT_EQ(disk.created, (std::vector<std::string>{"/home/ada", "/home/ada/.local", "/home/ada/.local/share",
                                                       "/home/ada/.local/share/korvane-client",
                                                       "/home/ada/.local/share/korvane-client/profile"}));

    // The blocking file is found before anything is made, so a failure of this kind leaves no
    // half-built path behind.
    FakeFolders blocked;
    blocked.entries["/home/ada/.cache"] = PathKind::NotFolder;
    EXPECT_FALSE(ensureFolder(blocked, "/home/ada/.cache/korvane-client"));
    EXPECT_TRUE(blocked.created.empty());
}

TEST(EnsureFolder, ExistingFolderIsLeftAlone) {
    FakeFolders disk;
    disk.entries[profile] = PathKind::Folder;
    EXPECT_TRUE(ensureFolder(disk, profile));
    EXPECT_TRUE(disk.created.empty());
}

TEST(EnsureFolder, AFileInTheWayFails) {
    // With the file at Client, Korvane above it is missing too, yet it must not be created: the
    // climb meets the file first.
    for (const char* file : {"C:\\Users\\Ada\\AppData\\Local\\Korvane", "C:\\Users\\Ada\\AppData\\Local\\Korvane\\Client",
                             "C:\\Users\\Ada\\AppData\\Local\\Korvane\\Client\\Profile"}) {
        FakeFolders disk;
        disk.entries["C:\\Users\\Ada\\AppData\\Local"] = PathKind::Folder;
        disk.entries[file] = PathKind::NotFolder;
        EXPECT_FALSE(ensureFolder(disk, profile)) << file;
        EXPECT_TRUE(disk.created.empty()) << file;
    }
}

TEST(EnsureFolder, CreationFailureFailsAndARaceSucceeds) {
    FakeFolders refusing;
    refusing.entries["C:\\Users\\Ada\\AppData\\Local"] = PathKind::Folder;
    refusing.refused.push_back("C:\\Users\\Ada\\AppData\\Local\\Korvane\\Client");
    // Korvane is created, then Client is refused, and the work must stop there. The fake would
    // accept Profile without its parent, so the next check would catch a loop that carried on.
    EXPECT_FALSE(ensureFolder(refusing, profile));
    EXPECT_EQ(refusing.kindOf(profile), PathKind::Missing);

    FakeFolders racing;
    racing.entries["C:\\Users\\Ada\\AppData\\Local"] = PathKind::Folder;
    racing.raced.push_back("C:\\Users\\Ada\\AppData\\Local\\Korvane\\Client");
    // Creating Client returns false here, but its entry is now a folder, so the call goes on to
    // create Profile below it.
    EXPECT_TRUE(ensureFolder(racing, profile));
    EXPECT_EQ(racing.kindOf(profile), PathKind::Folder);
}

// The fake has no entry for "C:" or for the share, so treating either as an ordinary folder would
// add it to the created list.
TEST(EnsureFolder, NeverAsksAboutTheVolumeItself) {
    FakeFolders disk;  // not even the drive exists
    EXPECT_TRUE(ensureFolder(disk, "C:\\a\\b"));
    EXPECT_EQ(disk.created, (std::vector<std::string>{"C:\\a", "C:\\a\\b"}));

    FakeFolders share;
    EXPECT_TRUE(ensureFolder(share, "\\\\srv\\share\\a"));
    EXPECT_EQ(share.created, (std::vector<std::string>{"\\\\srv\\share\\a"}));
}

TEST(EnsureFolder, DeepPathsNeedNoRecursion) {
    FakeFolders disk;
    std::string deep = "C:";
    // One stack frame for each of the 20000 levels could exhaust the stack. The fake stores the
    // full path of each level, so its memory use grows with the square of this count.
    for (int i = 0; i < 20000; ++i) deep += "\\d";
    EXPECT_TRUE(ensureFolder(disk, deep));
    EXPECT_EQ(disk.created.size(), 20000u);
}

// Data and cache are settled together: when either has no absolute base, both come back empty, as
// with "/data" alone and no HOME. An absolute variable wins over HOME, and the values are cleaned,
// so "/data//x/" gives "/data/x/korvane-client/profile".
TEST(XdgProfileFolders, VariablesAndDefaults) {
    const struct {
        const char* home;
        const char* dataHome;
        const char* cacheHome;
        const char* data;
        const char* cache;
    } cases[] = {
        {"/home/ada", "", "", "/home/ada/.local/share/korvane-client/profile", "/home/ada/.cache/korvane-client"},
        {"/home/ada", "/data", "/tmp/c", "/data/korvane-client/profile", "/tmp/c/korvane-client"},
        {"/home/ada/", "/data//x/", "/c/./d", "/data/x/korvane-client/profile", "/c/d/korvane-client"},
        // Relative values are ignored, as the XDG rules say.
        {"/home/ada", "data", "./cache", "/home/ada/.local/share/korvane-client/profile",
         "/home/ada/.cache/korvane-client"},
        // No HOME: only absolute XDG values for both folders make a profile.
        {"", "/data", "/cache", "/data/korvane-client/profile", "/cache/korvane-client"},
        {"", "/data", "", "", ""},
        {"", "", "/cache", "", ""},
        {"", "", "", "", ""},
        {"home/ada", "", "", "", ""},  // a relative HOME is no base either
        {"/", "", "", "/.local/share/korvane-client/profile", "/.cache/korvane-client"},
    };
    for (const auto& c : cases) {
        const ProfileFolders folders = xdgProfileFolders(c.home, c.dataHome, c.cacheHome);
        EXPECT_EQ(folders.data, c.data) << c.home << " | " << c.dataHome << " | " << c.cacheHome;
        EXPECT_EQ(folders.cache, c.cache) << c.home << " | " << c.dataHome << " | " << c.cacheHome;
    }
}

// Unlike cleanPath, this leaves ".." in place: if "/a" is a symbolic link, "/a/../b" need not be
// "/b".
TEST(CleanPosixPath, Rules) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/a//b///c/", "/a/b/c"}, {"/", "/"}, {"//", "/"}, {"/a/./b/.", "/a/b"},
        {"/a/../b", "/a/../b"},  // ".." is left to the file system
        {"a//b", "a/b"},         {"", "."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cleanPosixPath(c.path), c.expected) << c.path;
    }
}
