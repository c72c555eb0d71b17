#pragma once
// The notification service's signals that come before the client knows the
// notification they are about. The service numbers a notification in its
// answer to Notify; a quick service (or a user quick to click) can send
// ActionInvoked or NotificationClosed for it before that answer has been
// handled, and the signal would find no notification. Such signals are kept
// while an answer is on its way and handed over once it comes; the service
// also signals about other programs' notifications, so the list is bounded.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

enum class NotificationEvent {
    Clicked,  // the default action: a click on the notification's body
    Closed,   // gone from the desktop
};

struct EarlyNotificationSignal {
    std::uint32_t id = 0;
    NotificationEvent event = NotificationEvent::Clicked;
};

class EarlyNotificationSignals {
public:
    // Keeps at most this many; the oldest goes first.
    static constexpr std::size_t limit = 64;

    void keep(std::uint32_t id, NotificationEvent event);
    // The events kept for `id`, in the order they came; they are kept no longer.
    std::vector<NotificationEvent> take(std::uint32_t id);
    void clear() { kept_.clear(); }
    std::size_t size() const { return kept_.size(); }

private:
    std::deque<EarlyNotificationSignal> kept_;
};
