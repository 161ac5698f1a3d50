// Rigid and camera keyframe playback: track end, loop, restart, halfway ticks
// and the rotation divisors.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "anim_fixture.h"
#include "boot/anim/anim.h"
#include "game/kit.h"

namespace anim_test {
namespace {

constexpr uint32_t kDesc = 0x80200000;
constexpr uint32_t kTracks = 0x80400000;  // resource_pointer resolves to kTracks + pointer

class KeyframePlayTest : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        fake(sym::resource_pointer).does([](uint8_t* rdram, MipsContext* ctx) {
            game::Guest g(rdram, ctx);
            g.ret(kTracks + (g.a1() & 0xFFFFFF));
        });
        // Angle differences in degrees, brought into [-180, 180).
        wrap_ = &fake(sym::float_wrap_centered).does([](uint8_t*, MipsContext* ctx) {
            const float d = ctx->f12.fl;
            ctx->f0.fl = d - 360.0f * std::floor((d + 180.0f) / 360.0f);
        });
        // Divisors: x 2, y 4, z 8 between keys, 1 on a key.
        for (uint32_t base : {sym::keyframe_rotation_divisors, sym::keyframe_rotation_only_divisors}) {
            putd(base, 2.0);
            putd(base + 8, 4.0);
            putd(base + 16, 8.0);
            putd(base + 24, 1.0);
        }
        put32(object(0) + 0x2C, record(0));
    }
    // A track at kTracks + pointer: key k = (16k, 32k, 64k) then, when
    // `positions`, (k, 2k, 3k); `floats` values per key.
    void track(uint32_t pointer, uint32_t keys, uint32_t floats, float bias = 0.0f) {
        const uint32_t at = kTracks + pointer;
        putf(at, static_cast<float>(keys));
        for (uint32_t k = 0; k < keys; k++) {
            const float v[7] = {16.0f * k + bias, 32.0f * k, 64.0f * k, 1.0f * k, 2.0f * k, 3.0f * k, 5.0f * k};
            for (uint32_t i = 0; i < floats; i++) putf(at + 4 + 4 * (floats * k + i), v[i]);
        }
    }
    void desc(uint16_t length, uint16_t resource, uint32_t pointer) {
        put16(kDesc, length);
        put16(kDesc + 2, resource);
        put32(kDesc + 4, pointer);
    }
    uint32_t play(dirura::GuestFn* fn) {
        args({object(0), kDesc});
        run(fn);
        return v0();
    }
    int16_t rot(uint32_t axis) { return static_cast<int16_t>(get16(record(0) + 0x10 + 2 * axis)); }
    testkit::Fake* wrap_ = nullptr;
};

// Five keys, length 0 (= 4 ticks): keys 0..3 return 0, key 4 returns 1; with
// the loop bit the next call starts over, without it the end repeats.
TEST_F(KeyframePlayTest, TrackEndLoopAndRestart) {
    track(0x100, 5, 6);
    track(0x400, 5, 6, 1000.0f);
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "loop" : "once");
        put32(record(0) + 0x54, 0);  // nothing playing
        desc(loop ? 0x8000 : 0, 7, 0x100);
        std::vector<uint32_t> results, rx;
        std::vector<float> px;
        for (int call = 0; call < 7; call++) {
            results.push_back(play(game::boot::object_keyframe_play));
            rx.push_back(static_cast<uint32_t>(rot(0)));
            px.push_back(getf(record(0) + 0x04));
        }
        EXPECT_EQ(results, (std::vector<uint32_t>{0, 0, 0, 0, 1, loop ? 0u : 1u, loop ? 0u : 1u}));
        if (loop) {
            EXPECT_EQ(rx, (std::vector<uint32_t>{0, 16, 32, 48, 64, 0, 16}));
            EXPECT_EQ(px, (std::vector<float>{0, 1, 2, 3, 4, 0, 1}));
        } else {
            EXPECT_EQ(rx, (std::vector<uint32_t>{0, 16, 32, 48, 64, 64, 64}));
        }
        EXPECT_EQ(get16(record(0) + 0x12), loop ? 32u : 128u);  // y of the key shown last
        EXPECT_EQ(wrap_->count(), 0u);                          // every tick fell on a key

        // Another track restarts at tick 0 even mid-way; the same one continues.
        desc(0, 7, 0x400);
        play(game::boot::object_keyframe_play);
        EXPECT_EQ(rot(0), 1000);
        play(game::boot::object_keyframe_play);
        EXPECT_EQ(rot(0), 1016);
        EXPECT_EQ(get32(record(0) + 0x54), kTracks + 0x400);
        desc(0, 7, 0x100);
        play(game::boot::object_keyframe_play);
        EXPECT_EQ(rot(0), 0);
    }
}

// Length 8 over five keys: every second tick lies halfway between two keys;
// those ticks call float_wrap_centered once per axis and use the axis divisors.
TEST_F(KeyframePlayTest, HalfwayTicksInterpolate) {
    track(0x100, 5, 6);
    desc(8, 7, 0x100);
    std::vector<uint32_t> results;
    for (int call = 0; call < 9; call++) {
        results.push_back(play(game::boot::object_keyframe_play));
        if (call == 1) {
            EXPECT_EQ(rot(0), 4);  // (0 + 0.5 * 16) / 2
            EXPECT_EQ(rot(1), 4);  // (0 + 0.5 * 32) / 4
            EXPECT_EQ(rot(2), 4);  // (0 + 0.5 * 64) / 8
            EXPECT_EQ(getf(record(0) + 0x04), 0.5f);
            EXPECT_EQ(getf(record(0) + 0x0C), 1.5f);
            ASSERT_EQ(wrap_->count(), 3u);
            EXPECT_EQ(wrap_->call(0).f12, 16.0f);
            EXPECT_EQ(wrap_->call(2).f12, 64.0f);
        }
        if (call == 2) {
            EXPECT_EQ(rot(0), 16);  // on key 1: divisor 1
            EXPECT_EQ(wrap_->count(), 3u);
        }
    }
    EXPECT_EQ(results, (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(wrap_->count(), 12u);

    // The same track with a shorter length: a tick beyond it shows the last key.
    desc(2, 7, 0x100);
    EXPECT_EQ(play(game::boot::object_keyframe_play), 1u);
    EXPECT_EQ(rot(0), 64);
    EXPECT_EQ(getf(record(0) + 0x04), 4.0f);
}

TEST_F(KeyframePlayTest, RotationTurnsTheWayTheWrapRoutineSays) {
    const uint32_t at = kTracks + 0x100;
    putf(at, 2.0f);
    const float keys[2][6] = {{350, -3, 7, 0, 0, 0}, {10, -4, 9, 0, 0, 0}};
    for (uint32_t k = 0; k < 2; k++)
        for (uint32_t i = 0; i < 6; i++) putf(at + 4 + 24 * k + 4 * i, keys[k][i]);
    desc(2, 7, 0x100);
    play(game::boot::object_keyframe_play);
    EXPECT_EQ(rot(1), -3);  // on a key: -3 / 1, truncated toward zero
    play(game::boot::object_keyframe_play);
    EXPECT_EQ(wrap_->call(0).f12, -340.0f);
    EXPECT_EQ(rot(0), 180);  // (350 + 0.5 * 20) / 2
    EXPECT_EQ(rot(1), 0);    // (-3 + 0.5 * -1) / 4 = -0.875
    EXPECT_EQ(rot(2), 1);    // (7 + 0.5 * 2) / 8
}

TEST_F(KeyframePlayTest, RotationOnlyPlayerTakesAPlainAddressAndLeavesThePosition) {
    auto& resolve = fake(sym::resource_pointer).returns(0);
    track(0x100, 3, 3);
    desc(0x8000, 0, kTracks + 0x100);  // resource 0: the word is the track's address
    putf(record(0) + 0x04, 77.0f);
    std::vector<uint32_t> results, rx;
    for (int call = 0; call < 4; call++) {
        results.push_back(play(game::boot::object_keyframe_play_rotation));
        rx.push_back(static_cast<uint32_t>(rot(2)));
    }
    EXPECT_EQ(results, (std::vector<uint32_t>{0, 0, 1, 0}));
    EXPECT_EQ(rx, (std::vector<uint32_t>{0, 64, 128, 0}));
    EXPECT_EQ(getf(record(0) + 0x04), 77.0f);
    EXPECT_EQ(resolve.count(), 0u);

    // Halfway: 12-byte keys, the rotation player's own divisors.
    putd(sym::keyframe_rotation_only_divisors, 4.0);
    put32(record(0) + 0x54, 0);
    desc(4, 0, kTracks + 0x100);
    play(game::boot::object_keyframe_play_rotation);
    play(game::boot::object_keyframe_play_rotation);
    EXPECT_EQ(rot(0), 2);  // (0 + 0.5 * 16) / 4

    // A single key: no length; it shows the key and ends at once.
    track(0x800, 1, 3, 48.0f);
    desc(0, 0, kTracks + 0x800);
    EXPECT_EQ(play(game::boot::object_keyframe_play_rotation), 1u);
    EXPECT_EQ(rot(0), 48);
}

TEST_F(KeyframePlayTest, CameraTrackEndLoopRestartAndHalfway) {
    track(0x100, 5, 7);
    const float nan = std::nanf("");
    for (uint32_t i = 0; i < 7; i++) putf(kTracks + 0x100 + 4 + 28 * 5 + 4 * i, nan);  // past the last key
    desc(0x8000, 7, 0x100);
    std::vector<uint32_t> results;
    std::vector<float> eye_x, extra;
    for (int call = 0; call < 6; call++) {
        results.push_back(play(game::boot::camera_keyframe_play));
        eye_x.push_back(getf(record(0) + 0x30));
        extra.push_back(getf(record(0) + 0x1C));
    }
    EXPECT_EQ(results, (std::vector<uint32_t>{0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(eye_x, (std::vector<float>{0, 16, 32, 48, 64, 0}));
    EXPECT_EQ(extra, (std::vector<float>{0, 5, 10, 15, 20, 0}));

    desc(8, 7, 0x100);  // same track: continues at tick 1
    play(game::boot::camera_keyframe_play);
    EXPECT_EQ(getf(record(0) + 0x30), 8.0f);  // halfway between keys 0 and 1
    EXPECT_EQ(getf(record(0) + 0x44), 3.0f * 0.5f);
    EXPECT_EQ(getf(record(0) + 0x54), 2.0f);

    track(0x800, 5, 7, 100.0f);
    desc(0, 7, 0x800);  // another track: tick 0
    play(game::boot::camera_keyframe_play);
    EXPECT_EQ(getf(record(0) + 0x30), 100.0f);
    EXPECT_EQ(get32(record(0) + 0x58), kTracks + 0x800);

    // Without the loop bit the last key stays and every call returns 1.
    desc(0, 7, 0x100);
    for (int call = 0; call < 7; call++) play(game::boot::camera_keyframe_play);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(getf(record(0) + 0x30), 64.0f);
    EXPECT_EQ(getf(record(0) + 0x34), 128.0f);

    // A shorter length for the same track: the tick lies beyond it.
    desc(2, 7, 0x100);
    EXPECT_EQ(play(game::boot::camera_keyframe_play), 1u);
    EXPECT_EQ(getf(record(0) + 0x30), 64.0f);

    // A single key: shown, and the end reported at once.
    track(0xC00, 1, 7, 9.0f);
    desc(0, 7, 0xC00);
    EXPECT_EQ(play(game::boot::camera_keyframe_play), 1u);
    EXPECT_EQ(getf(record(0) + 0x30), 9.0f);
}

}  // namespace
}  // namespace anim_test
