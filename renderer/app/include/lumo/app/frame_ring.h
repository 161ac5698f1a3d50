// The hand-over of frames between the display-list thread and a renderer
// thread: a ring of four slots. The producer fills the slot at the write
// cursor and publishes it by moving the cursor on; the consumer takes slots
// at its own cursor, in order. The slot the consumer completed last (the
// barrier) is never refilled until the next one completes, so a repeated
// slot can always be taken again.
//
// The ring is a plain record of slots and cursors: it belongs to the
// application's lower half (lumo_app_core), so the state hands frames over
// through it without knowing the threads that take them.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Lumo {

template <typename Slot>
class FrameRing {
public:
    static constexpr uint32_t ringSize = 4;

    explicit FrameRing(uint32_t firstBarrier) : barrierCursor(firstBarrier) {}

    // Makes the slot at the write cursor visible. While the next slot is the
    // barrier the producer polls (no wait on the condition and no sleep: the
    // consumer moves the barrier without waking anybody).
    void publish() {
        const uint32_t next = (writeCursor + 1) % ringSize;
        while (true) {
            std::lock_guard<std::mutex> lock(cursorMutex);
            if (next != barrierCursor) break;
        }
        {
            std::lock_guard<std::mutex> lock(cursorMutex);
            writeCursor = next;
        }
        cursorCondition.notify_all();
    }

    // The slot the producer fills (read without a lock, by the producer).
    Slot& current() { return slots[writeCursor]; }

    // The slot published last (read without a lock, by the producer).
    uint32_t lastPublishedIndex() const { return writeCursor == 0 ? ringSize - 1 : writeCursor - 1; }

    // Makes the consumer take the slot published last again.
    void requeueLast() {
        {
            std::lock_guard<std::mutex> lock(cursorMutex);
            threadCursor = lastPublishedIndex();
        }
        cursorCondition.notify_all();
    }

    // Waits for a published slot while `running` holds. False once it no
    // longer does; else the slot's index, with `morePending` telling whether
    // another slot was already published behind it.
    template <typename Running>
    bool take(const Running& running, uint32_t& index, bool* morePending = nullptr) {
        std::unique_lock<std::mutex> lock(cursorMutex);
        cursorCondition.wait(lock, [&] { return threadCursor != writeCursor || !running(); });
        if (!running()) return false;
        index = threadCursor;
        threadCursor = (threadCursor + 1) % ringSize;
        if (morePending != nullptr) *morePending = threadCursor != writeCursor;
        return true;
    }

    // After a slot that was not a repeat: it becomes the barrier. Nobody is
    // woken; the producer polls.
    void complete() {
        std::lock_guard<std::mutex> lock(cursorMutex);
        barrierCursor = (barrierCursor + 1) % ringSize;
    }

    // Whether a newer slot waits behind the one being handled.
    bool newerPending() {
        std::lock_guard<std::mutex> lock(cursorMutex);
        return threadCursor != writeCursor;
    }

    // Wakes every waiter of the cursors (at shutdown).
    void wakeAll() {
        { std::lock_guard<std::mutex> lock(cursorMutex); }
        cursorCondition.notify_all();
    }

    // The cursors under their lock, for observers on other threads.
    struct Cursors {
        uint32_t thread;
        uint32_t write;
        uint32_t barrier;
    };
    Cursors cursors() {
        std::lock_guard<std::mutex> lock(cursorMutex);
        return {threadCursor, writeCursor, barrierCursor};
    }

    std::array<Slot, ringSize> slots;
    uint32_t threadCursor = 0;
    uint32_t writeCursor = 0;
    uint32_t barrierCursor;
    std::mutex cursorMutex;
    std::condition_variable cursorCondition;
};

}  // namespace Lumo
