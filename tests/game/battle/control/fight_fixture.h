// A battle control process in synthetic guest memory with every routine it
// calls faked, for the handlers of the fight and of the outcomes.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "battle/control/battle_control.h"
#include "control_process_fixture.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace fight_fixture {

namespace ctl = game::battle::control;
namespace rec = game::combatant;

using control_test::kProcess;
constexpr uint32_t kChild = 0x80301000;
constexpr uint32_t kOpponentNode = 0x80302000;
constexpr uint32_t kOpponentFighter = 0x80303000;
constexpr uint32_t kOpponentObject = 0x80304000;
constexpr uint32_t kOpponentModel = 0x80305000;
constexpr uint32_t kA = sym::combatant_a;
constexpr uint32_t kB = sym::combatant_b;
constexpr uint32_t kSeries = sym::battle_series_block;

class ControlTest : public control_test::ControlProcessTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (const uint32_t f : {sym::process_goto,
                                 sym::process_destroy,
                                 sym::sound_play,
                                 sym::sound_play_channel,
                                 sym::resource_release,
                                 sym::resource_load_gated,
                                 sym::pad_reset_auto_repeat_all,
                                 sym::func_8012FE50_1028620,
                                 sym::alarm_silence,
                                 sym::field::field_flag_counter_take,
                                 sym::battle::battle_geometry_update,
                                 sym::battle::combatant_compose_motion_rate,
                                 sym::battle::func_8022F850_10F9770,
                                 sym::battle::combatant_regen_power,
                                 sym::battle::combatant_regen_stamina,
                                 sym::battle::combatant_update_pulse,
                                 sym::battle::combatant_compose_offence,
                                 sym::battle::combatant_compose_defence,
                                 sym::battle::combatant_tick_status_counter,
                                 sym::battle::combatant_tick_flag_timer,
                                 sym::battle::battle_flag_1a_get,
                                 sym::battle::battle_message_phase,
                                 sym::battle::combatant_set_move_level,
                                 sym::battle::battle_bump_hit_counters,
                                 sym::battle::battle_link_follow_up,
                                 sym::battle::battle_set_pending_costs,
                                 sym::battle::battle_hit_check_zone_list,
                                 sym::battle::battle_hit_show_loss,
                                 sym::battle::battle_hit_check_move,
                                 sym::battle::battle_hit_check_core_state,
                                 sym::battle::battle_hit_check_counter,
                                 sym::battle::combatant_start_status_effects,
                                 sym::battle::battle_tally_hit_mask,
                                 sym::battle::combatant_update_stamina_loss,
                                 sym::battle::battle_store_player_record,
                                 sym::battle::battle_adjust_bonus,
                                 sym::battle::battle_award_item,
                                 sym::battle::player_update_level_tier,
                                 sym::battle_core::battle_records_mark_set,
                                 sym::battle_core::battle_records_mark_clear,
                                 sym::battle_core::func_8037797C_133264C,
                                 sym::battle_core::func_80378020_1332CF0,
                                 sym::battle_core::player_learn_opponent_move,
                                 sym::battle_core::move_proficiency_gain,
                                 sym::battle_core::combatant_wear_resistance,
                                 sym::battle_core::battle_link_child_spawn,
                                 sym::battle_core::func_80379904_13345D4,
                                 sym::battle_core::player_overall_level_update}) {
            fk(f);
        }
        fk(sym::process_create_child).does([this](uint8_t*, MipsContext* x) { x->r2 = child; });
        // Both fighters stand with full gauges in a story battle.
        put16(kA + rec::kHp, 100);
        put16(kB + rec::kHp, 100);
        mode(4);
    }

    size_t count(uint32_t vram) { return fk(vram).count(); }
    // The descriptors of the children created so far, in order.
    std::vector<uint32_t> children() {
        std::vector<uint32_t> out;
        for (const auto& c : fk(sym::process_create_child).calls()) out.push_back(c.a[1]);
        return out;
    }

    void mode(uint16_t m) { put16(ctl::kGameMode, m); }
    uint8_t phase() { return get8(sym::battle_phase); }

    // The opponent's model as the battle's geometry reaches it.
    void place_opponent(float x, float y, float z, int16_t yaw) {
        put32(sym::opponent_actor_ref, kOpponentNode);
        put32(kOpponentNode, kOpponentFighter);
        put32(kOpponentFighter + 0x24, kOpponentObject);
        put32(kOpponentObject + 0x2C, kOpponentModel);
        putf(kOpponentModel + 0x04, x);
        putf(kOpponentModel + 0x08, y);
        putf(kOpponentModel + 0x0C, z);
        put16(kOpponentModel + 0x12, static_cast<uint16_t>(yaw));
    }

    uint32_t child = kChild;  // what process_create_child answers
};

}  // namespace fight_fixture
