// The clearance test of a camera placement: the side the path plays on (the
// stance and the toggle), the game modes that skip the probes, the widened
// box turned into the fighter's frame (half round for action state 5), the
// order and ends of the seventeen probes, and the stop at the first hit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "camera_path_fixture.h"
#include "main/combatant/combatant_record.h"

namespace {

using namespace camera_path_test;
namespace cb = game::combatant;

inline constexpr uint32_t kF = 0x80330100, kObject = 0x80330500, kRoot = 0x80330600;
inline constexpr uint32_t R = sym::combatant_a;

struct Point {
    float x, y, z;
};

class CameraClearanceTest : public CameraPathTest {
protected:
    void SetUp() override {
        CameraPathTest::SetUp();
        put32(cb::kLivePtr, kF);
        put32(kF + 0x24, kObject);
        put32(kObject + 0x2C, kRoot);
        putf(kRoot + 0x04, 100.0f);
        putf(kRoot + 0x08, 1.0f);
        putf(kRoot + 0x0C, 200.0f);
        // Box: maximum (10, 20, 30), minimum (-2, 0, -4).
        const float box[6] = {10.0f, 20.0f, 30.0f, -2.0f, 0.0f, -4.0f};
        for (uint32_t i = 0; i < 6; i++) putf(kPath + 0x04 + 4 * i, box[i]);
        sin = &fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = wave(c->r4, 0); });
        cos = &fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = wave(c->r4, 0x800); });
        probe = &fake(sym::collision_probe_excl2).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            c->r2 = (probe->count() == hit_at) ? 1 : 0;
        });
    }
    // Sine of a 13-bit angle with the quarter turns exact.
    static float wave(uint64_t a, uint32_t shift) {
        const uint32_t t = (static_cast<uint32_t>(a) + shift) & 0x1FFF;
        if (t == 0 || t == 0x1000) return 0.0f;
        if (t == 0x800) return 1.0f;
        if (t == 0x1800) return -1.0f;
        return static_cast<float>(std::sin(t * (2.0 * M_PI / 8192.0)));
    }
    void set_record(uint32_t stance, uint32_t action_state) {
        put32(R + cb::kFlags, stance << cb::kFlagStanceShift);
        put8(R + cb::kActionState, action_state);
    }
    uint32_t test(uint32_t toggle) {
        args({kF, 0x10000 | kId, 0x20000 | kIndex, 0x100 | toggle});
        run_at(sym::battle_core::camera_placement_clearance);
        return v0();
    }
    std::vector<std::pair<Point, Point>> probes() const {
        std::vector<std::pair<Point, Point>> out;
        for (const auto& c : probe->calls())
            out.push_back(
                {{c.f12, c.f14, dirura::bits_f32(c.a[2])},
                 {dirura::bits_f32(c.a[3]), dirura::bits_f32(c.stack.at(0)), dirura::bits_f32(c.stack.at(1))}});
        return out;
    }
    static void expect_point(const Point& p, const Point& q) {
        EXPECT_EQ(p.x, q.x);
        EXPECT_EQ(p.y, q.y);
        EXPECT_EQ(p.z, q.z);
    }

    size_t hit_at = 0;  // the probe (counted from 1) that meets the scenery; 0 none
    testkit::Fake *sin = nullptr, *cos = nullptr, *probe = nullptr;
};

TEST_F(CameraClearanceTest, ResultGivesTheSideAndGameModes10And11SkipTheProbes) {
    const struct {
        uint32_t stance, toggle, mode;
        size_t hit_at;
        uint32_t result, probes;
    } cases[] = {
        {0, 0, 0, 0, 1, 17},
        {3, 0, 0, 0, 2, 17},
        {3, 1, 0, 0, 1, 17},  // a mirrored stance toggled back
        {2, 1, 0, 0, 2, 17},
        {0, 0, 0, 1, 0, 1},
        // The probes are skipped: the result even though the scenery blocks.
        {0, 0, 10, 1, 1, 0},
        {3, 0, 11, 1, 2, 0},
        {3, 1, 11, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stance << " " << c.toggle << " " << c.mode);
        TearDown();
        SetUp();
        set_record(c.stance, 0);
        put16(cb::kGameMode, c.mode);
        hit_at = c.hit_at;
        EXPECT_EQ(test(c.toggle), c.result);
        EXPECT_EQ(probe->count(), c.probes);
        if (c.probes == 0) EXPECT_EQ(sin->count() + cos->count(), 0u);
    }
}

TEST_F(CameraClearanceTest, ProbesRunFromTheFighterToTheCornersThenAcrossTheTopFace) {
    set_record(0, 0);
    ASSERT_EQ(test(0), 1u);
    // Widened box: maximum (15, 25, 35), minimum (-7, 0, -9); yaw 0.
    const float xs[3] = {100.0f, 115.0f, 93.0f}, ys[3] = {1.0f, 26.0f, 1.0f}, zs[3] = {200.0f, 235.0f, 191.0f};
    const auto got = probes();
    ASSERT_EQ(got.size(), 17u);
    size_t n = 0;
    for (uint32_t i = 1; i <= 2; i++)
        for (uint32_t j = 1; j <= 2; j++)
            for (uint32_t k = 1; k <= 2; k++, n++) {
                SCOPED_TRACE(n);
                expect_point(got[n].first, {xs[0], ys[0], zs[0]});
                expect_point(got[n].second, {xs[i], ys[j], zs[k]});
            }
    const uint32_t pairs[9][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 3}, {2, 2}, {2, 3}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(n);
        auto q = [&](uint32_t m) { return Point{xs[(m >> 1) + 1], ys[1], zs[(m & 1) + 1]}; };
        expect_point(got[n].first, q(p[0]));
        expect_point(got[n].second, q(p[1]));
        n++;
    }
}

TEST_F(CameraClearanceTest, FirstHitEndsTheTest) {
    for (size_t at : {1u, 8u, 9u, 17u}) {
        SCOPED_TRACE(at);
        TearDown();
        SetUp();
        set_record(0, 0);
        hit_at = at;
        EXPECT_EQ(test(0), 0u);
        EXPECT_EQ(probe->count(), at);
    }
}

TEST_F(CameraClearanceTest, BoxTurnsWithTheYawHalfRoundInState5AndFlipsWhenMirrored) {
    const struct {
        uint32_t stance, action_state, yaw, angle;
        Point first_corner;
    } cases[] = {
        // A quarter turn: the box's x along -z, its z along x.
        {0, 0, 0x0800, 0x0800, {135.0f, 26.0f, 185.0f}},
        // State 5: half a turn more, the box behind the fighter.
        {0, 5, 0x0000, 0x1000, {85.0f, 26.0f, 165.0f}},
        {0, 5, 0x0800, 0x1800, {65.0f, 26.0f, 215.0f}},
        {0, 5, 0x1800, 0x2800, {135.0f, 26.0f, 185.0f}},
        // Mirrored: the box's x the other way.
        {3, 0, 0x0000, 0x0000, {85.0f, 26.0f, 235.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaw);
        TearDown();
        SetUp();
        set_record(c.stance, c.action_state);
        put16(kRoot + 0x12, c.yaw);
        test(0);
        ASSERT_EQ(sin->count(), 1u);
        EXPECT_EQ(sin->call().a[0] & 0x1FFF, c.angle & 0x1FFF);
        EXPECT_EQ(cos->call().a[0] & 0x1FFF, c.angle & 0x1FFF);
        const auto got = probes();
        ASSERT_FALSE(got.empty());
        expect_point(got[0].second, c.first_corner);
    }
}

}  // namespace
