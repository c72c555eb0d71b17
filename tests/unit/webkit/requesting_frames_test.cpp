/*
 * Feeds text messages into a list of open askings, then checks which origin a later request is put
 * down to. An "ask" carries a channel, an id, the frame's origin and the top page's origin; "done"
 * with that id drops it. A request uses up the oldest asking that matches its channel and top
 * page, and falls back to the top page's origin when there is none.
 */
#include <gtest/gtest.h>

#include "client/webkit/requesting_frames.h"

namespace {

const char top[] = "http://127.0.0.1:47613";
const char frame[] = "http://127.0.0.1:47614";

}  // namespace

TEST(RequestingFrames, AFrameThatAskedNamesItself) {
    OpenAskings askings;
    readFrameMessage(askings, "ask media f1-1 http://127.0.0.1:47614 http://127.0.0.1:47613");
    EXPECT_EQ(requestingOrigin(askings, "media", top), frame);
    EXPECT_EQ(requestingOrigin(askings, "media", top), top);  // taken once; then the top page's own
}

TEST(RequestingFrames, MatchedByChannelAndTopInOrder) {
    OpenAskings askings;
    readFrameMessage(askings, "ask geolocation a-1 https://maps.example http://127.0.0.1:47613");
    readFrameMessage(askings, "ask media b-1 https://other.example https://elsewhere.example");  // another page
    readFrameMessage(askings, "ask media c-1 http://127.0.0.1:47614 http://127.0.0.1:47613");
    readFrameMessage(askings, "ask media c-2 http://127.0.0.1:47613 http://127.0.0.1:47613");
    EXPECT_EQ(requestingOrigin(askings, "media", top), frame);
    // This takes c-2, which the top page itself asked, so the answer looks the same as the
    // fallback; the empty list at the end proves it was taken.
    EXPECT_EQ(requestingOrigin(askings, "media", top), top);
    EXPECT_EQ(requestingOrigin(askings, "geolocation", top), "https://maps.example");
    EXPECT_EQ(requestingOrigin(askings, "media", "https://elsewhere.example"), "https://other.example");
    EXPECT_TRUE(askings.open.empty());
}

TEST(RequestingFrames, FinishedAskingsAreForgotten) {
    // A call WebKit answered without a request (already granted, refused by
    // the permissions policy) must not be taken for a later request.
    OpenAskings askings;
    readFrameMessage(askings, "ask notifications f-1 http://127.0.0.1:47614 http://127.0.0.1:47613");
    readFrameMessage(askings, "done f-1");
    readFrameMessage(askings, "done unknown-id");
    EXPECT_EQ(requestingOrigin(askings, "notifications", top), top);
}

TEST(RequestingFrames, OpaqueAndMalformed) {
    OpenAskings askings;
    readFrameMessage(askings, "ask media s-1 null http://127.0.0.1:47613");
    EXPECT_EQ(requestingOrigin(askings, "media", top), "");  // a sandboxed frame is not the top page
    // Missing or extra fields, an empty channel (the double space) and an unknown first word each
    // leave nothing behind. The request above used up s-1, so the list starts empty.
    for (const char* message :
         {"", "ask", "ask media x-1 http://a.example", "ask  x-1 http://a.example http://b.example",
          "ask media x-1 http://a.example http://b.example extra", "hello there"}) {
        readFrameMessage(askings, message);
        EXPECT_TRUE(askings.open.empty()) << message;
    }
}

TEST(RequestingFrames, BoundedWhenNeverFinished) {
    OpenAskings askings;
    for (int i = 0; i < 1000; ++i) {
        readFrameMessage(askings,
                         "ask media id-" + std::to_string(i) + " http://127.0.0.1:47614 http://127.0.0.1:47613");
    }
    EXPECT_EQ(askings.open.size(), maxOpenAskings);
    // The newest askings stay: ids run from 0 to 999, so a limit of 10 would leave id-990 in
    // front.
    EXPECT_EQ(askings.open.front().id, "id-" + std::to_string(1000 - maxOpenAskings));
}
