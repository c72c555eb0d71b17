/*
 * Guards a vector with a mutex; takeAll hands the batch out whole, so its tasks run unlocked and
 * may push.
 */
#include "client/window/task_queue.h"

#include <utility>

void TaskQueue::push(Task task) {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
}

std::vector<Task> TaskQueue::takeAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(tasks_, {});
}

bool TaskQueue::empty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.empty();
}
