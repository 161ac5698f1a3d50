// The guard chain: the guard level from the held C buttons (first match
// wins), kind 285's refusal, the raise that blends into the level's pose
// (swapped in the mirrored stance) and the hold that plays it out; and the
// ways out of both: a fall, the battle flow's phases and its hand-over.
#include <gtest/gtest.h>

#include <cstdint>

#include "defence_fixture.h"

namespace {

using namespace defence_test;

inline constexpr uint8_t kPoses[] = {21, 22, 23, 24};  // kind-list entries of levels 0..3
inline constexpr uint32_t kGuardByte = A + cb::kFlags + 2;

class GuardTest : public DefenceFixture {
protected:
    void SetUp() override {
        DefenceFixture::SetUp();
        for (uint32_t i = 0; i < 4; i++) put8(sym::battle_core::guard_poses + i, kPoses[i]);
        rewind = &fake(sym::model_blend_reset);
        fall = &fake(sym::battle::battle_fighter_fall);
        resume = &fake(sym::battle::battle_fighter_end_pose);
        handover = &fake(sym::battle::battle_fighter_link_join);
    }
    void held(uint16_t buttons) { put16(kPad + 0x02, buttons); }
    void level(uint32_t l) { put8(kGuardByte, static_cast<uint8_t>((get8(kGuardByte) & 0xF3) | (l << 2))); }
    void hand_over_code(uint32_t code) {
        put8(A + cb::kFlags + 1, static_cast<uint8_t>((get8(A + 0x31) & 0xF8) | code));
    }

    testkit::Fake *rewind, *fall, *resume, *handover;
};

TEST_F(GuardTest, LevelFromTheHeldCButtons) {
    struct Case {
        uint16_t held;
        uint32_t level;
    };
    const Case cases[] = {
        {0x0001 | 0x0008, 0},                                         // C-right with C-up: C-right is tested first
        {0x0008 | 0x0004, 1},                                         // C-up with C-down
        {0x0001 | 0x0004, 0}, {0x0004, 2}, {0x0000, 3}, {0x8002, 3},  // other buttons choose nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        held(c.held);
        put8(kGuardByte, 0xA1 | 0x0C);  // other bits of the byte stay
        put8(A + cb::kGestureState, 3);
        put8(A + cb::kContactState, 2);
        put8(A + cb::kContactActive, 1);
        putf(A + cb::kActionFactor, 0.5f);
        run_handler(sym::battle_core::guard_begin);
        EXPECT_EQ(get8(kGuardByte), 0xA1 | (c.level << 2));
        EXPECT_EQ(get8(A + cb::kGestureState), 0);
        EXPECT_EQ(get8(A + cb::kContactState), 0);
        EXPECT_EQ(get8(A + cb::kContactActive), 0);
        EXPECT_EQ(getf(A + cb::kActionFactor), 1.0f);
        EXPECT_EQ(rewind->calls().back().a[0], kList);
        EXPECT_EQ(rewind->calls().back().a[1], kNode);
        EXPECT_EQ(sent_to(), sym::battle_core::guard_raise);
    }
    EXPECT_EQ(clear_mark->count(), std::size(cases));
}

TEST_F(GuardTest, Kind285ReturnsToTheBattleFlowAtOnce) {
    put16(kFighter + 0x36, 285);
    held(0x0004);
    put8(kGuardByte, 0xFD);
    put8(A + cb::kGestureState, 3);
    const auto before = watch();
    run_handler(sym::battle_core::guard_begin);
    expect_only_changed(before, {{A + cb::kFlags, A + cb::kFlags + 4}});
    EXPECT_EQ(get8(kGuardByte), 0x12);  // guard state 2, level and pair activity 0
    EXPECT_EQ(sent_to(), sym::battle::battle_fighter_stand);
    EXPECT_EQ(clear_mark->count(), 0u);
    EXPECT_EQ(rewind->count(), 0u);
}

TEST_F(GuardTest, RaiseBlendsIntoThePoseOfTheLevel) {
    struct Case {
        uint32_t level;
        bool mirrored;
        uint8_t entry;
    };
    const Case cases[] = {
        {0, false, kPoses[0]}, {1, false, kPoses[1]}, {2, false, kPoses[2]}, {3, false, kPoses[3]},
        {0, true, kPoses[1]},  {1, true, kPoses[0]},  {2, true, kPoses[3]},  {3, true, kPoses[2]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.mirrored);
        mirrored(c.mirrored);
        put8(kGuardByte, 0xC2);
        level(c.level);
        put8(A + cb::kBodyContactCode, 4);
        run_handler(sym::battle_core::guard_raise);
        EXPECT_EQ(get8(kGuardByte), 0x21 | (c.level << 2));  // pair activity 1, guard state 1
        EXPECT_EQ(role_request->calls().back().a[2], c.entry);
        const auto& blend = animate_ex->calls().back();
        EXPECT_EQ(blend.a[0], kList);
        EXPECT_EQ(blend.a[1], kNode);
        EXPECT_EQ(blend.a[2], kRoleBlock + c.entry);
        EXPECT_EQ(blend.a[3], kBlockWord1);
        EXPECT_EQ(blend.stack[0], kBlockWord2);
        EXPECT_EQ(blend.stack[1], 3u);
        EXPECT_EQ(get8(A + cb::kBodyContactCode), 0);
    }
    EXPECT_EQ(turn->count(), std::size(cases));
    EXPECT_EQ(go->count(), 0u);

    animate_ex->returns(1);
    run_handler(sym::battle_core::guard_raise);
    EXPECT_EQ(sent_to(), sym::battle_core::guard_hold);
}

TEST_F(GuardTest, HoldPlaysThePoseOutAndLowersTheGuard) {
    put8(kGuardByte, 0x21 | 0x08);
    put8(A + cb::kBodyContactCode, 4);
    run_handler(sym::battle_core::guard_hold);
    EXPECT_EQ(get8(kGuardByte), 0x29);
    EXPECT_EQ(get8(A + cb::kBodyContactCode), 0);
    EXPECT_EQ(go->count(), 0u);

    animate->returns(1);
    run_handler(sym::battle_core::guard_hold);
    EXPECT_EQ(get8(kGuardByte), 0x09);  // pair activity cleared, level and state kept
    EXPECT_EQ(sent_to(), sym::battle::battle_fighter_stand);
    EXPECT_EQ(turn->count(), 2u);
}

TEST_F(GuardTest, WaysOutOfTheChain) {
    enum Out { kFall, kResume, kHandOver, kStay };
    struct Case {
        int16_t hp;
        uint8_t fall_code, phase, hand_over;
        Out out;
    };
    const Case cases[] = {
        {0, 0, 5, 0, kFall},      {100, 1, 5, 0, kFall},     {100, 2, 15, 5, kFall},  // a fall goes first
        {100, 0, 10, 5, kResume}, {100, 0, 14, 0, kResume},  {100, 0, 16, 0, kResume},
        {100, 0, 15, 5, kStay},   {100, 0, 5, 5, kHandOver}, {100, 0, 9, 5, kHandOver},
    };
    for (uint32_t handler : {sym::battle_core::guard_raise, sym::battle_core::guard_hold}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << handler << std::dec << " " << c.hp << " " << int(c.fall_code)
                                            << " " << int(c.phase) << " " << int(c.hand_over));
            TearDown();
            SetUp();
            put16(A + cb::kHp, static_cast<uint16_t>(c.hp));
            put8(A + cb::kFlags, static_cast<uint8_t>(c.fall_code << 5));
            put8(sym::battle_phase, c.phase);
            hand_over_code(c.hand_over);
            put8(kGuardByte, 0x04);
            put8(A + cb::kBodyContactCode, 4);
            run_handler(handler);
            EXPECT_EQ(fall->count(), c.out == kFall ? 1u : 0u);
            EXPECT_EQ(resume->count(), c.out == kResume ? 1u : 0u);
            EXPECT_EQ(handover->count(), c.out == kHandOver ? 1u : 0u);
            if (c.out == kFall) {
                EXPECT_EQ(fall->call().a[1], kList);
            }
            if (c.out == kResume) {
                EXPECT_EQ(resume->call().a[1], kList);
            }
            if (c.out == kHandOver) {
                EXPECT_EQ(handover->call().a[0], kFighter);
            }
            // None of them raises, plays or lowers the guard.
            EXPECT_EQ(get8(kGuardByte), 0x04);
            EXPECT_EQ(get8(A + cb::kBodyContactCode), 4);
            EXPECT_EQ(animate->count() + animate_ex->count() + go->count(), 0u);
            // The hold turns to the axis before the hand-over test.
            const bool turned = handler == sym::battle_core::guard_hold && c.out == kHandOver;
            EXPECT_EQ(turn->count(), turned ? 1u : 0u);
        }
    }
}

}  // namespace
