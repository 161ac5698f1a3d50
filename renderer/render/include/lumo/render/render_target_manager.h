// The render targets of the game's framebuffers share one multisampling
// description and one colour precision; this keeps both.
#pragma once

#include <cstdint>

#include "prism/types.h"

namespace Lumo {

// The multisampling description for a sample count: custom sample positions
// when the device can program them, else a single sample.
prism::RenderMultisampling makeMultisampling(uint32_t sampleCount, bool sampleLocationsSupported);

class RenderTargetManager {
public:
    void setMultisampling(const prism::RenderMultisampling& description) { multisampling = description; }
    void setUsesHDR(bool enabled) { usesHDR = enabled; }
    // Drops every render target (none are kept by this side yet).
    void destroyAll() {}

    prism::RenderMultisampling multisampling;
    bool usesHDR = false;
};

}  // namespace Lumo
