// One texture of the texture cache: a texture decoded from texture memory, or
// a replacement image from a texture pack. Owned by the texture map or the
// replacement map, freed only at the cache's last unlock.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "lumo/render/workload.h"
#include "lumo/textures/replacement_database.h"
#include "prism/prism.h"

namespace Lumo {

// The rasteriser's tile descriptor as a texture load used it.
using LoadTile = TileDescriptor;

struct Texture {
    uint64_t creationFrame = 0;
    std::unique_ptr<prism::RenderTexture> texture;  // what draws sample
    std::unique_ptr<prism::RenderTexture> tmem;     // raw TMEM bytes, R8_UINT
    prism::RenderFormat format = prism::RenderFormat::UNKNOWN;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t tlut = 0;
    LoadTile loadTile;
    uint32_t mipmaps = 0;
    uint64_t memorySize = 0;  // staging bytes a replacement needed
    std::vector<uint8_t> bytesTMEM;
    bool decodeTMEM = false;

    // Record the upload of a DDS file image (all its mip levels) or of 8-bit
    // RGBA rows. The caller submits the list and keeps `uploadBuffer` alive
    // until the list has run. False when the file or the texture is refused.
    bool setDDS(prism::RenderDevice* device, prism::RenderCommandList* commandList, std::span<const uint8_t> bytes,
                std::unique_ptr<prism::RenderBuffer>& uploadBuffer);
    bool setRGBA32(prism::RenderDevice* device, prism::RenderCommandList* commandList, const uint8_t* pixels,
                   uint32_t width, uint32_t height, uint32_t rowBytes,
                   std::unique_ptr<prism::RenderBuffer>& uploadBuffer);
};

}  // namespace Lumo
