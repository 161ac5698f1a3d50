// The GPU work of a workload: the vertex transform of its draw data, the
// draws of each framebuffer pair into that pair's render targets, and the
// transfers between the game's framebuffers in RDRAM and the render targets.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "lumo/render/framebuffer_storage.h"
#include "lumo/render/render_target.h"
#include "lumo/render/shader_library.h"
#include "lumo/render/workload.h"

namespace Lumo {

class RenderWorker;

// Takes every vertex of a workload through its matrices and viewport on the
// GPU (the shader library's rspProcess), writing the workload's output buffers.
class VertexTransformPass {
public:
    explicit VertexTransformPass(ShaderLibrary* library) : library(library) {}
    // Binds the workload's draw-data and output buffers.
    void setup(Workload& workload);
    void record(RenderWorker* worker);

private:
    ShaderLibrary* library;
    std::unique_ptr<prism::RenderDescriptorSet> descriptorSet;
    Workload* workload = nullptr;
    uint32_t vertexCount = 0;
};

class FramebufferRenderer {
public:
    FramebufferRenderer(RenderWorker* worker, ShaderLibrary* library);
    ~FramebufferRenderer();

    // Begins a frame: the objects of the previous frame are released (its work
    // must be finished).
    void startFrame();
    // Records the draws of pair `pairIndex` into the targets (depth is the
    // pair's depth target or a stand-in of at least the colour size).
    void recordFramebufferPair(RenderWorker* worker, Workload& workload, uint32_t pairIndex, RenderTarget* color,
                               RenderTarget* depth);

private:
    ShaderLibrary* library;
    std::vector<std::unique_ptr<prism::RenderFramebuffer>> frameFramebuffers;
    std::vector<std::unique_ptr<prism::RenderDescriptorSet>> frameDescriptorSets;
};

}  // namespace Lumo
