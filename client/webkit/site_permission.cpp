/*
 * Ties each permission kind to its key and its wording in one table, which the lookups below
 * search from either side. Questions are built from the same rows, so a change of wording is made
 * in one place.
 */
#include "client/webkit/site_permission.h"

#include <array>
#include <utility>

namespace {

// Both views point at string literals, so what permissionKey and permissionWords return stays
// valid for the whole run.
struct KindNames {
    SitePermission kind;
    std::string_view key;
    std::string_view words;
};

// permissionFromKey compares keys exactly, so a renamed key no longer matches text written
// earlier. The words follow " wants to " in a question and therefore start with a verb.
constexpr std::array<KindNames, 10> kinds = {{
    {SitePermission::Notifications, "notifications", "show notifications"},
    {SitePermission::Microphone, "microphone", "use your microphone"},
    {SitePermission::Camera, "camera", "use your camera"},
    {SitePermission::MicrophoneAndCamera, "microphone-and-camera", "use your microphone and camera"},
    {SitePermission::Geolocation, "geolocation", "know your location"},
    {SitePermission::ClipboardRead, "clipboard-read", "see what you copied to the clipboard"},
    {SitePermission::DisplayCapture, "display-capture", "see and record your screen"},
    {SitePermission::DeviceInfo, "device-info", "see the names of your microphones and cameras"},
    {SitePermission::MediaKeys, "media-keys", "play protected media (DRM)"},
    {SitePermission::WebsiteDataAccess, "website-data-access",
     "use its cookies and data while embedded in another site"},
}};

const KindNames& namesOf(SitePermission kind) {
    for (const KindNames& names : kinds) {
        if (names.kind == kind) return names;
    }
    // A kind without a row would be named as notifications, so a new enumerator needs a row of its
    // own.
    return kinds[0];
}

}  // namespace

std::string_view permissionKey(SitePermission kind) { return namesOf(kind).key; }

std::string_view permissionWords(SitePermission kind) { return namesOf(kind).words; }

std::optional<SitePermission> permissionFromKey(std::string_view key) {
    for (const KindNames& names : kinds) {
        if (names.key == key) return names.kind;
    }
    return std::nullopt;
}

std::string permissionQuestion(std::string_view origin, SitePermission kind) {
    std::string question = origin.empty() ? std::string("This page") : std::string(origin);
    question += " wants to ";
    question += permissionWords(kind);
    return question;
}
