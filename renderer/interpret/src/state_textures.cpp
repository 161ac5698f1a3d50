// Texture resolution at full sync: texture memory is rebuilt in call order
// from the loads recorded while the lists ran, and every tile record a call
// samples is given the texture it shows: one decoded from texture memory,
// one read from RDRAM when the tile reaches past texture memory, or a
// replacement the two-dimensional handlers chose.
#include <xxhash.h>

#include <algorithm>

#include "lumo/app/configurations.h"
#include "lumo/interpret/reinterpretation.h"
#include "lumo/interpret/state.h"
#include "lumo/render/texture_cache.h"

namespace Lumo {

namespace state_textures_detail {

constexpr uint32_t rdramBytes = 0x800000;
// The most bytes a texture read from RDRAM takes.
constexpr uint32_t rdramTextureBytes = 4096;

// Marks a cached texture as used in this frame, so that eviction keeps it.
void markUsed(TextureCache* cache, uint64_t hash, uint64_t frame) {
    if (cache == nullptr || hash == 0) return;
    TextureUse use;
    cache->useTexture(hash, frame, use);
}

}  // namespace state_textures_detail

TextureLoadSource State::textureLoadSource() const {
    TextureLoadSource source;
    source.rdram = rdram;
    source.rdramSize = state_textures_detail::rdramBytes;
    source.tmem = rdp->tmem.data();
    source.loadOperations = rdp->loadOperationsByTMEM.data();
    source.textureCache = references.textureCache;
    source.dumpPath = textureDumpPath;
    return source;
}

void State::replayLoads(Workload& w, uint32_t pairIndex, uint32_t& loadCursor, uint32_t& tileCursor) {
    FramebufferPair& pair = w.fbPairs[pairIndex];
    ReinterpretContext context;
    context.tracker = &textureLoadTracker;
    context.source = textureLoadSource();
    context.creationFrame = workloadId;
    context.framebuffers = &framebufferManager;
    context.textures = &reinterpretedTextures;
    context.fixULS = references.enhancementConfig != nullptr && references.enhancementConfig->reinterpretationFixULS;
    const uint32_t loadCount = static_cast<uint32_t>(w.loadOperations.size());
    const uint32_t tileCount = static_cast<uint32_t>(w.drawCallTiles.size());
    for (uint32_t j = 0; j < pair.projectionCount; j++) {
        for (DrawCall& call : pair.projections[j].drawCalls) {
            const uint32_t loadEnd = std::min(call.loadIndex + call.loadCount, loadCount);
            for (; loadCursor < loadEnd; loadCursor++) rdp->replayLoad(w.loadOperations[loadCursor]);
            const uint32_t tileEnd = std::min(call.tileIndex + call.tileCount, tileCount);
            for (; tileCursor < tileEnd; tileCursor++) {
                DrawCallTile& t = w.drawCallTiles[tileCursor];
                resolveTileTexture(w, tileCursor);
                resolveFramebufferTexture(t, call, pair, context);
                if (t.used != 0 && t.framebufferTexture == 0) {
                    state_textures_detail::markUsed(references.textureCache, t.textureHash, workloadId);
                }
            }
        }
    }
    // The palettes the pair's conversions read.
    for (const FramebufferOperation& op : pair.operations) {
        if (op.type == FramebufferOperation::typeReinterpret) {
            state_textures_detail::markUsed(references.textureCache, op.tlutHash, workloadId);
        }
    }
}

uint64_t State::hashRDRAMTexture(const DrawCallTile& t, std::vector<uint8_t>& bytes) const {
    using namespace state_textures_detail;
    // The load that filled the tile's texture memory names the RDRAM image.
    const LoadOperation& load = rdp->loadOperationsByTMEM[t.tile.tmem & 511];
    const uint32_t imageRowBytes = (static_cast<uint32_t>(load.texture.width) << load.texture.siz) >> 1;
    const uint32_t start =
        load.texture.address + (load.ult >> 2) * imageRowBytes + (((load.uls >> 2) << load.texture.siz) >> 1);
    const uint32_t wanted = std::min<uint32_t>(rdramTextureBytes, uint32_t(t.tile.line) * 8u * t.sampleHeight);
    const uint32_t first = std::min(start, rdramBytes);
    const uint32_t end = std::min(first + wanted, rdramBytes);
    // RDRAM holds the console's words in host order: bytes cross reversed
    // within each word.
    bytes.resize(end - first);
    for (uint32_t i = first; i < end; i++) bytes[i - first] = rdram[i ^ 3];
    return XXH3_64bits(bytes.data(), bytes.size());
}

void State::resolveTileTexture(Workload& w, uint32_t tileIndex) {
    DrawCallTile& t = w.drawCallTiles[tileIndex];
    if (t.used == 0 || t.framebufferTexture != 0) return;
    TextureCache* cache = references.textureCache;
    const TextureLoadSource source = textureLoadSource();
    // A tile that sampled a framebuffer copy until full sync found the copy
    // too small still holds the copy's id: it samples TMEM like any other.
    const bool droppedCopy = t.framebufferWidth != 0;
    if (t.textureHash != 0 && !droppedCopy) {
        // A replacement chosen by the background or object handlers.
        textureLoadTracker.registerKnownHash(source, workloadId, t.sampleWidth, t.sampleHeight, t.textureHash);
        return;
    }
    if (t.exceedsTMEM != 0) {
        std::vector<uint8_t> bytes;
        t.textureHash = hashRDRAMTexture(t, bytes);
        if (textureLoadTracker.registeredHashes.insert(t.textureHash).second && cache != nullptr) {
            cache->queueGPUUploadTMEM(t.textureHash, workloadId, bytes.data(), bytes.size(), t.sampleWidth,
                                      t.sampleHeight, t.tlutMode, t.tile, true);
        }
        return;
    }
    t.textureHash =
        textureLoadTracker.registerTileTexture(source, t.tile, workloadId, t.sampleWidth, t.sampleHeight, t.tlutMode);
}

}  // namespace Lumo
