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

// The cache key: XXH3-64 of the record's 20 bytes.
uint64_t renderParamsDigest(const RenderParams& params);

// What one raster pipeline is built from.
struct RasterPipelineDesc {
    prism::RenderDevice* device = nullptr;
    const prism::RenderPipelineLayout* pipelineLayout = nullptr;
    const prism::RenderShader* vertexShader = nullptr;
    const prism::RenderShader* pixelShader = nullptr;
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

class RasterUbershader {
public:
    static constexpr uint32_t variantCount = 8;
    // Push constants shared by every raster program (see raster.frag).
    static constexpr uint32_t pushConstantSize = 128;

    RasterUbershader(prism::RenderDevice* device, prism::RenderShaderFormat format,
                     const prism::RenderMultisampling& multisampling, bool highColor, uint32_t threadCount);
    ~RasterUbershader();

    const prism::RenderPipeline* getPipeline(bool depthTest, bool depthWrite, bool alphaAccumulate) const;
    // Joins the creation threads and releases the shaders; later calls do nothing.
    void waitForPipelineCreation();

    std::unique_ptr<prism::RenderPipeline> pipelines[variantCount];
    std::unique_ptr<prism::RenderDescriptorSetDesc> setDesc;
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
    SpecializedRasterShader(prism::RenderDevice* device, const RenderParams& params,
                            const prism::RenderPipelineLayout* layout, prism::RenderShaderFormat format,
                            const prism::RenderMultisampling& multisampling, const SpirvModule* modules);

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
    void setupUbershader(prism::RenderDevice* device, prism::RenderShaderFormat format, bool highColor,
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

private:
    struct BuildThread {
        std::thread thread;
        std::atomic<bool> running{false};
    };
    void compileLoop(BuildThread* self);

    prism::RenderDevice* device = nullptr;
    prism::RenderShaderFormat format = prism::RenderShaderFormat::UNKNOWN;
    prism::RenderMultisampling multisampling_;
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
