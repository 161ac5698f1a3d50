// The camera path player: paths of per-frame offsets pushed on an eight-deep
// stack, played one step a frame on eye and target together (scaled by the
// squared eye-to-target distance over 400 when asked), popped at their end
// record, and the path below resumed where it stopped.
#include <gtest/gtest.h>

#include <vector>

#include "camera_fixture.h"
#include "game/kit.h"
#include "sym/script_library.h"

namespace {

using namespace camera_test;
namespace lib = sym::script_library;

constexpr uint32_t kPathData = 0x80660000;
constexpr uint32_t kSlotSize = 16;

struct Step {
    uint32_t mark;
    Vec3 offset;
};
const Step kEnd{1, {0.0f, 0.0f, 0.0f}};

Vec3 plus(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

class CameraPathTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        put_vec(kEye, {10.0f, 10.0f, 10.0f});
        put_vec(kTarget, {0.0f, 0.0f, 0.0f});
    }

    // The path table: one path per entry, then the zero word.
    void paths(const std::vector<std::vector<Step>>& list) {
        uint32_t at = kPathData;
        for (uint32_t p = 0; p < list.size(); p++) {
            put32(lib::camera_path_table + 4 * p, at);
            for (const Step& s : list[p]) {
                put32(at, s.mark);
                put_vec(at + 4, s.offset);
                at += 16;
            }
        }
        put32(lib::camera_path_table + 4 * static_cast<uint32_t>(list.size()), 0);
    }
    uint32_t record(uint32_t path, uint32_t step) const { return get32(lib::camera_path_table + 4 * path) + 16 * step; }

    void push(uint32_t path, uint32_t scaling) { call(lib::camera_path_push, {path, scaling}); }
    void advance() { call(lib::camera_path_advance); }
    int32_t count() const { return static_cast<int32_t>(get32(lib::camera_path_count)); }
    uint32_t slot(uint32_t i) const { return lib::camera_path_stack + kSlotSize * i; }
    uint32_t top_path() const { return get32(slot(count() - 1)); }
    uint32_t top_step() const { return get32(slot(count() - 1) + 4); }

    // What a frame of the player may write: eye, target, the count and the
    // step words of the stack.
    std::vector<std::pair<uint32_t, uint32_t>> player_writes() const {
        return {{kEye, kEye + 24},
                {lib::camera_path_count, lib::camera_path_count + 4},
                {lib::camera_path_stack, lib::camera_path_stack + 8 * kSlotSize}};
    }
};

const Vec3 kA{1.0f, 0.0f, 0.0f}, kB{0.0f, 2.0f, 0.0f}, kC{0.0f, 0.0f, -4.0f};
const Vec3 kD{0.5f, 0.5f, 0.5f}, kE{-8.0f, 0.0f, 0.25f};

TEST_F(CameraPathTest, PathPlaysOneStepAFrameThenPops) {
    paths({{kEnd}, {kEnd}, {{0, kA}, {0, kB}, {0, kC}, kEnd}});
    push(2, 0);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(top_path(), 2u);
    EXPECT_EQ(top_step(), 0u);
    Vec3 eye_at = eye(), target_at = target();
    for (const Vec3& step : {kA, kB, kC}) {
        const auto before = snapshot();
        advance();
        eye_at = plus(eye_at, step);
        target_at = plus(target_at, step);
        EXPECT_EQ(eye(), eye_at);
        EXPECT_EQ(target(), target_at);
        expect_only_changed(before, player_writes());
    }
    EXPECT_EQ(top_step(), 3u);
    // The fourth frame finds the end record: the path is popped and nothing
    // moves; from then on the player has nothing to play.
    for (int frame = 4; frame <= 5; frame++) {
        const auto before = snapshot();
        advance();
        EXPECT_EQ(count(), 0) << frame;
        expect_only_changed(before, {{lib::camera_path_count, lib::camera_path_count + 4}});
    }
    EXPECT_EQ(eye(), eye_at);
    EXPECT_EQ(target(), target_at);
}

TEST_F(CameraPathTest, ScalingMultipliesStepsBySquaredDistanceOver400) {
    struct Case {
        Vec3 eye, target;
        float scale;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, {12.0f, 16.0f, 0.0f}, 1.0f},    // 20 units: as recorded
        {{0.0f, 0.0f, 0.0f}, {0.0f, -40.0f, 0.0f}, 4.0f},    // 40 units: four times over
        {{5.0f, 5.0f, 5.0f}, {15.0f, 15.0f, 15.0f}, 0.75f},  // 300 / 400
        {{3.0f, -2.0f, 7.0f}, {3.0f, -2.0f, 7.0f}, 0.0f},    // eye on target: no move
    };
    const Vec3 offset{1.0f, -2.0f, 0.5f};
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        paths({{kEnd}, {kEnd}, {{0, offset}, {0, offset}, kEnd}});
        put_vec(kEye, k.eye);
        put_vec(kTarget, k.target);
        push(2, 1);
        advance();
        const Vec3 moved{offset[0] * k.scale, offset[1] * k.scale, offset[2] * k.scale};
        EXPECT_EQ(eye(), plus(k.eye, moved)) << k.scale;
        EXPECT_EQ(target(), plus(k.target, moved)) << k.scale;
        EXPECT_EQ(top_step(), 1u) << k.scale;
    }
}

TEST_F(CameraPathTest, ScalingFlagIsGlobalAndTakenFromTheLastPush) {
    paths({{{0, kA}, {0, kA}, kEnd}, {{0, kB}, kEnd}});
    put_vec(kEye, {0.0f, 0.0f, 0.0f});
    put_vec(kTarget, {0.0f, 0.0f, 40.0f});
    push(0, 0);
    push(1, 1);
    advance();  // path 1, scaled 4 times
    EXPECT_EQ(eye(), (Vec3{0.0f, 8.0f, 0.0f}));
    advance();  // path 1 pops
    advance();  // path 0, still scaled: the flag is the last push's
    EXPECT_EQ(eye(), (Vec3{4.0f, 8.0f, 0.0f}));
}

TEST_F(CameraPathTest, NinthPushIsDroppedButSetsTheScalingFlag) {
    paths({{kEnd}, {kEnd}, {kEnd}});
    for (uint32_t i = 0; i < 8; i++) push(i % 3, 0);
    ASSERT_EQ(count(), 8);
    const auto before = snapshot();
    push(1, 7);
    EXPECT_EQ(count(), 8);
    EXPECT_EQ(get32(lib::camera_path_scaling), 7u);
    expect_only_changed(before, {{lib::camera_path_scaling, lib::camera_path_scaling + 4}});
}

TEST_F(CameraPathTest, PathThatStartsWithItsEndPopsWithoutMoving) {
    paths({{kEnd}, {kEnd}, {kEnd}});
    push(2, 0);
    const auto before = snapshot();
    advance();
    EXPECT_EQ(count(), 0);
    expect_only_changed(before, {{lib::camera_path_count, lib::camera_path_count + 4}});
}

TEST_F(CameraPathTest, PushSuspendsThePathBelowUntilItEnds) {
    paths({{kEnd}, {{0, kD}, {0, kE}, kEnd}, {{0, kA}, {0, kB}, {0, kC}, kEnd}});
    push(2, 0);
    advance();  // path 2: A
    push(1, 0);
    EXPECT_EQ(count(), 2);
    Vec3 at = plus({10.0f, 10.0f, 10.0f}, kA);
    EXPECT_EQ(eye(), at);
    // Path 1 plays D and E, pops on the next frame, then path 2 goes on with
    // B and C and pops in turn.
    const std::vector<Vec3> frames{kD, kE, {0.0f, 0.0f, 0.0f}, kB, kC, {0.0f, 0.0f, 0.0f}};
    const std::vector<int32_t> counts{2, 2, 1, 1, 1, 0};
    for (size_t f = 0; f < frames.size(); f++) {
        advance();
        at = plus(at, frames[f]);
        EXPECT_EQ(eye(), at) << f;
        EXPECT_EQ(target(), plus(at, {-10.0f, -10.0f, -10.0f})) << f;
        EXPECT_EQ(count(), counts[f]) << f;
    }
    EXPECT_EQ(get32(slot(0) + 4), 3u);
}

TEST_F(CameraPathTest, StepIsValidUpToTheFirstRecordMarkedOne) {
    // Path 1 holds a record marked 2 before its end record: it does not count
    // as the end.
    paths({{{0, kA}, {0, kB}, kEnd}, {{0, kA}, {2, kB}, {0, kC}, kEnd}, {kEnd}});
    struct Case {
        uint32_t path, step, valid;
    };
    const Case cases[] = {
        {0, 0, 1}, {0, 2, 1}, {0, 3, 0}, {1, 1, 1}, {1, 3, 1}, {1, 4, 0}, {2, 0, 1}, {2, 1, 0}, {3, 0, 0}, {9, 0, 0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(call(lib::camera_path_step_valid, {k.path, k.step}), k.valid) << k.path << " " << k.step;
    }
}

TEST_F(CameraPathTest, CurrentAnswersTheStepRecordOrPopsAtAnyMark) {
    paths({{{0, kA}, {0, kB}, kEnd}, {{0, kA}, {2, kB}, {0, kC}, kEnd}});
    push(0, 0);
    put32(slot(0) + 4, 1);
    EXPECT_EQ(call(lib::camera_path_current), record(0, 1));
    EXPECT_EQ(count(), 1);
    // A record marked 2 stops the path although its steps go on behind it.
    push(1, 0);
    put32(slot(1) + 4, 1);
    EXPECT_EQ(call(lib::camera_path_current), 0u);
    EXPECT_EQ(count(), 1);
    // No path stacked, or a count beyond the stack.
    for (uint32_t n : {0u, 9u, 0xFFFFFFFFu}) {
        put32(lib::camera_path_count, n);
        EXPECT_EQ(call(lib::camera_path_current), 0u) << n;
        EXPECT_EQ(get32(lib::camera_path_count), n);
    }
}

// A top entry naming no path (or a step beyond its end) is never popped: the
// camera stays still and the path below never resumes.
TEST_F(CameraPathTest, BrokenTopEntryHoldsTheCameraStill) {
    struct Case {
        uint32_t path, step;
    };
    for (const Case& k : {Case{2, 0}, Case{1, 2}}) {
        TearDown();
        SetUp();
        paths({{{0, kA}, kEnd}, {{0, kB}, kEnd}});
        push(0, 0);
        push(k.path, 0);
        put32(slot(1) + 4, k.step);
        const auto before = snapshot();
        for (int frame = 0; frame < 3; frame++) advance();
        EXPECT_EQ(count(), 2);
        expect_only_changed(before, {});
    }
}

}  // namespace
