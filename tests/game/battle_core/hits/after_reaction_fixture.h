// The struck fighter after its reaction: side A (the live process) with its
// model, first display object, pad and part list, and side B as opponent;
// fakes of every routine the reaction, wall, knock-down and hold states call
// outside themselves. Helpers set flag-word fields and read the handler a
// process was sent to.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "../../battle/request_fakes.h"
#include "../two_fighters.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace after_reaction_test {

namespace cb = game::combatant;
using dirura::bits_f32;
using dirura::f32_bits;

inline constexpr uint32_t A = sym::combatant_a;
inline constexpr uint32_t B = sym::combatant_b;
inline constexpr uint32_t kFighter = 0x80330100, kOpponent = 0x80330200;
inline constexpr uint32_t kModel = 0x80330300, kOpponentModel = 0x80330400;
inline constexpr uint32_t kObject = 0x80330500, kRoot = 0x80330600;
inline constexpr uint32_t kPad = 0x80330700;
inline constexpr uint32_t kList = 0x80330800;
inline constexpr uint32_t kPhase = sym::battle_phase;

// Flag-word fields of the record.
inline constexpr uint32_t kHoldShift = 25, kTurnedShift = 19, kModeShift = 16, kStanceShift = 21, kDownShift = 29;

class AfterReactionFixture : public battle_core_test::TwoFighterTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        place_fighters({kFighter, kModel, kObject, kRoot, kPad}, {kOpponent, kOpponentModel});
        putf(kModel + 0x24, 1.0f);
        records_up();
        put8(kPhase, 5);

        go = &fake(sym::process_goto);
        side_flag = &fake(sym::battle::battle_side_flag_store);
        reset_frames = &fake(sym::model_blend_reset);
        down_start = &fake(sym::battle::battle_fighter_fall);
        mode5 = &fake(sym::battle::battle_fighter_link_join);
        resume = &fake(sym::battle::battle_fighter_settle_to_stand);
        fill = &fake(sym::battle::battle_fill_state_request).does([](uint8_t* rdram, MipsContext* c) {
            battle_test::fill_request(game::Guest(rdram, c), c->r6, 0x10);
        });
        blend = &fake(sym::model_animate_ex).records_stack(2);
        animate = &fake(sym::model_animate);
        set_parts = &fake(sym::model_set_parts_vec3_18);
        prepare = &fake(sym::battle_core::fighter_parts_clear_mark);
        sequence = &fake(sym::common::fighter_sequence_step);
        part_vec = &fake(sym::kind_set_part_vec3);
        faces = &fake(sym::battle::battle_actor_faces_axis_strict);
        row_flag = &fake(sym::battle::battle_opponent_row_flag);
        frame_scale = &fake_frame_identity();
    }

    void field(uint32_t record, uint32_t shift, uint32_t width, uint32_t v) {
        const uint32_t mask = ((1u << width) - 1) << shift;
        put32(record + cb::kFlags, (get32(record + cb::kFlags) & ~mask) | ((v << shift) & mask));
    }
    uint32_t field_of(uint32_t record, uint32_t shift, uint32_t width) const {
        return (get32(record + cb::kFlags) >> shift) & ((1u << width) - 1);
    }
    void hold(uint32_t v, uint32_t record = A) { field(record, kHoldShift, 4, v); }
    uint32_t hold_of(uint32_t record = A) const { return field_of(record, kHoldShift, 4); }
    void turned(uint32_t v) { field(A, kTurnedShift, 2, v); }
    uint32_t turned_of() const { return field_of(A, kTurnedShift, 2); }
    void mode(uint32_t v) { field(A, kModeShift, 3, v); }
    void down(uint32_t v, uint32_t record = A) { field(record, kDownShift, 2, v); }

    void run_handler(uint32_t handler) {
        args({kFighter, kList});
        run_at(handler);
    }
    // The handler last installed for the fighter, 0 when none.
    uint32_t sent_to(uint32_t process = kFighter) const { return last_handler(*go, process); }

    testkit::Fake *go, *side_flag, *reset_frames, *down_start, *mode5, *resume, *fill, *blend, *animate, *set_parts,
        *prepare, *sequence, *part_vec, *faces, *row_flag, *frame_scale;
};

}  // namespace after_reaction_test
