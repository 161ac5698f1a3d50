#include "lumo/render/render_target_manager.h"

#include <xxhash.h>

#include <algorithm>

namespace Lumo {

prism::RenderMultisampling makeMultisampling(uint32_t sampleCount, bool sampleLocationsSupported) {
    // Positions in eighths of a pixel from the upper-left corner (the unit of
    // prism::RenderSampleLocation).
    static constexpr prism::RenderSampleLocation two[] = {{2, 2}, {6, 6}};
    static constexpr prism::RenderSampleLocation four[] = {{3, 1}, {7, 3}, {1, 5}, {5, 7}};
    static constexpr prism::RenderSampleLocation eight[] = {{4, 2}, {3, 5}, {6, 4}, {2, 1},
                                                            {1, 6}, {0, 3}, {5, 7}, {7, 0}};
    prism::RenderMultisampling m;
    if (!sampleLocationsSupported) return m;
    m.sampleCount = sampleCount;
    if (sampleCount < 2) return m;
    const prism::RenderSampleLocation* positions = nullptr;
    uint32_t count = 0;
    if (sampleCount == 2) {
        positions = two;
        count = 2;
    } else if (sampleCount == 4) {
        positions = four;
        count = 4;
    } else if (sampleCount == 8) {
        positions = eight;
        count = 8;
    }
    for (uint32_t i = 0; i < count; i++) m.sampleLocations[i] = positions[i];
    m.sampleLocationsEnabled = true;
    return m;
}

RenderTarget& RenderTargetManager::get(const RenderTargetKey& key, bool bypassOverrides) {
    const uint64_t h = key.hash();
    if (!bypassOverrides) {
        const auto it = overrides.find(h);
        if (it != overrides.end()) return *it->second;
    }
    std::unique_ptr<RenderTarget>& slot = targets[h];
    if (slot == nullptr) slot = std::make_unique<RenderTarget>(key.address, key.usage, multisampling, usesHDR);
    return *slot;
}

RenderTarget* RenderTargetManager::find(const RenderTargetKey& key) {
    const auto it = targets.find(key.hash());
    return it == targets.end() ? nullptr : it->second.get();
}

void RenderTargetManager::setOverride(const RenderTargetKey& key, RenderTarget* target) {
    overrides[key.hash()] = target;
}

void RenderTargetManager::removeOverride(const RenderTargetKey& key) { overrides.erase(key.hash()); }

RenderFramebufferStorage& RenderFramebufferManager::get(const RenderFramebufferKey& key, RenderTarget* colorTarget,
                                                        RenderTarget* depthTarget) {
    RenderFramebufferStorage& storage = storages[XXH3_64bits(&key, sizeof(key))];
    if (storage.colorTarget != nullptr || storage.depthTarget != nullptr) return storage;
    storage.key = key;
    storage.colorTarget = colorTarget;
    storage.depthTarget = depthTarget;
    storage.colorRevision = colorTarget != nullptr ? colorTarget->textureRevision : 0;
    storage.depthRevision = depthTarget != nullptr ? depthTarget->textureRevision : 0;
    prism::RenderFramebufferDesc desc;
    if (colorTarget != nullptr) desc.colorAttachments.push_back(colorTarget->texture.get());
    if (depthTarget != nullptr) desc.depthAttachment = depthTarget->texture.get();
    storage.framebuffer = device->createFramebuffer(desc);
    if (depthTarget != nullptr) {
        desc.depthAttachmentReadOnly = true;
        storage.readOnlyDepthFramebuffer = device->createFramebuffer(desc);
    }
    return storage;
}

void RenderFramebufferManager::destroyAllWithTarget(const RenderTarget* target) {
    std::erase_if(storages, [target](const auto& entry) {
        return entry.second.colorTarget == target || entry.second.depthTarget == target;
    });
}

}  // namespace Lumo
