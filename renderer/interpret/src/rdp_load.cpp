// Texture-memory loads. A load is recorded with the tile and texture image in
// force and copied into TMEM only when the workload's loads are replayed; at
// command time only the framebuffer checks run. The copies give TMEM the
// hardware's layout: 64-bit lines in the console's byte order, the odd-line
// swap of 32-bit halves, RGBA32 split across the two halves, and palette
// entries repeated four times.
#include <xxhash.h>

#include <cstdarg>
#include <cstdio>
#include <memory>

#include "lumo/app/user_configuration.h"
#include "lumo/interpret/rdp.h"
#include "lumo/interpret/state.h"
#include "lumo/render/texture_cache.h"

namespace Lumo {

namespace rdp_load_detail {
struct Layout {
    uint32_t rowBytes;  // bytes of one RDRAM row of the texture image
    bool split;         // RGBA32: red and green below 0x800, blue and alpha above
    uint32_t byteMask;  // TMEM byte addresses wrap here
    uint32_t wordMask;  // the same in 64-bit words
};

Layout layoutOf(const TileDescriptor& tile, const TextureImage& texture) {
    const bool split = tile.siz == 3 && tile.fmt == 0;
    return {(static_cast<uint32_t>(texture.width) << texture.siz) >> 1, split, split ? 0x7FFu : 0xFFFu,
            split ? 255u : 511u};
}

// The RDRAM byte at a guest address.
inline uint8_t rdramByte(const uint8_t* rdram, uint32_t address) { return rdram[address ^ 3]; }

// One 64-bit word from RDRAM into TMEM at t (swap s applied).
void copyWord(uint8_t* tmem, const uint8_t* rdram, uint32_t source, uint32_t t, uint32_t s, bool split) {
    if (!split) {
        for (uint32_t k = 0; k < 8; k++) tmem[(t + k) ^ s] = rdramByte(rdram, source + k);
        return;
    }
    static constexpr uint32_t low[4] = {0, 1, 4, 5};
    static constexpr uint32_t high[4] = {2, 3, 6, 7};
    for (uint32_t k = 0; k < 4; k++) {
        tmem[(t + k) ^ s] = rdramByte(rdram, source + low[k]);
        tmem[((t + k) ^ s) | 0x800] = rdramByte(rdram, source + high[k]);
    }
}

std::string format(const char* fmt, ...) {
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);
    return buffer;
}

// Rows of a wrapping load that later rows would overwrite are skipped.
struct SkipResult {
    int32_t rows;
    uint32_t t;
    uint32_t source;
    uint32_t s;
};
SkipResult skipOverwrittenRows(int32_t rows, uint32_t t, uint32_t source, uint32_t stride, uint32_t rowWidth,
                               const Layout& l) {
    SkipResult r{rows, t, source, 0};
    if (stride == 0 || stride < rowWidth) return r;
    const int32_t distinct = static_cast<int32_t>((stride + (l.split ? 2047u : 4095u)) / stride);
    if (rows <= distinct) return r;
    const uint32_t skipped = static_cast<uint32_t>(rows - distinct);
    r.t = (t + skipped * stride) & l.byteMask;
    r.source = source + skipped * l.rowBytes;
    r.s = (skipped & 1) != 0 ? 4 : 0;
    r.rows = distinct;
    return r;
}

// Copies the rows of a load tile or TLUT: each row at the line stride, the
// swap alternating from row to row.
template <typename CopyRow>
void copyRows(int32_t rows, uint32_t t, uint32_t source, uint32_t stride, uint32_t rowWidth, const Layout& l,
              CopyRow copyRow) {
    const SkipResult r = skipOverwrittenRows(rows, t, source, stride, rowWidth, l);
    uint32_t rowStart = r.t;
    uint32_t rowSource = r.source;
    uint32_t s = r.s;
    for (int32_t row = 0; row < r.rows; row++) {
        copyRow(rowStart, rowSource, s);
        rowStart = (rowStart + stride) & l.byteMask;
        rowSource += l.rowBytes;
        s ^= 4;
    }
}
}  // namespace rdp_load_detail

void RDP::runLoadChecks(uint32_t tmemWord, uint32_t tmemWords, uint32_t tmemMask, uint32_t start, uint32_t end,
                        int32_t lineWidth, int32_t rowCount, bool split, bool recordCopy) {
    checkLoadAgainstPair(start, end);
    state->framebufferManager.eraseTMEMRange(tmemWord, tmemWords, tmemMask);
    trackFramebufferLoad(tmemWord, tmemWords, tmemMask, start, end, lineWidth, rowCount, split, recordCopy);
}

void RDP::executeLoadBlock(const TileDescriptor& tile, const TextureImage& texture, bool checkOnly) {
    using namespace rdp_load_detail;
    const Layout l = layoutOf(tile, texture);
    uint32_t source = texture.address + tile.ult * l.rowBytes + ((static_cast<uint32_t>(tile.uls) << texture.siz) >> 1);
    const uint32_t words = ((static_cast<uint32_t>(tile.lrs) - tile.uls) >> (4 - tile.siz)) + 1;
    if (checkOnly) {
        const uint32_t end = source + words * 8;
        const uint32_t tmemWords = (words << (l.split ? 2 : 3)) >> 3;
        runLoadChecks(tile.tmem, tmemWords, l.wordMask, source, end, 0, 0, l.split, true);
        return;
    }
    const uint32_t dxt = tile.lrt;
    uint32_t t = (tile.tmem * 8u) & l.byteMask;
    uint32_t s = 0;
    uint32_t a = 0;
    for (uint32_t w = 0; w < words; w++, source += 8) {
        copyWord(tmem.data(), state->rdram, source, t, s, l.split);
        a += dxt;
        while (a >= 2048) {
            a -= 2048;
            s ^= 4;
            t += tile.line * 8u;
        }
        t = (t + (l.split ? 4 : 8)) & l.byteMask;
    }
}

void RDP::executeLoadTile(const TileDescriptor& tile, const TextureImage& texture, bool checkOnly) {
    using namespace rdp_load_detail;
    const Layout l = layoutOf(tile, texture);
    const uint32_t uls = tile.uls / 4, ult = tile.ult / 4;
    const int32_t wordsPerRow =
        ((static_cast<int32_t>(tile.lrs / 4) - static_cast<int32_t>(uls)) >> (4 - tile.siz)) + 1;
    const int32_t rows = static_cast<int32_t>(tile.lrt / 4) - static_cast<int32_t>(ult) + 1;
    const uint32_t stride = tile.line * 8u;
    const uint32_t source = texture.address + ult * l.rowBytes + ((uls << texture.siz) >> 1);
    if (rows <= 0 || wordsPerRow <= 0) return;  // a negative count reads and copies nothing
    if (checkOnly) {
        const uint32_t end = source + static_cast<uint32_t>(rows - 1) * l.rowBytes + wordsPerRow * 8u;
        const uint32_t tmemWords =
            ((static_cast<uint32_t>(wordsPerRow) << (l.split ? 2 : 3)) + static_cast<uint32_t>(rows - 1) * stride) >> 3;
        runLoadChecks(tile.tmem, tmemWords, l.wordMask, source, end,
                      static_cast<int32_t>(tile.line) << (4 - tile.siz + (l.split ? 1 : 0)), rows, l.split, true);
        return;
    }
    const uint32_t wordBytes = l.split ? 4 : 8;
    copyRows(rows, (tile.tmem * 8u) & l.byteMask, source, stride, static_cast<uint32_t>(wordsPerRow) * wordBytes, l,
             [&](uint32_t t, uint32_t rowSource, uint32_t s) {
                 for (int32_t w = 0; w < wordsPerRow; w++) {
                     copyWord(tmem.data(), state->rdram, rowSource + static_cast<uint32_t>(w) * 8u, t, s, l.split);
                     t = (t + wordBytes) & l.byteMask;
                 }
             });
}

void RDP::executeLoadTLUT(const TileDescriptor& tile, const TextureImage& texture, bool checkOnly) {
    using namespace rdp_load_detail;
    const Layout l = layoutOf(tile, texture);
    const uint32_t uls = tile.uls / 4, ult = tile.ult / 4;
    const int32_t entries = static_cast<int32_t>(tile.lrs / 4) - static_cast<int32_t>(uls) + 1;
    const int32_t rows = static_cast<int32_t>(tile.lrt / 4) - static_cast<int32_t>(ult) + 1;
    const uint32_t stride = tile.line * 32u;
    const uint32_t source = texture.address + ult * l.rowBytes + ((uls << texture.siz) >> 1);
    if (rows <= 0 || entries <= 0) return;  // a negative count reads and copies nothing
    if (checkOnly) {
        const uint32_t end = source + static_cast<uint32_t>(rows - 1) * l.rowBytes + entries * 8u;
        const uint32_t tmemWords =
            ((static_cast<uint32_t>(entries) << (l.split ? 0 : 1)) + static_cast<uint32_t>(rows - 1) * stride) >> 3;
        runLoadChecks(tile.tmem, tmemWords, l.wordMask, source, end, 0, rows, l.split, false);
        return;
    }
    const uint32_t entryBytes = l.split ? 4 : 8;
    copyRows(rows, (tile.tmem * 8u) & l.byteMask, source, stride, static_cast<uint32_t>(entries) * entryBytes, l,
             [&](uint32_t t, uint32_t rowSource, uint32_t s) {
                 for (int32_t e = 0; e < entries; e++) {
                     const uint8_t hi = rdramByte(state->rdram, rowSource + static_cast<uint32_t>(e) * 2);
                     const uint8_t lo = rdramByte(state->rdram, rowSource + static_cast<uint32_t>(e) * 2 + 1);
                     // Non-split: the entry four times in the word; split: twice
                     // in each half.
                     for (uint32_t k = 0; k < entryBytes; k += 2) {
                         tmem[(t + k) ^ s] = hi;
                         tmem[(t + k + 1) ^ s] = lo;
                         if (l.split) {
                             tmem[((t + k) ^ s) | 0x800] = hi;
                             tmem[((t + k + 1) ^ s) | 0x800] = lo;
                         }
                     }
                     t = (t + entryBytes) & l.byteMask;
                 }
             });
}

namespace rdp_load_detail {
const char* const loadNames[3] = {"RDP::loadTile", "RDP::loadBlock", "RDP::loadTLUT"};
}

void RDP::loadBlock(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t dxt) {
    setTileSizeOnly(tile, uls, ult, lrs, dxt);
    if (uls > lrs || lrs >= 2048) return;
    recordLoad(LoadOperation::Block, tile, uls, ult, lrs, dxt);
}

void RDP::loadTile(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    setTileSizeOnly(tile, uls, ult, lrs, lrt);
    if (uls > lrs) return;
    recordLoad(LoadOperation::Tile, tile, uls, ult, lrs, lrt);
}

void RDP::loadTLUT(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    setTileSizeOnly(tile, uls, ult, lrs, lrt);
    recordLoad(LoadOperation::TLUT, tile, uls, ult, lrs, lrt);
}

void RDP::setTileSizeOnly(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    TileDescriptor& d = tiles[tile & 7];
    d.uls = uls;
    d.ult = ult;
    d.lrs = lrs;
    d.lrt = lrt;
}

void RDP::recordLoad(uint32_t type, uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    using rdp_load_detail::format;
    const TileDescriptor& d = tiles[tile & 7];
    Workload& workload = state->currentWorkload();
    const uint32_t number = static_cast<uint32_t>(workload.loadOperations.size());
    const UserConfiguration* user = state->references.userConfig;
    if (user != nullptr && user->developerMode) {
        const auto message = [&](std::string text) {
            WorkloadMessage m;
            m.kind = 0;
            m.text = std::move(text);
            m.indices[0] = number;
            workload.addMessage(m);
        };
        if (type != LoadOperation::TLUT && textureImage.siz != d.siz) {
            message(
                format("Load Operation #%u: %s called with texture image siz %u and tile descriptor #%u with siz "
                       "%u. Pixel size mismatch might not work correctly.",
                       number, rdp_load_detail::loadNames[type], textureImage.siz, tile & 7u, d.siz));
        }
        if (type == LoadOperation::TLUT && textureImage.siz != 2) {
            message(
                format("Load Operation #%u: RDP::loadTLUT called with incorrect texture image siz %u. Loading "
                       "TLUTs that don't use 16-bit formats might not work correctly.",
                       number, textureImage.siz));
        }
        if (type == LoadOperation::TLUT && d.siz != 0) {
            message(
                format("Load Operation #%u: RDP::loadTLUT called with incorrect tile descriptor #%u with siz %u. "
                       "Loading TLUTs that don't use 4-bit formats as their tile size might not work correctly.",
                       number, tile & 7u, d.siz));
        }
    }
    switch (type) {
        case LoadOperation::Block: executeLoadBlock(d, textureImage, true); break;
        case LoadOperation::Tile: executeLoadTile(d, textureImage, true); break;
        default: executeLoadTLUT(d, textureImage, true); break;
    }
    LoadOperation op;
    op.type = type;
    op.tile = d;
    op.texture = textureImage;
    op.tileIndex = tile & 7;
    op.uls = uls;
    op.ult = ult;
    op.lrs = lrs;
    op.lrt = lrt;
    workload.loadOperations.push_back(op);
    state->markChanged(State::flagTexture);
}

void RDP::replayLoad(const LoadOperation& operation) {
    loadOperationsByTMEM[operation.tile.tmem & 511] = operation;
    switch (operation.type) {
        case LoadOperation::Block: executeLoadBlock(operation.tile, operation.texture, false); break;
        case LoadOperation::Tile: executeLoadTile(operation.tile, operation.texture, false); break;
        default: executeLoadTLUT(operation.tile, operation.texture, false); break;
    }
}

namespace rdp_load_detail {
struct HashStateDeleter {
    void operator()(XXH3_state_t* s) const { XXH3_freeState(s); }
};
}  // namespace rdp_load_detail

bool RDP::hashTextureRegion(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt, uint8_t a, uint8_t b,
                            uint16_t c, uint16_t d, uint64_t& hash) {
    if (uls > lrs) return false;
    const TileDescriptor& desc = tiles[tile & 7];
    const uint32_t rowBytes = (static_cast<uint32_t>(textureImage.width) << textureImage.siz) >> 1;
    const int32_t rows = static_cast<int32_t>(lrt / 4) - static_cast<int32_t>(ult / 4);
    const uint32_t start = textureImage.address + (ult / 4u) * rowBytes + (((uls / 4u) << textureImage.siz) >> 1);
    const uint32_t lastRow = ((static_cast<uint32_t>(lrs / 4 - uls / 4) >> (4 - desc.siz)) + 1) * 8;
    std::unique_ptr<XXH3_state_t, rdp_load_detail::HashStateDeleter> h(XXH3_createState());
    XXH3_64bits_reset(h.get());
    if (rows >= 0) XXH3_64bits_update(h.get(), state->rdram + start, static_cast<uint32_t>(rows) * rowBytes + lastRow);
    XXH3_64bits_update(h.get(), &a, 1);
    XXH3_64bits_update(h.get(), &b, 1);
    XXH3_64bits_update(h.get(), &c, 2);
    XXH3_64bits_update(h.get(), &d, 2);
    hash = XXH3_64bits_digest(h.get());
    return state->references.textureCache != nullptr && state->references.textureCache->hasReplacement(hash);
}

}  // namespace Lumo
