/*
 * Exercises a bounded store of notification events. An event is kept with its notification id and
 * its sender; taking an id for a service returns that sender's events in arrival order and removes
 * the id's entries from other senders too.
 */
#include <gtest/gtest.h>

#include "client/webkit/notification_signals.h"

namespace {

using Events = std::vector<NotificationEvent>;

const char service[] = ":1.42";

TEST(EarlyNotificationSignals, TakenInOrderForTheirNotificationFromTheServiceThatAnswered) {
    EarlyNotificationSignals early;
    early.keep(7, NotificationEvent::Clicked, service);
    early.keep(9, NotificationEvent::Closed, service);  // another program's
    early.keep(7, NotificationEvent::Clicked, ":1.66");  // a peer that is not the service
    early.keep(7, NotificationEvent::Closed, service);
    EXPECT_EQ(early.take(7, service), (Events{NotificationEvent::Clicked, NotificationEvent::Closed}));
    EXPECT_EQ(early.size(), 1u);  // the other peer's went with them
    EXPECT_EQ(early.take(7, service), Events{});
    EXPECT_EQ(early.take(9, service), Events{NotificationEvent::Closed});
    EXPECT_EQ(early.size(), 0u);
}

TEST(EarlyNotificationSignals, BoundedWithTheOldestDroppedFirst) {
    EarlyNotificationSignals early;
    // Three more than the limit are kept, so ids 1 to 3 are pushed out: taking 3 finds nothing,
    // and 4 is the oldest one left.
    for (std::uint32_t id = 1; id <= EarlyNotificationSignals::limit + 3; ++id)
        early.keep(id, NotificationEvent::Clicked, service);
    EXPECT_EQ(early.size(), EarlyNotificationSignals::limit);
    EXPECT_EQ(early.take(3, service), Events{});
    EXPECT_EQ(early.take(4, service), Events{NotificationEvent::Clicked});
    EXPECT_EQ(early.take(EarlyNotificationSignals::limit + 3, service), Events{NotificationEvent::Clicked});
}

}  // namespace
