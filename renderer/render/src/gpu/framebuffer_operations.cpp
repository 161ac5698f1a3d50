// The framebuffer manager's GPU work: RDRAM images the CPU changed go up
// into pooled textures and become write-changes operations.
#include "lumo/render/framebuffer_manager.h"
#include "lumo/render/framebuffer_storage.h"
#include "lumo/render/render_target_manager.h"
#include "lumo/render_worker.h"

#include <algorithm>
#include <cmath>

namespace Lumo {

void FramebufferManager::uploadRAMChanges(RenderWorker* worker, const std::vector<Framebuffer*>& changed,
                                          const uint8_t* rdram, FramebufferTexturePool& pool,
                                          const ShaderLibrary& library, bool check,
                                          std::vector<FramebufferOperation>& operations, std::vector<uint32_t>& erase) {
    for (Framebuffer* fb : changed) {
        const uint32_t kind = fb->fmt == 5 ? 1 : 0;
        PooledTexture* pooled = pool.getTexture(worker, kind, fb->width, fb->height, library.highColor);
        const uint32_t changedPixels =
            fb->uploadRAM(worker, *pooled, rdram + fb->addressStart, fb->height, fb->fmt, library);
        fb->ramChangedBytes += (changedPixels << fb->siz) >> 1;
        if (check && fb->ramChangedBytes >= fb->ramBytes / 4) {
            erase.push_back(fb->addressStart);
            continue;
        }
        FramebufferOperation op;
        op.type = FramebufferOperation::typeWriteChanges;
        op.address = fb->addressStart;
        op.id = pooled->id;
        operations.push_back(op);
    }
}

namespace framebuffer_operations_detail {
constexpr int32_t maxSize = 16384;
uint32_t scaled(int32_t value, float scale, int32_t low) {
    return uint32_t(std::clamp(int32_t(std::lround(float(value) * scale)), low, maxSize));
}
}  // namespace framebuffer_operations_detail

void FramebufferManager::setupOperations(RenderWorker* worker, const std::vector<FramebufferOperation>& operations,
                                         std::array<float, 2> scale, RenderTargetManager& targetManager,
                                         std::set<RenderTarget*>& resized) {
    for (const FramebufferOperation& op : operations) {
        if (op.type == FramebufferOperation::typeTileCopy) {
            setupTileCopy(worker, op, scale, targetManager, resized);
        } else if (op.type == FramebufferOperation::typeReinterpret) {
            setupReinterpretation(worker, op, targetManager.usesHDR);
        }
    }
}

void FramebufferManager::setupCopyTexture(RenderWorker* worker, TileCopy& copy, bool usesHDR) {
    copy.textureNew = false;
    if (copy.texture != nullptr && copy.textureWidth >= copy.width && copy.textureHeight >= copy.height) return;
    copy.framebuffer.reset();
    copy.texture.reset();
    copy.textureWidth = (copy.width + 31) & ~31u;
    copy.textureHeight = (copy.height + 31) & ~31u;
    copy.texture = worker->device->createTexture(prism::RenderTextureDesc::Texture2D(
        copy.textureWidth, copy.textureHeight, 1, RenderTarget::colorBufferFormat(usesHDR),
        prism::RenderTextureFlag::RENDER_TARGET | prism::RenderTextureFlag::STORAGE));
    prism::RenderFramebufferDesc desc;
    desc.colorAttachments.push_back(copy.texture.get());
    copy.framebuffer = worker->device->createFramebuffer(desc);
    copy.textureNew = true;
}

void FramebufferManager::setupTileCopy(RenderWorker* worker, const FramebufferOperation& op, std::array<float, 2> scale,
                                       RenderTargetManager& targetManager, std::set<RenderTarget*>& resized) {
    using namespace framebuffer_operations_detail;
    TileCopy& copy = tileCopies[op.id];
    copy.id = op.id;
    Framebuffer* fb = find(op.address);
    copy.invalid = fb == nullptr;
    if (copy.invalid) return;
    const FramebufferTile& tile = op.tile;
    copy.address = op.address;
    copy.left = scaled(tile.left, scale[0], 0);
    copy.top = scaled(tile.top, scale[1], 0);
    copy.width = scaled(tile.right - tile.left, scale[0], 1);
    copy.height = scaled(tile.bottom - tile.top, scale[1], 1);
    copy.ulScaleS = 1;
    copy.texelShift[0] = copy.texelShift[1] = 0;
    copy.texelMask[0] = copy.texelMask[1] = 0xFFFFFFFF;
    copy.scaleX = 1.0f;
    setupCopyTexture(worker, copy, targetManager.usesHDR);

    const RenderTarget::ScaledSize size = RenderTarget::computeScaledSize(fb->width, fb->height, scale);
    const auto prepare = [&](uint32_t usage) {
        RenderTarget& target = targetManager.get(RenderTargetKey(fb->addressStart, fb->width, fb->siz, usage));
        if (!target.resize(worker, size.width, size.height)) return false;
        target.resolutionScale = scale;
        resized.insert(&target);
        return true;
    };
    copy.colorTargetNew = prepare(renderTargetUsageColor);
    copy.depthTargetNew = fb->hasDepth && prepare(renderTargetUsageDepth);
}

void FramebufferManager::setupReinterpretation(RenderWorker* worker, const FramebufferOperation& op, bool usesHDR) {
    TileCopy& destination = tileCopies[op.destinationId];
    destination.id = op.destinationId;
    const TileCopy* source = findTileCopy(op.sourceId);
    destination.invalid = source == nullptr || source->texture == nullptr;
    if (destination.invalid) return;
    uint32_t width = source->width;
    float scaleX = 1.0f;
    if (op.destinationSiz > op.sourceSiz) {
        width >>= op.destinationSiz - op.sourceSiz;
        scaleX = float(1u << (op.destinationSiz - op.sourceSiz));
    } else if (op.destinationSiz < op.sourceSiz) {
        width <<= op.sourceSiz - op.destinationSiz;
        scaleX = 1.0f / float(1u << (op.sourceSiz - op.destinationSiz));
    }
    destination.width = std::clamp(width, 1u, uint32_t(framebuffer_operations_detail::maxSize));
    destination.height = std::clamp(source->height, 1u, uint32_t(framebuffer_operations_detail::maxSize));
    destination.scaleX = scaleX;
    destination.ulScaleS = op.ulScaleS;
    for (int i = 0; i < 2; i++) {
        destination.texelShift[i] = op.texelShift[i];
        destination.texelMask[i] = op.texelMask[i];
    }
    destination.sourceLeft = source->left;
    destination.sourceTop = source->top;
    destination.sourceWidth = source->width;
    setupCopyTexture(worker, destination, usesHDR);
}

}  // namespace Lumo
