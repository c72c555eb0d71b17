#include "tests/wine/standin/fake_runtime.h"

#include <map>

namespace {

std::map<UINT_PTR, std::function<void()>>& pending() {
    static std::map<UINT_PTR, std::function<void()>> timers;
    return timers;
}

void CALLBACK fire(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    auto found = pending().find(id);
    if (found == pending().end()) return;
    // Taken out first: the work may run a nested loop that fires other timers.
    std::function<void()> work = std::move(found->second);
    pending().erase(found);
    work();
}

}  // namespace

FakeRuntime& fakeRuntime() {
    static FakeRuntime runtime;
    return runtime;
}

void later(int delayMs, std::function<void()> work) {
    UINT_PTR id = SetTimer(nullptr, 0, UINT(delayMs < 1 ? 1 : delayMs), fire);
    pending()[id] = std::move(work);
}
