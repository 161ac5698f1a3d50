// The scatter: a disc of radius r about the effect's position filled with
// sprites on concentric circles of decreasing radius, spaced evenly round
// each circle with a random jitter, each with a random size factor and a
// random first texture frame. The sprites stay where they were put, step
// their texture frames and fade out over the last 10 frames.
#include "effect_record.h"
#include "effect_steps.h"
#include "game/kit.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::common {

using namespace effect;

namespace {

constexpr uint32_t kScatterSlotColor1 = 0x48;
constexpr uint32_t kScatterSlotColor2 = 0x4C;
constexpr int32_t kScatterTurn = 0x2000;
constexpr double kScatterTenth = 10.0;
constexpr int32_t kScatterSizeBase = 50;
constexpr uint8_t kScatterFramedKind = 16;
constexpr uint32_t kScatterFrames = 8;
constexpr uint8_t kScatterWhiteType = 47;
constexpr int32_t kScatterFadeFrames = 10;
constexpr uint8_t kScatterOrange[3] = {0xFF, 0xA5, 0x40};

// The low byte of a truncating conversion; a negative value gives 0xFF.
uint8_t scatter_trunc_byte(double v) {
    const int32_t n = trunc_to_s32(v);
    return static_cast<uint8_t>(n < 0 ? -1 : n);
}

uint32_t scatter_random(uint8_t* rdram, MipsContext* ctx, uint32_t n) { return call(rdram, ctx, sym::random_below, n); }

}  // namespace

// How many sprites a radius needs: x / K1 on its circle and, while the
// radius less K2 is above 0, the count of that smaller radius (modulo 256).
void effect_scatter_count(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float x = g.f12();
    uint8_t n = scatter_trunc_byte(static_cast<double>(x) / g.D(sym::common::effect_scatter_count_divisor));
    const float y = static_cast<float>(static_cast<double>(x) - g.D(sym::common::effect_scatter_count_step));
    if (y > 0.0f) {
        n = static_cast<uint8_t>(n + GuestCall(rdram, ctx).f12(y).call(sym::common::effect_scatter_count).v0());
    }
    g.ret(n);
}

// Puts the sprites from index k0 on circles about (x, y, z), from radius R
// inward by K5, R / K3 sprites to a circle, until the radius or the sprites
// run out. The size factor of a circle grows with its first index.
void effect_scatter_layout(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    uint8_t k = static_cast<uint8_t>(g.a2());
    float radius = bits_f32(g.a3());
    const float x = bits_f32(g.arg(4));
    const float y = bits_f32(g.arg(5));
    const float z = bits_f32(g.arg(6));
    for (;;) {
        const uint8_t n =
            scatter_trunc_byte(static_cast<double>(radius) / g.D(sym::common::effect_scatter_ring_spacing));
        if (n == 0) return;
        for (uint8_t j = 0; j < n; j++) {
            const uint32_t index = uint32_t{k} + j;
            if (index >= g.u8(effect + kObjectCount)) return;
            const uint32_t slot = listed_slot_record(g, list, index);
            g.wf32(slot + kSlotY, y);
            const int32_t half = kScatterTurn / n / 2;
            const double size =
                g.D(sym::common::effect_scatter_size_factor) * static_cast<double>(2 * k + kScatterSizeBase);
            const int16_t a = static_cast<int16_t>(static_cast<int32_t>(j) * kScatterTurn / n +
                                                   static_cast<int32_t>(scatter_random(rdram, ctx, half)));
            g.wf32(slot + kSlotX, radius * effect_angle_sine(rdram, ctx, sym::angle_sin, a) + x);
            g.wf32(slot + kSlotZ, radius * effect_angle_sine(rdram, ctx, sym::angle_cos, a) + z);
            const double rnd = scatter_random(rdram, ctx, k);
            effect_scale_by(g, slot, (rnd + kScatterTenth) * size / kScatterTenth);
        }
        radius = static_cast<float>(static_cast<double>(radius) - g.D(sym::common::effect_scatter_ring_step));
        k = static_cast<uint8_t>(k + n);
        if (!(radius > 0.0f)) return;
    }
}

// Counts, builds and lays out the sprites; the framed kind starts each on a
// random one of its first eight texture frames, and type 47 turns every
// fourth sprite from the (r / K6)th on white with an orange second colour.
void effect_scatter_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    const float radius = g.f32(effect + kParam);
    const uint8_t n =
        static_cast<uint8_t>(GuestCall(rdram, ctx).f12(radius).call(sym::common::effect_scatter_count).v0());
    g.w8(effect + kObjectCount, n);
    if (n == 0) {
        call(rdram, ctx, sym::process_goto, effect, sym::common::effect_end);
        return;
    }
    if (!effect_objects_made(rdram, ctx, effect)) return;
    GuestCall c(rdram, ctx);
    c.a(0, effect).a(1, list).a(2, 0).a(3, g.u32(effect + kParam));
    c.stack(4, g.u32(effect + kPos)).stack(5, g.u32(effect + kPos + 4)).stack(6, g.u32(effect + kPos + 8));
    c.call(sym::common::effect_scatter_layout);
    if (g.u8(effect + kObjectKind) == kScatterFramedKind) {
        for (uint8_t i = 0; i < g.u8(effect + kObjectCount); i++) {
            const uint32_t slot = listed_slot_record(g, list, i);
            g.w8(slot + kSlotAnimFrame, scatter_random(rdram, ctx, kScatterFrames));
            if (g.u8(effect + kEffectType) != kScatterWhiteType) continue;
            const uint8_t first = scatter_trunc_byte(static_cast<double>(g.f32(effect + kParam)) /
                                                     g.D(sym::common::effect_scatter_white_divisor));
            if (i >= first && (i & 3) == 0) {
                for (uint32_t k = 0; k < 3; k++) {
                    g.w8(slot + kScatterSlotColor1 + k, 0xFF);
                    g.w8(slot + kScatterSlotColor2 + k, kScatterOrange[k]);
                }
            }
        }
    }
    g.w16(effect + kElapsed, 0);
    call(rdram, ctx, sym::process_goto, effect, sym::common::effect_scatter_step);
}

// Steps the texture frames and, over the last 10 frames, fades the sprites'
// first colour from its start alpha; ends the frame after the duration or on
// the owner's request.
void effect_scatter_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    call(rdram, ctx, sym::model_sequence_step_all, effect);
    const int32_t duration = g.u16(effect + kDuration);
    const int32_t count = g.u16(effect + kElapsed);
    if (duration - kScatterFadeFrames < count) {
        const float t = static_cast<float>(static_cast<double>(count - duration + kScatterFadeFrames) / kScatterTenth);
        for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
            const uint32_t alpha =
                call(rdram, ctx, sym::common::byte_lerp, g.u8(effect + kColor1Start + 3), 0, f32_bits(t));
            g.w8(listed_slot_record(g, list, i) + kSlotColor1Alpha, alpha);
        }
    }
    if (effect_frame_ends(g, effect)) effect_finish(rdram, ctx, effect, list);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(effect_scatter_count, 0xF0),
    QV_FN(effect_scatter_layout, 0x300),
    QV_FN(effect_scatter_init, 0x228),
    QV_FN(effect_scatter_step, 0x110))
// clang-format on

}  // namespace game::common
