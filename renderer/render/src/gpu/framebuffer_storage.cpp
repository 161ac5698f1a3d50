#include "lumo/render/framebuffer_storage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "lumo/render/color_conversion.h"
#include "lumo/render/framebuffer_manager.h"
#include "lumo/render_worker.h"

namespace Lumo {

namespace framebuffer_storage_detail {

uint32_t rowBytes(uint32_t width, uint8_t siz) { return (width << siz) >> 1; }

// The typed view format of a transfer buffer for pixels of `siz`.
prism::RenderFormat transferViewFormat(uint8_t siz) {
    return siz <= 1   ? prism::RenderFormat::R8_UINT
           : siz == 2 ? prism::RenderFormat::R16_UINT
                      : prism::RenderFormat::R32_UINT;
}

// A transfer buffer: typed views for compute reads and writes, copies both ways.
std::unique_ptr<prism::RenderBuffer> makeTransferBuffer(prism::RenderDevice* device, uint32_t size) {
    return device->createBuffer(prism::RenderBufferDesc::DefaultBuffer(
        size, prism::RenderBufferFlag::FORMAT | prism::RenderBufferFlag::UNORDERED_ACCESS));
}

void recordDispatch(prism::RenderCommandList& list, const LibraryPipeline& pipeline, const FbCommonCB& cb,
                    prism::RenderDescriptorSet* set0, prism::RenderDescriptorSet* set1, uint32_t width, uint32_t rows) {
    list.setPipeline(pipeline.pipeline.get());
    list.setComputePipelineLayout(pipeline.layout.get());
    list.setComputePushConstants(0, &cb);
    list.setComputeDescriptorSet(set0, 0);
    if (set1 != nullptr) list.setComputeDescriptorSet(set1, 1);
    list.dispatch((width + 7) / 8, (rows + 7) / 8, 1);
}

// Copies `size` bytes that start at `address` in RDRAM's order into `out`
// in the console's order, reading no further than `available` bytes from
// `bytes`; bytes of words cut off by the ends read as 0.
void swapBytes(const uint8_t* bytes, uint32_t address, uint32_t size, uint32_t available, uint8_t* out) {
    for (uint32_t i = 0; i < size; i++) {
        const int64_t at = int64_t((address + i) ^ 3) - int64_t(address);
        out[i] = at >= 0 && at < int64_t(available) ? bytes[at] : 0;
    }
}

// The bytes of RDRAM readable from `address` up to the end of the word that
// holds the last of `size` bytes: a partial last word is there whole.
uint32_t wordsEnd(uint32_t address, uint32_t size) { return ((address + size + 3) & ~3u) - address; }

FramebufferStorage& storageOf(Framebuffer& fb) {
    if (fb.storage == nullptr) fb.storage = std::make_shared<FramebufferStorage>();
    return *fb.storage;
}

PooledTexture* uploadUncompared(Framebuffer& fb, RenderWorker* worker, FramebufferTexturePool& pool,
                                uint32_t targetKind, uint8_t fmt, uint32_t address, const uint8_t* bytes,
                                uint32_t available, uint32_t rows, const ShaderLibrary& library) {
    const uint32_t size = rows * fb.bytesPerRow();
    if (size == 0) return nullptr;
    fb.byteBuffer.resize(size);
    swapBytes(bytes, address, size, available, fb.byteBuffer.data());
    PooledTexture* pooled = pool.getTexture(worker, targetKind == 2 ? 1 : 0, fb.width, rows, library.highColor);
    if (storageOf(fb).uploadRAM(worker, *pooled, fb.width, rows, fb.siz, fmt, fb.byteBuffer.data(), true, library) ==
        0) {
        pool.release(pooled->id);
        return nullptr;
    }
    return pooled;
}

}  // namespace framebuffer_storage_detail

uint32_t Framebuffer::uploadRAM(RenderWorker* worker, PooledTexture& pooled, const uint8_t* rdram, uint32_t rows,
                                uint8_t fmt, const ShaderLibrary& library) {
    using namespace framebuffer_storage_detail;
    const uint32_t size = rows * bytesPerRow();
    byteBuffer.resize(size);
    swapBytes(rdram, addressStart, size, wordsEnd(addressStart, size), byteBuffer.data());
    return storageOf(*this).uploadRAM(worker, pooled, width, rows, siz, fmt, byteBuffer.data(), false, library);
}

PooledTexture* Framebuffer::uploadFromSnapshot(RenderWorker* worker, const RAMSnapshotStore& store,
                                               FramebufferTexturePool& pool, uint32_t targetKind, uint8_t fmt,
                                               uint32_t tag, uint32_t firstRow, uint32_t rows,
                                               const ShaderLibrary& library) {
    const uint32_t address = addressStart + firstRow * bytesPerRow();
    const RAMSnapshotStore::Entry* entry = store.find(tag, address);
    if (entry == nullptr || entry->size < rows * bytesPerRow()) return nullptr;
    return framebuffer_storage_detail::uploadUncompared(*this, worker, pool, targetKind, fmt, address,
                                                        store.data(*entry), entry->size, rows, library);
}

PooledTexture* Framebuffer::uploadDirect(RenderWorker* worker, FramebufferTexturePool& pool, uint32_t targetKind,
                                         uint8_t fmt, const uint8_t* rdram, uint32_t rows,
                                         const ShaderLibrary& library) {
    using namespace framebuffer_storage_detail;
    return uploadUncompared(*this, worker, pool, targetKind, fmt, addressStart, rdram,
                            wordsEnd(addressStart, rows * bytesPerRow()), rows, library);
}

void Framebuffer::recordReadback(RenderWorker* worker, RenderTarget& target, uint32_t targetWidth, uint32_t first,
                                 uint32_t end, uint8_t fmt, uint32_t readbackCounter, ShaderLibrary& library) {
    framebuffer_storage_detail::storageOf(*this).recordReadback(worker, target, targetWidth, first, end, siz, fmt,
                                                                getDominantDither(), readbackCounter, library);
}

void Framebuffer::writeReadbackToRAM(uint8_t* rdram, uint32_t readWidth, uint32_t first, uint32_t end) {
    if (storage == nullptr || end <= first) return;
    const uint32_t pitch = (readWidth << siz) >> 1;
    byteBuffer.resize((end - first) * pitch);
    if (!storage->readReadback(first, end, readWidth, siz, byteBuffer.data())) return;
    FramebufferStorage::storeSwapped(rdram, addressStart + first * pitch, byteBuffer.data(), (end - first) * pitch);
}

void FramebufferStorage::storeSwapped(uint8_t* rdram, uint32_t address, const uint8_t* bytes, uint32_t size) {
    uint32_t i = 0;
    // Whole words at once where the address allows it.
    if ((address & 3) == 0) {
        for (; i + 4 <= size; i += 4) {
            const uint32_t word = uint32_t(bytes[i]) << 24 | uint32_t(bytes[i + 1]) << 16 |
                                  uint32_t(bytes[i + 2]) << 8 | uint32_t(bytes[i + 3]);
            std::memcpy(rdram + address + i, &word, 4);
        }
    }
    for (; i < size; i++) rdram[(address + i) ^ 3] = bytes[i];
}

uint32_t FramebufferStorage::uploadRAM(RenderWorker* worker, PooledTexture& pooled, uint32_t width, uint32_t rows,
                                       uint8_t siz, uint8_t fmt, const uint8_t* bytes, bool noCompare,
                                       const ShaderLibrary& library) {
    using namespace framebuffer_storage_detail;
    if (width == 0 || rows == 0 || siz > 3) return 0;
    prism::RenderDevice* device = worker->device;
    const prism::RenderBufferStructuredView counterView{4, 0};
    if (counterBuffer == nullptr) {
        counterBuffer = device->createBuffer(prism::RenderBufferDesc::DefaultBuffer(
            4, prism::RenderBufferFlag::STORAGE | prism::RenderBufferFlag::UNORDERED_ACCESS));
        counterReadbackBuffer = device->createBuffer(prism::RenderBufferDesc::ReadbackBuffer(4));
        counterDescriptorSet = std::make_unique<FbChangesClearDescriptorSet>(device);
        counterDescriptorSet->set->setBuffer(counterDescriptorSet->gOutputCount, counterBuffer.get(), UINT64_MAX,
                                             &counterView);
    }
    const bool compare = !noCompare && uploadCount > 0 && transferBuffers[uploadCount - 1].buffer != nullptr;
    const LibraryPipeline& pipeline = compare ? library.fbChangesUploadCompare : library.fbChangesUpload;
    const uint32_t size = rows * rowBytes(width, siz);

    if (transferBuffers.size() <= uploadCount) transferBuffers.resize(uploadCount + 1);
    RAMTransferBuffer& transfer = transferBuffers[uploadCount];
    RAMTransferBuffer* previous = compare ? &transferBuffers[uploadCount - 1] : nullptr;
    uploadCount++;
    if (transfer.capacity < size) {
        transfer.uploadView.reset();
        transfer.compareView.reset();
        transfer.readbackView.reset();
        transfer.descriptorSet.reset();
        transfer.uploadBuffer.reset();
        transfer.buffer = makeTransferBuffer(device, size);
        transfer.capacity = size;
    }
    if (transfer.uploadBuffer == nullptr) {
        transfer.uploadBuffer = device->createBuffer(prism::RenderBufferDesc::UploadBuffer(transfer.capacity));
    }
    if (transfer.uploadView == nullptr || transfer.uploadViewSiz != siz) {
        transfer.uploadView = transfer.buffer->createBufferFormattedView(transferViewFormat(siz));
        transfer.uploadViewSiz = siz;
    }
    if (transfer.descriptorSet == nullptr)
        transfer.descriptorSet = std::make_unique<FbChangesReadDescriptorSet>(device);
    FbChangesReadDescriptorSet& set = *transfer.descriptorSet;
    set.set->setBuffer(set.gNewInput, transfer.buffer.get(), UINT64_MAX, nullptr, transfer.uploadView.get());
    set.set->setBuffer(set.gOutputCount, counterBuffer.get(), UINT64_MAX, &counterView);
    // The comparison program also reads the current input; without comparison
    // it is never read, so the new bytes stand in for it.
    prism::RenderBuffer* current = transfer.buffer.get();
    prism::RenderBufferFormattedView* currentView = transfer.uploadView.get();
    if (previous != nullptr) {
        current = previous->buffer.get();
        currentView = previous->uploadView.get();
        if (currentView == nullptr || previous->uploadViewSiz != siz) {
            if (previous->compareView == nullptr || previous->compareViewSiz != siz) {
                previous->compareView = previous->buffer->createBufferFormattedView(transferViewFormat(siz));
                previous->compareViewSiz = siz;
            }
            currentView = previous->compareView.get();
        }
    }
    set.set->setBuffer(set.gCurInput, current, UINT64_MAX, nullptr, currentView);

    std::memcpy(transfer.uploadBuffer->map(), bytes, size);
    transfer.uploadBuffer->unmap();

    prism::RenderCommandList& list = *worker->commandList;
    if (compare) {
        list.barriers(prism::RenderBarrierStage::COMPUTE,
                      prism::RenderBufferBarrier{counterBuffer.get(), prism::RenderBufferAccess::WRITE});
        list.setPipeline(library.fbChangesClear.pipeline.get());
        list.setComputePipelineLayout(library.fbChangesClear.layout.get());
        list.setComputeDescriptorSet(counterDescriptorSet->set.get(), 0);
        list.dispatch(1, 1, 1);
        list.barriers(prism::RenderBarrierStage::COMPUTE,
                      prism::RenderBufferBarrier{counterBuffer.get(), prism::RenderBufferAccess::WRITE});
    }
    list.barriers(prism::RenderBarrierStage::COPY,
                  prism::RenderBufferBarrier{transfer.buffer.get(), prism::RenderBufferAccess::WRITE});
    list.copyBufferRegion(transfer.buffer->at(0), transfer.uploadBuffer->at(0), size);
    list.barriers(prism::RenderBarrierStage::COMPUTE,
                  prism::RenderBufferBarrier{transfer.buffer.get(), prism::RenderBufferAccess::READ});

    const prism::RenderTextureBarrier toGeneral[] = {{pooled.texture.get(), prism::RenderTextureLayout::GENERAL},
                                                     {pooled.maskTexture.get(), prism::RenderTextureLayout::GENERAL},
                                                     {pooled.placeholder, prism::RenderTextureLayout::GENERAL}};
    list.barriers(prism::RenderBarrierStage::COMPUTE, toGeneral);
    const FbCommonCB cb{{0, 0}, {width, rows}, fmt, siz, 0, 0, library.highColor ? 1u : 0u};
    recordDispatch(list, pipeline, cb, set.set.get(), pooled.writeDescriptorSet->set.get(), width, rows);
    const prism::RenderTextureBarrier toRead[] = {{pooled.texture.get(), prism::RenderTextureLayout::SHADER_READ},
                                                  {pooled.maskTexture.get(), prism::RenderTextureLayout::SHADER_READ}};
    list.barriers(prism::RenderBarrierStage::GRAPHICS_AND_COMPUTE, toRead);
    if (!compare) return width * rows;

    list.barriers(prism::RenderBarrierStage::COPY,
                  prism::RenderBufferBarrier{counterBuffer.get(), prism::RenderBufferAccess::READ});
    list.barriers(prism::RenderBarrierStage::COPY,
                  prism::RenderBufferBarrier{counterReadbackBuffer.get(), prism::RenderBufferAccess::WRITE});
    list.copyBufferRegion(counterReadbackBuffer->at(0), counterBuffer->at(0), 4);
    if (!worker->executeAndWait()) {
        // The work did not run: count every pixel as changed.
        worker->beginCommandList();
        return width * rows;
    }
    worker->beginCommandList();
    uint32_t changed = 0;
    std::memcpy(&changed, counterReadbackBuffer->map(), 4);
    counterReadbackBuffer->unmap();
    return changed;
}

void FramebufferStorage::recordReadback(RenderWorker* worker, RenderTarget& target, uint32_t width, uint32_t first,
                                        uint32_t end, uint8_t siz, uint8_t fmt, uint32_t ditherMode, uint32_t counter,
                                        ShaderLibrary& library) {
    using namespace framebuffer_storage_detail;
    if (width == 0 || end <= first || siz > 3 || target.isNull()) return;
    prism::RenderDevice* device = worker->device;
    prism::RenderCommandList& list = *worker->commandList;
    target.resolveTarget(worker, &library);
    if (target.readbackDescriptorSet == nullptr) {
        target.readbackDescriptorSet = std::make_unique<FbWriteTextureDescriptorSet>(device);
        target.readbackDescriptorSet->set->setTexture(target.readbackDescriptorSet->gInput, target.getResolvedTexture(),
                                                      prism::RenderTextureLayout::SHADER_READ,
                                                      target.getResolvedTextureView());
    }
    const LibraryPipeline& pipeline =
        fmt != 5 ? library.fbWriteColor
                 : (target.multisampling.sampleCount > 1 ? library.fbWriteDepthMS : library.fbWriteDepth);
    const FbCommonCB cb{{0, first}, {width, end - first}, fmt, siz, ditherMode, counter, library.highColor ? 1u : 0u};

    const uint32_t pitch = rowBytes(width, siz);
    const uint32_t size = end * pitch;
    if (uploadCount == 0) {
        if (transferBuffers.empty()) transferBuffers.resize(1);
        uploadCount = 1;
    }
    RAMTransferBuffer* transfer = &transferBuffers[uploadCount - 1];
    if (transfer->capacity < size) {
        auto larger = makeTransferBuffer(device, size);
        if (transfer->buffer != nullptr) {
            // A larger buffer after the current one keeps what it held.
            transferBuffers.insert(transferBuffers.begin() + uploadCount, RAMTransferBuffer());
            const RAMTransferBuffer& old = transferBuffers[uploadCount - 1];
            list.barriers(prism::RenderBarrierStage::COPY,
                          prism::RenderBufferBarrier{old.buffer.get(), prism::RenderBufferAccess::READ});
            list.barriers(prism::RenderBarrierStage::COPY,
                          prism::RenderBufferBarrier{larger.get(), prism::RenderBufferAccess::WRITE});
            list.copyBufferRegion(larger->at(0), old.buffer->at(0), old.capacity);
            transfer = &transferBuffers[uploadCount];
            uploadCount++;
        }
        transfer->buffer = std::move(larger);
        transfer->capacity = size;
    }
    if (transfer->readbackView == nullptr || transfer->readbackViewSiz != siz) {
        transfer->readbackView = transfer->buffer->createBufferFormattedView(transferViewFormat(siz));
        transfer->readbackViewSiz = siz;
    }

    if (readbackBuffers.size() <= readbackCount) readbackBuffers.resize(readbackCount + 1);
    RAMReadbackBuffer& readback = readbackBuffers[readbackCount++];
    if (readback.capacity < size) {
        readback.buffer = device->createBuffer(prism::RenderBufferDesc::ReadbackBuffer(size));
        readback.capacity = size;
    }
    if (readback.descriptorSet == nullptr)
        readback.descriptorSet = std::make_unique<FbWriteBufferDescriptorSet>(device);
    readback.descriptorSet->set->setBuffer(readback.descriptorSet->gOutput, transfer->buffer.get(), UINT64_MAX, nullptr,
                                           transfer->readbackView.get());

    list.barriers(prism::RenderBarrierStage::COMPUTE,
                  prism::RenderTextureBarrier{target.getResolvedTexture(), prism::RenderTextureLayout::SHADER_READ});
    list.barriers(prism::RenderBarrierStage::COMPUTE,
                  prism::RenderBufferBarrier{transfer->buffer.get(), prism::RenderBufferAccess::WRITE});
    recordDispatch(list, pipeline, cb, readback.descriptorSet->set.get(), target.readbackDescriptorSet->set.get(),
                   width, end - first);
    list.barriers(prism::RenderBarrierStage::COPY,
                  prism::RenderBufferBarrier{transfer->buffer.get(), prism::RenderBufferAccess::READ});
    list.barriers(prism::RenderBarrierStage::COPY,
                  prism::RenderBufferBarrier{readback.buffer.get(), prism::RenderBufferAccess::WRITE});
    list.copyBufferRegion(readback.buffer->at(first * pitch), transfer->buffer->at(first * pitch),
                          (end - first) * pitch);
}

bool FramebufferStorage::readReadback(uint32_t first, uint32_t end, uint32_t width, uint8_t siz, uint8_t* destination) {
    using namespace framebuffer_storage_detail;
    if (readbackReadIndex >= readbackCount) return false;
    RAMReadbackBuffer& readback = readbackBuffers[readbackReadIndex++];
    const uint32_t pitch = rowBytes(width, siz);
    if (end <= first || readback.buffer == nullptr || readback.capacity < end * pitch) return false;
    const prism::RenderRange range{first * pitch, end * pitch};
    const auto* words = static_cast<const uint8_t*>(readback.buffer->map(0, &range));
    std::memcpy(destination, words + first * pitch, (end - first) * pitch);
    readback.buffer->unmap();
    return true;
}

void FramebufferStorage::endFrame() {
    if (uploadCount > 1) {
        std::swap(transferBuffers.front(), transferBuffers[uploadCount - 1]);
        uploadCount = 1;
    }
    readbackCount = 0;
    readbackReadIndex = 0;
}

PooledTexture* FramebufferTexturePool::getTexture(RenderWorker* worker, uint32_t kind, uint32_t width, uint32_t height,
                                                  bool usesHDR) {
    const uint32_t w = ((std::max(width, 1u) - 1) & ~31u) + 32;
    const uint32_t h = ((std::max(height, 1u) - 1) & ~31u) + 32;
    for (auto& [id, pooled] : textures) {
        if (!pooled.inUse && pooled.kind == kind && pooled.width == w && pooled.height == h) {
            pooled.inUse = true;
            return &pooled;
        }
    }
    PooledTexture& pooled = textures[nextId];
    pooled.id = nextId++;
    pooled.kind = kind;
    pooled.width = w;
    pooled.height = h;
    pooled.inUse = true;
    const prism::RenderFormat format =
        kind == 0 ? RenderTarget::colorBufferFormat(usesHDR) : prism::RenderFormat::R32_FLOAT;
    pooled.texture = worker->device->createTexture(
        prism::RenderTextureDesc::Texture2D(w, h, 1, format, prism::RenderTextureFlag::STORAGE));
    pooled.maskTexture = worker->device->createTexture(
        prism::RenderTextureDesc::Texture2D(w, h, 1, prism::RenderFormat::R8_UINT, prism::RenderTextureFlag::STORAGE));
    if (placeholderColor == nullptr) {
        placeholderColor = worker->device->createTexture(prism::RenderTextureDesc::Texture2D(
            1, 1, 1, RenderTarget::colorBufferFormat(usesHDR), prism::RenderTextureFlag::STORAGE));
        placeholderDepth = worker->device->createTexture(prism::RenderTextureDesc::Texture2D(
            1, 1, 1, prism::RenderFormat::R32_FLOAT, prism::RenderTextureFlag::STORAGE));
    }
    pooled.placeholder = kind == 0 ? placeholderDepth.get() : placeholderColor.get();
    pooled.writeDescriptorSet = std::make_unique<FbChangesWriteDescriptorSet>(worker->device);
    FbChangesWriteDescriptorSet& set = *pooled.writeDescriptorSet;
    set.set->setTexture(set.gOutputChangeColor, kind == 0 ? pooled.texture.get() : placeholderColor.get(),
                        prism::RenderTextureLayout::GENERAL);
    set.set->setTexture(set.gOutputChangeDepth, kind == 1 ? pooled.texture.get() : placeholderDepth.get(),
                        prism::RenderTextureLayout::GENERAL);
    set.set->setTexture(set.gOutputChangeBoolean, pooled.maskTexture.get(), prism::RenderTextureLayout::GENERAL);
    pooled.readDescriptorSet = std::make_unique<FbChangesDrawDescriptorSet>(worker->device);
    FbChangesDrawDescriptorSet& draw = *pooled.readDescriptorSet;
    draw.set->setTexture(draw.gColor, pooled.texture.get(), prism::RenderTextureLayout::SHADER_READ);
    draw.set->setTexture(draw.gDepth, pooled.texture.get(), prism::RenderTextureLayout::SHADER_READ);
    draw.set->setTexture(draw.gBoolean, pooled.maskTexture.get(), prism::RenderTextureLayout::SHADER_READ);
    return &pooled;
}

uint16_t FramebufferStorage::depthToN64(float depth) {
    const float clamped = std::clamp(depth, 0.0f, 1.0f);
    const uint32_t z = static_cast<uint32_t>(std::nearbyint(clamped * 262143.0f));
    uint32_t e = 0;
    while (e < 7 && (z & (0x20000u >> e)) != 0) e++;
    const uint32_t m = (z >> (6 - std::min<uint32_t>(e, 6))) & 0x7FF;
    return static_cast<uint16_t>(e << 13 | m << 2);
}

}  // namespace Lumo
