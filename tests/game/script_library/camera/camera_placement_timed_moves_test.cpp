// The scene library's camera placement: the setters, the moves over scene
// time on the named scene timers and the move counted in frames on a frame
// timer, run against the engine's real timers over a test OS clock.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "camera_fixture.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "sym/script_library.h"
#include "testkit/wide_arith.h"

namespace {

using namespace camera_test;
using game::bits_f32;
using game::f32_bits;
namespace ss = sym::scene_script;
namespace lib = sym::script_library;

constexpr double kSecond = 1e6;  // microseconds per unit of the moves' times
constexpr uint32_t kNear = sym::game_state + 0x29C;
constexpr uint32_t kMoveKey = 8000, kFovKey = 9000, kFrameKey = 8444;

using testkit::ret64;
// The OS count of a time in microseconds (a multiple of 8, so the timers'
// count * 64 / 3000 gives it back exactly).
uint64_t counts(uint64_t us) { return us * 3000 / 64; }

// One move's arguments.
struct Move {
    float start, end;
    Vec3 eye_from, eye_to, target_from, target_to;
    float fov_from = 0.0f, fov_to = 0.0f;
};

const Move kMove{1.0f,  3.0f, {0.0f, 10.0f, -20.0f}, {10.0f, 30.0f, 20.0f}, {100.0f, 0.0f, 4.0f}, {-100.0f, 8.0f, 4.0f},
                 30.0f, 50.0f};

class CameraMovesTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        now_us = 0;
        readings.clear();
        fake(sym::osGetTime).does([this](uint8_t*, MipsContext* c) {
            uint64_t us = now_us;
            if (!readings.empty()) {
                us = readings.front();
                readings.pop_front();
            }
            ret64(c, counts(us));
        });
        fake(sym::multiply_64).does(testkit::multiply_64_model);
        fake(sym::divide_u64).does(testkit::divide_u64_model);
        putd(ss::scene_timer_unit, kSecond);
        for (uint32_t unit : {lib::camera_move_eye_unit, lib::camera_move_fov_unit, lib::camera_move_eye_target_unit})
            putd(unit, kSecond);
        call(ss::scene_timers_init);
        call(ss::scene_frame_timers_init);
        put_vec(kEye, {1.0f, 2.0f, 3.0f});
        put_vec(kTarget, {4.0f, 5.0f, 6.0f});
        putf(kFov, 45.0f);
    }

    // The clock at a time given in seconds (whole multiples of 8 microseconds).
    void at(double seconds) { now_us = static_cast<uint64_t>(std::llround(seconds * kSecond)); }

    // Named scene timer (0, key) has a record.
    bool timer_running(uint32_t key) const {
        for (uint32_t i = 0; i < 32; i++) {
            const uint32_t rec = ss::scene_timer_table + 16 * i;
            if (get32(rec) == 0 && get32(rec + 4) == key) return true;
        }
        return false;
    }
    static std::pair<uint32_t, uint32_t> frame_timers() {
        return {ss::scene_frame_timer_count, ss::scene_frame_timer_table + 32 * 12};
    }
    bool frame_timer_running() const {
        for (uint32_t i = 0; i < 32; i++) {
            const uint32_t rec = ss::scene_frame_timer_table + 12 * i;
            if (get32(rec) == 0 && get32(rec + 4) == kFrameKey) return true;
        }
        return false;
    }

    // A position move (camera_move_eye, camera_move_eye_target) with its
    // fourteen or sixteen arguments.
    uint32_t move(uint32_t fn, const Move& m) {
        game::GuestCall c(rdram(), ctx());
        c.f12(m.start).f14(m.end);
        positions(c, m);
        return c.call(fn).v0();
    }
    uint32_t move_frames(uint32_t start, uint32_t end, const Move& m) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, start).a(1, end);
        positions(c, m);
        return c.call(lib::camera_move_by_frames).v0();
    }
    uint32_t move_fov(float start, float end, float from, float to) {
        game::GuestCall c(rdram(), ctx());
        return c.f12(start).f14(end).a(2, f32_bits(from)).a(3, f32_bits(to)).call(lib::camera_move_fov).v0();
    }

    void frame(uint32_t n) { put32(ss::frame_count, n); }

    uint64_t now_us = 0;
    std::deque<uint64_t> readings;  // OS clock readings to give before now_us

private:
    static void positions(game::GuestCall& c, const Move& m) {
        c.a(2, f32_bits(m.eye_from[0])).a(3, f32_bits(m.eye_from[1])).stackf(4, m.eye_from[2]);
        for (unsigned i = 0; i < 3; i++) {
            c.stackf(5 + i, m.eye_to[i]);
            c.stackf(8 + i, m.target_from[i]);
            c.stackf(11 + i, m.target_to[i]);
        }
        c.stackf(14, m.fov_from).stackf(15, m.fov_to);
    }
};

Vec3 lerp3(const Vec3& from, const Vec3& to, float r) {
    return {from[0] + (to[0] - from[0]) * r, from[1] + (to[1] - from[1]) * r, from[2] + (to[2] - from[2]) * r};
}

TEST_F(CameraMovesTest, SettersWriteTheirFieldsAndNothingElse) {
    struct Case {
        uint32_t fn, field;
        unsigned floats;  // 3: x, y, z from f12, f14, a2; 1: f12
    };
    const Case cases[] = {
        {lib::camera_set_eye, kEye, 3}, {lib::camera_set_target, kTarget, 3}, {lib::camera_set_third_vector, kThird, 3},
        {lib::camera_set_fov, kFov, 1}, {lib::camera_set_near, kNear, 1},
    };
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        const auto before = snapshot();
        game::GuestCall(rdram(), ctx()).f12(-7.5f).f14(1e-3f).a(2, f32_bits(2048.25f)).call(k.fn);
        EXPECT_EQ(getf(k.field), -7.5f) << std::hex << k.fn;
        if (k.floats == 3) {
            EXPECT_EQ(getf(k.field + 4), 1e-3f) << std::hex << k.fn;
            EXPECT_EQ(getf(k.field + 8), 2048.25f) << std::hex << k.fn;
        }
        expect_only_changed(before, {{k.field, k.field + 4 * k.floats}});
    }
}

TEST_F(CameraMovesTest, ResetFovWrites33) {
    putf(kFov, 70.0f);
    call(lib::camera_reset_fov);
    EXPECT_EQ(fov(), 33.0f);
}

TEST_F(CameraMovesTest, AddsMoveEyeOrTargetByTheirOffsets) {
    struct Case {
        uint32_t fn, field;
        Vec3 delta, expected;
    };
    const Case cases[] = {
        {lib::camera_add_eye, kEye, {0.5f, -4.0f, 10.0f}, {1.5f, -2.0f, 13.0f}},
        {lib::camera_add_target, kTarget, {-4.0f, 0.25f, -6.0f}, {0.0f, 5.25f, 0.0f}},
        {lib::camera_add_eye, kEye, {0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 3.0f}},
    };
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        const auto before = snapshot();
        game::GuestCall(rdram(), ctx()).f12(k.delta[0]).f14(k.delta[1]).a(2, f32_bits(k.delta[2])).call(k.fn);
        EXPECT_EQ(vec(k.field), k.expected);
        expect_only_changed(before, {{k.field, k.field + 12}});
    }
}

TEST_F(CameraMovesTest, TimerStartsNameTheirTimersAndRestartThem) {
    struct Case {
        uint32_t fn, key;
    };
    const Case cases[] = {
        {lib::camera_move_timer_start, kMoveKey},
        {lib::func_8038C158_1366468, kMoveKey},
        {lib::camera_fov_timer_start, kFovKey},
    };
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        at(1.0);
        call(k.fn);
        at(2.5);
        call(k.fn);
        ASSERT_EQ(get32(ss::scene_timer_count), 1u) << std::hex << k.fn;
        EXPECT_EQ(get32(ss::scene_timer_table), 0u);
        EXPECT_EQ(get32(ss::scene_timer_table + 4), k.key);
        at(3.0);
        game::GuestCall c(rdram(), ctx());
        EXPECT_EQ(c.a(0, 0).a(1, k.key).call(ss::scene_timer_elapsed_us).v64(), 500000u) << std::hex << k.fn;
    }
    // Both addresses of the move timer's start drive the same timer.
    TearDown();
    SetUp();
    call(lib::camera_move_timer_start);
    call(lib::func_8038C158_1366468);
    EXPECT_EQ(get32(ss::scene_timer_count), 1u);

    frame(40);
    call(lib::camera_frame_timer_start);
    EXPECT_TRUE(frame_timer_running());
    EXPECT_EQ(get32(ss::scene_frame_timer_table + 8), 40u);
}

TEST_F(CameraMovesTest, MoveEyeWritesNothingBeforeItsStart) {
    call(lib::camera_move_timer_start);
    at(0.999992);
    const auto before = snapshot();
    EXPECT_EQ(move(lib::camera_move_eye, kMove), 0u);
    expect_only_changed(before, {});
    EXPECT_TRUE(timer_running(kMoveKey));
}

TEST_F(CameraMovesTest, MoveEyeInterpolatesEyeAndTarget) {
    call(lib::camera_move_timer_start);
    at(2.0);
    const auto before = snapshot();
    EXPECT_EQ(move(lib::camera_move_eye, kMove), 0u);
    EXPECT_EQ(eye(), (Vec3{5.0f, 20.0f, 0.0f}));
    EXPECT_EQ(target(), (Vec3{0.0f, 4.0f, 4.0f}));
    expect_only_changed(before, {{kEye, kEye + 24}});

    // A time that is no round fraction of the move: the part of the way is
    // the time's distance from start (in double, then single) over the length.
    at(1.300008);
    EXPECT_EQ(move(lib::camera_move_eye, kMove), 0u);
    const float r = static_cast<float>(1300008.0 / kSecond - 1.0) / 2.0f;
    EXPECT_EQ(eye(), lerp3(kMove.eye_from, kMove.eye_to, r));
    EXPECT_EQ(target(), lerp3(kMove.target_from, kMove.target_to, r));
}

TEST_F(CameraMovesTest, MoveEyeFinishesWithoutWritingItsEnd) {
    call(lib::camera_move_timer_start);
    at(2.5);
    EXPECT_EQ(move(lib::camera_move_eye, kMove), 0u);
    const Vec3 eye_last = eye(), target_last = target();
    at(3.0);
    const auto before = snapshot({{kView, kView + 0x60}});
    EXPECT_EQ(move(lib::camera_move_eye, kMove), 1u);
    expect_only_changed(before, {});
    EXPECT_EQ(eye(), eye_last);
    EXPECT_EQ(target(), target_last);
    EXPECT_FALSE(timer_running(kMoveKey));
    EXPECT_EQ(get32(ss::scene_timer_count), 0u);
}

TEST_F(CameraMovesTest, MoveEyeTargetMovesTheFieldOfViewAlong) {
    call(lib::camera_move_timer_start);
    at(2.0);
    const auto before = snapshot();
    EXPECT_EQ(move(lib::camera_move_eye_target, kMove), 0u);
    EXPECT_EQ(eye(), (Vec3{5.0f, 20.0f, 0.0f}));
    EXPECT_EQ(target(), (Vec3{0.0f, 4.0f, 4.0f}));
    EXPECT_EQ(fov(), 40.0f);
    expect_only_changed(before, camera_fields());
    at(3.5);
    EXPECT_EQ(move(lib::camera_move_eye_target, kMove), 1u);
    EXPECT_EQ(fov(), 40.0f);
    EXPECT_FALSE(timer_running(kMoveKey));
}

TEST_F(CameraMovesTest, MoveFovMovesOnlyTheFieldOfViewOnItsOwnTimer) {
    call(lib::camera_move_timer_start);
    call(lib::camera_fov_timer_start);
    at(1.5);
    const auto before = snapshot();
    EXPECT_EQ(move_fov(1.0f, 3.0f, 30.0f, 50.0f), 0u);
    EXPECT_EQ(fov(), 35.0f);
    expect_only_changed(before, {{kFov, kFov + 4}});
    at(3.0);
    EXPECT_EQ(move_fov(1.0f, 3.0f, 30.0f, 50.0f), 1u);
    EXPECT_EQ(fov(), 35.0f);
    EXPECT_FALSE(timer_running(kFovKey));
    EXPECT_TRUE(timer_running(kMoveKey));
}

TEST_F(CameraMovesTest, EachTimedMoveTakesItsOwnUnit) {
    struct Case {
        uint32_t fn, unit;
    };
    const Case cases[] = {
        {lib::camera_move_eye, lib::camera_move_eye_unit},
        {lib::camera_move_fov, lib::camera_move_fov_unit},
        {lib::camera_move_eye_target, lib::camera_move_eye_target_unit},
    };
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        for (uint32_t unit : {lib::camera_move_eye_unit, lib::camera_move_fov_unit, lib::camera_move_eye_target_unit})
            putd(unit, unit == k.unit ? kSecond : 1.0);
        call(lib::camera_move_timer_start);
        call(lib::camera_fov_timer_start);
        at(2.0);
        if (k.fn == lib::camera_move_fov) {
            move_fov(1.0f, 3.0f, 30.0f, 50.0f);
            EXPECT_EQ(fov(), 40.0f);
        } else {
            move(k.fn, kMove);
            EXPECT_EQ(eye(), (Vec3{5.0f, 20.0f, 0.0f})) << std::hex << k.fn;
        }
    }
}

// A timed move of no length whose end test reads the clock just before its
// time and whose start test just after: it finishes there instead of
// dividing by its zero length.
TEST_F(CameraMovesTest, TimedMoveOfNoLengthFinishesWithoutDividing) {
    Move m = kMove;
    m.start = m.end = 2.0f;
    for (uint32_t fn : {lib::camera_move_eye, lib::camera_move_eye_target, lib::camera_move_fov}) {
        TearDown();
        SetUp();
        call(lib::camera_move_timer_start);
        call(lib::camera_fov_timer_start);
        const uint32_t key = fn == lib::camera_move_fov ? kFovKey : kMoveKey;
        at(1.5);
        EXPECT_EQ(fn == lib::camera_move_fov ? move_fov(2.0f, 2.0f, 30.0f, 50.0f) : move(fn, m), 0u);
        readings = {1999992, 2000008};
        now_us = 2000016;
        const auto before = snapshot();
        EXPECT_EQ(fn == lib::camera_move_fov ? move_fov(2.0f, 2.0f, 30.0f, 50.0f) : move(fn, m), 1u) << std::hex << fn;
        EXPECT_TRUE(readings.empty());
        expect_only_changed(before, {{ss::scene_timer_count, ss::scene_timer_table + 32 * 16}});
        EXPECT_FALSE(timer_running(key));
        EXPECT_EQ(eye(), (Vec3{1.0f, 2.0f, 3.0f}));
        EXPECT_EQ(fov(), 45.0f);
    }
}

// Frames 0 to 10 of a move that starts with its timer: the starting values
// on frame 0, the middle on frame 5, and exactly the end values on frame 10,
// which finishes the move.
TEST_F(CameraMovesTest, FrameMoveLandsExactlyOnItsEndValues) {
    const Move m{
        0,     0,    {-120.5f, 35.25f, 800.0f}, {64.75f, -12.5f, -230.0f}, {7.0f, 0.0f, -1.5f}, {9.0f, 2.0f, 1.5f},
        33.0f, 20.0f};
    frame(100);
    call(lib::camera_frame_timer_start);
    for (uint32_t n = 0; n <= 10; n++) {
        frame(100 + n);
        const auto before = snapshot();
        const uint32_t done = move_frames(0, 10, m);
        auto written = camera_fields();
        if (n == 10) written.push_back(frame_timers());
        expect_only_changed(before, written);
        EXPECT_EQ(done, n == 10 ? 1u : 0u) << n;
        const float r = static_cast<float>(n) / 10.0f;
        EXPECT_EQ(eye(), lerp3(m.eye_from, m.eye_to, r)) << n;
        EXPECT_EQ(fov(), m.fov_from + (m.fov_to - m.fov_from) * r) << n;
        if (n == 0) {
            EXPECT_EQ(eye(), m.eye_from);
            EXPECT_EQ(target(), m.target_from);
            EXPECT_EQ(fov(), 33.0f);
        }
        if (n == 5) {
            EXPECT_EQ(eye(), (Vec3{-27.875f, 11.375f, 285.0f}));
        }
    }
    EXPECT_EQ(eye(), m.eye_to);
    EXPECT_EQ(target(), m.target_to);
    EXPECT_EQ(fov(), m.fov_to);
    EXPECT_FALSE(frame_timer_running());
}

TEST_F(CameraMovesTest, FrameMoveWaitsForItsStartFrame) {
    frame(0);
    call(lib::camera_frame_timer_start);
    frame(1);
    const auto before = snapshot();
    EXPECT_EQ(move_frames(2, 6, kMove), 0u);
    expect_only_changed(before, {});
    frame(2);
    EXPECT_EQ(move_frames(2, 6, kMove), 0u);
    EXPECT_EQ(eye(), kMove.eye_from);
    EXPECT_EQ(fov(), kMove.fov_from);
    frame(4);
    EXPECT_EQ(move_frames(2, 6, kMove), 0u);
    EXPECT_EQ(eye(), (Vec3{5.0f, 20.0f, 0.0f}));
    EXPECT_EQ(fov(), 40.0f);
}

// A frame move whose end comes before its start (or is its start) never
// divides: it finishes on its end frame without writing the camera.
TEST_F(CameraMovesTest, FrameMoveWithoutLengthFinishesWithoutWriting) {
    struct Case {
        uint32_t start, end;
    };
    for (const Case& k : {Case{8, 4}, Case{5, 5}, Case{0, 0}}) {
        TearDown();
        SetUp();
        frame(0);
        call(lib::camera_frame_timer_start);
        const auto before = snapshot({{kView, kView + 0x60}});
        for (uint32_t n = 0; n <= k.end; n++) {
            frame(n);
            EXPECT_EQ(move_frames(k.start, k.end, kMove), n == k.end ? 1u : 0u) << k.start << " " << n;
        }
        expect_only_changed(before, {});
        EXPECT_FALSE(frame_timer_running());
    }
}

TEST_F(CameraMovesTest, SetOptionKeepsTheWord) {
    call(lib::camera_set_option, {1});
    EXPECT_EQ(get32(lib::camera_option), 1u);
    call(lib::camera_set_option, {0xABCD0123});
    EXPECT_EQ(get32(lib::camera_option), 0xABCD0123u);
}

TEST_F(CameraMovesTest, ShotDefaultTakesTheLibrarysShotForItsProcess) {
    auto& shot = fake(sym::camera_set_shot).records_stack(13).returns(2);
    EXPECT_EQ(call(lib::camera_shot_default, {0x80650000, 0x12345678}), 1u);
    ASSERT_EQ(shot.count(), 1u);
    const auto& c = shot.call();
    EXPECT_EQ(c.a[0], lib::camera_shot_data);
    EXPECT_EQ(c.a[1], 366u);
    EXPECT_EQ(c.a[2], 0x80650000u);
    EXPECT_EQ(c.a[3], 0u);
    const std::vector<uint32_t> stack{
        1, 0, 0, 0, 0, 0, 0, 0, f32_bits(-4.0f), f32_bits(0.0f), f32_bits(35.0f), 0xFFFFFFFF, 0xFFFFFFFF};
    EXPECT_EQ(c.stack, stack);
}

}  // namespace
