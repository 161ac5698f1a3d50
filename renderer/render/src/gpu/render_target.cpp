// The render targets' GPU images and the work recorded on them.
#include <algorithm>
#include <cmath>
#include <string>

#include "lumo/render/framebuffer_storage.h"
#include "lumo/render/render_target.h"
#include "lumo/render/shader_library.h"
#include "lumo/render_worker.h"

namespace Lumo {

bool RenderTarget::resize(RenderWorker* worker, uint32_t newWidth, uint32_t newHeight) {
    if (texture != nullptr && width >= newWidth && height >= newHeight) return false;
    const uint32_t w = std::max(width, newWidth);
    const uint32_t h = std::max(height, newHeight);
    if (isDepth()) {
        setupDepth(worker, w, h);
    } else {
        setupColor(worker, w, h);
    }
    return true;
}

void RenderTarget::setupColor(RenderWorker* worker, uint32_t newWidth, uint32_t newHeight) {
    releaseTextures();
    width = newWidth;
    height = newHeight;
    format = colorBufferFormat(usesHDR);
    prism::RenderClearValue clear;
    clear.format = format;
    clear.color = {0.0f, 0.0f, 0.0f, 1.0f};
    prism::RenderTextureDesc desc = prism::RenderTextureDesc::ColorTarget(width, height, format, multisampling);
    desc.optimizedClearValue = &clear;
    texture = worker->device->createTexture(desc);
    textureView = texture->createTextureView(prism::RenderTextureViewDesc::Texture2D(format));
    texture->setName("Render Target Color #" + std::to_string(address));
    textureRevision++;
    if (multisampling.sampleCount > 1) {
        desc.multisampling = prism::RenderMultisampling();
        resolvedTexture = worker->device->createTexture(desc);
        resolvedTextureView = resolvedTexture->createTextureView(prism::RenderTextureViewDesc::Texture2D(format));
        resolvedTexture->setName("Render Target Color Resolved #" + std::to_string(address));
    }
}

void RenderTarget::setupDepth(RenderWorker* worker, uint32_t newWidth, uint32_t newHeight) {
    releaseTextures();
    width = newWidth;
    height = newHeight;
    format = depthBufferFormat();
    prism::RenderClearValue clear;
    clear.format = format;
    clear.depth = 1.0f;
    clear.stencil = 0;
    prism::RenderTextureDesc desc = prism::RenderTextureDesc::DepthTarget(width, height, format, multisampling);
    desc.optimizedClearValue = &clear;
    texture = worker->device->createTexture(desc);
    textureView = texture->createTextureView(prism::RenderTextureViewDesc::Texture2D(format));
    texture->setName("Render Target Depth #" + std::to_string(address));
    textureRevision++;
}

void RenderTarget::setupDummy(RenderWorker* worker) {
    if (dummyTexture != nullptr) return;
    dummyTexture = worker->device->createTexture(
        prism::RenderTextureDesc::ColorTarget(width, height, colorBufferFormat(usesHDR), multisampling));
    dummyTexture->setName("Render Target Dummy");
}

void RenderTarget::setupColorFramebuffer(RenderWorker* worker) {
    if (textureFramebuffer != nullptr) return;
    prism::RenderFramebufferDesc desc;
    desc.colorAttachments.push_back(texture.get());
    textureFramebuffer = worker->device->createFramebuffer(desc);
}

void RenderTarget::setupDepthFramebuffer(RenderWorker* worker) {
    if (textureFramebuffer != nullptr) return;
    setupDummy(worker);
    prism::RenderFramebufferDesc desc;
    desc.colorAttachments.push_back(dummyTexture.get());
    desc.depthAttachment = texture.get();
    textureFramebuffer = worker->device->createFramebuffer(desc);
}

void RenderTarget::clearColor(RenderWorker* worker) {
    setupColorFramebuffer(worker);
    prism::RenderCommandList& list = *worker->commandList;
    list.barriers(prism::RenderBarrierStage::GRAPHICS,
                  prism::RenderTextureBarrier{texture.get(), prism::RenderTextureLayout::COLOR_WRITE});
    list.setFramebuffer(textureFramebuffer.get());
    list.clearColor(0, prism::RenderColor{0.0f, 0.0f, 0.0f, 1.0f});
    resolveNeeded = true;
}

void RenderTarget::clearDepth(RenderWorker* worker) {
    setupDepthFramebuffer(worker);
    prism::RenderCommandList& list = *worker->commandList;
    const prism::RenderTextureBarrier barriers[] = {
        {texture.get(), prism::RenderTextureLayout::DEPTH_WRITE},
        {dummyTexture.get(), prism::RenderTextureLayout::COLOR_WRITE},
    };
    list.barriers(prism::RenderBarrierStage::GRAPHICS, barriers);
    list.setFramebuffer(textureFramebuffer.get());
    list.clearDepth(true, 1.0f);
    resolveNeeded = true;
}

namespace {

// A set reading `texture` through its view, made on first use.
TextureCopyDescriptorSet* textureCopySet(std::unique_ptr<TextureCopyDescriptorSet>& slot, RenderWorker* worker,
                                         prism::RenderTexture* texture, prism::RenderTextureView* view) {
    if (slot == nullptr) {
        slot = std::make_unique<TextureCopyDescriptorSet>(worker->device);
        slot->set->setTexture(slot->gInput, texture, prism::RenderTextureLayout::SHADER_READ, view);
    }
    return slot.get();
}

void setRectangle(prism::RenderCommandList& list, int32_t x, int32_t y, int32_t w, int32_t h) {
    list.setViewports(prism::RenderViewport{float(x), float(y), float(w), float(h), 0.0f, 1.0f});
    list.setScissors(prism::RenderRect{x, y, x + w, y + h});
}

}  // namespace

void RenderTarget::copyFromTexture(RenderWorker* worker, PooledTexture& pooled, uint32_t n64Width, uint32_t n64Height,
                                   uint32_t rowStart, ShaderLibrary* library) {
    prism::RenderCommandList& list = *worker->commandList;
    const prism::RenderTextureBarrier inputs[] = {
        {pooled.texture.get(), prism::RenderTextureLayout::SHADER_READ},
        {pooled.maskTexture.get(), prism::RenderTextureLayout::SHADER_READ},
    };
    const LibraryPipeline* pipeline = nullptr;
    if (isDepth()) {
        setupDepthFramebuffer(worker);
        const prism::RenderTextureBarrier barriers[] = {
            {texture.get(), prism::RenderTextureLayout::DEPTH_WRITE},
            {dummyTexture.get(), prism::RenderTextureLayout::COLOR_WRITE},
            inputs[0],
            inputs[1],
        };
        list.barriers(prism::RenderBarrierStage::GRAPHICS, barriers);
        pipeline = &library->fbChangesDrawDepth;
    } else {
        setupColorFramebuffer(worker);
        const prism::RenderTextureBarrier barriers[] = {
            {texture.get(), prism::RenderTextureLayout::COLOR_WRITE},
            inputs[0],
            inputs[1],
        };
        list.barriers(prism::RenderBarrierStage::GRAPHICS, barriers);
        pipeline = &library->fbChangesDrawColor;
    }
    list.setFramebuffer(textureFramebuffer.get());
    const float sx = resolutionScale[0];
    const float sy = resolutionScale[1];
    const float w = float(n64Width);
    const float h = float(n64Height);
    prism::RenderViewport viewport;
    if (sx > sy) {
        viewport = {(sx * w - sy * w) / 2.0f, float(rowStart) * sy, sy * w, sy * h, 0.0f, 1.0f};
    } else {
        viewport = {0.0f, float(rowStart) * sy + (sy * h - sx * h) / 2.0f, sx * w, sx * h, 0.0f, 1.0f};
    }
    list.setViewports(viewport);
    list.setScissors(prism::RenderRect{int32_t(std::floor(viewport.x)), int32_t(std::floor(viewport.y)),
                                       int32_t(std::ceil(viewport.x + viewport.width)),
                                       int32_t(std::ceil(viewport.y + viewport.height))});
    list.setPipeline(pipeline->pipeline.get());
    list.setGraphicsPipelineLayout(pipeline->layout.get());
    const FbChangesDrawCommonCB cb{{n64Width, n64Height}};
    list.setGraphicsPushConstants(0, &cb);
    list.setGraphicsDescriptorSet(pooled.readDescriptorSet->set.get(), 0);
    list.drawInstanced(3, 1, 0, 0);
    resolveNeeded = true;
}

void RenderTarget::resolveTarget(RenderWorker* worker, ShaderLibrary* library) {
    if (!resolveNeeded || resolvedTexture == nullptr) return;
    prism::RenderCommandList& list = *worker->commandList;
    if (library == nullptr || library->hardwareResolve) {
        // The GPU's own resolve of the whole image.
        const prism::RenderTextureBarrier barriers[] = {
            {texture.get(), prism::RenderTextureLayout::RESOLVE_SOURCE},
            {resolvedTexture.get(), prism::RenderTextureLayout::RESOLVE_DEST},
        };
        list.barriers(prism::RenderBarrierStage::COPY, barriers);
        list.resolveTexture(resolvedTexture.get(), texture.get());
    } else {
        const prism::RenderTextureBarrier barriers[] = {
            {texture.get(), prism::RenderTextureLayout::SHADER_READ},
            {resolvedTexture.get(), prism::RenderTextureLayout::COLOR_WRITE},
        };
        list.barriers(prism::RenderBarrierStage::GRAPHICS, barriers);
        TextureCopyDescriptorSet* set = textureCopySet(resolveDescriptorSet, worker, texture.get(), textureView.get());
        resolveWithShader(worker, set, 0, 0, int32_t(width), int32_t(height), library);
    }
    resolveNeeded = false;
}

void RenderTarget::resolveWithShader(RenderWorker* worker, TextureCopyDescriptorSet* descriptorSet, int32_t x,
                                     int32_t y, int32_t w, int32_t h, ShaderLibrary* library) {
    prism::RenderFramebuffer* framebuffer = nullptr;
    if (resolvedTexture != nullptr) {
        if (resolvedFramebuffer == nullptr) {
            prism::RenderFramebufferDesc desc;
            desc.colorAttachments.push_back(resolvedTexture.get());
            resolvedFramebuffer = worker->device->createFramebuffer(desc);
        }
        framebuffer = resolvedFramebuffer.get();
    } else {
        setupColorFramebuffer(worker);
        framebuffer = textureFramebuffer.get();
    }
    prism::RenderCommandList& list = *worker->commandList;
    list.setFramebuffer(framebuffer);
    list.setPipeline(library->textureResolve.pipeline.get());
    list.setGraphicsPipelineLayout(library->textureResolve.layout.get());
    // The input's texels from (x, y) onwards, one per target pixel.
    const TextureCopyCB cb{{float(x), float(y)}, {float(w), float(h)}};
    list.setGraphicsPushConstants(0, &cb);
    setRectangle(list, x, y, w, h);
    list.setGraphicsDescriptorSet(descriptorSet->set.get(), 0);
    list.drawInstanced(3, 1, 0, 0);
}

void RenderTarget::resolveFromTarget(RenderWorker* worker, RenderTarget* src, ShaderLibrary* library) {
    const uint32_t w = std::min(width, src->width);
    const uint32_t h = std::min(height, src->height);
    prism::RenderCommandList& list = *worker->commandList;
    if (library->hardwareResolve && worker->device->getCapabilities().resolveRegion) {
        const prism::RenderTextureBarrier barriers[] = {
            {src->texture.get(), prism::RenderTextureLayout::RESOLVE_SOURCE},
            {texture.get(), prism::RenderTextureLayout::RESOLVE_DEST},
        };
        list.barriers(prism::RenderBarrierStage::COPY, barriers);
        const prism::RenderRect rect{0, 0, int32_t(w), int32_t(h)};
        list.resolveTextureRegion(texture.get(), 0, 0, src->texture.get(), &rect);
    } else {
        const prism::RenderTextureBarrier barriers[] = {
            {src->texture.get(), prism::RenderTextureLayout::SHADER_READ},
            {getResolvedTexture(), prism::RenderTextureLayout::COLOR_WRITE},
        };
        list.barriers(prism::RenderBarrierStage::GRAPHICS, barriers);
        TextureCopyDescriptorSet* set =
            textureCopySet(src->resolveDescriptorSet, worker, src->texture.get(), src->textureView.get());
        resolveWithShader(worker, set, 0, 0, int32_t(w), int32_t(h), library);
    }
    resolutionScale = src->resolutionScale;
    downsampleMultiplier = src->downsampleMultiplier;
    misalignX = src->misalignX;
    invMisalignX = src->invMisalignX;
}

void RenderTarget::copyFromTarget(RenderWorker* worker, RenderTarget* src, int32_t x, int32_t y, int32_t w, int32_t h,
                                  ShaderLibrary* library) {
    prism::RenderCommandList& list = *worker->commandList;
    TextureCopyDescriptorSet* set =
        textureCopySet(src->targetCopyDescriptorSet, worker, src->texture.get(), src->textureView.get());
    const bool multisampledSource = src->multisampling.sampleCount > 1;
    const LibraryPipeline* pipeline = nullptr;
    if (isDepth()) {
        setupDepthFramebuffer(worker);
        const prism::RenderTextureBarrier barriers[] = {
            {texture.get(), prism::RenderTextureLayout::DEPTH_WRITE},
            {dummyTexture.get(), prism::RenderTextureLayout::COLOR_WRITE},
            {src->texture.get(), prism::RenderTextureLayout::SHADER_READ},
        };
        list.barriers(prism::RenderBarrierStage::GRAPHICS, barriers);
        pipeline = multisampledSource ? &library->rtCopyColorToDepthMS : &library->rtCopyColorToDepth;
    } else {
        setupColorFramebuffer(worker);
        const prism::RenderTextureBarrier barriers[] = {
            {texture.get(), prism::RenderTextureLayout::COLOR_WRITE},
            {src->texture.get(), prism::RenderTextureLayout::SHADER_READ},
        };
        list.barriers(prism::RenderBarrierStage::GRAPHICS, barriers);
        pipeline = multisampledSource ? &library->rtCopyDepthToColorMS : &library->rtCopyDepthToColor;
    }
    list.setFramebuffer(textureFramebuffer.get());
    list.setPipeline(pipeline->pipeline.get());
    list.setGraphicsPipelineLayout(pipeline->layout.get());
    const RenderTargetCopyCB cb{usesHDR ? 1u : 0u};
    list.setGraphicsPushConstants(0, &cb);
    setRectangle(list, x, y, w, h);
    list.setGraphicsDescriptorSet(set->set.get(), 0);
    list.drawInstanced(3, 1, 0, 0);
    resolveNeeded = true;
}

void RenderTarget::downsampleTarget(RenderWorker* worker, ShaderLibrary* library) {
    if (texture == nullptr) return;
    resolveTarget(worker, library);
    const uint32_t m = std::max(downsampleMultiplier, 1u);
    if (downsampledMultiplier != m) {
        downsampleDescriptorSet.reset();
        downsampledTexture.reset();
    }
    const uint32_t w = std::max(1u, width / m);
    const uint32_t h = std::max(1u, height / m);
    if (downsampledTexture == nullptr) {
        downsampledTexture = worker->device->createTexture(prism::RenderTextureDesc::Texture2D(
            w, h, 1, colorBufferFormat(usesHDR), prism::RenderTextureFlag::STORAGE));
        downsampledTexture->setName("Render Target Downsampled");
        downsampledMultiplier = m;
    }
    if (downsampleDescriptorSet == nullptr) {
        downsampleDescriptorSet = std::make_unique<TextureDecodeDescriptorSet>(worker->device);
        downsampleDescriptorSet->set->setTexture(downsampleDescriptorSet->TMEM, getResolvedTexture(),
                                                 prism::RenderTextureLayout::SHADER_READ, getResolvedTextureView());
        downsampleDescriptorSet->set->setTexture(downsampleDescriptorSet->RGBA32, downsampledTexture.get(),
                                                 prism::RenderTextureLayout::GENERAL);
    }
    prism::RenderCommandList& list = *worker->commandList;
    const prism::RenderTextureBarrier barriers[] = {
        {getResolvedTexture(), prism::RenderTextureLayout::SHADER_READ},
        {downsampledTexture.get(), prism::RenderTextureLayout::GENERAL},
    };
    list.barriers(prism::RenderBarrierStage::COMPUTE, barriers);
    const BoxFilterCB cb{{int32_t(width), int32_t(height)}, {int32_t(m), int32_t(m)}, {int32_t(invMisalignX), 0}};
    // The program writes the downsampled image's format.
    const LibraryPipeline& boxFilter = usesHDR ? library->boxFilterHighColor : library->boxFilter;
    list.setPipeline(boxFilter.pipeline.get());
    list.setComputePipelineLayout(boxFilter.layout.get());
    list.setComputePushConstants(0, &cb);
    list.setComputeDescriptorSet(downsampleDescriptorSet->set.get(), 0);
    list.dispatch((w + 7) / 8, (h + 7) / 8, 1);
}

}  // namespace Lumo
