// Body collision: probe points around the body, the resolver's pushes and hit
// mask, and the contact flags of the player control.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "motion_fixture.h"

namespace {

using motion_test::MotionTest;

constexpr uint32_t kGs = sym::game_state;
constexpr uint32_t kPrevX = kGs + 0xBA8, kCurX = kGs + 0xC68, kCurY = kGs + 0xCA8, kCurZ = kGs + 0xCE8;
constexpr uint32_t kEnabled = kGs + 0xD28, kHits = kGs + 0xD2C, kWallNormal = kGs + 0xD30, kWallAttr = kGs + 0xD3C;

// What one segment probe reports.
struct Touch {
    float push[3] = {0, 0, 0};
    float normal[3] = {0, 0, 0};
    uint8_t attribute = 0;
};

class BodyCollisionTest : public MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        probe_ = &fake(sym::collision_probe_excl4).records_stack(2).does([this](uint8_t* r, MipsContext* c) {
            Touch t;
            if (!touches_.empty()) {
                t = touches_.front();
                touches_.pop_front();
            }
            const bool hit = t.push[0] != 0 || t.push[1] != 0 || t.push[2] != 0;
            for (uint32_t i = 0; i < 3; i++) {
                dirura::mem_wf32(r, kGs + 0x368 + 4 * i, t.push[i]);
                dirura::mem_wf32(r, kGs + 0x35C + 4 * i, t.normal[i]);
            }
            dirura::mem_w8(r, kGs + 0x35A, t.attribute);
            c->r2 = hit ? 1 : 0;
        });
        // W 4, H 10, L 6, Y -2, Z 1.
        put8(kProcess + 0x4C, 4);
        put8(kProcess + 0x4D, 10);
        put8(kProcess + 0x4E, 6);
        put8(kProcess + 0x4F, 0xFE);
        put8(kProcess + 0x50, 1);
        place(kModel, 100.0f, 50.0f, -20.0f);
    }

    // The probe table: (kind, slot) pairs, ended by kind 0.
    void table(std::initializer_list<std::pair<uint16_t, uint16_t>> entries) {
        uint32_t a = sym::probe_table;
        for (auto [kind, slot] : entries) {
            put16(a, kind);
            put16(a + 2, slot);
            a += 4;
        }
        put16(a, 0);
    }
    void body(uint32_t flags, uint32_t mask) {
        put32(kProcess + 0x2C, flags);
        put32(kProcess + 0x54, mask);
    }
    void set_current(uint32_t slot, float x, float y, float z) {
        putf(kCurX + 4 * slot, x);
        putf(kCurY + 4 * slot, y);
        putf(kCurZ + 4 * slot, z);
    }
    uint32_t resolve() { return call(sym::func_8012B85C_102402C, {kProcess}); }

    testkit::Fake* probe_ = nullptr;
    std::deque<Touch> touches_;
};

Touch push(float x, float y, float z) {
    Touch t;
    t.push[0] = x, t.push[1] = y, t.push[2] = z;
    return t;
}

TEST_F(BodyCollisionTest, ProbePointsFollowTheBodyAndItsYaw) {
    table({{1, 0}, {2, 1}, {4, 2}, {8, 3}, {16, 4}, {32, 5}, {64, 6}, {128, 7}, {256, 8}, {512, 9}, {1024, 10}});
    body(0x100, 0x7FF);
    call(sym::func_8012B1E4_10239B4, {kProcess, 1});
    EXPECT_EQ(get32(kEnabled), 0x7FFu);
    // Yaw 0: forward is +z, the side offset along x.
    const float want[11][3] = {{0, -2, 1}, {0, -2, 7}, {-4, -2, 1}, {4, -2, 1}, {0, -2, -5}, {0, 3, 7},
                               {-4, 3, 1}, {4, 3, 1},  {0, 3, -5},  {0, 8, 1},  {0, -2, 1}};
    for (uint32_t s = 0; s < 11; s++) {
        SCOPED_TRACE(s);
        EXPECT_EQ(getf(kCurX + 4 * s), 100.0f + want[s][0]);
        EXPECT_EQ(getf(kCurY + 4 * s), 50.0f + want[s][1]);
        EXPECT_EQ(getf(kCurZ + 4 * s), -20.0f + want[s][2]);
    }
    // A quarter turn: forward is +x; which = 0 fills the previous points only.
    put16(kModel + 0x12, 0x800);
    set_current(1, 0, 0, 0);
    call(sym::func_8012B1E4_10239B4, {kProcess, 0});
    EXPECT_EQ(getf(kCurX + 4), 0.0f);
    EXPECT_NEAR(getf(kPrevX + 4), 107.0f, 1e-4);
    EXPECT_NEAR(getf(kPrevX + 0x80 + 4), -20.0f, 1e-4) << "z of the front floor point";
    EXPECT_NEAR(getf(kPrevX + 4 * 2), 101.0f, 1e-4) << "the left point";
    EXPECT_NEAR(getf(kPrevX + 0x80 + 4 * 2), -16.0f, 1e-4);
}

TEST_F(BodyCollisionTest, DisabledBodyAndDisabledKindsAreLeftAlone) {
    table({{1, 0}, {2, 1}});
    body(0x000, 0x3);
    put32(kEnabled, 0xAB);
    call(sym::func_8012B1E4_10239B4, {kProcess, 1});
    EXPECT_EQ(get32(kEnabled), 0xABu);
    EXPECT_EQ(getf(kCurX), 0.0f);
    call(sym::process_collide_body, {kProcess});
    EXPECT_EQ(probe_->count(), 0u);

    body(0x100, 0x2);
    call(sym::func_8012B1E4_10239B4, {kProcess, 1});
    EXPECT_EQ(getf(kCurX), 0.0f) << "kind 1 is not enabled";
    EXPECT_EQ(getf(kCurX + 4), 100.0f);
}

TEST_F(BodyCollisionTest, FloorProbeRaisesTheBody) {
    table({{1, 3}});
    body(0x300, 0x1);
    putf(kProcess + 0x44, -4.0f);
    put32(kProcess + 0x30, 0x20000);  // a bit of other code
    call(sym::func_8012B1E4_10239B4, {kProcess, 1});
    touches_ = {push(0, 3, 0)};
    call(sym::process_collide_body, {kProcess});
    ASSERT_EQ(probe_->count(), 1u);
    // From the body's centre (y + H/2 + Y) to the point lowered by 1.
    const testkit::FakeCall& c = probe_->call();
    EXPECT_EQ(c.f12, 100.0f);
    EXPECT_EQ(c.f14, 53.0f);
    EXPECT_EQ(c.a[2], fb(-20.0f));
    EXPECT_EQ(c.a[3], fb(100.0f));
    EXPECT_EQ(c.stack[0], fb(47.0f));
    EXPECT_EQ(c.stack[1], fb(-19.0f));
    pos_eq(kModel, 100.0f, 53.0f, -20.0f);
    EXPECT_EQ(get32(kProcess + 0x58), 1u);
    EXPECT_EQ(get32(kProcess + 0x30), 0x20004u);
    EXPECT_EQ(getf(kProcess + 0x44), 0.0f);

    // The next pass without contact: bit 0x02 keeps last pass's bit 0x04.
    call(sym::process_collide_body, {kProcess});
    EXPECT_EQ(get32(kProcess + 0x30), 0x20002u);
    call(sym::process_collide_body, {kProcess});
    EXPECT_EQ(get32(kProcess + 0x30), 0x20000u);
}

TEST_F(BodyCollisionTest, LargestPushWins) {
    struct Case {
        const char* what;
        std::vector<std::pair<uint16_t, uint16_t>> entries;
        std::vector<Touch> touches;
        float px, py, pz;
        uint32_t hits;
    };
    const Case cases[] = {
        {"floors up 2 and 5", {{1, 0}, {2, 1}}, {push(0, 2, 0), push(0, 5, 0)}, 0, 5, 0, 3},
        {"a floor push down is no push", {{1, 0}, {2, 1}}, {push(0, -1, 0), push(0, 0, 0)}, 0, 0, 0, 1},
        {"a later ceiling push down", {{1, 0}, {512, 9}}, {push(0, 2, 0), push(0, -4, 0)}, 0, -4, 0, 513},
        {"a ceiling push above the floor's loses", {{1, 0}, {512, 9}}, {push(0, -1, 0), push(0, 4, 0)}, 0, 0, 0, 513},
        {"sideways: largest magnitude, sign kept",
         {{64, 6}, {128, 7}},
         {push(-6, 0, 1), push(4, 0, -2)},
         -6,
         0,
         -2,
         192},
        {"equal pushes: the first stays", {{64, 6}, {128, 7}}, {push(3, 0, 0), push(-3, 0, 0)}, 3, 0, 0, 192},
        {"a wall's upward push is ignored", {{256, 8}}, {push(0, 9, 0)}, 0, 0, 0, 0},
        {"a floor's side push counts", {{16, 4}}, {push(2, 0, 0)}, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t a = sym::probe_table, mask = 0;
        for (auto [kind, slot] : c.entries) {
            put16(a, kind), put16(a + 2, slot), a += 4;
            mask |= kind;
        }
        put16(a, 0);
        body(0x300, mask);
        put32(kEnabled, mask);
        place(kModel, 0.0f, 0.0f, 0.0f);
        touches_.assign(c.touches.begin(), c.touches.end());
        EXPECT_EQ(resolve(), c.hits);
        pos_eq(kModel, c.px, c.py, c.pz);
    }
}

TEST_F(BodyCollisionTest, CeilingProbeRunsFromThePreviousPoint) {
    table({{512, 9}});
    body(0x300, 512);
    put32(kEnabled, 512);
    putf(kPrevX + 4 * 9, 1.0f);
    putf(kPrevX + 0x40 + 4 * 9, 2.0f);
    putf(kPrevX + 0x80 + 4 * 9, 3.0f);
    set_current(9, 4.0f, 5.0f, 6.0f);
    touches_ = {push(0, -2, 0)};
    putf(kProcess + 0x44, 3.0f);
    call(sym::process_collide_body, {kProcess});
    const testkit::FakeCall& c = probe_->call();
    EXPECT_EQ(c.f12, 1.0f);
    EXPECT_EQ(c.f14, 2.0f);
    EXPECT_EQ(c.a[2], fb(3.0f));
    EXPECT_EQ(c.a[3], fb(4.0f));
    EXPECT_EQ(c.stack[0], fb(6.0f)) << "raised by 1";
    EXPECT_EQ(c.stack[1], fb(6.0f));
    EXPECT_EQ(get32(kProcess + 0x30), 0x4u) << "a ceiling contact is a vertical contact";
    EXPECT_EQ(getf(kProcess + 0x44), 0.0f);
    EXPECT_EQ(getf(kModel + 8), 48.0f);
}

TEST_F(BodyCollisionTest, ContactBitsByProbeKind) {
    struct Case {
        uint16_t kind;
        Touch touch;
        uint32_t contact;
    };
    Touch special = push(1, 0, 0);
    special.attribute = 33;
    const Case cases[] = {
        {1, push(0, 1, 0), 0x04},   {8, push(0, 1, 0), 0x04},   {64, push(1, 0, 0), 0x08},
        {128, push(0, 0, 1), 0x08}, {256, push(1, 0, 0), 0x08}, {512, push(0, -1, 0), 0x04},
        {1024, push(0, 9, 0), 0},   {32, special, 0x80 | 0x40}, {64, push(0, 0, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        table({{c.kind, 2}});
        body(0x300, c.kind);
        put32(kEnabled, c.kind);
        put32(kProcess + 0x30, 0x08 | 0x10 | 0x40 | 0x80);  // last frame's bits are cleared
        put16(kModel + 0x12, 0x1000);                       // faces a wall whose angle is 0x800
        fake(sym::angle_atan2).returns(0x800);
        touches_ = {c.touch};
        call(sym::process_collide_body, {kProcess});
        EXPECT_EQ(get32(kProcess + 0x30), c.contact);
    }
    // A side wall reads the attribute of the last front probe.
    put32(kWallAttr, 33);
    table({{64, 2}});
    body(0x300, 64);
    touches_ = {push(0, 0, 1)};
    call(sym::process_collide_body, {kProcess});
    EXPECT_EQ(get32(kProcess + 0x30), 0x80u);
}

TEST_F(BodyCollisionTest, FrontWallCapturesAndFacingTest) {
    table({{32, 5}});
    body(0x300, 32);
    put32(kEnabled, 32);
    Touch wall = push(0, 0, -1);
    wall.normal[0] = 3.5f, wall.normal[1] = -0.5f, wall.normal[2] = -2.0f;
    wall.attribute = 7;
    struct Case {
        int yaw_from_a;
        bool facing;
    };
    auto& atan = fake(sym::angle_atan2).returns(0x300);
    for (const Case& c : {Case{0x800, true}, Case{0x7FF, false}, Case{0x401, true}, Case{0xC00, false},
                          Case{0xBFF, true}, Case{0x400, false}}) {
        SCOPED_TRACE(c.yaw_from_a);
        put16(kModel + 0x12, static_cast<uint16_t>((0x300 + c.yaw_from_a) & 0x1FFF));
        touches_ = {wall};
        call(sym::process_collide_body, {kProcess});
        EXPECT_EQ(get32(kProcess + 0x30), 0x08u | (c.facing ? 0x10u : 0u));
    }
    // The normal as unsigned words: 3.5 -> 3, -0.5 -> 0, -2.0 -> all ones.
    EXPECT_EQ(get32(kWallNormal), 3u);
    EXPECT_EQ(get32(kWallNormal + 4), 0u);
    EXPECT_EQ(get32(kWallNormal + 8), 0xFFFFFFFFu);
    EXPECT_EQ(get32(kWallAttr), 7u);
    // The angle of the wall from (0 - z word, x word) as unsigned values.
    EXPECT_EQ(atan.call().f12, 1.0f);
    EXPECT_EQ(atan.call().f14, 3.0f);
}

TEST_F(BodyCollisionTest, WithoutApplyBitTheMaskIsKeptButNothingMoves) {
    table({{1, 0}, {32, 5}, {2, 1}});
    body(0x2100, 0x23);
    put32(kEnabled, 0x23);
    set_current(0, -3.7f, 12.9f, 40000.0f);
    Touch wall = push(1, 0, 0);
    wall.normal[0] = -3.0f;
    wall.attribute = 33;
    touches_ = {push(0, 2, 0), wall};
    putf(kProcess + 0x44, -1.0f);
    call(sym::process_collide_body, {kProcess});
    EXPECT_EQ(get32(kHits), 0x21u);
    EXPECT_EQ(get32(kProcess + 0x58), 0x21u);
    EXPECT_EQ(get32(kProcess + 0x30), 0u);
    EXPECT_EQ(getf(kProcess + 0x44), -1.0f);
    pos_eq(kModel, 100.0f, 50.0f, -20.0f);
    EXPECT_EQ(get32(kWallNormal), 0xFFFFFFFFu);
    EXPECT_EQ(get32(kWallAttr), 33u);
    // The exported points: truncated toward zero, as s16.
    EXPECT_EQ(get16(kGs + 0x11E), 0xFFFDu);
    EXPECT_EQ(get16(kGs + 0x130), 12u);

    // A process without a display object: nothing probed, nothing pushed.
    put32(kProcess + 0x24, 0);
    const size_t before = probe_->count();
    EXPECT_EQ(resolve(), 0u);
    EXPECT_EQ(probe_->count(), before);
    EXPECT_EQ(get32(kHits), 0u);
}

}  // namespace
