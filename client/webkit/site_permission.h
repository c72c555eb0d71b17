#pragma once
// The kinds of permission a site may ask for, and how the client names them.

#include <optional>
#include <string>
#include <string_view>

enum class SitePermission {
    Notifications,
    Microphone,
    Camera,
    MicrophoneAndCamera,  // one request for both; remembered as the two answers
    Geolocation,
    ClipboardRead,
    DisplayCapture,
    DeviceInfo,
    MediaKeys,
    WebsiteDataAccess,
};

// The kind's word in the answers file ("notifications", "microphone", ...).
std::string_view permissionKey(SitePermission kind);
std::optional<SitePermission> permissionFromKey(std::string_view key);

// What the site asks for, in plain words: "use your microphone".
std::string_view permissionWords(SitePermission kind);

// The whole question: "http://example.com wants to use your microphone".
// Without an origin the site is "This page".
std::string permissionQuestion(std::string_view origin, SitePermission kind);
