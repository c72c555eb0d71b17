/*
 * Checks the names by which a running client is found again: the application id derived from the
 * profile path, the D-Bus object path derived from that id, and the time read from a desktop
 * startup id. The default profile has a plain id and other profiles get a suffix of fixed length.
 * A local checker holds the generated ids to the bus name rules, independently of the code that
 * builds them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

#include "client/single_instance.h"

namespace {

const char defaultProfile[] = "/home/ada/.local/share/korvane-client/profile";

// The D-Bus rules for a well-known name, which GApplication also demands of an id.
bool isBusName(const std::string& name) {
    if (name.empty() || name.size() > 255) return false;
    int elements = 0;
    std::size_t start = 0;
    for (;;) {
        // Without another dot, find returns npos and min turns it into the end of the name. For
        // "a." the second round has start and end both at 2, so the empty element is refused
        // before name[start] is read.
        const std::size_t end = std::min(name.find('.', start), name.size());
        if (end == start || (name[start] >= '0' && name[start] <= '9')) return false;
        for (std::size_t i = start; i < end; ++i) {
            const char c = name[i];
            if (!(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z') && !(c >= '0' && c <= '9') && c != '_' && c != '-')
                return false;
        }
        ++elements;
        if (end == name.size()) break;
        start = end + 1;
    }
    return elements >= 2;
}

}  // namespace

TEST(ApplicationId, TheDefaultProfileHasThePackagesId) {
    EXPECT_EQ(applicationIdForProfile(defaultProfile, defaultProfile), "com.korvane.Client");
}

TEST(ApplicationId, EveryOtherProfileHasAValidIdOfItsOwn) {
    const std::string paths[] = {
        "/home/ada/.local/share/korvane-client/profile2",
        "/home/ada/.local/share/korvane-client/profil",
        "/home/ada/.local/share/korvane-client",
        "/tmp/linuxsuite-x/one-a1/data/korvane-client/profile",
        "/tmp/linuxsuite-x/one-a2/data/korvane-client/profile",
        "/home/\xC5\x9E\xC3\xBCkr\xC3\xBC/data with spaces/korvane-client/profile",
        "/",
        "",
        std::string(4000, 'a'),  // far longer than a bus name may be
    };
    std::set<std::string> ids;
    for (const std::string& path : paths) {
        const std::string id = applicationIdForProfile(path, defaultProfile);
        EXPECT_TRUE(isBusName(id)) << id;
        EXPECT_EQ(id.rfind("com.korvane.Client.Profile_", 0), 0u) << id;
        // sizeof counts the closing zero byte, hence the minus one: 27 characters of prefix and 16
        // of suffix make 43, whatever the length of the path. The prefix ends in "Profile_", so a
        // suffix starting with a digit does not make the element start with one.
        EXPECT_EQ(id.size(), sizeof "com.korvane.Client.Profile_" - 1 + 16) << id;
        ids.insert(id);
    }
    // The set drops duplicates, so a smaller count means that two paths share an id.
    EXPECT_EQ(ids.size(), std::size(paths)) << "two profiles share an id";
}

TEST(ApplicationId, StaysTheSameAcrossVersions) {
    // A client of this version and one of the next must agree on the running one.
    EXPECT_EQ(applicationIdForProfile("/home/ada/data/korvane-client/profile", defaultProfile),
              "com.korvane.Client.Profile_0357a83ab31dc27e");
}

TEST(ApplicationObjectPath, FollowsTheId) {
    EXPECT_EQ(applicationObjectPath("com.korvane.Client"), "/com/korvane/Client");
    EXPECT_EQ(applicationObjectPath("com.korvane.Client.Profile_0357a83ab31dc27e"),
              "/com/korvane/Client/Profile_0357a83ab31dc27e");
    // A hyphen is allowed in a bus name but not in an object path, so it becomes an underscore.
    EXPECT_EQ(applicationObjectPath("org.example.my-app"), "/org/example/my_app");
}

// Zero stands for no usable time. The digits must run to the end of the id and fit in 32 bits.
// 4294967296 would also become 0 by wrapping round, so it is the twenty-digit case that shows
// large values are rejected and not cut down.
TEST(StartupTimestamp, FromTheIdsTimePart) {
    const struct {
        const char* id;
        std::uint32_t expected;
    } cases[] = {
        {"launcher-1234-host-korvane-client-0_TIME98765", 98765},
        {"_TIME42", 42},
        {"a_TIME1_TIME7", 7},  // the last one counts
        {"launcher_TIME4294967295", 4294967295u},
        {"launcher_TIME4294967296", 0},  // beyond an X timestamp
        {"launcher_TIME99999999999999999999", 0},
        {"launcher_TIME", 0},
        {"launcher_TIME12x", 0},
        {"launcher_TIME-5", 0},
        {"launcher-without-time", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(startupTimestamp(c.id), c.expected) << c.id;
    }
}
