#pragma once
// The notification service's signals that come before the client knows the
// notification they are about. The service numbers a notification in its
// answer to Notify; a quick service (or a user quick to click) can send
// ActionInvoked or NotificationClosed for it before that answer has been
// handled, and the signal would find no notification. Such signals are kept,
// with the bus name that sent them, while an answer is on its way, and handed
// over once it comes if they came from the peer that answered; the service
// also signals about other programs' notifications, so the list is bounded.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

enum class NotificationEvent {
    Clicked,  // the default action: a click on the notification's body
    Closed,   // gone from the desktop
};

struct EarlyNotificationSignal {
    std::uint32_t id = 0;
    NotificationEvent event = NotificationEvent::Clicked;
    std::string sender;  // the unique bus name it came from
};

class EarlyNotificationSignals {
public:
    // Keeps at most this many; the oldest goes first.
    static constexpr std::size_t limit = 64;

    void keep(std::uint32_t id, NotificationEvent event, std::string_view sender);
    // The events kept for `id` that came from `sender`, in the order they
    // came; none kept for `id` is kept any longer.
    std::vector<NotificationEvent> take(std::uint32_t id, std::string_view sender);
    void clear() { kept_.clear(); }
    std::size_t size() const { return kept_.size(); }

private:
    std::deque<EarlyNotificationSignal> kept_;
};
