#include <gtest/gtest.h>

#include "client/webkit/engine_failure.h"

TEST(EngineFailure, ASecondEndSoonAfterTheFirstShowsTheStoppedPage) {
    WebProcessEnds ends;
    EXPECT_EQ(respondToWebProcessEnd(ends, 100.0), EndResponse::LoadAgain);
    EXPECT_EQ(respondToWebProcessEnd(ends, 100.0 + repeatedEndSeconds - 1), EndResponse::ShowStoppedPage);
    // Still failing after "Try again": the stopped page again, counted from the last end.
    EXPECT_EQ(respondToWebProcessEnd(ends, 100.0 + 2 * repeatedEndSeconds - 2), EndResponse::ShowStoppedPage);
    // Long after the last end, it is loaded again.
    EXPECT_EQ(respondToWebProcessEnd(ends, 100.0 + 4 * repeatedEndSeconds), EndResponse::LoadAgain);
}

TEST(EngineFailure, TheSitesPageIsLoadedAgainNeverTheIntro) {
    const char home[] = "https://korvane.com/";
    EXPECT_EQ(pageToLoadAgain("https://korvane.com/forum/3?p=2", home), "https://korvane.com/forum/3?p=2");
    EXPECT_EQ(pageToLoadAgain("http://127.0.0.1:47614/x", home), "http://127.0.0.1:47614/x");
    EXPECT_EQ(pageToLoadAgain("about:blank", home), home);  // the intro, loaded as a string
    EXPECT_EQ(pageToLoadAgain("", home), home);
    EXPECT_EQ(pageToLoadAgain("data:text/html,x", home), home);
}
