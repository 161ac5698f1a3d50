// The port's hooks of the hook set that no area of their own holds yet: the
// save capsule's save screen and the field damage step of the field companion
// overlay. Each falls through to the body that the loaded section holds at its
// address.
#include <atomic>
#include <cstdio>

#include "dirura/log.h"
#include "game/kit.h"
#include "qv/hook_set.h"
#include "qv/interp.h"
#include "sym/companion.h"

namespace qv {

namespace hook_set_detail {

namespace co = sym::companion;

std::atomic<bool> g_ostrel_mode{false};
std::atomic<bool> g_setup_traced{false};

}  // namespace hook_set_detail

bool ostrel_mode_enabled() { return hook_set_detail::g_ostrel_mode.load(std::memory_order_relaxed); }
void set_ostrel_mode_enabled(bool on) { hook_set_detail::g_ostrel_mode.store(on, std::memory_order_relaxed); }

void hook_save_screen_setup(uint8_t* rdram, MipsContext* ctx) {
    using namespace hook_set_detail;
    if (env_switch_set("QV_MENU_TRACE") && !g_setup_traced.exchange(true)) {
        std::fprintf(stderr, "[save] setup hook (0x80377140) corre\n");
    }
    call_game_body(co::save_capsule_save_setup, rdram, ctx);
}

void hook_save_screen(uint8_t* rdram, MipsContext* ctx) {
    call_game_body(sym::companion::save_capsule_save_screen, rdram, ctx);
}

void hook_field_damage(uint8_t* rdram, MipsContext* ctx) {
    using namespace hook_set_detail;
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

void install_default_port_hooks() {
    namespace co = sym::companion;
    set_default_port_hook(co::save_capsule_save_screen, hook_save_screen);
    set_default_port_hook(co::save_capsule_save_setup, hook_save_screen_setup);
    set_default_port_hook(co::func_80379F04_1303514, hook_field_damage);
    install_interp_hooks();
}

}  // namespace qv
