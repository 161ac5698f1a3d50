// Animation data: the model-table lookup, the animation header and the mapping
// of a state's tick to a keyframe position.
#include "anim_math.h"
#include "anim_records.h"
#include "boot/anim/anim.h"
#include "game/kit.h"

namespace game::boot {

using namespace anim;

// Cartridge offset of the file that holds the animation data of a model, as a
// 64-bit value (high word in v0, low word in v1).
void anim_file_rom_offset(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0();
    const uint32_t record = g.u32(model_table_word(id >> 16));
    const uint32_t file_id = g.u16(g.u32(record + 0x00));
    GuestCall c(rdram, ctx);
    c.a(0, file_id).call(sym::file_rom_offset);
    const uint32_t offset = c.v0();
    g.ret64(static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(offset))));
}

// Copies the 16-byte header of an animation into anim_header_buffer.
void anim_header_load(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0();
    const uint32_t record = g.u32(model_table_word(id >> 16));
    const uint32_t list = g.u32(record + 0x04);
    const uint32_t header = g.u32(list + 4 * (id & 0xFFFF));
    for (uint32_t k = 0; k < 16; k += 4) g.w32(sym::anim_header_buffer + k, g.u32(header + k));
}

// a0 = anim_state, a1 = f32 out (keyframe position), a2 = f32 out (fraction),
// a3 = u16 out (length word), stack 4 = u16 out (last tick).
// Returns the keyframe count minus 1 in f0.
void anim_frame_position(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t state = g.a0();
    const uint32_t position_out = g.a1();
    const uint32_t fraction_out = g.a2();
    const uint32_t length_out = g.a3();
    const uint32_t last_out = g.arg(4);

    game::call(rdram, ctx, sym::anim_header_load, g.u32(state + anim_state::id));
    const uint16_t duration = g.u16(sym::anim_header_buffer + anim_header::duration);
    const float scaled = g.f32(state + anim_state::time_scale) * static_cast<float>(duration & 0x7FFF);
    const uint16_t ticks = static_cast<uint16_t>(to_u32(static_cast<double>(scaled) + 0.5));
    g.w16(length_out, (duration & anim_header::loop) | ticks);
    const uint16_t last = ticks == 0 ? 0 : static_cast<uint16_t>(ticks - 1);
    g.w16(last_out, last);

    const float last_key = static_cast<float>(g.u16(sym::anim_header_buffer + anim_header::key_count)) - 1.0f;
    float position = 0.0f;
    float fraction = 0.0f;
    if (last != 0) {
        position = (static_cast<float>(g.u16(state + anim_state::tick)) * last_key) / static_cast<float>(last);
        fraction = position - static_cast<float>(trunc_to_s32(position));
        if (position >= last_key) {
            position = last_key;
            fraction = 0.0f;
        }
    }
    g.wf32(position_out, position);
    g.wf32(fraction_out, fraction);
    g.retf(last_key);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(anim_file_rom_offset, 0x48),
    QV_FN(anim_header_load, 0x60),
    QV_FN(anim_frame_position, 0x238))
// clang-format on

}  // namespace game::boot
