// The thread that shows the pictures, as the state sees it. At every screen
// update the state fills the entry at the write cursor and publishes it; while
// it records GPU work into the targets that thread reads it holds the render
// lock. The application's present queue implements this and is handed to the
// state at set-up; the state knows nothing else of it.
#pragma once

#include <cstdint>
#include <mutex>

#include "lumo/interpret/screen_update.h"

namespace Lumo {

class PresentHandOver {
public:
    // The entry the state fills next.
    virtual PresentEntry& current() = 0;
    // Hands the filled entry over; polls while every slot is taken.
    virtual void publishPresent() = 0;
    // Held by the present thread while it draws an entry.
    virtual std::mutex& renderLock() = 0;

    // A paused inspector shows the last picture again: these wait until the
    // workload thread rendered workload `workloadId` and the present thread
    // showed present `presentId` (or stopped), give the entry published last
    // (null: no repeats), and make the present thread take it again.
    virtual void waitForFrame(uint64_t, uint64_t) {}
    virtual PresentEntry* lastPublished() { return nullptr; }
    virtual void repeatLastPresent() {}
    // While this holds, presenting early is off: the screen updates hand
    // every picture over.
    virtual bool holdsEarlyPresent() { return false; }

protected:
    ~PresentHandOver() = default;
};

}  // namespace Lumo
