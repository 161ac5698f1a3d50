// Close-range checks of the modules that answer the opponent's opening with A
// and otherwise run the zone combo (the move's zone from a power, the wait for
// the zoned move, then A facing the battle axis, circling meanwhile): each
// case starts engaged at 20 units in a sub-state and checks one steering frame.
// Also the close band: entered below a distance, left beyond another, and the
// openings answered inside it.
#pragma once

#include <cstddef>

#include "module_checks.h"

namespace enemy_module_test {

class CloseComboTest : public ModuleChecks {
protected:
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
            if (c.timed) EXPECT_EQ(timed_->call().a[2], timed_phase) << c.what;
            if (no_angle) EXPECT_EQ(angle_->count(), 0u) << c.what;
        }
    }

private:
    static constexpr uint32_t kStanceBit = 0x00200000u;
    static constexpr uint32_t kOpeningCountField = 0x312;  // s16 of the other record
};

}  // namespace enemy_module_test
