// The animation frame tables: the search for an animation's first entry, the
// scaled frame comparison and the pair of sounds.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/common.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kRequest = 0x80240000;
constexpr uint32_t kSoundTable = 0x80241000;
constexpr uint32_t kVolume = 0x80242000;
constexpr uint32_t kAnim = 0x01680040, kOtherAnim = 0x01680041;

class AnimFrameTableTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        // The frame counter's rounding keeps the low 16 bits.
        round_ = &fake(sym::frame_count_scale).does([](uint8_t*, MipsContext* c) { c->r2 = c->r4 & 0xFFFF; });
    }
    void request(uint32_t id, uint16_t frame, float scale) {
        put32(kRequest, id);
        put16(kRequest + 4, frame);
        putf(kRequest + 8, scale);
    }
    // Entries of 8 bytes: id, three u8 frames, u8 result; then the 0 id.
    void step_entries(uint32_t table, const std::vector<std::vector<uint32_t>>& entries) {
        uint32_t at = table;
        for (const auto& e : entries) {
            put32(at, e[0]);
            put_bytes(at + 4, {static_cast<uint8_t>(e[1]), static_cast<uint8_t>(e[2]), static_cast<uint8_t>(e[3]),
                               static_cast<uint8_t>(e[4])});
            at += 8;
        }
        put32(at, 0);
    }
    uint32_t step(uint32_t id, uint16_t frame, float scale) {
        request(id, frame, scale);
        return call(sym::common::anim_step_lookup, {kRequest});
    }
    testkit::Fake* round_ = nullptr;
};

// One entry (frames 9, 7, 0 and result 0x5A) against frames and scales.
TEST_F(AnimFrameTableTest, StepLookupComparesScaledFrames) {
    step_entries(sym::common::anim_step_table, {{kAnim, 9, 7, 200, 0x5A}});
    struct Case {
        float scale;
        uint16_t frame;
        uint32_t result;
    } cases[] = {
        {1.0f, 9, 0x5A},    // unscaled
        {1.0f, 200, 0x5A},  // the third frame
        {1.0f, 8, 0},       // no frame matches
        {0.5f, 4, 0x5A},    // 9 x 0.5 = 4.5 truncates to 4
        {0.5f, 5, 0},       // and is not rounded up
        {1.5f, 10, 0x5A},   // 7 x 1.5 = 10.5 truncates to 10
    };
    for (const Case& c : cases) {
        EXPECT_EQ(step(kAnim, c.frame, c.scale), c.result) << c.scale << " " << c.frame;
    }
    EXPECT_EQ(step(kOtherAnim, 9, 1.0f), 0u);
}

TEST_F(AnimFrameTableTest, NegativeAndHugeProductsConvertAsUnsigned) {
    // 255 x 2^24 = 0xFF000000, beyond 2^31: its low 16 bits are 0.
    step_entries(sym::common::anim_step_table, {{kAnim, 255, 255, 255, 0x11}});
    EXPECT_EQ(step(kAnim, 0, 16777216.0f), 0x11u);
    EXPECT_EQ(step(kAnim, 0xFFFF, 16777216.0f), 0u);
    // 255 x -1.0 truncates to -255, which gives 0xFFFFFFFF: frame 0xFFFF.
    EXPECT_EQ(step(kAnim, 0xFFFF, -1.0f), 0x11u);
    // A stored frame 0 matches frame 0 at every scale.
    step_entries(sym::common::anim_step_table, {{kAnim, 0, 3, 3, 0x22}});
    for (float scale : {0.25f, 1.0f, 3.0f}) EXPECT_EQ(step(kAnim, 0, scale), 0x22u) << scale;
}

TEST_F(AnimFrameTableTest, OnlyTheFirstEntryOfAnAnimationIsUsed) {
    step_entries(sym::common::anim_step_table, {{kOtherAnim, 5, 5, 5, 1}, {kAnim, 1, 2, 3, 2}, {kAnim, 5, 6, 7, 3}});
    EXPECT_EQ(step(kAnim, 2, 1.0f), 2u);
    EXPECT_EQ(step(kAnim, 5, 1.0f), 0u);
    // The table ends at the first 0 id, even with entries after it.
    step_entries(sym::common::anim_step_table, {});
    put32(sym::common::anim_step_table + 8, kAnim);
    put_bytes(sym::common::anim_step_table + 12, {5, 5, 5, 9});
    const size_t rounds = round_->count();
    EXPECT_EQ(step(kAnim, 5, 1.0f), 0u);
    EXPECT_EQ(round_->count(), rounds);
}

TEST_F(AnimFrameTableTest, SoundLookupReadsTwoHalfwordFrames) {
    // 12-byte entries: id, u16 frames, u16 sound id, u16 unread.
    put32(kSoundTable, kOtherAnim);
    put16(kSoundTable + 4, 300);
    put16(kSoundTable + 6, 301);
    put16(kSoundTable + 8, 0x111);
    put32(kSoundTable + 12, kAnim);
    put16(kSoundTable + 16, 300);
    put16(kSoundTable + 18, 600);
    put16(kSoundTable + 20, 0x222);
    put16(kSoundTable + 22, 0x333);
    put32(kSoundTable + 24, 0);
    struct Case {
        uint32_t id;
        uint16_t frame;
        float scale;
        uint32_t sound;
    } cases[] = {
        {kAnim, 300, 1.0f, 0x222}, {kAnim, 600, 1.0f, 0x222},      {kAnim, 1200, 2.0f, 0x222},
        {kAnim, 301, 1.0f, 0},     {kOtherAnim, 301, 1.0f, 0x111},
    };
    for (const Case& c : cases) {
        request(c.id, c.frame, c.scale);
        EXPECT_EQ(call(sym::common::anim_frame_sound_lookup, {kRequest, kSoundTable}), c.sound) << c.frame;
    }
    put32(kSoundTable, 0);
    request(kOtherAnim, 300, 1.0f);
    EXPECT_EQ(call(sym::common::anim_frame_sound_lookup, {kRequest, kSoundTable}), 0u);
}

TEST_F(AnimFrameTableTest, WhichFrameNamesTheFirstMatchingField) {
    step_entries(kSoundTable, {{kAnim, 4, 8, 4, 0xEE}});
    for (auto [frame, which] : std::vector<std::pair<uint16_t, uint32_t>>{{4, 1}, {8, 2}, {9, 0}}) {
        request(kAnim, frame, 1.0f);
        EXPECT_EQ(call(sym::common::anim_frame_which, {kRequest, kSoundTable}), which) << frame;
    }
    step_entries(kSoundTable, {{kAnim, 1, 2, 12, 0}});
    request(kAnim, 6, 0.5f);
    EXPECT_EQ(call(sym::common::anim_frame_which, {kRequest, kSoundTable}), 3u);
}

class AnimSoundPairTest : public AnimFrameTableTest {
protected:
    void SetUp() override {
        AnimFrameTableTest::SetUp();
        for (uint32_t i = 0; i < 4; i++) put16(sym::common::anim_pair_sound_ids + 2 * i, 0x700 + i);
        step_entries(sym::common::anim_pair_frame_table, {{kAnim, 10, 20, 30, 0}});
        play_ = &fake(sym::common::sound_play_at).records_stack(1);
    }
    uint32_t pair(uint16_t frame, uint32_t flag) {
        request(kAnim, frame, 1.0f);
        putf(kVolume, 2.0f);
        args({kRequest, game::f32_bits(1.0f), game::f32_bits(2.0f), game::f32_bits(3.0f)});
        put32(static_cast<uint32_t>(ctx()->r29) + 0x10, kVolume);
        put32(static_cast<uint32_t>(ctx()->r29) + 0x14, flag);
        run_at(sym::common::anim_sound_pair_play);
        return v0();
    }
    testkit::Fake* play_ = nullptr;
};

TEST_F(AnimSoundPairTest, FramesPickTheRowsIds) {
    struct Case {
        uint16_t frame;
        uint32_t flag, sound;
        bool played;
    } cases[] = {
        {10, 0, 0x700, false},
        {20, 0, 0x701, false},
        {30, 0, 0x702, true},
        {10, 0x101, 0x702, false},
        {20, 1, 0x703, false},
        // Frame 3 of row 1 lies past the stored ids: no second sound.
        {30, 1, 0, true},
    };
    for (const Case& c : cases) {
        const size_t before = play_->count();
        EXPECT_EQ(pair(c.frame, c.flag), c.sound) << c.frame << " " << c.flag;
        EXPECT_FLOAT_EQ(getf(kVolume), 3.0f);
        ASSERT_EQ(play_->count(), before + (c.played ? 1 : 0));
        if (c.played) {
            const testkit::FakeCall& call = play_->calls().back();
            EXPECT_EQ(call.a[0], game::f32_bits(1.0f));
            EXPECT_EQ(call.a[2], game::f32_bits(3.0f));
            EXPECT_EQ(call.a[3], 0x700u + 2 * (c.flag & 1));
            EXPECT_EQ(call.stack[0], game::f32_bits(2.0f));  // at the volume before the raise
        }
    }
}

TEST_F(AnimSoundPairTest, NoMatchLeavesTheVolume) {
    EXPECT_EQ(pair(11, 0), 0u);
    EXPECT_FLOAT_EQ(getf(kVolume), 2.0f);
    EXPECT_EQ(play_->count(), 0u);
}

}  // namespace
