// Checks of how a module's processes start and how its choice state frames a
// choice, shared by the module tests: the battle starting a kind's two
// processes from the module's descriptors, the two spawns, the frame of the
// choice state (a choice asked for last frame, the hold while the fighter is
// busy or the battle holds, the parking in phase 7) and the default kind
// action; with the close-range set-up and the steering's reads they use.
#pragma once

#include "module_fixture.h"

namespace enemy_module_test {

class ProcessStartTest : public ModuleTest {
protected:
    // Close-range mode in sub-state `sub`, and what the steering left: its
    // sub-state, the buttons pressed and whether it wrote a stick.
    void engaged(uint8_t sub) {
        put8(kSteer + em::kAiEngaged, 1);
        put8(kSteer + em::kAiSubstate, sub);
    }
    uint32_t sub() const { return get8(kSteer + em::kAiSubstate); }
    uint16_t pressed() const { return get16(input + em::kInputPressed); }
    bool stick_written() const { return get16(input + em::kInputStickX) != 0 || get16(input + em::kInputStickY) != 0; }

    // The battle gives fighter B of `kind` the module's choice process under
    // the fighter and its steering process under the choice process, created
    // from the descriptor pair the module's file holds (call under
    // ASSERT_NO_FATAL_FAILURE).
    void expect_kind_starts_under_fighter(uint16_t kind, uint32_t choice_descriptor, uint32_t steer_descriptor,
                                          uint32_t spawn_alt, uint32_t spawn) {
        auto& create = fake(sym::process_create_child).returns(kChoice);
        put16(kFighterB + 0x36, kind);
        hold_descriptors(choice_descriptor, steer_descriptor, spawn_alt, spawn);
        call(sym::battle::func_80229524_10F3444, {kFighterB});
        ASSERT_EQ(create.count(), 2u);
        EXPECT_EQ(create.call(0).a[0], kFighterB);
        EXPECT_EQ(create.call(0).a[1], choice_descriptor);
        EXPECT_EQ(create.call(1).a[0], kChoice);
        EXPECT_EQ(create.call(1).a[1], steer_descriptor);
    }

    // The frame of the choice state: a choice asked for last frame is made and
    // the gate freed; a busy fighter (own flag bits `busy` of the word's upper
    // half) and the battle's hold phase hold the gate; phase 7 parks the state
    // in the one resume word (the second left as it was) and goes to the
    // stored-action handler, with no choice and no look at the part mask.
    void expect_choice_frame(uint32_t alt_state, const testkit::Fake& react, uint16_t busy = 0x0001) {
        put8(kChoice + em::kAiChoiceGate, em::kGateChoose);
        call(alt_state, {kChoice});
        EXPECT_EQ(react.count(), 1u);
        EXPECT_EQ(get8(kChoice + em::kAiChoiceGate), em::kGateFree);

        put16(own + rec::kFlags, static_cast<uint16_t>(0x0020 | busy));
        call(alt_state, {kChoice});
        EXPECT_EQ(get8(kChoice + em::kAiChoiceGate), em::kGateHeld);
        put16(own + rec::kFlags, 0x0020);
        put8(kChoice + em::kAiChoiceGate, em::kGateFree);
        put8(sym::battle_phase, em::kPhaseHold);
        call(alt_state, {kChoice});
        EXPECT_EQ(get8(kChoice + em::kAiChoiceGate), em::kGateHeld);

        put8(sym::battle_phase, em::kPhasePark);
        put32(kChoice + em::kAiResumeSecond, 0x11223344);
        call(alt_state, {kChoice});
        EXPECT_EQ(get32(kChoice + em::kAiResumeHandler), alt_state);
        EXPECT_EQ(get32(kChoice + em::kAiResumeSecond), 0x11223344u);
        ASSERT_EQ(goto_->count(), 1u);
        EXPECT_EQ(goto_->call().a[0], kChoice);
        EXPECT_EQ(goto_->call().a[1], sym::battle::battle_apply_stored_action_handler);
        EXPECT_EQ(react.count(), 1u);
        EXPECT_EQ(mask_->count(), 0u);
    }

    // The choice process's first run on side `a` (side B otherwise): its
    // action fields cleared (when `clears`), the first choice for the side's
    // records, then the choice state; then the steering process's first run:
    // its action fields cleared and its main state. `react` fakes the
    // module's choice routine.
    void expect_spawns(bool a, uint32_t spawn_alt, const testkit::Fake& react, uint32_t alt_state, bool clears,
                       uint32_t spawn, uint32_t main_state) {
        side(a);
        call(spawn_alt, {kChoice});
        ASSERT_EQ(react.count(), 1u);
        EXPECT_EQ(react.call().a[0], kChoice);
        EXPECT_EQ(react.call().a[1], a ? sym::combatant_a : sym::combatant_b);
        EXPECT_EQ(react.call().a[2], a ? sym::combatant_b : sym::combatant_a);
        ASSERT_EQ(clear_->count(), clears ? 1u : 0u);
        if (clears) EXPECT_EQ(clear_->call().a[0], kChoice);
        ASSERT_EQ(goto_->count(), 1u);
        EXPECT_EQ(goto_->call().a[0], kChoice);
        EXPECT_EQ(goto_->call().a[1], alt_state);

        call(spawn, {kSteer});
        ASSERT_EQ(clear_->count(), clears ? 2u : 1u);
        EXPECT_EQ(clear_->call(clears ? 1 : 0).a[0], kSteer);
        ASSERT_EQ(goto_->count(), 2u);
        EXPECT_EQ(goto_->call(1).a[0], kSteer);
        EXPECT_EQ(goto_->call(1).a[1], main_state);
    }

    // The kind action through the battle's dispatcher is the default pick only:
    // with side B's step at 2 and full power it takes the default pick for the
    // dispatcher's process and side B's record and leaves the step as it was.
    void expect_default_kind_action() {
        constexpr uint32_t kQ = 0x80302000;
        put8(sym::combatant_b + em::kKindActionStep, 2);
        put16(sym::combatant_b + rec::kPower, 100);
        call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
        ASSERT_EQ(default_->count(), 1u);
        EXPECT_EQ(default_->call().a[0], kQ);
        EXPECT_EQ(default_->call().a[1], sym::combatant_b);
        EXPECT_EQ(get8(sym::combatant_b + em::kKindActionStep), 2u);
    }

    // A waiting record in its half state (status bits 31 and 28) makes the
    // choice state choose every frame: three frames, three choices through the
    // battle's choice, the status reason 0x02 noted and action state 2.
    void expect_half_state_chooses_every_frame(uint32_t alt_state) {
        distance(20.0f);
        put32(own + rec::kFlags2, 0x90000000u);
        for (int i = 0; i < 3; i++) call(alt_state, {kChoice});
        EXPECT_EQ(choose_->count(), 3u);
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), 0x02u);
        EXPECT_EQ(get8(own + rec::kActionState), 2u);
    }

    // A frame of the choice state from a table row, in two halves around the
    // module's own set-up: a fresh battle with the module's choice routine
    // faked, the distance, the reason flags, the own status word, the other
    // record's attack field (bits 19-20) and whether the part mask changed
    // (its change mark at 7 before); then, after the module's choice state ran,
    // whether it chose again for the side's records, the flags after, and the
    // change mark cleared only on a change after one refresh for the own record.
    testkit::Fake& prepare_choice_row(uint32_t react_routine, float d, uint16_t flags, uint32_t status, uint32_t field,
                                      uint32_t mask_change) {
        reset();
        auto& react = fake(react_routine);
        distance(d);
        put16(kChoice + em::kAiReactFlags, flags);
        put32(own + rec::kFlags2, status);
        put32(other + rec::kFlags, 0x00200000u | (field << 19));
        put8(kChoice + em::kAiMaskChanged, 7);
        mask_->returns(mask_change);
        return react;
    }
    void expect_choice_row(const testkit::Fake& react, const char* what, bool reacts, uint16_t flags_after,
                           uint32_t mask_change) {
        EXPECT_EQ(react.count(), reacts ? 1u : 0u) << what;
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), flags_after) << what;
        EXPECT_EQ(get8(kChoice + em::kAiMaskChanged), mask_change ? 0u : 7u) << what;
        ASSERT_EQ(mask_->count(), 1u) << what;
        EXPECT_EQ(mask_->call().a[1], own) << what;
        if (reacts) {
            EXPECT_EQ(react.call().a[0], kChoice) << what;
            EXPECT_EQ(react.call().a[1], own) << what;
            EXPECT_EQ(react.call().a[2], other) << what;
        }
    }
};

}  // namespace enemy_module_test
