// Carries finished frames of display-list work from the thread that
// interprets display lists to the workload thread ("Lumo Workload"): a ring
// of four workloads. The state fills the one at the write cursor and
// publishes it at every full sync; the thread takes published ones in order.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "lumo/render/workload.h"

namespace Lumo {

class WorkloadQueue {
public:
    static constexpr uint32_t ringSize = 4;

    // Every slot is reset for the first frame.
    WorkloadQueue();
    ~WorkloadQueue();
    WorkloadQueue(const WorkloadQueue&) = delete;
    WorkloadQueue& operator=(const WorkloadQueue&) = delete;

    // Starts the workload thread; `process` runs for every published slot.
    void start(std::function<void(Workload&)> process);
    // Stops and joins the thread; waiters are released.
    void stop();

    // Makes the slot at the write cursor visible and moves the cursor on,
    // waiting while the next slot is the last one the thread completed.
    void publishWorkload();
    uint32_t lastPublishedIndex() const { return writeCursor == 0 ? ringSize - 1 : writeCursor - 1; }
    // Returns once no slot is being processed.
    void waitUntilIdle();
    // Blocks until the thread has processed workload `id` or has stopped.
    void waitForProcessedId(uint64_t id);

    Workload& current() { return workloads[writeCursor]; }

    std::array<Workload, ringSize> workloads;
    uint32_t threadCursor = 0;
    uint32_t writeCursor = 0;
    uint32_t barrierCursor = ringSize - 1;
    uint64_t processedWorkloadId = 0;

private:
    void threadLoop();

    std::mutex cursorMutex;
    std::condition_variable cursorCondition;
    std::mutex processedMutex;
    std::condition_variable processedCondition;
    std::mutex renderMutex;
    std::atomic<bool> running{false};
    std::thread thread;
    std::function<void(Workload&)> process;
};

}  // namespace Lumo
