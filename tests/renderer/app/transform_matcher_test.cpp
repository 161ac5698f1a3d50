// Frame interpolation's matching: blends of mirrored frames, the
// translation, rotation and scale gates, tile and texture-coordinate
// wraps, pairing by group id and by cost, and a frame matched against the
// previous one.
#include <gtest/gtest.h>

#include <cmath>

#include "lumo/app/transform_matcher.h"

namespace {

using Lumo::DrawMatrix;
using Lumo::TransformDecision;

DrawMatrix rotationZ(float degrees, float scale = 1.0f) {
    const float r = degrees * 3.14159265f / 180.0f;
    DrawMatrix m = DrawMatrix::identity();
    m.m[0][0] = std::cos(r) * scale;
    m.m[0][1] = std::sin(r) * scale;
    m.m[1][0] = -std::sin(r) * scale;
    m.m[1][1] = std::cos(r) * scale;
    m.m[2][2] = scale;
    return m;
}

DrawMatrix translation(float x, float y, float z) {
    DrawMatrix m = DrawMatrix::identity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

void expectNear(const DrawMatrix& a, const DrawMatrix& b, float tolerance = 1e-5f) {
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << i << "," << j;
    }
}

TEST(TransformDecisionTest, MirroredFramesBlendThroughTheNearestHalfTurn) {
    // The previous frame a turn mirrored along x, the current one a plain
    // turn: at t = 0 the in-between matrix is still the previous one.
    for (int axis = 0; axis < 3; axis++) {
        DrawMatrix previous = rotationZ(30.0f);
        for (int j = 0; j < 3; j++) previous.m[axis][j] = -previous.m[axis][j];
        const DrawMatrix current = rotationZ(40.0f);
        TransformDecision decision;
        decision.rotation = decision.scale = decision.translation = true;
        decision.storeDecomposition(previous, true);
        decision.storeDecomposition(current, true);
        DrawMatrix out;
        decision.interpolate(out, 0.0f, previous, current, true);
        expectNear(out, previous);
        decision.interpolate(out, 1.0f, previous, current, true);
        expectNear(out, current);
        // Half way the unmirrored axes have turned half as far; the mirrored one
        // passes through zero length.
        decision.interpolate(out, 0.5f, previous, current, true);
        const DrawMatrix half = rotationZ(35.0f);
        for (int i = 0; i < 4; i++) {
            for (int j = 0; j < 4; j++) {
                EXPECT_NEAR(out.m[i][j], i == axis && j < 3 ? 0.0f : half.m[i][j], 1e-3f)
                    << axis << ":" << i << "," << j;
            }
        }
    }

    // Without decompositions the rows blend linearly.
    TransformDecision decision;
    decision.translation = true;
    decision.storeDecomposition(translation(4, 0, 0), false);
    DrawMatrix out;
    decision.interpolate(out, 0.5f, translation(0, 0, 0), translation(4, 0, 0), false);
    EXPECT_FLOAT_EQ(out.m[3][0], 2.0f);
}

TEST(InterpolationGateTest, GateSettingsFromTheEnvironment) {
    EXPECT_EQ(Lumo::rotationGateFrom(nullptr), 0.0f);
    EXPECT_EQ(Lumo::rotationGateFrom(""), 0.0f);
    EXPECT_EQ(Lumo::rotationGateFrom("0"), 120.0f);
    EXPECT_EQ(Lumo::rotationGateFrom("45.5"), 45.5f);
    EXPECT_EQ(Lumo::scaleGateFrom(nullptr), 2.0f);
    EXPECT_EQ(Lumo::scaleGateFrom("1"), 0.0f);
    EXPECT_EQ(Lumo::scaleGateFrom("3"), 3.0f);
}

TEST(InterpolationGateTest, RotationGate) {
    struct Case {
        const char* setting;
        bool interpolated;
    };
    const Case cases[] = {{nullptr, true}, {"0", false}, {"200", true}};
    for (const Case& c : cases) {
        const Lumo::InterpolationGates gates{Lumo::rotationGateFrom(c.setting), 2.0f};
        TransformDecision decision;
        Lumo::rotationScaleGate(decision, rotationZ(0.0f), rotationZ(170.0f), 2, 2, 2, gates);
        EXPECT_EQ(decision.rotation, c.interpolated) << (c.setting ? c.setting : "unset");
        EXPECT_EQ(decision.scale, c.interpolated);  // automatic scale follows the rotation
        EXPECT_EQ(decision.skew, c.interpolated);
        EXPECT_NEAR(decision.angle * 57.29578f, 170.0f, 1e-3f);
    }
    // Fixed modes: no angle, the mode decides.
    TransformDecision fixed;
    Lumo::rotationScaleGate(fixed, rotationZ(0.0f), rotationZ(170.0f), 1, 0, 1, Lumo::InterpolationGates{120.0f, 0.0f});
    EXPECT_TRUE(fixed.rotation);
    EXPECT_FALSE(fixed.scale);
    EXPECT_TRUE(fixed.skew);
    EXPECT_EQ(fixed.angle, 0.0f);
}

TEST(InterpolationGateTest, ScaleGate) {
    struct Case {
        float factor;
        const char* setting;
        bool interpolated;
    };
    const Case cases[] = {{2.5f, nullptr, false},
                          {1.0f / 2.5f, nullptr, false},
                          {1.9f, nullptr, true},
                          {2.5f, "1", true},
                          {2.5f, "3", true}};
    for (const Case& c : cases) {
        const Lumo::InterpolationGates gates{0.0f, Lumo::scaleGateFrom(c.setting)};
        TransformDecision decision;
        Lumo::rotationScaleGate(decision, rotationZ(0.0f), rotationZ(0.0f, c.factor), 2, 1, 2, gates);
        EXPECT_TRUE(decision.rotation);
        EXPECT_EQ(decision.scale, c.interpolated) << c.factor;
        EXPECT_EQ(decision.skew, c.interpolated) << c.factor;
    }
}

TEST(InterpolationGateTest, TranslationGateJudgesAgainstThePreviousMove) {
    struct Case {
        float previousMove;
        float move;
        bool interpolated;
    };
    const Case cases[] = {
        {1.0f, 4.0f, true},    // along the previous move
        {2.0f, 50.0f, false},  // far beyond it
        {2.0f, 19.0f, true},   // within ten times it
        {2.0f, -3.0f, false},  // against it
        {0.0f, 5e-6f, false},  // after a frame without motion
        {0.0f, 4e-6f, true},
    };
    for (const Case& c : cases) {
        TransformDecision decision;
        decision.previousDelta = {c.previousMove, 0.0f, 0.0f, 0.0f};
        Lumo::translationGate(decision, translation(0, 2, 3), translation(c.move, 2, 3), 2);
        EXPECT_EQ(decision.translation, c.interpolated) << c.previousMove << " then " << c.move;
        EXPECT_FLOAT_EQ(decision.previousDelta[0], c.move);
    }
    TransformDecision fixed;
    fixed.previousDelta = {3.0f, 0.0f, 0.0f, 0.0f};
    Lumo::translationGate(fixed, translation(0, 0, 0), translation(500, 0, 0), 1);
    EXPECT_TRUE(fixed.translation);
    EXPECT_EQ(fixed.previousDelta[0], 0.0f);
    Lumo::translationGate(fixed, translation(0, 0, 0), translation(1, 0, 0), 0);
    EXPECT_FALSE(fixed.translation);
}

TEST(CoordinateWrapTest, TextureCoordinateDeltasWrapToTheNearestEquivalent) {
    EXPECT_EQ(Lumo::wrapCoordinateDelta(31.0f, 32.0f), -1.0f);
    EXPECT_EQ(Lumo::wrapCoordinateDelta(-31.0f, 32.0f), 1.0f);
    EXPECT_EQ(Lumo::wrapCoordinateDelta(16.0f, 32.0f), 16.0f);  // not beyond half
    EXPECT_EQ(Lumo::wrapCoordinateDelta(70.0f, 32.0f), 6.0f);
    EXPECT_EQ(Lumo::wrapCoordinateDelta(31.0f, 0.0f), 31.0f);  // no wrap
}

TEST(CoordinateWrapTest, TileOffsetsFollowMovesButNotWrapsOrJumps) {
    // size 8: wrap 32, jumps of 16 or more keep the offset.
    float offset = 0.0f;
    float delta = 0.0f;
    EXPECT_EQ(Lumo::updateTileCoordinate(12.0f, 10.0f, offset, delta, 8.0f, 0), 2.0f);
    EXPECT_EQ(offset, 2.0f);
    EXPECT_EQ(delta, 12.0f);
    offset = 1.0f;  // 40 is 9 + 32 - a wrap of the same texel
    Lumo::updateTileCoordinate(42.0f, 9.0f, offset, delta, 8.0f, 0);
    EXPECT_EQ(offset, 1.0f);
    EXPECT_EQ(delta, 41.0f);
    offset = 1.0f;  // the same with clamping counts as a jump of 33
    Lumo::updateTileCoordinate(42.0f, 9.0f, offset, delta, 8.0f, 2);
    EXPECT_EQ(offset, 1.0f);
    offset = 0.0f;  // a jump
    Lumo::updateTileCoordinate(30.0f, 10.0f, offset, delta, 8.0f, 2);
    EXPECT_EQ(offset, 0.0f);
    offset = 0.0f;  // size 0: plain equality decides
    Lumo::updateTileCoordinate(0.0f, 0.0f, offset, delta, 0.0f, 0);
    EXPECT_EQ(offset, 0.0f);
}

Lumo::MatrixGroupSettings group(uint32_t id, uint8_t order = 0) {
    Lumo::MatrixGroupSettings s;
    s.id = id;
    s.order = order;
    return s;
}

TEST(TransformPairingTest, IdsPairInIdOrderAndIdZeroIsNeverPaired) {
    const Lumo::MatrixGroupSettings current[] = {group(0), group(5), group(0xFFFFFFFF),
                                                 group(7), group(5), group(9, 1)};
    const Lumo::MatrixGroupSettings previous[] = {group(5),    group(7), group(5),
                                                  group(9, 1), group(0), group(0xFFFFFFFF)};
    std::vector<const Lumo::MatrixGroupSettings*> a;
    std::vector<const Lumo::MatrixGroupSettings*> b;
    for (const auto& s : current) a.push_back(&s);
    for (const auto& s : previous) b.push_back(&s);
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    std::vector<uint32_t> unmatched;
    Lumo::matchTransformsById(a, b, pairs, unmatched);
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{1, 0}, {4, 2}, {3, 1}};
    EXPECT_EQ(pairs, expected);
    EXPECT_EQ(unmatched, std::vector<uint32_t>{0});
}

TEST(TransformPairingTest, EqualCostsAreTakenCurrentMajor) {
    EXPECT_EQ(Lumo::matchByCost(2, 2, {1.0f, 1.0f, 1.0f, 1.0f}),
              (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}, {1, 1}}));
    EXPECT_EQ(Lumo::matchByCost(2, 2, {3.0f, 1.0f, 2.0f, 5.0f}),
              (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}, {1, 0}}));
    EXPECT_EQ(Lumo::matchByCost(3, 1, {2.0f, 1.0f, 1.0f}), (std::vector<std::pair<uint32_t, uint32_t>>{{1, 0}}));
}

TEST(TransformPairingTest, BoundsRefuseAChangeOfHandedness) {
    TransformDecision previous;
    DrawMatrix mirrored = translation(1, 0, 0);
    mirrored.m[2][2] = -1.0f;
    const Lumo::TransformBounds refused =
        Lumo::transformBounds(mirrored, DrawMatrix::identity(), translation(0, 0, 0), DrawMatrix::identity(), previous);
    EXPECT_FALSE(refused.valid);
    EXPECT_EQ(refused.distances[0], FLT_MAX);

    previous.previousDelta = {1.0f, 0.0f, 0.0f, 0.0f};
    const Lumo::TransformBounds kept = Lumo::transformBounds(translation(3, 0, 0), DrawMatrix::identity(),
                                                             translation(0, 0, 0), DrawMatrix::identity(), previous);
    ASSERT_TRUE(kept.valid);
    EXPECT_FLOAT_EQ(kept.distances[0], 2.0f);  // from the predicted place, 1
    EXPECT_FLOAT_EQ(kept.distances[1], 0.0f);
    EXPECT_FLOAT_EQ(kept.distances[2], 3.0f);
}

// A workload of one pair and one perspective projection whose view transform
// belongs to `viewGroup`, and one model transform per entry of `modelIds`
// drawing two vertices each.
void buildWorkload(Lumo::Workload& w, uint32_t viewGroup, const std::vector<uint32_t>& modelIds, float shift) {
    Lumo::DrawData& d = w.drawData;
    d.transformGroups = {group(viewGroup)};
    d.viewTransforms = {translation(0, 0, shift)};
    d.projTransforms = {DrawMatrix::identity()};
    d.viewProjTransforms = {DrawMatrix::identity()};
    d.projectionGroupIndices = {0};
    for (uint32_t id : modelIds) {
        Lumo::MatrixGroupSettings s = group(id);
        s.vert = 1;
        s.tc = 1;
        d.worldTransformGroupIndices.push_back(static_cast<uint32_t>(d.transformGroups.size()));
        d.transformGroups.push_back(s);
        d.worldTransformVertexIndices.push_back(d.vertexCount());
        d.worldTransforms.push_back(translation(shift, 0, 0));
        for (int v = 0; v < 2; v++) {
            d.viewProjIndices.push_back(0);
            d.positions.insert(d.positions.end(), {float(v) + shift, 0.0f, 0.0f});
            d.texcoords.insert(d.texcoords.end(), {shift * 31.0f, 0.0f});
        }
    }
    d.coordinateWrap = {32.0f, 32.0f};
    w.fbPairs.resize(1);
    w.fbPairCount = 1;
    w.fbPairs[0].projections.resize(1);
    w.fbPairs[0].projectionCount = 1;
    w.fbPairs[0].projections[0].type = Lumo::projectionPerspective;
}

// Workload 0 matched as the previous frame, then workload 1 as the current one.
struct MatchedFrames {
    Lumo::TransformFrame previous;
    Lumo::TransformFrame current;
    Lumo::FrameMatchResult first;  // of the previous frame, matched against nothing
    Lumo::FrameMatchResult result;
};

MatchedFrames matchFrames(std::array<Lumo::Workload, 2>& workloads) {
    const Lumo::TransformMatcher matcher(Lumo::InterpolationGates{});
    MatchedFrames m;
    const uint32_t indices[] = {0, 1};
    matcher.buildFrameGroups(m.previous, workloads.data(), &indices[0], 1);
    matcher.processFrame(m.previous, workloads.data(), Lumo::TransformFrame(), m.first);
    matcher.buildFrameGroups(m.current, workloads.data(), &indices[1], 1);
    matcher.processFrame(m.current, workloads.data(), m.previous, m.result);
    return m;
}

TEST(TransformMatcherTest, AFramePairsItsTransformsWithThePreviousFrame) {
    std::array<Lumo::Workload, 2> workloads;
    buildWorkload(workloads[0], 0xFFFFFFFF, {5, 0, 7}, 0.0f);
    buildWorkload(workloads[1], 0xFFFFFFFF, {7, 5, 0}, 1.0f);
    const MatchedFrames m = matchFrames(workloads);
    EXPECT_TRUE(m.previous.hasData);
    EXPECT_TRUE(m.first.velocitiesChanged.empty());
    ASSERT_EQ(m.current.perspectiveGroups.size(), 1u);
    const Lumo::FrameMatchResult& result = m.result;
    const Lumo::WorkloadTransforms& record = m.current.workloads[1];
    ASSERT_EQ(record.modelDecisions.size(), 3u);
    EXPECT_EQ(record.modelDecisions[0].matched, 1u);  // id 7
    EXPECT_EQ(record.modelDecisions[0].matchedIndex, 2u);
    EXPECT_EQ(record.modelDecisions[1].matchedIndex, 0u);  // id 5
    EXPECT_EQ(record.modelDecisions[2].matched, 0u);       // id 0: never paired
    // The view transform of id 0xFFFFFFFF pairs with the one at its place.
    ASSERT_EQ(record.viewDecisions.size(), 1u);
    EXPECT_EQ(record.viewDecisions[0].matched, 1u);
    EXPECT_TRUE(record.viewDecisions[0].translation);

    // Vertex deltas of the paired transforms; coordinates moved by 31 wrap to -1.
    EXPECT_EQ(result.velocitiesChanged, std::vector<uint32_t>{1});
    EXPECT_EQ(result.texcoordVelocitiesChanged, std::vector<uint32_t>{1});
    const Lumo::DrawData& d = workloads[1].drawData;
    EXPECT_EQ(d.velocities[0], 1.0f);
    EXPECT_EQ(d.texcoordVelocities[0], -1.0f);
    EXPECT_EQ(d.texcoordVelocities[1], 0.0f);
    EXPECT_EQ(d.velocities[12], 0.0f);  // the id-0 transform's vertices
}

TEST(TransformMatcherTest, ViewTransformsOfIdZeroAreNotPaired) {
    std::array<Lumo::Workload, 2> workloads;
    buildWorkload(workloads[0], 0, {}, 0.0f);
    buildWorkload(workloads[1], 0, {}, 1.0f);
    const MatchedFrames m = matchFrames(workloads);
    EXPECT_EQ(m.current.workloads[1].viewDecisions[0].matched, 0u);
    EXPECT_FALSE(m.current.workloads[1].viewDecisions[0].translation);
}

// Two model transforms of id 0xFFFFFFFF, each drawn by its own call (told
// apart by its combiner) with one tile; `swapped` lists them the other way.
void buildKeyedWorkload(Lumo::Workload& w, bool swapped, float tileStart, bool mirrorFirst) {
    buildWorkload(w, 0xFFFFFFFF, {0xFFFFFFFF, 0xFFFFFFFF}, 0.0f);
    for (uint32_t t = 0; t < 2; t++) {
        const uint32_t kind = swapped ? 1 - t : t;
        w.drawData.worldTransforms[t] = translation(10.0f * kind, 0, 0);
        Lumo::DrawCall call;
        call.minWorldIndex = static_cast<uint16_t>(t);
        call.maxWorldIndex = static_cast<uint16_t>(t);
        call.combineWord0 = 0x100 + kind;
        call.triangleCount = 1;
        call.tileIndex = t;
        call.tileCount = 1;
        w.fbPairs[0].projections[0].drawCalls.push_back(call);
        Lumo::RDPTile tile;
        tile.masks = 8;
        tile.maskt = 8;
        tile.uls = tileStart + float(kind);
        w.rdpTiles.push_back(tile);
        Lumo::DrawCallTile drawTile;
        drawTile.textureHash = 0xABC0 + kind;
        w.drawCallTiles.push_back(drawTile);
    }
    if (mirrorFirst) w.drawData.worldTransforms[0].m[2][2] = -1.0f;
}

TEST(TransformMatcherTest, DrawKeysPairTransformsAndTilesWhereverTheyStand) {
    for (bool mirrored : {false, true}) {
        std::array<Lumo::Workload, 2> workloads;
        buildKeyedWorkload(workloads[0], false, 10.0f, false);
        buildKeyedWorkload(workloads[1], true, 12.0f, mirrored);
        const MatchedFrames m = matchFrames(workloads);
        const Lumo::FrameMatchResult& result = m.result;

        const Lumo::WorkloadTransforms& record = m.current.workloads[1];
        // Current transform 1 draws what previous transform 0 drew.
        EXPECT_EQ(record.modelDecisions[1].matched, 1u);
        EXPECT_EQ(record.modelDecisions[1].matchedIndex, 0u);
        // A transform whose handedness changed is never paired.
        EXPECT_EQ(record.modelDecisions[0].matched, mirrored ? 0u : 1u) << mirrored;
        if (!mirrored) EXPECT_EQ(record.modelDecisions[0].matchedIndex, 1u);

        // The tiles pair by key with equal texture hashes; uls moved by 2.
        EXPECT_TRUE(result.tilesChanged);
        ASSERT_TRUE(record.tiles[1].set);
        EXPECT_EQ(record.tiles[1].offsets[0], 2.0f);
        EXPECT_EQ(record.tiles[1].deltas[0], 12.0f);
    }
}

TEST(TransformMatcherTest, TilesOfDifferentTexturesDoNotPairInAutomaticMode) {
    std::array<Lumo::Workload, 2> workloads;
    buildKeyedWorkload(workloads[0], false, 10.0f, false);
    buildKeyedWorkload(workloads[1], false, 12.0f, false);
    workloads[1].drawCallTiles[0].textureHash = 0x5555;
    const MatchedFrames m = matchFrames(workloads);
    EXPECT_FALSE(m.current.workloads[1].tiles[0].set);
    EXPECT_TRUE(m.current.workloads[1].tiles[1].set);
}

}  // namespace

namespace {

// The world matrices of a generated frame: a matched model transform moves
// from its place in the previous game frame, an unmatched one is drawn where
// the newest frame has it.
TEST(WorldTransformInterpolationTest, MatchedTransformsMoveAndUnmatchedOnesStayAtTheNewest) {
    std::array<Lumo::Workload, 2> workloads;
    buildWorkload(workloads[0], 0xFFFFFFFF, {5, 0}, 0.0f);
    buildWorkload(workloads[1], 0xFFFFFFFF, {5, 0}, 2.0f);
    for (Lumo::Workload& w : workloads) w.drawData.transformGroups[1].pos = 1;  // id 5 always moves
    const MatchedFrames m = matchFrames(workloads);

    const struct {
        float previousWeight;
        float currentWeight;
        float previousX;
        float currentX;
    } cases[] = {{0.0f, 0.5f, 0.0f, 1.0f}, {0.5f, 1.0f, 1.0f, 2.0f}};
    for (const auto& c : cases) {
        Lumo::WorldTransformLists lists;
        Lumo::interpolateWorldTransforms(workloads.data(), 1, m.current, c.previousWeight, c.currentWeight, lists);
        ASSERT_EQ(lists.current.size(), 2u);
        ASSERT_EQ(lists.previous.size(), 2u);
        expectNear(lists.current[0], translation(c.currentX, 0, 0));
        expectNear(lists.previous[0], translation(c.previousX, 0, 0));
        expectNear(lists.current[1], translation(2, 0, 0));  // id 0: never matched
        expectNear(lists.previous[1], translation(2, 0, 0));
        // The inverse transpose of a translation by x has -x in its last column.
        ASSERT_EQ(lists.inverseTransposes.size(), 2u);
        EXPECT_NEAR(lists.inverseTransposes[0].m[0][3], -c.currentX, 1e-5f);
    }

    // A workload the frame did not pair with an earlier one keeps its own
    // matrices: only the inverse transposes are made.
    Lumo::WorldTransformLists first;
    Lumo::interpolateWorldTransforms(workloads.data(), 0, m.previous, 0.0f, 0.5f, first);
    EXPECT_TRUE(first.current.empty());
    EXPECT_EQ(first.inverseTransposes.size(), 2u);
}

}  // namespace

namespace {

// The camera of a generated frame: the view moves from the matched view of
// the previous game frame, the projection blends with it, and the target's
// aspect narrows the projection's x column as the group's aspect mode says.
void setCamera(Lumo::Workload& w, float projectionX, uint8_t aspectMode, const Lumo::FixedRect& rect) {
    Lumo::DrawData& d = w.drawData;
    d.transformGroups[0].aspect = aspectMode;
    d.projTransforms[0].m[0][0] = projectionX;
    // A 320x240 viewport; the pair's scissor covers it.
    Lumo::RSPViewport viewport;
    viewport.scale[0] = viewport.translate[0] = 160.0f;
    viewport.scale[1] = viewport.translate[1] = 120.0f;
    d.rspViewportVector = {viewport};
    d.clipRatios = {1, 1, -1, -1};
    d.viewportOrigins = {2048};
    w.fbPairs[0].scissorArea = Lumo::FixedRect(0, 0, 1280, 960);
    w.fbPairs[0].projections[0].rect = rect;
}

TEST(ViewTransformInterpolationTest, TheCameraMovesBetweenGameFramesWithTheTargetAspect) {
    const Lumo::FixedRect full(0, 0, 1280, 960);
    const Lumo::FixedRect leftHalf(0, 0, 640, 960);
    const Lumo::FixedRect tall(0, 0, 1280, 1280);  // cut to the viewport: still wide
    const struct {
        uint8_t aspectMode;
        Lumo::FixedRect rect;
        float a;  // the expected x-column factor for an aspect scale of 2
    } aspects[] = {{2, leftHalf, 0.5f}, {1, full, 1.0f}, {0, full, 0.5f}, {0, leftHalf, 1.0f}, {0, tall, 0.5f}};
    for (const auto& aspect : aspects) {
        std::array<Lumo::Workload, 2> workloads;
        buildWorkload(workloads[0], 0xFFFFFFFF, {}, 0.0f);
        buildWorkload(workloads[1], 0xFFFFFFFF, {}, 2.0f);
        setCamera(workloads[0], 1.0f, aspect.aspectMode, aspect.rect);
        setCamera(workloads[1], 3.0f, aspect.aspectMode, aspect.rect);
        const MatchedFrames m = matchFrames(workloads);
        const float a = aspect.a;
        const struct {
            float previousWeight;
            float currentWeight;
        } weights[] = {{0.0f, 0.5f}, {0.5f, 1.0f}};
        for (const auto& w : weights) {
            Lumo::ViewTransformLists lists;
            Lumo::interpolateViewTransforms(workloads.data(), 1, m.current, &m.previous, w.previousWeight,
                                            w.currentWeight, 2.0f, lists);
            ASSERT_EQ(lists.viewProjections.size(), 1u);
            const float z = 2.0f * w.currentWeight;
            const float x = (1.0f + 2.0f * w.currentWeight) * a;
            expectNear(lists.views[0], translation(0, 0, z));
            expectNear(lists.previousViews[0], translation(0, 0, 2.0f * w.previousWeight));
            EXPECT_NEAR(lists.projections[0].m[0][0], x, 1e-5f);
            EXPECT_NEAR(lists.previousProjections[0].m[0][0], (1.0f + 2.0f * w.previousWeight) * a, 1e-5f);
            // The view-projection is the view times the projection.
            DrawMatrix expected = translation(0, 0, z);
            expected.m[0][0] = x;
            expectNear(lists.viewProjections[0], expected);
        }
    }

    // Without a previous frame the newest camera stands, only narrowed.
    std::array<Lumo::Workload, 2> workloads;
    buildWorkload(workloads[0], 0xFFFFFFFF, {}, 0.0f);
    buildWorkload(workloads[1], 0xFFFFFFFF, {}, 2.0f);
    setCamera(workloads[0], 1.0f, 2, full);
    setCamera(workloads[1], 3.0f, 2, full);
    const MatchedFrames m = matchFrames(workloads);
    Lumo::ViewTransformLists lists;
    Lumo::interpolateViewTransforms(workloads.data(), 1, m.current, nullptr, 0.0f, 0.5f, 2.0f, lists);
    expectNear(lists.views[0], translation(0, 0, 2.0f));
    EXPECT_NEAR(lists.projections[0].m[0][0], 1.5f, 1e-5f);
    expectNear(lists.previousProjections[0], lists.projections[0]);
}

}  // namespace

namespace {

// Tiles and look-at vectors of a generated frame: a paired tile's
// coordinates move from their carried values, a paired look-at pair from
// the previous frame's; unpaired entries and unpaired workloads stay.
TEST(TileAndLookAtInterpolationTest, PairedEntriesMoveFromThePreviousFrame) {
    std::array<Lumo::Workload, 2> workloads;
    Lumo::Workload& w = workloads[1];
    w.rdpTiles.resize(2);
    w.rdpTiles[0].uls = 8.0f;
    w.rdpTiles[0].lrt = 40.0f;
    w.rdpTiles[1].uls = 8.0f;
    w.drawData.rspLookAtVector.resize(2);
    w.drawData.rspLookAtVector[0].x[0] = 1.0f;
    w.drawData.rspLookAtVector[0].y[2] = -1.0f;
    w.drawData.rspLookAtVector[1].x[0] = 1.0f;
    Lumo::TransformFrame frame;
    frame.workloads.resize(2);
    Lumo::WorkloadTransforms& record = frame.workloads[1];
    record.valid = true;
    record.tiles.resize(2);
    record.tiles[0].set = true;
    record.tiles[0].deltas = {4.0f, 0.0f, 0.0f, 36.0f};  // came from uls 4, lrt 36
    record.lookAts.resize(2);
    record.lookAts[0].set = true;
    record.lookAts[0].deltaX = {2.0f, 0.0f, 0.0f, 0.0f};
    record.lookAts[0].deltaY = {0.0f, 0.0f, -1.0f, 0.0f};

    const struct {
        float weight;
        float uls;
        float lrt;
        float lookX;
        float lookY;
    } cases[] = {{0.5f, 6.0f, 38.0f, 0.0f, -0.5f}, {1.0f, 8.0f, 40.0f, 1.0f, -1.0f}};
    for (const auto& c : cases) {
        std::vector<Lumo::RDPTile> tiles;
        ASSERT_TRUE(Lumo::interpolateTiles(workloads.data(), 1, frame, c.weight, tiles));
        ASSERT_EQ(tiles.size(), 2u);
        EXPECT_FLOAT_EQ(tiles[0].uls, c.uls);
        EXPECT_FLOAT_EQ(tiles[0].lrt, c.lrt);
        EXPECT_FLOAT_EQ(tiles[1].uls, 8.0f);  // not paired
        std::vector<Lumo::RSPLookAt> lookAts;
        ASSERT_TRUE(Lumo::interpolateLookAts(workloads.data(), 1, frame, c.weight, lookAts));
        ASSERT_EQ(lookAts.size(), 2u);
        EXPECT_FLOAT_EQ(lookAts[0].x[0], c.lookX);
        EXPECT_FLOAT_EQ(lookAts[0].y[2], c.lookY);
        EXPECT_FLOAT_EQ(lookAts[1].x[0], 1.0f);
    }

    std::vector<Lumo::RDPTile> untouched(1);
    std::vector<Lumo::RSPLookAt> untouchedLookAts;
    EXPECT_FALSE(Lumo::interpolateTiles(workloads.data(), 0, frame, 0.5f, untouched));
    EXPECT_FALSE(Lumo::interpolateLookAts(workloads.data(), 0, frame, 0.5f, untouchedLookAts));
    EXPECT_EQ(untouched.size(), 1u);
}

}  // namespace
