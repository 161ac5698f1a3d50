// The section table of the game code, and the port's hooks when the game starts.
#include <cstdio>

#include "dirura/lookup.h"
#include "game/registration.h"
#include "hostos/os_overrides.h"
#include "qv/hook_set.h"
#include "qv/host_io.h"
#include "qv/port_state.h"
#include "qv/startup.h"

namespace qv {

namespace game_hooks_detail {
// The table handed to the runtime lives for the whole run.
game::SectionTable g_sections;
}  // namespace game_hooks_detail

void register_code_sections() {
    auto& t = game_hooks_detail::g_sections;
    t = game::build_section_table();
    for (const auto& e : t.errors) std::fprintf(stderr, "section table: %s\n", e.c_str());
    register_overlays(t.sections.data(), t.sections.size(), game::kNumSectionSlots, t.overlay_table.data(),
                      t.overlay_table.size());
}

void register_game_hooks() {
    for (const auto& e : hostos::os_override_table) {
        if (e.vram != 0) register_function_override(e.vram, e.func);
    }
    register_loader_hooks();
    register_hook_set();
}

void on_game_start(uint8_t* rdram) {
    set_hook_rdram(rdram);
    install_frame_yield();
    register_game_hooks();
}

}  // namespace qv
