// Services around the battle command process: the one auxiliary process the
// combat core may start, the reload of the battle's files after a window
// screen (as many files per call as memory allows), the ready flag the battle
// flow polls, and the screen-dimming panel process: its spawn and dismissal
// and its two handlers, which fade the black panel in to 102 and out again.
#include <cstdint>

#include "battle/command_menu/command_menu.h"
#include "battle/control/battle_control.h"
#include "boot/process/display_object.h"
#include "boot/process/process.h"
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {

namespace menu_services_detail {

namespace obj = ::game::boot::display_object;
namespace proc = ::game::boot::process_record;

inline constexpr uint32_t kFilesDone = 0xFF;
inline constexpr uint32_t kFileSetSize = 3, kFileSetLongSize = 4;

// The layer of the dim panel.
inline constexpr uint32_t kDimLayer = 3;

// The dim panel: alpha byte of its slot record, the fade step, the alpha it
// holds at.
inline constexpr uint32_t kSlotAlpha = 0x0B;
inline constexpr uint32_t kFadeStep = 20, kDimHold = 102;

// The panel's slot record, or 0 when the process has no panel object.
uint32_t panel_slot(const Guest& g, uint32_t process) {
    const uint32_t panel = g.u32(process + proc::first_object);
    return panel != 0 ? g.u32(panel + obj::slot) : 0;
}

}  // namespace menu_services_detail

// Starts the auxiliary process as a child of a0 when none runs: v0 = 1, else 0.
void battle_aux_process_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.u32(sym::battle::battle_aux_process) != 0) {
        g.ret(0);
        return;
    }
    const uint32_t child = call(rdram, ctx, sym::process_create_child, g.a0(), sym::battle::battle_aux_descriptor);
    g.w32(sym::battle::battle_aux_process, child);
    g.ret(1);
}

// The file reload starts again from the set's first file.
void menu_files_progress_reset(uint8_t* rdram, MipsContext* ctx) {
    Guest(rdram, ctx).w8(sym::battle::menu_files_progress, 0);
}

// Loads the files of the set in order for the owner a0, up to the first one
// that cannot be loaded now (asked for again on the next call). The set: four
// ids in the versus modes, else four with the direct-entry flag, else three.
// v0 = 1 once the whole set is loaded (and from then on, without loading).
void menu_files_load_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_services_detail;
    namespace s = sym::battle;
    Guest g(rdram, ctx);
    const uint32_t owner = g.a0();
    uint32_t set = s::menu_file_set, size = kFileSetSize;
    if (control::is_versus(g.u16(control::kGameMode))) {
        set = s::menu_file_set_versus;
        size = kFileSetLongSize;
    } else if (call(rdram, ctx, s::battle_flag_1a_get) != 0) {
        set = s::menu_file_set_direct;
        size = kFileSetLongSize;
    }
    for (uint32_t i = 0; i < size; i++) {
        if (g.u8(s::menu_files_progress) != i) continue;
        const uint32_t loaded = call(rdram, ctx, sym::resource_load_gated, owner, g.u16(set + 2 * i), 0);
        g.w8(s::menu_files_progress, g.u8(s::menu_files_progress) + loaded);
    }
    if (g.u8(s::menu_files_progress) < size) {
        g.ret(0);
        return;
    }
    g.w8(s::menu_files_progress, kFilesDone);
    g.ret(1);
}

// Stores a0's low byte in the ready flag.
void menu_files_ready_set(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(sym::battle::menu_files_ready, g.a0());
}

// Spawns the dim panel on layer 3 when none exists (keeping the new process,
// or 0 when the spawn failed): v0 = 1, else 0.
void menu_dim_open(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_services_detail;
    Guest g(rdram, ctx);
    if (g.u32(sym::battle::menu_dim_process) != 0) {
        g.ret(0);
        return;
    }
    g.w32(sym::battle::menu_dim_process,
          command_menu::spawn_from_descriptor(rdram, ctx, sym::battle::menu_dim_descriptor, kDimLayer));
    g.ret(1);
}

// Sends the dim panel to its fade-out when one exists: v0 = 1, else 0.
void menu_dim_close(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t panel = g.u32(sym::battle::menu_dim_process);
    if (panel == 0) {
        g.ret(0);
        return;
    }
    call(rdram, ctx, sym::process_goto, panel, sym::battle::battle_dim_panel_fade_out);
    g.ret(1);
}

// (process) The dim panel fades in by 20 a frame and holds at 102 once the
// next value passes the limit. Without a panel object nothing changes.
void battle_dim_panel_fade_in(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_services_detail;
    Guest g(rdram, ctx);
    const uint32_t slot = panel_slot(g, g.a0());
    if (slot == 0) return;
    uint32_t v = g.u8(slot + kSlotAlpha) + kFadeStep;
    if (static_cast<double>(v) > g.D(sym::battle::battle_dim_panel_limit)) v = kDimHold;
    g.w8(slot + kSlotAlpha, v);
}

// (process) The dim panel fades out by 20 a frame; once its alpha is below 20
// the process ends (and with it the panel) and its word is cleared. Without a
// panel object the process ends at once.
void battle_dim_panel_fade_out(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_services_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t slot = panel_slot(g, process);
    const uint32_t alpha = slot != 0 ? g.u8(slot + kSlotAlpha) : 0;
    if (alpha < kFadeStep) {
        g.w32(sym::battle::menu_dim_process, 0);
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    g.w8(slot + kSlotAlpha, alpha - kFadeStep);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_aux_process_start, 0x44),
    QV_FN(menu_files_progress_reset, 0xC),
    QV_FN(menu_files_load_step, 0x15C),
    QV_FN(menu_files_ready_set, 0x10),
    QV_FN(menu_dim_open, 0x88),
    QV_FN(menu_dim_close, 0x3C),
    QV_FN(battle_dim_panel_fade_in, 0x4C),
    QV_FN(battle_dim_panel_fade_out, 0x5C))
// clang-format on

}  // namespace game::battle
