// The present thread's progress as other threads wait on it: the id of the
// last present shown. The present queue is one; the workload thread only
// knows it as this.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Lumo {

class PresentedId {
public:
    // Blocks while fewer than `id` presents were shown and the thread runs.
    void waitForPresentedId(uint64_t id) {
        std::unique_lock<std::mutex> lock(presentedMutex);
        presentedCondition.wait(lock, [&] { return presentedId >= id || !running; });
    }
    void markPresented(uint64_t id) {
        {
            std::lock_guard<std::mutex> lock(presentedMutex);
            presentedId = id;
        }
        presentedCondition.notify_all();
    }
    uint64_t currentPresentedId() {
        std::lock_guard<std::mutex> lock(presentedMutex);
        return presentedId;
    }

protected:
    // Wakes every waiter (after `running` was cleared).
    void wakePresentedWaiters() {
        { std::lock_guard<std::mutex> lock(presentedMutex); }
        presentedCondition.notify_all();
    }

    uint64_t presentedId = 0;
    std::mutex presentedMutex;
    std::condition_variable presentedCondition;

public:
    std::atomic<bool> running{false};
};

}  // namespace Lumo
