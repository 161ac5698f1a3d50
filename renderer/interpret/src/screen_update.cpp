#include "lumo/interpret/screen_update.h"

#include <xxhash.h>

#include <algorithm>

#include "lumo/interpret/profiling_timer.h"
#include "lumo/render/framebuffer_manager.h"

namespace Lumo {

bool ScreenUpdateState::update(const VI& vi, uint32_t value, bool fromFullSync, bool presentEarly, PresentEntry& entry,
                               const ScreenUpdateContext& context) {
    const uint32_t address = vi.framebufferAddress();
    const VIOutputSize size = vi.outputSize();
    const uint32_t siz = vi.pixelSizeCode();
    const bool visible = vi.isVisible();

    bool changed = false;
    if (!fromFullSync) {
        changed = vi.differs(registers.registers);
        registers.registers = vi;
        registers.value = value;
        if (visible) {
            if (changed) {
                if (context.viChangedTimer != nullptr) context.viChangedTimer->logAndRestart();
                if (context.history != nullptr) {
                    context.history->push(vi, size.width);
                    context.history->pushInterval(unchangedCount + 1);
                }
                unchangedCount = 0;
            } else {
                unchangedCount++;
            }
        }
        // Pictures are presented from full sync.
        if (presentEarly) return false;
    }

    if (context.screenUpdateTimer != nullptr) context.screenUpdateTimer->start();
    bool reinterpreted = false;
    bool copyChanged = false;
    if (visible) {
        Framebuffer* fb = context.framebuffers != nullptr ? context.framebuffers->find(address) : nullptr;
        if (fb != nullptr && fb->width == size.width && fb->siz == siz) {
            const size_t start = std::min<size_t>(fb->addressStart, context.rdramSize);
            const size_t end = std::min<size_t>(start + fb->imageBytes(), context.rdramSize);
            const uint64_t hash = XXH3_64bits(context.rdram + start, end - start);
            if (hash != fb->lastPresentedHash && context.recordFramebufferChanges) {
                context.recordFramebufferChanges(*fb, entry);
                if (!entry.changes.empty() && entry.changes.front().type == FramebufferOperation::typeWriteChanges) {
                    fb->lastPresentedHash = hash;
                    reinterpreted = true;
                } else {
                    entry.changes.clear();
                }
            }
        }
        if (siz >= 2) {
            const size_t length = static_cast<size_t>(size.width) * size.height << (siz - 1);
            const size_t start = std::min<size_t>(address, context.rdramSize);
            const size_t end = std::min<size_t>(start + length, context.rdramSize);
            entry.rdramCopy.assign(context.rdram + start, context.rdram + end);
            const uint64_t hash = XXH3_64bits(entry.rdramCopy.data(), entry.rdramCopy.size());
            copyChanged = hash != lastCopyHash;
            lastCopyHash = hash;
        }
    }

    const bool present = changed || reinterpreted || fromFullSync;
    if (present || copyChanged) {
        entry.vi = {vi, value};
        if (context.presentCounter != nullptr) entry.presentId = ++*context.presentCounter;
        entry.workloadId = context.workloadCounter;
        entry.paused = false;
        if (context.publish) context.publish(entry);
        if (!present) {
            // The game drew into the same framebuffer with the CPU.
            if (context.history != nullptr) context.history->pushInterval(unchangedCount);
            unchangedCount = 0;
        }
    }
    if (context.screenUpdateTimer != nullptr) context.screenUpdateTimer->end();
    return present || copyChanged;
}

}  // namespace Lumo
