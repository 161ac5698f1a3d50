// The close-range move's fighter (side A) and its opponent, with fakes of
// everything its states call: the state request fills {id, frame 0, flags 0,
// speed 1.0}, the frame index is the identity, and the animation step can
// play a looping animation of a given length whose repeat bits the loop-flag
// clear really clears.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "../fighter/pair_fixture.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace close_move_test {

namespace cb = game::combatant;
using dirura::bits_f32;
using dirura::f32_bits;
using pair_test::kA;
using pair_test::kB;

inline constexpr uint32_t kLoopBits = 0x300;

class CloseMoveTest : public pair_test::PairTest {
protected:
    void SetUp() override {
        PairTest::SetUp();
        fake_all({sym::process_goto,
                  sym::battle::battle_actor_turn_to_axis,
                  sym::battle::battle_actor_axis_turn_step,
                  sym::model_animate_ex,
                  sym::model_set_parts_vec3_18,
                  sym::model_animate,
                  sym::model_blend_reset,
                  sym::fighter_part_meshes_set,
                  sym::battle_core::fighter_parts_clear_mark,
                  sym::battle::battle_side_flag_store,
                  sym::model_flags_clear_0300,
                  sym::sound_play,
                  sym::battle_core::energy_spawn_points_6_32,
                  sym::battle_core::energy_spawn_points_12_9,
                  sym::battle_core::energy_spawn_at_point,
                  sym::kind_get_vec3,
                  sym::model_set_parts_vec3,
                  sym::kind_set_part19_fixed_with_sound,
                  sym::battle_core::strike_trail_spawn,
                  sym::battle::battle_fill_state_request,
                  sym::frame_count_scale});
        faked(sym::battle::battle_fill_state_request).does([](uint8_t* r, MipsContext* c) {
            const uint32_t a = static_cast<uint32_t>(c->r4);
            dirura::mem_w32(r, a, static_cast<uint32_t>(c->r6));
            dirura::mem_w32(r, a + 4, 0);
            dirura::mem_wf32(r, a + 8, 1.0f);
        });
        faked(sym::frame_count_scale).does([](uint8_t*, MipsContext* c) { c->r2 = c->r4 & 0xFFFF; });
        faked(sym::model_flags_clear_0300).does([](uint8_t* r, MipsContext* c) {
            const uint32_t a = static_cast<uint32_t>(c->r5);
            const uint16_t v = dirura::mem_u16(r, a);
            dirura::mem_w16(r, a, v & ~kLoopBits);
            c->r2 = (v & kLoopBits) != 0;
        });
        faked(sym::model_animate_ex).records_stack(2);
        faked(sym::model_set_parts_vec3).records_stack(1);
        putf(kA.node + 0x24, 1.0f);
    }

    // The model plays `animation` from frame 0 over `length` frames; the step
    // advances the frame, wraps while a repeat bit is set and reports the end.
    void play(uint32_t animation, uint16_t length, uint16_t flags = 0) {
        put32(kA.node + 0x1C, animation);
        put16(kA.node + 0x20, 0);
        put16(kA.node + 0x22, flags);
        length_ = length;
        faked(sym::model_animate).does([this](uint8_t*, MipsContext* c) {
            uint16_t f = get16(kA.node + 0x20) + 1;
            c->r2 = 0;
            if (f >= length_) {
                if (get16(kA.node + 0x22) & kLoopBits) {
                    f = 0;
                } else {
                    f = length_ - 1;
                    c->r2 = 1;
                }
            }
            put16(kA.node + 0x20, f);
        });
    }
    void run_handler(uint32_t handler, const pair_test::Side& s = kA) {
        args({s.process, s.list});
        run_at(handler);
    }
    // The handler last installed for a process, 0 when none.
    uint32_t sent_to(uint32_t process) { return last_handler(faked(sym::process_goto), process); }
    uint16_t length_ = 0;
};

}  // namespace close_move_test
