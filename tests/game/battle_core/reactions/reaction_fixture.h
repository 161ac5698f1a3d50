// Two battle-core fighters for the reaction table, placement and handler
// chain tests: F (side A, the live process) and O (side B), each with a
// model record, a first display object with its root transform and a part
// list; a reaction table of a few rows; the step table and the constants the
// routines read; readers and writers of the flag-word fields.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "../two_fighters.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace reaction_test {

namespace cb = game::combatant;
using dirura::bits_f32;
using dirura::f32_bits;

inline constexpr uint32_t R = sym::combatant_a;  // F's record
inline constexpr uint32_t Q = sym::combatant_b;  // O's record
inline constexpr uint32_t kF = 0x80340100, kO = 0x80340200;
inline constexpr uint32_t kM = 0x80340300, kN = 0x80340400;  // model records
inline constexpr uint32_t kObjectF = 0x80340500, kObjectO = 0x80340540;
inline constexpr uint32_t kRootF = 0x80340600, kRootO = 0x80340680;
inline constexpr uint32_t kList = 0x80340700;
// Flag word fields.
inline constexpr uint32_t kStepMask = 0xE000, kStepShift = 13;
inline constexpr uint32_t kTurnedMask = 0x180000, kTurnedShift = 19;
inline constexpr uint32_t kStanceMask = 0x600000, kStanceShift = 21;
inline constexpr uint32_t kFollower = 0x1000, kBit24 = 0x01000000;

// One reaction_entry.
struct Entry {
    uint8_t key;
    uint8_t flags;
    float x, z;
    uint32_t sequence, partner_sequence;
};

class ReactionTest : public battle_core_test::TwoFighterTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        place_fighters({kF, kM, kObjectF, kRootF, 0, kList}, {kO, kN, kObjectO, kRootO});
        records_up();
        table({{65, 0, 1.0f, 2.0f, 0x80345000, 0x80345100},
               {68, 0, 3.0f, 4.0f, 0x80345200, 0x80345300},
               {71, 0, 5.0f, 6.0f, 0x80345400, 0x80345500},
               {73, 0, 7.0f, 8.0f, 0x80345600, 0x80345700}});
    }

    // Writes the reaction table's rows and its end row.
    void table(std::initializer_list<Entry> rows) {
        uint32_t a = sym::battle_core::reaction_table;
        for (const Entry& e : rows) {
            put8(a, e.key);
            put8(a + 1, e.flags);
            putf(a + 0x10, e.x);
            putf(a + 0x14, e.z);
            put32(a + 0x18, e.sequence);
            put32(a + 0x1C, e.partner_sequence);
            a += 32;
        }
        put8(a, 87);
    }
    static uint32_t row(uint32_t i) { return sym::battle_core::reaction_table + 32 * i; }

    void state(uint32_t record, uint8_t s, uint8_t move) {
        put8(record + cb::kActionState, s);
        put8(record + cb::kMoveIndex, move);
    }
    void yaw(uint32_t root, uint16_t a) { put16(root + 0x12, a); }
    uint16_t yaw(uint32_t root) const { return get16(root + 0x12); }
    void position(uint32_t root, float x, float y, float z) {
        putf(root + 0x04, x);
        putf(root + 0x08, y);
        putf(root + 0x0C, z);
    }

    void turned(uint32_t record, uint32_t v) { set_flag_field(record, kTurnedMask, kTurnedShift, v); }
    void stance(uint32_t record, uint32_t v) { set_flag_field(record, kStanceMask, kStanceShift, v); }
    uint32_t stance(uint32_t record) const { return flag_field(record, kStanceMask, kStanceShift); }
    void step_mode(uint32_t record, uint32_t v) { set_flag_field(record, kStepMask, kStepShift, v); }
    uint32_t step_mode(uint32_t record) const { return flag_field(record, kStepMask, kStepShift); }

    // Runs a routine with integer arguments and answers v0.
    uint32_t run_with(uint32_t vram, std::initializer_list<uint32_t> a) {
        args(a);
        run_at(vram);
        return v0();
    }
};

}  // namespace reaction_test
