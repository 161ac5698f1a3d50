// A defending fighter (side A, the live process) and its opponent (side B):
// processes, the first display object with its root model, the animation
// node, the pad and part list, both records up in battle phase 5; and fakes
// of everything the dodge-and-counter and guard handlers call outside their
// own chain. The request fakes write a block that names the request, so the
// block a handler starts shows which request it took.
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
#include "sym/main.h"
#include "testkit/guest.h"

namespace defence_test {

namespace cb = game::combatant;

inline constexpr uint32_t A = sym::combatant_a;  // the defender's record
inline constexpr uint32_t B = sym::combatant_b;  // the opponent's record
inline constexpr uint32_t kFighter = 0x80300000, kOpponent = 0x80300800;
inline constexpr uint32_t kObject = 0x80300100, kModel = 0x80300200, kNode = 0x80300300;
inline constexpr uint32_t kPad = 0x80300500, kList = 0x80300540;
// A block written by the request fakes: the id (battle_fill_state_request) or
// kRoleBlock + entry (battle_actor_request_state), then two marker words.
inline constexpr uint32_t kRoleBlock = 0xE0000000, kBlockWord1 = 0x00000011, kBlockWord2 = 0x3F000000;

class DefenceFixture : public battle_core_test::TwoFighterTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        place_fighters({kFighter, kNode, kObject, kModel, kPad, kList}, {kOpponent});
        put16(kFighter + 0x36, 1);
        records_up();
        putf(kNode + 0x24, 1.0f);
        put8(sym::battle_phase, 5);

        go = &fake(sym::process_goto);
        clear_mark = &fake(sym::battle_core::fighter_parts_clear_mark);
        frame_round = &fake_frame_identity();
        parts_set = &fake(sym::model_set_parts_vec3_18);
        animate = &fake(sym::model_animate);
        animate_ex = &fake(sym::model_animate_ex).records_stack(2);
        side_flag = &fake(sym::battle::battle_side_flag_store);
        turn = &fake(sym::battle::battle_actor_turn_to_axis);
        fill_request = &fake(sym::battle::battle_fill_state_request).does([this](uint8_t*, MipsContext* c) {
            block_at(static_cast<uint32_t>(c->r4), static_cast<uint32_t>(c->r6));
        });
        role_request = &fake(sym::battle::battle_actor_request_state).does([this](uint8_t*, MipsContext* c) {
            block_at(static_cast<uint32_t>(c->r4), kRoleBlock + static_cast<uint32_t>(c->r6));
        });
    }

    void block_at(uint32_t a, uint32_t id) {
        put32(a, id);
        put32(a + 4, kBlockWord1);
        put32(a + 8, kBlockWord2);
    }
    void mirrored(bool on) {
        const uint32_t w = get32(A + cb::kFlags) & ~cb::kFlagStanceMask;
        put32(A + cb::kFlags, w | (on ? cb::kFlagStanceMask : 0));
    }
    void run_handler(uint32_t handler) {
        args({kFighter, kList});
        run_at(handler);
    }
    // The handler last installed for the fighter, 0 when none.
    uint32_t sent_to() const { return last_handler(*go, kFighter); }
    // The memory the handlers may touch: the fighters' processes, node and
    // model, and the game state with both records.
    testkit::Snapshot watch() const {
        return snapshot({{0x80300000, 0x80301000}, {sym::game_state, sym::game_state + 0x1200}});
    }

    testkit::Fake *go, *clear_mark, *frame_round, *parts_set, *animate, *animate_ex, *side_flag, *turn, *fill_request,
        *role_request;
};

}  // namespace defence_test
