#pragma once
// The UI task queue: tasks from any thread, run in order by the UI thread's loop.

#include <functional>
#include <mutex>
#include <vector>

using Task = std::function<void()>;

class TaskQueue {
public:
    void push(Task task);
    // Takes every queued task, oldest first, and leaves the queue empty.
    std::vector<Task> takeAll();
    bool empty() const;

private:
    mutable std::mutex mutex_;
    std::vector<Task> tasks_;
};
