// The per-draw data of a frame generated between two game frames: each kind
// (view transforms, world transforms, tile records, look-at pairs) is
// computed on the CPU at the frame's weights and taken to the workloads' GPU
// copies by an uploader of its own, whose copies the frame's command list
// records before the vertices are transformed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "lumo/app/transform_matcher.h"
#include "lumo/render/buffer_uploader.h"
#include "lumo/render/workload.h"

namespace prism {
class RenderDevice;
}

namespace Lumo {

class RenderWorker;

// What a frame's interpolation works from.
struct InterpolationInputs {
    RenderWorker* worker = nullptr;
    Workload* workloads = nullptr;  // the workload ring's slots
    const TransformFrame* currentFrame = nullptr;
    // The game frame before; its matches count only once it has data.
    const TransformFrame* previousFrame = nullptr;
    float currentWeight = 1.0f;
    float previousWeight = 0.0f;
    float aspectScale = 1.0f;
};

class InterpolatedUpload {
public:
    virtual ~InterpolatedUpload() = default;
    // A new uploader on `device`; the one before is stopped and released
    // first.
    void createUploader(prism::RenderDevice* device);
    // Computes the interpolated data of the current frame's workloads.
    virtual void process(const InterpolationInputs& inputs) = 0;
    // Builds `uploads` from what process made and hands them to the
    // uploader; false when there was nothing to hand over (the uploader was
    // not called).
    virtual bool submit(const InterpolationInputs& inputs) = 0;

    std::unique_ptr<BufferUploader> uploader;
    std::vector<BufferUpload> uploads;

protected:
    // Adds the upload of `count` elements of `stride` bytes from `data` into
    // `destination`.
    void addUpload(const void* data, size_t count, uint64_t stride, BufferPair& destination);
    // Hands `uploads` to the uploader when there are any.
    bool submitUploads(RenderWorker* worker);
};

// Lists indexed by workload slot, grown as slots are seen.
template <typename T>
T& slotEntry(std::vector<T>& list, uint32_t index) {
    if (list.size() <= index) list.resize(index + 1);
    return list[index];
}

// The view, projection and view-projection matrices of every drawn
// projection at both weights; the current view-projections go to the
// workload's view-projection buffer.
class TransformUpload : public InterpolatedUpload {
public:
    void process(const InterpolationInputs& inputs) override;
    bool submit(const InterpolationInputs& inputs) override;
    std::vector<ViewTransformLists> lists;  // by workload slot
};

// The world matrices at both weights and the inverse transposes of the
// current ones; a workload the previous frame did not pair keeps its own
// matrices at both weights.
class WorldTransformUpload : public InterpolatedUpload {
public:
    void process(const InterpolationInputs& inputs) override;
    bool submit(const InterpolationInputs& inputs) override;
    std::vector<WorldTransformLists> lists;  // by workload slot
};

// The tile records of paired workloads with their coordinates moved to the
// current weight.
class TileUpload : public InterpolatedUpload {
public:
    void process(const InterpolationInputs& inputs) override;
    bool submit(const InterpolationInputs& inputs) override;
    // The interpolated records of workload `index` this frame, or null when
    // the frame did not pair it.
    const std::vector<RDPTile>* tilesFor(uint32_t index) const;
    std::vector<std::vector<RDPTile>> lists;  // by workload slot
    std::vector<uint8_t> paired;              // by workload slot
};

// The look-at pairs of paired workloads, each matched pair moved back from
// the current one by the part of its change not yet reached.
class LookAtUpload : public InterpolatedUpload {
public:
    void process(const InterpolationInputs& inputs) override;
    bool submit(const InterpolationInputs& inputs) override;
    // True when this frame's pairs of workload `index` were handed to its
    // interpolated look-at buffer.
    bool uploadedFor(uint32_t index) const { return index < uploaded.size() && uploaded[index] != 0; }
    std::vector<std::vector<RSPLookAt>> lists;  // by workload slot
    std::vector<uint8_t> paired;                // by workload slot
    std::vector<uint8_t> uploaded;              // by workload slot
};

}  // namespace Lumo
