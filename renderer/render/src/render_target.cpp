#include "lumo/render/render_target.h"

#include "lumo/render/library_descriptor_sets.h"

#include <xxhash.h>

#include <algorithm>
#include <cmath>

namespace Lumo {

namespace render_target_detail {

constexpr int64_t maxScaledSize = 16384;

// round(v) (half away from zero) limited to 1..16384.
int64_t clampScaled(float v) { return std::clamp<int64_t>(std::llround(v), 1, maxScaledSize); }

}  // namespace render_target_detail

uint64_t RenderTargetKey::hash() const { return XXH3_64bits(this, sizeof(*this)); }

RenderTarget::RenderTarget(uint32_t address, uint32_t usage, const prism::RenderMultisampling& multisampling,
                           bool usesHDR)
    : multisampling(multisampling), address(address), usage(usage), usesHDR(usesHDR) {}

RenderTarget::~RenderTarget() = default;

void RenderTarget::releaseTextures() {
    targetCopyDescriptorSet.reset();
    tileCopyDescriptorSet.reset();
    resolveDescriptorSet.reset();
    readbackDescriptorSet.reset();
    downsampleDescriptorSet.reset();
    downsampledTexture.reset();
    downsampledMultiplier = 0;
    resolvedFramebuffer.reset();
    textureFramebuffer.reset();
    dummyTexture.reset();
    resolvedTextureView.reset();
    textureView.reset();
    resolvedTexture.reset();
    texture.reset();
}

std::array<float, 2> RenderTarget::fixResolutionScale(uint32_t width, std::array<float, 2> scale) {
    if (width == 0) return scale;
    int64_t n = render_target_detail::clampScaled(static_cast<float>(width) * scale[0]);
    n += n & 1;
    scale[0] = static_cast<float>(n) / static_cast<float>(width);
    return scale;
}

RenderTarget::ScaledSize RenderTarget::computeScaledSize(uint32_t width, uint32_t height, std::array<float, 2> scale) {
    using render_target_detail::clampScaled;
    const float w = static_cast<float>(width);
    ScaledSize size;
    size.width = static_cast<uint32_t>(clampScaled(w * scale[0]));
    size.height = static_cast<uint32_t>(clampScaled(static_cast<float>(height) * scale[1]));
    const int64_t ry = std::max<int64_t>(1, std::llround(scale[1]));
    const int64_t d = std::llabs(clampScaled(w * scale[0]) - clampScaled(w * scale[1])) / 2;
    size.misalignX = static_cast<uint32_t>((ry - d % ry) % ry);
    return size;
}

}  // namespace Lumo
