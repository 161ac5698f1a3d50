#include "lumo/render/framebuffer_manager.h"

#include <xxhash.h>

#include <algorithm>

namespace Lumo {

namespace framebuffer_manager_detail {
bool isWritten(const Framebuffer& fb) { return fb.ramBytes != 0; }
uint64_t hashWritten(const uint8_t* rdram, const Framebuffer& fb) {
    return XXH3_64bits(rdram + fb.addressStart, fb.ramBytes);
}
}  // namespace framebuffer_manager_detail

uint32_t Framebuffer::getDominantDither() const {
    uint32_t best = 0;
    for (uint32_t i = 1; i < 4; i++) {
        if (ditherVotes[i] > ditherVotes[best]) best = i;
    }
    return best;
}

Framebuffer& FramebufferManager::get(uint32_t address, uint8_t siz, uint32_t width, uint32_t height) {
    Framebuffer& fb = framebuffers[address];
    fb.widthChanged = fb.width != width;
    fb.sizChanged = fb.siz != siz;
    if (!fb.widthChanged && !fb.sizChanged) {
        height = std::max(fb.maxHeight, height);
    } else {
        fb.copiedHeight = 0;
    }
    fb.height = fb.maxHeight = height;
    fb.siz = siz;
    fb.width = width;
    fb.addressStart = address;
    fb.addressEnd = address + fb.imageBytes();
    return fb;
}

Framebuffer* FramebufferManager::find(uint32_t address) {
    const auto it = framebuffers.find(address);
    return it == framebuffers.end() ? nullptr : &it->second;
}

void FramebufferManager::markOverlapped(const Framebuffer& framebuffer, uint32_t start, uint32_t end) {
    for (auto& [address, fb] : framebuffers) {
        if (&fb != &framebuffer && fb.overlaps(start, end)) fb.overlapped = true;
    }
}

void FramebufferManager::clearFrameHeights() {
    for (auto& [address, fb] : framebuffers) {
        fb.maxHeight = 0;
        for (uint32_t& votes : fb.ditherVotes) votes = 0;
    }
}

void FramebufferManager::eraseFramebuffers(const std::vector<uint32_t>& addresses) {
    for (uint32_t address : addresses) framebuffers.erase(address);
}

void FramebufferManager::snapshotRAM(RAMSnapshotStore& store, const uint8_t* rdram, uint32_t tag) const {
    for (const auto& [address, fb] : framebuffers) {
        if (fb.ramBytes != 0) store.append(tag, fb.addressStart, rdram + fb.addressStart, fb.ramBytes);
    }
}

void FramebufferManager::storeRAMHashes(const uint8_t* rdram) {
    for (auto& [address, fb] : framebuffers) {
        if (fb.maxHeight != 0 && framebuffer_manager_detail::isWritten(fb)) {
            fb.ramHash = framebuffer_manager_detail::hashWritten(rdram, fb);
        }
    }
}

void FramebufferManager::checkRAMHashes(const uint8_t* rdram, std::vector<Framebuffer*>& changed, bool update) {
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

namespace Lumo {

namespace framebuffer_manager_detail {
// The word ranges of [word, word + words) in a TMEM of mask + 1 words: one, or
// two when the range passes the end.
struct WordRange {
    uint32_t first;
    uint32_t count;
};
std::vector<WordRange> wrappedRanges(uint32_t word, uint32_t words, uint32_t mask) {
    const uint32_t size = mask + 1;
    word &= mask;
    words = std::min(words, size);
    if (words == 0) return {};
    if (word + words <= size) return {{word, words}};
    return {{word, size - word}, {0, word + words - size}};
}
}  // namespace framebuffer_manager_detail

Framebuffer* FramebufferManager::findMostRecent(uint32_t start, uint32_t end) {
    Framebuffer* found = nullptr;
    for (auto& [address, fb] : framebuffers) {
        if (fb.overlaps(start, end)) {
            if (found == nullptr || fb.writeStamp >= found->writeStamp) found = &fb;
        }
    }
    return found;
}

bool FramebufferManager::computeFramebufferTile(const Framebuffer& fb, uint32_t start, uint32_t end, int32_t lineWidth,
                                                int32_t rowCount, bool split, FramebufferTile& tile) const {
    const uint32_t pixelBytes = fb.bytesPerPixel();
    const uint32_t rowBytes = fb.bytesPerRow();
    // Framebuffers are 8, 16 or 32 bits per pixel.
    if (fb.siz == 0 || rowBytes == 0) return false;
    // A load that starts before the image moves forward by whole rows.
    while (start < fb.addressStart) start += rowBytes;
    if (start >= std::min(fb.addressEnd, end)) return false;
    const uint32_t offset = start - fb.addressStart;
    if (offset % pixelBytes != 0) return false;
    const uint32_t rest = offset % rowBytes;
    const int32_t top = static_cast<int32_t>(offset / rowBytes);
    const int32_t left = static_cast<int32_t>(rest / pixelBytes);
    const int32_t span = lineWidth > 0 ? lineWidth : static_cast<int32_t>(fb.width) - left;
    int32_t right = left + span;
    int32_t bottom = 0;
    if (rowCount > 0) {
        bottom = top + rowCount;
    } else {
        const uint32_t rows = (end - start) / rowBytes;
        if (rows > 1 && rest != 0) return false;
        bottom = top + static_cast<int32_t>(std::max(rows, 1u));
    }
    const int32_t lastRow = static_cast<int32_t>((end - 1 - fb.addressStart) / rowBytes);
    right = std::min(static_cast<int32_t>(fb.width), right);
    bottom = std::min({static_cast<int32_t>(fb.height), bottom, lastRow + 1});
    if (right <= left || bottom <= top) return false;
    tile.address = fb.addressStart;
    tile.siz = fb.siz;
    tile.left = left;
    tile.top = top;
    tile.right = right;
    tile.bottom = bottom;
    tile.lineWidth = static_cast<uint32_t>(lineWidth > 0 ? lineWidth : right - left);
    tile.format = static_cast<uint8_t>(fb.fmt | (split ? 0x80 : 0));
    return true;
}

void FramebufferManager::insertTMEMRegions(uint32_t framebufferAddress, uint32_t tmemWord, uint32_t tmemWords,
                                           uint32_t mask, bool split, bool overlaps,
                                           std::vector<TMEMRegion*>* pending) {
    if (pending != nullptr) pending->clear();
    const auto add = [&](uint32_t first, uint32_t count) {
        TMEMRegion& e = tmemRegions.emplace_back();
        e.start = first;
        e.end = first + count;
        e.tile.address = framebufferAddress;
        e.overlapped = overlaps;
        if (pending != nullptr) pending->push_back(&e);
    };
    for (const auto& r : framebuffer_manager_detail::wrappedRanges(tmemWord, std::min(tmemWords, 512u), mask)) {
        add(r.first, r.count);
        if (split) add(r.first | 0x100, r.count);
    }
}

void FramebufferManager::eraseTMEMRange(uint32_t tmemWord, uint32_t tmemWords, uint32_t mask) {
    std::vector<framebuffer_manager_detail::WordRange> ranges =
        framebuffer_manager_detail::wrappedRanges(tmemWord, tmemWords, mask);
    if (mask < 0x100) {
        // Split loads: the same words of the upper half.
        const size_t lower = ranges.size();
        for (size_t i = 0; i < lower; i++) ranges.push_back({ranges[i].first | 0x100, ranges[i].count});
    }
    // What is left of a cut entry no longer holds the whole tile.
    const auto forgetTile = [](TMEMRegion& e) {
        const uint32_t address = e.tile.address;
        e.tile = FramebufferTile();
        e.tile.address = address;
    };
    for (const auto& r : ranges) {
        const uint32_t rEnd = r.first + r.count;
        for (auto it = tmemRegions.begin(); it != tmemRegions.end();) {
            if (it->start >= rEnd || it->end <= r.first) {
                ++it;
                continue;
            }
            if (it->start < r.first && it->end > rEnd) {
                // The range lies inside: the region keeps both ends.
                forgetTile(*it);
                TMEMRegion tail = *it;
                tail.start = rEnd;
                it->end = r.first;
                ++it;
                it = tmemRegions.insert(it, tail);
                ++it;
            } else if (it->start < r.first) {
                forgetTile(*it);
                it->end = r.first;
                ++it;
            } else if (it->end > rEnd) {
                forgetTile(*it);
                it->start = rEnd;
                ++it;
            } else {
                it = tmemRegions.erase(it);
            }
        }
    }
}

uint64_t FramebufferManager::allocateTileCopyId(int32_t width, int32_t height) {
    const auto rounded = [](uint32_t v) { return (v + 31) & ~31u; };
    uint64_t largest = 0;
    for (auto& [id, copy] : tileCopies) {
        largest = std::max(largest, id);
        if (copy.frameStamp != generation && rounded(copy.width) == rounded(uint32_t(width)) &&
            rounded(copy.height) == rounded(uint32_t(height))) {
            copy.width = uint32_t(width);
            copy.height = uint32_t(height);
            copy.frameStamp = generation;
            return id;
        }
    }
    TileCopy& copy = tileCopies[largest + 1];
    copy.id = largest + 1;
    copy.width = uint32_t(width);
    copy.height = uint32_t(height);
    copy.frameStamp = generation;
    return copy.id;
}

FramebufferOperation FramebufferManager::makeTileCopyOperation(uint64_t copyId, const FramebufferTile& tile) const {
    FramebufferOperation op;
    op.type = FramebufferOperation::typeTileCopy;
    op.address = tile.address;
    op.id = copyId;
    op.tile = tile;
    return op;
}

FramebufferOperation FramebufferManager::makeReinterpretOperation(
    uint64_t sourceId, uint8_t sourceSiz, uint8_t sourceFmt, uint64_t destinationId, uint8_t destinationSiz,
    uint8_t destinationFmt, uint8_t ulScaleS, uint8_t ulScaleT, const uint32_t texelShift[2],
    const uint32_t texelMask[2], uint64_t tlutHash, uint32_t tlutMode) const {
    FramebufferOperation op;
    op.type = FramebufferOperation::typeReinterpret;
    op.sourceId = sourceId;
    op.sourceSiz = sourceSiz;
    op.sourceFmt = sourceFmt;
    op.destinationId = destinationId;
    op.destinationSiz = destinationSiz;
    op.destinationFmt = destinationFmt;
    op.ulScaleS = ulScaleS;
    op.ulScaleT = ulScaleT;
    for (int i = 0; i < 2; i++) {
        op.texelShift[i] = texelShift[i];
        op.texelMask[i] = texelMask[i];
    }
    op.tlutHash = tlutHash;
    op.tlutMode = tlutMode;
    return op;
}

TileCopy* FramebufferManager::findTileCopy(uint64_t id) {
    const auto it = tileCopies.find(id);
    return it == tileCopies.end() ? nullptr : &it->second;
}

void FramebufferManager::clearTMEMOverlapFlags() {
    for (TMEMRegion& e : tmemRegions) e.overlapped = false;
}

TMEMFramebufferTile FramebufferManager::findTMEMFramebufferTile(uint32_t start, uint32_t end, uint32_t lineWidth,
                                                                uint8_t siz, uint8_t fmt, bool paletteCheck,
                                                                uint32_t paletteIndex) const {
    const auto intersects = [](const TMEMRegion& e, uint32_t a, uint32_t b) { return e.start < b && a < e.end; };
    TMEMFramebufferTile result;
    const TMEMRegion* deciding = nullptr;
    for (const TMEMRegion& e : tmemRegions) {
        if (!result.overlap && e.overlapped && intersects(e, start, end)) result.overlap = true;
        const bool valid = e.tile.left < e.tile.right && e.tile.top < e.tile.bottom;
        if (valid && e.start <= start && end <= e.end) {
            deciding = &e;
            break;
        }
    }
    if (deciding == nullptr) {
        if (!result.overlap && paletteCheck) {
            uint32_t a = 256 + 16 * paletteIndex;
            uint32_t b = a + 16;
            if (siz == 3 && fmt == 0) {
                a = start + 256;
                b = end + 256;
            } else if (siz >= 1) {
                a = 256;
                b = 512;
            }
            for (const TMEMRegion& e : tmemRegions) {
                if (e.overlapped && intersects(e, a, b)) result.overlap = true;
            }
        }
        return result;
    }

    const FramebufferTile& tile = deciding->tile;
    const uint8_t sourceFmt = tile.format & 0x7F;
    bool reinterpret = sourceFmt != fmt;
    if (tile.siz == 2 && siz == 2 && ((sourceFmt == 5 && fmt == 0) || (sourceFmt == 0 && fmt == 5))) {
        reinterpret = false;
    } else if (tile.siz == 1) {
        reinterpret = true;
    }
    uint32_t width = static_cast<uint32_t>(tile.right - tile.left);
    uint32_t line = tile.lineWidth;
    if (tile.lineWidth == lineWidth) {
        if (tile.siz != siz) return {.overlap = result.overlap};
    } else if (siz < tile.siz && (tile.lineWidth << (tile.siz - siz)) == lineWidth) {
        width <<= tile.siz - siz;
        line = lineWidth;
        reinterpret = true;
    } else if (siz > tile.siz && tile.lineWidth == (lineWidth << (siz - tile.siz))) {
        width >>= siz - tile.siz;
        line = lineWidth;
        reinterpret = true;
    } else {
        return {.overlap = result.overlap};
    }
    if (siz == 3 && fmt == 0) {
        bool highHalf = false;
        for (const TMEMRegion& e : tmemRegions) {
            highHalf = highHalf || (e.tileCopyId == deciding->tileCopyId && e.start == deciding->start + 256 &&
                                    e.end == deciding->end + 256);
        }
        if (!highHalf) return {.overlap = result.overlap};
    }
    result.tileCopyId = deciding->tileCopyId;
    result.width = width;
    result.height = static_cast<uint32_t>(tile.bottom - tile.top);
    result.lineWidth = line;
    result.siz = tile.siz;
    result.fmt = sourceFmt;
    result.reinterpret = reinterpret;
    return result;
}

}  // namespace Lumo
