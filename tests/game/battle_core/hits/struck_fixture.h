// Two fighters for the struck-fighter tests: side A (the live process) and
// side B, each with a model record, a first display object with its root
// transform, and a part list of 20 display objects. Helpers read the handler
// a process was sent to.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "../two_fighters.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace struck_test {

namespace cb = game::combatant;
using dirura::bits_f32;
using dirura::f32_bits;

inline constexpr uint32_t A = sym::combatant_a;
inline constexpr uint32_t B = sym::combatant_b;
inline constexpr uint32_t kFighterA = 0x80320100, kFighterB = 0x80320200;
inline constexpr uint32_t kModelA = 0x80320300, kModelB = 0x80320400;
inline constexpr uint32_t kObjectA = 0x80320500, kObjectB = 0x80320540;
inline constexpr uint32_t kRootA = 0x80320600, kRootB = 0x80320640;
inline constexpr uint32_t kList = 0x80320700;     // side A's part list
inline constexpr uint32_t kObjects = 0x80321000;  // its display objects, 0x40 apart
inline constexpr uint32_t kParts = 20;

class StruckFixture : public battle_core_test::TwoFighterTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        place_fighters({kFighterA, kModelA, kObjectA, kRootA}, {kFighterB, kModelB, kObjectB, kRootB});
        for (uint32_t i = 0; i < kParts; i++) {
            put32(kList + 4 * i, object(i));
            put8(object(i) + 0x22, 1);
        }
        put16(kModelA + 0x0C, kParts);
        records_up();
        lists = &fake(sym::process_list_objects);
        go = &fake(sym::process_goto);
    }
    static constexpr uint32_t object(uint32_t i) { return kObjects + 0x40 * i; }

    // The handler last installed for a process, 0 when none.
    uint32_t sent_to(uint32_t process) const { return last_handler(*go, process); }
    // The fake's recorded float argument i (a1.. in integer registers, then
    // the stack words).
    static float farg(const testkit::FakeCall& c, unsigned i) { return bits_f32(i < 4 ? c.a[i] : c.stack.at(i - 4)); }

    testkit::Fake *lists = nullptr, *go = nullptr;
};

}  // namespace struck_test
