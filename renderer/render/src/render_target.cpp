#include "lumo/render/render_target.h"

namespace Lumo {

void RenderTarget::resize(prism::RenderDevice* device, const prism::RenderMultisampling& multisampling,
                          uint32_t newWidth, uint32_t newHeight) {
    width = newWidth;
    height = newHeight;
    texture.reset();
    if (depth) {
        texture = device->createTexture(
            prism::RenderTextureDesc::DepthTarget(width, height, prism::RenderFormat::D32_FLOAT, multisampling));
    } else {
        texture = device->createTexture(
            prism::RenderTextureDesc::ColorTarget(width, height, prism::RenderFormat::R8G8B8A8_UNORM, multisampling));
    }
}

std::unique_ptr<prism::RenderFramebuffer> RenderTarget::makeFramebuffer(prism::RenderDevice* device,
                                                                        RenderTarget* color,
                                                                        RenderTarget* depthTarget) {
    prism::RenderFramebufferDesc desc;
    if (color != nullptr) desc.colorAttachments.push_back(color->texture.get());
    if (depthTarget != nullptr) desc.depthAttachment = depthTarget->texture.get();
    return device->createFramebuffer(desc);
}

}  // namespace Lumo
