#include "lumo/render/framebuffer_manager.h"

#include <xxhash.h>

namespace Lumo {

namespace framebuffer_manager_detail {
bool isWritten(const Framebuffer& fb) { return fb.gpuWrittenType != 0 && fb.maxWrittenSize != 0; }
uint64_t hashWritten(const uint8_t* rdram, const Framebuffer& fb) {
    return XXH3_64bits(rdram + fb.addressStart, fb.maxWrittenSize);
}
}  // namespace framebuffer_manager_detail

Framebuffer& FramebufferManager::get(uint32_t address, uint8_t siz, uint32_t width, uint32_t height) {
    auto [it, created] = framebuffers.try_emplace(address);
    Framebuffer& fb = it->second;
    if (created || fb.siz != siz || fb.width != width) {
        fb.addressStart = address;
        fb.siz = siz;
        fb.width = width;
        fb.height = 0;
    }
    if (height > fb.height) fb.height = height;
    fb.sizeBytes = fb.bytesPerRow() * fb.height;
    return fb;
}

Framebuffer* FramebufferManager::find(uint32_t address) {
    const auto it = framebuffers.find(address);
    return it == framebuffers.end() ? nullptr : &it->second;
}

void FramebufferManager::hashWrittenFramebuffers(const uint8_t* rdram) {
    for (auto& [address, fb] : framebuffers) {
        if (framebuffer_manager_detail::isWritten(fb)) fb.ramHash = framebuffer_manager_detail::hashWritten(rdram, fb);
    }
}

void FramebufferManager::checkRDRAM(const uint8_t* rdram, std::vector<Framebuffer*>& changed, bool update) {
    changed.clear();
    for (auto& [address, fb] : framebuffers) {
        if (!framebuffer_manager_detail::isWritten(fb)) continue;
        const uint64_t hash = framebuffer_manager_detail::hashWritten(rdram, fb);
        if (hash == fb.ramHash) continue;
        changed.push_back(&fb);
        if (update) fb.ramHash = hash;
    }
}

}  // namespace Lumo
