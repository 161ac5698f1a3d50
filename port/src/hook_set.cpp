// The port's hooks on loadable game code: the save capsule's save screen and
// the field damage step of the field companion overlay. Each falls through to
// the body that the loaded section holds at its address.
#include <atomic>
#include <cstdio>

#include "dirura/log.h"
#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "hostos/platform/platform.h"
#include "qv/hook_set.h"

namespace qv {

namespace hook_set_detail {

constexpr uint32_t kSaveScreenSetup = 0x80377140, kSaveScreen = 0x803771A4;
constexpr uint32_t kFieldDamage = 0x80379F04;
// The field companion's pending field damage (u16).
constexpr uint32_t kPendingFieldDamage = 0x80388A68;

std::atomic<bool> g_ostrel_mode{false};
std::atomic<bool> g_setup_traced{false};

void call_body(uint32_t address, uint8_t* rdram, MipsContext* ctx) {
    if (dirura::GuestFn* body = dirura::loaded_section_function(address)) body(rdram, ctx);
}

bool env_set(const char* name) {
    const char* v = hostos::platform::get_env(name);
    return v != nullptr && v[0] != '\0' && v[0] != '0';
}

}  // namespace hook_set_detail

bool ostrel_mode_enabled() { return hook_set_detail::g_ostrel_mode.load(std::memory_order_relaxed); }
void set_ostrel_mode_enabled(bool on) { hook_set_detail::g_ostrel_mode.store(on, std::memory_order_relaxed); }

void hook_save_screen_setup(uint8_t* rdram, MipsContext* ctx) {
    using namespace hook_set_detail;
    if (env_set("QV_MENU_TRACE") && !g_setup_traced.exchange(true)) {
        std::fprintf(stderr, "[save] setup hook (0x80377140) corre\n");
    }
    call_body(kSaveScreenSetup, rdram, ctx);
}

void hook_save_screen(uint8_t* rdram, MipsContext* ctx) {
    hook_set_detail::call_body(hook_set_detail::kSaveScreen, rdram, ctx);
}

void hook_field_damage(uint8_t* rdram, MipsContext* ctx) {
    using namespace hook_set_detail;
    if (!ostrel_mode_enabled()) {
        call_body(kFieldDamage, rdram, ctx);
        return;
    }
    const uint16_t pending = dirura::mem_u16(rdram, kPendingFieldDamage);
    if (pending != 0) log_printf("[ostrel] dano de campo anulado (dmg=%u)\n", static_cast<unsigned>(pending));
    dirura::mem_w16(rdram, kPendingFieldDamage, 0);
    call_body(kFieldDamage, rdram, ctx);
    dirura::mem_w16(rdram, kPendingFieldDamage, pending);
}

void register_hook_set() {
    using namespace hook_set_detail;
    register_function_override(kSaveScreen, hook_save_screen);
    register_function_override(kSaveScreenSetup, hook_save_screen_setup);
    register_function_override(kFieldDamage, hook_field_damage);
}

}  // namespace qv
