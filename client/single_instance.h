#pragma once
// One client per profile: the rules that name a profile's client on the
// session bus, and the timestamp a start hands to the running client.

#include <cstdint>
#include <string>
#include <string_view>

// The application id (a D-Bus well-known name) of the client that uses
// `profileFolder`: "com.korvane.Client", the id of the package's metainfo, for
// the folder the XDG defaults give this user; for any other folder
// "com.korvane.Client.Profile_" and 16 hexadecimal digits of a hash of the
// path, so every profile has a client of its own.
std::string applicationIdForProfile(std::string_view profileFolder, std::string_view defaultProfileFolder);

// Where an application exports its D-Bus interfaces: "/" and the id with "."
// as "/" and "-" as "_" (org.freedesktop.Application's convention).
std::string applicationObjectPath(std::string_view applicationId);

// The X server time of the user's action that caused a start, from its
// startup notification id ("..._TIME<decimal>"); 0 (no time known) when the
// id carries none.
std::uint32_t startupTimestamp(std::string_view startupId);
