// Animation keys read from the cartridge a few bytes at a time.
#include <cmath>

#include "boot/gfx/gfx.h"

namespace game::boot {

namespace anim_keys_detail {

// Truncation toward zero under the toward-zero rounding mode, restoring the
// caller's mode afterwards, as the console's conversions do.
template <typename F>
int32_t truncate_toward_zero(F value) {
    const int saved = get_fpu_rounding_mode();
    set_fpu_rounding_mode(1);
    const int32_t r = trunc_to_s32(static_cast<double>(value));
    set_fpu_rounding_mode(saved);
    return r;
}

}  // namespace anim_keys_detail

// (cartridge offset, destination, size): rom_read with the cartridge-busy byte raised.
void anim_rom_read(uint8_t* rdram, MipsContext* ctx) {
    namespace d = anim_keys_detail;
    Guest g(rdram, ctx);
    const uint32_t offset = g.a0(), dest = g.a1(), size = g.a2();
    g.w8(sym::cart_busy_flag, 1);
    call(rdram, ctx, sym::rom_read, offset, dest, size);
    g.w8(sym::cart_busy_flag, 0);
}

// (anim_request by value in a0..a2, part index, part_key address on the stack)
void anim_fetch_part_key(uint8_t* rdram, MipsContext* ctx) {
    namespace d = anim_keys_detail;
    Guest g(rdram, ctx);
    const uint32_t id = g.a0(), w1 = g.a1(), w2 = g.a2();
    const uint32_t part = g.a3() & 0xFFFF;
    const uint32_t out = g.arg(4);

    GuestCall base_call(rdram, ctx);
    base_call.a(0, id).call(sym::anim_file_rom_offset);
    const uint32_t base = base_call.v1();
    call(rdram, ctx, sym::anim_header_load, id);
    const uint32_t groups = g.u8(sym::anim_header_buffer + 0x0D);
    const uint32_t parts = g.u8(sym::anim_header_buffer + 0x0C);

    // The request again in guest memory, for anim_frame_position.
    GuestFrame local(ctx, 32);
    const uint32_t request = local.addr(0), position = local.addr(12), fraction = local.addr(16),
                   count = local.addr(20), last = local.addr(24);
    g.w32(request, id);
    g.w32(request + 4, w1);
    g.w32(request + 8, w2);
    GuestCall pos(rdram, ctx);
    pos.a(0, request).a(1, position).a(2, fraction).a(3, count).stack(4, last).call(sym::anim_frame_position);
    const float p = g.f32(position);

    const uint32_t frame = static_cast<uint32_t>(d::truncate_toward_zero(p)) & 0xFFFF;
    const uint32_t index = part + parts * frame;
    const uint32_t offset = base + ((g.u32(sym::anim_header_buffer) + 6 * groups * index) & 0xFFFFFF);
    call(rdram, ctx, sym::anim_rom_read, offset, sym::anim_key_block, 6 * groups);

    for (uint32_t i = 0; i < 4; i++) g.w8(out + i, g.u8(sym::anim_key_block + i));
    g.w16(out + 4, g.u16(sym::anim_key_block + 4));
    for (uint32_t i = 0; i < 3; i++) {
        const float scale =
            groups == 2 ? static_cast<float>(static_cast<double>(g.s16(sym::anim_key_block + 6 + 2 * i)) * 0.00390625)
                        : 1.0f;
        g.wf32(out + 8 + 4 * i, scale);
    }
}

// (address of an anim_request) -> the last frame index as a u16.
void anim_last_frame(uint8_t* rdram, MipsContext* ctx) {
    namespace d = anim_keys_detail;
    Guest g(rdram, ctx);
    const uint32_t request = g.a0();
    call(rdram, ctx, sym::anim_header_load, g.u32(request));
    const float n = static_cast<float>(g.u16(sym::anim_header_buffer + 0x0A) & 0x7FFF);
    const float x = g.f32(request + 8) * n;
    const int32_t t = d::truncate_toward_zero(static_cast<double>(x) + 0.5);
    g.ret(static_cast<uint32_t>(t - 1) & 0xFFFF);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(anim_rom_read, 0x44),
    QV_FN(anim_last_frame, 0x114),
    QV_FN(anim_fetch_part_key, 0x1F8))
// clang-format on

}  // namespace game::boot
