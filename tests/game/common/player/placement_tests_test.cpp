// The placement tests: the yes-or-no probe, the player's clearance and body
// contact, the drop to the ground, and the facing and distance services.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "player_fixture.h"

namespace player_test {
namespace {

constexpr float kNone = std::numeric_limits<float>::infinity();

class PlacementTest : public PlayerTest {
protected:
    static constexpr uint32_t kOther = 0x80250000, kOtherObject = 0x80251000, kOtherModel = 0x80251100;

    void SetUp() override {
        PlayerTest::SetUp();
        put32(kOther + 0x24, kOtherObject);
        put32(kOtherObject + 0x2C, kOtherModel);
        // Sine and cosine exact at the quarter turns.
        auto wave = [](uint32_t angle, bool cosine) {
            const double turn = (angle & 0x1FFF) / 8192.0 * 2.0 * M_PI;
            const double v = cosine ? std::cos(turn) : std::sin(turn);
            return static_cast<float>(std::round(v * 1e6) / 1e6);
        };
        fake(sym::angle_sin).does([this, wave](uint8_t*, MipsContext* c) { c->f0.fl = wave(c->r4, false); });
        fake(sym::angle_cos).does([this, wave](uint8_t*, MipsContext* c) { c->f0.fl = wave(c->r4, true); });
        fake(sym::vec3_distance).does([this](uint8_t* ram, MipsContext* c) {
            const game::Guest g(ram, c);
            const float dx = bits_f32(g.a0()) - bits_f32(g.a3());
            const float dy = bits_f32(g.a1()) - bits_f32(g.arg(4));
            const float dz = bits_f32(g.a2()) - bits_f32(g.arg(5));
            c->f0.fl = std::sqrt(dx * dx + dy * dy + dz * dz);
        });
    }
    void face(int16_t yaw) { put16(kModel + 0x12, uint16_t(yaw)); }
    void box(uint8_t half_width, uint8_t height, int8_t base) {
        put8(kLive + 0x4C, half_width);
        put8(kLive + 0x4D, height);
        put8(kLive + 0x4F, uint8_t(base));
    }
};

TEST_F(PlacementTest, ProbePassesItsArgumentsAndAnswersExactlyOne) {
    auto& probe = fake(sym::collision_probe_excl1).records_stack(2);
    for (uint32_t answer : {0u, 1u, 5u, 0x80000000u}) {
        probe.returns(answer);
        ctx()->f12.fl = 1.5f;
        ctx()->f14.fl = -2.5f;
        args({0, 0, f32_bits(3.5f), f32_bits(4.5f)});
        ctx()->r29 -= 0x18;
        put32(uint32_t(ctx()->r29) + 0x10, f32_bits(5.5f));
        put32(uint32_t(ctx()->r29) + 0x14, f32_bits(6.5f));
        run_at(sym::common::collision_probe_excl1_hit);
        ctx()->r29 += 0x18;
        EXPECT_EQ(v0(), answer != 0 ? 1u : 0u) << answer;
        const auto& c = probe.calls().back();
        EXPECT_EQ(c.f12, 1.5f);
        EXPECT_EQ(c.f14, -2.5f);
        EXPECT_EQ(c.a[2], f32_bits(3.5f));
        EXPECT_EQ(c.a[3], f32_bits(4.5f));
        EXPECT_EQ(c.stack[0], f32_bits(5.5f));
        EXPECT_EQ(c.stack[1], f32_bits(6.5f));
    }
}

// A box room around the player facing +z (yaw 0): a floor with its normal and
// walls at distances ahead (+z), behind, to the +x side and the -x side.
struct Room {
    bool floor = true;
    float normal_x = 0.0f, normal_z = 0.0f;
    float ahead = kNone, behind = kNone, plus_x = kNone, minus_x = kNone;
};

TEST_F(PlacementTest, ClearanceNeedsLevelGroundAndRoomBothWays) {
    place(100.0f, 10.0f, -50.0f);
    face(0);
    box(3, 18, 1);  // sideways reach 4.5, probes from y = 10 + 1.125 + 1
    struct Case {
        const char* name;
        Room room;
        uint32_t want;
    };
    const Case cases[] = {
        {"open level ground", {}, 1},
        {"no ground", {false}, 0},
        {"slope across", {true, 0.25f}, 0},
        {"slope along", {true, 0.0f, -0.5f}, 0},
        {"walls ahead and behind 18 apart", {true, 0, 0, 9.0f, 9.0f}, 0},
        {"walls ahead and behind 18.5 apart", {true, 0, 0, 9.0f, 9.5f}, 1},
        {"a wall ahead only", {true, 0, 0, 1.0f}, 1},
        {"walls at both sides", {true, 0, 0, kNone, kNone, 4.0f, 4.0f}, 0},
        {"a wall at one side only", {true, 0, 0, kNone, kNone, 4.0f}, 1},
        {"side walls beyond the reach", {true, 0, 0, kNone, kNone, 4.6f, 4.6f}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Room room = c.room;
        std::vector<float> heights;
        fake(sym::common::collision_probe_excl1_hit).does([&](uint8_t* ram, MipsContext* x) {
            const game::Guest g(ram, x);
            const float fx = x->f12.fl, fy = x->f14.fl, fz = bits_f32(g.a2());
            const float tx = bits_f32(g.a3()), ty = bits_f32(g.arg(4)), tz = bits_f32(g.arg(5));
            x->r2 = 0;
            if (fx == tx && fz == tz) {  // the ground probe
                EXPECT_EQ(fy, 12.0f);
                EXPECT_EQ(ty, 5.0f);
                if (!room.floor) return;
                putf(gs(0x35C), room.normal_x);
                putf(gs(0x364), room.normal_z);
                x->r2 = 1;
                return;
            }
            heights.push_back(fy);
            EXPECT_EQ(ty, fy);
            const float dx = tx - fx, dz = tz - fz;
            const float reach = std::fabs(dx) + std::fabs(dz);
            const float wall = dz > 0 ? room.ahead : dz < 0 ? room.behind : dx > 0 ? room.plus_x : room.minus_x;
            if (!(wall <= reach)) return;
            putf(gs(0x380), fx + (dx > 0 ? wall : dx < 0 ? -wall : 0.0f));
            putf(gs(0x384), fy);
            putf(gs(0x388), fz + (dz > 0 ? wall : dz < 0 ? -wall : 0.0f));
            x->r2 = 1;
        });
        EXPECT_EQ(call(sym::common::player_has_clearance), c.want);
        for (float h : heights) EXPECT_EQ(h, 12.125f);
    }
}

TEST_F(PlacementTest, BodyTouchBitsOfTheColumnAndTheRow) {
    place(0.0f, 0.0f, 0.0f);
    face(0x800);    // facing +x
    box(3, 16, 0);  // r = 4: column points at y 4, 8, 12; row points at x -4, 0, 4, y 2
    struct Case {
        const char* name;
        uint16_t status;
        float x, y, z, radius;
        uint32_t want;
    };
    const Case cases[] = {
        {"column, middle point only", 0x0000, 5.0f, 8.0f, 0.0f, 1.5f, 0x2},
        {"column, top point", 0x0000, 0.0f, 16.0f, 0.0f, 0.5f, 0x4},
        {"column with another bit than 0x100", 0x0104, 0.0f, 16.0f, 0.0f, 0.5f, 0x4},
        {"column, all three", 0x0080, 0.0f, 8.0f, 0.0f, 0.5f, 0x7},
        {"distance equal to r + radius", 0x0000, 0.0f, 16.0f, 0.0f, 0.0f, 0x0},
        {"just inside r + radius", 0x0000, 0.0f, 16.0f, 0.0f, 0.001f, 0x4},
        {"row, front point", 0x0100, 8.0f, 2.0f, 0.0f, 0.5f, 0x4},
        {"row, back point", 0x0100, -8.0f, 2.0f, 0.0f, 0.5f, 0x1},
        {"row, the column is not there", 0x0100, 0.0f, 16.0f, 0.0f, 0.5f, 0x0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put16(gs(0xEF0), c.status);
        ctx()->f12.fl = c.x;
        ctx()->f14.fl = c.y;
        EXPECT_EQ(call(sym::common::player_body_touch_bits, {0, 0, f32_bits(c.z), f32_bits(c.radius)}), c.want);
    }
}

TEST_F(PlacementTest, BodyTouchBitsRefusedWhileBusy) {
    place(0.0f, 0.0f, 0.0f);
    box(3, 16, 0);
    struct Case {
        uint32_t live;
        uint16_t status, request;
    };
    const Case cases[] = {{0, 0, 0},          {kLive, 0x0010, 0}, {kLive, 0x0040, 0},
                          {kLive, 0x1000, 0}, {kLive, 0x2000, 0}, {kLive, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.live << " " << c.status << " " << c.request);
        put32(gs(0xDC), c.live);
        put16(gs(0xEF0), c.status);
        put16(gs(0x18E), c.request);
        ctx()->f12.fl = 0.0f;
        ctx()->f14.fl = 8.0f;
        EXPECT_EQ(call(sym::common::player_body_touch_bits, {0, 0, f32_bits(0.0f), f32_bits(100.0f)}), 0u);
    }
}

TEST_F(PlacementTest, DropToGround) {
    for (bool ground : {true, false}) {
        SCOPED_TRACE(ground);
        putf(kOtherModel + 4, 1.0f);
        putf(kOtherModel + 8, 50.0f);
        putf(kOtherModel + 12, 3.0f);
        auto& segment =
            fake(sym::common::func_801C7FEC_1092B3C).records_stack(2).does([&](uint8_t* ram, MipsContext* c) {
                const game::Guest g(ram, c);
                if (ground) g.wf32(g.arg(4), 42.0f);
                c->r2 = ground ? 1 : 0;
            });
        EXPECT_EQ(call(sym::common::process_drop_to_ground, {kOther}), ground ? 1u : 0u);
        const auto& c = segment.call();
        EXPECT_EQ(c.f12, 1.0f);
        EXPECT_EQ(c.f14, 70.0f);
        EXPECT_EQ(c.a[2], f32_bits(3.0f));
        EXPECT_EQ(c.a[3], kOtherModel + 4);
        EXPECT_EQ(c.stack[0], kOtherModel + 8);
        EXPECT_EQ(c.stack[1], kOtherModel + 12);
        EXPECT_EQ(getf(kOtherModel + 8), ground ? 42.0f : 30.0f);
    }
}

TEST_F(PlacementTest, TurnTowardAPoint) {
    auto& atan = fake(sym::angle_atan2);
    putf(kOtherModel + 4, 10.0f);
    putf(kOtherModel + 12, 20.0f);
    struct Case {
        uint16_t yaw, angle;
        int16_t step;
        uint32_t want;
        uint16_t yaw_after;
    };
    const Case cases[] = {
        {0x0100, 0x0180, 0x0100, 0, 0x0180},                                       // within the step: reached
        {0x0100, 0x0200, 0x0100, 1, 0x0200},                                       // exactly the step: turns by it
        {0x0200, 0x0100, 0x0100, 2, 0x0100}, {0x1F80, 0x0080, 0x0040, 1, 0x1FC0},  // across the turn's end
        {0x0040, 0x1FC0, 0x0100, 0, 0x1FC0}, {0x0000, 0x1000, 0x0100, 2, 0x1F00},  // half a turn counts as negative
        {0x0000, 0x0FFF, 0x0100, 1, 0x0100}, {0x2100, 0x0100, 0x0010, 0, 0x0100},  // a yaw beyond a turn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.yaw << " " << c.angle);
        atan.returns(c.angle);
        put16(kOtherModel + 0x12, c.yaw);
        EXPECT_EQ(call(sym::common::object_turn_toward, {kOther, f32_bits(13.0f), f32_bits(16.0f), uint16_t(c.step)}),
                  c.want);
        EXPECT_EQ(get16(kOtherModel + 0x12), c.yaw_after);
        EXPECT_EQ(atan.calls().back().f12, 3.0f);
        EXPECT_EQ(atan.calls().back().f14, -4.0f);
    }
}

TEST_F(PlacementTest, YawStep) {
    struct Case {
        int16_t yaw, wanted, step;
        uint32_t want;
        int16_t yaw_after;
    };
    const Case cases[] = {
        {100, 150, 50, 1, 150},
        {100, 150, 49, 0, 149},
        {150, 100, 49, 0, 199},
        {100, 100, 0, 1, 100},
        {100, 101, 0, 0, 100},
        {0, 0x1000, 0x10, 0, -0x10},  // not wrapped
        {-0x1000, 0x0FFF, 0x10, 0, -0x1010},
        {0x7FF0, -0x7FF0, 0x20, 0, -0x7FF0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yaw << " " << c.wanted << " " << c.step);
        put16(kOtherModel + 0x12, uint16_t(c.yaw));
        EXPECT_EQ(call(sym::common::process_yaw_step, {kOther, uint16_t(c.wanted), uint16_t(c.step)}), c.want);
        EXPECT_EQ(int16_t(get16(kOtherModel + 0x12)), c.yaw_after);
    }
}

TEST_F(PlacementTest, CloseToPlayerOnTheGroundPlane) {
    place(3.0f, 1000.0f, 4.0f);
    putf(kOtherModel + 4, 0.0f);
    putf(kOtherModel + 8, -1000.0f);
    putf(kOtherModel + 12, 0.0f);
    EXPECT_EQ(call(sym::common::process_close_to_player, {kOther, f32_bits(5.0f)}), 0u);  // on the circle
    EXPECT_EQ(call(sym::common::process_close_to_player, {kOther, f32_bits(5.0001f)}), 1u);
    EXPECT_EQ(call(sym::common::process_close_to_player, {kOther, f32_bits(-5.0001f)}), 1u);
}

}  // namespace
}  // namespace player_test
