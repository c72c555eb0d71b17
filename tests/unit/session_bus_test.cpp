#include <gtest/gtest.h>

#include "client/session_bus.h"

namespace {

TEST(SessionBusSearch, OnlyASearchThatWouldEndInAMissingDbusLaunchIsCutShort) {
    struct Case {
        SessionBusSearch search;
        const char* runtime;
        const char* address;
    };
    const Case cases[] = {
        {{false, false, false}, "/run/user/1000", "unix:path=/run/user/1000/bus"},
        {{false, false, false}, "/run/user/1000/", "unix:path=/run/user/1000/bus"},
        {{true, false, false}, "/run/user/1000", ""},   // the user's address stands
        {{false, true, false}, "/run/user/1000", ""},   // a bus is there: the libraries find it
        {{false, false, true}, "/run/user/1000", ""},   // dbus-launch may start or find one
        {{true, true, true}, "/run/user/1000", ""},
        {{false, false, false}, "", ""},                 // nothing to name
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sessionBusAddressToSet(c.search, c.runtime), c.address) << c.runtime;
    }
}

TEST(SessionBusSearch, PathBytesOutsideTheAddressAlphabetAreEscaped) {
    EXPECT_EQ(unixBusAddress("/run/user/1000/bus"), "unix:path=/run/user/1000/bus");
    EXPECT_EQ(unixBusAddress("/home/a b/.cache/bus"), "unix:path=/home/a%20b/.cache/bus");
    // The address's own separators and escape, a backslash and UTF-8 bytes.
    EXPECT_EQ(unixBusAddress("/x,y=z;%\\\xc3\xa7"), "unix:path=/x%2cy%3dz%3b%25%5c%c3%a7");
}

}  // namespace
