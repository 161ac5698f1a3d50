// Animation blending: a part's pose between its current and its new animation,
// and the body offset of the root, at N = 0, at factor 1.0 and between.
#include <gtest/gtest.h>

#include <array>

#include "anim_fixture.h"
#include "boot/anim/anim.h"

namespace anim_test {
namespace {

constexpr uint32_t kBlendBodyHeightDivisor = sym::blend_body_height_divisor;

using V = std::array<float, 3>;

class AnimBlendTest : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        make_model(3);
    }
    void pose(uint32_t table, uint32_t index, int16_t x, int16_t y, int16_t z, V scale) {
        const uint32_t at = table + 20 * index;
        put16(at, static_cast<uint16_t>(x));
        put16(at + 2, static_cast<uint16_t>(y));
        put16(at + 4, static_cast<uint16_t>(z));
        for (uint32_t k = 0; k < 3; k++) putf(at + 8 + 4 * k, scale[k]);
    }
    void blend_part(uint32_t part, float f, uint16_t done, uint16_t counter) {
        args({object(part), 0x20005, 0x00070100, bits(1.0f), 4, bits(f), part - 1, done, counter});
        run(game::boot::part_pose_blend);
    }
    int16_t rot(uint32_t part, uint32_t axis) { return static_cast<int16_t>(get16(record(part) + 0x10 + 2 * axis)); }
    V scale(uint32_t part) { return {getf(record(part) + 0x18), getf(record(part) + 0x1C), getf(record(part) + 0x20)}; }
};

TEST_F(AnimBlendTest, PartAnglesBlendTheShortWayAndTruncateTheStep) {
    struct Row {
        int16_t from, to;
        float f;
        int16_t want;
    };
    const Row rows[] = {
        {0x1F00, 0x0100, 0.5f, 0x2000},  // +0x200 across the wrap
        {0x1F00, 0x0100, 1.0f, 0x2100},  // factor 1: the new angle, one turn on
        {0x0100, 0x1F00, 1.0f, -0x100},
        {0x0000, 0x1800, 0.5f, -0x400},
        {5, 2, 0.5f, 4},                 // 5 + trunc(-1.5): the step is truncated
        {0x0123, 0x0456, 0.0f, 0x0123},  // factor 0: the current pose
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.from << " -> " << r.to << " at " << r.f);
        pose(sym::part_pose_table, 0, r.from, 0, r.from, {1, 1, 1});
        pose(sym::part_pose_table_b, 0, r.to, 0, r.to, {1, 1, 1});
        blend_part(1, r.f, 0, 0);
        EXPECT_EQ(rot(1, 0), r.want);
        EXPECT_EQ(rot(1, 1), 0);
        EXPECT_EQ(rot(1, 2), r.want);
    }
}

// N = 0: factor 0 and done at once: the current pose is shown and the part
// takes the new state. Factor 1.0: the new pose.
TEST_F(AnimBlendTest, PartAtNZeroAndAtFactorOne) {
    pose(sym::part_pose_table, 1, 0x0100, 0x0200, 0x0300, {1.0f, 2.0f, 0.5f});
    pose(sym::part_pose_table_b, 1, 0x0400, 0x1F00, 0x0300, {2.5f, 1.0f, 0.75f});
    set_state(record(2) + 0x5C, 0x10001, 9, 0, 1.0f);
    putf(record(2) + 0x50, 3.0f);

    blend_part(2, 0.0f, 1, 0);
    EXPECT_EQ(rot(2, 0), 0x0100);
    EXPECT_EQ(rot(2, 1), 0x0200);
    EXPECT_EQ(scale(2), (V{1.0f, 2.0f, 0.5f}));
    EXPECT_EQ(getf(record(2) + 0x50), 0.0f);
    EXPECT_EQ(get32(record(2) + 0x5C), 0x20005u);
    EXPECT_EQ(get32(record(2) + 0x60), 0x00070100u);
    EXPECT_EQ(getf(record(2) + 0x64), 1.0f);

    set_state(record(2) + 0x5C, 0x10001, 9, 0, 1.0f);
    blend_part(2, 1.0f, 0, 3);
    EXPECT_EQ(rot(2, 0), 0x0400);
    EXPECT_EQ(rot(2, 1), -0x0100);  // 0x1F00 reached the short way back from 0x0200
    EXPECT_EQ(scale(2), (V{2.5f, 1.0f, 0.75f}));
    EXPECT_EQ(getf(record(2) + 0x50), 3.0f);  // not done: the counter is kept
    EXPECT_EQ(get32(record(2) + 0x5C), 0x10001u);

    blend_part(2, 0.25f, 0, 2);
    EXPECT_EQ(scale(2), (V{1.0f + (2.5f - 1.0f) * 0.25f, 2.0f + (1.0f - 2.0f) * 0.25f, 0.5f + (0.75f - 0.5f) * 0.25f}));
    EXPECT_EQ(getf(record(2) + 0x50), 2.0f);

    // Without geometry nothing changes.
    put32(record(2) + 0x28, 0);
    const auto before = snapshot();
    blend_part(2, 0.5f, 1, 0);
    expect_only_changed(before, {});
}

class RootBlendTest : public AnimBlendTest {
protected:
    void SetUp() override {
        AnimBlendTest::SetUp();
        putd(kBlendBodyHeightDivisor, 8.0);
        putf(kAnimRecord + 0x34, 2.0f);
        // Current animation: keyframe k root (2k, k/2, 3k), body (2k + 1, 10 + k, 3k - 1).
        AnimSpec cur;
        cur.key_count = 4;
        cur.duration = 4;
        for (uint32_t k = 0; k < 4; k++) {
            const float f = static_cast<float>(k);
            root_key(cur, k, {2 * f, 0.5f * f, 3 * f, 2 * f + 1, 10 + f, 3 * f - 1});
        }
        cur_id_ = add_animation(1, 0, cur);
        // New animation: keyframe 0 root (10, 0, 20), body (13, 30, 16).
        AnimSpec next;
        next.key_count = 2;
        next.duration = 2;
        next.root_track = 0x9000;
        root_key(next, 0, {10, 0, 20, 13, 30, 16});
        root_key(next, 1, {-1, -1, -1, -1, -1, -1});
        new_id_ = add_animation(1, 1, next);

        set_state(kAnimRecord + 0x1C, cur_id_, 2, 0, 1.0f);  // on keyframe 2: offset (1, -1), h 12
        set_state(record(1) + 0x5C, new_id_, 0, 0, 1.0f);
        putf(record(1) + 0x50, 4.0f);
        for (uint32_t k = 0; k < 3; k++) putf(kAnimRecord + 0x44 + 4 * k, 99.0f);
        putf(record(0) + 0x04, 100.0f);
    }
    void blend_root(float counter, uint16_t n, uint16_t new_flags = 0) {
        putf(record(0) + 0x50, counter);
        args({kParts, kAnimRecord, new_id_, new_flags, bits(1.0f), n});
        run(game::boot::model_root_blend);
    }
    V body() { return {getf(record(1) + 0x04), getf(record(1) + 0x08), getf(record(1) + 0x0C)}; }
    uint32_t cur_id_ = 0, new_id_ = 0;
};

TEST_F(RootBlendTest, AtNZeroTheCurrentOffsetAndNoMotion) {
    blend_root(3.0f, 0);
    EXPECT_EQ(body(), (V{1, 3, -1}));  // y = 12 * 2 / 8
    for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(kAnimRecord + 0x44 + 4 * k), 0.0f);
    EXPECT_EQ(getf(record(0) + 0x04), 100.0f);
    // Part 1's state and counter go to the root and the record.
    EXPECT_EQ(get32(record(0) + 0x5C), new_id_);
    EXPECT_EQ(get32(kAnimRecord + 0x1C), new_id_);
    EXPECT_EQ(getf(record(0) + 0x50), 4.0f);
}

TEST_F(RootBlendTest, AtFactorOneTheNewOffset) {
    blend_root(4.0f, 4);  // (4 + 1) / (4 + 1)
    EXPECT_EQ(body(), (V{3, 7.5f, -4}));
    blend_root(9.0f, 4);  // clamped to 1.0
    EXPECT_EQ(body(), (V{3, 7.5f, -4}));
}

TEST_F(RootBlendTest, BetweenTheFactorComesFromTheRootCounter) {
    blend_root(1.0f, 4);
    const float f = static_cast<float>(static_cast<double>(static_cast<float>(1.0 + 1.0)) / (4.0 + 1.0));
    const float h = 12.0f + (30.0f - 12.0f) * f;
    EXPECT_EQ(body(), (V{1.0f + (3.0f - 1.0f) * f, static_cast<float>(static_cast<double>(2.0f * h) / 8.0),
                         -1.0f + (-4.0f - -1.0f) * f}));
}

TEST_F(RootBlendTest, MirroredCurrentStateBlendsFromTheMirroredOffset) {
    put16(kAnimRecord + 0x22, 0x0010);
    blend_root(0.0f, 0);
    EXPECT_EQ(body()[0], -1.0f);  // -(5) - -(4)
    put16(kAnimRecord + 0x22, 0x0010);
    blend_root(1.0f, 1);  // factor 1.0: the unmirrored new offset
    EXPECT_EQ(body()[0], 3.0f);
    put16(kAnimRecord + 0x22, 0x0000);
    set_state(kAnimRecord + 0x1C, cur_id_, 2, 0, 1.0f);
    blend_root(1.0f, 1, 0x0010);  // the new state mirrored
    EXPECT_EQ(body()[0], -3.0f);
}

}  // namespace
}  // namespace anim_test
