// Part keyframes and poses: the cartridge reads, short-way interpolation of the
// angles, scales, mirroring and the part-count clamp.
#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "boot/anim/anim.h"

namespace anim_test {
namespace {

class AnimPoseTest : public AnimTest {
protected:
    // Maps parts 1 .. count - 1 to state u and poses them with anim_pose_read.
    uint32_t pose_read(uint32_t id, uint16_t flags, float fraction, uint16_t keyframe, uint32_t count) {
        for (uint32_t i = 0; i < 48; i++) put16(sym::part_state_map + 2 * i, i == 0 ? 0xFFFF : 0);
        args({id, flags, bits(1.0f), bits(fraction), sym::part_pose_table, keyframe, count, kParts, sym::part_state_map,
              0});
        run(game::boot::anim_pose_read);
        return v0();
    }
    int16_t pose_rot(uint32_t part, uint32_t axis) {
        return static_cast<int16_t>(get16(sym::part_pose_table + 20 * (part - 1) + 2 * axis));
    }
    float pose_scale(uint32_t part, uint32_t axis) {
        return getf(sym::part_pose_table + 20 * (part - 1) + 8 + 4 * axis);
    }
};

TEST_F(AnimPoseTest, ReadsOneKeyframeOnAKeyAndTwoBetween) {
    AnimSpec spec;
    spec.tracks = 3;
    spec.elements = 2;
    spec.part_keys = 0x05FFFFDC;  // top byte ignored; keyframe 1 wraps to file offset 0
    const uint32_t id = add_animation(1, 0, spec);
    make_model(2);

    pose_read(id, 0, 0.0f, 1, 2);
    ASSERT_EQ(rom_reads_->count(), 1u);
    EXPECT_EQ(rom_reads_->call(0).a[0], kFileBase * kFileId + 0);  // (0xFFFFDC + 36) & 0xFFFFFF
    EXPECT_EQ(rom_reads_->call(0).a[1], sym::anim_key_block);
    EXPECT_EQ(rom_reads_->call(0).a[2], 36u);  // 3 tracks x 2 elements x 6 bytes

    pose_read(id, 0, 0.25f, 1, 2);
    ASSERT_EQ(rom_reads_->count(), 2u);
    EXPECT_EQ(rom_reads_->call(1).a[0], kFileBase * kFileId + 0);
    EXPECT_EQ(rom_reads_->call(1).a[2], 72u);  // two keyframes
}

// Angles turn the shorter way round; the interpolated angle is truncated after
// the key's angle is added.
TEST_F(AnimPoseTest, AnglesInterpolateTheShortWayAcrossTheWrap) {
    struct Row {
        int16_t from, to;
        float fraction;
        int16_t want;
    };
    const Row rows[] = {
        {0x1FF0, 0x0010, 0.5f, 0x2000},  // +0x20 across the wrap: one full turn
        {0x0000, 0x1800, 0.5f, -0x400},  // 0x1800 is -0x800 the short way
        {0x0000, 0x1000, 0.5f, -0x800},  // exactly half a turn goes backwards
        {0x0000, 0x0FFF, 0.5f, 0x7FF},   // 2047.5 truncated
        {0x0100, 0x0300, 0.25f, 0x180},
        {-0x100, 0x0100, 0.5f, 0x0000},
        {5, 2, 0.5f, 3},    // trunc(-1.5 + 5) = 3
        {0, -3, 0.5f, -1},  // trunc(-1.5) = -1
        {0x1234, 0x1234, 0.75f, 0x1234},
    };
    AnimSpec spec;
    spec.tracks = 1;
    const uint32_t id = add_animation(1, 0, spec);
    make_model(2);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.from << " -> " << r.to << " at " << r.fraction);
        part_key(spec, 0, 0, 0, r.from, r.to, 0);
        part_key(spec, 1, 0, 0, r.to, r.from, 0);
        EXPECT_EQ(pose_read(id, 0, r.fraction, 0, 2), 2u);
        EXPECT_EQ(pose_rot(1, 0), r.want);
        EXPECT_EQ(pose_rot(1, 2), 0);
    }
    // Fraction 0: the key's angles unchanged, only the first keyframe read.
    part_key(spec, 0, 0, 0, 0x1FF0, -5, 0x0ABC);
    pose_read(id, 0, 0.0f, 0, 2);
    EXPECT_EQ(pose_rot(1, 0), 0x1FF0);
    EXPECT_EQ(pose_rot(1, 1), -5);
    EXPECT_EQ(pose_rot(1, 2), 0x0ABC);
}

TEST_F(AnimPoseTest, ScalesAreEightDotEightAndOneWithoutScaleElements) {
    AnimSpec spec;
    spec.tracks = 2;
    spec.elements = 2;
    const uint32_t id = add_animation(1, 0, spec);
    make_model(3);
    part_key(spec, 0, 1, 1, 256, 512, 128);
    part_key(spec, 1, 1, 1, 512, -256, 129);
    pose_read(id, 0, 0.0f, 0, 3);
    EXPECT_EQ(pose_scale(2, 0), 1.0f);
    EXPECT_EQ(pose_scale(2, 1), 2.0f);
    EXPECT_EQ(pose_scale(2, 2), 0.5f);

    pose_read(id, 0, 0.3f, 0, 3);
    const double f = 0.3f;
    EXPECT_EQ(pose_scale(2, 0), static_cast<float>(1.0 + (2.0 - 1.0) * f));
    EXPECT_EQ(pose_scale(2, 1), static_cast<float>(2.0 + (-1.0 - 2.0) * f));
    EXPECT_EQ(pose_scale(2, 2), static_cast<float>(0.5 + (129 * 0.00390625 - 0.5) * f));

    // One element per track: unit scale whatever follows the angles.
    AnimSpec plain = spec;
    plain.elements = 1;
    const uint32_t plain_id = add_animation(1, 1, plain);
    part_key(plain, 0, 1, 0, 1, 2, 3);
    pose_read(plain_id, 0, 0.5f, 0, 3);
    for (uint32_t axis = 0; axis < 3; axis++) EXPECT_EQ(pose_scale(2, axis), 1.0f);
}

TEST_F(AnimPoseTest, PartsBeyondTheTracksUnmappedOrWithoutGeometryKeepTheirPose) {
    AnimSpec spec;
    spec.tracks = 3;
    const uint32_t id = add_animation(1, 0, spec);
    make_model(6);
    for (uint32_t t = 0; t < 3; t++) part_key(spec, 0, t, 0, static_cast<int16_t>(0x100 * (t + 1)), 0, 0);
    for (uint32_t i = 0; i < 5; i++) put16(sym::part_pose_table + 20 * i, 0x7777);
    put32(record(2) + 0x28, 0);  // part 2 has no geometry

    EXPECT_EQ(pose_read(id, 0, 0.0f, 0, 6), 4u);  // tracks + 1
    EXPECT_EQ(pose_rot(1, 0), 0x100);
    EXPECT_EQ(pose_rot(2, 0), 0x7777);
    EXPECT_EQ(pose_rot(3, 0), 0x300);
    EXPECT_EQ(pose_rot(4, 0), 0x7777);  // part 4 is past tracks + 1
    EXPECT_EQ(pose_rot(5, 0), 0x7777);

    // A part mapped to another state is not posed.
    put16(sym::part_pose_table, 0x7777);
    for (uint32_t i = 0; i < 48; i++) put16(sym::part_state_map + 2 * i, i == 1 ? 1 : 0);
    args({id, 0, bits(1.0f), bits(0.0f), sym::part_pose_table, 0, 4, kParts, sym::part_state_map, 0});
    run(game::boot::anim_pose_read);
    EXPECT_EQ(pose_rot(1, 0), 0x7777);
    EXPECT_EQ(pose_rot(3, 0), 0x300);

    // Fewer than two usable parts: nothing is posed.
    EXPECT_EQ(pose_read(id, 0, 0.0f, 0, 1), 1u);
}

TEST_F(AnimPoseTest, MirroredStateTakesThePartnerTrackAndMirrorsIt) {
    AnimSpec spec;
    spec.tracks = 4;
    const uint32_t id = add_animation(1, 0, spec);
    make_model(2);
    put8(record(1) + 0x68, 2);
    put8(record(1) + 0x69, 3);
    part_key(spec, 0, 2, 0, 0x111, 0x222, 0x333);
    part_key(spec, 0, 3, 0, 0x100, 0x300, 0x500);
    pose_read(id, 0x0010, 0.0f, 0, 2);
    EXPECT_EQ(pose_rot(1, 0), 0x2000 - 0x100);
    EXPECT_EQ(pose_rot(1, 1), 0x2000 - 0x300);
    EXPECT_EQ(pose_rot(1, 2), 0x500);
    pose_read(id, 0, 0.0f, 0, 2);
    EXPECT_EQ(pose_rot(1, 0), 0x111);
}

TEST_F(AnimPoseTest, MirrorRuleByTrack) {
    struct Row {
        uint32_t track;
        int16_t x, y, z;
    };
    const int16_t ax = 0x100, ay = 0x200, az = 0x300;
    const Row rows[] = {
        {0, 0x3000 - ax, ay, 0x3000 - az},
        {5, 0x200A - ax, 0x2000 - ay, az},
        {1, 0x2000 - ax, 0x2000 - ay, az},
        {0x10005, 0x200A - ax, 0x2000 - ay, az},  // low 16 bits of the track
    };
    const uint32_t a = 0x80200000;
    for (const Row& r : rows) {
        put16(a, ax);
        put16(a + 2, ay);
        put16(a + 4, az);
        args({a, a + 2, a + 4, r.track});
        run(game::boot::anim_angles_mirror);
        EXPECT_EQ(v0(), 0xFFFFFFFFu);
        EXPECT_EQ(static_cast<int16_t>(get16(a)), r.x) << r.track;
        EXPECT_EQ(static_cast<int16_t>(get16(a + 2)), r.y) << r.track;
        EXPECT_EQ(static_cast<int16_t>(get16(a + 4)), r.z) << r.track;
    }
    // On a model record's rotation.
    make_model(2);
    put16(record(1) + 0x10, 0x0800);
    put16(record(1) + 0x12, 0x1F00);
    put16(record(1) + 0x14, 0x0042);
    args({record(1), 7});
    run(game::boot::part_angles_mirror);
    EXPECT_EQ(get16(record(1) + 0x10), 0x1800);
    EXPECT_EQ(get16(record(1) + 0x12), 0x0100);
    EXPECT_EQ(get16(record(1) + 0x14), 0x0042);
}

// A tick past the end is pulled back to the last tick, and the last keyframe
// is posed.
TEST_F(AnimPoseTest, StatePosePullsATickPastTheEndBack) {
    AnimSpec spec;
    spec.tracks = 1;
    spec.key_count = 4;
    spec.duration = 7;  // last tick 6
    const uint32_t id = add_animation(1, 0, spec);
    make_model(2);
    part_key(spec, 3, 0, 0, 0x333, 0, 0);
    set_state(sym::anim_state_table, id, 9, 0, 1.0f);
    for (uint32_t i = 0; i < 48; i++) put16(sym::part_state_map + 2 * i, i == 1 ? 0 : 0xFFFF);
    const uint32_t out = 0x80200000;
    args({0, kParts, 2, sym::part_state_map, sym::anim_state_table, sym::part_pose_table, out, out + 2});
    run(game::boot::anim_state_pose);
    EXPECT_EQ(v0(), 2u);
    EXPECT_EQ(get16(sym::anim_state_table + 4), 6u);
    EXPECT_EQ(get16(out), 7u);
    EXPECT_EQ(get16(out + 2), 6u);
    EXPECT_EQ(pose_rot(1, 0), 0x333);
    ASSERT_EQ(rom_reads_->count(), 1u);
    EXPECT_EQ(rom_reads_->call(0).a[0], kFileBase * kFileId + spec.part_keys + 3 * 6);
}

}  // namespace
}  // namespace anim_test
