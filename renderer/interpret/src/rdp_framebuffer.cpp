// The rasteriser's framebuffer checks: image changes open a new framebuffer
// pair, loads that read what the current pair drew end it, and loads from a
// tracked framebuffer take their TMEM words from a GPU copy of it.
#include "lumo/app/configurations.h"
#include "lumo/interpret/rdp.h"
#include "lumo/interpret/state.h"

namespace Lumo {

namespace rdp_framebuffer_detail {
bool overlaps(uint32_t start, uint32_t end, uint32_t otherStart, uint32_t otherEnd) {
    return start < otherEnd && end > otherStart;
}

bool copyWithGPU(const State& state) {
    return state.references.emulatorConfig == nullptr || state.references.emulatorConfig->copyWithGPU;
}
}  // namespace rdp_framebuffer_detail

void RDP::checkLoadAgainstPair(uint32_t rdramStart, uint32_t rdramEnd) {
    using rdp_framebuffer_detail::overlaps;
    FramebufferPair& pair = state->currentWorkload().currentFramebufferPair();
    const FixedRect& drawn = pair.drawnArea;
    if (drawn.isEmpty()) return;
    const uint32_t rowBytes = (static_cast<uint32_t>(pair.colorWidth) << pair.colorSiz) >> 1;
    const uint32_t top = static_cast<uint32_t>(drawn.top(false));
    const uint32_t bottom = static_cast<uint32_t>(drawn.bottom(true));
    const uint32_t colorStart = pair.colorAddress + top * rowBytes;
    if (overlaps(rdramStart, rdramEnd, colorStart, colorStart + (bottom - top) * rowBytes)) {
        colorImageChanged = true;
    } else if (pair.depthWrite && !pair.depthDrawnArea.isEmpty()) {
        const uint32_t depthRow = static_cast<uint32_t>(pair.colorWidth) * 2;
        const uint32_t depthTop = static_cast<uint32_t>(pair.depthDrawnArea.top(false));
        const uint32_t depthBottom = static_cast<uint32_t>(pair.depthDrawnArea.bottom(true));
        const uint32_t depthStart = pair.depthAddress + depthTop * depthRow;
        if (overlaps(rdramStart, rdramEnd, depthStart, depthStart + (depthBottom - depthTop) * depthRow)) {
            depthImageChanged = true;
        }
    }
    if (colorImageChanged || depthImageChanged) {
        state->flush();
        state->submitFramebufferPair(colorImageChanged ? 1 : 2);
    }
}

void RDP::trackFramebufferLoad(uint32_t tmemWord, uint32_t tmemWords, uint32_t tmemMask, uint32_t rdramStart,
                               uint32_t rdramEnd, int32_t lineWidth, int32_t rowCount, bool split, bool recordCopy) {
    FramebufferManager& manager = state->framebufferManager;
    Framebuffer* fb = manager.findMostRecent(rdramStart, rdramEnd);
    if (fb == nullptr || !rdp_framebuffer_detail::copyWithGPU(*state)) return;
    FramebufferTile tile;
    const bool record =
        recordCopy && manager.computeFramebufferTile(*fb, rdramStart, rdramEnd, lineWidth, rowCount, split, tile);
    const bool overlapsImage = rdp_framebuffer_detail::overlaps(
        fb->addressStart, fb->addressStart + fb->bytesPerRow() * fb->height, rdramStart, rdramEnd);
    manager.insertTMEMRegions(fb->addressStart, tmemWord, std::min(tmemWords, 512u), tmemMask, split, overlapsImage,
                              record ? &pendingCopyEntries : nullptr);
    if (!record) return;
    if (fb->tileCopiesGeneration != manager.currentGeneration() || fb->tileCopiesStamp != fb->writeStamp) {
        fb->tileCopies.clear();
        fb->tileCopiesGeneration = manager.currentGeneration();
        fb->tileCopiesStamp = fb->writeStamp;
    }
    const uint64_t key = tile.hash();
    auto it = fb->tileCopies.find(key);
    if (it == fb->tileCopies.end()) {
        const uint64_t id = manager.allocateTileCopyId(tile.right - tile.left, tile.bottom - tile.top);
        state->pendingOperations.push_back(manager.makeTileCopyOperation(id, tile));
        it = fb->tileCopies.emplace(key, id).first;
    }
    for (TMEMRegion* entry : pendingCopyEntries) {
        entry->tile = tile;
        entry->tileCopyId = it->second;
    }
}

bool RDP::findFramebufferTexture(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    if (lrs < uls || !rdp_framebuffer_detail::copyWithGPU(*state)) return false;
    const TileDescriptor& t = tiles[tile & 7];
    const uint32_t rowBytes = (static_cast<uint32_t>(textureImage.width) << textureImage.siz) >> 1;
    const uint32_t start = textureImage.address + (ult / 4u) * rowBytes + (((uls / 4u) << textureImage.siz) >> 1);
    const uint32_t end = start + (lrt / 4u - ult / 4u) * rowBytes + ((lrs / 4u - uls / 4u) >> (4 - t.siz)) * 8 + 8;
    checkLoadAgainstPair(start, end);
    Framebuffer* fb = state->framebufferManager.findMostRecent(start, end);
    if (fb == nullptr) return false;
    const bool split = t.siz == 3 && t.fmt == 0;
    FramebufferTile out;
    return state->framebufferManager.computeFramebufferTile(
        *fb, start, end, static_cast<int32_t>(t.line) << (4 - t.siz + (split ? 1 : 0)),
        static_cast<int32_t>(lrt / 4u - ult / 4u + 1), split, out);
}

}  // namespace Lumo
