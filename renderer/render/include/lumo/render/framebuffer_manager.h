// The game's framebuffers in RDRAM, keyed by address: what the renderer last
// wrote to each, so that changes the game makes with the CPU can be found.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "lumo/render/fixed_rect.h"

namespace Lumo {

struct Framebuffer {
    uint32_t addressStart = 0;
    uint8_t siz = 0;  // pixel size code: 2 = 16 bits, 3 = 32 bits
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t sizeBytes = 0;
    uint32_t maxWrittenSize = 0;  // largest byte count the GPU wrote
    uint32_t unwrittenBytes = 0;
    uint8_t format = 0;
    uint64_t writeStamp = 0;
    uint8_t modifiedBytes[2] = {};
    bool overwritten = false;
    uint32_t ditherCounters[4] = {};
    FixedRect modifiedArea;
    uint8_t gpuWrittenType = 0;  // 1 colour, 2 depth
    uint32_t rowsFromRDRAM = 0;
    uint64_t lastPresentedHash = 0;
    uint64_t ramHash = 0;  // XXH3 of the written bytes as the renderer left them

    uint32_t bytesPerRow() const { return width * bytesPerPixel(); }
    uint32_t bytesPerPixel() const { return siz == 0 ? 0 : 1u << (siz - 1); }
};

class FramebufferManager {
public:
    // Finds or creates the record at `address` and extends it to `height`.
    Framebuffer& get(uint32_t address, uint8_t siz, uint32_t width, uint32_t height);
    Framebuffer* find(uint32_t address);
    uint64_t nextStamp() { return ++stamp; }

    // Stores, for every framebuffer the GPU wrote, the hash of its written
    // bytes in RDRAM (the reference for later CPU changes).
    void hashWrittenFramebuffers(const uint8_t* rdram);
    // Lists the written framebuffers whose RDRAM bytes no longer hash to the
    // stored value (the list is emptied first); with `update`, stores the new
    // hash.
    void checkRDRAM(const uint8_t* rdram, std::vector<Framebuffer*>& changed, bool update);

private:
    std::map<uint32_t, Framebuffer> framebuffers;
    uint64_t stamp = 0;
};

}  // namespace Lumo
