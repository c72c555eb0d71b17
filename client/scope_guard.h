#pragma once
// Runs a clean-up when the scope that holds the guard is left, however it is left.

#include <utility>

template <class CleanUp>
class ScopeGuard {
public:
    explicit ScopeGuard(CleanUp cleanUp) : cleanUp_(std::move(cleanUp)) {}
    ~ScopeGuard() { cleanUp_(); }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

private:
    CleanUp cleanUp_;
};
