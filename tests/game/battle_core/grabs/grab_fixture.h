// A grabber F (side A, the live process) and its opponent O (side B), each
// with a model record, a first display object with its root transform and a
// display-object list; a grab table of a few rows with their animation
// sequences; and recording fakes of every routine the grab handlers call
// outside their own files (a test sets results or bodies on them).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "../two_fighters.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace grab_test {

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
// Grab sequences (first entries) of the table's rows.
inline constexpr uint32_t kSeq62 = 0x80345000, kSeq63 = 0x80345100, kSeq64 = 0x80345200, kSeqC0 = 0x80345300;
inline constexpr uint32_t kAnim62 = 0x01900062, kAnim63 = 0x01900063, kAnim64 = 0x01900064, kAnimC0 = 0x019000C0;
// Flag word fields.
inline constexpr uint32_t kTurnedMask = 0x180000, kTurnedShift = 19;
inline constexpr uint32_t kStanceMask = 0x600000, kStanceShift = 21;
inline constexpr uint32_t kDownMask = 0x60000000, kDownShift = 29;
inline constexpr uint32_t kBit24 = 0x01000000, kBit31 = 0x80000000;

// One grab_entry.
struct Entry {
    uint8_t key, point, toggle;
    uint16_t grip, release, resume;
    uint32_t sequence, animation;
};

class GrabTest : public battle_core_test::TwoFighterTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        place_fighters({kF, kM, kObjectF, kRootF, 0, kList}, {kO, kN, kObjectO, kRootO});
        records_up();
        putf(kM + 0x24, 1.0f);
        putf(kN + 0x24, 1.0f);
        table({{62, 2, 0, 5, 9, 0, kSeq62, kAnim62},
               {63, 4, 1, 3, 6, 7, kSeq63, kAnim63},
               {64, 1, 0, 4, 8, 0, kSeq64, kAnim64},
               {0xC0, 6, 0, 4, 8, 0, kSeqC0, kAnimC0}});
        // Frame counts come back unchanged from frame_index_u16.
        fake_frame_identity();
    }

    // Writes the grab table's rows, its end row, and each row's first
    // sequence entry (its animation id).
    void table(std::initializer_list<Entry> rows) {
        uint32_t a = sym::battle_core::grab_table;
        for (const Entry& e : rows) {
            put8(a, e.key);
            put8(a + 1, e.point);
            put8(a + 2, e.toggle);
            put16(a + 4, e.grip);
            put16(a + 6, e.release);
            put16(a + 8, e.resume);
            put32(a + 0x10, e.sequence);
            put32(e.sequence, e.animation);
            a += 32;
        }
        put8(a, 87);
    }
    uint32_t row_of(uint32_t key) const {
        for (uint32_t a = sym::battle_core::grab_table; get8(a) != 87; a += 32)
            if (get8(a) == key) return a;
        return 0;
    }

    // The handlers given to process_goto, as (process, handler).
    std::vector<std::pair<uint32_t, uint32_t>> gotos() {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const auto& c : faked(sym::process_goto).calls()) out.push_back({c.a[0], c.a[1]});
        return out;
    }

    void set_move(uint32_t record, uint32_t move) { put8(record + cb::kMoveIndex, move); }

    // Runs a handler of F (a0 F, a1 its list).
    void run_f(uint32_t handler) {
        args({kF, kList});
        run_at(handler);
    }
};

}  // namespace grab_test
