/*
 * Checks how the error page is made from a template, a kind of failure and the address that
 * failed. The words for the kind and the escaped address replace the placeholders, and the retry
 * link gets the address only if it is a web one. Most tests pass small templates to see one rule
 * at a time; the last one examines the page the client ships.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "build_config.h"
#include "client/assets.h"
#include "client/webkit/error_page.h"

TEST(ErrorPage, FillsEveryPlaceholderWithEscapedValues) {
    const std::string page =
        fillErrorPage("<title>__TITLE__</title><p>__MESSAGE__</p><p>__ADDRESS__</p><a href=\"__RETRY_URL__\">",
                      FailureKind::NoAnswer, "http://example.test/a?b=1&c=\"<script>'");
    // The expected words are looked up rather than spelled out, so rewording a message does not
    // break this test.
    const ErrorWords words = errorWords(FailureKind::NoAnswer);
    EXPECT_EQ(page, "<title>" + std::string(words.title) + "</title><p>" + std::string(words.message) +
                        "</p><p>http://example.test/a?b=1&amp;c=&quot;&lt;script&gt;&#39;</p>"
                        "<a href=\"http://example.test/a?b=1&amp;c=&quot;&lt;script&gt;&#39;\">");
}

TEST(ErrorPage, AValueNamingAPlaceholderIsNotFilledAgain) {
    // Filling must be a single pass over the template: replacing one placeholder after another
    // could expand the __TITLE__ that came in with the address.
    EXPECT_EQ(fillErrorPage("__ADDRESS__|__RETRY_URL__", FailureKind::Other, "http://h/__TITLE__"),
              "http://h/__TITLE__|http://h/__TITLE__");
}

TEST(ErrorPage, OnlyWebAddressesAreLoadedAgainFromThePage) {
    for (const char* uri : {"javascript:alert(1)", "file:///etc/passwd", "about:blank", "", "data:text/html,x"}) {
        // Any other scheme, or no address, gives "#", so that a click cannot run a script or open
        // a local file.
        EXPECT_EQ(fillErrorPage("__RETRY_URL__", FailureKind::Other, uri), "#") << uri;
    }
    EXPECT_EQ(fillErrorPage("__RETRY_URL__", FailureKind::Other, "https://h/"), "https://h/");
}

TEST(ErrorPage, EachKindHasWordsOfItsOwn) {
    const FailureKind kinds[] = {FailureKind::NoNetwork,      FailureKind::NameNotFound,
                                 FailureKind::NoAnswer,       FailureKind::UntrustedCertificate,
                                 FailureKind::StoppedWorking, FailureKind::Other};
    for (FailureKind a : kinds) {
        EXPECT_FALSE(errorWords(a).title.empty());
        // Titles are compared pairwise, so a new kind has to be added to the list above to be
        // covered.
        for (FailureKind b : kinds)
            if (a != b) EXPECT_NE(errorWords(a).title, errorWords(b).title);
    }
}

TEST(ErrorPage, TheBuiltInPageIsSelfContainedInTheIntrosColours) {
    const std::string page = errorPageHTML(FailureKind::NameNotFound, "https://korvane.test/");
    // A placeholder left unfilled would show up as a double underscore, so the page's own text and
    // styles must not contain one either.
    EXPECT_EQ(page.find("__"), std::string::npos);
    EXPECT_NE(page.find("content=\"default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'\""),
              std::string::npos);
    EXPECT_NE(page.find(std::string(errorWords(FailureKind::NameNotFound).title)), std::string::npos);
    EXPECT_NE(page.find("href=\"https://korvane.test/\""), std::string::npos);
    char background[32];
    // Six digits with leading zeros, as CSS needs: 0x00ff00 gives "#00ff00", not "#ff00".
    std::snprintf(background, sizeof background, "background:#%06x;", introBackgroundRGB);
    EXPECT_NE(page.find(background), std::string::npos);
    // Nothing from outside: no source or link other than the page to load again.
    EXPECT_EQ(page.find("src="), std::string::npos);
    EXPECT_EQ(page.find("url("), std::string::npos);
    EXPECT_EQ(page.find("<link"), std::string::npos);
}
