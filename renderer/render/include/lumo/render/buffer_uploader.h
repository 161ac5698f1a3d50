// Moves CPU-side arrays into GPU buffers in two halves: the uploader's own
// thread ("Lumo Buffer") copies the bytes into CPU-visible staging buffers
// while the caller goes on, and the caller's command list receives the GPU
// copies from staging into device-local buffers, bracketed by barriers.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "prism/prism.h"

namespace Lumo {

class RenderWorker;

// The destination of one stream of uploads (owned by the caller).
struct BufferPair {
    std::unique_ptr<prism::RenderBuffer> uploadBuffer;
    std::unique_ptr<prism::RenderBuffer> gpuBuffer;
    std::vector<std::unique_ptr<prism::RenderBufferFormattedView>> formattedViews;
    uint64_t capacity = 0;
};

// Binds a buffer pair's GPU buffer through its formatted view `view`, and a
// buffer as structured records of `stride` bytes.
inline void bindFormattedBuffer(prism::RenderDescriptorSet& set, uint32_t binding, BufferPair& pair, size_t view) {
    set.setBuffer(binding, pair.gpuBuffer.get(), UINT64_MAX, nullptr, pair.formattedViews.at(view).get());
}
inline void bindStructuredBuffer(prism::RenderDescriptorSet& set, uint32_t binding, prism::RenderBuffer* buffer,
                                 uint32_t stride) {
    const prism::RenderBufferStructuredView view{stride, 0};
    set.setBuffer(binding, buffer, UINT64_MAX, &view);
}

// One upload: bytes [begin * stride, end * stride) of data go to the same
// range of the destination.
struct BufferUpload {
    const void* data = nullptr;
    uint64_t begin = 0;
    uint64_t end = 0;
    uint64_t stride = 0;
    uint32_t bufferFlags = 0;
    std::vector<uint32_t> formats;
    BufferPair* bufferPair = nullptr;
};

class BufferUploader {
public:
    explicit BufferUploader(prism::RenderDevice* device);
    ~BufferUploader();
    BufferUploader(const BufferUploader&) = delete;
    BufferUploader& operator=(const BufferUploader&) = delete;

    // Prepares the destinations and hands the list to the thread; returns
    // without waiting for the copy. The data must stay unchanged until wait.
    void submit(RenderWorker* worker, const std::vector<BufferUpload>& list);
    // Blocks until everything submitted so far is copied.
    void wait();
    void recordBarriersBefore(RenderWorker* worker);
    void recordCopies(RenderWorker* worker);
    void recordBarriersAfter(RenderWorker* worker);

    // max(256, needed * 3 / 2) rounded up to a multiple of 256.
    static uint64_t capacityFor(uint64_t needed);

private:
    void updateBuffers();
    void threadLoop();
    static bool hasWork(const BufferUpload& upload) { return upload.data != nullptr && upload.end > upload.begin; }

    std::thread thread;
    std::atomic<bool> running{false};
    bool uploadsPending = false;
    std::mutex workMutex;
    std::mutex doneMutex;
    std::condition_variable workCondition;
    std::condition_variable doneCondition;
    prism::RenderDevice* device;
    std::vector<BufferUpload> uploads;
    std::vector<prism::RenderBufferBarrier> barrierScratch;
};

}  // namespace Lumo
