/*
 * Runs a table of cases through enginePreload, which joins the library paths it is given with
 * colons, in their order, and returns an empty string when the user has set a value or no path is
 * usable.
 */
#include <gtest/gtest.h>

#include "client/webkit/engine_preload.h"

TEST(EnginePreload, Table) {
    const std::string voice = "/lib/x86_64-linux-gnu/libflite_cmu_time_awb.so.1";
    const std::string glib = "/lib/x86_64-linux-gnu/libglib-2.0.so.0";
    const struct {
        const char* name;
        bool userSet;
        std::vector<std::string> files;
        std::string expected;
    } cases[] = {
        {"the files in their order", false, {voice, glib}, voice + ":" + glib},
        {"one file", false, {glib}, glib},
        {"none found", false, {}, ""},
        {"the user's value stays", true, {voice, glib}, ""},
        {"an empty path left out", false, {"", glib}, glib},
        {"a colon would split the path", false, {"/opt/a:b/libglib-2.0.so.0", glib}, glib},
        {"so would a space", false, {voice, "/opt/my libs/libglib-2.0.so.0"}, voice},
        {"nothing nameable", false, {"/a b/x.so"}, ""},
    };
    // A rejected path costs only itself: the empty path before glib gives glib alone, with no
    // leading colon.
    for (const auto& c : cases) EXPECT_EQ(enginePreload(c.userSet, c.files), c.expected) << c.name;
}
