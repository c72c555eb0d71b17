#include <gtest/gtest.h>

#include "client/webkit/site_permission.h"

TEST(SitePermission, KeysRoundTripAndAreDistinct) {
    const SitePermission all[] = {
        SitePermission::Notifications,       SitePermission::Microphone,  SitePermission::Camera,
        SitePermission::MicrophoneAndCamera, SitePermission::Geolocation, SitePermission::ClipboardRead,
        SitePermission::DisplayCapture,      SitePermission::DeviceInfo,  SitePermission::MediaKeys,
        SitePermission::WebsiteDataAccess,
    };
    for (SitePermission kind : all) {
        EXPECT_EQ(permissionFromKey(permissionKey(kind)), kind) << permissionKey(kind);
        EXPECT_EQ(permissionKey(kind).find(' '), std::string_view::npos);  // one word in the file
        EXPECT_FALSE(permissionWords(kind).empty());
    }
    EXPECT_EQ(permissionFromKey("Notifications"), std::nullopt);
    EXPECT_EQ(permissionFromKey(""), std::nullopt);
}

TEST(SitePermission, Question) {
    EXPECT_EQ(permissionQuestion("http://127.0.0.1:47614", SitePermission::Microphone),
              "http://127.0.0.1:47614 wants to use your microphone");
    EXPECT_EQ(permissionQuestion("https://korvane.com", SitePermission::Notifications),
              "https://korvane.com wants to show notifications");
    EXPECT_EQ(permissionQuestion("", SitePermission::Geolocation), "This page wants to know your location");
}
