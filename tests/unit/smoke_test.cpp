/*
 * Pins the configured intro delay at 5000 ms, five seconds.
 */
#include <gtest/gtest.h>

#include "build_config.h"

TEST(BuildConfig, IntroDelayIsFiveSeconds) { EXPECT_EQ(introDurationMs, 5000u); }
