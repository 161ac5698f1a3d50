// Replacement images into GPU textures: the staging buffer is filled here and
// the copies are recorded on the caller's command list.
#include <cstring>

#include "lumo/render/replacement_image.h"
#include "lumo/render/texture_cache.h"

namespace Lumo {

namespace {

uint64_t alignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

}  // namespace

bool Texture::setRGBA32(prism::RenderDevice* device, prism::RenderCommandList* commandList, const uint8_t* pixels,
                        uint32_t imageWidth, uint32_t imageHeight, uint32_t rowBytes,
                        std::unique_ptr<prism::RenderBuffer>& uploadBuffer) {
    format = prism::RenderFormat::R8G8B8A8_UNORM;
    width = imageWidth;
    height = imageHeight;
    mipmaps = 1;
    texture = device->createTexture(prism::RenderTextureDesc::Texture2D(width, height, 1, format));
    if (texture == nullptr) return false;
    const uint64_t pitch = alignUp(rowBytes, 256);
    memorySize = uint64_t(height) * pitch;
    uploadBuffer = device->createBuffer(prism::RenderBufferDesc::UploadBuffer(memorySize));
    if (uploadBuffer == nullptr) return false;
    auto* staging = static_cast<uint8_t*>(uploadBuffer->map());
    if (staging == nullptr) return false;
    if (pitch == rowBytes) {
        std::memcpy(staging, pixels, memorySize);
    } else {
        for (uint32_t r = 0; r < height; r++)
            std::memcpy(staging + r * pitch, pixels + uint64_t(r) * rowBytes, rowBytes);
    }
    uploadBuffer->unmap();
    commandList->barriers(prism::RenderBarrierStage::COPY,
                          prism::RenderTextureBarrier{texture.get(), prism::RenderTextureLayout::COPY_DEST});
    commandList->copyTextureRegion(prism::RenderTextureCopyLocation::Subresource(texture.get(), 0),
                                   prism::RenderTextureCopyLocation::PlacedFootprint(uploadBuffer.get(), format, width,
                                                                                     height, 1, uint32_t(pitch / 4)));
    return true;
}

bool Texture::setDDS(prism::RenderDevice* device, prism::RenderCommandList* commandList, std::span<const uint8_t> bytes,
                     std::unique_ptr<prism::RenderBuffer>& uploadBuffer) {
    DDSDescription description;
    if (!decodeDDSHeader(bytes, description)) return false;
    const DDSStagingLayout layout = ddsStagingLayout(description);
    // Cube maps have no texture dimension, and the kit refuses formats it
    // does not have: no texture can be made of either.
    prism::RenderTextureDimension dimension = prism::RenderTextureDimension::UNKNOWN;
    switch (description.type) {
        case DDSType::Texture1D: dimension = prism::RenderTextureDimension::TEXTURE_1D; break;
        case DDSType::Texture2D: dimension = prism::RenderTextureDimension::TEXTURE_2D; break;
        case DDSType::Texture3D: dimension = prism::RenderTextureDimension::TEXTURE_3D; break;
        case DDSType::CubeMap: break;
    }
    if (dimension == prism::RenderTextureDimension::UNKNOWN || layout.format == prism::RenderFormat::UNKNOWN) {
        return false;
    }
    const uint32_t bytesPerBlock = prism::formatBytesPerBlock(layout.format);
    if (bytesPerBlock == 0) return false;

    prism::RenderTextureDesc desc;
    desc.dimension = dimension;
    desc.width = layout.width;
    desc.height = layout.height;
    desc.depth = 1;
    desc.mipLevels = description.mipCount;
    desc.arraySize = 1;
    desc.format = layout.format;
    // The file must hold every level before anything is allocated: a header
    // alone cannot ask for a staging buffer larger than its file allows.
    if (!ddsFileHoldsLevels(description, layout, bytes.size())) return false;
    std::vector<uint8_t> staging(layout.size);
    if (!fillDDSStaging(description, layout, bytes, staging.data())) return false;

    texture = device->createTexture(desc);
    if (texture == nullptr) return false;
    format = layout.format;
    width = layout.width;
    height = layout.height;
    mipmaps = description.mipCount;
    memorySize = layout.size;
    uploadBuffer = device->createBuffer(prism::RenderBufferDesc::UploadBuffer(layout.size));
    if (uploadBuffer == nullptr) return false;
    void* mapped = uploadBuffer->map();
    if (mapped == nullptr) return false;
    std::memcpy(mapped, staging.data(), staging.size());
    uploadBuffer->unmap();

    commandList->barriers(prism::RenderBarrierStage::COPY,
                          prism::RenderTextureBarrier{texture.get(), prism::RenderTextureLayout::COPY_DEST});
    for (uint32_t i = 0; i < layout.levels.size(); i++) {
        const DDSLevel& level = layout.levels[i];
        const uint32_t rowWidth = layout.blockWidth * ((level.pitch + bytesPerBlock - 1) / bytesPerBlock);
        commandList->copyTextureRegion(
            prism::RenderTextureCopyLocation::Subresource(texture.get(), i),
            prism::RenderTextureCopyLocation::PlacedFootprint(uploadBuffer.get(), format, level.width, level.height, 1,
                                                              rowWidth, level.offset));
    }
    return true;
}

Texture* TextureCache::loadTextureFromBytes(prism::RenderDevice* device, prism::RenderCommandList* commandList,
                                            std::span<const uint8_t> bytes,
                                            std::unique_ptr<prism::RenderBuffer>& uploadBuffer) {
    if (bytes.size() < 4) return nullptr;
    auto texture = std::make_unique<Texture>();
    if (std::memcmp(bytes.data(), "DDS ", 4) == 0) {
        if (!texture->setDDS(device, commandList, bytes, uploadBuffer)) return nullptr;
        return texture.release();
    }
    if (std::memcmp(bytes.data(), "\x89PNG", 4) == 0) {
        std::vector<uint8_t> pixels;
        uint32_t w = 0, h = 0;
        if (!decodePNG(bytes, pixels, w, h)) return nullptr;
        if (!texture->setRGBA32(device, commandList, pixels.data(), w, h, w * 4, uploadBuffer)) return nullptr;
        return texture.release();
    }
    return nullptr;
}

}  // namespace Lumo
