// The section table of the game code, and the port's hooks when the game starts.
#include <cstdio>

#include "dirura/lookup.h"
#include "game/kit.h"
#include "game/registration.h"
#include "hostos/os_overrides.h"
#include "hostos/platform/platform.h"
#include "qv/hook_set.h"
#include "qv/host_io.h"
#include "qv/interp.h"
#include "qv/lumo_context.h"
#include "qv/overlay.h"
#include "qv/port_state.h"
#include "qv/startup.h"

namespace qv {

namespace game_hooks_detail {
// The table handed to the runtime lives for the whole run.
game::SectionTable g_sections;

// QV_ACCENTS absent, or with a first character that is neither '0' nor the
// end of the text.
bool accents_wanted() {
    const char* v = hostos::platform::get_env("QV_ACCENTS");
    return v == nullptr || (v[0] != '\0' && v[0] != '0');
}
}  // namespace game_hooks_detail

void register_code_sections() {
    auto& t = game_hooks_detail::g_sections;
    t = game::build_section_table();
    for (const auto& e : t.errors) std::fprintf(stderr, "section table: %s\n", e.c_str());
    register_overlays(t.sections.data(), t.sections.size(), game::kNumSectionSlots, t.overlay_table.data(),
                      t.overlay_table.size());
}

void register_os_override_pairs(const hostos::OsOverride* pairs, size_t count) {
    for (size_t i = 0; i < count; i++) {
        if (pairs[i].vram != 0) register_function_override(pairs[i].vram, pairs[i].func);
    }
}

void register_game_hooks() {
    using namespace game_hooks_detail;
    install_default_port_hooks();
    register_os_override_pairs(hostos::os_override_table.data(), hostos::os_override_table.size());
    register_loader_hooks();
    register_hook_set();
    if (dirura::GuestFn* goto_hook = port_hook(sym::process_goto)) {
        register_function_override(sym::process_goto, goto_hook);
    }
    if (void (*preselect)() = logo_preselect()) preselect();
    overlay_set_blackout(true);
    if (env_switch_set("QV_FONT_TRACE")) {
        if (dirura::GuestFn* map_char = font_trace_map_char_hook()) {
            register_function_override(sym::font_map_char, map_char);
        }
        if (dirura::GuestFn* load_glyph = font_trace_load_glyph_hook()) {
            register_function_override(sym::font_load_glyph, load_glyph);
        }
        std::fprintf(stderr, "[qv] QV_FONT_TRACE: función de mapeo y loader de glifo instrumentados\n");
    } else if (accents_wanted()) {
        if (void (*install)() = accent_hook_installer()) install();
    }
    std::fprintf(stderr, "[qv] %zu code files; loaders envueltos en 0x%08X y 0x%08X\n", kFileLinkRowCount,
                 sym::file_load, sym::file_load_staged);
    std::fflush(stderr);
}

void on_game_start(uint8_t* rdram) {
    set_hook_rdram(rdram);
    install_frame_yield();
    set_interp_frame_source(&get_display_list_count);
    register_game_hooks();
}

}  // namespace qv
