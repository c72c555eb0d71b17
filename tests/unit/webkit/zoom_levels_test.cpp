#include <gtest/gtest.h>

#include "client/webkit/zoom_levels.h"

TEST(ZoomLevels, TheSiteOfAnAddress) {
    struct Case {
        const char* uri;
        const char* origin;
    };
    const Case cases[] = {
        {"http://127.0.0.1:47613/", "http://127.0.0.1:47613"},
        {"http://127.0.0.1:47614/a/b?c#d", "http://127.0.0.1:47614"},
        {"HTTPS://User:pw@Korvane.COM:443/x", "https://korvane.com"},
        {"http://korvane.com:80", "http://korvane.com"},
        {"https://korvane.com:80/", "https://korvane.com:80"},
        {"https://korvane.com?q", "https://korvane.com"},
        {"http://[::1]:8080/", "http://[::1]:8080"},
        {"http://[::1]/", "http://[::1]"},
        {"about:blank", ""},
        {"data:text/html,x", ""},
        {"file:///home/u/a.html", ""},
        {"http:///path", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(zoomSite(c.uri), c.origin) << c.uri;
}

TEST(ZoomLevels, StepsUpAndDownAndStopsAtTheEnds) {
    EXPECT_DOUBLE_EQ(zoomStep(1.0, 1), 1.1);
    EXPECT_DOUBLE_EQ(zoomStep(1.0, -1), 0.9);
    EXPECT_DOUBLE_EQ(zoomStep(1.1, -1), 1.0);
    EXPECT_DOUBLE_EQ(zoomStep(0.33, 1), 0.5);
    EXPECT_DOUBLE_EQ(zoomStep(1.05, 1), 1.1);  // a level between steps goes to the next one
    EXPECT_DOUBLE_EQ(zoomStep(1.05, -1), 1.0);
    EXPECT_DOUBLE_EQ(zoomStep(5.0, 1), 5.0);
    EXPECT_DOUBLE_EQ(zoomStep(0.25, -1), 0.25);
}

TEST(ZoomLevels, KeptPerSiteAndOneMeansNoEntry) {
    ZoomLevels levels;
    setZoom(levels, "http://a", 1.25);
    setZoom(levels, "http://b", 0.9);
    setZoom(levels, "", 2.0);  // an address without a site keeps nothing
    EXPECT_DOUBLE_EQ(zoomFor(levels, "http://a"), 1.25);
    EXPECT_DOUBLE_EQ(zoomFor(levels, "http://c"), 1.0);
    setZoom(levels, "http://a", 1.0);
    EXPECT_EQ(levels.byOrigin.size(), 1u);
    EXPECT_EQ(formatZoomLevels(levels), "http://b 0.9\n");
}

TEST(ZoomLevels, TheFileReadsBackWhatWasWritten) {
    ZoomLevels levels;
    setZoom(levels, "http://127.0.0.1:47613", 1.1);
    setZoom(levels, "https://korvane.com", 0.67);
    setZoom(levels, "http://[::1]:8080", 5.0);
    const auto read = parseZoomLevels(formatZoomLevels(levels));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->byOrigin, levels.byOrigin);
    EXPECT_TRUE(parseZoomLevels("").has_value());
    EXPECT_TRUE(parseZoomLevels("\n\nhttp://a 1.5").has_value());
}

TEST(ZoomLevels, ADamagedFileReadsAsNothing) {
    for (const char* text : {"http://a", "http://a 1.5x", "http://a x", "http://a 0.1", "http://a 9", "http://a nan",
                             "http://a inf", "HTTP://A 1.5", "http://a/ 1.5", "about:blank 1.5", "http://a  1.5",
                             "http://a 1.5\n\x01\x02\x03", "http://a 1.5\r\n"}) {
        EXPECT_FALSE(parseZoomLevels(text).has_value()) << text;
    }
}
