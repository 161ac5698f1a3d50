#include "lumo/render/buffer_uploader.h"

#include <cstring>

#include "hostos/platform/platform.h"
#include "lumo/render_worker.h"

namespace Lumo {

BufferUploader::BufferUploader(prism::RenderDevice* device) : device(device) {
    running = true;
    thread = std::thread([this] { threadLoop(); });
}

BufferUploader::~BufferUploader() {
    {
        std::lock_guard<std::mutex> lock(workMutex);
        running = false;
    }
    workCondition.notify_all();
    if (thread.joinable()) thread.join();
}

uint64_t BufferUploader::capacityFor(uint64_t needed) {
    uint64_t capacity = needed * 3 / 2;
    if (capacity < 256) capacity = 256;
    return (capacity + 255) & ~uint64_t(255);
}

void BufferUploader::submit(RenderWorker*, const std::vector<BufferUpload>& list) {
    std::unique_lock<std::mutex> lock(workMutex);
    if (&list != &uploads) uploads = list;
    updateBuffers();
    uploadsPending = true;
    lock.unlock();
    workCondition.notify_all();
}

void BufferUploader::updateBuffers() {
    for (BufferUpload& upload : uploads) {
        BufferPair& pair = *upload.bufferPair;
        const uint64_t needed = upload.end * upload.stride;
        if (pair.gpuBuffer != nullptr &&
            (upload.data == nullptr || upload.end <= upload.begin || pair.capacity >= needed))
            continue;
        pair.formattedViews.clear();
        pair.capacity = capacityFor(needed);
        pair.uploadBuffer = device->createBuffer(prism::RenderBufferDesc::UploadBuffer(pair.capacity));
        pair.gpuBuffer =
            device->createBuffer(prism::RenderBufferDesc::DefaultBuffer(pair.capacity, upload.bufferFlags));
        for (uint32_t format : upload.formats) {
            pair.formattedViews.push_back(
                pair.gpuBuffer->createBufferFormattedView(static_cast<prism::RenderFormat>(format)));
        }
        upload.begin = 0;
    }
}

void BufferUploader::wait() {
    std::unique_lock<std::mutex> lock(doneMutex);
    doneCondition.wait(lock, [this] { return !uploadsPending; });
}

void BufferUploader::threadLoop() {
    hostos::platform::set_current_thread_name("Lumo Buffer");
    while (running) {
        std::unique_lock<std::mutex> lock(workMutex);
        workCondition.wait(lock, [this] { return !running || uploadsPending; });
        if (running) {
            for (const BufferUpload& upload : uploads) {
                if (!hasWork(upload)) continue;
                prism::RenderBuffer* staging = upload.bufferPair->uploadBuffer.get();
                auto* bytes = static_cast<uint8_t*>(staging->map());
                const uint64_t from = upload.begin * upload.stride;
                const uint64_t to = upload.end * upload.stride;
                std::memcpy(bytes + from, static_cast<const uint8_t*>(upload.data) + from, to - from);
                const prism::RenderRange written{from, to};
                staging->unmap(0, &written);
            }
        }
        {
            std::lock_guard<std::mutex> done(doneMutex);
            uploadsPending = false;
        }
        doneCondition.notify_all();
    }
}

void BufferUploader::recordBarriersBefore(RenderWorker* worker) {
    barrierScratch.clear();
    for (const BufferUpload& upload : uploads) {
        if (hasWork(upload))
            barrierScratch.push_back({upload.bufferPair->gpuBuffer.get(), prism::RenderBufferAccess::WRITE});
    }
    if (!barrierScratch.empty()) worker->commandList->barriers(prism::RenderBarrierStage::COPY, barrierScratch);
}

void BufferUploader::recordCopies(RenderWorker* worker) {
    for (const BufferUpload& upload : uploads) {
        if (!hasWork(upload)) continue;
        const uint64_t offset = upload.begin * upload.stride;
        worker->commandList->copyBufferRegion(upload.bufferPair->gpuBuffer->at(offset),
                                              upload.bufferPair->uploadBuffer->at(offset),
                                              (upload.end - upload.begin) * upload.stride);
    }
}

void BufferUploader::recordBarriersAfter(RenderWorker* worker) {
    barrierScratch.clear();
    for (const BufferUpload& upload : uploads) {
        if (hasWork(upload))
            barrierScratch.push_back({upload.bufferPair->gpuBuffer.get(), prism::RenderBufferAccess::READ});
    }
    if (!barrierScratch.empty()) worker->commandList->barriers(prism::RenderBarrierStage::ALL, barrierScratch);
}

}  // namespace Lumo
