// The framebuffer manager's GPU work: RDRAM images the CPU changed go up
// into pooled textures and become write-changes operations; the operations
// of a framebuffer pair are set up and recorded.
#include <algorithm>
#include <cmath>

#include "lumo/render/framebuffer_manager.h"
#include "lumo/render/framebuffer_storage.h"
#include "lumo/render/render_target_manager.h"
#include "lumo/render/texture_cache.h"
#include "lumo/render_worker.h"

namespace Lumo {

void FramebufferManager::uploadRAMChanges(RenderWorker* worker, const std::vector<Framebuffer*>& changed,
                                          const uint8_t* rdram, FramebufferTexturePool& pool,
                                          const ShaderLibrary& library, bool check,
                                          std::vector<FramebufferOperation>& operations, std::vector<uint32_t>& erase) {
    for (Framebuffer* fb : changed) {
        const uint32_t kind = fb->fmt == 5 ? 1 : 0;
        // Every row the GPU wrote, also when this frame's pairs asked for
        // fewer: a change below them must reach the target too.
        const uint32_t rowBytes = fb->bytesPerRow();
        const uint32_t writtenRows = rowBytes == 0 ? 0 : (fb->ramBytes + rowBytes - 1) / rowBytes;
        const uint32_t rows = std::max(fb->height, writtenRows);
        PooledTexture* pooled = pool.getTexture(worker, kind, fb->width, rows, library.highColor);
        const uint32_t changedPixels = fb->uploadRAM(worker, *pooled, rdram + fb->addressStart, rows, fb->fmt, library);
        fb->ramChangedBytes += (changedPixels << fb->siz) >> 1;
        if (check && fb->ramChangedBytes >= fb->ramBytes / 4) {
            erase.push_back(fb->addressStart);
            continue;
        }
        FramebufferOperation op;
        op.type = FramebufferOperation::typeWriteChanges;
        op.address = fb->addressStart;
        op.id = pooled->id;
        op.tile.bottom = static_cast<int32_t>(rows);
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

// What one list's copies and reinterpretations record after it was visited.
struct FramebufferManager::OperationBatch {
    struct CopyDraw {
        prism::RenderFramebuffer* framebuffer = nullptr;
        prism::RenderDescriptorSet* set = nullptr;
        TextureCopyCB cb = {};
    };
    struct Dispatch {
        prism::RenderDescriptorSet* set = nullptr;
        FbReinterpretCB cb = {};
        prism::RenderTexture* source = nullptr;
        prism::RenderTexture* destination = nullptr;
        prism::RenderTexture* palette = nullptr;
    };
    std::vector<prism::RenderTexture*> newTextures;
    std::set<RenderTarget*> readTargets;
    std::vector<prism::RenderTexture*> copyTextures;
    std::vector<CopyDraw> copyDraws;
    std::vector<Dispatch> dispatches;
};

struct FramebufferManager::RecordContext {
    RenderWorker* worker;
    FramebufferTexturePool& pool;
    FramebufferTexturePool& changes;
    const RAMSnapshotStore& snapshots;
    ShaderLibrary& library;
    TextureCache* textureCache;
    RenderTargetManager& targetManager;
    uint32_t snapshotTag;
    uint64_t workloadSerial;
};

namespace framebuffer_operations_detail {

template <typename T>
void addOnce(std::vector<T>& list, T value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

// A target of a tile copy made anew this frame: cleared, then given the
// framebuffer's bytes of the snapshot when there is one.
void fillNewTarget(RenderWorker* worker, Framebuffer& fb, RenderTarget& target, const RAMSnapshotStore& snapshots,
                   FramebufferTexturePool& pool, ShaderLibrary& library, uint32_t snapshotTag) {
    const bool depth = target.isDepth();
    if (depth) {
        target.clearDepth(worker);
    } else {
        target.clearColor(worker);
    }
    const uint8_t fmt = depth ? 5 : (fb.fmt == 5 ? 0 : fb.fmt);
    PooledTexture* pooled =
        fb.uploadFromSnapshot(worker, snapshots, pool, target.usage, fmt, snapshotTag, 0, fb.height, library);
    if (pooled != nullptr) target.copyFromTexture(worker, *pooled, fb.width, fb.height, 0, &library);
}

}  // namespace framebuffer_operations_detail

void FramebufferManager::recordOperations(RenderWorker* worker, FramebufferTexturePool& pool,
                                          const RAMSnapshotStore& snapshots, ShaderLibrary& library,
                                          TextureCache* textureCache,
                                          const std::vector<FramebufferOperation>& operations,
                                          RenderTargetManager& targetManager, std::array<float, 2> scale,
                                          uint32_t snapshotTag, uint64_t workloadSerial,
                                          FramebufferTexturePool* changes) {
    const RecordContext context{worker,        pool,          changes != nullptr ? *changes : pool,
                                snapshots,     library,       textureCache,
                                targetManager, snapshotTag,   workloadSerial};
    OperationBatch batch;
    for (const FramebufferOperation& op : operations) {
        switch (op.type) {
            case FramebufferOperation::typeWriteChanges: recordWriteChanges(context, op); break;
            case FramebufferOperation::typeTileCopy: recordTileCopy(context, op, batch); break;
            case FramebufferOperation::typeReinterpret: recordReinterpretation(context, op, batch); break;
            default: break;
        }
    }
    recordBatch(context, batch);
}

void FramebufferManager::setupAndRecordOperations(
    RenderWorker* worker, FramebufferTexturePool& pool, const RAMSnapshotStore& snapshots, ShaderLibrary& library,
    TextureCache* textureCache, const std::vector<FramebufferOperation>& operations, RenderTargetManager& targetManager,
    std::array<float, 2> scale, uint32_t snapshotTag, uint64_t workloadSerial, std::set<RenderTarget*>& resized) {
    setupOperations(worker, operations, scale, targetManager, resized);
    recordOperations(worker, pool, snapshots, library, textureCache, operations, targetManager, scale, snapshotTag,
                     workloadSerial);
}

void FramebufferManager::recordWriteChanges(const RecordContext& context, const FramebufferOperation& op) {
    PooledTexture* pooled = context.changes.find(op.id);
    Framebuffer* fb = find(op.address);
    if (pooled == nullptr || fb == nullptr || fb->lastWriteType == 0) return;
    RenderTarget& target =
        context.targetManager.get(RenderTargetKey(fb->addressStart, fb->width, fb->siz, fb->lastWriteType));
    if (target.isNull()) return;
    const uint32_t rows = op.tile.bottom > 0 ? static_cast<uint32_t>(op.tile.bottom) : fb->height;
    target.copyFromTexture(context.worker, *pooled, fb->width, rows, 0, &context.library);
}

void FramebufferManager::recordTileCopy(const RecordContext& context, const FramebufferOperation& op,
                                        OperationBatch& batch) {
    using namespace framebuffer_operations_detail;
    TileCopy* copy = findTileCopy(op.id);
    Framebuffer* fb = find(op.address);
    if (copy == nullptr || copy->invalid || copy->texture == nullptr || fb == nullptr) return;
    RenderWorker* worker = context.worker;
    const RenderTargetKey colorKey(fb->addressStart, fb->width, fb->siz, renderTargetUsageColor);
    RenderTarget& color = context.targetManager.get(colorKey);
    if (color.isNull()) return;
    if (copy->colorTargetNew) {
        fillNewTarget(worker, *fb, color, context.snapshots, context.pool, context.library, context.snapshotTag);
    }
    if (fb->lastWriteType == renderTargetUsageDepth) {
        RenderTarget& depth =
            context.targetManager.get(RenderTargetKey(fb->addressStart, fb->width, fb->siz, renderTargetUsageDepth));
        if (!depth.isNull()) {
            if (copy->depthTargetNew) {
                fillNewTarget(worker, *fb, depth, context.snapshots, context.pool, context.library,
                              context.snapshotTag);
            }
            const FixedRect& rect = fb->lastWriteRect;
            if (!rect.isEmpty()) {
                color.copyFromTarget(worker, &depth, rect.left(false), rect.top(false), rect.width(false, true),
                                     rect.height(false, true), &context.library);
            }
        }
        fb->lastWriteType = 0;
        fb->lastWriteRect.reset();
    }
    color.resolveTarget(worker, &context.library);
    if (color.tileCopyDescriptorSet == nullptr) {
        color.tileCopyDescriptorSet = std::make_unique<TextureCopyDescriptorSet>(worker->device);
        color.tileCopyDescriptorSet->set->setTexture(color.tileCopyDescriptorSet->gInput, color.getResolvedTexture(),
                                                     prism::RenderTextureLayout::SHADER_READ,
                                                     color.getResolvedTextureView());
    }
    batch.readTargets.insert(&color);
    if (copy->textureNew) addOnce(batch.newTextures, copy->texture.get());
    const float left = float(copy->left);
    const float top = float(copy->top);
    const float width = float(std::min(color.width, copy->left + copy->width)) - left;
    const float height = float(std::min(color.height, copy->top + copy->height)) - top;
    if (width <= 0.0f || height <= 0.0f) return;
    addOnce(batch.copyTextures, copy->texture.get());
    batch.copyDraws.push_back(
        {copy->framebuffer.get(), color.tileCopyDescriptorSet->set.get(), TextureCopyCB{{left, top}, {width, height}}});
}

void FramebufferManager::recordReinterpretation(const RecordContext& context, const FramebufferOperation& op,
                                                OperationBatch& batch) {
    TileCopy* destination = findTileCopy(op.destinationId);
    const TileCopy* source = findTileCopy(op.sourceId);
    if (destination == nullptr || destination->invalid || destination->texture == nullptr || source == nullptr ||
        source->texture == nullptr) {
        return;
    }
    RenderWorker* worker = context.worker;
    if (dummyTLUTTexture == nullptr) {
        dummyTLUTTexture =
            worker->device->createTexture(prism::RenderTextureDesc::Texture1D(4, 1, prism::RenderFormat::R8_UINT));
        dummyTLUTTexture->setName("Framebuffer Manager Dummy TLUT");
    }
    if (reinterpretSetsUsed == reinterpretDescriptorSets.size()) {
        auto set = std::make_unique<FbReinterpretDescriptorSet>(worker->device);
        // Until a palette is bound the binding holds the placeholder.
        set->set->setTexture(set->gInputTLUT, dummyTLUTTexture.get(), prism::RenderTextureLayout::SHADER_READ);
        reinterpretDescriptorSets.push_back(std::move(set));
    }
    FbReinterpretDescriptorSet& set = *reinterpretDescriptorSets[reinterpretSetsUsed++];
    set.set->setTexture(set.gInputColor, source->texture.get(), prism::RenderTextureLayout::SHADER_READ);
    set.set->setTexture(set.gOutput, destination->texture.get(), prism::RenderTextureLayout::GENERAL);
    prism::RenderTexture* palette = nullptr;
    if (op.tlutHash == 0) {
        palette = dummyTLUTTexture.get();
    } else if (context.textureCache != nullptr) {
        // A palette the cache does not know leaves the binding as it was.
        TextureUse use;
        if (context.textureCache->useTexture(op.tlutHash, context.workloadSerial, use)) {
            const Texture* texture = context.textureCache->getTexture(use.index);
            if (texture != nullptr && texture->tmem != nullptr) palette = texture->tmem.get();
        }
    }
    if (palette != nullptr) set.set->setTexture(set.gInputTLUT, palette, prism::RenderTextureLayout::SHADER_READ);

    // The fields in the order the reinterpretation program takes them.
    FbReinterpretCB cb;
    cb.resolution[0] = destination->width;
    cb.resolution[1] = destination->height;
    cb.sampleScale = destination->scaleX;
    cb.srcSiz = op.sourceSiz;
    cb.srcFmt = op.sourceFmt;
    cb.dstSiz = op.destinationSiz;
    cb.dstFmt = op.destinationFmt;
    cb.tlutFormat = op.tlutHash != 0 ? op.tlutMode + 1 : 0;
    // The words the conversion forms are dithered as the read-back of the
    // source image to RDRAM dithers them.
    const Framebuffer* sourceFramebuffer = find(source->address);
    cb.ditherPattern = sourceFramebuffer != nullptr ? sourceFramebuffer->getDominantDither() : 3;
    cb.ditherRandomSeed = uint32_t(stamp) + uint32_t(destination->id);
    cb.ditherOffset[0] = destination->sourceLeft;
    cb.ditherOffset[1] = destination->sourceTop;
    cb.usesHDR = context.library.highColor ? 1u : 0u;
    batch.dispatches.push_back({set.set.get(), cb, source->texture.get(), destination->texture.get(), palette});
}

void FramebufferManager::recordBatch(const RecordContext& context, OperationBatch& batch) {
    prism::RenderCommandList& list = *context.worker->commandList;
    ShaderLibrary& library = context.library;
    std::vector<prism::RenderTextureBarrier> barriers;
    if (!batch.newTextures.empty()) {
        for (prism::RenderTexture* texture : batch.newTextures)
            barriers.push_back({texture, prism::RenderTextureLayout::COLOR_WRITE});
        list.barriers(prism::RenderBarrierStage::GRAPHICS, barriers);
        for (prism::RenderTexture* texture : batch.newTextures) list.discardTexture(texture);
    }
    if (!batch.copyDraws.empty()) {
        barriers.clear();
        for (RenderTarget* target : batch.readTargets)
            barriers.push_back({target->getResolvedTexture(), prism::RenderTextureLayout::SHADER_READ});
        for (prism::RenderTexture* texture : batch.copyTextures)
            barriers.push_back({texture, prism::RenderTextureLayout::COLOR_WRITE});
        list.barriers(prism::RenderBarrierStage::GRAPHICS, barriers);
        list.setPipeline(library.textureCopy.pipeline.get());
        list.setGraphicsPipelineLayout(library.textureCopy.layout.get());
        prism::RenderDescriptorSet* bound = nullptr;
        for (const OperationBatch::CopyDraw& draw : batch.copyDraws) {
            list.setFramebuffer(draw.framebuffer);
            const float w = draw.cb.uvScale[0];
            const float h = draw.cb.uvScale[1];
            list.setViewports(prism::RenderViewport{0.0f, 0.0f, w, h, 0.0f, 1.0f});
            list.setScissors(prism::RenderRect{0, 0, int32_t(std::lround(w)), int32_t(std::lround(h))});
            if (draw.set != bound) {
                list.setGraphicsDescriptorSet(draw.set, 0);
                bound = draw.set;
            }
            list.setGraphicsPushConstants(0, &draw.cb);
            list.drawInstanced(3, 1, 0, 0);
        }
        barriers.clear();
        for (prism::RenderTexture* texture : batch.copyTextures)
            barriers.push_back({texture, prism::RenderTextureLayout::SHADER_READ});
        list.barriers(prism::RenderBarrierStage::GRAPHICS_AND_COMPUTE, barriers);
    }
    if (!batch.dispatches.empty()) {
        // Each texture once: outputs first, then the inputs that are not also
        // outputs, the placeholder palette among them.
        barriers.clear();
        const auto add = [&](prism::RenderTexture* texture, prism::RenderTextureLayout layout) {
            const bool listed = std::any_of(barriers.begin(), barriers.end(),
                                            [&](const prism::RenderTextureBarrier& b) { return b.texture == texture; });
            if (texture != nullptr && !listed) barriers.push_back({texture, layout});
        };
        for (const OperationBatch::Dispatch& d : batch.dispatches)
            add(d.destination, prism::RenderTextureLayout::GENERAL);
        for (const OperationBatch::Dispatch& d : batch.dispatches) {
            add(d.source, prism::RenderTextureLayout::SHADER_READ);
            add(d.palette, prism::RenderTextureLayout::SHADER_READ);
        }
        add(dummyTLUTTexture.get(), prism::RenderTextureLayout::SHADER_READ);
        list.barriers(prism::RenderBarrierStage::COMPUTE, barriers);
        list.setPipeline(library.fbReinterpret.pipeline.get());
        list.setComputePipelineLayout(library.fbReinterpret.layout.get());
        for (const OperationBatch::Dispatch& d : batch.dispatches) {
            list.setComputeDescriptorSet(d.set, 0);
            list.setComputePushConstants(0, &d.cb);
            list.dispatch((d.cb.resolution[0] + 7) / 8, (d.cb.resolution[1] + 7) / 8, 1);
        }
        barriers.clear();
        for (const OperationBatch::Dispatch& d : batch.dispatches)
            add(d.destination, prism::RenderTextureLayout::SHADER_READ);
        list.barriers(prism::RenderBarrierStage::GRAPHICS_AND_COMPUTE, barriers);
    }
}

}  // namespace Lumo
