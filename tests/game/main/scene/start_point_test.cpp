// The player start point read back, the point behind it, and the viewpoint
// placed for two points.
#include <gtest/gtest.h>

#include <cmath>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr uint32_t kStartX = sym::game_state + 0x198;
constexpr uint32_t kStartAngle = sym::game_state + 0x32;
constexpr uint32_t kGameMode = sym::game_state + 0x2C;
constexpr uint32_t kOut = 0x80300000;  // scratch for the outputs

float sin13(uint32_t a) { return static_cast<float>(std::sin((a & 0x1FFF) * kTwoPi / 8192.0)); }
float cos13(uint32_t a) { return static_cast<float>(std::cos((a & 0x1FFF) * kTwoPi / 8192.0)); }

class StartPointTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = sin13(static_cast<uint32_t>(c->r4)); });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = cos13(static_cast<uint32_t>(c->r4)); });
        putf(kStartX, 100.0f);
        putf(kStartX + 4, -7.5f);
        putf(kStartX + 8, 250.0f);
        putd(sym::view_place_distance_k1, 90.0);
        putd(sym::view_place_distance_k2, 120.0);
        putd(sym::view_place_height, 30.25);
    }

    void run_start_point(uint32_t fn) {
        put32(kOut + 12, 0xAAAAAAAA);
        call(fn, {kOut, kOut + 4, kOut + 8, kOut + 12});
    }

    struct View {
        float eye[3], mid[3];
        uint16_t yaw;
    };
    View place(float x1, float y1, float z1, float x2, float y2, float z2) {
        game::GuestCall c(rdram(), ctx());
        c.f12(x1).f14(y1).a(2, game::f32_bits(z1)).a(3, game::f32_bits(x2));
        c.stack(4, game::f32_bits(y2)).stack(5, game::f32_bits(z2));
        for (unsigned i = 0; i < 7; i++) c.stack(6 + i, kOut + 4 * i);
        c.call(sym::two_point_view_place);
        View v;
        for (unsigned i = 0; i < 3; i++) {
            v.eye[i] = getf(kOut + 4 * i);
            v.mid[i] = getf(kOut + 12 + 4 * i);
        }
        v.yaw = get16(kOut + 24);
        return v;
    }
};

TEST_F(StartPointTest, StartPointAndThePointBehindIt) {
    put16(kStartAngle, 0x0300);
    run_start_point(sym::start_point_get);
    EXPECT_EQ(getf(kOut), 100.0f);
    EXPECT_EQ(getf(kOut + 4), -7.5f);
    EXPECT_EQ(getf(kOut + 8), 250.0f);
    EXPECT_EQ(get16(kOut + 12), 0x0300u);
    EXPECT_EQ(get16(kOut + 14), 0xAAAAu) << "the angle is a halfword";

    struct Case {
        uint16_t angle, a, out;
    };
    for (const Case& c : {Case{0, 0x1800, 0x1000}, Case{0x0300, 0x1500, 0x1300}, Case{0x1F00, 0x1900, 0x0F00}}) {
        SCOPED_TRACE(c.angle);
        put16(kStartAngle, c.angle);
        run_start_point(sym::start_point_behind_get);
        EXPECT_EQ(getf(kOut), 100.0f - 40.0f * cos13(c.a));
        EXPECT_EQ(getf(kOut + 4), -7.5f);
        EXPECT_EQ(getf(kOut + 8), 250.0f - 40.0f * sin13(c.a));
        EXPECT_EQ(get16(kOut + 12), c.out);
    }
}

TEST_F(StartPointTest, ViewDistanceGrowsWithSeparationAndGameMode) {
    auto& atan = fake(sym::angle_atan2).returns(0x1C00);
    auto& probe = fake(sym::collision_probe_excl2).records_stack(2);
    struct Case {
        float x2, z2;
        uint16_t mode;
        float d;
    };
    // Separations of exactly the limit 20 and of 40, in game mode 1 and 5.
    const Case cases[] = {{32.0f, -4.0f, 1, 55.0f},
                          {36.0f, 28.0f, 1, static_cast<float>((20.0 / 20.0 * 0.5 + 1.0) * 90.0)},
                          {36.0f, 28.0f, 5, static_cast<float>((20.0 / 20.0 * 0.25 + 1.0) * 120.0)},
                          {32.0f, -4.0f, 5, 55.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.z2 << " mode " << c.mode);
        put16(kGameMode, c.mode);
        const View v = place(12.0f, 3.0f, -4.0f, c.x2, 8.0f, c.z2);
        const testkit::FakeCall& last = atan.calls().back();
        EXPECT_EQ(last.f12, c.z2 + 4.0f) << "dz first";
        EXPECT_EQ(last.f14, c.x2 - 12.0f);
        EXPECT_EQ(v.yaw, 0x0200u) << "0x1C00 + 0x600 wrapped";
        EXPECT_EQ(v.mid[0], (12.0f + c.x2) * 0.5f);
        EXPECT_EQ(v.mid[1], 5.5f);
        EXPECT_EQ(v.mid[2], (c.z2 - 4.0f) * 0.5f);
        EXPECT_EQ(v.eye[0], v.mid[0] - c.d * cos13(0x200));
        EXPECT_EQ(v.eye[1], static_cast<float>(30.25 + 5.5));
        EXPECT_EQ(v.eye[2], v.mid[2] - c.d * sin13(0x200));
        const testkit::FakeCall& p = probe.calls().back();
        EXPECT_EQ(p.f12, v.mid[0]);
        EXPECT_EQ(p.f14, 5.5f);
        EXPECT_EQ(game::bits_f32(p.a[2]), v.mid[2]);
        EXPECT_EQ(game::bits_f32(p.a[3]), v.eye[0]);
        EXPECT_EQ(game::bits_f32(p.stack.at(0)), v.eye[1]);
        EXPECT_EQ(game::bits_f32(p.stack.at(1)), v.eye[2]);
    }
}

TEST_F(StartPointTest, BlockedViewMovesOnlyTheHorizontalPosition) {
    fake(sym::angle_atan2).returns(0x0400);
    fake(sym::collision_probe_excl2).returns(1);
    putf(sym::game_state + 0x380, -61.0f);
    putf(sym::game_state + 0x384, 999.0f);
    putf(sym::game_state + 0x388, 17.0f);
    const View v = place(0.0f, 2.0f, 0.0f, 5.0f, 4.0f, 5.0f);
    EXPECT_EQ(v.eye[0], -61.0f);
    EXPECT_EQ(v.eye[1], static_cast<float>(30.25 + 3.0));
    EXPECT_EQ(v.eye[2], 17.0f);
    EXPECT_EQ(v.yaw, 0x0A00u);
}

}  // namespace
