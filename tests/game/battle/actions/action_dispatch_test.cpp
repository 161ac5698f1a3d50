// Action dispatch and joint actions: the wait for the released link, the
// saved state restored in phase 5, the handler of each action state, the
// versus mode's C-right specials, and the joint action that parks the other
// fighter until no window is shown.
#include <gtest/gtest.h>

#include <map>

#include "battle/actors/battle_actor.h"
#include "battle/control/battle_control.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace actor = game::battle::actor;
namespace control = game::battle::control;
namespace cr = game::combatant;

constexpr uint32_t kProcess = 0x80300000, kNode = 0x80301000, kList = 0x80302000, kInput = 0x80303000;
constexpr uint32_t kOther = 0x80310000;
constexpr uint32_t kSavedHandler = 0x80234560;
constexpr uint32_t kOwn = sym::combatant_a, kOtherRecord = sym::combatant_b;

class ActionDispatchTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(cr::kLivePtr, kProcess);
        put32(cr::kOpponentFighterPtr, kOther);
        put32(kProcess + actor::kNode, kNode);
        put32(kProcess + actor::kInputRecord, kInput);
        put8(sym::battle_phase, control::kPhaseLinkRunning);
        put32(kOwn + cr::kFlags, cr::kFlagLinkRunning);
        put32(kOwn + cr::kSavedHandler, kSavedHandler);
        goto_ = &fake(sym::process_goto);
        for (uint32_t fn :
             {sym::battle_core::fighter_parts_clear_mark, sym::battle_core::fighter_attack_end,
              sym::battle_core::func_80367914_13225E4, sym::battle_core::fighter_grab_begin,
              sym::battle_core::fighter_reaction_start, sym::battle_core::fighter_grab_start,
              sym::battle_core::fighter_evade_start, sym::battle_core::fighter_start_down,
              sym::battle_core::battle_core_state19_action, sym::battle_core::energy_strike_begin,
              sym::battle_core::func_80359560_1314230, sym::model_flags_clear_0300, sym::model_flags_clear_0001})
            fakes_[fn] = &fake(fn);
    }
    // A fresh guest memory and fakes for the next case of a table.
    void fresh() {
        TearDown();
        SetUp();
    }
    void dispatch() { call(sym::battle::func_802208B0_10EA7D0, {kProcess, kList}); }
    // The one routine the frame went to: a battle-core handler or the next main handler.
    uint32_t target() const {
        uint32_t found = 0;
        for (const auto& [fn, f] : fakes_) {
            if (fn == sym::battle_core::fighter_parts_clear_mark || fn == sym::model_flags_clear_0300 ||
                fn == sym::model_flags_clear_0001 || f->count() == 0)
                continue;
            EXPECT_EQ(found, 0u) << "two handlers";
            EXPECT_EQ(f->call().a[0], kProcess);
            EXPECT_EQ(f->call().a[1], kList);
            found = fn;
        }
        if (goto_->count() != 0) {
            EXPECT_EQ(found, 0u) << "a handler and a goto";
            EXPECT_EQ(goto_->call().a[0], kProcess);
            found = goto_->call().a[1];
        }
        return found;
    }
    testkit::Fake* goto_ = nullptr;
    std::map<uint32_t, testkit::Fake*> fakes_;
};

TEST_F(ActionDispatchTest, WaitsForTheReleasedLinkAndRestoresTheSavedStateInPhase5) {
    put32(kOwn + cr::kFlags, cr::kFlagLinkRunning | (1u << cr::kFlagLinkCodeShift));
    dispatch();
    put32(kOwn + cr::kFlags, 0);
    dispatch();
    put8(sym::battle_phase, control::kPhasePaused);
    put32(kOwn + cr::kFlags, cr::kFlagLinkRunning);
    dispatch();
    EXPECT_EQ(target(), 0u);

    put8(sym::battle_phase, control::kPhaseFighting);
    put32(kOwn + cr::kFlags, 0);
    put32(kOwn + cr::kFlagsAtLink, 0xFFFFFFFFu);
    put32(kOwn + cr::kFlags2AtLink, 0x12345678u);
    dispatch();
    EXPECT_EQ(get32(kOwn + cr::kFlags), 0xFFFFFFFFu & ~(0x00070000u | 0x00800000u | 0x80000000u));
    EXPECT_EQ(get32(kOwn + cr::kFlags2), 0x12345678u);
    EXPECT_EQ(target(), kSavedHandler);
}

TEST_F(ActionDispatchTest, StartClearsTheActionMarksAndPreparesAContact) {
    put32(kOwn + cr::kFlags, cr::kFlagLinkRunning | cr::kFlagHoldMask | (3u << cr::kFlagEffectStanceShift) |
                                 cr::kFlagOpening | cr::kFlagSpecialStanceMask);
    for (uint32_t off : {0x328u, 0x394u, 0x2F1u, 0x2FAu, 0x2F8u}) put8(kOwn + off, 9);
    put16(kOwn + cr::kFaceOffOrStaminaLossPercent, 40);
    put8(kOwn + cr::kContactActive, 1);
    put8(kOwn + cr::kSpecialStance, 5);
    put8(kOwn + cr::kActionState, 8);
    dispatch();
    for (uint32_t off : {0x328u, 0x394u, 0x2F1u, 0x2FAu, 0x2F8u}) EXPECT_EQ(get8(kOwn + off), 0u) << off;
    EXPECT_EQ(get8(kOwn + cr::kContactActive), 0u);
    EXPECT_EQ(getf(kOwn + 0x2EC), 1.0f);
    EXPECT_EQ(fakes_[sym::battle_core::fighter_parts_clear_mark]->count(), 1u);
    EXPECT_EQ(get16(kOwn + cr::kFaceOffOrStaminaLossPercent), 0u);
    EXPECT_EQ(get32(kOwn + cr::kFlags), cr::kFlagLinkRunning);  // hold, opening and special bits gone
    EXPECT_EQ(get8(kOwn + cr::kSpecialStance), 0u);
    EXPECT_EQ(target(), sym::battle_core::fighter_grab_start);
}

TEST_F(ActionDispatchTest, HandlerOfEachActionState) {
    struct Case {
        uint8_t state, move;
        bool end_pose, both_bit31;
        uint8_t other_state;
        uint32_t target;
    };
    const uint32_t finish = sym::battle::battle_fighter_finish_animation;
    const Case cases[] = {
        {0, 0, false, false, 0, sym::battle_core::fighter_attack_end},
        {3, 0, false, false, 0, sym::battle_core::fighter_attack_end},
        {10, 0, false, false, 0, sym::battle_core::fighter_attack_end},
        {2, 0, false, true, 0, sym::battle_core::func_80367914_13225E4},
        {2, 0, false, false, 0, sym::battle_core::fighter_grab_begin},
        {4, 0, false, false, 0, sym::battle_core::fighter_reaction_start},
        {7, 0, false, false, 0, sym::battle_core::fighter_reaction_start},
        {11, 0, false, false, 0, sym::battle::battle_fighter_joint_start},
        {12, 20, false, false, 0, sym::battle::battle_fighter_core_action},
        {12, 29, false, false, 0, sym::battle::battle_fighter_core_action},
        {12, 30, false, false, 0, sym::battle::battle_fighter_joint_start},
        {12, 19, false, false, 0, sym::battle::battle_fighter_joint_start},
        {14, 0, true, false, 19, sym::battle_core::fighter_evade_start},
        {14, 0, true, false, 3, sym::battle_core::fighter_start_down},
        {14, 0, false, false, 12, finish},
        {15, 0, true, false, 0, sym::battle_core::fighter_start_down},
        {15, 0, false, false, 0, finish},
        {13, 0, true, false, 0, finish},
        {17, 0, false, false, 0, finish},
        {16, 0, true, false, 0, sym::battle_core::fighter_start_down},
        {18, 0, false, false, 0, finish},
        {20, 0, true, false, 0, sym::battle_core::fighter_start_down},
        {200, 0, false, false, 0, finish},
        {19, 0, false, false, 0, sym::battle_core::battle_core_state19_action},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << +c.state << " move " << +c.move);
        fresh();
        put8(kOwn + cr::kActionState, c.state);
        put8(kOwn + cr::kMoveIndex, c.move);
        put8(kOtherRecord + cr::kActionState, c.other_state);
        put32(kOwn + cr::kFlags, cr::kFlagLinkRunning | (c.end_pose ? 1u << cr::kFlagEndPoseShift : 0));
        put32(kOwn + cr::kFlags2, c.both_bit31 ? cr::kFlagBit31 : 0);
        put32(kOtherRecord + cr::kFlags2, cr::kFlagBit31);
        dispatch();
        EXPECT_EQ(target(), c.target);
        if (c.target == finish) {
            EXPECT_EQ(fakes_[sym::model_flags_clear_0300]->call().a[1], kNode + actor::kNodeFlags);
            EXPECT_EQ(fakes_[sym::model_flags_clear_0001]->count(), 1u);
        }
    }
}

TEST_F(ActionDispatchTest, StateFifteenAgainstAJointActionClearsTheExchange) {
    put8(kOwn + cr::kActionState, 15);
    put8(kOtherRecord + cr::kActionState, 12);
    put8(kOwn + cr::kExchangeMark, 4);
    put32(kOwn + cr::kFlags, cr::kFlagLinkRunning | cr::kFlagBit31 | (2u << cr::kFlagEndPoseShift));
    dispatch();
    EXPECT_EQ(target(), sym::battle_core::fighter_start_down);
    EXPECT_EQ(get8(kOwn + cr::kExchangeMark), 0u);
    EXPECT_EQ(get32(kOwn + cr::kFlags), 2u << cr::kFlagEndPoseShift);
    // A plain state 2 sets bit 24 again before the R action.
    fresh();
    put8(kOwn + cr::kActionState, 2);
    dispatch();
    EXPECT_NE(get32(kOwn + cr::kFlags) & cr::kFlagLinkRunning, 0u);
}

TEST_F(ActionDispatchTest, CRightSpecialsOfTheVersusMode) {
    struct Case {
        uint16_t mode, kind, held;
        uint8_t state, move;
        int16_t power, stamina;
        uint8_t new_state, new_move;
        uint16_t power_loss, stamina_loss;
    };
    const Case cases[] = {
        {10, 0x56, 1, 0, 9, 150, 30, 19, 7, 150, 30},   {10, 0x146, 1, 0, 9, 150, 30, 19, 7, 150, 30},
        {10, 0xF0, 1, 0, 9, 150, 30, 19, 6, 150, 30},   {10, 0xFA, 1, 0, 9, 150, 30, 19, 5, 150, 30},
        {10, 0xFA, 1, 0, 9, 149, 30, 0, 9, 0, 0},       {10, 0xFA, 1, 0, 9, 150, 29, 0, 9, 0, 0},
        {11, 0xFA, 1, 0, 9, 150, 30, 0, 9, 0, 0},       {10, 0xFA, 0, 0, 9, 150, 30, 0, 9, 0, 0},
        {10, 0x54, 1, 0, 9, 150, 30, 0, 9, 0, 0},       {10, 0x54, 1, 1, 9, 200, 10, 19, 2, 200, 10},
        {10, 0xFC, 1, 1, 9, 200, 10, 19, 3, 200, 10},   {10, 0xFA, 1, 1, 9, 200, 10, 19, 0, 200, 10},
        {10, 0xF4, 1, 1, 9, 200, 10, 19, 1, 200, 10},   {10, 0x11E, 1, 1, 27, 200, 10, 19, 4, 200, 10},
        {10, 0x11E, 1, 1, 26, 200, 10, 19, 3, 200, 10}, {10, 0x11E, 1, 1, 25, 200, 10, 19, 2, 200, 10},
        {10, 0x148, 1, 1, 19, 200, 10, 19, 2, 200, 10}, {10, 0x148, 1, 1, 10, 200, 10, 19, 0xFE, 200, 10},
        {10, 0xF6, 1, 1, 9, 199, 10, 1, 9, 0, 0},       {10, 0x56, 1, 1, 9, 200, 10, 1, 9, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " state " << +c.state << " move " << +c.move);
        fresh();
        put16(control::kGameMode, c.mode);
        put16(kProcess + actor::kFighterKind, c.kind);
        put16(kInput + actor::kInputHeld, c.held);
        put8(kOwn + cr::kActionState, c.state);
        put8(kOwn + cr::kMoveIndex, c.move);
        put16(kOwn + cr::kPower, c.power);
        put16(kOwn + cr::kStamina, c.stamina);
        dispatch();
        EXPECT_EQ(get8(kOwn + cr::kActionState), c.new_state);
        EXPECT_EQ(get8(kOwn + cr::kMoveIndex), c.new_move);
        EXPECT_EQ(get16(kOwn + cr::kPendingPowerLoss), c.power_loss);
        EXPECT_EQ(get16(kOwn + cr::kPendingStaminaLoss), c.stamina_loss);
        if (c.new_state == 19) EXPECT_EQ(target(), sym::battle_core::battle_core_state19_action);
    }
}

TEST_F(ActionDispatchTest, SpecialModeBitsOfModel148) {
    struct Case {
        uint16_t model;
        uint8_t stance, bits, state;
        uint8_t new_stance, new_bits;
    };
    for (const Case& c : {Case{0x148, 5, 1, 19, 5, 2}, Case{0x148, 5, 3, 11, 5, 2}, Case{0x148, 5, 0, 20, 0, 0},
                          Case{0x148, 4, 1, 19, 0, 0}, Case{0x148, 5, 1, 0, 0, 0}, Case{0x11D, 5, 1, 0, 5, 1},
                          Case{0x100, 5, 1, 19, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.model << " " << +c.stance << " " << +c.bits << " " << +c.state);
        fresh();
        put16(kNode + 0x0E, c.model);
        put8(kOwn + cr::kSpecialStance, c.stance);
        put8(kOwn + cr::kActionState, c.state);
        put32(kOwn + cr::kFlags, cr::kFlagLinkRunning | (uint32_t{c.bits} << cr::kFlagSpecialStanceShift));
        dispatch();
        EXPECT_EQ(get8(kOwn + cr::kSpecialStance), c.new_stance);
        EXPECT_EQ((get32(kOwn + cr::kFlags) & cr::kFlagSpecialStanceMask) >> cr::kFlagSpecialStanceShift, c.new_bits);
    }
}

TEST_F(ActionDispatchTest, AJointActionParksTheOtherFighterUntilNoWindowShows) {
    call(sym::battle::battle_fighter_joint_start, {kProcess, kList});
    const auto& start = fakes_[sym::battle_core::func_80359560_1314230]->call();
    EXPECT_EQ(start.a[0], kProcess);
    EXPECT_EQ(start.a[1], kList);
    EXPECT_EQ(start.a[2], kOther);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kOther);
    EXPECT_EQ(goto_->call().a[1], sym::battle::battle_fighter_joint_hold);

    // The other fighter waits while a window shows, then resumes its saved state.
    put32(kOtherRecord + cr::kSavedHandler, kSavedHandler);
    put32(kOtherRecord + cr::kFlagsAtLink, 0xFFFFFFFFu);
    put32(kOtherRecord + cr::kFlags2AtLink, 7);
    put8(control::gs(0x1035), 2);
    call(sym::battle::battle_fighter_joint_hold, {kOther, kList});
    EXPECT_EQ(goto_->count(), 1u);
    put8(control::gs(0x1035), 0);
    call(sym::battle::battle_fighter_joint_hold, {kOther, kList});
    ASSERT_EQ(goto_->count(), 2u);
    EXPECT_EQ(goto_->call(1).a[1], kSavedHandler);
    EXPECT_EQ(get32(kOtherRecord + cr::kFlags), 0xFFF8FFFFu);
    EXPECT_EQ(get32(kOtherRecord + cr::kFlags2), 7u);

    // Nothing happens in the pause.
    put8(sym::battle_phase, control::kPhasePaused);
    call(sym::battle::battle_fighter_joint_start, {kProcess, kList});
    call(sym::battle::battle_fighter_joint_hold, {kOther, kList});
    call(sym::battle::battle_fighter_core_action, {kProcess, kList});
    EXPECT_EQ(goto_->count(), 2u);
    EXPECT_EQ(fakes_[sym::battle_core::energy_strike_begin]->count(), 0u);
    put8(sym::battle_phase, control::kPhaseLinkRunning);
    call(sym::battle::battle_fighter_core_action, {kProcess, kList});
    EXPECT_EQ(fakes_[sym::battle_core::energy_strike_begin]->count(), 1u);
}

}  // namespace
