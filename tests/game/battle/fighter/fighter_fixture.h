// Two fighters in synthetic guest memory: side A's process (live_ptr) and
// side B's (opponent_fighter_ptr) with their animation nodes, both records up,
// and fakes of everything a fighter state hands over to. The animation request
// of role n is filled with id 0xA000 + n; the blend, the step and the frame
// count answer what the test sets.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "../request_fakes.h"
#include "battle/control/battle_control.h"
#include "battle/fighter/fighter_state.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_addon.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace fighter_test {

namespace fighter = game::battle::fighter;
namespace control = game::battle::control;

inline constexpr uint32_t kFighterA = 0x80300000;
inline constexpr uint32_t kFighterB = 0x80300200;
inline constexpr uint32_t kNodeA = 0x80300400;
inline constexpr uint32_t kNodeB = 0x80300600;
inline constexpr uint32_t kList = 0x80300800;
inline constexpr uint32_t kNodeParentA = 0x80300900;
inline constexpr uint32_t kInputA = 0x80300A00;
inline constexpr uint32_t kInputB = 0x80300A40;
inline constexpr uint32_t kMenu = 0x80300C00;
inline constexpr uint32_t kDriver = 0x80300E00;
inline constexpr uint32_t kRoleIdBase = 0xA000;

class FighterTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(game::combatant::kLivePtr, kFighterA);
        put32(game::combatant::kOpponentFighterPtr, kFighterB);
        put32(kFighterA + fighter::kNode, kNodeA);
        put32(kFighterB + fighter::kNode, kNodeB);
        put32(kFighterA + fighter::kInputRecord, kInputA);
        put32(kFighterB + fighter::kInputRecord, kInputB);
        put32(kNodeA + fighter::kNodeParent, kNodeParentA);
        put8(kNodeA + fighter::kNodeSide, 0);
        put8(kNodeB + fighter::kNodeSide, 3);
        putf(kNodeA + fighter::kNodeSpeed, 1.0f);
        putf(kNodeB + fighter::kNodeSpeed, 1.0f);
        put16(sym::combatant_a + game::combatant::kHp, 100);
        put16(sym::combatant_b + game::combatant::kHp, 100);
        put8(sym::battle_phase, control::kPhaseFighting);

        for (uint32_t a : kPassive) fakes_[a] = &fake(a);
        fakes_[sym::frame_count_scale] = &fake(sym::frame_count_scale).does([](uint8_t* rdram, MipsContext* ctx) {
            game::Guest g(rdram, ctx);
            g.ret(g.a0() & 0xFFFF);
        });
        fakes_[sym::battle::battle_actor_request_state] =
            &fake(sym::battle::battle_actor_request_state).does([](uint8_t* rdram, MipsContext* ctx) {
                game::Guest g(rdram, ctx);
                battle_test::fill_request(g, kRoleIdBase + (g.a2() & 0xFF), 0x10);
            });
        fakes_[sym::battle::battle_fill_state_request] =
            &fake(sym::battle::battle_fill_state_request).does([](uint8_t* rdram, MipsContext* ctx) {
                game::Guest g(rdram, ctx);
                battle_test::fill_request(g, g.a2());
            });
        fakes_[sym::model_animate_ex] = &fake(sym::model_animate_ex).records_stack(2);
        fakes_[sym::process_create_child] = &fake(sym::process_create_child).returns(kMenu);
        fakes_[sym::battle_addon::addon_menu_driver_spawn] =
            &fake(sym::battle_addon::addon_menu_driver_spawn).returns(kDriver);
    }

    // Runs a handler of the fighter (a0 process, a1 object list).
    void run_state(uint32_t handler, uint32_t process = kFighterA) { call(handler, {process, kList}); }

    uint32_t flags(uint32_t record) const { return get32(record + game::combatant::kFlags); }
    void set_flags(uint32_t record, uint32_t v) { put32(record + game::combatant::kFlags, v); }
    // The fake of a callee.
    testkit::Fake& faked(uint32_t vram) {
        auto it = fakes_.find(vram);
        if (it == fakes_.end()) {
            ADD_FAILURE() << std::hex << vram << " is not faked";
            return *fakes_.begin()->second;
        }
        return *it->second;
    }
    size_t calls_of(uint32_t vram) { return faked(vram).count(); }
    // The handler the fighter moves on to last (0 when it stays).
    uint32_t next_state() {
        const testkit::Fake& f = faked(sym::process_goto);
        return f.count() == 0 ? 0 : f.call(f.count() - 1).a[1];
    }
    void blend_done(bool done) { faked(sym::model_animate_ex).returns(done ? 1 : 0); }
    void step_ends(bool ends) { faked(sym::model_animate).returns(ends ? 1 : 0); }

    // Callees that only record their calls unless a test sets a result.
    static constexpr uint32_t kPassive[] = {
        sym::process_goto,
        sym::process_destroy,
        sym::model_animate,
        sym::model_set_parts_vec3_18,
        sym::model_flags_clear_0001,
        sym::model_blend_reset,
        sym::kind_set_part_vec3,
        sym::kind_set_part19_vec3,
        sym::kind_set_part19_fixed_with_sound,
        sym::func_80129554_1021D24,
        sym::common::fighter_sequence_step,
        sym::battle::battle_fighter_opening,
        sym::battle::battle_actor_sound_at,
        sym::battle_core::fighter_start_hold_1,
        sym::battle_core::fighter_start_hold_4,
        sym::battle_core::battle_core_fall_kind285,
        sym::battle_core::fighter_hit_sound_and_rumble,
        sym::battle_core::battle_core_special_stance_kind285,
        sym::battle_core::battle_core_defeat_effect,
        sym::battle_addon::addon_pose_start,
    };

private:
    std::map<uint32_t, testkit::Fake*> fakes_;
};

}  // namespace fighter_test
