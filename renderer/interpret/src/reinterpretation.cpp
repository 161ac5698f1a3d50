#include "lumo/interpret/reinterpretation.h"

#include <xxhash.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace Lumo {

namespace reinterpretation_detail {

// How the copy is sampled: every texel (step -1), or every k-th from an
// offset when a rectangle steps k texels per pixel.
struct ReinterpretParameters {
    int32_t offset = 0;
    int32_t scale = 1;
    int32_t step = -1;
    uint32_t fixULS = 0;
};

ReinterpretParameters parametersFor(const DrawCallTile& t, const DrawCall& call, bool fixULS) {
    ReinterpretParameters p;
    const uint32_t sourceSiz = t.framebufferFormats[0];
    const uint32_t dsdx = call.rectDsdx;
    const uint32_t k = dsdx >> 10;
    if (t.tile.siz < sourceSiz && (dsdx & 0x3FF) == 0 && dsdx >= 2048 && std::has_single_bit(k) &&
        (t.tile.uls & 3) == 0) {
        const uint32_t uls = t.tile.uls / 4u;
        p.step = -static_cast<int32_t>(k);
        p.offset = static_cast<int32_t>(uls % k);
        if (fixULS && (1u << (sourceSiz - t.tile.siz)) < uls) p.fixULS = 1;
    }
    return p;
}

}  // namespace reinterpretation_detail

uint64_t registerPalette(const ReinterpretContext& context, const TileDescriptor& tile) {
    const uint32_t start = tile.siz == 0 ? 2048u + (tile.palette & 15u) * 128u : 2048u;
    const uint32_t size = tile.siz == 0 ? 256u : 2048u;
    return context.tracker->registerTMEMRegionTexture(context.source, LoadTile{}, context.creationFrame, start, size, 0,
                                                      0, 0);
}

void resolveFramebufferTexture(DrawCallTile& t, const DrawCall& call, FramebufferPair& pair,
                               const ReinterpretContext& context) {
    using namespace reinterpretation_detail;
    if (t.used == 0 || t.framebufferTexture == 0 || t.framebufferTLUT == 0) return;
    const ReinterpretParameters parameters = parametersFor(t, call, context.fixULS);
    const uint64_t palette = t.tlutMode != 0 ? registerPalette(context, t.tile) : 0;

    // The key of the conversion, from one record of its inputs. What the
    // copy is read as (the tile's pixel size and format, and how it reads
    // the palette) belongs to it: one copy read as intensity and as
    // intensity-alpha are two conversions.
    uint8_t record[8 + 8 + 2 + 2 + 4 + sizeof(ReinterpretParameters)] = {};
    std::memcpy(record, &t.textureHash, 8);
    std::memcpy(record + 8, &palette, 8);
    record[16] = t.framebufferFormats[0];
    record[17] = t.framebufferFormats[1];
    record[18] = t.tile.siz;
    record[19] = t.tile.fmt;
    std::memcpy(record + 20, &t.tlutMode, 4);
    std::memcpy(record + 24, &parameters, sizeof(parameters));
    const uint64_t key = XXH3_64bits(record, sizeof(record));

    // Copies are handed out anew every frame, and so are their conversions.
    ReinterpretedTextures& textures = *context.textures;
    FramebufferManager& manager = *context.framebuffers;
    if (textures.generation != manager.currentGeneration()) {
        textures.byKey.clear();
        textures.generation = manager.currentGeneration();
    }
    const auto found = textures.byKey.find(key);
    if (found != textures.byKey.end()) {
        t.textureHash = found->second;
        return;
    }
    const uint64_t destination = manager.allocateTileCopyId(t.framebufferWidth, t.framebufferHeight);
    const uint32_t shift[2] = {static_cast<uint32_t>(parameters.offset), parameters.fixULS};
    const uint32_t mask[2] = {static_cast<uint32_t>(parameters.step), 0xFFFFFFFF};
    pair.operations.push_back(manager.makeReinterpretOperation(
        t.textureHash, t.framebufferFormats[0], t.framebufferFormats[1], destination, t.tile.siz, t.tile.fmt,
        static_cast<uint8_t>(parameters.scale), 1, shift, mask, palette, t.tlutMode));
    textures.byKey[key] = destination;
    t.textureHash = destination;
}

}  // namespace Lumo
