#include "lumo/app/workload_queue.h"

#include "hostos/platform/platform.h"

namespace Lumo {

WorkloadQueue::WorkloadQueue() {
    for (Workload& w : workloads) w.reset(0);
}

WorkloadQueue::~WorkloadQueue() { stop(); }

void WorkloadQueue::start(std::function<void(Workload&)> processSlot) {
    process = std::move(processSlot);
    running = true;
    thread = std::thread([this] { threadLoop(); });
}

void WorkloadQueue::stop() {
    {
        std::lock_guard<std::mutex> lock(cursorMutex);
        running = false;
    }
    cursorCondition.notify_all();
    { std::lock_guard<std::mutex> lock(processedMutex); }
    processedCondition.notify_all();
    if (thread.joinable()) thread.join();
}

void WorkloadQueue::publishWorkload() {
    const uint32_t next = (writeCursor + 1) % ringSize;
    std::unique_lock<std::mutex> lock(cursorMutex);
    // Without a thread nothing is ever completed: the ring is then only
    // filled and published, and the last completed slot is not guarded.
    cursorCondition.wait(lock, [&] { return !running || next != barrierCursor; });
    writeCursor = next;
    if (!running) barrierCursor = (next + ringSize - 1) % ringSize;
    lock.unlock();
    cursorCondition.notify_all();
}

void WorkloadQueue::waitUntilIdle() { std::lock_guard<std::mutex> lock(renderMutex); }

void WorkloadQueue::waitForProcessedId(uint64_t id) {
    std::unique_lock<std::mutex> lock(processedMutex);
    processedCondition.wait(lock, [&] { return processedWorkloadId >= id || !running; });
}

void WorkloadQueue::threadLoop() {
    hostos::platform::set_current_thread_name("Lumo Workload");
    while (true) {
        uint32_t c;
        {
            std::unique_lock<std::mutex> lock(cursorMutex);
            cursorCondition.wait(lock, [&] { return threadCursor != writeCursor || !running; });
            if (!running) return;
            c = threadCursor;
            threadCursor = (threadCursor + 1) % ringSize;
        }
        {
            std::lock_guard<std::mutex> render(renderMutex);
            if (process) process(workloads[c]);
        }
        {
            std::lock_guard<std::mutex> lock(processedMutex);
            processedWorkloadId = workloads[c].workloadId;
        }
        processedCondition.notify_all();
        {
            std::lock_guard<std::mutex> lock(cursorMutex);
            barrierCursor = c;
        }
        cursorCondition.notify_all();
    }
}

}  // namespace Lumo
