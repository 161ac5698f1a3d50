// Obstruction avoidance: the offset lines of the vertical pass and the tilt
// they ask for, wall mode, the side lines of the horizontal pass with the
// turn and the search in eighth turns, the final placement, the clearance
// curve, and nothing done without a player or a camera.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "eye_points.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace eye_points;

// One line test: its mode and two points.
struct Line {
    uint32_t mode;
    V3 from, to;
};

// The sine and cosine the fakes give: exact at the quarter turns.
float wave(uint32_t angle, bool sine) {
    const uint32_t a = angle & 0x1FFF;
    if (a % 0x800 == 0) {
        const float table[4] = {1.0f, 0.0f, -1.0f, 0.0f};
        return table[(a / 0x800 + (sine ? 3 : 0)) % 4];
    }
    const double r = a * 6.283185307179586 / 8192.0;
    return static_cast<float>(sine ? std::sin(r) : std::cos(r));
}
float cosf13(int32_t a) { return wave(static_cast<uint32_t>(a), false); }
float sinf13(int32_t a) { return wave(static_cast<uint32_t>(a), true); }

class ObstructionTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kLive = 0x80300000, kAnim = 0x80300100;
    static constexpr uint32_t kPlayer = 0x80310000, kPlayerRec = 0x80310100;
    static constexpr uint32_t kCamera = 0x80320000, kView = 0x80320100;
    static constexpr uint32_t kWallAnimation = 0x01680053;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(gs(0xDC), kLive);
        put32(kLive + 0x5C, kAnim);
        put32(kAnim + 0x1C, 0x01680051);
        put32(gs(0xE0), kPlayer);
        put32(kPlayer + 0x2C, kPlayerRec);
        put32(gs(0xE8), kCamera);
        put32(kCamera + 0x2C, kView);
        // The player at the origin, the eye 100 behind it along -x at head
        // height, looking at the head: heading 0, pitch 0.
        put_v(kPlayerRec + 4, {0.0f, 0.0f, 0.0f});
        put_v(kView + 0x30, {-100.0f, 15.0f, 0.0f});
        put_v(kView + 0x3C, {0.0f, 15.0f, 0.0f});
        putd(sym::K_clearance_curve, 2.0);
        putd(sym::K_search_widen, 0.5);
        putd(sym::K_turn_share, 0.5);
        put16(sym::camera_heading_search_offset, 0x1234);

        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = wave(static_cast<uint32_t>(c->r4), false);
        });
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = wave(static_cast<uint32_t>(c->r4), true);
        });
        // The arc tangent rounded to the nearest unit; 0x400 for the zero vector.
        fake(sym::angle_atan2).does([](uint8_t*, MipsContext* c) {
            const double y = c->f12.fl, x = c->f14.fl;
            if (x == 0.0 && y == 0.0) {
                c->r2 = 0x400;
                return;
            }
            c->r2 = static_cast<uint32_t>(std::lround(std::atan2(y, x) * 8192.0 / 6.283185307179586)) & 0x1FFF;
        });
        angles_ = &fake(sym::camera_get_angles).does([this](uint8_t*, MipsContext* c) {
            put16(static_cast<uint32_t>(c->r4), static_cast<uint16_t>(camera_heading_));
            put16(static_cast<uint32_t>(c->r5), 0x0777);
        });
        fake(sym::collision_probe_c_excl6).does([this](uint8_t* r, MipsContext* c) {
            const uint32_t sp = static_cast<uint32_t>(c->r29);
            auto f = [](uint32_t w) { return game::bits_f32(w); };
            lines_.push_back(
                {static_cast<uint32_t>(c->r4),
                 {f(static_cast<uint32_t>(c->r5)), f(static_cast<uint32_t>(c->r6)), f(static_cast<uint32_t>(c->r7))},
                 {f(dirura::mem_u32(r, sp + 16)), f(dirura::mem_u32(r, sp + 20)), f(dirura::mem_u32(r, sp + 24))}});
            const size_t i = lines_.size() - 1;
            c->r2 = (i < line_answers_.size() ? line_answers_[i] : line_default_) ? 1 : 0;
        });
        excl3_ = &fake(sym::collision_probe_excl3).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            const size_t i = excl3_->count() - 1 - contacts_base_;
            c->r2 = 0;
            if (i < contacts_.size() && contacts_[i]) {
                put_v(gs(0x380), *contacts_[i]);
                c->r2 = 1;
            }
        });
        any_ = &fake(sym::collision_probe_any).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            if (wall_normal_) put_v(gs(0x35C), *wall_normal_);
            c->r2 = wall_normal_ ? 1 : 0;
        });
    }

    void put_v(uint32_t a, const V3& v) {
        putf(a, v.x);
        putf(a + 4, v.y);
        putf(a + 8, v.z);
    }
    V3 get_v(uint32_t a) const { return {getf(a), getf(a + 4), getf(a + 8)}; }
    V3 eye() const { return get_v(kView + 0x30); }

    void run_avoid(float speed, float drop) {
        game::GuestCall c(rdram(), ctx());
        c.f12(speed).f14(drop).call(sym::camera_avoid_obstruction);
    }

    // The answers of the line tests, in call order, and the one after them.
    std::vector<bool> line_answers_;
    bool line_default_ = false;
    std::vector<Line> lines_;
    // The contact point of each side-line probe (none: no contact).
    std::vector<std::optional<V3>> contacts_;
    size_t contacts_base_ = 0;  // the probes made before those of contacts_
    std::optional<V3> wall_normal_;
    int32_t camera_heading_ = 0;
    testkit::Fake* angles_ = nullptr;
    testkit::Fake* excl3_ = nullptr;
    testkit::Fake* any_ = nullptr;
};

TEST_F(ObstructionTest, NothingWithoutPlayerOrCamera) {
    for (uint32_t missing : {gs(0xDC), gs(0xE0), gs(0xE8)}) {
        SCOPED_TRACE(missing);
        const uint32_t keep = get32(missing);
        put32(missing, 0);
        const auto before = snapshot();
        run_avoid(2.0f, 1.0f);
        EXPECT_TRUE(lines_.empty());
        EXPECT_EQ(angles_->count(), 0u);
        expect_only_changed(before, {});
        put32(missing, keep);
    }
}

// The offset lines beside the sight line (from beside the eye to beside the
// head, above and below) and the eye-side segments tested only for a
// blocked line; the player at heading 0x800 from the eye.
TEST_F(ObstructionTest, OffsetLinesOfTheVerticalPass) {
    put_v(kView + 0x30, {0.0f, 15.0f, -100.0f});
    line_answers_ = {true, true, true, true};
    run_avoid(0.0f, 0.0f);
    ASSERT_GE(lines_.size(), 4u);
    const Line expected[4] = {
        {0x11, {0.0f, 19.5f, -100.0f}, {0.0f, 18.0f, 0.0f}},
        {1, {0.0f, 15.0f, -100.0f}, {0.0f, 19.5f, -100.0f}},
        {0x11, {0.0f, 10.5f, -100.0f}, {0.0f, 12.0f, 0.0f}},
        {1, {0.0f, 15.0f, -100.0f}, {0.0f, 10.5f, -100.0f}},
    };
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines_[i].mode, expected[i].mode);
        EXPECT_EQ(lines_[i].from, expected[i].from);
        EXPECT_EQ(lines_[i].to, expected[i].to);
    }
}

// The tilt goes away from the blocked line only when the other line is clear
// and the eye's own segment to the blocked line is clear; the step is
// trunc(|drop| x 16 + 1) units of pitch, until the line clears.
TEST_F(ObstructionTest, TiltDirectionAndStep) {
    struct Case {
        bool upper, upper_eye, lower, lower_eye;
        float drop;
        int32_t pitch;  // 0: no tilt
    };
    // Three blocked steps, then the line is clear: four steps.
    const Case cases[] = {
        {true, false, false, false, 0.5f, 36}, {true, false, false, false, -0.5f, 36},
        {false, false, true, false, 0.0f, -4}, {true, true, false, false, 0.5f, 0},
        {false, false, true, true, 0.5f, 0},   {true, false, true, false, 0.5f, 0},
        {false, false, false, false, 0.5f, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.upper << k.upper_eye << k.lower << k.lower_eye << " " << k.drop);
        put_v(kView + 0x30, {-100.0f, 15.0f, 0.0f});
        put8(gs(0x2AC), 0);
        lines_.clear();
        line_answers_.clear();
        line_answers_.push_back(k.upper);
        if (k.upper) line_answers_.push_back(k.upper_eye);
        line_answers_.push_back(k.lower);
        if (k.lower) line_answers_.push_back(k.lower_eye);
        const size_t first = line_answers_.size();
        for (int i = 0; i < 3; i++) line_answers_.push_back(true);
        run_avoid(0.0f, k.drop);
        if (k.pitch == 0) {
            EXPECT_EQ(eye(), (V3{-100.0f, 15.0f, 0.0f}));
            EXPECT_EQ(get8(gs(0x2AC)), 0);
            continue;
        }
        // Four step tests (then the horizontal pass's direct line).
        ASSERT_EQ(lines_.size(), first + 5);
        const int32_t q = k.pitch > 0 ? k.pitch + 0x800 : k.pitch - 0x800;
        const float cp = cosf13(k.pitch), sp = sinf13(k.pitch), cq = cosf13(q), sq = sinf13(q);
        const V3 candidate{0.0f - cp * 100.0f, static_cast<float>(15.0 - static_cast<double>(100.0f * sp)), 0.0f};
        const Line& last = lines_[first + 3];
        EXPECT_EQ(last.mode, 0x11u);
        EXPECT_EQ(last.from, (V3{candidate.x + 4.5f * cq, candidate.y + 4.5f * sq, 0.0f}));
        EXPECT_EQ(last.to, (V3{3.0f * cq, static_cast<float>(static_cast<double>(3.0f * sq) + 15.0), 0.0f}));
        EXPECT_EQ(get8(gs(0x2AC)), 2);
        // Placed back at the look distance, here along the same pitch.
        EXPECT_EQ(eye(), (V3{0.0f - (cp * 100.0f), 15.0f - 100.0f * sp, 0.0f}));
    }
}

// 51 blocked steps at most; the pitch stops at 0x7FF (or -0x7FF) and the eye
// is placed all the same, at its distance from the look-at point.
TEST_F(ObstructionTest, TiltStopsAtTheLimitAndKeepsTheLookDistance) {
    for (bool down : {true, false}) {
        SCOPED_TRACE(down);
        put_v(kView + 0x30, {-100.0f, 15.0f, 0.0f});
        put_v(kView + 0x3C, {10.0f, 15.0f, 0.0f});  // 110 from the eye
        lines_.clear();
        line_answers_ = down ? std::vector<bool>{true, false, false} : std::vector<bool>{false, true, false};
        line_default_ = true;
        run_avoid(0.0f, 4.0f);  // 65 units a step
        line_default_ = false;
        // 3 set-up tests, 51 steps, the direct line.
        ASSERT_EQ(lines_.size(), 3u + 51u + 1u);
        // The last candidate stands at the limit pitch, d3 = 100 from the
        // head; the eye goes 110 from the look-at point on the line to it.
        const int32_t limit = down ? 0x7FF : -0x7FF;
        const float cx = 0.0f - cosf13(limit) * 100.0f;
        const float cy = static_cast<float>(15.0 - static_cast<double>(100.0f * sinf13(limit)));
        const V3 e = eye();
        EXPECT_NEAR(std::hypot(e.x - 10.0f, e.y - 15.0f), 110.0f, 1e-3);
        EXPECT_NEAR(std::atan2(15.0f - e.y, 10.0f - e.x), std::atan2(15.0f - cy, 10.0f - cx), 1e-3);
        EXPECT_EQ(e.z, 0.0f);
    }
}

// The lower line blocked while the player plays its wall animation: no tilt,
// but a probe from beside the head to beside the eye, whose normal (cleared
// first) gives the wall mode's heading: the opposite of the normal, or 0x1400
// when nothing was met. The first candidate is clear here: no step, and the
// eye is placed from it.
TEST_F(ObstructionTest, WallModeFromTheLowerLine) {
    put32(kAnim + 0x1C, kWallAnimation);
    struct Case {
        std::optional<V3> normal;
        int32_t heading;
    };
    const Case cases[] = {{V3{0.0f, 0.0f, -1.0f}, 0x800}, {std::nullopt, 0x1400}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.heading);
        put_v(kView + 0x30, {-100.0f, 15.0f, 0.0f});
        put_v(gs(0x35C), {7.0f, 7.0f, 7.0f});
        put8(gs(0x2AC), 0);
        wall_normal_ = k.normal;
        const size_t probes_before = any_->count();
        lines_.clear();
        line_answers_ = {false, true, false};
        run_avoid(0.0f, 0.0f);
        if (!k.normal) EXPECT_EQ(get_v(gs(0x35C)), (V3{0.0f, 0.0f, 0.0f}));
        ASSERT_EQ(any_->count(), probes_before + 1);
        EXPECT_EQ(any_->calls().back().f12, 0.0f);                      // beside the head,
        EXPECT_EQ(any_->calls().back().f14, 12.0f);                     // below it
        EXPECT_EQ(game::bits_f32(any_->calls().back().a[3]), -100.0f);  // to beside the eye
        EXPECT_EQ(game::bits_f32(any_->calls().back().stack[0]), 10.5f);
        // The eye's height one eighth of the way to 25 above the player.
        const float y = static_cast<float>((((0.0 + (0.0 + 25.0)) - 15.0) * 0.125) + 15.0);
        const V3 candidate{0.0f - 100.0f * cosf13(k.heading), y, 0.0f - 100.0f * sinf13(k.heading)};
        // The direct line, no side hits, and the first candidate's test.
        ASSERT_EQ(lines_.size(), 5u);
        EXPECT_EQ(lines_[4].mode, 0x11u);
        EXPECT_EQ(lines_[4].from, candidate);
        EXPECT_EQ(lines_[4].to, (V3{0.0f, 15.0f, 0.0f}));
        EXPECT_EQ(get8(gs(0x2AC)), 2);
        EXPECT_EQ(get16(sym::camera_heading_search_offset), 0);
        // Placed at its horizontal distance from the look-at point (the
        // player here), on the heading from the candidate to it: the
        // candidate itself.
        EXPECT_EQ(eye(), candidate);
    }
}

}  // namespace

// The clearance curve: 0.5 at 0.75 (the lower branch, u = 0), rising to 1.0
// at 1.0, and below 0.75 falling as the game's constant (2.0 here) says.
TEST_F(ObstructionTest, ClearanceCurve) {
    struct Case {
        float x, y;
    };
    const Case cases[] = {
        {1.0f, 1.0f},
        {0.75f, 0.5f},
        {0.8125f, 0.75f},
        {0.25f, 0.0f},
        {0.0f, static_cast<float>(-(0.5 * (static_cast<double>(std::sqrt(1.5f)) - 1.0)))},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        putf(0x80400000, -9.0f);
        game::GuestCall c(rdram(), ctx());
        c.f12(k.x).a(1, 0x80400000).call(sym::camera_clearance_curve);
        EXPECT_EQ(getf(0x80400000), k.y);
    }
}

// The horizontal pass's decision from the side lines (probed both ways from
// beside the eye to beside the head, at heading 0x1800 on the left and 0x800
// on the right of the eye's heading 0), the head's segments to them and the
// direct line: no move, a turn away from the blocked side, or the wall
// mode's search from heading 0x400. The first step's test is clear.
TEST_F(ObstructionTest, HorizontalDecisionAndTurn) {
    enum Result { kNone, kLeft, kRight, kWall };
    struct Case {
        bool left, left_head, right, right_head, direct;
        float speed;
        Result result;
        int32_t step;
    };
    const Case cases[] = {
        {false, false, false, false, true, 2.0f, kNone, 0},  {true, true, false, false, false, 2.0f, kNone, 0},
        {false, false, true, true, false, 2.0f, kNone, 0},   {true, true, false, false, true, 2.0f, kLeft, 17},
        {true, false, false, false, false, 2.0f, kLeft, 17}, {true, false, false, false, false, 0.0f, kLeft, 1},
        {false, false, true, false, true, 2.0f, kRight, 17}, {true, false, true, false, false, 2.0f, kWall, 0x400},
    };
    auto& curve = fake(sym::camera_clearance_curve).does([this](uint8_t*, MipsContext* c) {
        putf(static_cast<uint32_t>(c->r5), 0.5f);
    });
    const float y = 16.25f;  // one eighth of the way from 15 to 25
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message()
                     << k.left << k.left_head << k.right << k.right_head << k.direct << " " << k.speed);
        put_v(kView + 0x30, {-100.0f, 15.0f, 0.0f});
        put16(sym::camera_heading_search_offset, 0x1234);
        put8(gs(0x2AC), 0);
        lines_.clear();
        line_answers_ = {false, false, k.direct};
        if (k.left) line_answers_.push_back(k.left_head);
        if (k.right) line_answers_.push_back(k.right_head);
        const size_t first_step = line_answers_.size();
        contacts_ = {k.left ? std::optional<V3>(V3{-50.0f, 15.0f, -3.75f}) : std::nullopt, std::nullopt, std::nullopt,
                     k.right ? std::optional<V3>(V3{-10.0f, 15.0f, 3.0f}) : std::nullopt};
        const size_t curves = curve.count();
        const size_t excl3 = excl3_->count();
        contacts_base_ = excl3;
        run_avoid(k.speed, 0.0f);

        // The side lines.
        ASSERT_EQ(excl3_->count(), excl3 + 4);
        const V3 f_left{-100.0f, 15.0f, -4.5f}, s_left{0.0f, 15.0f, -3.0f};
        const auto& l1 = excl3_->calls()[excl3];
        const auto& l2 = excl3_->calls()[excl3 + 1];
        EXPECT_EQ((V3{l1.f12, l1.f14, game::bits_f32(l1.a[2])}), f_left);
        EXPECT_EQ((V3{game::bits_f32(l1.a[3]), game::bits_f32(l1.stack[0]), game::bits_f32(l1.stack[1])}), s_left);
        EXPECT_EQ((V3{l2.f12, l2.f14, game::bits_f32(l2.a[2])}), s_left);
        EXPECT_EQ(game::bits_f32(excl3_->calls()[excl3 + 2].a[2]), 4.5f);  // the right side's eye point
        if (k.left) {
            ASSERT_GE(lines_.size(), 4u);
            EXPECT_EQ(lines_[3].mode, 1u);
            EXPECT_EQ(lines_[3].from, (V3{0.0f, 15.0f, 0.0f}));
            EXPECT_EQ(lines_[3].to, s_left);
        }
        // The step factor from the blocked side's free share: the left side
        // here half free one way and free the other way.
        if (k.left || k.right) {
            ASSERT_EQ(curve.count(), curves + 1);
            if (k.left) {
                const float len = std::sqrt(1.5f * 1.5f + 100.0f * 100.0f);
                const float free1 = std::sqrt(0.75f * 0.75f + 50.0f * 50.0f);
                EXPECT_EQ(curve.calls().back().f12,
                          static_cast<float>((static_cast<double>(free1 + len) * 0.5) / static_cast<double>(len)));
            }
        } else {
            EXPECT_EQ(curve.count(), curves);
        }
        if (k.result == kNone) {
            EXPECT_EQ(get16(sym::camera_heading_search_offset), 0);
            EXPECT_EQ(eye(), (V3{-100.0f, 15.0f, 0.0f}));
            EXPECT_EQ(lines_.size(), first_step);
            EXPECT_EQ(get8(gs(0x2AC)), 0);
            continue;
        }
        // One step (or the wall mode's first candidate), clear.
        ASSERT_EQ(lines_.size(), first_step + 1);
        EXPECT_EQ(get8(gs(0x2AC)), 2);
        const int32_t h = k.result == kRight ? k.step : k.result == kLeft ? -k.step : k.step;
        const V3 candidate{0.0f - 100.0f * cosf13(h), y, 0.0f - 100.0f * sinf13(h)};
        const Line& step = lines_[first_step];
        if (k.result == kWall || ((k.left_head || k.right_head) && k.direct)) {
            EXPECT_EQ(step.mode, 0x11u);
            EXPECT_EQ(step.from, candidate);
            EXPECT_EQ(step.to, (V3{0.0f, 15.0f, 0.0f}));
        } else {
            const int32_t q = k.result == kLeft ? h - 0x800 : h + 0x800;
            EXPECT_EQ(step.mode, 1u);
            EXPECT_EQ(step.from, (V3{candidate.x + 4.5f * cosf13(q), y, candidate.z + 4.5f * sinf13(q)}));
            EXPECT_EQ(step.to, (V3{0.0f + 3.0f * cosf13(q), 15.0f, 0.0f + 3.0f * sinf13(q)}));
        }
        EXPECT_EQ(static_cast<int16_t>(get16(sym::camera_heading_search_offset)),
                  k.result == kWall ? 0 : (k.result == kRight ? k.step : -k.step));
        // Outside wall mode the eye turns by half (the game's share) of the
        // way from the camera's heading (0) to the candidate's.
        const int32_t hf = k.result == kWall ? h : h / 2;
        EXPECT_EQ(eye(), (V3{0.0f - 100.0f * cosf13(hf), y, 0.0f - 100.0f * sinf13(hf)}));
    }
}

// The search of wall mode with every candidate blocked: eighth turns from
// 0x400, the search offset wrapping after each full turn, and the distance
// to the player halved (the game's factor here) after each full turn while
// the result stays above 20. The eye is placed from the last candidate.
TEST_F(ObstructionTest, WallSearchInEighthTurns) {
    contacts_ = {V3{-50.0f, 15.0f, -3.75f}, std::nullopt, V3{-50.0f, 15.0f, 3.75f}, std::nullopt};
    line_answers_ = {false, false, false, true, true};  // both heads blocked
    line_default_ = true;
    run_avoid(2.0f, 0.0f);
    // 2 vertical, the direct line, 2 heads, the first candidate, 51 steps.
    ASSERT_EQ(lines_.size(), 2u + 1u + 2u + 1u + 51u);
    for (size_t i = 0; i <= 51; i++) {
        SCOPED_TRACE(i);
        const Line& l = lines_[5 + i];
        const float expected = i <= 8 ? 100.0f : i <= 16 ? 50.0f : 25.0f;
        const int32_t heading = (0x400 - 0x400 * static_cast<int32_t>(i)) & 0x1FFF;
        EXPECT_EQ(l.mode, 0x11u);
        EXPECT_EQ(l.from.x, 0.0f - expected * cosf13(heading));
        EXPECT_EQ(l.from.z, 0.0f - expected * sinf13(heading));
    }
    EXPECT_EQ(static_cast<int16_t>(get16(sym::camera_heading_search_offset)), -0xC00);
    // The last heading is 0x400 - 51 eighths = 0x1C00; the eye goes 100 from
    // the look-at point on the heading from that candidate to it.
    const int32_t last = (0x400 - 0x400 * 51) & 0x1FFF;
    EXPECT_EQ(eye(), (V3{0.0f - 100.0f * cosf13(last), 16.25f, 0.0f - 100.0f * sinf13(last)}));
}
