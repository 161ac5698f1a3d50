// Steps and checks that the module tests share: close-range mode at a
// sub-state and leaving close range, the move choice left and noted, the
// battle's move choices asked for, the frame of a choice state (the choice asked for last frame, the
// hold while the fighter is busy or the battle holds, the parking in phase 7),
// the spawns of the steering and choice processes, and the start of a
// module's processes by its fighter kind.
#pragma once

#include <string>
#include <vector>

#include "module_fixture.h"

namespace enemy_module_test {

class ModuleChecks : public ModuleTest {
protected:
    // The steering process in close-range mode at sub-state `sub`.
    void engaged(uint8_t sub) {
        put8(kSteer + em::kAiEngaged, 1);
        put8(kSteer + em::kAiSubstate, sub);
    }

    // Out of close range at distance d: a move latch of 1 turns to 2, a move
    // state of 2 is dropped (the rest of its byte kept), any other stays, and
    // the steering does not engage.
    void expect_close_range_left(float d) {
        for (uint8_t b : {1, 2, 3}) {
            reset();
            distance(d);
            put8(kSteer + em::kAiMoveLatch, 1);
            put8(own + em::kStateByte, static_cast<uint8_t>(0xF0 | b));
            steer();
            EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), 2u) << int(b);
            EXPECT_EQ(get8(own + em::kStateByte), b == 2 ? 0xF0u : 0xF0u | b) << int(b);
            EXPECT_EQ(get8(kSteer + em::kAiEngaged), 0u) << int(b);
        }
    }

    // A move choice left action state `state` and move `move` in the own
    // record and noted both in the choice process.
    void expect_chosen(uint32_t state, uint32_t move, const std::string& what) {
        EXPECT_EQ(get8(own + rec::kActionState), state) << what;
        EXPECT_EQ(get8(own + rec::kMoveIndex), move) << what;
        EXPECT_EQ(get8(kChoice + em::kAiLastState), state) << what;
        EXPECT_EQ(get8(kChoice + em::kAiLastMove), move) << what;
    }

    // The battle's move choice was asked for the own record once for each of
    // `modes`, in order.
    void expect_modes(const std::vector<uint32_t>& modes, const std::string& what) {
        ASSERT_EQ(choose_->count(), modes.size()) << what;
        for (size_t i = 0; i < modes.size(); i++) {
            EXPECT_EQ(choose_->call(i).a[0], kChoice) << what;
            EXPECT_EQ(choose_->call(i).a[1], own) << what;
            EXPECT_EQ(choose_->call(i).a[2], modes[i]) << what;
        }
    }

    // The choice state's frame: a choice asked for last frame (gate 2) is made
    // at once for the side's records and frees the gate; a busy own record
    // (each of the three busy bits) and phase 6 hold the gate; phase 7 parks
    // the process on the stored-action handler with the choice state as the
    // way back, in both resume words or in the handler's word alone (the
    // second keeps what it held). None of these frames refreshes the part mask.
    void expect_choice_frame(uint32_t react_routine, uint32_t choice_state, bool both_words) {
        constexpr uint32_t kStance = 0x00200000u, kHeld = 0x5A5A5A5Au;
        auto& react = fake(react_routine);
        put32(kChoice + em::kAiResumeSecond, kHeld);
        put8(kChoice + em::kAiChoiceGate, em::kGateChoose);
        call(choice_state, {kChoice});
        ASSERT_EQ(react.count(), 1u);
        EXPECT_EQ(react.call().a[0], kChoice);
        EXPECT_EQ(react.call().a[1], own);
        EXPECT_EQ(react.call().a[2], other);
        EXPECT_EQ(get8(kChoice + em::kAiChoiceGate), em::kGateFree);

        for (uint32_t busy : {0x00010000u, 0x00020000u, 0x00040000u}) {
            put32(own + rec::kFlags, kStance | busy);
            put8(kChoice + em::kAiChoiceGate, em::kGateFree);
            call(choice_state, {kChoice});
            EXPECT_EQ(get8(kChoice + em::kAiChoiceGate), em::kGateHeld) << std::hex << busy;
        }
        put32(own + rec::kFlags, kStance);
        put8(kChoice + em::kAiChoiceGate, em::kGateFree);
        put8(sym::battle_phase, em::kPhaseHold);
        call(choice_state, {kChoice});
        EXPECT_EQ(get8(kChoice + em::kAiChoiceGate), em::kGateHeld);

        put8(sym::battle_phase, em::kPhasePark);
        call(choice_state, {kChoice});
        EXPECT_EQ(get32(kChoice + em::kAiResumeHandler), choice_state);
        EXPECT_EQ(get32(kChoice + em::kAiResumeSecond), both_words ? choice_state : kHeld);
        ASSERT_EQ(goto_->count(), 1u);
        EXPECT_EQ(goto_->call().a[0], kChoice);
        EXPECT_EQ(goto_->call().a[1], sym::battle::battle_apply_stored_action_handler);
        EXPECT_EQ(react.count(), 1u);
        EXPECT_EQ(mask_->count(), 0u);
    }

    // The steering spawn: the steering process's action fields cleared, then
    // the module's main state.
    void expect_steer_spawn(uint32_t spawn, uint32_t main_state) {
        const size_t clears = clear_->count(), gotos = goto_->count();
        call(spawn, {kSteer});
        ASSERT_EQ(clear_->count(), clears + 1);
        EXPECT_EQ(clear_->call(clears).a[0], kSteer);
        ASSERT_EQ(goto_->count(), gotos + 1);
        EXPECT_EQ(goto_->call(gotos).a[0], kSteer);
        EXPECT_EQ(goto_->call(gotos).a[1], main_state);
    }

    // The choice spawn that clears the choice process's action fields, makes
    // the first choice for its side's records (on either side) and goes on to
    // the choice state. The battle is fresh again afterwards.
    void expect_choice_spawn(uint32_t spawn_alt, uint32_t react_routine, uint32_t choice_state) {
        for (bool a : {false, true}) {
            reset();
            side(a);
            auto& react = fake(react_routine);
            call(spawn_alt, {kChoice});
            ASSERT_EQ(clear_->count(), 1u) << a;
            EXPECT_EQ(clear_->call().a[0], kChoice) << a;
            ASSERT_EQ(react.count(), 1u) << a;
            EXPECT_EQ(react.call().a[0], kChoice) << a;
            EXPECT_EQ(react.call().a[1], a ? sym::combatant_a : sym::combatant_b) << a;
            EXPECT_EQ(react.call().a[2], a ? sym::combatant_b : sym::combatant_a) << a;
            ASSERT_EQ(goto_->count(), 1u) << a;
            EXPECT_EQ(goto_->call().a[0], kChoice) << a;
            EXPECT_EQ(goto_->call().a[1], choice_state) << a;
        }
        reset();
    }

    // A fighter of the module's kind (side B) gets the module's choice process
    // under it and the steering process under the choice process, from the
    // module's own descriptors, and then a third process from `extra` under
    // the fighter where the kind has one.
    void expect_kind_processes(uint16_t kind, uint32_t choice_descriptor, uint32_t steer_descriptor, uint32_t spawn_alt,
                               uint32_t spawn, uint32_t extra = 0) {
        auto& create = fake(sym::process_create_child).returns(kChoice);
        put16(kFighterB + 0x36, kind);
        hold_descriptors(choice_descriptor, steer_descriptor, spawn_alt, spawn);
        call(sym::battle::func_80229524_10F3444, {kFighterB});
        ASSERT_EQ(create.count(), extra ? 3u : 2u);
        EXPECT_EQ(create.call(0).a[0], kFighterB);
        EXPECT_EQ(create.call(0).a[1], choice_descriptor);
        EXPECT_EQ(create.call(1).a[0], kChoice);
        EXPECT_EQ(create.call(1).a[1], steer_descriptor);
        if (extra) {
            EXPECT_EQ(create.call(2).a[0], kFighterB);
            EXPECT_EQ(create.call(2).a[1], extra);
        }
    }
};

}  // namespace enemy_module_test
