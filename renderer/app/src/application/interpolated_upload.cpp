#include "lumo/app/interpolated_upload.h"

namespace Lumo {

// The look-at pairs go to the GPU as the vertex program reads them.
static_assert(sizeof(RSPLookAt) == 24);

namespace interpolated_upload_detail {

bool previousHasData(const InterpolationInputs& inputs) {
    return inputs.previousFrame != nullptr && inputs.previousFrame->hasData;
}

const std::vector<uint32_t>& listedWorkloads(const InterpolationInputs& inputs) {
    static const std::vector<uint32_t> none;
    return inputs.currentFrame != nullptr ? inputs.currentFrame->workloadIndices : none;
}

}  // namespace interpolated_upload_detail

void InterpolatedUpload::createUploader(prism::RenderDevice* device) {
    uploader.reset();
    uploader = std::make_unique<BufferUploader>(device);
}

void InterpolatedUpload::addUpload(const void* data, size_t count, uint64_t stride, BufferPair& destination) {
    BufferUpload upload;
    upload.data = data;
    upload.end = count;
    upload.stride = stride;
    upload.bufferFlags = prism::RenderBufferFlag::STORAGE;
    upload.bufferPair = &destination;
    uploads.push_back(upload);
}

bool InterpolatedUpload::submitUploads(RenderWorker* worker) {
    if (uploads.empty() || uploader == nullptr) return false;
    uploader->submit(worker, uploads);
    return true;
}

void TransformUpload::process(const InterpolationInputs& inputs) {
    using namespace interpolated_upload_detail;
    const TransformFrame* previous = previousHasData(inputs) ? inputs.previousFrame : nullptr;
    for (uint32_t w : listedWorkloads(inputs)) {
        interpolateViewTransforms(inputs.workloads, w, *inputs.currentFrame, previous, inputs.previousWeight,
                                  inputs.currentWeight, inputs.aspectScale, slotEntry(lists, w));
    }
}

bool TransformUpload::submit(const InterpolationInputs& inputs) {
    uploads.clear();
    for (uint32_t w : interpolated_upload_detail::listedWorkloads(inputs)) {
        const std::vector<DrawMatrix>& products = slotEntry(lists, w).viewProjections;
        if (products.empty()) continue;
        addUpload(products.data(), products.size(), sizeof(DrawMatrix),
                  inputs.workloads[w].drawBuffers[DrawBufferViewProjTransforms]);
    }
    return submitUploads(inputs.worker);
}

void WorldTransformUpload::process(const InterpolationInputs& inputs) {
    for (uint32_t w : interpolated_upload_detail::listedWorkloads(inputs)) {
        interpolateWorldTransforms(inputs.workloads, w, *inputs.currentFrame, inputs.previousWeight,
                                   inputs.currentWeight, slotEntry(lists, w));
    }
}

bool WorldTransformUpload::submit(const InterpolationInputs& inputs) {
    uploads.clear();
    for (uint32_t w : interpolated_upload_detail::listedWorkloads(inputs)) {
        Workload& workload = inputs.workloads[w];
        const WorldTransformLists& l = slotEntry(lists, w);
        const std::vector<DrawMatrix>& world = workload.drawData.worldTransforms;
        if (world.empty() || l.inverseTransposes.size() != world.size()) continue;
        const std::vector<DrawMatrix>& current = l.current.empty() ? world : l.current;
        const std::vector<DrawMatrix>& previous = l.previous.empty() ? world : l.previous;
        addUpload(current.data(), world.size(), sizeof(DrawMatrix), workload.drawBuffers[DrawBufferWorldTransforms]);
        addUpload(previous.data(), world.size(), sizeof(DrawMatrix),
                  workload.drawBuffers[DrawBufferPreviousWorldTransforms]);
        addUpload(l.inverseTransposes.data(), world.size(), sizeof(DrawMatrix),
                  workload.drawBuffers[DrawBufferWorldInverseTransposes]);
    }
    return submitUploads(inputs.worker);
}

void TileUpload::process(const InterpolationInputs& inputs) {
    paired.assign(paired.size(), 0);
    for (uint32_t w : interpolated_upload_detail::listedWorkloads(inputs)) {
        slotEntry(paired, w) =
            interpolateTiles(inputs.workloads, w, *inputs.currentFrame, inputs.currentWeight, slotEntry(lists, w)) ? 1
                                                                                                                   : 0;
    }
}

bool TileUpload::submit(const InterpolationInputs& inputs) {
    uploads.clear();
    for (uint32_t w : interpolated_upload_detail::listedWorkloads(inputs)) {
        const std::vector<RDPTile>* tiles = tilesFor(w);
        if (tiles == nullptr || tiles->empty()) continue;
        addUpload(tiles->data(), tiles->size(), sizeof(RDPTile),
                  inputs.workloads[w].drawBuffers[DrawBufferInterpolatedTiles]);
    }
    return submitUploads(inputs.worker);
}

const std::vector<RDPTile>* TileUpload::tilesFor(uint32_t index) const {
    return index < paired.size() && paired[index] != 0 ? &lists[index] : nullptr;
}

void LookAtUpload::process(const InterpolationInputs& inputs) {
    paired.assign(paired.size(), 0);
    for (uint32_t w : interpolated_upload_detail::listedWorkloads(inputs)) {
        slotEntry(paired, w) =
            interpolateLookAts(inputs.workloads, w, *inputs.currentFrame, inputs.currentWeight, slotEntry(lists, w))
                ? 1
                : 0;
    }
}

bool LookAtUpload::submit(const InterpolationInputs& inputs) {
    uploads.clear();
    uploaded.assign(uploaded.size(), 0);
    for (uint32_t w : interpolated_upload_detail::listedWorkloads(inputs)) {
        if (w >= paired.size() || paired[w] == 0 || lists[w].empty()) continue;
        addUpload(lists[w].data(), lists[w].size(), sizeof(RSPLookAt),
                  inputs.workloads[w].drawBuffers[DrawBufferInterpolatedLookAts]);
        slotEntry(uploaded, w) = 1;
    }
    return submitUploads(inputs.worker);
}

}  // namespace Lumo
