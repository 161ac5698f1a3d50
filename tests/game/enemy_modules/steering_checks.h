// Checks that the steering and choice tests of several enemy modules share:
// the fixture's sine table, the stick toward a heading, the wall probe from
// the fixture's model, a cleared input record, the close range entered at a
// sub-state, the other fighter's body process, the Z hold of the walk after a
// far opponent, the choice state's gate and parking, and a kind bound to its
// module with the default kind action.
#pragma once

#include <string>

#include "module_fixture.h"

namespace enemy_module_test {

// The fixture's sine table at angle a.
inline float table_cos(uint32_t a) {
    return static_cast<float>(std::cos(2.0 * M_PI * static_cast<double>(a & 0x1FFF) / 8192.0));
}
inline float table_sin(uint32_t a) {
    return static_cast<float>(std::sin(2.0 * M_PI * static_cast<double>(a & 0x1FFF) / 8192.0));
}

class SteeringChecks : public ModuleTest {
protected:
    // Body processes of the fighters and the handlers they run.
    static constexpr uint32_t kBodyOfA = 0x80302000, kBodyOfB = 0x80302400;
    static constexpr uint32_t kHandlerOfA = 0x80302104, kHandlerOfB = 0x80302508;

    // The stick the module wrote: toward heading h (V = 0) at magnitude m.
    void expect_stick(uint32_t h, float m, const std::string& what) const {
        EXPECT_EQ(stick_x(), stick_x_toward(h, m)) << what;
        EXPECT_EQ(stick_y(), stick_y_toward(h, m)) << what;
    }

    // A wall probe from the fixture's model (10, 2, -4) d units toward world heading h.
    static void expect_probe(const testkit::FakeCall& p, uint32_t h, float d, const std::string& what) {
        EXPECT_EQ(p.f12, 10.0f) << what;
        EXPECT_EQ(p.f14, 2.0f) << what;
        EXPECT_EQ(p.a[2], game::f32_bits(-4.0f)) << what;
        EXPECT_EQ(p.a[3], game::f32_bits(10.0f + d * table_cos(h))) << what;
        EXPECT_EQ(p.stack[0], game::f32_bits(2.0f)) << what;
        EXPECT_EQ(p.stack[1], game::f32_bits(-4.0f + d * table_sin(h))) << what;
    }

    void clear_input() {
        for (uint32_t o : {em::kInputHeld, em::kInputPressed, em::kInputStickX, em::kInputStickY}) put16(input + o, 0);
    }

    // The close range engaged at sub-state `sub`.
    void engaged(uint8_t sub) {
        put8(kSteer + em::kAiEngaged, 1);
        put8(kSteer + em::kAiSubstate, sub);
    }

    // Each fighter's body process running a handler of its own.
    void bodies() {
        put32(kFighterA + 0x5C, kBodyOfA);
        put32(kBodyOfA + 0x1C, kHandlerOfA);
        put32(kFighterB + 0x5C, kBodyOfB);
        put32(kBodyOfB + 0x1C, kHandlerOfB);
    }

    // The walk after the opponent was beyond 60 units (the opponent at 0x400,
    // V = 0): Z held at half tilt for `frames` frames, counted down in the s16
    // at `count` of the steering process, then full tilt with the count at -1.
    void expect_z_hold_after_far(uint32_t count, int frames) {
        auto left = [&] { return static_cast<int16_t>(get16(kSteer + count)); };
        angle = 0x400;
        distance(60.01f);
        steer();
        EXPECT_EQ(get16(input + em::kInputHeld), em::kButtonZ);
        expect_stick(0x400, 40.0f, "beyond 60");
        EXPECT_EQ(left(), frames - 1);
        distance(30.0f);
        for (int frame = 1; frame < frames; frame++) {
            clear_input();
            steer();
            EXPECT_EQ(get16(input + em::kInputHeld), em::kButtonZ) << frame;
        }
        clear_input();
        steer();
        EXPECT_EQ(get16(input + em::kInputHeld), 0u);
        EXPECT_EQ(stick_y(), stick_y_toward(0x400, 80.0f));
        EXPECT_EQ(left(), -1);
    }

    // Phase 7 parks the choice state behind the stored action's handler, with
    // the state as its resume handler (in both words where `both`); no row runs.
    void expect_parks(uint32_t alt_state, bool both = false) {
        const size_t gotos = goto_->count(), masks = mask_->count();
        put8(sym::battle_phase, em::kPhasePark);
        call(alt_state, {kChoice});
        EXPECT_EQ(get32(kChoice + em::kAiResumeHandler), alt_state);
        if (both) EXPECT_EQ(get32(kChoice + em::kAiResumeSecond), alt_state);
        ASSERT_EQ(goto_->count(), gotos + 1);
        EXPECT_EQ(goto_->calls().back().a[0], kChoice);
        EXPECT_EQ(goto_->calls().back().a[1], sym::battle::battle_apply_stored_action_handler);
        EXPECT_EQ(mask_->count(), masks);
    }

    // The choice state's common frame: a skipped turn chooses again at once and
    // frees the gate, nothing else in that frame; the own record's `busy` flag
    // bits (when given) or phase 6 hold the choice; phase 7 parks it.
    void expect_choice_gate(uint32_t alt_state, const testkit::Fake& react, uint32_t busy = 0) {
        const size_t reacts = react.count();
        const uint16_t flags = get16(kChoice + em::kAiReactFlags);
        put8(kChoice + em::kAiChoiceGate, em::kGateChoose);
        call(alt_state, {kChoice});
        EXPECT_EQ(react.count(), reacts + 1);
        EXPECT_EQ(get8(kChoice + em::kAiChoiceGate), em::kGateFree);
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), flags);
        if (busy != 0) {
            const uint32_t own_flags = get32(own + rec::kFlags);
            put32(own + rec::kFlags, own_flags | busy);
            call(alt_state, {kChoice});
            EXPECT_EQ(get8(kChoice + em::kAiChoiceGate), em::kGateHeld);
            put32(own + rec::kFlags, own_flags);
            put8(kChoice + em::kAiChoiceGate, em::kGateFree);
        }
        put8(sym::battle_phase, em::kPhaseHold);
        call(alt_state, {kChoice});
        EXPECT_EQ(get8(kChoice + em::kAiChoiceGate), em::kGateHeld);
        expect_parks(alt_state);
        EXPECT_EQ(react.count(), reacts + 1);
    }

    // Fighter B of `kind` starts the module's choice process and, under it, its
    // steering process from the descriptors the module's file holds.
    void expect_kind_starts(uint16_t kind, uint32_t choice_descriptor, uint32_t steer_descriptor, uint32_t spawn_alt,
                            uint32_t spawn) {
        auto& create = fake(sym::process_create_child).returns(kChoice);
        hold_descriptors(choice_descriptor, steer_descriptor, spawn_alt, spawn);
        put16(kFighterB + 0x36, kind);
        call(sym::battle::func_80229524_10F3444, {kFighterB});
        ASSERT_EQ(create.count(), 2u);
        EXPECT_EQ(create.call(0).a[1], choice_descriptor);
        EXPECT_EQ(create.call(1).a[0], kChoice);
        EXPECT_EQ(create.call(1).a[1], steer_descriptor);
    }

    // Side B's kind action is the default only: the battle's default answer,
    // whatever the step and the power.
    void expect_default_kind_action() {
        constexpr uint32_t kQ = 0x80302800;
        put8(own + em::kKindActionStep, 2);
        put16(own + rec::kPower, 100);
        call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
        ASSERT_EQ(default_->count(), 1u);
        EXPECT_EQ(default_->call().a[0], kQ);
        EXPECT_EQ(default_->call().a[1], sym::combatant_b);
        EXPECT_EQ(get8(own + em::kKindActionStep), 2u);
        EXPECT_EQ(get8(kQ + em::kKindActionResult), 0u);
    }
};

}  // namespace enemy_module_test
