// Two battle-core fighters for the turn, recoil, evasion and counter tests:
// F (side A, the live process) and O (side B), each with a model record and a
// first display object with its root transform, both records up; every
// routine these handlers call outside themselves is faked and recorded.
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

namespace two_fighters_test {

namespace cb = game::combatant;
using dirura::bits_f32;
using dirura::f32_bits;

inline constexpr uint32_t R = sym::combatant_a;
inline constexpr uint32_t Q = sym::combatant_b;
inline constexpr uint32_t kF = 0x80330100, kO = 0x80330200;
inline constexpr uint32_t kM = 0x80330300, kN = 0x80330400;
inline constexpr uint32_t kObjectF = 0x80330500, kObjectO = 0x80330540;
inline constexpr uint32_t kRootF = 0x80330600, kRootO = 0x80330640;
inline constexpr uint32_t kList = sym::process_object_list;
inline constexpr uint32_t kStanceShift = 21, kTurnedShift = 19, kStepShift = 13, kDownShift = 29;

class TwoFighters : public battle_core_test::TwoFighterTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        place_fighters({kF, kM, kObjectF, kRootF}, {kO, kN, kObjectO, kRootO});
        records_up();
        go = &fake(sym::process_goto);
        lists = &fake(sym::process_list_objects);
        set_parts = &fake(sym::model_set_parts_vec3_18);
        animate = &fake(sym::model_animate);
        blend = &fake(sym::model_animate_ex).records_stack(2);
        sequence = &fake(sym::common::fighter_sequence_step);
        side_flag = &fake(sym::battle::battle_side_flag_store);
        // Frame indices of whole frames at speed 1.0 are the frames themselves.
        scale = &fake_frame_identity();
    }

    // The handler last installed for a process, 0 when none.
    uint32_t sent_to(uint32_t process) const { return last_handler(*go, process); }
    void run_on(uint32_t handler, uint32_t process = kF) {
        args({process, kList});
        run_at(handler);
    }
    void stance(uint32_t record, uint32_t v) { set_flag_field(record, cb::kFlagStanceMask, kStanceShift, v); }
    void turned(uint32_t record, uint32_t v) { set_flag_field(record, cb::kFlagTurnedMask, kTurnedShift, v); }
    uint32_t turned(uint32_t record) const { return flag_field(record, cb::kFlagTurnedMask, kTurnedShift); }
    void put_request(uint32_t a, uint32_t id, uint32_t frame_flags, float speed) {
        put32(a, id);
        put32(a + 4, frame_flags);
        putf(a + 8, speed);
    }

    testkit::Fake *go = nullptr, *lists = nullptr, *set_parts = nullptr, *animate = nullptr, *blend = nullptr,
                  *sequence = nullptr, *side_flag = nullptr, *scale = nullptr;
};

}  // namespace two_fighters_test
