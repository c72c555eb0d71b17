#include <gtest/gtest.h>

#include "client/webkit/site_origin.h"

TEST(SiteOrigin, AsTheUserReadsIt) {
    const struct {
        const char* uri;
        const char* origin;
    } cases[] = {
        {"https://korvane.com/", "https://korvane.com"},
        {"https://korvane.com:443/chat?room=1#end", "https://korvane.com"},
        {"http://127.0.0.1:47613/frame.html", "http://127.0.0.1:47613"},
        {"http://example.com:80", "http://example.com"},
        {"http://example.com:443/", "http://example.com:443"},  // the default only for its own scheme
        {"https://example.com:80/", "https://example.com:80"},
        {"HTTPS://Korvane.COM/Path", "https://korvane.com"},
        {"https://user:secret@korvane.com/", "https://korvane.com"},
        {"https://a.example?x=@evil.example", "https://a.example"},  // "@" after the host is not userinfo
        {"http://[::1]:8080/", "http://[::1]:8080"},
        {"http://[::1]/", "http://[::1]"},
        {"http://example.com:0080/", "http://example.com"},
        {"http://example.com:/", "http://example.com"},
    };
    for (const auto& c : cases) EXPECT_EQ(siteOrigin(c.uri), c.origin) << c.uri;
}

TEST(SiteOrigin, NoSiteToName) {
    for (const char* uri : {"", "about:blank", "data:text/html,hi", "file:///home/user/page.html", "https://",
                            "https:///path", "http://example.com:8x/", "//example.com/", "http://[::1/"}) {
        EXPECT_EQ(siteOrigin(uri), "") << uri;
    }
}
