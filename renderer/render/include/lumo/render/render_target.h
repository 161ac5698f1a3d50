// A GPU image standing for one of the game's framebuffers in RDRAM: a colour
// target or a depth target, at the framebuffer's address.
#pragma once

#include <cstdint>
#include <memory>

#include "prism/prism.h"

namespace Lumo {

class RenderTarget {
public:
    RenderTarget(uint32_t address, bool depth) : address(address), depth(depth) {}

    // Makes the image again at the size; its contents are lost.
    void resize(prism::RenderDevice* device, const prism::RenderMultisampling& multisampling, uint32_t newWidth,
                uint32_t newHeight);
    // The framebuffer object drawing into `color` with `depthTarget` (either may be null).
    static std::unique_ptr<prism::RenderFramebuffer> makeFramebuffer(prism::RenderDevice* device, RenderTarget* color,
                                                                     RenderTarget* depthTarget);

    uint32_t address;
    bool depth;
    uint32_t width = 0;
    uint32_t height = 0;
    std::unique_ptr<prism::RenderTexture> texture;
};

}  // namespace Lumo
