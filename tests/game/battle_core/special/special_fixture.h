// The two fighters of the pair fixture with the fakes every special action
// calls: the battle overlay's hand-overs, the model routines, the turn to the
// axis, process_goto (whose target is the next handler) and the frame index
// (the identity, as the model's counter rounds a whole frame).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "../fighter/pair_fixture.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace special_test {

using namespace pair_test;
namespace cr = game::combatant;

class SpecialTest : public PairTest {
protected:
    void SetUp() override {
        PairTest::SetUp();
        fake_all({sym::battle::battle_fighter_fall, sym::battle::battle_fighter_link_join,
                  sym::battle::battle_fighter_link_start, sym::battle::battle_actor_turn_to_axis, sym::process_goto,
                  sym::model_animate, sym::model_animate_ex, sym::model_blend_reset, sym::process_list_objects});
        fake_all({sym::frame_count_scale});
        faked(sym::frame_count_scale).does([](uint8_t*, MipsContext* c) { c->r2 = c->r4 & 0xFFFF; });
    }
    // Fakes more routines; the log of calls starts afresh.
    void also_fake(std::initializer_list<uint32_t> vrams) { fake_all(vrams); }

    void run(uint32_t handler, const Side& s = kA) { call(handler, {s.process, s.list}); }
    // The handler process_goto installed, 0 when none.
    uint32_t next_handler() {
        auto& go = faked(sym::process_goto);
        return go.count() == 0 ? 0 : go.call(go.count() - 1).a[1];
    }
    size_t hand_overs() {
        return calls_of(sym::battle::battle_fighter_fall) + calls_of(sym::battle::battle_fighter_link_join) +
               calls_of(sym::battle::battle_fighter_link_start);
    }

    uint32_t phase_of(uint32_t record) const {
        return flag_field(record, cr::kFlagSpecialStanceMask, cr::kFlagSpecialStanceShift);
    }
    void set_phase(uint32_t record, uint32_t v) {
        set_flag_field(record, cr::kFlagSpecialStanceMask, cr::kFlagSpecialStanceShift, v);
    }
    uint32_t gait_of(uint32_t record) const { return flag_field(record, cr::kFlagGaitMask, cr::kFlagGaitShift); }
    void set_mode(uint32_t record, uint32_t v) {
        set_flag_field(record, cr::kFlagLinkCodeMask, cr::kFlagLinkCodeShift, v);
    }
    void set_down_bits(uint32_t record, uint32_t v) {
        set_flag_field(record, cr::kFlagDownMask, cr::kFlagDownShift, v);
    }
    void press(const Side& s, uint16_t pressed, uint16_t held = 0) {
        put16(s.pad + 0x04, pressed);
        put16(s.pad + 0x02, held);
    }
    void set_anim(const Side& s, uint32_t id) { put32(s.node + 0x1C, id); }
    void animation_ends(bool ends) { faked(sym::model_animate).returns(ends ? 1 : 0); }
};

inline constexpr uint16_t kA_ = 0x8000, kZ = 0x2000;

}  // namespace special_test
