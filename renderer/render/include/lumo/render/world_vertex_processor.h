// World-space positions, normals and velocities of a workload's vertices,
// computed on the GPU from its world matrices between two game frames.
#pragma once

#include <cstdint>
#include <memory>

#include "lumo/render/library_descriptor_sets.h"
#include "lumo/render/shader_library.h"
#include "lumo/render/workload.h"

namespace Lumo {

class RenderWorker;

class WorldVertexProcessor {
public:
    // Creates the descriptor set on `device`.
    explicit WorldVertexProcessor(prism::RenderDevice* device);
    // Binds the workload's vertex lists, its three world-matrix buffers and
    // its world output buffers. The vertices not yet in the world output
    // buffers are processed; their used sizes advance past them.
    void setup(Workload& workload, float prevFrameWeight, float curFrameWeight);
    // Records the compute pass (nothing when there are no vertices).
    void record(RenderWorker* worker, ShaderLibrary* library);

    // The pass's push constants.
    const RSPWorldCB& constants() const { return cb; }

private:
    RSPWorldCB cb{};
    std::unique_ptr<RSPWorldDescriptorSet> descriptorSet;
    Workload* workload = nullptr;
};

}  // namespace Lumo
