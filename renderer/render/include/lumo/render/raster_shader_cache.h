// The raster pipelines of draw calls. The ubershader reads a draw's combiner
// and mode words at run time and can draw anything; its eight fixed-function
// variants are built in the background at set-up. Specialised shaders, one
// per distinct RenderParams record, are made on the "Lumo Shader" threads by
// specialising the stored SPIR-V modules, and replace the ubershader for
// their draws once they exist. Nothing ever waits for a specialised shader.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "lumo/render/shader_library.h"
#include "lumo/render/spirv_specializer.h"
#include "lumo/render/workload.h"
#include "prism/prism.h"

namespace Lumo {

// Bits of RenderParams::flags that choose pipeline state.
namespace RenderFlag {
enum : uint32_t {
    NoNearClip = 1u << 1,
    CullFront = 1u << 2,
    SmoothShading = 1u << 3,
    HighColor = 1u << 29,
};
}

// The push constants of every raster program (raster_params.glsl), one
// record per draw: the draw's index into the renderer's per-draw lists and its
// clip-space transform. Everything else a draw reads comes from the frame set.
struct RasterParams {
    uint32_t renderIndex;  // the instruction index: RenderIndices and RasterDraw records
    uint32_t padding[3];
    float screenScale[2];
    float screenOffset[2];
};
static_assert(sizeof(RasterParams) == 32);

// What a raster program needs of one draw besides the workload's records
// and the vertex streams (structured buffer at RasterBinding::Draws, one per
// instruction).
struct RasterDraw {
    float resolution[2];  // the pair's viewport in console pixels: the triangle positions' space
    uint32_t kind;        // RasterKind bits
    uint32_t fillColor;   // the fill register: one RGBA8888 word, or two RGBA5551 (even x high)
    float rect[4];        // rectangles: left, top, right, bottom in render pixels
    float texStart[2];    // rectangles: s, t at the top-left pixel, in texels
    float texStep[2];     // rectangles: texels per render pixel along x and y
    uint32_t padding1;
    float pixelOffset[2];  // half a render pixel in clip space, (1 / width, -1 / height), that screenOffset carries
    uint32_t padding;
};
static_assert(sizeof(RasterDraw) == 64);

// Bits of RasterDraw::kind.
namespace RasterKind {
enum : uint32_t {
    Rectangle = 1u << 0,      // unit-square corners placed by the transform; else triangles
    Framebuffer32 = 1u << 1,  // the target holds 32-bit pixels (the fill colour is one word)
    Flipped = 1u << 2         // rectangles: s steps down the rows and t along them (texStep is s, t per pixel)
};
}

// The per-vertex input streams of every raster pipeline: slot 0 POSITION
// (four floats, stride 16), slot 1 TEXCOORD (two floats, stride 8), slot 2
// COLOR (four floats, stride 16), at locations 0, 1, 2.
namespace RasterStream {
enum : uint32_t { Position = 0, Texcoord = 1, Color = 2, Count = 3 };
}
constexpr uint32_t rasterStreamStrides[RasterStream::Count] = {16, 8, 16};
// Fills a pipeline description's input slots and elements with the streams;
// without `texcoords` (a vertex program that reads none) slot 1 is left out.
void setRasterVertexInput(prism::RenderGraphicsPipelineDesc& desc, bool texcoords = true);

// A colour's four channels (0 to 1) as RGBA8, red in bits 0-7, rounded.
uint32_t packRasterColor(const float color[4]);

// One tile descriptor as the raster programs read it (structured buffer of
// 64-byte records at RasterBinding::Tiles).
struct RasterTile {
    uint32_t fmt;
    uint32_t siz;
    uint32_t line;  // 64-bit TMEM words per row
    uint32_t tmem;  // TMEM address in 64-bit words
    uint32_t palette;
    uint32_t cms;  // bit 0 mirror, bit 1 clamp
    uint32_t cmt;
    uint32_t masks;
    uint32_t maskt;
    uint32_t shifts;
    uint32_t shiftt;
    uint32_t uls;  // 10.2
    uint32_t ult;
    uint32_t lrs;
    uint32_t lrt;
    uint32_t padding;
};
static_assert(sizeof(RasterTile) == 64);

RasterTile rasterTileFrom(const TileDescriptor& tile);

// Bindings of the frame set (set 0) that the raster programs read besides
// FrParams, instanceRDPParams, instanceRenderIndices and DynamicRenderParams:
// the frame set's byte-address and structured buffers of this renderer's own.
namespace RasterBinding {
enum : uint32_t {
    Tiles = 36,  // RasterTile records, parallel to the workload's tiles (and to GPUTiles)
    Draws = 37   // RasterDraw records, one per instruction
};
}

// The raster programs' two texture arrays (raster_texture.glsl) hold each
// slot's image (gTextures, set 1) and its raw TMEM bytes (gTMEM, set 2). Their
// length is the specialisation constant of this id, given to every raster
// pipeline as the upper bound of the library's texture array sets
// (ShaderLibrary::textureArrayUpperBound), so that programs and layouts agree.
// A draw tile whose slot lies past them samples transparent black.
constexpr uint32_t rasterTextureSlotsConstant = 5;

// The cache key: XXH3-64 of the record's 20 bytes.
uint64_t renderParamsDigest(const RenderParams& params);

// What one raster pipeline is built from.
struct RasterPipelineDesc {
    prism::RenderDevice* device = nullptr;
    const prism::RenderPipelineLayout* pipelineLayout = nullptr;
    const prism::RenderShader* vertexShader = nullptr;
    const prism::RenderShader* pixelShader = nullptr;
    // Blend the first output with the target by the second output's alpha:
    // first * alpha + target * (1 - alpha).
    bool blendWithTarget = false;
    bool cullFront = false;
    bool noDepthClip = false;
    bool depthTest = false;
    bool depthWrite = false;
    bool alphaAccumulate = false;
    bool highColor = false;
    bool spare = false;
    std::vector<prism::RenderSpecConstant> specConstants;
    prism::RenderMultisampling multisampling;
};

// Whether a blender cycle (P, A, M, B selectors) reads the colour in memory.
bool blenderCycleReadsMemory(uint32_t p, uint32_t a, uint32_t m, uint32_t b);
// Whether a draw with these other-mode words blends with its target.
bool rasterBlendsWithTarget(uint32_t otherModeL, uint32_t otherModeH);

// The fixed-function state of a specialised pipeline for `params`.
void setRasterPipelineState(const RenderParams& params, RasterPipelineDesc& desc);
// The ubershader variant a draw uses: depth test + 2 x depth write + 4 x
// alpha accumulate.
uint32_t ubershaderVariant(uint32_t otherModeL, uint32_t otherModeH);

// The graphics pipeline of a raster record; null when the device refuses it.
std::unique_ptr<prism::RenderPipeline> createRasterPipeline(const RasterPipelineDesc& desc);
// The layout every raster pipeline shares: the 32-byte RasterParams for the
// vertex and pixel stages, then set 0 the frame set, sets 1 and 2 the texture
// array set, set 3 the framebuffer set.
std::unique_ptr<prism::RenderPipelineLayout> createRasterPipelineLayout(prism::RenderDevice* device,
                                                                        const ShaderLibrary& library);

class RasterUbershader {
public:
    static constexpr uint32_t variantCount = 8;
    static constexpr uint32_t pushConstantSize = sizeof(RasterParams);

    RasterUbershader(prism::RenderDevice* device, prism::RenderShaderFormat format,
                     const prism::RenderMultisampling& multisampling, const ShaderLibrary& library,
                     uint32_t threadCount);
    ~RasterUbershader();

    // The pipeline of variant depth test + 2 x depth write + 4 x alpha accumulate.
    const prism::RenderPipeline* getPipeline(bool depthTest, bool depthWrite, bool alphaAccumulate) const;
    // Joins the creation threads and releases the shaders; later calls do nothing.
    void waitForPipelineCreation();

    std::unique_ptr<prism::RenderPipeline> pipelines[variantCount];
    // Drawn over a draw's pixels again for the post-blend dither noise.
    std::unique_ptr<prism::RenderPipeline> noiseAddPipeline;
    std::unique_ptr<prism::RenderPipeline> noiseSubPipeline;
    std::unique_ptr<prism::RenderPipeline> noiseSubAltPipeline;
    std::unique_ptr<prism::RenderPipelineLayout> pipelineLayout;

private:
    std::unique_ptr<prism::RenderShader> vertexShader;
    std::unique_ptr<prism::RenderShader> pixelShader;
    std::vector<std::vector<RasterPipelineDesc>> creationLists;
    std::vector<std::thread> creationThreads;
    std::mutex firstPipelineMutex;
    std::condition_variable firstPipelineCondition;
    bool firstPipelineDone = false;
    bool creationDone = false;
};

class SpecializedRasterShader {
public:
    // Builds the pipeline; `pipeline` stays null when a step fails.
    // `textureSlots`: the length of the programs' texture arrays.
    SpecializedRasterShader(prism::RenderDevice* device, const RenderParams& params,
                            const prism::RenderPipelineLayout* layout, prism::RenderShaderFormat format,
                            const prism::RenderMultisampling& multisampling, const SpirvModule* modules,
                            uint32_t textureSlots);

    RenderParams params;
    prism::RenderDevice* device;
    std::unique_ptr<prism::RenderPipeline> pipeline;
};

class RasterShaderCache {
public:
    static constexpr uint32_t moduleSlotCount = 10;

    // Starts `threadCount` compile threads; the ubershader uses up to
    // `pipelineThreadCount` (at most eight) creation threads.
    RasterShaderCache(uint32_t threadCount, uint32_t pipelineThreadCount);
    ~RasterShaderCache();

    // Thread counts for a machine of `hardwareThreads`: max(1, n / 2) compile
    // threads and max(1, n - 2) pipeline creation threads.
    static uint32_t compileThreadsFor(uint32_t hardwareThreads);
    static uint32_t pipelineThreadsFor(uint32_t hardwareThreads);

    // Builds a new ubershader (the previous one goes once the new one exists)
    // and, for SPIR-V, parses the specialisation modules.
    void setupUbershader(prism::RenderDevice* device, prism::RenderShaderFormat format, const ShaderLibrary& library,
                         const prism::RenderMultisampling& multisampling);
    // Asks for a specialised shader; returns at once. A record is built at
    // most once until clearShaders.
    void submit(const RenderParams& params);
    // The finished specialised shader of the record, or null. Valid until
    // clearShaders or the cache's end.
    const SpecializedRasterShader* findShader(const RenderParams& params);
    RasterUbershader* getUbershader() { return ubershader.get(); }
    size_t shaderCount();
    // Drops the queued records and returns once every compile thread waits.
    void discardQueue();
    void clearShaders();

    const prism::RenderMultisampling& multisampling() const { return multisampling_; }
    // The length of the raster programs' texture arrays on the cache's device.
    uint32_t textureSlots() const { return textureSlots_; }

private:
    struct BuildThread {
        std::thread thread;
        std::atomic<bool> running{false};
    };
    void compileLoop(BuildThread* self);

    prism::RenderDevice* device = nullptr;
    prism::RenderShaderFormat format = prism::RenderShaderFormat::UNKNOWN;
    prism::RenderMultisampling multisampling_;
    uint32_t textureSlots_ = 0;
    std::unique_ptr<RasterUbershader> ubershader;
    SpirvModule modules[moduleSlotCount];

    std::mutex pendingMutex;
    std::unordered_map<uint64_t, bool> pendingDigests;
    std::mutex buildQueueMutex;
    std::condition_variable buildQueueCondition;
    std::deque<RenderParams> buildQueue;
    int32_t busyThreads = 0;
    std::mutex builtShadersMutex;
    std::unordered_map<uint64_t, std::unique_ptr<SpecializedRasterShader>> builtShaders;

    std::vector<std::unique_ptr<BuildThread>> buildThreads;
    uint32_t threadCount;
    uint32_t pipelineThreadCount;
};

}  // namespace Lumo
