#include <gtest/gtest.h>

#include "client/webkit/scheme_rules.h"

TEST(SchemeRules, WhereEachAddressGoes) {
    const struct {
        const char* address;
        const char* scheme;
        AddressUse use;
    } cases[] = {
        {"https://korvane.com/", "https", AddressUse::View},
        {"HTTP://127.0.0.1:47613/x", "http", AddressUse::View},
        {"about:blank", "about", AddressUse::View},
        {"data:text/html,hi", "data", AddressUse::View},
        {"blob:http://127.0.0.1/1234", "blob", AddressUse::View},
        {"webkit-pdfjs-viewer://pdfjs/web/viewer.html", "webkit-pdfjs-viewer", AddressUse::View},
        {"file:///etc/passwd", "file", AddressUse::Refuse},
        {"FILE:///tmp", "file", AddressUse::Refuse},
        {"mailto:someone@example.com", "mailto", AddressUse::OtherProgram},
        {"MailTo:someone@example.com", "mailto", AddressUse::OtherProgram},
        {"tel:+123", "tel", AddressUse::OtherProgram},
        {"magnet:?xt=urn:btih:abc", "magnet", AddressUse::OtherProgram},
        {"web+chat.v2:room", "web+chat.v2", AddressUse::OtherProgram},
        {"httpx://host/", "httpx", AddressUse::OtherProgram},
        {"", "", AddressUse::View},
        {"no scheme here", "", AddressUse::View},
        {":nothing", "", AddressUse::View},
        {"1tel:123", "", AddressUse::View},
        {"bad scheme:x", "", AddressUse::View},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(addressScheme(c.address), c.scheme) << c.address;
        EXPECT_EQ(addressUse(c.address), c.use) << c.address;
    }
}
