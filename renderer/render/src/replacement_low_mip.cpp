// The replacement map's low-mip textures and its clearing: no GPU work is
// run here, only recorded on the caller's command list.
#include <algorithm>
#include <cstring>

#include "lumo/render/replacement_image.h"
#include "lumo/render/replacement_map.h"
#include "lumo/textures/low_mip_cache.h"

namespace Lumo {

// Low-mip cache.

bool readLowMipCache(prism::RenderDevice* device, prism::RenderCommandList* commandList, const uint8_t* bytes,
                     size_t byteCount, std::unique_ptr<prism::RenderBuffer>& uploadBuffer,
                     std::unordered_map<std::string, LowMipCacheTexture>& lowMipCacheTextures, uint64_t& totalBytes) {
    std::vector<LowMipCacheEntry> entries;
    if (!parseLowMipCache(bytes, byteCount, entries)) return false;
    if (byteCount == 0) return true;
    uploadBuffer = device->createBuffer(prism::RenderBufferDesc::UploadBuffer(byteCount));
    if (uploadBuffer == nullptr) return false;
    void* mapped = uploadBuffer->map();
    if (mapped == nullptr) return false;
    std::memcpy(mapped, bytes, byteCount);
    uploadBuffer->unmap();

    struct Copy {
        prism::RenderTexture* texture;
        uint32_t subresource;
        prism::RenderTextureCopyLocation source;
    };
    std::vector<std::pair<std::string, std::unique_ptr<Texture>>> created;
    std::vector<prism::RenderTextureBarrier> barriers;
    std::vector<Copy> copies;
    uint64_t createdBytes = 0;
    for (const LowMipCacheEntry& entry : entries) {
        if (lowMipCacheTextures.count(entry.relativePath) != 0) continue;
        if (std::any_of(created.begin(), created.end(), [&](const auto& c) { return c.first == entry.relativePath; })) {
            continue;
        }
        auto record = std::make_unique<Texture>();
        record->format = renderFormatFromDXGI(entry.dxgiFormat);
        record->width = entry.width;
        record->height = entry.height;
        record->mipmaps = static_cast<uint32_t>(entry.levels.size());
        record->texture = device->createTexture(prism::RenderTextureDesc::Texture2D(
            entry.width, entry.height, static_cast<uint32_t>(entry.levels.size()), record->format));
        if (record->texture == nullptr) return false;
        const prism::RenderFormatInfo& info = prism::formatInfo(record->format);
        for (size_t i = 0; i < entry.levels.size(); i++) {
            const LowMipCacheLevel& level = entry.levels[i];
            const uint32_t blocksPerRow = (level.rowPitch + info.bytesPerBlock - 1) / info.bytesPerBlock;
            barriers.push_back({record->texture.get(), prism::RenderTextureLayout::COPY_DEST});
            copies.push_back({record->texture.get(), static_cast<uint32_t>(i),
                              prism::RenderTextureCopyLocation::PlacedFootprint(
                                  uploadBuffer.get(), record->format, std::max(1u, entry.width >> i),
                                  std::max(1u, entry.height >> i), 1, info.blockWidth * blocksPerRow, level.offset)});
            record->memorySize += level.size;
        }
        createdBytes += record->memorySize;
        created.emplace_back(entry.relativePath, std::move(record));
    }
    if (!created.empty()) {
        commandList->barriers(prism::RenderBarrierStage::COPY, barriers);
        for (const Copy& copy : copies) {
            commandList->copyTextureRegion(
                prism::RenderTextureCopyLocation::Subresource(copy.texture, copy.subresource), copy.source);
        }
    }
    for (auto& [path, record] : created) lowMipCacheTextures[path] = LowMipCacheTexture{record.release(), false};
    totalBytes += createdBytes;
    return true;
}

void ReplacementMap::clear(std::vector<Texture*>& deletionQueue) {
    for (auto& [key, entry] : loadedTextures) deletionQueue.push_back(entry.texture);
    for (auto& [path, low] : lowMipCacheTextures) deletionQueue.push_back(low.texture);
    loadedTextures.clear();
    textureEntries.clear();
    unusedTextures.clear();
    lowMipCacheTextures.clear();
    directories.clear();
    usedHashVersions.clear();
    pendingStreamChecks.clear();
    usedBytes = 0;
    cachedBytes = 0;
    singleFolder = false;
}

}  // namespace Lumo
