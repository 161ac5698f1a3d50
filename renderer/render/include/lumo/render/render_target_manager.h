// The owner of the render targets, keyed by the hash of their
// RenderTargetKey, with a second table through which a key can be made to
// point at another target for a while; and the cache of GPU framebuffers for
// (colour target, depth target) pairs.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "lumo/render/render_target.h"
#include "prism/types.h"

namespace Lumo {

// The multisampling description for a sample count: custom sample positions
// when the device can program them, else a single sample.
prism::RenderMultisampling makeMultisampling(uint32_t sampleCount, bool sampleLocationsSupported);

class RenderTargetManager {
public:
    // The target for the key: an override unless bypassing, else the owned
    // target, made without images on a miss.
    RenderTarget& get(const RenderTargetKey& key, bool bypassOverrides = false);
    // The owned target for the key, or null (nothing is made).
    RenderTarget* find(const RenderTargetKey& key);
    // Makes get return `target` for the key; the target stays its owner's.
    void setOverride(const RenderTargetKey& key, RenderTarget* target);
    void removeOverride(const RenderTargetKey& key);
    // Drops every owned target (before setMultisampling).
    void destroyAll() { targets.clear(); }
    void setMultisampling(const prism::RenderMultisampling& description) { multisampling = description; }
    void setUsesHDR(bool enabled) { usesHDR = enabled; }

    std::unordered_map<uint64_t, std::unique_ptr<RenderTarget>> targets;
    std::unordered_map<uint64_t, RenderTarget*> overrides;
    prism::RenderMultisampling multisampling;
    bool usesHDR = false;
};

// The key of a (colour, depth) pair's framebuffer: both target keys (the
// depth key zero without a depth target) and the frame target's value.
struct RenderFramebufferKey {
    RenderTargetKey colorKey;
    RenderTargetKey depthKey;
    uint32_t frameValue = 0;
};
static_assert(sizeof(RenderFramebufferKey) == 36);

struct RenderFramebufferStorage {
    RenderFramebufferKey key;
    RenderTarget* colorTarget = nullptr;
    RenderTarget* depthTarget = nullptr;
    std::unique_ptr<prism::RenderFramebuffer> framebuffer;
    std::unique_ptr<prism::RenderFramebuffer> readOnlyDepthFramebuffer;
    uint64_t colorRevision = 0;
    uint64_t depthRevision = 0;
};

class RenderFramebufferManager {
public:
    explicit RenderFramebufferManager(prism::RenderDevice* device) : device(device) {}
    // The storage of the pair, its framebuffers made on first use.
    RenderFramebufferStorage& get(const RenderFramebufferKey& key, RenderTarget* colorTarget,
                                  RenderTarget* depthTarget);
    // Drops every storage that uses the target (after the target was made again).
    void destroyAllWithTarget(const RenderTarget* target);
    void reset() { storages.clear(); }

    prism::RenderDevice* device;
    std::unordered_map<uint64_t, RenderFramebufferStorage> storages;
};

}  // namespace Lumo
