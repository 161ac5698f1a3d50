// Framebuffer textures read in another pixel size or format, or through a
// palette: the tile samples a copy of the framebuffer converted into its own
// format. One conversion is made per framebuffer copy, palette, pair of
// formats and sampling parameters in a frame, and shared by every tile that
// asks for the same.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "lumo/render/framebuffer_manager.h"
#include "lumo/render/texture_load_tracker.h"
#include "lumo/render/workload.h"

namespace Lumo {

// The conversions made in the frame of the framebuffer manager's generation.
struct ReinterpretedTextures {
    std::unordered_map<uint64_t, uint64_t> byKey;  // conversion key -> texture
    uint64_t generation = 0;
};

struct ReinterpretContext {
    // Palettes are textures of the cache, registered through the tracker.
    TextureLoadTracker* tracker = nullptr;
    TextureLoadSource source;
    uint64_t creationFrame = 0;
    FramebufferManager* framebuffers = nullptr;
    ReinterpretedTextures* textures = nullptr;
    bool fixULS = false;  // the enhancement "Reinterpretation Fix ULS"
};

// The palette a tile reads from the upper half of TMEM, as its texture:
// its own 256 bytes for 4-bit tiles, all 2048 for 8-bit ones.
uint64_t registerPalette(const ReinterpretContext& context, const TileDescriptor& tile);

// For a tile sampling a framebuffer copy that needs converting: its texture
// becomes the converted copy, made (with an operation appended to the
// pair's list) the first time in the frame.
void resolveFramebufferTexture(DrawCallTile& tile, const DrawCall& call, FramebufferPair& pair,
                               const ReinterpretContext& context);

}  // namespace Lumo
