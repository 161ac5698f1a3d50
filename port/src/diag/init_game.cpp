#include "qv/diag/init_game.h"

#include <cstdio>
#include <cstdlib>

#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "dirura/mods.h"
#include "dirura/pi.h"
#include "hostos/platform/platform.h"
#include "qv/diag/rcp_registers.h"

namespace init_game_detail {

constexpr uint32_t kBootRom = 0x1000;
constexpr uint32_t kBootCartAddress = 0x10001000;
constexpr uint32_t kBootCopySize = 0x100000;
constexpr uint32_t kPatchDataAddress = 0x80801000;

void arm_watch_window() {
    const char* addr_text = hostos::platform::get_env("QV_WATCH_ADDR");
    if (!addr_text || !*addr_text) return;
    const uint32_t addr = static_cast<uint32_t>(std::strtoul(addr_text, nullptr, 16));
    uint32_t size = 64;
    if (const char* size_text = hostos::platform::get_env("QV_WATCH_SIZE"); size_text && *size_text) {
        size = static_cast<uint32_t>(std::strtoul(size_text, nullptr, 0));
    }
    if (size < 4) size = 4;
    const uint32_t low = static_cast<uint32_t>(translate_address(sext32(addr)));
    dirura::g_watch_window = {true, low, low + size};
    std::fprintf(stderr, "[WATCH] vigilando RDRAM 0x%08X..0x%08X\n", addr, addr + size);
}

}  // namespace init_game_detail

void init_game(uint8_t* rdram, MipsContext* ctx, gpr entry) {
    using namespace init_game_detail;
    arm_watch_window();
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
