// The two-point strip: the spawn's work area, and the per-frame state that
// flips between the block's halves, moves vertices 1 and 5 to the two end
// points (against the object's position before the frame's move) and then
// moves the object to the anchor's model plus the offset.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "spawn_fixture.h"

namespace {

using namespace spawn_test;

// The routines the area script names, and what they answer.
constexpr uint32_t kAnchorFn = 0x80701000, kFurtherFn = 0x80701100, kPointAFn = 0x80701200, kPointBFn = 0x80701300;
constexpr uint32_t kAnchor = 0x80702000, kAnchorObject = 0x80702100, kAnchorModel = 0x80702200;
constexpr uint32_t kPointA = 0x80703000, kPointB = 0x80703100;
constexpr uint32_t kBlockSize = 840;

class StripTest : public SpawnTest {
protected:
    void SetUp() override {
        SpawnTest::SetUp();
        anchor_ = &fake(kAnchorFn).returns(kAnchor);
        further_ = &fake(kFurtherFn);
        point_a_ = &fake(kPointAFn).returns(kPointA);
        point_b_ = &fake(kPointBFn).returns(kPointB);
        put32(kAnchor + 0x24, kAnchorObject);
        put32(kAnchorObject + 0x2C, kAnchorModel);
        anchor_at({10.0f, 20.0f, 30.0f});
        point(kPointA, {3.25f, 99.0f, -4.0f});
        point(kPointB, {0.75f, -99.0f, -1.5f});
        // What the set-up state left: block 1, first half drawn, the object
        // at (2, 5, -3).
        put16(kProcess + 0xA0, 1);
        put32(kProcess + 0xA4, kAnchorFn);
        put32(kProcess + 0xA8, kFurtherFn);
        put32(kProcess + 0xAC, kPointAFn);
        put32(kProcess + 0xB0, kPointBFn);
        putf(kProcess + 0x90, 0.5f);
        putf(kProcess + 0x94, 1.0f);
        putf(kProcess + 0x98, -2.0f);
        for (uint32_t i = 0; i < 2 * kBlockSize; i += 4) put32(ss::fx_strip_blocks + i, 0xEEEEEEEE);
        put32(block(), 0);
        putf(kSlot + 0x04, 2.0f);
        putf(kSlot + 0x08, 5.0f);
        putf(kSlot + 0x0C, -3.0f);
    }

    static uint32_t block() { return ss::fx_strip_blocks + kBlockSize; }
    void anchor_at(std::array<float, 3> p) {
        for (uint32_t i = 0; i < 3; i++) putf(kAnchorModel + 4 + 4 * i, p[i]);
    }
    void point(uint32_t at, std::array<float, 3> p) {
        for (uint32_t i = 0; i < 3; i++) putf(at + 4 * i, p[i]);
    }
    std::array<int16_t, 3> vertex(uint32_t set, uint32_t n) const {
        const uint32_t v = block() + set + 16 * n;
        return {static_cast<int16_t>(get16(v)), static_cast<int16_t>(get16(v + 2)), static_cast<int16_t>(get16(v + 4))};
    }

    testkit::Fake *anchor_ = nullptr, *further_ = nullptr, *point_a_ = nullptr, *point_b_ = nullptr;
};

TEST_F(StripTest, SpawnKeepsIndexRoutinesOffsetAndRotation) {
    for (uint32_t at = 0x90; at < 0xB4; at += 4) put32(kProcess + at, 0xEEEEEEEE);
    const auto before = snapshot();
    EXPECT_EQ(spawn(ss::scene_fx_strip_spawn, {0xFFFF0001, kAnchorFn, kFurtherFn, kPointAFn, kPointBFn, bits(0.5f),
                                               bits(1.0f), bits(-2.0f), bits(90.0f)}),
              1u);
    expect_spawned_from(ss::scene_fx_strip_descriptor);
    EXPECT_EQ(getf(kProcess + 0x90), 0.5f);
    EXPECT_EQ(getf(kProcess + 0x94), 1.0f);
    EXPECT_EQ(getf(kProcess + 0x98), -2.0f);
    EXPECT_EQ(getf(kProcess + 0x9C), 90.0f);
    EXPECT_EQ(get16(kProcess + 0xA0), 1u);
    EXPECT_EQ(get32(kProcess + 0xA4), kAnchorFn);
    EXPECT_EQ(get32(kProcess + 0xA8), kFurtherFn);
    EXPECT_EQ(get32(kProcess + 0xAC), kPointAFn);
    EXPECT_EQ(get32(kProcess + 0xB0), kPointBFn);
    expect_only_changed(before, {{kProcess + 0x90, kProcess + 0xA2}, {kProcess + 0xA4, kProcess + 0xB4}});
    // Nothing is called yet.
    EXPECT_EQ(anchor_->count() + further_->count() + point_a_->count() + point_b_->count(), 0u);
}

TEST_F(StripTest, NoFreeProcessAnswers0) {
    expect_refused_when_pool_empty(ss::scene_fx_strip_spawn, {0, kAnchorFn, kFurtherFn, kPointAFn, kPointBFn});
}

TEST_F(StripTest, UpdateWritesTheOtherHalfAndFollowsTheAnchor) {
    const auto before = snapshot();
    turn(ss::fx_strip_update);
    // The first half was drawn last: this frame binds and writes the second.
    EXPECT_EQ(get32(block()), 1u);
    EXPECT_EQ(get32(kSlot + 0x28), block() + 520);
    // (A - object) x 10 and the offset's height: (3.25 - 2) x 10, (-4 + 3) x 10.
    EXPECT_EQ(vertex(104, 1), (std::array<int16_t, 3>{12, 1, -10}));
    EXPECT_EQ(vertex(104, 5), (std::array<int16_t, 3>{-12, 1, 15}));
    EXPECT_EQ(getf(kSlot + 0x04), 10.5f);
    EXPECT_EQ(getf(kSlot + 0x08), 21.0f);
    EXPECT_EQ(getf(kSlot + 0x0C), 28.0f);
    expect_only_changed(before, {{block(), block() + 4},
                                 {block() + 104 + 16, block() + 104 + 16 + 6},
                                 {block() + 104 + 80, block() + 104 + 80 + 6},
                                 {kSlot + 0x04, kSlot + 0x10},
                                 {kSlot + 0x28, kSlot + 0x2C}});
    // The anchor first, then end point A, then B; the further routine is kept only.
    const std::vector<uint32_t> order(call_log().end() - 3, call_log().end());
    EXPECT_EQ(order, (std::vector<uint32_t>{kAnchorFn, kPointAFn, kPointBFn}));
    EXPECT_EQ(further_->count(), 0u);
}

TEST_F(StripTest, HalvesAlternateAndTheVerticesLagAMovingAnchorByAFrame) {
    const struct {
        float anchor_x;
        uint32_t toggle, list, vertices;
        int16_t vertex_a_x;  // against the object's x before the frame
    } frames[] = {
        {10.0f, 1, 520, 104, 12},    // object at 2
        {20.0f, 0, 200, 8, -72},     // object at 10.5
        {30.0f, 1, 520, 104, -172},  // object at 20.5
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(f.anchor_x);
        anchor_at({f.anchor_x, 20.0f, 30.0f});
        turn(ss::fx_strip_update);
        EXPECT_EQ(get32(block()), f.toggle);
        EXPECT_EQ(get32(kSlot + 0x28), block() + f.list);
        EXPECT_EQ(vertex(f.vertices, 1)[0], f.vertex_a_x);
        EXPECT_EQ(getf(kSlot + 0x04), f.anchor_x + 0.5f);
    }
    // A toggle word other than 0 counts as the second half drawn last.
    put32(block(), 7);
    turn(ss::fx_strip_update);
    EXPECT_EQ(get32(block()), 0u);
    EXPECT_EQ(get32(kSlot + 0x28), block() + 200);
}

TEST_F(StripTest, VertexOffsetsAndHeightTruncateTowardZero) {
    const struct {
        float point_x, height;
        int16_t x, y;
    } cases[] = {
        {3.25f, 1.0f, 12, 1},  {0.75f, -1.0f, -12, -1}, {2.09f, 0.99f, 0, 0},
        {1.91f, -0.99f, 0, 0}, {2.0f, 2.5f, 0, 2},      {-1000.0f, -3.7f, -10020, -3},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        SCOPED_TRACE(c.point_x);
        point(kPointA, {c.point_x, 0.0f, -3.0f});
        putf(kProcess + 0x94, c.height);
        turn(ss::fx_strip_update);
        EXPECT_EQ(vertex(104, 1), (std::array<int16_t, 3>{c.x, c.y, 0}));
        EXPECT_EQ(vertex(104, 5)[1], c.y);
        EXPECT_EQ(getf(kSlot + 0x08), 20.0f + c.height);
    }
}

}  // namespace
