// The body's probe points: the offsets of every point bit, the sweep-start
// set on the body's axis, the centre reset and the player position memory.
#include <gtest/gtest.h>

#include "body_fixture.h"

namespace body_test {
namespace {

class ProbePointsTest : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        putd(sym::common::body_corner_factor, 0.5);
        putd(sym::common::body_side_front_factor, 0.75);
        // Exact quarter turns: a' = a cos - b sin, b' = a sin + b cos.
        rotate_ = &fake(sym::vec2_rotate).does([this](uint8_t* ram, MipsContext* c) {
            const game::Guest g(ram, c);
            const int turn = ((int32_t(g.a0()) & 0x1FFF) / 0x800) & 3;
            const int sines[4] = {0, 1, 0, -1}, cosines[4] = {1, 0, -1, 0};
            const float a = getf(g.a1()), b = getf(g.a2());
            putf(g.a1(), a * float(cosines[turn]) - b * float(sines[turn]));
            putf(g.a2(), a * float(sines[turn]) + b * float(cosines[turn]));
        });
        box(3, 16, 4, 1);
        place(100.0f, 10.0f, -50.0f);
        // Every bit stored at the index of its bit number.
        table({{0x0001, 0},
               {0x0002, 1},
               {0x0004, 2},
               {0x0008, 3},
               {0x0010, 4},
               {0x0020, 5},
               {0x0040, 6},
               {0x0080, 7},
               {0x0100, 8},
               {0x0200, 9},
               {0x0400, 10},
               {0x0800, 11},
               {0x1000, 12},
               {0x2000, 13},
               {0x4000, 14},
               {0x8000, 15}});
    }
    void points(uint32_t mask, int32_t mode) {
        put32(kProcess + 0x54, mask);
        args({kProcess, uint32_t(mode)});
        run_at(sym::common::func_801C4A5C_108F5AC);
    }
    testkit::Fake* rotate_ = nullptr;
};

// Local offsets (across, up, forward) of every bit for W 3, H 16, D 4, O 1.
struct Offset {
    uint32_t bit;
    float a, dy, b;
};
constexpr Offset kEndOffsets[] = {
    {0x0001, 0, 1, 0},        {0x0002, 0, 11, 4},      {0x0004, -3, 7, 0},        {0x0008, 3, 7, 0},
    {0x0010, 0, 7, -4},       {0x0020, 0, 17, 0},      {0x0040, 0, 1.25f, 4},     {0x0080, 0, 1.5f, 8},
    {0x0100, 0, 1.5f, -8},    {0x0200, 0, 5, -4},      {0x0400, -3, 7, 3},        {0x0800, 3, 7, 3},
    {0x1000, -1.5f, 1.5f, 4}, {0x2000, 1.5f, 1.5f, 4}, {0x4000, -1.5f, 1.5f, -4}, {0x8000, 1.5f, 1.5f, -4},
};

TEST_F(ProbePointsTest, EndSetLiesOnTheBoxSurfaceTurnedByTheYaw) {
    points(0xFFFF, 1);
    for (uint32_t i = 0; i < 16; i++) {
        const Offset& o = kEndOffsets[i];
        EXPECT_EQ(end(0, i), 100.0f + o.a) << std::hex << o.bit;
        EXPECT_EQ(end(1, i), 10.0f + o.dy) << std::hex << o.bit;
        EXPECT_EQ(end(2, i), -50.0f + o.b) << std::hex << o.bit;
    }
    EXPECT_EQ(get32(gs(0xEC0)), 0xFFFFu);
    // A quarter turn: the rotation gets the negated yaw; forward becomes across.
    place(100.0f, 10.0f, -50.0f, 0x800);
    points(0x0002, 1);
    EXPECT_EQ(rotate_->calls().back().a[0], uint32_t(-0x800));
    EXPECT_EQ(end(0, 1), 104.0f);
    EXPECT_EQ(end(2, 1), -50.0f);
}

TEST_F(ProbePointsTest, StartSetKeepsThePointsOnTheBodyAxis) {
    points(0xFFFF & ~0x0080u, 0);
    EXPECT_EQ(start(1, 0), 18.0f);  // floor and top points at half the height
    EXPECT_EQ(start(1, 5), 18.0f);
    EXPECT_EQ(start(0, 2), 100.0f);  // side point: offset dropped, height kept
    EXPECT_EQ(start(1, 2), 17.0f);
    EXPECT_EQ(start(2, 4), -50.0f);
    EXPECT_EQ(start(0, 10), 97.0f);  // the forward side points keep their side offset, not the forward one
    EXPECT_EQ(start(2, 10), -50.0f);
    EXPECT_EQ(start(0, 11), 103.0f);
    // The bit 0x0080 also puts the centre into point 0, whatever its row's index.
    table({{0x0080, 9}});
    points(0x0080, 0);
    EXPECT_EQ(start(1, 0), 12.0f);
    EXPECT_EQ(start(1, 9), 11.5f);
    EXPECT_EQ(start(2, 9), -50.0f);
}

TEST_F(ProbePointsTest, FrontPointLowersWhileAHitIsPending) {
    put16(gs(0xEF0), 0x1000);
    points(0x0002, 1);
    EXPECT_EQ(end(1, 1), 17.0f);
}

TEST_F(ProbePointsTest, EmptyMaskOrTableLeavesBothSets) {
    put_start(1, 1.0f, 2.0f, 3.0f);
    put_end(1, 4.0f, 5.0f, 6.0f);
    for (int mode : {0, 1}) {
        points(0, mode);
        table({});
        points(0xFFFF, mode);
        table({{0x0002, 1}});
    }
    EXPECT_EQ(start(1, 1), 2.0f);
    EXPECT_EQ(end(1, 1), 5.0f);
    EXPECT_TRUE(rotate_->calls().empty());
}

TEST_F(ProbePointsTest, CentreResetMovesOnlyItsStartPoints) {
    put_start(1, 1.0f, 2.0f, 3.0f);
    put_end(0, 4.0f, 5.0f, 6.0f);
    points(0, 2);
    for (uint32_t i : {0u, 7u, 8u, 12u, 13u, 14u, 15u}) {
        EXPECT_EQ(start(0, i), 100.0f);
        EXPECT_EQ(start(1, i), 13.0f);  // y + H/8 + O
        EXPECT_EQ(start(2, i), -50.0f);
    }
    EXPECT_EQ(start(1, 1), 2.0f);
    EXPECT_EQ(end(1, 0), 5.0f);
}

TEST_F(ProbePointsTest, StartCallsShiftThePlayerPositionMemory) {
    const uint32_t memory = sym::common::player_position_memory;
    putf(memory + 0x0C, 7.0f);
    putf(memory + 0x00, 9.0f);
    points(0x0001, 0);  // first call: current zero, previous untouched
    EXPECT_EQ(get8(sym::common::player_position_memory_valid), 1u);
    EXPECT_EQ(getf(memory + 0x00), 0.0f);
    EXPECT_EQ(getf(memory + 0x0C), 7.0f);
    points(0x0001, 1);  // the end set leaves it
    EXPECT_EQ(getf(memory + 0x00), 0.0f);
    points(0x0001, 0);
    place(1.0f, 2.0f, 3.0f);
    points(0x0001, 0);
    EXPECT_EQ(getf(memory + 0x00), 1.0f);
    EXPECT_EQ(getf(memory + 0x08), 3.0f);
    EXPECT_EQ(getf(memory + 0x0C), 100.0f);
    EXPECT_EQ(getf(memory + 0x14), -50.0f);
    // A process without a display object clears it and computes nothing.
    put32(kProcess + 0x24, 0);
    points(0x0001, 0);
    EXPECT_EQ(get8(sym::common::player_position_memory_valid), 0u);
    EXPECT_EQ(getf(memory + 0x00), 0.0f);
    EXPECT_EQ(getf(memory + 0x0C), 0.0f);
}

}  // namespace
}  // namespace body_test
