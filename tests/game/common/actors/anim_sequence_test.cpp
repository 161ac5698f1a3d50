// The kind actors' animation sequences, the fighters' form of the step and the
// variant words.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using game::bits_f32;
using game::f32_bits;

constexpr uint32_t kProcess = 0x80240000, kList = 0x80240100, kAnim = 0x80240200;
constexpr uint32_t kEntryA = 0x80240400, kEntryB = 0x80240420;
constexpr uint32_t kMask = 0x00E3FFFF;

class AnimSequenceTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kProcess + 0x5C, kAnim);
        entry(kEntryA, 0x01680002, 0x0011, 0, 0, 5);
        entry(kEntryB, 0x01680003, 0x0100, 0, 0, 7);
        round_ = &fake(sym::frame_count_scale).does([](uint8_t*, MipsContext* c) { c->r2 = c->r4 & 0xFFFF; });
        bind_ = &fake(sym::model_set_parts_vec3).records_stack(1);
        animate_ = &fake(sym::model_animate).does([this](uint8_t*, MipsContext* c) { c->r2 = animate_done_; });
        blend_ = &fake(sym::model_animate_ex).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            c->r2 = blend_done_;
        });
    }
    void entry(uint32_t e, uint32_t id, uint16_t flags, uint16_t blend, uint32_t next, uint16_t start) {
        put32(e, id);
        put16(e + 4, flags);
        put16(e + 6, blend);
        put32(e + 8, next);
        put16(e + 12, start);
    }
    void at(uint32_t e, uint16_t state) {
        put32(kAnim + 0x7C, e);
        put16(kAnim + 0x80, state);
    }
    uint32_t step(float speed = 1.0f, uint32_t mirror = 0) {
        return call(sym::common::actor_anim_step, {kProcess, kList, f32_bits(speed), mirror});
    }

    uint32_t animate_done_ = 0, blend_done_ = 0;
    testkit::Fake *round_ = nullptr, *bind_ = nullptr, *animate_ = nullptr, *blend_ = nullptr;
};

TEST_F(AnimSequenceTest, BindSetsTheMirroredRequestAndAnimatesInTheSameCall) {
    at(kEntryA, 2);
    EXPECT_EQ(step(1.5f, 0x101), 0u);
    EXPECT_EQ(get32(kAnim + 0x1C), 0x01680002u);
    EXPECT_EQ(get16(kAnim + 0x20), 5u);
    EXPECT_EQ(get16(kAnim + 0x22), 0x0001u);  // the mirror bit flipped
    EXPECT_EQ(getf(kAnim + 0x24), 1.5f);
    ASSERT_EQ(bind_->count(), 1u);
    const auto& b = bind_->call();
    EXPECT_EQ(b.a[0], kList);
    EXPECT_EQ(b.a[1], 0x01680002u);
    EXPECT_EQ(b.a[2], (5u << 16) | 1u);
    EXPECT_EQ(bits_f32(b.a[3]), 1.5f);
    EXPECT_EQ(b.stack[0], kMask);
    EXPECT_EQ(round_->call().a[0], 5u);
    ASSERT_EQ(animate_->count(), 1u);
    EXPECT_EQ(animate_->call().a[1], kAnim);
    EXPECT_EQ(get16(kAnim + 0x80), 0u);
}

TEST_F(AnimSequenceTest, LastEntryEndsTheSequenceOnEveryLaterCall) {
    at(kEntryA, 0);
    EXPECT_EQ(step(), 0u);  // still playing
    animate_done_ = 1;
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(step(), 1u);
        EXPECT_EQ(get16(kAnim + 0x80), 0u);
        EXPECT_EQ(get32(kAnim + 0x7C), kEntryA);
    }
    EXPECT_EQ(bind_->count(), 0u);
}

TEST_F(AnimSequenceTest, EntryWithoutBlendSwitchesHardToTheNext) {
    entry(kEntryA, 0x01680002, 0, 0, kEntryB, 5);
    at(kEntryA, 0);
    animate_done_ = 1;
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(get32(kAnim + 0x7C), kEntryB);
    EXPECT_EQ(get16(kAnim + 0x80), 2u);
    animate_done_ = 0;
    EXPECT_EQ(step(), 0u);
    ASSERT_EQ(bind_->count(), 1u);
    EXPECT_EQ(bind_->call().a[1], 0x01680003u);
    EXPECT_EQ(bind_->call().a[2], (7u << 16) | 0x0100u);
    EXPECT_EQ(animate_->count(), 2u);
    EXPECT_EQ(get16(kAnim + 0x80), 0u);
}

// A grab's first entry loops by pointing its next word at itself: it plays
// again and again until its next word is cleared, then the sequence ends.
TEST_F(AnimSequenceTest, EntryPointingAtItselfLoopsUntilItsNextWordIsCleared) {
    entry(kEntryA, 0x01680002, 0, 0, kEntryA, 5);
    at(kEntryA, 0);
    animate_done_ = 1;
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(step(), 0u);  // ends and switches to itself (after the first call: bound again first)
        EXPECT_EQ(get32(kAnim + 0x7C), kEntryA);
        EXPECT_EQ(get16(kAnim + 0x80), 2u);
    }
    EXPECT_EQ(bind_->count(), 5u);
    put32(kEntryA + 8, 0);
    EXPECT_EQ(step(), 1u);  // bound once more, then it ends as the last entry
    EXPECT_EQ(get16(kAnim + 0x80), 0u);
    EXPECT_EQ(bind_->count(), 6u);
}

TEST_F(AnimSequenceTest, BlendsIntoTheNextAndIntoTheCurrentEntry) {
    entry(kEntryA, 0x01680002, 0, 6, kEntryB, 5);
    at(kEntryA, 0);
    animate_done_ = 1;
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(get16(kAnim + 0x80), 1u);

    EXPECT_EQ(step(2.0f, 1), 0u);  // blend not done yet
    ASSERT_EQ(blend_->count(), 1u);
    const auto& c = blend_->call();
    EXPECT_EQ(c.a[0], kList);
    EXPECT_EQ(c.a[1], kAnim);
    EXPECT_EQ(c.a[2], 0x01680003u);
    EXPECT_EQ(c.a[3], (7u << 16) | 0x0110u);
    EXPECT_EQ(bits_f32(c.stack[0]), 2.0f);
    EXPECT_EQ(c.stack[1], 6u);
    EXPECT_EQ(get32(kAnim + 0x7C), kEntryA);
    EXPECT_EQ(get16(kAnim + 0x80), 1u);
    blend_done_ = 1;
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(get32(kAnim + 0x7C), kEntryB);
    EXPECT_EQ(get16(kAnim + 0x80), 0u);

    // State 3 blends toward the current entry over the record's frames.
    at(kEntryB, 3);
    put16(kAnim + 0x82, 9);
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(blend_->call(2).a[2], 0x01680003u);
    EXPECT_EQ(blend_->call(2).stack[1], 9u);
    EXPECT_EQ(get16(kAnim + 0x80), 0u);
    EXPECT_EQ(animate_->count(), 1u);
}

TEST_F(AnimSequenceTest, FighterTakesSpeedAndMirrorFromItsRecord) {
    constexpr uint32_t kLive = 0x80250000, kOther = 0x80251000;
    put32(sym::game_state + 0xDC, kLive);
    putf(sym::combatant_a + 0x10, 0.5f);
    put32(sym::combatant_a + 0x30, 0x00600000);
    putf(sym::combatant_b + 0x10, 2.5f);
    put32(sym::combatant_b + 0x30, 0x00200000);
    auto& inner = fake(sym::common::actor_anim_step).returns(1);
    struct Case {
        uint32_t fighter, use_speed;
        float speed;
        uint32_t mirror;
    } cases[] = {
        {kLive, 0x100, 1.0f, 1},  // only the low byte of the flag counts
        {kLive, 1, 0.5f, 1},
        {kOther, 1, 2.5f, 0},
        {kOther, 0, 1.0f, 0},
    };
    size_t n = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(call(sym::common::fighter_sequence_step, {c.fighter, kList, c.use_speed}), 1u);
        ASSERT_EQ(inner.count(), ++n);
        const auto& a = inner.call(n - 1);
        EXPECT_EQ(a.a[0], c.fighter);
        EXPECT_EQ(a.a[1], kList);
        EXPECT_EQ(bits_f32(a.a[2]), c.speed) << n;
        EXPECT_EQ(a.a[3], c.mirror) << n;
    }
}

TEST_F(AnimSequenceTest, VariantWordByRowAndIndex) {
    constexpr uint32_t kRows = 0x80260000;
    for (uint32_t row = 0; row < 10; row++) {
        put32(sym::common::actor_variant_table + 4 * row, kRows + 16 * row);
        for (uint32_t w = 0; w < 3; w++) put32(kRows + 16 * row + 4 * w, 0x1000 * row + w + 1);
    }
    struct Case {
        uint8_t row;
        uint32_t index, word;
        uint8_t row_after;
    } cases[] = {{3, 2, 0x3003, 3}, {3, 5, 0x3001, 3}, {9, 0x101, 0x9002, 9}, {12, 1, 0x0002, 0}, {10, 0, 0x0001, 0}};
    for (const auto& c : cases) {
        put8(kAnim + 0x75, c.row);
        EXPECT_EQ(call(sym::common::actor_variant_word_get, {kProcess, c.index}), c.word);
        EXPECT_EQ(get8(kAnim + 0x75), c.row_after);
    }
}

}  // namespace
