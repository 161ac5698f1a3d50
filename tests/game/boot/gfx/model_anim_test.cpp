// Model animation drivers and their flag routines.
#include <gtest/gtest.h>

#include "gfx_fixture.h"

namespace {

using namespace game::boot;
using game::call;
using game::GuestCall;
using gfx_test::GfxTest;

constexpr uint32_t kList = 0x80390000;
constexpr uint32_t kAnimRec = 0x80391000;

class ModelAnimTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        for (uint32_t i = 0; i < 4; i++) put32(kList + 4 * i, object(i, 6, 5, 1));
        put16(kAnimRec + 0x0C, 4);
        putf(kAnimRec + 0x44, 1.5f);
        putf(kAnimRec + 0x48, 2.5f);
        putf(kAnimRec + 0x4C, 3.5f);
        collect_ = &fake(sym::anim_states_collect).returns(1);
        step_ = &fake(sym::anim_state_step).returns(7);
        root_ = &fake(sym::model_root_motion);
        fake(sym::anim_state_pose).returns(4);
        fake(sym::anim_states_single).returns(1);
        blend_part_ = &fake(sym::part_pose_blend).records_stack(5);
        blend_root_ = &fake(sym::model_root_blend);
    }
    uint32_t model(uint32_t i) const { return get32(get32(kList + 4 * i) + 0x2C); }
    // model_animate_blend(list, rec, key (3 words), frames, mask)
    uint32_t blend(uint32_t frames, uint32_t mask) {
        GuestCall c(rdram(), ctx());
        c.a(0, kList)
            .a(1, kAnimRec)
            .a(2, 0x00010002)
            .a(3, 0x00050000)
            .stack(4, 0x3F800000)
            .stack(5, frames)
            .stack(6, mask);
        return c.call(sym::model_animate_blend).v0();
    }
    testkit::Fake *collect_, *step_, *root_, *blend_part_, *blend_root_;
};

TEST_F(ModelAnimTest, AnimateStepsEachKeyAndPublishesThePosition) {
    collect_->returns(2);
    args({kList, kAnimRec});
    run_at(sym::model_animate);
    EXPECT_EQ(v0(), 7u);
    EXPECT_EQ(step_->count(), 2u);
    EXPECT_EQ(step_->call(1).a[0], 1u);
    EXPECT_EQ(root_->count(), 1u);
    EXPECT_EQ(getf(sym::game_state + 0x438), 1.5f);
    EXPECT_EQ(getf(sym::game_state + 0x440), 3.5f);
}

TEST_F(ModelAnimTest, MaskWithoutBitZeroSkipsRootMotion) {
    auto& masked = fake(sym::anim_states_collect_masked).returns(1);
    args({kList, kAnimRec, 0x6});
    run_at(sym::model_animate_masked);
    EXPECT_EQ(masked.count(), 1u);
    EXPECT_EQ(root_->count(), 0u);
    EXPECT_EQ(get32(sym::game_state + 0x438), 0u);
    masked.returns(0);
    args({kList, kAnimRec, 0x1});
    run_at(sym::model_animate_masked);
    EXPECT_EQ(v0(), 0u);
}

TEST_F(ModelAnimTest, ZeroFramesCompletesAtOnceWithWeightZero) {
    EXPECT_EQ(blend(0, 0xFFFFFF), 1u);
    ASSERT_GE(blend_part_->count(), 1u);
    EXPECT_EQ(blend_part_->call().stack[1], 0u);  // weight 0.0
    EXPECT_EQ(get8(kAnimRec + 0x76), 1u);
}

TEST_F(ModelAnimTest, ThreeFrameFadeWeights) {
    std::vector<float> weights;
    std::vector<uint32_t> results;
    for (int i = 0; i < 3; i++) {
        results.push_back(blend(3, 0xFFFFFF));
        uint32_t w = blend_part_->calls().back().stack[1];
        float f;
        std::memcpy(&f, &w, 4);
        weights.push_back(f);
    }
    EXPECT_EQ(weights, (std::vector<float>{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(results, (std::vector<uint32_t>{0, 0, 1}));
    // Parts 1 .. 3 blended each call with their pose slots 0 .. 2.
    EXPECT_EQ(blend_part_->count(), 9u);
    EXPECT_EQ(blend_part_->call(2).stack[2], 2u);
}

// A mask without bit 0: the first selected part counts the fade, only the
// selected parts blend, and no root motion or position is applied.
TEST_F(ModelAnimTest, PartMaskSelectsTheCountingAndBlendedParts) {
    EXPECT_EQ(blend(3, 0x4), 0u);  // bit 2: part 3
    ASSERT_EQ(blend_part_->count(), 1u);
    const auto& c = blend_part_->call();
    EXPECT_EQ(c.a[0], get32(kList + 4 * 3));
    EXPECT_EQ(c.a[1], 0x00010002u);  // the new request, by value
    EXPECT_EQ(c.a[2], 0x00050000u);
    EXPECT_EQ(c.a[3], 0x3F800000u);
    EXPECT_EQ(c.stack[0], 3u);           // blend frames
    EXPECT_EQ(c.stack[1], 0x3E800000u);  // weight 0.25
    EXPECT_EQ(c.stack[2], 2u);           // pose slot of part 3
    EXPECT_EQ(c.stack[3], 0u);           // not done
    EXPECT_EQ(c.stack[4], 1u);           // the counter after this frame
    EXPECT_EQ(getf(model(3) + 0x50), 1.0f);
    EXPECT_EQ(getf(model(1) + 0x50), 0.0f);
    EXPECT_EQ(blend_root_->count(), 0u);
    EXPECT_EQ(get32(sym::game_state + 0x438), 0u);
    EXPECT_EQ(get8(kAnimRec + 0x76), 0u);
}

// A mask whose only parts lie beyond the parts the fetch covered selects no
// counting part: the call ends as with mask 0, and the list's stale entries
// past the model are neither read as models nor written.
TEST_F(ModelAnimTest, MaskBeyondTheCoveredPartsCountsNothing) {
    const uint32_t stale = object(5, 6, 5, 1);
    put32(kList + 4 * 5, stale);
    const uint32_t stale_model = get32(stale + 0x2C);
    blend(3, 0);
    const std::vector<uint32_t> mask_zero_calls = call_log();
    const testkit::Snapshot before = snapshot();
    EXPECT_EQ(blend(3, 0x10), 0u);  // bit 4: part 5, with parts 1 .. 3 covered
    EXPECT_EQ(std::vector<uint32_t>(call_log().begin() + mask_zero_calls.size(), call_log().end()), mask_zero_calls);
    EXPECT_EQ(getf(stale_model + 0x50), 0.0f);
    expect_only_changed(before, {});
}

TEST_F(ModelAnimTest, FrozenCounterDoesNotEndTheFade) {
    put16(model(1) + 0x62, 1);
    for (int i = 0; i < 5; i++) EXPECT_EQ(blend(3, 0xFFFFFF), 0u);
    EXPECT_EQ(getf(model(1) + 0x50), 0.0f);
}

TEST_F(ModelAnimTest, BlendResetClearsCountersAndMarksDone) {
    for (uint32_t i = 0; i < 4; i++) putf(model(i) + 0x50, 2.0f);
    args({kList, kAnimRec});
    run_at(sym::model_blend_reset);
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(getf(model(i) + 0x50), 0.0f);
    EXPECT_EQ(get8(kAnimRec + 0x76), 1u);
}

TEST_F(ModelAnimTest, FlagRoutinesChangeTheWordAndTheTree) {
    auto& tree = fake(sym::object_tree_model_flags);
    const uint32_t f = 0x80392000;
    struct Case {
        uint32_t routine;
        uint16_t before, after;
        int result;  // -1: no result
        size_t tree_calls;
    } cases[] = {
        {sym::model_flags_clear_0300, 0x0100, 0x0000, 1, 1}, {sym::model_flags_clear_0300, 0x0400, 0x0400, 0, 0},
        {sym::model_flags_set_0100, 0x0200, 0x0100, -1, 2},  {sym::model_flags_set_0100, 0x0100, 0x0100, -1, 0},
        {sym::model_flags_set_0002, 0x0000, 0x0002, -1, 2},  {sym::model_flags_clear_0002, 0x0002, 0x0000, 1, 1},
        {sym::model_flags_set_0001, 0x0000, 0x0001, -1, 1},  {sym::model_flags_clear_0001, 0x0000, 0x0000, 0, 0},
    };
    for (const auto& c : cases) {
        put16(f, c.before);
        const size_t before = tree.count();
        ctx()->r2 = 0x55;
        args({get32(kList), f});
        run_at(c.routine);
        EXPECT_EQ(get16(f), c.after) << std::hex << c.routine;
        if (c.result >= 0) EXPECT_EQ(v0(), static_cast<uint32_t>(c.result)) << std::hex << c.routine;
        EXPECT_EQ(tree.count() - before, c.tree_calls) << std::hex << c.routine;
    }
    // The tree gets the same change without the root's siblings: clear first, then set.
    put16(f, 0x0200);
    const size_t before = tree.count();
    args({get32(kList), f});
    run_at(sym::model_flags_set_0100);
    ASSERT_EQ(tree.count() - before, 2u);
    const auto& clear = tree.call(before);
    const auto& set = tree.call(before + 1);
    EXPECT_EQ((std::vector<uint32_t>{clear.a[0], clear.a[1], clear.a[2], clear.a[3]}),
              (std::vector<uint32_t>{get32(kList), 0x0200, 2, 0}));
    EXPECT_EQ((std::vector<uint32_t>{set.a[0], set.a[1], set.a[2], set.a[3]}),
              (std::vector<uint32_t>{get32(kList), 0x0100, 1, 0}));
}

TEST_F(ModelAnimTest, FrameCountScaleIsTheIdentity) {
    for (uint32_t v : {0u, 1u, 29u, 0x7FFFu, 0xFFFFu}) {
        args({v});
        run_at(sym::frame_count_scale);
        EXPECT_EQ(v0(), v);
    }
}

}  // namespace
