#include <gtest/gtest.h>

#include "client/webkit/notification_signals.h"

namespace {

using Events = std::vector<NotificationEvent>;

TEST(EarlyNotificationSignals, TakenInOrderForTheirNotificationOnly) {
    EarlyNotificationSignals early;
    early.keep(7, NotificationEvent::Clicked);
    early.keep(9, NotificationEvent::Closed);  // another program's
    early.keep(7, NotificationEvent::Closed);
    EXPECT_EQ(early.take(7), (Events{NotificationEvent::Clicked, NotificationEvent::Closed}));
    EXPECT_EQ(early.take(7), Events{});
    EXPECT_EQ(early.take(9), Events{NotificationEvent::Closed});
    EXPECT_EQ(early.size(), 0u);
}

TEST(EarlyNotificationSignals, BoundedWithTheOldestDroppedFirst) {
    EarlyNotificationSignals early;
    for (std::uint32_t id = 1; id <= EarlyNotificationSignals::limit + 3; ++id) early.keep(id, NotificationEvent::Clicked);
    EXPECT_EQ(early.size(), EarlyNotificationSignals::limit);
    EXPECT_EQ(early.take(3), Events{});
    EXPECT_EQ(early.take(4), Events{NotificationEvent::Clicked});
    EXPECT_EQ(early.take(EarlyNotificationSignals::limit + 3), Events{NotificationEvent::Clicked});
}

}  // namespace
