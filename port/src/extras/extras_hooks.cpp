// The gameplay extras: hooks on game functions that change an argument before
// the game's body runs, or a result or a piece of guest memory after it, while
// the extras menu's flags are on. The hooks keep no state of their own beyond
// the frame count of the save time trace and their cached switches.
#include <algorithm>
#include <atomic>

#include "dirura/log.h"
#include "game/kit.h"
#include "qv/extras.h"
#include "qv/hook_set.h"
#include "qv/menu.h"
#include "qv/save_edit.h"
#include "qv/saves/point_cycle.h"
#include "qv/settings.h"
#include "qv/watch.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/main.h"

namespace qv {

namespace extras_detail {

// Gauges of the player's side of a battle: maximum and current.
constexpr uint32_t kPowerMax = sym::combatant_a + 0x04;
constexpr uint32_t kPower = sym::combatant_a + 0x06;
constexpr uint32_t kStaminaMax = sym::combatant_a + 0x08;
constexpr uint32_t kStamina = sym::combatant_a + 0x0A;
constexpr uint32_t kGaugeCeiling = 9999;
// The advantage level of the battle state.
constexpr uint32_t kAdvantage = sym::battle_opening_side;
constexpr uint8_t kAdvantageLevel = 2;
// The global progress of game_state.
constexpr uint32_t kProgress = sym::game_state + 0x04;
constexpr uint8_t kRumblePakAnswer = 7;
constexpr uint32_t kTimeTraceFrames = 30;

using Switch = EnvSwitch;

Switch g_no_inf_gauges("QV_NO_INF_GAUGES");
Switch g_pak_trace("QV_PAK_TRACE");
std::atomic<uint32_t> g_frames{0};

// A gauge back to its maximum when the maximum is a plausible one.
void refill(const game::Guest& g, uint32_t max_address, uint32_t current_address) {
    const uint16_t max = g.u16(max_address);
    if (max >= 1 && max <= kGaugeCeiling) g.w16(current_address, max);
}

// The debug levels' jump, when the point cycle moved.
void point_cycle_jump(uint8_t* rdram, MipsContext* ctx) {
    if (!take_point_changed()) return;
    const int idx = std::max(point_cycle_index(), 0);
    if (is_skipped_point(idx)) {
        log_printf("[ciclo] idx=%d esta en la lista de saltos (cuelga): no se ejecuta\n", idx);
        return;
    }
    log_printf("[ciclo] punto idx=%d (fila=%d col=%d)\n", idx, idx / 10, idx % 10);
    if (game_loaded()) {
        request_scene_transition(rdram, ctx, kWarpTransitionKind, static_cast<uint32_t>(idx), kWarpFadeIn,
                                 kWarpFadeOut);
        return;
    }
    start_level_from_template(rdram, first_slot_without_progress(), idx);
}

}  // namespace extras_detail

namespace exd = extras_detail;

namespace extras {

void hook_pad_read_cycle(uint8_t* rdram, MipsContext* ctx) {
    call_game_body(sym::pad_read, rdram, ctx);
    if (exd::g_frames.fetch_add(1) % exd::kTimeTraceFrames == exd::kTimeTraceFrames - 1) {
        save_time_trace(rdram, "run");
    }
    exd::point_cycle_jump(rdram, ctx);
    game::Guest g(rdram, ctx);
    if (!exd::g_no_inf_gauges.on()) {
        const bool ostrel = ostrel_mode_enabled();
        if (ostrel || infinite_power_enabled()) exd::refill(g, exd::kPowerMax, exd::kPower);
        if (ostrel || infinite_stamina_enabled()) exd::refill(g, exd::kStaminaMax, exd::kStamina);
    }
    if (advantage_enabled() && g.u8(exd::kAdvantage) < exd::kAdvantageLevel)
        g.w8(exd::kAdvantage, exd::kAdvantageLevel);
    battle_watch_step(rdram);
}

void hook_combatant_apply_damage(uint8_t* rdram, MipsContext* ctx) {
    if (ostrel_mode_enabled() && static_cast<uint32_t>(ctx->r4) == sym::combatant_a) ctx->r5 = 0;
    call_game_body(sym::battle::combatant_apply_damage, rdram, ctx);
}

void hook_field_damage(uint8_t* rdram, MipsContext* ctx) {
    namespace co = sym::companion;
    if (!ostrel_mode_enabled()) {
        call_game_body(co::func_80379F04_1303514, rdram, ctx);
        return;
    }
    game::Guest g(rdram, ctx);
    const uint16_t pending = g.u16(co::field_damage_amount);
    if (pending != 0) log_printf("[ostrel] dano de campo anulado (dmg=%u)\n", static_cast<unsigned>(pending));
    g.w16(co::field_damage_amount, 0);
    call_game_body(co::func_80379F04_1303514, rdram, ctx);
    g.w16(co::field_damage_amount, pending);
}

void hook_item_add_count(uint8_t* rdram, MipsContext* ctx) {
    if (ostrel_mode_enabled() && static_cast<int8_t>(ctx->r5 & 0xFF) < 0) ctx->r5 = 0;
    call_game_body(sym::item_add_count, rdram, ctx);
}

void hook_attributes_unpack(uint8_t* rdram, MipsContext* ctx) {
    call_game_body(sym::attributes_unpack, rdram, ctx);
    if (ostrel_mode_enabled()) max_live_attributes(rdram);
}

void hook_player_template_load(uint8_t* rdram, MipsContext* ctx) {
    call_game_body(sym::player_template_load, rdram, ctx);
    set_game_loaded(1);
    set_title_active_flag(false);
    if (ostrel_mode_enabled()) max_live_attributes(rdram);
    const int warp = take_level_warp();
    if (warp >= 0) {
        log_printf("[elegir-nivel] warp pendiente tras cargar plantilla: idx=%u\n", static_cast<unsigned>(warp));
        request_scene_transition(rdram, ctx, kWarpTransitionKind, static_cast<uint32_t>(warp), kWarpFadeIn,
                                 kWarpFadeOut);
    }
    if (game::Guest(rdram, ctx).u16(exd::kProgress) == 0) remove_code_key(rdram);
}

void hook_accessory_probe(uint8_t* rdram, MipsContext* ctx) {
    const auto channel = static_cast<unsigned>(ctx->r4);  // the body may reuse a0
    call_game_body(sym::func_80002BE0_37E0, rdram, ctx);
    const bool vibration = vibration_enabled();
    const unsigned before = static_cast<unsigned>(ctx->r2) & 0xFF;
    if (vibration && before == exd::kRumblePakAnswer) ctx->r2 = 0;
    if (exd::g_pak_trace.on()) {
        log_printf("[vib] func_80002BE0 ch=%u vib=%d ret=%d -> %d\n", channel, vibration ? 1 : 0,
                   static_cast<int>(before), static_cast<int>(ctx->r2 & 0xFF));
    }
}

}  // namespace extras

void install_extras_hooks() {
    set_port_hook(sym::pad_read, extras::hook_pad_read_cycle);
    set_port_hook(sym::battle::combatant_apply_damage, extras::hook_combatant_apply_damage);
    set_port_hook(sym::companion::func_80379F04_1303514, extras::hook_field_damage);
    set_port_hook(sym::item_add_count, extras::hook_item_add_count);
    set_port_hook(sym::attributes_unpack, extras::hook_attributes_unpack);
    set_port_hook(sym::player_template_load, extras::hook_player_template_load);
    set_port_hook(sym::func_80002BE0_37E0, extras::hook_accessory_probe);
}

void reset_extras_for_tests() {
    exd::g_no_inf_gauges.reset();
    exd::g_pak_trace.reset();
    exd::g_frames.store(0);
}

}  // namespace qv
