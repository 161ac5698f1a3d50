// Frame interpolation's matching: every transform of the frame being shown
// (view and model matrices, vertex positions, texture coordinates, tile
// coordinates) is paired with the same item of the previous game frame, and
// for each pair the component gates decide what is interpolated and what
// snaps to the new value. Runs on the workload thread once per presented
// frame.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "lumo/interpret/transform.h"
#include "lumo/render/workload.h"

namespace Lumo {

// The settings of a matrix group as the display lists set them.
using MatrixGroupSettings = TransformGroup;

inline constexpr uint32_t groupIdNone = 0;          // not grouped: never interpolated
inline constexpr uint32_t groupIdAny = 0xFFFFFFFF;  // matches whatever stands at the same place

// How large a rotation or scale change may still be interpolated.
struct InterpolationGates {
    float rotationDegrees = 0.0f;  // 0: off
    float scale = 2.0f;            // 0: off
};
// "QV_ROT_GATE" unset or empty: off; else its value, 120 when not above 0.
float rotationGateFrom(const char* value);
// "QV_SCALE_GATE" unset or empty: 2; else its value, off when not above 1.
float scaleGateFrom(const char* value);
// Both read once per process.
const InterpolationGates& interpolationGates();

// A draw-data matrix as the transform functions take it (the same rows).
float4x4 toFloat4x4(const DrawMatrix& matrix);
DrawMatrix toDrawMatrix(const float4x4& matrix);

struct TransformDecision {
    std::array<DecomposedTransform, 2> decompositions{};
    std::array<float, 4> previousDelta{};
    float angle = 0.0f;  // radians between the two frames
    uint8_t currentSlot = 0;
    bool translation = false;
    bool rotation = false;
    bool scale = false;
    bool skew = false;
    bool perspective = false;
    uint8_t decompositionEnabled = 1;
    uint32_t matchedIndex = 0;
    uint32_t matched = 0;

    void reset() { *this = TransformDecision(); }
    // The other slot takes the decomposition of `matrix` (zeros when not
    // enabled) and becomes the current one.
    void storeDecomposition(const DrawMatrix& matrix, bool enabled);
    // The matrix between `previous` and `current` for weight t.
    void interpolate(DrawMatrix& out, float t, const DrawMatrix& previous, const DrawMatrix& current,
                     bool spherical) const;
};

// Position mode m: 0 snap, 1 interpolate, 2 automatic (judged against the
// previous motion, which becomes this one).
void translationGate(TransformDecision& decision, const DrawMatrix& previous, const DrawMatrix& current, uint8_t mode);
// Rotation, scale and skew modes; the rotation gate applies in automatic
// rotation mode, the scale gate whenever scale is interpolated.
void rotationScaleGate(TransformDecision& decision, const DrawMatrix& previous, const DrawMatrix& current,
                       uint8_t rotationMode, uint8_t scaleMode, uint8_t skewMode, const InterpolationGates& gates);

// One tile coordinate of a paired tile: the offset carried between frames
// moves with the coordinate unless the change is a wrap of the same texel
// (clamp-free mode) or a jump of twice the size or more. Returns the change.
float updateTileCoordinate(float current, float previous, float& offset, float& delta, float size, uint8_t mode);
// A texture-coordinate delta wrapped to the nearest equivalent within half
// the wrap size (0: no wrap).
float wrapCoordinateDelta(float delta, float size);

// Pairs the transforms of two lists by group id, in id order (equal ids in
// order of appearance). Transforms of id 0 go to `unmatched`; ids 0xFFFFFFFF
// and groups matched by order stay out.
void matchTransformsById(const std::vector<const MatrixGroupSettings*>& current,
                         const std::vector<const MatrixGroupSettings*>& previous,
                         std::vector<std::pair<uint32_t, uint32_t>>& pairs, std::vector<uint32_t>& unmatched);

// Greedy pairing of current and previous items by ascending cost (stable:
// equal costs keep current-major, then previous order).
std::vector<std::pair<uint32_t, uint32_t>> matchByCost(uint32_t currentCount, uint32_t previousCount,
                                                       const std::vector<float>& costs);

// The bounds metric of a model transform pair: translation distance from
// the predicted place, axis turn and screen distance; invalid (FLT_MAX) when
// the handedness differs.
struct TransformBounds {
    std::array<float, 3> distances{};
    bool valid = false;
};
TransformBounds transformBounds(const DrawMatrix& currentModel, const DrawMatrix& currentViewProj,
                                const DrawMatrix& previousModel, const DrawMatrix& previousViewProj,
                                const TransformDecision& previousDecision);

struct ProjectionGroupEntry {
    uint32_t workloadIndex = 0;
    uint32_t pairIndex = 0;
    uint32_t projectionIndex = 0;
};
// Projections of one frame sharing one framebuffer description and equal
// view and projection matrices.
using ProjectionGroup = std::vector<ProjectionGroupEntry>;

// The carried offsets of a paired tile's coordinates (uls, ult, lrs, lrt)
// and their deltas.
struct TileInterpolation {
    std::array<float, 4> offsets{};
    std::array<float, 4> deltas{};
    bool set = false;
};

// The deltas of a paired look-at entry's two vectors.
struct LookAtInterpolation {
    std::array<float, 4> deltaX{};
    std::array<float, 4> deltaY{};
    bool set = false;
};

struct WorkloadTransforms {
    uint32_t previousWorkload = 0;
    bool valid = false;
    std::vector<TransformDecision> modelDecisions;
    std::vector<TransformDecision> viewDecisions;
    std::vector<TileInterpolation> tiles;
    std::vector<LookAtInterpolation> lookAts;
    // What of the previous workload was paired.
    std::vector<bool> matchedPreviousModels;
    std::vector<bool> matchedPreviousTiles;
    std::vector<bool> matchedPreviousLookAts;
};

struct TransformFrame {
    std::vector<uint32_t> workloadIndices;
    std::vector<ProjectionGroup> perspectiveGroups;
    std::vector<ProjectionGroup> orthographicGroups;
    std::vector<WorkloadTransforms> workloads;  // by workload index
    bool hasData = false;
};

struct FrameMatchResult {
    // Workloads whose vertex or texture-coordinate deltas were written.
    std::vector<uint32_t> velocitiesChanged;
    std::vector<uint32_t> texcoordVelocitiesChanged;
    bool tilesChanged = false;
    bool vectorsChanged = false;
};

// The world matrices of a workload between two game frames: at the
// previous weight, at the current weight, and the inverse transposes of the
// current ones.
struct WorldTransformLists {
    std::vector<DrawMatrix> previous;
    std::vector<DrawMatrix> current;
    std::vector<DrawMatrix> inverseTransposes;
};
// Fills `out` for workload `index` of `frame`. When the frame paired the
// workload with one of the previous frame, each matched matrix moves from
// its matched previous matrix and an unmatched one stays at the newest;
// otherwise only the inverse transposes are made.
void interpolateWorldTransforms(const Workload* workloads, uint32_t index, const TransformFrame& frame,
                                float previousWeight, float currentWeight, WorldTransformLists& out);

// The view, projection and view-projection matrices of a workload at the
// current weight and at the previous weight, indexed like its view list.
struct ViewTransformLists {
    std::vector<DrawMatrix> views;
    std::vector<DrawMatrix> projections;
    std::vector<DrawMatrix> viewProjections;
    std::vector<DrawMatrix> previousViews;
    std::vector<DrawMatrix> previousProjections;
    std::vector<DrawMatrix> previousViewProjections;
};
// Fills `out` for workload `index` of `frame`: every view of a drawn
// projection moves from its matched view of `previous` (null: none), its
// projection blends with the matched one when the view's position or
// rotation is interpolated, and a wide full-width projection has its x
// column narrowed by `aspectScale` as its group's aspect mode says.
void interpolateViewTransforms(const Workload* workloads, uint32_t index, const TransformFrame& frame,
                               const TransformFrame* previous, float previousWeight, float currentWeight,
                               float aspectScale, ViewTransformLists& out);

// The tile records and the look-at vector pairs of workload `index` at
// `weight` between the two game frames: a paired tile's coordinates move
// from their carried values, a paired look-at pair from the previous one.
// False, with `out` left as it was, when the frame did not pair the workload.
bool interpolateTiles(const Workload* workloads, uint32_t index, const TransformFrame& frame, float weight,
                      std::vector<RDPTile>& out);
bool interpolateLookAts(const Workload* workloads, uint32_t index, const TransformFrame& frame, float weight,
                        std::vector<RSPLookAt>& out);

class RenderWorker;
class BufferUploader;

class TransformMatcher {
public:
    explicit TransformMatcher(InterpolationGates gates = interpolationGates()) : gates(gates) {}

    void buildFrameGroups(TransformFrame& frame, const Workload* workloads, const uint32_t* workloadIndices,
                          uint32_t count) const;
    // Pairs the frame's transforms with the previous frame's and writes the
    // decisions and the vertex and coordinate deltas of the workloads.
    void processFrame(TransformFrame& frame, Workload* workloads, const TransformFrame& previous,
                      FrameMatchResult& result) const;

    // Hands the changed vertex and coordinate deltas of the frame's workloads
    // to the uploader, whose copies the caller records; true when any were
    // handed over.
    static bool submitDeltaUploads(Workload* workloads, const FrameMatchResult& result, RenderWorker* worker,
                                   BufferUploader* uploader);

private:
    void decideTransformPair(Workload& current, const Workload& previous, WorkloadTransforms& record,
                             const WorkloadTransforms* previousRecord, uint32_t a, uint32_t i, bool& vertsChanged,
                             bool& texcoordsChanged) const;
    void matchGroups(TransformFrame& frame, Workload* workloads, const TransformFrame& previous,
                     const std::vector<ProjectionGroup>& currentGroups,
                     const std::vector<ProjectionGroup>& previousGroups, FrameMatchResult& result) const;
    // The draws of a group pair matched through their keys: model
    // transforms, tiles and look-at entries.
    void matchGroupDraws(TransformFrame& frame, Workload* workloads, const TransformFrame& previous,
                         const ProjectionGroup& current, const ProjectionGroup& prior, FrameMatchResult& result) const;

    InterpolationGates gates;
};

}  // namespace Lumo
