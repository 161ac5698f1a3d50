// A striking fighter (side A, the live process) and its opponent (side B):
// processes, animation nodes, the fighter's pad, one core move row with its
// four step lists, and fakes of everything the strike handlers call outside
// the strike code itself. Helpers set the playing step and frame, the contact
// stage, and read the handler a process was sent to.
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

namespace strike_test {

namespace cb = game::combatant;

inline constexpr uint32_t A = sym::combatant_a;  // the striker's record
inline constexpr uint32_t B = sym::combatant_b;  // the opponent's record
inline constexpr uint32_t kFighter = 0x80300100, kOpponent = 0x80300200;
inline constexpr uint32_t kNode = 0x80300300, kOpponentNode = 0x80300400;
inline constexpr uint32_t kPad = 0x80300500;
inline constexpr uint32_t kList = 0x80300600;
inline constexpr uint32_t kCamera = 0x80300700;
// The core move row and its step lists; each step's first word is its animation.
inline constexpr uint32_t kRow = 0x80300800;
inline constexpr uint32_t kStrikeStep = 0x80300900, kFollowStep = 0x80300920, kWhiffStep = 0x80300940,
                          kBlockedStep = 0x80300960;
inline constexpr uint32_t kStrikeAnim = 0x0A000011, kWhiffAnim = 0x0A000022;
// The battle move table row the record points at.
inline constexpr uint32_t kMoveRow = 0x80300A00;

class StrikeFixture : public battle_core_test::TwoFighterTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        place_fighters({kFighter, kNode, 0, 0, kPad}, {kOpponent, kOpponentNode});
        put16(kFighter + 0x36, 1);
        records_up();
        putf(kNode + 0x24, 1.0f);
        putf(A + cb::kEffectRate, 1.0f);
        putf(A + cb::kStartRate, 1.0f);
        put32(A + cb::kMoveRow, kMoveRow);
        window(10, 14);
        put32(kRow + 0x10, kStrikeStep);
        put32(kRow + 0x14, kFollowStep);
        put32(kRow + 0x18, kWhiffStep);
        put32(kRow + 0x1C, kBlockedStep);
        put32(kStrikeStep, kStrikeAnim);
        put32(kWhiffStep, kWhiffAnim);

        move_row = &fake(sym::battle_core::combatant_move_row).returns(kRow);
        fake_frame_identity();
        go = &fake(sym::process_goto);
        meshes = &fake(sym::fighter_part_meshes_set);
        mesh_code = &fake(sym::kind_set_part19_fixed_with_sound);
        clear_mark = &fake(sym::battle_core::fighter_parts_clear_mark);
        point = &fake(sym::battle_core::fighter_strike_point);
        quadrant = &fake(sym::battle_core::fighter_strike_quadrant).returns(3);
        rumble = &fake(sym::battle::battle_actor_rumble_pulse);
        stub = &fake(sym::battle_core::battle_empty_stub);
        blocked = &fake(sym::battle_core::blocked_hit_react);
        knock_back = &fake(sym::battle_core::strike_knock_back);
        side_flag = &fake(sym::battle::battle_side_flag_store);
        anim_step = &fake(sym::common::actor_anim_step);
        sequence_step = &fake(sym::common::fighter_sequence_step);
        swing = &fake(sym::battle_core::fighter_swing_sound);
        random = &fake(sym::random_below).returns(1);
        band = &fake(sym::battle_core::move_reach_band).returns(2);
        camera = &fake(sym::battle_core::move_camera_start);
        stop_flag = &fake(sym::model_flags_set_0002);
    }

    // A fresh fixture for the next case of a table (the call log goes on).
    void fresh() {
        TearDown();
        SetUp();
        log_mark = call_log().size();
    }

    // The hit window of the row, in frames at speed 1.0.
    void window(uint16_t first, uint16_t last) {
        put16(kRow + 0x04, first);
        put16(kRow + 0x06, last);
    }
    // The node plays the given step (its animation too) at the given frame.
    void playing(uint32_t step, uint16_t frame) {
        put32(kNode + 0x7C, step);
        put32(kNode + 0x1C, get32(step));
        put16(kNode + 0x20, frame);
        put16(kNode + 0x80, 0);
    }
    void contact_stage(uint8_t s) { put8(A + cb::kContactState, s); }
    void run_handler(uint32_t handler) {
        args({kFighter, kList});
        run_at(handler);
    }
    // The handler last installed for a process, 0 when none.
    uint32_t sent_to(uint32_t process) const { return last_handler(*go, process); }

    size_t log_mark = 0;
    testkit::Fake *move_row, *go, *meshes, *mesh_code, *clear_mark, *point, *quadrant, *rumble, *stub, *blocked,
        *knock_back, *side_flag, *anim_step, *sequence_step, *swing, *random, *band, *camera, *stop_flag;
};

}  // namespace strike_test
