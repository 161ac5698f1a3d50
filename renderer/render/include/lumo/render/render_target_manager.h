// The render targets of the game's framebuffers share one multisampling
// description and one colour precision; this keeps both.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "lumo/render/render_target.h"
#include "prism/types.h"

namespace Lumo {

// The multisampling description for a sample count: custom sample positions
// when the device can program them, else a single sample.
prism::RenderMultisampling makeMultisampling(uint32_t sampleCount, bool sampleLocationsSupported);

class RenderTargetManager {
public:
    void setMultisampling(const prism::RenderMultisampling& description) { multisampling = description; }
    void setUsesHDR(bool enabled) { usesHDR = enabled; }
    // The target of the framebuffer at `address` of that kind, made empty
    // (no image) on first use.
    RenderTarget& get(uint32_t address, bool depth);
    RenderTarget* find(uint32_t address, bool depth);
    // Drops every render target.
    void destroyAll() { targets.clear(); }

    prism::RenderMultisampling multisampling;
    bool usesHDR = false;
    std::map<std::pair<uint32_t, bool>, std::unique_ptr<RenderTarget>> targets;
};

}  // namespace Lumo
