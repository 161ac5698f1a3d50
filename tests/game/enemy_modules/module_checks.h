// The checks and steps that the enemy module tests share, one name a check:
// close-range mode and leaving close range, the stick and the wall probe a
// module writes, the Z hold after a far opponent, the move choice left and
// noted, the battle's move choices asked for, the frame of a choice state (the
// choice asked for last frame, the hold while the fighter is busy or the
// battle holds, the parking in phase 7), the two spawns, the start of a
// module's processes by its fighter kind, the default kind action, and the
// close-range tables (openings answered, the zone combo's steps, the close
// band, a sub-state's frame from a row). GestureModuleTest adds the atan2 and
// power-action fakes of the modules that steer by stick gestures.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "enemy_modules/template/choice_steps.h"
#include "module_fixture.h"

namespace enemy_module_test {

// One frame of a close-range sub-state: engaged at 10 units in `sub` with the
// move latch, mark, the own hit count (+0x2FC), two-bit state byte, power and
// status word (+0x38), facing the axis or not; then the sub-state, latch, mark
// and state byte after, the zone inputs and circle steps made and the press.
struct CloseStep {
    const char* what;
    uint8_t sub, latch, mark, hits, state_byte;
    int16_t power;
    uint32_t status, faces;
    uint8_t sub_after, latch_after, mark_after, state_byte_after;
    size_t zone, circle;
    uint16_t pressed;
};

class ModuleChecks : public ModuleTest {
protected:
    static constexpr uint32_t kStanceBit = 0x00200000u;
    static constexpr uint32_t kOpeningCountField = 0x312;  // s16 of the other record
    // Body processes of the fighters and the handlers they run.
    static constexpr uint32_t kBodyOfA = 0x80302000, kBodyOfB = 0x80302400;
    static constexpr uint32_t kHandlerOfA = 0x80302104, kHandlerOfB = 0x80302508;

    // The camera's yaw that makes V equal v.
    void camera_v(uint32_t v) { put16(sym::camera_view_yaw, static_cast<uint16_t>((0x2800 - v) & 0x1FFF)); }
    void power(int16_t p) { put16(own + rec::kPower, static_cast<uint16_t>(p)); }
    // What the steering left: its sub-state, the buttons pressed and whether it wrote a stick.
    uint32_t sub() const { return get8(kSteer + em::kAiSubstate); }
    uint16_t pressed() const { return get16(input + em::kInputPressed); }
    bool stick_written() const { return get16(input + em::kInputStickX) != 0 || get16(input + em::kInputStickY) != 0; }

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
    // the state as its resume handler, in both resume words where `both` (the
    // second keeps what it held otherwise); no row runs and the part mask is
    // not refreshed.
    void expect_parks(uint32_t choice_state, bool both = false) {
        constexpr uint32_t kHeld = 0x5A5A5A5Au;
        const size_t gotos = goto_->count(), masks = mask_->count();
        put32(kChoice + em::kAiResumeSecond, kHeld);
        put8(sym::battle_phase, em::kPhasePark);
        call(choice_state, {kChoice});
        EXPECT_EQ(get32(kChoice + em::kAiResumeHandler), choice_state);
        EXPECT_EQ(get32(kChoice + em::kAiResumeSecond), both ? choice_state : kHeld);
        ASSERT_EQ(goto_->count(), gotos + 1);
        EXPECT_EQ(goto_->calls().back().a[0], kChoice);
        EXPECT_EQ(goto_->calls().back().a[1], sym::battle::battle_apply_stored_action_handler);
        EXPECT_EQ(mask_->count(), masks);
    }

    // The choice state's frame: a choice asked for last frame (gate 2) is made
    // at once through `react` for the side's records and frees the gate,
    // nothing else in that frame; a busy own record (each bit of `busy` in
    // turn, the three busy bits unless the module holds on fewer) and phase 6
    // hold the gate; phase 7 parks the process (see expect_parks). None of these
    // frames refreshes the part mask (call under ASSERT_NO_FATAL_FAILURE).
    void expect_choice_frame(uint32_t choice_state, const testkit::Fake& react, bool both_words = false,
                             uint32_t busy = 0x00070000u) {
        const size_t reacts = react.count(), masks = mask_->count();
        const uint16_t flags = get16(kChoice + em::kAiReactFlags);
        put8(kChoice + em::kAiChoiceGate, em::kGateChoose);
        call(choice_state, {kChoice});
        ASSERT_EQ(react.count(), reacts + 1);
        EXPECT_EQ(react.calls().back().a[0], kChoice);
        EXPECT_EQ(react.calls().back().a[1], own);
        EXPECT_EQ(react.calls().back().a[2], other);
        EXPECT_EQ(get8(kChoice + em::kAiChoiceGate), em::kGateFree);
        EXPECT_EQ(get16(kChoice + em::kAiReactFlags), flags);

        const uint32_t own_flags = get32(own + rec::kFlags);
        for (uint32_t bit = 0x00010000u; bit <= 0x00040000u; bit <<= 1) {
            if ((busy & bit) == 0) continue;
            put32(own + rec::kFlags, own_flags | bit);
            put8(kChoice + em::kAiChoiceGate, em::kGateFree);
            call(choice_state, {kChoice});
            EXPECT_EQ(get8(kChoice + em::kAiChoiceGate), em::kGateHeld) << std::hex << bit;
        }
        put32(own + rec::kFlags, own_flags);
        put8(kChoice + em::kAiChoiceGate, em::kGateFree);
        put8(sym::battle_phase, em::kPhaseHold);
        call(choice_state, {kChoice});
        EXPECT_EQ(get8(kChoice + em::kAiChoiceGate), em::kGateHeld);
        ASSERT_NO_FATAL_FAILURE(expect_parks(choice_state, both_words));
        EXPECT_EQ(react.count(), reacts + 1);
        EXPECT_EQ(mask_->count(), masks);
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

    // The choice spawn on the current side, its choice routine faked by
    // `react`: it clears the choice process's action fields (or, where
    // `clears_fields` is false, only its bytes +0x92 and +0x93), makes the
    // first choice for its side's records and goes on to the choice state
    // (call under ASSERT_NO_FATAL_FAILURE).
    void expect_choice_spawn_here(uint32_t spawn_alt, const testkit::Fake& react, uint32_t choice_state,
                                  bool clears_fields) {
        const size_t clears = clear_->count(), reacts = react.count(), gotos = goto_->count();
        call(spawn_alt, {kChoice});
        ASSERT_EQ(clear_->count(), clears + (clears_fields ? 1u : 0u));
        if (clears_fields) {
            EXPECT_EQ(clear_->calls().back().a[0], kChoice);
        } else {
            EXPECT_EQ(get8(kChoice + em::kAiChoiceByte92), 0u);
            EXPECT_EQ(get8(kChoice + em::kAiChoiceByte93), 0u);
        }
        ASSERT_EQ(react.count(), reacts + 1);
        EXPECT_EQ(react.calls().back().a[0], kChoice);
        EXPECT_EQ(react.calls().back().a[1], own);
        EXPECT_EQ(react.calls().back().a[2], other);
        ASSERT_EQ(goto_->count(), gotos + 1);
        EXPECT_EQ(goto_->calls().back().a[0], kChoice);
        EXPECT_EQ(goto_->calls().back().a[1], choice_state);
    }

    // The choice spawn on either side (its routine `react_routine` faked), the
    // two bytes set beforehand. The battle is fresh again afterwards.
    void expect_choice_spawn(uint32_t spawn_alt, uint32_t react_routine, uint32_t choice_state,
                             bool clears_fields = true) {
        for (bool a : {false, true}) {
            SCOPED_TRACE(a ? "side A" : "side B");
            reset();
            side(a);
            auto& react = fake(react_routine);
            put8(kChoice + em::kAiChoiceByte92, 0x5A);
            put8(kChoice + em::kAiChoiceByte93, 0xA5);
            ASSERT_NO_FATAL_FAILURE(expect_choice_spawn_here(spawn_alt, react, choice_state, clears_fields));
        }
        reset();
    }

    // Both spawns on side `a` (side B otherwise): the choice spawn with the
    // caller's fake `react`, then the steering spawn.
    void expect_spawns(bool a, uint32_t spawn_alt, const testkit::Fake& react, uint32_t choice_state,
                       bool clears_fields, uint32_t spawn, uint32_t main_state) {
        side(a);
        ASSERT_NO_FATAL_FAILURE(expect_choice_spawn_here(spawn_alt, react, choice_state, clears_fields));
        ASSERT_NO_FATAL_FAILURE(expect_steer_spawn(spawn, main_state));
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

    // Side B's kind action is the default only: the battle's default answer
    // for the dispatcher's process and side B's record, whatever the step and
    // the power, with the step and the result byte left as they were.
    void expect_default_kind_action() {
        constexpr uint32_t kQ = 0x80302800;
        put8(sym::combatant_b + em::kKindActionStep, 2);
        put16(sym::combatant_b + rec::kPower, 100);
        call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
        ASSERT_EQ(default_->count(), 1u);
        EXPECT_EQ(default_->call().a[0], kQ);
        EXPECT_EQ(default_->call().a[1], sym::combatant_b);
        EXPECT_EQ(get8(sym::combatant_b + em::kKindActionStep), 2u);
        EXPECT_EQ(get8(kQ + em::kKindActionResult), 0u);
    }

    // A waiting record in its half state (status bits 31 and 28) makes the
    // choice state choose every frame: three frames, three choices through the
    // battle's choice, the status reason 0x02 noted and action state 2.
    void expect_half_state_chooses_every_frame(uint32_t choice_state) {
        distance(20.0f);
        put32(own + rec::kFlags2, 0x90000000u);
        for (int i = 0; i < 3; i++) call(choice_state, {kChoice});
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

    // The steering gate that also lets go of the s16 word at `timer`, then the
    // wait of the alternative state (`n` frames), with the other fighter's
    // body process looked up first every frame. On either side a frame at
    // distance d with nothing in the way asks the wait for the own record and
    // steers at full tilt toward the opponent at 0x400 (the other side's input
    // record left alone). Then each row: the phase, the own flags and the
    // wait's answer, with the latch at 1, close range engaged (mark `engaged`)
    // in sub-state 3 and the timer at 9; no steering at all (no angle, circle
    // step, zone, nor a call of `other_step`), the timer, close range and
    // sub-state let go of where the row says, and the latch after.
    struct GateCase {
        const char* what;
        uint8_t phase;
        uint32_t own_flags;
        uint32_t waiting;
        bool cleared;
        uint8_t latch_after;
    };
    template <size_t N>
    void check_gate_clearing(const GateCase (&cases)[N], uint32_t timer, uint32_t n, float d, uint8_t engaged,
                             const testkit::Fake* other_step = nullptr) {
        for (bool a : {true, false}) {
            reset();
            side(a);
            angle = 0x400;
            distance(d);
            steer();
            ASSERT_EQ(kind_find_->count(), 1u) << a;
            EXPECT_EQ(kind_find_->call().a[0], a ? kHandlerOfB : kHandlerOfA) << a;  // the other fighter's body
            ASSERT_NO_FATAL_FAILURE(expect_alt_wait(n)) << a;
            EXPECT_EQ(stick_y(), stick_y_toward(0x400, 80.0f)) << a;
            EXPECT_EQ(get16((a ? kInputB : kInputA) + em::kInputStickY), 0u) << a;
        }
        for (const GateCase& c : cases) {
            reset();
            distance(d);
            put8(sym::battle_phase, c.phase);
            put32(own + rec::kFlags, c.own_flags);
            put8(kSteer + em::kAiMoveLatch, 1);
            put16(kSteer + timer, 9);
            put8(kSteer + em::kAiEngaged, engaged);
            put8(kSteer + em::kAiSubstate, 3);
            wait_alt_->returns(c.waiting);
            steer();
            EXPECT_EQ(kind_find_->count(), 1u) << c.what;
            EXPECT_EQ(wait_alt_->count(), c.waiting ? 1u : 0u) << c.what;
            EXPECT_EQ(angle_->count() + circle_->count() + zone_->count(), 0u) << c.what;
            if (other_step != nullptr) {
                EXPECT_EQ(other_step->count(), 0u) << c.what;
            }
            EXPECT_EQ(get16(kSteer + timer), c.cleared ? 0u : 9u) << c.what;
            EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.cleared ? 0u : engaged) << c.what;
            EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.cleared ? 0u : 3u) << c.what;
            EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        }
    }

    // The other record's class and attack bits (bits 19-20), the count at its
    // +0x312 and the own power; whether the module answers (A only at full
    // power, the combo's first step left alone) and what it presses.
    struct OpeningCase {
        const char* what;
        uint32_t cls, field;
        int16_t guard, power;
        bool answers;
        uint16_t pressed;
    };
    template <size_t N>
    void check_opening_answers(const OpeningCase (&cases)[N]) {
        for (const OpeningCase& c : cases) {
            reset();
            distance(20.0f);
            engaged(1);
            put16(own + rec::kPower, static_cast<uint16_t>(c.power));
            put32(other + rec::kFlags, kStanceBit | (c.cls << 25) | (c.field << 19));
            put16(other + kOpeningCountField, static_cast<uint16_t>(c.guard));
            steer();
            EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
            EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.answers ? 1u : 2u) << c.what;
            EXPECT_EQ(zone_->count(), c.answers ? 0u : 1u) << c.what;
        }
    }

    // A combo step: the sub-state, own power, the own record's two-bit move
    // state, whether the fighter faces the axis and the move latch; then the
    // sub-state and latch after, the zone inputs and circle steps made, the
    // press and the own state byte after (its top bits set to 0xF0).
    struct ComboCase {
        const char* what;
        uint8_t sub;
        int16_t power;
        uint8_t c;
        uint32_t faces;
        uint8_t latch;
        uint8_t sub_after, latch_after;
        size_t zones, circles;
        uint16_t pressed;
        uint8_t state_byte_after;
    };
    template <size_t N>
    void check_combo_steps(const ComboCase (&cases)[N]) {
        for (const ComboCase& c : cases) {
            reset();
            distance(20.0f);
            engaged(c.sub);
            put16(own + rec::kPower, static_cast<uint16_t>(c.power));
            put8(own + em::kStateByte, static_cast<uint8_t>(0xF0 | c.c));
            put8(kSteer + em::kAiMoveLatch, c.latch);
            faces_->returns(c.faces);
            steer();
            EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
            EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
            EXPECT_EQ(zone_->count(), c.zones) << c.what;
            EXPECT_EQ(circle_->count(), c.circles) << c.what;
            EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
            EXPECT_EQ(get8(own + em::kStateByte), c.state_byte_after) << c.what;
            EXPECT_EQ(stick_x(), 0) << c.what;
            if (c.zones) {
                EXPECT_EQ(zone_->call().a[0], input) << c.what;
                EXPECT_EQ(zone_->call().a[1], own) << c.what;
            }
            if (c.circles) {
                EXPECT_EQ(circle_->call().a[0], kSteer) << c.what;
                EXPECT_EQ(circle_->call().a[1], input) << c.what;
                EXPECT_EQ(circle_->call().a[2], 4u) << c.what;
            }
        }
    }

    // A frame at distance `dist`, engaged (sub-state 1) or not, with the own
    // record's flags (0: the fixture's), the other record's flags, the count at
    // its +0x312 and the own power; then close-range mode and the sub-state,
    // the press, and the timed back-off steps made (of phase `timed_phase`).
    struct BandCase {
        const char* what;
        float dist;
        uint8_t engaged;
        uint32_t own_flags, other_flags;
        int16_t time, power;
        uint8_t engaged_after, sub_after;
        uint16_t pressed;
        size_t timed;
    };
    // `no_angle`: the frame never asks the angle to the opponent.
    template <size_t N>
    void check_close_band(const BandCase (&cases)[N], uint32_t timed_phase, bool no_angle) {
        for (const BandCase& c : cases) {
            reset();
            distance(c.dist);
            if (c.engaged) engaged(1);
            if (c.own_flags) put32(own + rec::kFlags, c.own_flags);
            put32(other + rec::kFlags, c.other_flags);
            put16(other + kOpeningCountField, static_cast<uint16_t>(c.time));
            put16(own + rec::kPower, static_cast<uint16_t>(c.power));
            steer();
            EXPECT_EQ(get8(kSteer + em::kAiEngaged), c.engaged_after) << c.what;
            EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
            EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
            ASSERT_EQ(timed_->count(), c.timed) << c.what;
            if (c.timed) {
                EXPECT_EQ(timed_->call().a[2], timed_phase) << c.what;
            }
            if (no_angle) {
                EXPECT_EQ(angle_->count(), 0u) << c.what;
            }
        }
    }

    // Runs the frame of row c in a fresh battle and checks it; circle steps
    // are half tilt with mask 4.
    void run_close_step(const CloseStep& c) {
        reset();
        distance(10.0f);
        engaged(c.sub);
        power(c.power);
        put8(kSteer + em::kAiMoveLatch, c.latch);
        put8(kSteer + em::kAiMark, c.mark);
        put8(own + 0x2FC, c.hits);
        put8(own + em::kStateByte, c.state_byte);
        put32(own + rec::kFlags2, c.status);
        faces_->returns(c.faces);
        steer();
        EXPECT_EQ(get8(kSteer + em::kAiSubstate), c.sub_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMoveLatch), c.latch_after) << c.what;
        EXPECT_EQ(get8(kSteer + em::kAiMark), c.mark_after) << c.what;
        EXPECT_EQ(get8(own + em::kStateByte), c.state_byte_after) << c.what;
        EXPECT_EQ(zone_->count(), c.zone) << c.what;
        EXPECT_EQ(circle_->count(), c.circle) << c.what;
        EXPECT_EQ(get16(input + em::kInputPressed), c.pressed) << c.what;
        if (c.zone) {
            EXPECT_EQ(zone_->call().a[0], input);
            EXPECT_EQ(zone_->call().a[1], own);
        }
        if (c.circle) {
            EXPECT_EQ(circle_->call().a[0], kSteer);
            EXPECT_EQ(circle_->call().a[1], input);
            EXPECT_EQ(circle_->call().a[2], 4u);
        }
    }
};

// The modules that steer by stick gestures: the atan2 fake answers
// `atan_result`, the power action is faked, and the opponent lies at 0x400.
class GestureModuleTest : public ModuleChecks {
protected:
    void SetUp() override {
        ModuleChecks::SetUp();
        atan_ = &fake(sym::angle_atan2).does([this](uint8_t*, MipsContext* c) { c->r2 = atan_result; });
        power_ = &fake(sym::battle::battle_kind_action_mark);
        angle = 0x400;
    }

    uint32_t atan_result = 0;
    testkit::Fake *atan_ = nullptr, *power_ = nullptr;
};

}  // namespace enemy_module_test
