#include "qv/diag/init_game.h"

#include <cstdio>
#include <cstdlib>

#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "dirura/mods.h"
#include "dirura/pi.h"
#include "hostos/platform/platform.h"
#include "qv/diag/call_traces.h"
#include "qv/diag/canaries.h"
#include "qv/diag/data_watch.h"
#include "qv/diag/rcp_registers.h"
#include "qv/diag/watch_window.h"

namespace init_game_detail {

constexpr uint32_t kBootRom = 0x1000;
constexpr uint32_t kBootCartAddress = 0x10001000;
constexpr uint32_t kBootCopySize = 0x100000;
constexpr uint32_t kPatchDataAddress = 0x80801000;

}  // namespace init_game_detail

void init_game(uint8_t* rdram, MipsContext* ctx, gpr entry) {
    using namespace init_game_detail;
    // The diagnostics first: the steps below already write into guest memory.
    qv::diag::set_diag_rdram(rdram);
    qv::diag::install_watch_hooks();
    qv::diag::arm_watch_window();
    qv::diag::arm_canaries();
    qv::diag::arm_data_watchpoints(rdram);
    qv::diag::init_call_traces();
    dirura::set_lookup_rdram(rdram);
    init_overlays();
    load_all_overlays_flat();
    load_overlays_in_rom_range(kBootRom, entry, kBootCopySize);
    dirura::do_rom_read(rdram, entry, kBootCartAddress, kBootCopySize);
    {
        std::lock_guard lock(dirura::mods::mods_mutex());
        const auto& patch = dirura::mods::mod_context().patch_data();
        if (!patch.empty()) dirura::copy_to_guest(rdram, kPatchDataAddress, patch.data(), patch.size());
    }
    ctx->status &= ~kStatusFR;
    ctx->mips3_float_mode = 0;
    ctx->f_odd = &ctx->f0.u32h;
    ctx->r4 = sext32(0x800E5F40);
    dirura::mem_w32(rdram, 0x80000300, 1);            // television type
    dirura::mem_w32(rdram, 0x80000308, 0xB0000000u);  // cartridge base
    dirura::mem_w32(rdram, 0x8000030C, 0);            // reset type
    dirura::mem_w32(rdram, 0x80000318, 0x400000);     // memory size: 4 MiB
    qv::preset_rcp_registers(rdram);
}
