// Root motion: body offset, root delta, world motion by yaw and scale, the
// flags that suppress it, the reset and the reference re-seeded at loop wraps.
#include <gtest/gtest.h>

#include <array>

#include "anim_fixture.h"
#include "boot/anim/anim.h"

namespace anim_test {
namespace {

constexpr uint32_t kBodyHeightDivisor = sym::body_height_divisor;

class RootMotionTest : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        putd(kBodyHeightDivisor, 4.0);
        make_model(2);
        putf(kAnimRecord + 0x34, 2.0f);  // body-height factor: body y = h * 2 / 4
        set_root(100.0f, 50.0f, -20.0f);
    }
    // Keyframe k: root (2k, k/2, 3k), body (2k + 1, 10 + k, 3k - 1).
    uint32_t add(AnimSpec spec) {
        for (uint32_t k = 0; k < spec.key_count; k++) {
            const float f = static_cast<float>(k);
            root_key(spec, k, {2 * f, 0.5f * f, 3 * f, 2 * f + 1, 10 + f, 3 * f - 1});
        }
        return add_animation(1, 0, spec);
    }
    void set_root(float x, float y, float z) {
        putf(record(0) + 0x04, x);
        putf(record(0) + 0x08, y);
        putf(record(0) + 0x0C, z);
    }
    void set_reference(float x, float y, float z) {
        putf(kAnimRecord + 0x28, x);
        putf(kAnimRecord + 0x2C, y);
        putf(kAnimRecord + 0x30, z);
    }
    void motion(uint32_t id, uint16_t tick, uint16_t flags) {
        set_state(kAnimRecord + 0x1C, id, tick, flags, 1.0f);
        set_state(record(1) + 0x5C, id, static_cast<uint16_t>(tick + 1), flags, 1.0f);
        args({kParts, kAnimRecord});
        run(game::boot::model_root_motion);
    }
    std::array<float, 3> vec(uint32_t at) { return {getf(at), getf(at + 4), getf(at + 8)}; }
    std::array<float, 3> world() { return vec(kAnimRecord + 0x44); }
    std::array<float, 3> reference() { return vec(kAnimRecord + 0x28); }
    std::array<float, 3> root() { return vec(record(0) + 0x04); }
    std::array<float, 3> body() { return vec(record(1) + 0x04); }
};

using V = std::array<float, 3>;

// Reference at keyframe 1, tick 2 on keyframe 2: delta (2, 0.5, 3).
TEST_F(RootMotionTest, WorldMotionIsTheDeltaScaledThenTurnedByTheYaw) {
    struct Row {
        int16_t yaw;
        V scale;
        V motion;
    };
    const Row rows[] = {
        {0, {1, 1, 1}, {2, 0.5f, 3}},        {0x0800, {1, 1, 1}, {3, 0.5f, -2}},  // a quarter turn: (x, z) -> (z, -x)
        {0x1000, {1, 1, 1}, {-2, 0.5f, -3}}, {0, {2, 1, 2}, {4, 0.5f, 6}},       {0x0800, {2, 3, 2}, {6, 1.5f, -4}},
    };
    AnimSpec spec;
    spec.duration = 4;  // ticks 0..3 on keyframes 0..3 of 5 keys (position = 4/3 tick)
    spec.key_count = 4;
    const uint32_t id = add(spec);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "yaw " << r.yaw);
        put16(record(0) + 0x12, static_cast<uint16_t>(r.yaw));
        for (uint32_t k = 0; k < 3; k++) putf(record(0) + 0x18 + 4 * k, r.scale[k]);
        set_root(100.0f, 50.0f, -20.0f);
        set_reference(2.0f, 0.5f, 3.0f);
        motion(id, 2, 0);
        EXPECT_EQ(world(), r.motion);
        EXPECT_EQ(vec(kAnimRecord + 0x38), (V{2 * r.scale[0], 0.5f * r.scale[1], 3 * r.scale[2]}));
        EXPECT_EQ(root(), (V{100 + r.motion[0], 50 + 0.5f * r.scale[1], -20 + r.motion[2]}));
        EXPECT_EQ(reference(), (V{4, 1, 6}));
        EXPECT_EQ(body(), (V{1, 6, -1}));  // body y = (10 + 2) * 2 / 4
    }
    // The timing of part 1 is copied to the root and to the record.
    EXPECT_EQ(get16(record(0) + 0x60), 3u);
    EXPECT_EQ(get16(kAnimRecord + 0x20), 3u);
    EXPECT_EQ(get32(kAnimRecord + 0x1C), id);
}

TEST_F(RootMotionTest, FlagsThatHoldHideOrFlattenTheMotion) {
    struct Row {
        uint16_t flags;
        V motion;
        V root;
        float body_x;
    };
    const Row rows[] = {
        {0x0001, {0, 0, 0}, {100, 50, -20}, 1},         // hold: nothing moves
        {0x1000, {2, 0.5f, 3}, {100, 50, -20}, 1},      // computed, not applied
        {0x2000, {2, 0.5f, 3}, {102, 50, -17}, 1},      // no vertical motion
        {0x0010, {-2, 0.5f, 3}, {98, 50.5f, -17}, -1},  // mirrored: sideways sign
    };
    AnimSpec spec;
    spec.duration = 4;
    spec.key_count = 4;
    const uint32_t id = add(spec);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "flags " << std::hex << r.flags);
        set_root(100.0f, 50.0f, -20.0f);
        set_reference(2.0f, 0.5f, 3.0f);
        motion(id, 2, r.flags);
        EXPECT_EQ(world(), r.motion);
        EXPECT_EQ(root(), r.root);
        EXPECT_EQ(body()[0], r.body_x);
        EXPECT_EQ(reference(), (V{4, 1, 6}));  // the reference follows in every case
    }
}

TEST_F(RootMotionTest, ResetMovesNothingAndOnlyQuantisesTheRoot) {
    AnimSpec spec;
    spec.duration = 4;
    spec.key_count = 4;
    const uint32_t id = add(spec);
    put8(kAnimRecord + 0x76, 1);
    set_root(1.0001f, -2.00049f, 7.0f);
    set_reference(-50.0f, -50.0f, -50.0f);
    motion(id, 2, 0);
    EXPECT_EQ(world(), (V{0, 0, 0}));
    EXPECT_EQ(vec(kAnimRecord + 0x38), (V{0, 0, 0}));
    EXPECT_EQ(get8(kAnimRecord + 0x76), 0u);
    EXPECT_EQ(reference(), (V{4, 1, 6}));
    EXPECT_EQ(root(), (V{1024.0f / 1024, -2049.0f / 1024, 7.0f}));

    // At the start position (tick 0 forwards) nothing moves either.
    set_reference(-50.0f, -50.0f, -50.0f);
    motion(id, 0, 0);
    EXPECT_EQ(world(), (V{0, 0, 0}));
    EXPECT_EQ(reference(), (V{0, 0, 0}));
}

TEST_F(RootMotionTest, BetweenKeyframesRootAndBodyInterpolate) {
    AnimSpec spec;
    spec.key_count = 5;
    spec.duration = 9;  // last tick 8: tick 3 is position 1.5
    const uint32_t id = add(spec);
    set_reference(2.0f, 0.5f, 3.0f);
    motion(id, 3, 0);
    EXPECT_EQ(world(), (V{1, 0.25f, 1.5f}));
    EXPECT_EQ(body(), (V{1, 5.75f, -1}));  // h = 11.5
    ASSERT_EQ(rom_reads_->count(), 1u);
    EXPECT_EQ(rom_reads_->call(0).a[0], kFileBase * kFileId + spec.root_track + 24);
    EXPECT_EQ(rom_reads_->call(0).a[2], 48u);
}

// Across a loop's wrap the reference restarts at keyframe 0 (forwards) or at
// the last keyframe (backwards), so the motion does not jump back.
TEST_F(RootMotionTest, LoopWrapReseedsTheReference) {
    {
        SCOPED_TRACE("forwards, tick 1 still before keyframe 1");
        AnimSpec spec;
        spec.key_count = 5;
        spec.duration = 0x8000 | 8;  // last 7: tick 1 is position 4/7
        const uint32_t id = add(spec);
        set_reference(8.0f, 2.0f, 12.0f);  // where the previous pass ended
        motion(id, 1, 0);
        const float pos = 4.0f / 7.0f;
        EXPECT_EQ(world(), (V{2 * pos, 0.5f * pos, 3 * pos}));
        EXPECT_EQ(rom_reads_->count(), 1u);
    }
    {
        SCOPED_TRACE("forwards, tick 1 on keyframe 2: keyframe 0 read apart");
        AnimSpec spec;
        spec.key_count = 9;
        spec.duration = 0x8000 | 5;  // last 4: tick 1 is position 2
        const uint32_t id = add(spec);
        set_reference(16.0f, 4.0f, 24.0f);
        motion(id, 1, 0);
        EXPECT_EQ(world(), (V{4, 1, 6}));
        ASSERT_EQ(rom_reads_->count(), 3u);
        EXPECT_EQ(rom_reads_->call(2).a[0], kFileBase * kFileId + spec.root_track);
        EXPECT_EQ(rom_reads_->call(2).a[2], 12u);
    }
    {
        SCOPED_TRACE("backwards, last = tick + 1, on the key before the last");
        AnimSpec spec;
        spec.key_count = 5;
        spec.duration = 0x8000 | 5;  // last 4, positions = ticks
        const uint32_t id = add(spec);
        set_reference(0.0f, 0.0f, 0.0f);
        motion(id, 3, 0x0002);
        EXPECT_EQ(world(), (V{-2, -0.5f, -3}));  // keyframe 3 minus keyframe 4
    }
    {
        SCOPED_TRACE("without the loop flag nothing is re-seeded");
        AnimSpec spec;
        spec.key_count = 5;
        spec.duration = 8;
        const uint32_t id = add(spec);
        set_reference(8.0f, 2.0f, 12.0f);
        motion(id, 1, 0);
        const float pos = 4.0f / 7.0f;
        EXPECT_EQ(world(), (V{2 * pos - 8, 0.5f * pos - 2, 3 * pos - 12}));
    }
}

TEST_F(RootMotionTest, BackwardsStartsAtTheLastKeyframe) {
    AnimSpec spec;
    spec.key_count = 5;
    spec.duration = 5;
    const uint32_t id = add(spec);
    set_reference(-50.0f, -50.0f, -50.0f);
    motion(id, 4, 0x0002);  // position 4 = last keyframe: the start when going backwards
    EXPECT_EQ(world(), (V{0, 0, 0}));
    motion(id, 3, 0x0002);
    EXPECT_EQ(world(), (V{-2, -0.5f, -3}));
}

}  // namespace
}  // namespace anim_test
