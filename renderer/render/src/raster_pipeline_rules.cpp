// The raster pipelines' fixed-function state derived from a draw's words.
#include <xxhash.h>

#include <cmath>

#include "lumo/render/raster_shader_cache.h"

namespace Lumo {

namespace raster_rules_detail {

constexpr uint32_t depthCompare = 1u << 4;
constexpr uint32_t depthUpdate = 1u << 5;
constexpr uint32_t coverageWrapOrSave = 1u << 8;
constexpr uint32_t depthModeDecal = 3u << 10;
constexpr uint32_t forceBlend = 1u << 14;
constexpr uint32_t cycleCopy = 2;
constexpr uint32_t cycleFill = 3;

uint32_t cycleType(uint32_t otherModeH) { return (otherModeH >> 20) & 3; }

bool depthTestOf(uint32_t otherModeL) {
    return (otherModeL & depthCompare) != 0 && (otherModeL & depthModeDecal) != depthModeDecal;
}

// The first cycle's selectors are at shift 18, the second's at 16: P, A, M, B
// at shift + 12, + 8, + 4, + 0.
bool cycleReadsMemory(uint32_t otherModeL, uint32_t shift) {
    return blenderCycleReadsMemory((otherModeL >> (shift + 12)) & 3, (otherModeL >> (shift + 8)) & 3,
                                   (otherModeL >> (shift + 4)) & 3, (otherModeL >> shift) & 3);
}

}  // namespace raster_rules_detail

uint64_t renderParamsDigest(const RenderParams& params) { return XXH3_64bits(&params, sizeof(RenderParams)); }

bool blenderCycleReadsMemory(uint32_t p, uint32_t a, uint32_t m, uint32_t b) {
    return (p == 1 && a != 3) || (m == 1 && b != 3);
}

bool rasterBlendsWithTarget(uint32_t otherModeL, uint32_t otherModeH) {
    using namespace raster_rules_detail;
    const bool force = (otherModeL & forceBlend) != 0;
    const bool first = cycleReadsMemory(otherModeL, 18);
    switch (cycleType(otherModeH)) {
        case 0: return force ? first : ((otherModeL >> 30) & 3) == 1;
        case 1: return force ? (cycleReadsMemory(otherModeL, 16) || first) : (((otherModeL >> 28) & 3) == 1 || first);
        default: return false;
    }
}

void setRasterPipelineState(const RenderParams& params, RasterPipelineDesc& desc) {
    using namespace raster_rules_detail;
    if (cycleType(params.omH) == cycleCopy) {
        desc.blendWithTarget = false;
        desc.cullFront = false;
        desc.depthTest = false;
        desc.depthWrite = false;
    } else {
        desc.blendWithTarget = rasterBlendsWithTarget(params.omL, params.omH);
        desc.cullFront = (params.flags & RenderFlag::CullFront) != 0;
        desc.depthTest = depthTestOf(params.omL);
        desc.depthWrite = (params.omL & depthUpdate) != 0;
    }
    desc.noDepthClip = (params.flags & RenderFlag::NoNearClip) != 0;
    desc.alphaAccumulate = (params.omL & coverageWrapOrSave) != 0;
    desc.highColor = (params.flags & RenderFlag::HighColor) != 0;
    desc.specConstants.clear();
}

uint32_t packRasterColor(const float color[4]) {
    uint32_t packed = 0;
    for (uint32_t i = 0; i < 4; i++) {
        // Clamped to 0..1; NaN counts as 0.
        const float c = !(color[i] > 0.0f) ? 0.0f : (color[i] > 1.0f ? 1.0f : color[i]);
        packed |= uint32_t(std::lround(c * 255.0f)) << (8 * i);
    }
    return packed;
}

RasterTile rasterTileFrom(const TileDescriptor& tile) {
    return RasterTile{tile.fmt,   tile.siz,    tile.line,   tile.tmem, tile.palette, tile.cms, tile.cmt, tile.masks,
                      tile.maskt, tile.shifts, tile.shiftt, tile.uls,  tile.ult,     tile.lrs, tile.lrt, 0};
}

uint32_t ubershaderVariant(uint32_t otherModeL, uint32_t otherModeH) {
    using namespace raster_rules_detail;
    const bool copy = cycleType(otherModeH) == cycleCopy;
    const bool depthTest = !copy && depthTestOf(otherModeL);
    const bool depthWrite = !copy && (otherModeL & depthUpdate) != 0;
    const bool alphaAccumulate = (otherModeL & coverageWrapOrSave) != 0;
    return (depthTest ? 1 : 0) + (depthWrite ? 2 : 0) + (alphaAccumulate ? 4 : 0);
}

uint32_t RasterShaderCache::compileThreadsFor(uint32_t hardwareThreads) {
    const uint32_t n = hardwareThreads == 0 ? 1 : hardwareThreads;
    return n / 2 > 1 ? n / 2 : 1;
}

uint32_t RasterShaderCache::pipelineThreadsFor(uint32_t hardwareThreads) {
    const int64_t n = hardwareThreads == 0 ? 1 : hardwareThreads;
    return n - 2 > 1 ? uint32_t(n - 2) : 1;
}

}  // namespace Lumo
