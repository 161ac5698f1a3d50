// The GPU work of a workload: the vertex transform of its draw data and the
// draws of each framebuffer pair into that pair's render targets.
//
// The framebuffer renderer works in two phases. First every draw call of a
// pair becomes a fixed-size instruction (kind, pipeline, clip-space transform,
// scissor in render-target pixels, range of indices or vertices); all of the
// console's screen coordinates become render-target pixels here, with the
// resolution scale, the widescreen aspect correction and the extended origins
// applied. Then, once the workload's buffers are uploaded, each pair's render
// pass is recorded from those instructions, changing bound state only where an
// instruction needs other state.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "lumo/render/buffer_uploader.h"
#include "lumo/render/fixed_rect.h"
#include "lumo/render/framebuffer_manager.h"
#include "lumo/render/raster_shader_cache.h"
#include "lumo/render/render_target.h"
#include "lumo/render/render_target_manager.h"
#include "lumo/render/shader_library.h"
#include "lumo/render/texture_cache.h"
#include "lumo/render/workload.h"
#include "lumo/render/world_vertex_processor.h"

namespace Lumo {

class RenderWorker;

// Takes every vertex of a workload through its matrices, lights, texture
// generation, fog and viewport on the GPU (the shader library's
// rspProcess), writing the workload's output
// buffers, then applies the display list's vertex modifications to the screen
// positions (rspModify).
class VertexTransformPass {
public:
    explicit VertexTransformPass(ShaderLibrary* library) : library(library) {}
    ~VertexTransformPass();
    // Binds the workload's draw-data and output buffers and copies its
    // modification records for the GPU. The vertices not yet in the output
    // buffers are transformed, moved by their deltas to where they stand at
    // the given weights of the previous and current game frame (1 = current);
    // the output buffers' used sizes advance past them. `lookAts`: a
    // generated frame's look-at pairs on the GPU, read in place of the
    // workload's own (null: the workload's).
    void setup(Workload& workload, float prevFrameWeight, float curFrameWeight, const BufferPair* lookAts = nullptr);
    void record(RenderWorker* worker);

private:
    // Records the pass hands the GPU from the host.
    struct HostRecords {
        std::unique_ptr<prism::RenderBuffer> buffer;
        std::unique_ptr<prism::RenderBufferFormattedView> view;  // before the buffer when released
        uint64_t capacity = 0;

        ~HostRecords() { view.reset(); }
    };
    void fillRecords(HostRecords& records, const void* data, uint64_t bytes, uint32_t flags,
                     prism::RenderFormat format);

    ShaderLibrary* library;
    Workload* workload = nullptr;
    RSPProcessCB process{};
    uint32_t modifyCount = 0;
    HostRecords lightRecords;   // RSPLight
    HostRecords lookAtRecords;  // RSPLookAt
    HostRecords modifyRecords;  // the modification records as pairs of words
    std::unique_ptr<RSPProcessDescriptorSet> processSet;
    std::unique_ptr<RSPModifyDescriptorSet> modifySet;
};

// An extended origin: none, or where between the console screen's left (0)
// and right (1024) edge a coordinate is anchored.
inline constexpr uint16_t originNone = 2048;

using ResolutionScale = std::array<float, 4>;  // x and y used

// A quarter-pixel rectangle in render-target pixels, for scissors and fills:
// the horizontal edges scaled about their anchors by `ratio`, snapped to the
// integer vertical scale when anchored to a screen edge. Empty gives zeros.
prism::RenderRect convertScissorRect(const FixedRect& rect, const ResolutionScale& resScale, uint32_t fbWidth,
                                     float ratio, float extOrigin, int32_t misalign, uint16_t leftOrigin,
                                     uint16_t rightOrigin);
// The same conversion for viewports, kept in floating point.
prism::RenderViewport convertViewportRect(const FixedRect& rect, const ResolutionScale& resScale, uint32_t fbWidth,
                                          float ratio, float extOrigin, float misalign, uint16_t leftOrigin,
                                          uint16_t rightOrigin);
// The horizontal ratio of a pair: base / target aspect when the pair's scissor
// is within 10 % of the base aspect ratio, else 1.
float pairInverseRatio(const FixedRect& pairScissor, float nativeAspect, float targetAspect);

// What the workload pass gives for one framebuffer pair.
struct FramebufferPairParams {
    RenderWorker* worker = nullptr;
    RenderFramebufferStorage* storage = nullptr;
    Workload* workload = nullptr;
    uint32_t pairIndex = 0;
    uint32_t fbWidth = 0;       // the pair's colour width in console pixels
    uint32_t scaledWidth = 0;   // render pixels
    uint32_t scaledHeight = 0;  // render pixels
    RasterShaderCache* rasterShaderCache = nullptr;
    ResolutionScale resScale = {1.0f, 1.0f, 1.0f, 1.0f};
    float nativeAspect = 4.0f / 3.0f;
    float targetAspect = 4.0f / 3.0f;
    float extOrigin = 0.0f;  // 0 to 1: how far extended origins move draws towards the edges
    float misalign = 0.0f;   // the target's horizontal misalignment in render pixels
    bool ubershadersOnly = false;
    bool ditherNoise = false;
    bool negativeDitherNoise = false;
    uint32_t callLimit = UINT32_MAX;
    // The frame's calls from this index on (in frame order, every pair
    // counted) are not recorded: the inspector's "View Draw Call".
    uint32_t frameCallLimit = UINT32_MAX;
};

class FramebufferRenderer {
public:
    // Instruction kinds.
    static constexpr int32_t kindNone = 0;
    static constexpr int32_t kindTriangles = 2;
    static constexpr int32_t kindScreenTriangles = 3;
    static constexpr int32_t kindRectangle = 4;
    static constexpr int32_t kindFill = 5;
    static constexpr int32_t kindVertexTest = 6;
    // Instruction flags.
    static constexpr uint8_t flagVertexTestIndices = 1u << 0;
    static constexpr uint8_t flagNoise = 1u << 1;
    static constexpr uint8_t flagNegativeNoiseOnly = 1u << 2;

    struct FillDescription {
        int32_t rect[4];  // left, top, right, bottom in render pixels
        float clear[4];   // colour, or the depth in the first value
    };
    static_assert(sizeof(FillDescription) == 32);

    // One draw call of the workload, in pair order.
    struct Instruction {
        int32_t kind = kindNone;
        union {
            RenderParams params;  // kinds 2 to 4
            FillDescription fill;
            RSPVertexTestZCB vertexTest;
        };
        const prism::RenderPipeline* pipeline = nullptr;
        float screenScale[2] = {1.0f, 1.0f};
        float screenOffset[2] = {0.0f, 0.0f};
        prism::RenderRect scissor;
        uint32_t first = 0;
        uint32_t triangleCount = 0;
        uint8_t flags = 0;
        // The draw call it came from (its colours and depth for the push block).
        const DrawCall* call = nullptr;

        Instruction() : fill{} {}
    };

    // One per converted draw call, uploaded as the structured buffer
    // instanceRenderIndices.
    struct RenderIndices {
        uint32_t instanceIndex = 0;
        uint32_t faceIndicesStart = 0;
        uint32_t rdpTileIndex = 0;
        uint32_t rdpTileCount = 0;
        uint32_t highlightColor = 0;
    };
    static_assert(sizeof(RenderIndices) == 20);

    struct FrameParams {
        uint32_t frameCount = 0;
        uint32_t viewUbershaders = 0;
        float ditherNoiseStrength = 1.0f;
    };
    static_assert(sizeof(FrameParams) == 12);

    struct FramebufferParams {
        float resolution[2];
        float resolutionScale[2];
        float horizontalMisalignment;
    };
    static_assert(sizeof(FramebufferParams) == 20);

    struct RunEntry {
        uint32_t runIndex = 0;
        uint8_t flag = 0;
    };

    // What one pair index keeps across workloads.
    struct PairResources {
        std::unique_ptr<prism::RenderBuffer> paramsBuffer;  // FramebufferParams, 256 bytes
        std::unique_ptr<FramebufferDescriptorSet> setA;     // depth target readable (read-only depth)
        std::unique_ptr<FramebufferDescriptorSet> setB;     // dummy depth (depth written)
        RenderFramebufferStorage* storage = nullptr;
        std::vector<std::vector<uint32_t>> runs;
        std::vector<RunEntry> runEntries;
        prism::RenderViewport viewport;
        float resScale[2] = {1.0f, 1.0f};
        bool colorIs32Bit = false;
    };

    // Bits of GPUTile::flags.
    static constexpr uint32_t tileFramebufferDirect = 1u << 0;  // a framebuffer copy needing no palette
    static constexpr uint32_t tileFromTexture = 1u << 1;        // sampled from gTextures[textureIndex]
    static constexpr uint32_t tileFramebuffer = 1u << 2;        // the texture is a framebuffer tile copy
    static constexpr uint32_t tileRawTMEM = 1u << 3;            // TMEM holds framebuffer contents: read it as is
    static constexpr uint32_t tileMipmaps = 1u << 4;
    static constexpr uint32_t tileShiftHalf = 1u << 5;

    // The texture cache as it was when the workload began.
    struct TextureSnapshot {
        std::vector<uint32_t> versions;
        std::vector<Texture*> textures;
        std::vector<Texture*> replacements;
        std::vector<uint32_t> freeSlots;
        uint32_t textureCount = 0;
        int32_t cacheVersion = 0;
        bool replacementsEnabled = false;
    };

    // A framebuffer tile copy a workload's draws sample, at its descriptor slot.
    struct ExtraTexture {
        const prism::RenderTexture* texture = nullptr;
        uint32_t slot = 0;
    };

    FramebufferRenderer(RenderWorker* worker, ShaderLibrary* library);
    ~FramebufferRenderer();

    // Copies the cache's slots, versions and free slots under its mutex and
    // forgets the previous workload's framebuffer tile copies.
    void takeTextureSnapshot(TextureCache& cache);
    // Fills the GPUTile of every used draw tile: a texture tile from the
    // texture cache (marking the texture used at `useStamp`), a framebuffer
    // tile from its tile copy, which takes a free descriptor slot for this
    // workload. A framebuffer tile without a copy keeps its record.
    void resolveDrawTiles(const DrawCallTile* tiles, size_t count, GPUTile* gpuTiles,
                          FramebufferManager& framebufferManager, TextureCache& cache, uint64_t useStamp);

    // Begins a workload: clears the instruction and RenderIndices lists,
    // stores the frame values and makes any missing dummy texture.
    void createDummyTargets(RenderWorker* worker, uint8_t viewUbershaders, float ditherNoiseStrength,
                            const prism::RenderMultisampling& multisampling);
    // Converts the draw calls of one pair into instructions (pair index 0 upwards).
    void recordFramebufferPair(const FramebufferPairParams& params);
    // Uploads the RenderIndices, FrameParams, the per-draw RasterDraw records
    // and the workload's tile records through the renderer's own uploader,
    // binds them with the workload's per-call records in the frame set the
    // raster programs read (the vertex streams are bound as vertex buffers
    // while a pass is recorded) and brings the texture arrays up to date.
    void submitDrawCallUploads(RenderWorker* worker);
    // The barriers and copies of the given uploaders and the own one, and the
    // vertex transform and the world vertex processing (when given) between
    // them.
    void recordBufferUploads(RenderWorker* worker, const std::vector<BufferUploader*>& uploaders,
                             VertexTransformPass* vertexTransform, WorldVertexProcessor* worldVertices = nullptr);
    // Records the render pass of a prepared pair.
    void recordRenderPass(RenderWorker* worker, uint32_t pairIndex);
    void waitForUploaders();
    void advanceWorkloadCounter() { frameParams.frameCount++; }
    // A generated frame's tile records, moved to its weight, in place of the
    // workload's for the next uploads (null: the workload's own). The list
    // must live until submitDrawCallUploads. `gpuCopy`: where the records
    // were uploaded already, bound as they are (null: uploaded here).
    void setInterpolatedTiles(const std::vector<RDPTile>* tiles, const BufferPair* gpuCopy = nullptr) {
        interpolatedTiles = tiles;
        interpolatedTilesCopy = tiles != nullptr ? gpuCopy : nullptr;
    }
    // Releases the dummy textures (the next createDummyTargets makes them again).
    void resetGPUResources();

    const std::vector<Instruction>& instructions() const { return instructionList; }
    const std::vector<RenderIndices>& renderIndices() const { return renderIndicesList; }
    const std::vector<RasterTile>& rasterTiles() const { return rasterTileList; }
    const std::vector<RasterDraw>& rasterDraws() const { return rasterDrawList; }
    const PairResources& pair(uint32_t index) const { return pairResources[index]; }
    const FrameParams& frame() const { return frameParams; }
    const TextureSnapshot& textureSnapshot() const { return snapshot; }
    const std::vector<ExtraTexture>& extraTextures() const { return extraTextureList; }
    // The texture array sets the raster programs read: each slot's image
    // (gTextures, set 1) and its raw TMEM bytes (gTMEM, set 2); null before
    // the first workload's uploads.
    const TextureArrayDescriptorSet* textureArray() const { return textureSet.get(); }
    const TextureArrayDescriptorSet* tmemArray() const { return tmemSet.get(); }
    // What a slot of the two arrays holds: the texture of the cache or the
    // tile copy, or null for the placeholder.
    const prism::RenderTexture* textureInSlot(uint32_t slot) const {
        return slot < slotTextures.size() ? slotTextures[slot] : nullptr;
    }
    const prism::RenderTexture* tmemInSlot(uint32_t slot) const {
        return slot < slotTMEM.size() ? slotTMEM[slot] : nullptr;
    }

private:
    void prepareProjection(const FramebufferPairParams& params, const Projection& projection, PairResources& pair,
                           float invRatio);
    void recordInstructionRun(RenderWorker* worker, PairResources& pair, const std::vector<uint32_t>& run);
    void bindPairState(prism::RenderCommandList& list, PairResources& pair);
    void setDepthMode(RenderWorker* worker, PairResources& pair, bool readOnly);
    // Writes the frame set's buffers for the workload's draws.
    void bindFrameSet(const Workload& w);
    void recordNoise(prism::RenderCommandList& list, const Instruction& in);
    // Sizes the vertex-test index buffer for the runs prepared so far and
    // binds the vertex test's inputs.
    void prepareVertexTests(const Workload& w);
    RasterDraw rasterDrawFor(const Instruction& in, const PairResources& pair) const;
    // Writes the snapshot's changed slots and this workload's tile copies
    // into the texture array set, growing it when the textures outgrow it.
    void updateTextureDescriptors();
    // Makes both arrays anew at `capacity` with the placeholders in every slot.
    void createTextureArrays(uint32_t capacity);
    // Puts a texture and its TMEM bytes at a slot of the arrays (null: the
    // placeholder).
    void setTextureSlot(uint32_t slot, const prism::RenderTexture* texture, const prism::RenderTexture* tmem);
    // A cached texture's slot as the snapshot has it.
    void restoreTextureSlot(uint32_t slot);
    // Tells once that a draw tile's slot lies past the arrays the device
    // allows (its draws sample transparent black).
    void reportSlotPastArrays(uint32_t slot);
    // Makes the placeholders and records their first contents once.
    void createPlaceholders();
    void recordPlaceholders(prism::RenderCommandList& list);

    ShaderLibrary* library;
    prism::RenderDevice* device;
    std::unique_ptr<BufferUploader> uploader;
    std::vector<BufferUploader*> lastUploaders;
    std::vector<Instruction> instructionList;
    std::vector<RenderIndices> renderIndicesList;
    std::vector<PairResources> pairResources;
    uint32_t pairCounter = 0;
    FrameParams frameParams;
    BufferPair renderIndicesBuffer;
    BufferPair frameParamsBuffer;
    // The workload's draw tiles as the raster programs read them, two zero
    // records after them (a call without tiles, or with one, reads those).
    std::vector<RasterTile> rasterTileList;
    BufferPair rasterTilesBuffer;
    // One RasterDraw per instruction.
    std::vector<RasterDraw> rasterDrawList;
    BufferPair rasterDrawsBuffer;
    BufferPair rdpTilesBuffer;
    BufferPair gpuTilesBuffer;
    // The raster programs' sets: the frame set (0) and the two texture array
    // sets of one layout, the slots' images (1) and their TMEM bytes (2),
    // since each array holds one kind of image; the pairs own their
    // framebuffer sets (3).
    std::unique_ptr<FrameDescriptorSet> frameSet;
    std::unique_ptr<TextureArrayDescriptorSet> textureSet;
    std::unique_ptr<TextureArrayDescriptorSet> tmemSet;
    // The number of slots the arrays have on this device, and what each holds.
    uint32_t arraySlots = 0;
    bool slotPastArraysReported = false;
    std::vector<const prism::RenderTexture*> slotTextures;
    std::vector<const prism::RenderTexture*> slotTMEM;
    // The slots the last workload's tile copies took.
    std::vector<uint32_t> lastExtraSlots;
    // What a slot holds while nothing is there: a transparent black texel
    // and a TMEM image of zeros (every slot a program may index is valid).
    std::unique_ptr<prism::RenderTexture> placeholderTexture;
    std::unique_ptr<prism::RenderTexture> placeholderTMEM;
    std::unique_ptr<prism::RenderBuffer> placeholderUpload;
    bool placeholdersReady = false;
    const std::vector<RDPTile>* interpolatedTiles = nullptr;
    const BufferPair* interpolatedTilesCopy = nullptr;
    TextureSnapshot snapshot;
    std::vector<ExtraTexture> extraTextureList;
    std::vector<prism::RenderTextureBarrier> extraTextureBarriers;
    // The snapshot version each slot of the texture array set holds.
    std::vector<int32_t> slotVersions;
    int32_t appliedCacheVersion = 0;
    bool appliedReplacements = false;
    // Bound where a workload lacks a list (a buffer must be bound).
    std::unique_ptr<prism::RenderBuffer> emptyBuffer;

    std::unique_ptr<prism::RenderTexture> dummyColorTexture;
    std::unique_ptr<prism::RenderTextureView> dummyColorView;
    std::unique_ptr<prism::RenderTexture> dummyDepthTexture;
    std::unique_ptr<prism::RenderTextureView> dummyDepthView;
    bool dummyColorReady = false;
    bool dummyDepthReady = false;

    // The workload's streams and the ubershader's objects for the pairs.
    const Workload* workload = nullptr;
    const prism::RenderPipelineLayout* pipelineLayout = nullptr;
    const prism::RenderPipeline* noisePipelines[3] = {};
    // The indices drawn inside vertex-test runs, written by the test.
    BufferPair vertexTestIndices;
    std::unique_ptr<RSPVertexTestZDescriptorSet> vertexTestSet;

    // Recording state of the current run.
    bool readOnlyDepth = false;
    bool pairStateBound = false;  // the raster layout and sets are bound
    int32_t boundKind = -1;
    int32_t boundIndexBuffer = -1;
    const prism::RenderPipeline* boundPipeline = nullptr;
    prism::RenderRect boundScissor;
    bool scissorBound = false;

    // The running vertex-test state while a pair is prepared.
    int32_t runIndex = -1;
    uint32_t runIndexOffset = 0;
};

}  // namespace Lumo
