// One frame's draw records: the framebuffer pairs with their projections and
// draw calls, and the draw data (vertex streams, transforms, viewports and the
// per-call GPU records) that the display-list interpretation fills between two
// full syncs and the rendering side turns into GPU work.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "lumo/render/buffer_uploader.h"
#include "lumo/render/fixed_rect.h"
#include "lumo/render/framebuffer_storage.h"
#include "lumo/render/state_helpers.h"

namespace prism {
class RenderDevice;
}

namespace Lumo {

class RenderWorker;

// Row-major 4x4 matrix as the draw data stores it (64 bytes).
struct DrawMatrix {
    float m[4][4] = {};
    static DrawMatrix identity() {
        DrawMatrix r;
        for (int i = 0; i < 4; i++) r.m[i][i] = 1.0f;
        return r;
    }
};

// The viewport as the shaders read it: x, y in pixels, z in depth units.
struct RSPViewport {
    float scale[3] = {};
    float translate[3] = {};
};

struct RSPFog {
    float mul = 0.0f;
    float offset = 0.0f;
};

// A light as the vertex program reads it: the direction (directional
// lights) or the untransformed position (point lights), the colour and its
// copy, then the attenuation factors (kc = 0 marks a directional light).
struct RSPLight {
    float posDir[3] = {};
    float col[3] = {};
    float colc[3] = {};
    uint32_t kc = 0;
    uint32_t kl = 0;
    uint32_t kq = 0;
};
static_assert(sizeof(RSPLight) == 48);

// The two look-at directions of texture generation.
struct RSPLookAt {
    float x[3] = {};
    float y[3] = {};
};

// A matrix group of the frame interpolation (set by extended commands).
struct TransformGroup {
    uint32_t id = 0xFFFFFFFF;
    uint8_t optionFlag = 1;
    uint8_t pos = 2;
    uint8_t rot = 2;
    uint8_t sca = 2;
    uint8_t skew = 2;
    uint8_t persp = 2;
    uint8_t vert = 0;
    uint8_t tc = 0;
    uint8_t tile = 2;
    uint8_t lookAt = 2;
    uint8_t order = 1;
    uint8_t aspect = 0;
    uint8_t edit = 0;
};

// The per-call rasteriser values uploaded as they are (128 bytes).
struct RDPParams {
    float primColor[4] = {};
    float primLOD[2] = {};    // lodFrac, minLevel
    float primDepth[2] = {};  // z, deltaZ
    float envColor[4] = {};
    float fogColor[4] = {};
    float blendColor[4] = {};
    float keyCenter[3] = {};  // centre / 255
    float keyScale[3] = {};   // scale | width << 8 (the key registers' fields, a whole number)
    int32_t convertK[6] = {};
};
static_assert(sizeof(RDPParams) == 128);

// What selects a raster program for a call (20 bytes).
struct RenderParams {
    uint32_t ccL = 0;  // combiner, first word
    uint32_t ccH = 0;  // combiner, second word
    uint32_t omL = 0;  // other mode, low word
    uint32_t omH = 0;  // other mode, high word
    uint32_t flags = 0;
};
static_assert(sizeof(RenderParams) == 20);

// A run of primitives that share one complete rasteriser and signal-processor
// state. Fields up to changeFlagsAtFlush form the state's template; the rest
// is filled at full sync.
struct DrawCall {
    uint32_t reserved = 0;
    uint32_t callIndex = 0;
    uint16_t minWorldIndex = 0xFFFF;  // 0xFFFF, 0: empty
    uint16_t maxWorldIndex = 0;
    uint32_t triangleCount = 0;
    FixedRect rect;
    uint16_t rectDsdx = 0;
    int16_t rectDtdy = 0;
    uint16_t rectOriginLeft = 2048;
    uint16_t rectOriginRight = 2048;
    FixedRect scissor;
    uint16_t scissorOriginLeft = 2048;
    uint16_t scissorOriginRight = 2048;
    uint32_t combineWord0 = 0;
    uint32_t combineWord1 = 0;
    uint32_t otherModeL = 0;
    uint32_t otherModeH = 0;
    RDPParams rdpParams;
    uint32_t fillColor = 0;
    uint32_t tileIndex = 0;
    uint32_t tileCount = 0;
    uint32_t loadIndex = 0;
    uint32_t loadCount = 0;
    uint8_t rectFlags = 0;
    uint8_t scissorMode = 0;
    uint8_t textureOn = 0;
    uint8_t textureTile = 0;
    uint8_t textureLevels = 0;
    uint8_t noNearClipping = 0;
    uint32_t geometryMode = 0;
    uint32_t objRenderMode = 0;
    uint32_t cullBothMask = 0;
    uint32_t shadingSmoothMask = 0;
    uint8_t vertexTestMode = 0;  // 0 none, 1 begin, 2 end
    uint32_t vertexTestIndex = 0;
    uint32_t extendedFlags = 0;
    uint32_t lightGroupValue = 0;
    std::array<uint32_t, 26> material{};
    uint32_t changeFlagsAtFlush = 0;
    // Filled at full sync.
    RenderParams renderParams;
    uint32_t rectVertexStart = 0;
    uint32_t faceIndicesStart = 0;
    uint32_t reservedStart = 0;
    uint32_t interpolationEnabled = 1;
    // RGBA8 drawn over the call (fill calls: in place of the fill colour);
    // 0: none. Written by the inspector after the call was recorded.
    uint32_t highlightColor = 0;
};

// Projection types.
inline constexpr uint32_t projectionPerspective = 1;
inline constexpr uint32_t projectionOrthographic = 2;
inline constexpr uint32_t projectionRectangle = 3;
inline constexpr uint32_t projectionScreenTriangles = 4;

struct Projection {
    uint32_t type = 0;
    uint32_t transformIndex = 0;
    std::vector<DrawCall> drawCalls;  // cleared, never shrunk, between uses
    LightAccumulator lightAccumulator;
    std::vector<SceneLight> sceneLights;
    FixedRect rect;  // union of the draw calls' rectangles
    FixedRect scissor;

    // Back to an unused record (the storage is kept).
    void reset();
    // The two kinds built from the RSP's matrices.
    bool is3D() const { return type == projectionPerspective || type == projectionOrthographic; }
    void addDrawCall(const DrawCall& call);
    void addSceneLight(const SceneLight& light) { sceneLights.push_back(light); }
};

// The pixel rectangle of a tracked framebuffer that a texture load reads.
struct FramebufferTile {
    uint32_t address = 0;  // the framebuffer's
    uint8_t siz = 0;
    int32_t left = 0;  // pixels; right and bottom exclusive
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    uint32_t lineWidth = 0;  // pixels per row of the load
    uint8_t format = 0;

    uint64_t hash() const;
};

// A framebuffer operation attached to a pair (tile copies, reinterpretations).
struct FramebufferOperation {
    // id: the pooled texture holding the RDRAM image; tile.bottom: its rows.
    static constexpr uint32_t typeWriteChanges = 1;
    static constexpr uint32_t typeTileCopy = 2;
    static constexpr uint32_t typeReinterpret = 3;
    uint32_t type = 0;
    uint32_t address = 0;
    uint64_t id = 0;
    FramebufferTile tile;
    // Reinterpretations: one tile copy converted into another read with
    // another pixel size or format, or through a palette (tlutHash 0: none)
    // read in the TLUT mode of the draw (other mode H & 0xC000).
    uint64_t sourceId = 0;
    uint8_t sourceSiz = 0;
    uint8_t sourceFmt = 0;
    uint64_t destinationId = 0;
    uint8_t destinationSiz = 0;
    uint8_t destinationFmt = 0;
    uint8_t ulScaleS = 0;
    uint8_t ulScaleT = 0;
    uint32_t texelShift[2] = {};
    uint32_t texelMask[2] = {};
    uint64_t tlutHash = 0;
    uint32_t tlutMode = 0;
};

// A run of draw calls into one colour image and one depth image.
struct FramebufferPair {
    uint32_t colorAddress = 0;
    uint8_t colorFmt = 0;
    uint8_t colorSiz = 0;
    uint16_t colorWidth = 0;
    bool colorModified = false;
    uint32_t depthAddress = 0;
    bool depthModified = false;
    uint8_t depthClearFlags = 0;
    uint64_t displayListAddress = 0;
    uint64_t displayListCount = 0;
    std::vector<Projection> projections;
    uint32_t projectionCount = 0;
    uint32_t drawCallCount = 0;
    bool depthTest = false;
    bool depthWrite = false;
    bool samplesFramebuffer = false;
    bool fillOnly = true;
    std::vector<uint32_t> operationIndices;
    std::vector<FramebufferOperation> operations;
    std::vector<FramebufferOperation> postOperations;
    uint32_t ditherCallCounts[4] = {};
    FixedRect scissorArea;
    FixedRect drawnArea;
    FixedRect depthDrawnArea;
    uint32_t endReason = 0;  // 1-2 load, 3 colour image, 4 depth image, 5 full sync

    void reset();
    bool isEmpty() const;
    // False when the pair's one draw call is a rectangle whose blender mixes
    // the blend colour into memory (a fade drawn over the shown image).
    bool isNotBlendColorFill() const;
    // Appends a projection and returns its index.
    uint32_t addProjection(uint32_t transformIndex, uint32_t type);
    bool lastProjectionIs(uint32_t transformIndex, uint32_t type) const;
    // Appends a call to the last projection.
    void addDrawCall(const DrawCall& call);
    Projection& lastProjection() { return projections[projectionCount - 1]; }
};

// The vertex streams and record lists of a frame. Each per-vertex list has
// one entry per draw-data vertex, so the entry index is the vertex index.
struct DrawData {
    std::vector<float> positions;           // 3 per vertex
    std::vector<float> velocities;          // 3
    std::vector<float> texcoords;           // 2
    std::vector<float> texcoordVelocities;  // 2
    std::vector<uint8_t> colors;            // 4, guest byte order
    std::vector<uint16_t> viewProjIndices;
    std::vector<uint16_t> worldIndices;
    std::vector<uint16_t> fogIndices;  // 0: no fog, else record + 1
    std::vector<uint16_t> lightIndices;
    std::vector<uint8_t> lightCounts;         // 0: unlit
    std::vector<uint16_t> lookAtIndices;      // 0: no texture generation
    std::vector<float> transformedPositions;  // 4
    std::vector<float> screenPositions;       // 4
    std::vector<uint32_t> faceIndices;        // 3 per triangle

    std::vector<DrawMatrix> worldTransforms;
    std::vector<uint32_t> worldTransformGroupIndices;
    std::vector<uint32_t> worldTransformSegmentedAddresses;
    std::vector<uint32_t> worldTransformPhysicalAddresses;
    std::vector<uint32_t> worldTransformVertexIndices;
    std::multimap<uint32_t, uint32_t> transformsByAddress;

    std::vector<DrawMatrix> viewTransforms;
    std::vector<DrawMatrix> projTransforms;
    std::vector<DrawMatrix> viewProjTransforms;
    std::vector<uint32_t> projectionGroupIndices;
    std::vector<RSPViewport> rspViewportVector;
    std::vector<int16_t> clipRatios;  // 4 per projection record
    std::vector<uint16_t> viewportOrigins;

    std::vector<RSPFog> rspFogVector;
    std::vector<RSPLight> rspLightVector;
    std::vector<RSPLookAt> rspLookAtVector;
    // Screen-position overrides of modified vertices: pairs of
    // (vertex index * 2 + kind, raw value), kind 0 screen x and y, 1 depth.
    std::vector<uint32_t> modifyPositions;
    std::vector<TransformGroup> transformGroups;
    // The texture-coordinate wrap size of interpolated coordinate deltas, per
    // axis (0: no wrap).
    std::array<float, 2> coordinateWrap{};

    // Rectangle and screen-space triangle geometry.
    std::vector<float> rectPositions;  // 4 per vertex
    std::vector<float> rectTexcoords;  // 2
    std::vector<float> rectColors;     // 4

    // Per-call records, in call order (filled at full sync).
    std::vector<RDPParams> rdpParams;
    std::vector<RenderParams> renderParams;
    // The light group value and the 25 material values of each call.
    std::vector<std::array<uint32_t, 26>> materials;

    uint32_t vertexCount() const { return static_cast<uint32_t>(viewProjIndices.size()); }
};

// The texture image of the rasteriser: where texture loads read RDRAM.
struct TextureImage {
    uint32_t address = 0;
    uint8_t fmt = 0;
    uint8_t siz = 0;
    uint16_t width = 0;  // texels
};

// One of the rasteriser's eight tile descriptors.
struct TileDescriptor {
    uint8_t fmt = 0;
    uint8_t siz = 0;
    uint16_t line = 0;  // 64-bit TMEM words per row
    uint16_t tmem = 0;  // TMEM address in 64-bit words
    uint8_t palette = 0;
    uint8_t cms = 0;
    uint8_t cmt = 0;
    uint8_t masks = 0;
    uint8_t maskt = 0;
    uint8_t shifts = 0;
    uint8_t shiftt = 0;
    uint16_t uls = 0;  // 10.2
    uint16_t ult = 0;
    uint16_t lrs = 0;
    uint16_t lrt = 0;
};

// The factor a tile's shift value (0-15) applies to texture coordinates:
// right shifts by 1 to 10, then left shifts by 5 down to 1.
float tileShiftScale(uint8_t shift);

// One tile a draw call samples, in the workload's tile list: the descriptor
// as it was when the call was captured and what the call's geometry reads.
struct DrawCallTile {
    TileDescriptor tile;
    uint64_t textureHash = 0;  // TMEM hash, replacement or framebuffer-copy key
    uint16_t sampleWidth = 0;  // texels sampling can reach, 0xFFFF unbounded
    uint16_t sampleHeight = 0;
    uint16_t lineTexels = 0;  // texels per TMEM row
    uint32_t tlutMode = 0;    // other mode H & 0xC000
    // Texture coordinates the call's vertices use; empty while min > max.
    int32_t minS = 0;
    int32_t minT = 0;
    int32_t maxS = 0;
    int32_t maxT = 0;
    uint8_t fromFramebufferPartly = 0;
    uint8_t framebufferTexture = 0;
    uint16_t framebufferWidth = 0;
    uint16_t framebufferHeight = 0;
    uint8_t framebufferTLUT = 0;
    uint8_t framebufferFormats[2] = {};
    uint8_t exceedsTMEM = 0;
    uint8_t used = 0;
};

// A draw tile as the raster programs read it (64 bytes): sizes in bytes,
// masks as texel counts (0: none), shifts as scales, coordinates in 10.2.
struct RDPTile {
    uint32_t fmt = 0;
    uint32_t siz = 0;
    uint32_t stride = 0;   // line * 8
    uint32_t address = 0;  // tmem * 8
    uint32_t palette = 0;
    uint32_t masks = 0;  // 1 << mask, 0 when the mask is 0
    uint32_t maskt = 0;
    float shifts = 0.0f;
    float shiftt = 0.0f;
    float uls = 0.0f;
    float ult = 0.0f;
    float lrs = 0.0f;
    float lrt = 0.0f;
    uint32_t cms = 0;  // 2 added when the mask is 0
    uint32_t cmt = 0;
    uint32_t nativeSampler = 0;  // 0, or 1-9: wrap, mirror, clamp in s by the same in t
};
static_assert(sizeof(RDPTile) == 64);

// Where a draw tile's texels come from, filled when the tile's texture is
// resolved (52 bytes).
struct GPUTile {
    float ulScale[2] = {};
    float tcScale[2] = {};
    int32_t texelShift[2] = {};
    int32_t texelMask[2] = {};
    uint32_t textureIndex = 0;
    float textureDimensions[3] = {};
    uint32_t flags = 0;
};
static_assert(sizeof(GPUTile) == 52);

// A texture-memory load as recorded while the list is interpreted; the copy
// into TMEM is made when the workload's loads are replayed.
struct LoadOperation {
    enum Type : uint32_t { Tile = 0, Block = 1, TLUT = 2 };
    uint32_t type = Tile;
    TileDescriptor tile;  // after the load wrote its sizes
    TextureImage texture;
    uint8_t tileIndex = 0;
    uint16_t uls = 0;
    uint16_t ult = 0;
    uint16_t lrs = 0;
    uint16_t lrt = 0;  // dxt for a load block
};

// The draw calls made for one texture operation (a replacement or a
// framebuffer copy of a background).
struct TrackedCallRange {
    uint32_t pairIndex = 0;
    uint32_t projectionIndex = 0;
    uint32_t callIndex = 0;
    uint32_t callCount = 0;
    uint64_t operation = 0;
};

struct WorkloadMessage {
    uint32_t kind = 0;  // 0 load operation, 1 texture tile, 2 blender
    std::string text;
    uint32_t indices[3] = {};
};

// The GPU copies of the draw data, one per uploaded list.
enum DrawBuffer : uint32_t {
    DrawBufferPositions,
    DrawBufferVelocities,
    DrawBufferTexcoords,
    DrawBufferTexcoordVelocities,
    DrawBufferColors,
    DrawBufferViewProjIndices,
    DrawBufferWorldIndices,
    DrawBufferFogIndices,
    DrawBufferLightIndices,
    DrawBufferLightCounts,
    DrawBufferLookAtIndices,
    DrawBufferFaceIndices,
    DrawBufferRDPParams,
    DrawBufferRenderParams,
    DrawBufferFog,
    DrawBufferViewport,
    DrawBufferRectPositions,
    DrawBufferRectTexcoords,
    DrawBufferRectColors,
    DrawBufferViewProjTransforms,
    DrawBufferWorldTransforms,
    // The world matrices between two game frames: at the earlier weight, and
    // the inverse transposes of those at the later one.
    DrawBufferPreviousWorldTransforms,
    DrawBufferWorldInverseTransposes,
    // A generated frame's tile records and look-at pairs at its weight, in
    // place of the workload's own.
    DrawBufferInterpolatedTiles,
    DrawBufferInterpolatedLookAts,
    DrawBufferCount
};

// The lists whose lengths a full sync counts: the uploaded ones under their
// buffer numbers, then the other lists the GPU side is sized by.
enum CountedList : uint32_t {
    CountedListViewTransforms = DrawBufferWorldTransforms + 1,
    CountedListProjTransforms,
    CountedListLights,
    CountedListLookAts,
    CountedListTransformGroups,
    CountedListLoadOperations,
    CountedListDrawCallTiles,
    CountedListGPUTiles,
    CountedListCount
};

// A counted list's length (elements) when it was last uploaded, and now.
struct ListCount {
    uint64_t previous = 0;
    uint64_t current = 0;
};

// The buffers the vertex transform writes and the raster programs read, then
// the world-space positions, normals and velocities the world vertex
// processor writes (the fourth is not used).
enum OutputBuffer : uint32_t {
    OutputBufferPositions,
    OutputBufferTexcoords,
    OutputBufferColors,
    OutputBufferWorldPositions = 4,
    OutputBufferWorldNormals,
    OutputBufferWorldVelocities,
    OutputBufferCount
};

// What the inspector's view controls make the next frames show.
struct DebugView {
    bool viewDepth = false;
    int32_t viewFramebuffer = -1;  // render pairs 0..n and show that pair's image; -1: all
    uint32_t viewFramebufferAddress = 0;  // the shown image (colour, or depth with viewDepth)
    int32_t viewDrawCall = -1;  // render the first n + 1 draw calls; -1: all
};

struct Workload {
    uint64_t serial = 0;  // the full-sync counter when the slot was begun
    DrawData drawData;
    std::vector<FramebufferPair> fbPairs;
    uint32_t fbPairCount = 0;
    uint32_t submittedPairs = 0;
    uint32_t drawCallCount = 0;
    std::vector<WorkloadMessage> messages;
    std::vector<LoadOperation> loadOperations;
    std::vector<DrawCallTile> drawCallTiles;
    std::vector<RDPTile> rdpTiles;  // one per draw tile
    std::vector<GPUTile> gpuTiles;  // sized at full sync
    std::vector<TrackedCallRange> trackedCalls;
    // The RDRAM images the CPU changed, uploaded before a display list of
    // this workload began; its pairs' write-changes operations name them.
    // Released when the slot is begun again.
    FramebufferTexturePool framebufferChanges;
    // The lights of the light presets: every enabled one, then those that
    // follow the draw calls their materials matched.
    std::vector<SceneLight> presetLights;
    // The load count when the draw-call template last took its range.
    uint32_t loadCountAtCapture = 0;
    // Indices of the triangles drawn between a vertex depth test's begin and
    // end (three per triangle).
    uint32_t vertexTestIndexCount = 0;

    // Set at full sync.
    uint64_t workloadId = 0;
    uint64_t presentId = 0;
    bool paused = false;
    bool repeat = false;
    // The inspector's values: what to show, the weight of a paused re-render
    // and the free camera.
    DebugView debugView;
    float pausedWeight = 1.0f;
    InspectorCamera camera;
    float ditherNoiseStrength = 1.0f;
    float drawOffsetX = 8092.0f;
    float drawOffsetY = 8092.0f;
    uint32_t gameRate = 0;
    uint32_t viOutputWidth = 0;
    uint32_t viOutputHeight = 0;

    // The counted lists' lengths at the previous upload and at this one;
    // the range between them is what the next upload sends.
    std::array<ListCount, CountedListCount> listCounts{};
    std::array<BufferPair, DrawBufferCount> drawBuffers;
    std::array<BufferPair, OutputBufferCount> outputBuffers;
    // Bytes of each output buffer already written by a vertex transform; the
    // next transform starts after them.
    std::array<uint64_t, OutputBufferCount> outputUsed{};

    // Back to an empty frame with identifier `id`; GPU buffers are kept.
    void reset(uint64_t id);
    // Empties every draw-data list and puts back the default first elements.
    void resetDrawData();
    // Opens a pair for the images, or reuses the last one when it is empty;
    // true when a pair was added.
    bool addFramebufferPair(uint32_t colorAddress, uint8_t colorFmt, uint8_t colorSiz, uint16_t colorWidth,
                            uint32_t depthAddress);
    uint32_t currentFramebufferPairIndex() const { return fbPairCount == 0 ? 0 : fbPairCount - 1; }
    FramebufferPair& currentFramebufferPair() { return fbPairs[currentFramebufferPairIndex()]; }
    void addMessage(const WorkloadMessage& message) { messages.push_back(message); }

    // Takes every counted list's length as its current count.
    void updateListCounts();
    // GPU side (render library): uploads every list's range between its
    // previous and current count through the uploader and sizes the vertex
    // transform's output buffers.
    void submitUploads(RenderWorker* worker, BufferUploader* uploader);
    void sizeOutputBuffers(prism::RenderDevice* device);
    // After the uploads were recorded: the current counts become the
    // previous ones.
    void commitListCounts();
};

}  // namespace Lumo
