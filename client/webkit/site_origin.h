#pragma once
// A site's origin as the user reads it, from a page or frame address.

#include <string>
#include <string_view>

// "scheme://host" with ":port" only when the port is not the scheme's default
// (80 for http, 443 for https); scheme and host in lower case, the user name,
// password, path, query and fragment dropped. Empty when the address names no
// host (about:blank, data:, file:, a malformed text): there is no site to name.
std::string siteOrigin(std::string_view uri);
