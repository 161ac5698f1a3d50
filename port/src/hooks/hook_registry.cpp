// The hook set: the rows of the port's hooks on game functions in their
// registration order, the hooks the port's areas hand over for them, and the
// helpers every hook body uses to run the game's own code.
#include <mutex>

#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "dirura/mods/redirects.h"
#include "hostos/platform/platform.h"
#include "qv/hook_set.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/logo.h"
#include "sym/main.h"
#include "sym/title.h"

namespace qv {

namespace hook_registry_detail {

constexpr const char* kFxPass2 = "QV_FX_PASS2";

// clang-format off
constexpr std::array<HookSetRow, kHookSetRowCount> kRows = {{
    {sym::title::func_801C1DB8_11BB888, nullptr},      // 1 title main menu frame
    {sym::title::title_battle_menu, nullptr},          // 2 title submenu frame
    {sym::title::title_series_menu, nullptr},          // 3 title submenu frame
    {sym::title::title_file_select, nullptr},          // 4 load screen frame
    {sym::companion::save_capsule_save_screen, nullptr},  // 5 save screen frame
    {sym::companion::save_capsule_save_setup, nullptr},   // 6 save screen set-up
    {sym::text_window_set_params, nullptr},            // 7
    {sym::message_window_open, nullptr},               // 8
    {sym::func_80002BE0_37E0, nullptr},                // 9 controller accessory probe
    {sym::draw_object_tree, nullptr},                  // 10 interpolation: tree walk
    {sym::func_800069A8_75A8, nullptr},                // 11 interpolation: draw dispatcher
    {sym::model_object_draw, nullptr},                 // 12-20 interpolation: draw routines
    {sym::view_lookat_persp_draw, nullptr},
    {sym::view_angles_persp_draw, nullptr},
    {sym::view_lookat_ortho_draw, nullptr},
    {sym::view_angles_ortho_draw, nullptr},
    {sym::func_80008F30_9B30, nullptr},
    {sym::sprite_object_draw, nullptr},
    {sym::glyph_line_draw, nullptr},
    {sym::tile_layer_draw, nullptr},
    {sym::hit_sample_link, kFxPass2},                  // 21-29 interpolation: further routines
    {sym::hit_sample_sweep, kFxPass2},
    {sym::hit_test_pair, kFxPass2},
    {sym::gfx_set_color_image, kFxPass2},
    {sym::gfx_clear_color, kFxPass2},
    {sym::gfx_clear_depth, kFxPass2},
    {sym::rect_sprite_draw, kFxPass2},
    {sym::rect_object_draw, kFxPass2},
    {sym::text_strip_draw, kFxPass2},
    {sym::title::title_idle_state, nullptr},           // 30 title boot state
    {sym::logo::logo_screen_frame, nullptr},           // 31
    {sym::title::title_menu_delayed_open, nullptr},    // 32
    {sym::text_slot_compose, nullptr},                 // 33
    {sym::title::title_area_name_fade_in, nullptr},    // 34 AREA title callback
    {sym::title::title_area_name_hold, nullptr},       // 35 AREA title handler
    {sym::title::title_continue_start, nullptr},       // 36 AREA title handler
    {sym::file_select_entry_area, nullptr},            // 37
    {sym::title::title_stick_pressed, nullptr},        // 38
    {sym::title::title_pad_pressed, nullptr},          // 39
    {sym::attributes_unpack, nullptr},                 // 40
    {sym::player_template_load, nullptr},              // 41
    {sym::slot_load_from_buffer, "QV_SAVEEDIT_DUMP"},  // 42
    {sym::func_8012FE50_1028620, "QV_SCENE_TRACE"},    // 43 scene transition request
    {sym::func_80125968_101E138, "QV_SCENE_TRACE"},    // 44 scene load
    {sym::battle::combatant_apply_damage, nullptr},    // 45
    {sym::item_add_count, nullptr},                    // 46
    {sym::companion::func_80379F04_1303514, nullptr},  // 47 field damage
    {sym::pad_read, nullptr},                          // 48 per-frame controller read
}};
// clang-format on

struct Registry {
    std::mutex mutex;
    std::array<dirura::GuestFn*, kHookSetRowCount> hooks{};
    dirura::GuestFn* process_goto = nullptr;
    void (*logo_preselect)() = nullptr;
    void (*accent_installer)() = nullptr;
    dirura::GuestFn* trace_map_char = nullptr;
    dirura::GuestFn* trace_load_glyph = nullptr;
    void (*file_select_text)(uint8_t*) = nullptr;
};

Registry& registry() {
    static Registry r;
    return r;
}

// The hook slot of an address; null when the address is no row.
dirura::GuestFn** slot_of(Registry& r, uint32_t address) {
    if (address == sym::process_goto) return &r.process_goto;
    for (size_t i = 0; i < kRows.size(); i++)
        if (kRows[i].address == address) return &r.hooks[i];
    return nullptr;
}

template <typename T>
void store(T Registry::*member, T value) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.*member = value;
}
template <typename T>
T load(T Registry::*member) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.*member;
}

}  // namespace hook_registry_detail

bool call_game_body(uint32_t address, uint8_t* rdram, MipsContext* ctx) {
    dirura::GuestFn* body = dirura::loaded_section_function(address);
    if (body == nullptr) return false;
    // A mod that replaces or hooks the game's body is reached the same way
    // the game's own callers reach it.
    body = dirura::mods::redirected_function(body);
    body(rdram, ctx);
    return true;
}

uint32_t call_game_body_on_copy(uint32_t address, uint8_t* rdram, const MipsContext* ctx,
                                std::initializer_list<uint32_t> args) {
    MipsContext copy = *ctx;
    unsigned i = 0;
    for (uint32_t a : args) {
        if (i == 4) break;
        copy.gprs()[4 + i++] = sext32(a);
    }
    if (!call_game_body(address, rdram, &copy)) return 0;
    return static_cast<uint32_t>(copy.r2);
}

uint32_t call_game_body_on_copy(uint32_t address, uint8_t* rdram, const MipsContext* ctx,
                                std::initializer_list<uint32_t> args, uint32_t fifth) {
    MipsContext copy = *ctx;
    unsigned i = 0;
    for (uint32_t a : args) {
        if (i == 4) break;
        copy.gprs()[4 + i++] = sext32(a);
    }
    const uint32_t sp = static_cast<uint32_t>(copy.r29) - 24;
    copy.r29 = sext32(sp);
    dirura::mem_w32(rdram, sp + 16, fifth);
    if (!call_game_body(address, rdram, &copy)) return 0;
    return static_cast<uint32_t>(copy.r2);
}

const std::array<HookSetRow, kHookSetRowCount>& hook_set_rows() { return hook_registry_detail::kRows; }

bool set_port_hook(uint32_t address, dirura::GuestFn* hook) {
    using namespace hook_registry_detail;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    dirura::GuestFn** slot = slot_of(r, address);
    if (slot == nullptr) return false;
    *slot = hook;
    return true;
}

bool set_default_port_hook(uint32_t address, dirura::GuestFn* hook) {
    using namespace hook_registry_detail;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    dirura::GuestFn** slot = slot_of(r, address);
    if (slot == nullptr) return false;
    if (*slot == nullptr) *slot = hook;
    return true;
}

dirura::GuestFn* port_hook(uint32_t address) {
    using namespace hook_registry_detail;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    dirura::GuestFn** slot = slot_of(r, address);
    return slot != nullptr ? *slot : nullptr;
}

void register_hook_set() {
    using namespace hook_registry_detail;
    std::array<dirura::GuestFn*, kHookSetRowCount> hooks;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        hooks = r.hooks;
    }
    for (size_t i = 0; i < kRows.size(); i++) {
        if (hooks[i] == nullptr) continue;
        if (kRows[i].condition != nullptr && !env_switch_set(kRows[i].condition)) continue;
        register_function_override(kRows[i].address, hooks[i]);
    }
}

void set_logo_preselect(void (*step)()) {
    hook_registry_detail::store(&hook_registry_detail::Registry::logo_preselect, step);
}
void (*logo_preselect())() { return hook_registry_detail::load(&hook_registry_detail::Registry::logo_preselect); }
void set_accent_hook_installer(void (*step)()) {
    hook_registry_detail::store(&hook_registry_detail::Registry::accent_installer, step);
}
void (*accent_hook_installer())() {
    return hook_registry_detail::load(&hook_registry_detail::Registry::accent_installer);
}
void set_font_trace_hooks(dirura::GuestFn* map_char, dirura::GuestFn* load_glyph) {
    using namespace hook_registry_detail;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.trace_map_char = map_char;
    r.trace_load_glyph = load_glyph;
}
dirura::GuestFn* font_trace_map_char_hook() {
    return hook_registry_detail::load(&hook_registry_detail::Registry::trace_map_char);
}
dirura::GuestFn* font_trace_load_glyph_hook() {
    return hook_registry_detail::load(&hook_registry_detail::Registry::trace_load_glyph);
}
void set_file_select_text_step(void (*step)(uint8_t*)) {
    hook_registry_detail::store(&hook_registry_detail::Registry::file_select_text, step);
}
void (*file_select_text_step())(uint8_t*) {
    return hook_registry_detail::load(&hook_registry_detail::Registry::file_select_text);
}

void reset_port_hooks_for_tests() {
    using namespace hook_registry_detail;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.hooks.fill(nullptr);
    r.process_goto = nullptr;
    r.logo_preselect = nullptr;
    r.accent_installer = nullptr;
    r.trace_map_char = nullptr;
    r.trace_load_glyph = nullptr;
    r.file_select_text = nullptr;
}

}  // namespace qv
