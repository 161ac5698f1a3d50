// The screen update of every video-interface interrupt: whether the game
// shows a new picture, which framebuffer the video interface scans out, and
// the copy of its RDRAM contents the present thread draws when the renderer
// does not hold the framebuffer itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "lumo/interpret/vi.h"
#include "lumo/render/workload.h"

namespace Lumo {

class FramebufferManager;
class ProfilingTimer;
struct Framebuffer;

// One picture handed to the present thread.
struct PresentEntry {
    VIHistory::Entry vi;                        // the registers and the value that travels with them
    std::vector<uint8_t> rdramCopy;             // the scanned-out bytes as RDRAM holds them
    std::vector<FramebufferOperation> changes;  // CPU writes to draw into the framebuffer's target
    uint32_t inspectorValue = 0;
    bool inspectorFlag = false;
    bool paused = false;
    uint64_t presentId = 0;
    uint64_t workloadId = 0;
};

// What a screen update reads and writes besides its own record.
struct ScreenUpdateContext {
    const uint8_t* rdram = nullptr;
    size_t rdramSize = 0;  // copies stop at the end of guest memory
    VIHistory* history = nullptr;
    ProfilingTimer* viChangedTimer = nullptr;
    ProfilingTimer* screenUpdateTimer = nullptr;
    FramebufferManager* framebuffers = nullptr;  // null: no tracked framebuffers
    // Records the upload of the framebuffer's RDRAM contents into its render
    // target as change records of the entry, and their drawing.
    std::function<void(Framebuffer&, PresentEntry&)> recordFramebufferChanges;
    // Hands a filled entry to the present thread (may wait while its ring is
    // full, which the update's timer counts); null: the caller does.
    std::function<void(PresentEntry&)> publish;
    uint64_t* presentCounter = nullptr;
    uint64_t workloadCounter = 0;
};

// The registers of the last screen update and the counts kept between them.
struct ScreenUpdateState {
    VIHistory::Entry registers;
    uint32_t unchangedCount = 0;  // screen updates since the registers last changed
    uint64_t lastCopyHash = 0;    // of the last RDRAM copy

    // Runs one update into `entry` (emptied by the caller). True when the
    // entry was filled for the present thread (and handed over through
    // `publish` when given); with `presentEarly` an update outside full sync
    // only follows the registers.
    bool update(const VI& vi, uint32_t value, bool fromFullSync, bool presentEarly, PresentEntry& entry,
                const ScreenUpdateContext& context);
};

}  // namespace Lumo
