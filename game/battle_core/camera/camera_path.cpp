// Camera path sampling. A move camera's path is an entry of the model table
// whose frames stay in a game file on the cartridge: each sample reads two
// consecutive frames into the path buffer and blends them by the fraction of
// the frame position that the request's tick counter reaches.
#include "battle_core/camera/camera_path.h"

#include "game/kit.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace camera_path_detail {

using namespace camera_path;

inline uint32_t table_record(const Guest& g, uint32_t id) { return g.u32(sym::model_table + 4 * ((id & 0xFFFF) - 1u)); }

// The path's length in ticks: speed x tick rate in single precision, widened
// and truncated toward zero (the game switches the rounding mode for it).
inline int32_t path_ticks(const Guest& g, uint32_t request, uint32_t path) {
    const float rate = static_cast<float>(g.u16(path + kPathRate) & kPathRateMask);
    const float product = g.f32(request + kRequestSpeed) * rate;
    return trunc_to_s32(static_cast<double>(product) * 1.0);
}

inline uint32_t path_of(uint8_t* rdram, MipsContext* ctx, uint32_t request) {
    const Guest g(rdram, ctx);
    return call(rdram, ctx, sym::battle_core::model_table_entry_word, g.u16(request + kRequestId),
                g.u16(request + kRequestIndex));
}

// A 13-bit angle taken as signed: bits 0-12, with the bits above set when
// bit 12 is.
inline int32_t signed13(int32_t v) {
    const uint32_t low = static_cast<uint32_t>(v) & 0x1FFF;
    return static_cast<int16_t>(static_cast<uint16_t>((low & 0x1000) ? (low | 0xE000) : low));
}

}  // namespace camera_path_detail

// (id): the cartridge offset of the file of a model-table id's header, as a
// 64-bit value (v0 the sign of the low word, v1 the offset).
void model_table_file_offset(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_path_detail;
    const Guest g(rdram, ctx);
    const uint32_t header = g.u32(table_record(g, g.a0()) + kTableHeader);
    const uint32_t offset = call(rdram, ctx, sym::file_rom_offset, g.u16(header));
    const uint64_t wide = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(offset)));
    g.ret64(wide);
}

// (id, index): the word of entry `index` of a model-table id. No bounds test.
void model_table_entry_word(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_path_detail;
    const Guest g(rdram, ctx);
    const uint32_t entries = g.u32(table_record(g, g.a0()) + kTableEntries);
    g.ret(g.u32(entries + 4 * (g.a1() & 0xFFFF)));
}

// (request): the path's last tick index.
void camera_path_last_tick(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_path_detail;
    const Guest g(rdram, ctx);
    const uint32_t request = g.a0();
    const uint32_t path = path_of(rdram, ctx, request);
    g.ret(static_cast<uint32_t>(path_ticks(g, request, path) - 1) & 0xFFFF);
}

// (request, &position, &fraction, &ticks with the path's flag, [&span]):
// the frame position the tick counter reaches and its fraction; the position
// stops at the last frame with fraction 0. f0 = frame count - 1.
void camera_path_position(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_path_detail;
    const Guest g(rdram, ctx);
    const uint32_t request = g.a0(), position_out = g.a1(), fraction_out = g.a2(), ticks_out = g.a3();
    const uint32_t span_out = g.arg(4);
    const uint32_t path = path_of(rdram, ctx, request);
    const uint32_t ticks = static_cast<uint32_t>(path_ticks(g, request, path));
    g.w16(span_out, ticks);
    g.w16(ticks_out, (g.u16(path + kPathRate) & kPathFlag) | ticks);

    uint32_t span = ticks & 0xFFFF;
    if (span != 0) {
        span -= 1;
        g.w16(span_out, span);
    }
    const float frames =
        static_cast<float>(static_cast<double>(static_cast<float>(g.u16(path + kPathFrameCount))) - 1.0);
    float position = 0.0f, fraction = 0.0f;
    if (span != 0) {
        position = static_cast<float>(g.u16(request + kRequestTick)) * frames / static_cast<float>(span);
        fraction = position - static_cast<float>(trunc_to_s32(position));
        if (position >= frames) {
            position = frames;
            fraction = 0.0f;
        }
    }
    g.wf32(position_out, position);
    g.wf32(fraction_out, fraction);
    g.retf(frames);
}

// (sample, request): reads frames n and n+1 of the path at the request's
// position into the path buffer and blends them into the 32-byte sample.
// A path without frames reads nothing and gives a zero sample.
void camera_path_sample(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_path_detail;
    const Guest g(rdram, ctx);
    const uint32_t sample = g.a0(), request = g.a1();

    GuestCall offset_call(rdram, ctx);
    offset_call.a(0, g.u16(request + kRequestId)).call(sym::battle_core::model_table_file_offset);
    const uint32_t rom = offset_call.v1();
    const uint32_t path = path_of(rdram, ctx, request);

    if (g.u16(path + kPathFrameCount) == 0) {
        for (uint32_t i = 0; i < kFrameSize; i += 4) g.w32(sample + i, 0);
        return;
    }

    GuestFrame locals(ctx, 16);
    const uint32_t position_at = locals.addr(0), fraction_at = locals.addr(4), ticks_at = locals.addr(8),
                   span_at = locals.addr(10);
    GuestCall c(rdram, ctx);
    c.a(0, request).a(1, position_at).a(2, fraction_at).a(3, ticks_at).stack(4, span_at);
    c.call(sym::battle_core::camera_path_position);
    const float position = g.f32(position_at), fraction = g.f32(fraction_at);

    const uint32_t frame = static_cast<uint32_t>(trunc_to_s32(position)) & 0xFFFF;
    const uint32_t address = ((g.u32(path + kPathFrame0) + frame * kFrameSize) & kFileOffsetMask) + rom;
    call(rdram, ctx, sym::anim_rom_read, address, sym::battle_core::camera_path_buffer, 2 * kFrameSize);

    const uint32_t a = sym::battle_core::camera_path_buffer, b = a + kFrameSize;
    for (uint32_t i = 0; i < kFrameSize; i += 4) g.w32(sample + i, g.u32(a + i));
    for (uint32_t i = 0; i < kFrameFloats; i++) {
        const float fa = g.f32(a + 4 * i), fb = g.f32(b + 4 * i);
        g.wf32(sample + 4 * i, fa + (fb - fa) * fraction);
    }
    const int32_t angle_a = g.s16(a + kFrameAngle);
    const int32_t d =
        signed13(static_cast<int16_t>(static_cast<uint16_t>(g.u16(b + kFrameAngle) - g.u16(a + kFrameAngle))));
    const int32_t angle = trunc_to_s32(static_cast<float>(angle_a) + static_cast<float>(d) * fraction);
    g.w16(sample + kFrameAngle, static_cast<uint32_t>(signed13(angle)));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(model_table_file_offset, 0x40),
    QV_FN(model_table_entry_word, 0x34),
    QV_FN(camera_path_last_tick, 0xF0),
    QV_FN(camera_path_position, 0x228),
    QV_FN(camera_path_sample, 0x318))
// clang-format on

}  // namespace game::battle_core
