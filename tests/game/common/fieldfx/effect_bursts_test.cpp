// The burst processes: what each spawns, for how many frames, and the wait
// for their effects before the process is destroyed.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using game::bits_f32;
using game::f32_bits;

class EffectBurstTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kParent = 0x80230000, kBurst = 0x80231000, kEffect = 0x80232000;
    static constexpr uint32_t kObject = 0x80233000, kModel = 0x80233100;
    static constexpr uint32_t kList = sym::process_object_list;
    static constexpr uint32_t kScales = sym::common::burst_effect_scales;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (uint32_t i = 0; i < 4; i++) putf(kScales + 4 * i, 1.5f + static_cast<float>(i));
        putf(kBurst + 0x6C, 1.0f);
        putf(kBurst + 0x70, 2.0f);
        putf(kBurst + 0x74, 3.0f);
        put32(kModel + 0x04, f32_bits(-7.0f));
        put32(kModel + 0x08, f32_bits(8.0f));
        put32(kModel + 0x0C, f32_bits(9.0f));
        put32(kObject + 0x2C, kModel);
        spawn_ = &fake(sym::common::effect_spawn).records_stack(24).returns(kEffect);
        spawn_at_ = &fake(sym::common::effect_spawn_at).records_stack(13).returns(kEffect);
        goto_ = &fake(sym::process_goto);
        create_ = &fake(sym::process_create_child).returns(kBurst);
        random_ = &fake(sym::random_below).does([this](uint8_t*, MipsContext* c) {
            c->r2 = draws_.empty() ? 0 : draws_[drawn_++ % draws_.size()];
        });
    }

    bool went_to(uint32_t handler) const { return goto_->count() > 0 && goto_->calls().back().a[1] == handler; }

    std::vector<uint32_t> draws_;
    size_t drawn_ = 0;
    testkit::Fake* spawn_ = nullptr;
    testkit::Fake* spawn_at_ = nullptr;
    testkit::Fake* goto_ = nullptr;
    testkit::Fake* create_ = nullptr;
    testkit::Fake* random_ = nullptr;
};

TEST_F(EffectBurstTest, RepeatedBurstRunsUntilItsFirstEffectsHaveSixObjects) {
    struct Case {
        std::vector<uint32_t> draws;  // random_below(3): the object count less 1
        uint32_t frames;
    };
    const Case cases[] = {{{0}, 6}, {{2}, 2}, {{1, 1, 0}, 4}, {{0, 1, 2}, 3}};
    for (const Case& c : cases) {
        draws_ = c.draws;
        drawn_ = 0;
        put8(kBurst + 0x7B, 0);
        const size_t spawned = spawn_at_->count();
        const size_t gone = goto_->count();
        uint32_t frames = 0;
        for (; frames < 10 && goto_->count() == gone; frames++) call(sym::common::burst_main, {kBurst, kList});
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(spawn_at_->count() - spawned, 2 * c.frames);
        EXPECT_TRUE(went_to(sym::common::wait_children_then_destroy));
    }
    const auto& first = spawn_at_->call(0);
    EXPECT_EQ(first.a[0], kBurst);
    EXPECT_EQ(first.a[1], 20u);
    EXPECT_EQ(bits_f32(first.a[2]), 1.0f);
    EXPECT_EQ(bits_f32(first.a[3]), 2.0f);
    const std::vector<uint32_t> tail = {f32_bits(3.0f), 255, 255, 255, 255, 64, 64, 64, 0, 1, 24, f32_bits(2.5f), 1};
    EXPECT_EQ(first.stack, tail);
    const auto& core = spawn_at_->call(1);
    EXPECT_EQ(core.a[1], 21u);
    EXPECT_EQ(core.stack[9], 1u);
    EXPECT_EQ(bits_f32(core.stack[11]), 3.5f);
    EXPECT_EQ(random_->call().a[0], 3u);
}

TEST_F(EffectBurstTest, DirectedBurstTurnsBothEffectsToItsHeading) {
    putf(kBurst + 0x7C, 0.0f);
    putf(kBurst + 0x80, 0.0f);
    putf(kBurst + 0x84, 1.0f);
    put16(kBurst + 0x4E, 9);
    auto& heading = fake(sym::angle_atan2).returns(0x1234);
    call(sym::common::directed_burst_init, {kBurst, kList});
    ASSERT_EQ(heading.count(), 1u);
    EXPECT_EQ(heading.call().f12, 0.0f);
    EXPECT_EQ(heading.call().f14, 1.0f);
    EXPECT_EQ(get16(kBurst + 0x88), 0x1234);
    EXPECT_EQ(get16(kBurst + 0x4E), 0);
    EXPECT_EQ(get16(kEffect + 0x98), 0x1234);
    ASSERT_EQ(spawn_->count(), 2u);

    const auto& sparks = spawn_->call(0);
    EXPECT_EQ(sparks.a[1], 24u);
    std::vector<uint32_t> want = {f32_bits(3.0f), 255, 255, 255, 192, 64, 64, 64, 64, 0, 0, 0, 0, 0, 0, 0, 0, 7, 24};
    for (int i = 0; i < 3; i++) want.push_back(f32_bits(1.5f));
    want.push_back(f32_bits(5.0f));
    want.push_back(1);
    EXPECT_EQ(sparks.stack, want);
    const auto& flash = spawn_->call(1);
    EXPECT_EQ(flash.a[1], 23u);
    want = {f32_bits(3.0f), 255, 255, 0, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0x34, 1, 10};
    for (int i = 0; i < 3; i++) want.push_back(f32_bits(0.15625f));
    want.push_back(f32_bits(0.0f));
    want.push_back(4);
    EXPECT_EQ(flash.stack, want);
    EXPECT_TRUE(went_to(sym::common::wait_children_then_destroy));
}

TEST_F(EffectBurstTest, DirectedBurstWritesNoHeadingThroughAFailedSpawn) {
    spawn_->returns(0);
    fake(sym::angle_atan2).returns(0x0800);
    const auto before = snapshot();
    call(sym::common::directed_burst_init, {kBurst, kList});
    expect_only_changed(before, {{kBurst, kBurst + 0x100}});
    EXPECT_EQ(get16(kBurst + 0x88), 0x0800);
    EXPECT_TRUE(went_to(sym::common::wait_children_then_destroy));
}

TEST_F(EffectBurstTest, SingleBurstSpawnsAtItsParentsModelOnce) {
    put32(kBurst + 0x0C, kParent);
    put32(kParent + 0x24, kObject);
    draws_ = {1};
    call(sym::common::burst_once_main, {kBurst, kList});
    ASSERT_EQ(spawn_at_->count(), 1u);
    const auto& c = spawn_at_->call();
    EXPECT_EQ(c.a[1], 22u);
    EXPECT_EQ(bits_f32(c.a[2]), -7.0f);
    EXPECT_EQ(bits_f32(c.a[3]), 8.0f);
    const std::vector<uint32_t> tail = {f32_bits(9.0f), 255, 255, 255, 255, 64, 64, 64, 0, 2, 24, f32_bits(4.5f), 1};
    EXPECT_EQ(c.stack, tail);
    EXPECT_EQ(random_->call().a[0], 2u);
    EXPECT_TRUE(went_to(sym::common::wait_children_then_destroy));
}

TEST_F(EffectBurstTest, TheWaitEndsOnceEveryEffectHasEndedOrWasAskedTo) {
    struct Case {
        uint16_t ended, spawned;
        bool done;
    };
    const Case cases[] = {{0, 0, true}, {1, 2, false}, {2, 2, true}, {0x8000, 5, true}, {3, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ended << " of " << c.spawned);
        put16(kBurst + 0x4C, c.ended);
        put16(kBurst + 0x4E, c.spawned);
        const size_t before = goto_->count();
        call(sym::common::wait_children_then_destroy, {kBurst, kList});
        ASSERT_EQ(goto_->count() - before, c.done ? 1u : 0u);
        if (c.done) {
            EXPECT_EQ(goto_->calls().back().a[0], kBurst);
            EXPECT_EQ(goto_->calls().back().a[1], sym::common::func_801CD208_1097D58);
        }
    }
}

TEST_F(EffectBurstTest, SpawnersMakeTheirChildrenFromTheirDescriptors) {
    put32(kList, kObject);
    put8(kBurst + 0x7B, 9);
    put8(kBurst + 0x7A, 9);
    EXPECT_EQ(call(sym::common::burst_spawn_at_object, {kParent, kList}), kBurst);
    EXPECT_EQ(create_->call(0).a[0], kParent);
    EXPECT_EQ(create_->call(0).a[1], sym::common::burst_descriptor);
    EXPECT_EQ(getf(kBurst + 0x6C), -7.0f);
    EXPECT_EQ(getf(kBurst + 0x70), 8.0f);
    EXPECT_EQ(getf(kBurst + 0x74), 9.0f);
    EXPECT_EQ(get_bytes(kBurst + 0x78, 4), (std::vector<uint8_t>{1, 0, 0, 0}));

    EXPECT_EQ(call(sym::common::burst_once_spawn, {kParent}), kBurst);
    EXPECT_EQ(create_->call(1).a[1], sym::common::burst_once_descriptor);

    create_->returns(0);
    const auto before = snapshot();
    EXPECT_EQ(call(sym::common::burst_spawn_at_object, {kParent, kList}), 0u);
    EXPECT_EQ(call(sym::common::burst_once_spawn, {kParent}), 0u);
    expect_only_changed(before, {});
}

}  // namespace
