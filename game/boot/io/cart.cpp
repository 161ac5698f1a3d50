// Cartridge reads: every read of the game goes through one synchronous PI
// transfer that waits for its completion message.
#include "cart_records.h"
#include "game/kit.h"
#include "io.h"
#include "os_entries.h"

namespace game::boot {

void cart_handles_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(sym::rom_handle_ptr, call(rdram, ctx, sym::cart_rom_init));
    g.w32(sym::sram_handle_ptr, call(rdram, ctx, sym::sram_handle_init));
}

// Builds the SRAM handle once and links it into the OS's handle list.
void sram_handle_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t h = sym::sram_handle;
    if (g.u32(h + offsetof(PiHandle, base_address)) == kSramBase) {
        g.ret(h);
        return;
    }
    g.w8(h + offsetof(PiHandle, type), 3);
    g.w8(h + offsetof(PiHandle, latency), 5);
    g.w8(h + offsetof(PiHandle, page_size), 0xD);
    g.w8(h + offsetof(PiHandle, release_duration), 2);
    g.w8(h + offsetof(PiHandle, pulse_width), 0xC);
    g.w8(h + offsetof(PiHandle, domain), 1);
    g.w32(h + offsetof(PiHandle, base_address), kSramBase);
    g.w32(h + offsetof(PiHandle, speed), 0);
    for (uint32_t i = 0; i < sizeof(PiHandle::transfer_state); i += 4) {
        g.w32(h + offsetof(PiHandle, transfer_state) + i, 0);
    }
    call(rdram, ctx, sym::pi_link_handle, h);
    g.ret(h);
}

// (handle, direction, RAM address, device offset, size on the stack): one
// transfer of the whole size; returns once its completion message is in.
void pi_dma_sync(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t handle = g.a0();
    const uint32_t dir = g.a1();
    const uint32_t ram = g.a2();
    const uint32_t dev = g.a3();
    const uint32_t size = g.arg(4);
    if (dir == os::kPiRead) {
        call(rdram, ctx, sym::data_cache_invalidate, ram, size);
        call(rdram, ctx, sym::code_cache_invalidate, ram, size);
    }
    call(rdram, ctx, sym::data_cache_write_back, ram, size);
    g.w8(sym::pi_request + offsetof(PiIoMessage, priority), 0);
    g.w32(sym::pi_request + offsetof(PiIoMessage, reply_queue), sym::cart_dma_queue);
    g.w32(sym::pi_request + offsetof(PiIoMessage, dram_address), ram);
    g.w32(sym::pi_request + offsetof(PiIoMessage, device_offset), dev);
    g.w32(sym::pi_request + offsetof(PiIoMessage, size), size);
    call(rdram, ctx, sym::start_pi_dma_with_handle, handle, sym::pi_request, dir);
    call(rdram, ctx, sym::osRecvMesg, sym::cart_dma_queue, 0, os::kBlock);
}

namespace cart_detail {
void transfer(uint8_t* rdram, MipsContext* ctx, uint32_t handle_ptr, uint32_t dir, uint32_t ram, uint32_t dev,
              uint32_t size) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, g.u32(handle_ptr)).a(1, dir).a(2, ram).a(3, dev).stack(4, size).call(sym::pi_dma_sync);
}
}  // namespace cart_detail

// (cartridge offset, RAM address, size)
void rom_read(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    cart_detail::transfer(rdram, ctx, sym::rom_handle_ptr, os::kPiRead, g.a1(), g.a0(), g.a2());
}

// (device offset, RAM address, size)
void sram_read(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    cart_detail::transfer(rdram, ctx, sym::sram_handle_ptr, os::kPiRead, g.a1(), g.a0(), g.a2());
}

// (RAM address, device offset, size)
void sram_write(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    cart_detail::transfer(rdram, ctx, sym::sram_handle_ptr, os::kPiWrite, g.a0(), g.a1(), g.a2());
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(cart_handles_init, 0x30),
    QV_FN(sram_handle_init, 0x90),
    QV_FN(pi_dma_sync, 0xB8),
    QV_FN(rom_read, 0x40),
    QV_FN(sram_read, 0x40),
    QV_FN(sram_write, 0x48))
// clang-format on

}  // namespace game::boot
