/*
 * Queues signals in arrival order and, on a take, splits the queue by id and sender in one pass.
 */
#include "client/webkit/notification_signals.h"

void EarlyNotificationSignals::keep(std::uint32_t id, NotificationEvent event, std::string_view sender) {
    if (kept_.size() == limit) kept_.pop_front();
    kept_.push_back({id, event, std::string(sender)});
}

std::vector<NotificationEvent> EarlyNotificationSignals::take(std::uint32_t id, std::string_view sender) {
    std::vector<NotificationEvent> taken;
    std::deque<EarlyNotificationSignal> rest;
    for (const EarlyNotificationSignal& signal : kept_) {
        if (signal.id == id) {
            // A signal with this id from another sender goes into neither list, so it is dropped
            // here.
            if (signal.sender == sender) taken.push_back(signal.event);
        } else {
            rest.push_back(signal);
        }
    }
    kept_.swap(rest);
    return taken;
}
