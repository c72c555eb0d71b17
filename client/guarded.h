#pragma once
// Where Windows or the browser runtime calls into the program (COM callbacks,
// the window procedure) and where the loop runs queued tasks, no exception may
// pass: unwinding into a caller that is not ours ends the process. Each such
// entry runs its work through guarded(), which reports what was thrown as one
// diagnostic line and lets the program carry on.

#include <string_view>

// Inside a catch block: writes "<where>: <what was thrown>" as a diagnostic
// line. Never throws; when not even the line can be made, nothing is written.
void reportCaughtException(std::string_view where) noexcept;

// Runs `work`; false when it threw, once the failure has been reported.
template <class Work>
bool guarded(std::string_view where, Work&& work) noexcept {
    try {
        work();
        return true;
    } catch (...) {
        reportCaughtException(where);
        return false;
    }
}
