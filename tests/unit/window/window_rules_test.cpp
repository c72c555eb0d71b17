/*
 * Exercises the window rules and the task queue with plain values, so no test here opens a window.
 * The rule tests feed sizes, style bits and hints to free functions and compare the results; the
 * queue test records the order in which its tasks run.
 */
#include <gtest/gtest.h>

#include "client/window/task_queue.h"
#include "client/window/window_rules.h"

TEST(WindowRules, Centring) {
    const struct {
        WindowSize screen;
        WindowSize window;
        int x, y;
    } cases[] = {
        {{1920, 1080}, {1280, 850}, 320, 115},
        {{1366, 768}, {1280, 850}, 43, -41},
        {{1000, 700}, {1003, 705}, -2, -3},  // odd overflow rounds towards minus infinity
        {{1921, 1081}, {1280, 850}, 320, 115},
    };
    // Each coordinate is half the difference between screen and window: 1366 - 1280 = 86 gives 43,
    // and 768 - 850 = -82 gives -41. For 1000 - 1003 = -3, plain integer division would give -1
    // instead of the expected -2.
    for (const auto& c : cases) {
        const WindowPoint at = centredPosition(c.screen, c.window);
        EXPECT_EQ(at.x, c.x);
        EXPECT_EQ(at.y, c.y);
    }
}

TEST(WindowRules, ZeroSizeMeansDefault) {
    EXPECT_EQ(outerSize(0, 0).width, 640);
    EXPECT_EQ(outerSize(0, 0).height, 480);
    EXPECT_EQ(outerSize(1280, 0).width, 1280);
    EXPECT_EQ(outerSize(0, 850).height, 850);
}

TEST(WindowRules, StyleForHint) {
    const std::uint32_t overlapped = 0xCF0000;
    EXPECT_EQ(styleForHint(overlapped, 1), overlapped & ~0x50000u);
    // The input lacks the 0x50000 bits, so these hints must set them again, not just leave the
    // style alone.
    for (int hint : {0, 2, 3, 4, -1}) {
        EXPECT_EQ(styleForHint(overlapped & ~0x50000u, hint), overlapped) << hint;
    }
}

TEST(WindowRules, SizeLimits) {
    SizeLimits limits;
    MinMaxInfo defaults{{1936, 1096}, {136, 39}, {1940, 1100}};

    MinMaxInfo untouched = defaults;
    applySizeLimits(limits, untouched);
    EXPECT_EQ(untouched.minTrackSize.width, 136);
    EXPECT_EQ(untouched.maxTrackSize.width, 1940);

    EXPECT_TRUE(recordSizeLimit(limits, 1024, 700, 2));
    // Hints 0 and 1 must store nothing: the 1024 by 700 minimum recorded above is still expected
    // below.
    EXPECT_FALSE(recordSizeLimit(limits, 800, 600, 0));
    EXPECT_FALSE(recordSizeLimit(limits, 800, 600, 1));
    MinMaxInfo minimum = defaults;
    applySizeLimits(limits, minimum);
    EXPECT_EQ(minimum.minTrackSize.width, 1024);
    EXPECT_EQ(minimum.minTrackSize.height, 700);
    EXPECT_EQ(minimum.maxSize.width, 1936);  // maximising still fills the screen

    EXPECT_TRUE(recordSizeLimit(limits, 1600, 0, 3));  // both must be positive to count
    MinMaxInfo halfMaximum = defaults;
    applySizeLimits(limits, halfMaximum);
    EXPECT_EQ(halfMaximum.maxTrackSize.width, 1940);

    EXPECT_TRUE(recordSizeLimit(limits, 1600, 1000, 3));
    MinMaxInfo maximum = defaults;
    applySizeLimits(limits, maximum);
    EXPECT_EQ(maximum.maxSize.width, 1600);
    EXPECT_EQ(maximum.maxTrackSize.height, 1000);
}

TEST(TaskQueue, TakesEverythingInOrder) {
    TaskQueue queue;
    std::string ran;
    queue.push([&] { ran += 'a'; });
    queue.push([&] { ran += 'b'; });
    EXPECT_FALSE(queue.empty());
    // Taking the tasks empties the queue before any of them has run.
    auto tasks = queue.takeAll();
    EXPECT_TRUE(queue.empty());
    for (auto& task : tasks) task();
    EXPECT_EQ(ran, "ab");
    EXPECT_TRUE(queue.takeAll().empty());
}
