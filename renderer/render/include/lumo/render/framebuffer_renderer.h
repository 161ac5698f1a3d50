// The GPU work of a workload: the vertex transform of its draw data, the
// draws of each framebuffer pair into that pair's render targets, and the
// transfers between the game's framebuffers in RDRAM and the render targets.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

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

// Moves framebuffer rows between RDRAM and render targets. RDRAM holds the
// console's 32-bit words in host order; pixels are read and written with the
// console's byte order. Formats: siz 2 (16-bit) as RGBA5551 colour or, with
// fmt 5, as the console's depth words; siz 3 as RGBA8888.
class FramebufferStorage {
public:
    // Records the copy of `rows` rows of `width` pixels at `address` into the
    // top-left of the target.
    void uploadRAM(RenderWorker* worker, RenderTarget& target, const uint8_t* rdram, uint32_t address, uint32_t width,
                   uint32_t rows, uint8_t siz, uint8_t fmt);
    // Records the copy of rows [first, end) of the target into a read-back
    // buffer; read-backs are consumed in the order they were recorded.
    void recordReadback(RenderWorker* worker, RenderTarget& target, uint32_t width, uint32_t first, uint32_t end);
    // Once the recorded work ran: writes the next read-back's rows into RDRAM
    // at `address`, converted to the framebuffer's format (dither mode as in
    // other mode H bits 6-7; 3 none).
    void writeReadbackToRAM(uint8_t* rdram, uint32_t address, uint32_t width, uint32_t first, uint32_t end, uint8_t siz,
                            uint8_t fmt, uint32_t ditherMode);
    // Drops the frame's staging and read-back buffers (their work is done).
    void endFrame();

    // The console's depth word of a depth in 0..1, and back.
    static uint16_t depthToN64(float depth);
    static float n64DepthToFloat(uint16_t word);

private:
    std::vector<std::unique_ptr<prism::RenderBuffer>> stagingBuffers;
    std::vector<std::unique_ptr<prism::RenderBuffer>> readbackBuffers;
    size_t readbackReadIndex = 0;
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
