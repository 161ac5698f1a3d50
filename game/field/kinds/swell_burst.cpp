// Short-lived effect kinds: one that swells and shrinks with two flashes, one
// that fades in and out while cycling its colours, and the expanding burst
// that hurts the player on contact while its three display objects grow,
// rise and fade.
#include "game/kit.h"
#include "game/registration.h"
#include "kinds.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace swell_burst {

// Display objects: visible byte and slot record; the slot's fields.
constexpr uint32_t kSbVisible = 0x22, kSbSlot = 0x30;
constexpr uint32_t kSbSlotPos = 0x04, kSbSlotScale = 0x18, kSbSlotPrim = 0x48, kSbSlotAlpha = 0x4B;
constexpr uint32_t kSbSlotEnv = 0x4C;

constexpr uint32_t kSbSwellGrow = 2, kSbSwellShrink = 4, kSbSecondFlashAt = 4;

// The flash: grey fading from white, and its size and lifetime.
constexpr uint32_t kSbFlashWhite = 255, kSbFlashGrey = 128, kSbFlashAlpha = 140, kSbFlashLife = 8;
constexpr int32_t kSbFlashFade = -4;

constexpr uint32_t kSbPulseFadeIn = 10, kSbPulseFadeOut = 18, kSbPulseRise = 20, kSbPulseDrop = 6;
constexpr uint32_t kSbPulseAngleStep = 400;

constexpr uint32_t kSbBurstHurtFrames = 75, kSbBurstFadeInFrames = 4, kSbBurstFadeFrom = 21;
constexpr uint32_t kSbBurstRise = 0x37, kSbBurstDrop = 4, kSbBurstEnd = 8;
constexpr uint32_t kSbRingDrop = 5, kSbRingEnd = 20, kSbFlatRise = 0x3C, kSbFlatDrop = 5, kSbFlatEnd = 5;
constexpr uint32_t kSbBurstModel = 0x4B5, kSbBurstEntry = 1, kSbContactEffect = 2;
constexpr float kSbFirstRadius = 12.0f, kSbRadius = 3.0f, kSbKnockBack = 1.0f, kSbLift = 100.0f;

inline uint32_t sb_slot(const Guest& g, uint32_t list, uint32_t i) { return g.u32(g.u32(list + 4 * i) + kSbSlot); }

// a := (double)a + d, stored as a float.
inline void sb_add(const Guest& g, uint32_t at, double d) {
    g.wf32(at, static_cast<float>(static_cast<double>(g.f32(at)) + d));
}

inline void sb_flash(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t values) {
    const Guest g(rdram, ctx);
    const uint32_t pos = process + kinds::kWorkPosition;
    const float y = static_cast<float>(static_cast<double>(g.f32(pos + 4)) + g.f64(values));
    GuestCall c(rdram, ctx);
    c.f12(g.f32(pos)).f14(y).a(2, g.u32(pos + 8)).a(3, f32_bits(0.0f));
    c.stack(4, g.u32(values + 8)).stackf(5, 0.0f).stackf(6, 0.0f);
    c.stack(7, kSbFlashWhite).stack(8, kSbFlashWhite).stack(9, kSbFlashWhite);
    c.stack(10, kSbFlashGrey).stack(11, kSbFlashGrey).stack(12, kSbFlashGrey).stack(13, kSbFlashAlpha);
    c.stack(14, static_cast<uint32_t>(kSbFlashFade)).stack(15, g.u32(values + 12));
    c.stack(16, kSbFlashLife).stack(17, 0).call(sym::spawn_positioned_process);
}

}  // namespace swell_burst

void field_swell_then_shrink(uint8_t* rdram, MipsContext* ctx) {
    using namespace swell_burst;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t s = sb_slot(g, list, 0);
    const uint32_t state = g.u8(process + kinds::kWorkState);
    if (state == kSbSwellGrow) {
        sb_add(g, s + kSbSlotScale, g.f64(sym::field::field_swell_growth));
        g.wf32(s + kSbSlotScale + 4, g.f32(s + kSbSlotScale));
        if (static_cast<double>(g.f32(s + kSbSlotScale)) >= g.f64(sym::field::field_swell_full_size)) {
            g.w8(process + kinds::kWorkState, kSbSwellShrink);
            g.w16(process + kinds::kWorkTimer, 0);
            sb_flash(rdram, ctx, process, sym::field::field_swell_flash_first);
        }
        g.ret(1);
        return;
    }
    if (state == kSbSwellShrink) {
        const uint32_t t = g.u16(process + kinds::kWorkTimer);
        g.w16(process + kinds::kWorkTimer, t + 1);
        if (t == kSbSecondFlashAt) sb_flash(rdram, ctx, process, sym::field::field_swell_flash_second);
        sb_add(g, s + kSbSlotScale, -g.f64(sym::field::field_swell_shrink));
        g.wf32(s + kSbSlotScale + 4, g.f32(s + kSbSlotScale));
        g.ret(g.f64(sym::field::field_swell_end_size) >= static_cast<double>(g.f32(s + kSbSlotScale)) ? 0 : 1);
        return;
    }
    g.ret(1);
}

void field_expanding_burst(uint8_t* rdram, MipsContext* ctx) {
    using namespace swell_burst;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t t = g.u16(process + kinds::kWorkTimer);
    g.w16(process + kinds::kWorkTimer, t + 1);
    const uint32_t pos = process + kinds::kWorkPosition;
    const float x = g.f32(pos), y = g.f32(pos + 4), z = g.f32(pos + 8);
    if (t < kSbBurstHurtFrames) {
        const uint32_t scene = call(rdram, ctx, sym::location_number_get);
        const float k = GuestCall(rdram, ctx)
                            .a(0, g.u8(process + kinds::kWorkKind))
                            .call(sym::field::field_value_for_difficulty)
                            .f0();
        const float amount = static_cast<float>(15 * (scene / 10) + 5) * k;
        GuestCall c(rdram, ctx);
        c.f12(x).f14(y).a(2, f32_bits(z)).a(3, f32_bits(t == 0 ? kSbFirstRadius : kSbRadius));
        c.stack(4, g.u16(process + kinds::kWorkFacing)).stackf(5, kSbKnockBack).stackf(6, kSbKnockBack);
        c.stack(7, static_cast<uint32_t>(static_cast<int32_t>(amount)));
        if (c.call(sym::field::field_damage_on_contact).v0() != 0) {
            GuestCall e(rdram, ctx);
            e.f12(x).f14(y).a(2, f32_bits(z)).a(3, f32_bits(0.0f)).stackf(4, 0.0f).stackf(5, 0.0f);
            e.stack(6, kSbContactEffect).call(sym::companion::field_spawn_effect);
        }
    }

    const uint32_t s0 = sb_slot(g, list, 0);
    if (static_cast<double>(g.f32(s0 + kSbSlotScale + 4)) < g.f64(sym::field::field_burst_height_limit)) {
        sb_add(g, s0 + kSbSlotScale + 4, g.f64(sym::field::field_burst_height_step));
    }
    g.wf32(s0 + kSbSlotPos + 4, y + kSbLift * g.f32(s0 + kSbSlotScale + 4));
    const double shrink = g.f64(sym::field::field_burst_width_shrink);
    sb_add(g, s0 + kSbSlotScale, -shrink);
    sb_add(g, s0 + kSbSlotScale + 8, -shrink);
    if (t < kSbBurstFadeInFrames) {
        g.w8(s0 + kSbSlotAlpha, (g.u8(s0 + kSbSlotAlpha) + kSbBurstRise) & 0xFF);
    } else if (t >= kSbBurstFadeFrom) {
        const uint32_t alpha = (g.u8(s0 + kSbSlotAlpha) - kSbBurstDrop) & 0xFF;
        g.w8(s0 + kSbSlotAlpha, alpha);
        if (alpha < kSbBurstEnd) {
            g.ret(0);
            return;
        }
    }

    GuestCall(rdram, ctx)
        .a(0, process)
        .a(1, kSbBurstModel)
        .a(2, kSbBurstEntry)
        .a(3, 1)
        .stack(4, 0)
        .call(sym::object_bind_word44);

    const uint32_t o1 = g.u32(list + 4), s1 = sb_slot(g, list, 1);
    const double ring = g.f64(sym::field::field_burst_ring_growth);
    for (uint32_t i = 0; i < 3; i++) sb_add(g, s1 + kSbSlotScale + 4 * i, ring);
    if (g.u8(o1 + kSbVisible) != 0) {
        const uint32_t alpha = (g.u8(s1 + kSbSlotAlpha) - kSbRingDrop) & 0xFF;
        g.w8(s1 + kSbSlotAlpha, alpha);
        if (alpha < kSbRingEnd) g.w8(o1 + kSbVisible, 0);
    }

    const uint32_t o2 = g.u32(list + 8), s2 = sb_slot(g, list, 2);
    const double flat = g.f64(sym::field::field_burst_flat_growth);
    sb_add(g, s2 + kSbSlotScale, flat);
    sb_add(g, s2 + kSbSlotScale + 8, flat);
    if (g.u8(o2 + kSbVisible) != 0) {
        if (t < kSbBurstFadeInFrames) {
            g.w8(s2 + kSbSlotAlpha, (g.u8(s2 + kSbSlotAlpha) + kSbFlatRise) & 0xFF);
        } else if (t > kSbBurstFadeInFrames) {
            const uint32_t alpha = (g.u8(s2 + kSbSlotAlpha) - kSbFlatDrop) & 0xFF;
            g.w8(s2 + kSbSlotAlpha, alpha);
            if (alpha < kSbFlatEnd) g.w8(o2 + kSbVisible, 0);
        }
    }
    g.ret(1);
}

void field_colour_pulse_fade(uint8_t* rdram, MipsContext* ctx) {
    using namespace swell_burst;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t s = sb_slot(g, list, 0);
    const uint32_t t = g.u16(process + kinds::kWorkTimer);
    g.w16(process + kinds::kWorkTimer, t + 1);
    if (t < kSbPulseFadeIn) {
        g.w8(s + kSbSlotAlpha, (g.u8(s + kSbSlotAlpha) + kSbPulseRise) & 0xFF);
    } else if (t >= kSbPulseFadeOut) {
        const uint32_t alpha = (g.u8(s + kSbSlotAlpha) - kSbPulseDrop) & 0xFF;
        g.w8(s + kSbSlotAlpha, alpha);
        if (alpha < kSbPulseDrop) {
            g.ret(0);
            return;
        }
    }
    const double growth = g.f64(sym::field::field_colour_pulse_growth);
    sb_add(g, s + kSbSlotScale, growth);
    sb_add(g, s + kSbSlotScale + 4, growth);
    const uint32_t c = (kSbPulseAngleStep * t) & kinds::kAngleMask;
    const float sn = GuestCall(rdram, ctx).a(0, c).call(sym::angle_sin).f0();
    const float cs = GuestCall(rdram, ctx).a(0, c).call(sym::angle_cos).f0();
    const float rgb[3] = {127.0f * sn + 128.0f, 64.0f * sn + 64.0f, 127.0f * cs + 128.0f};
    for (uint32_t i = 0; i < 3; i++) {
        const uint32_t env = static_cast<uint32_t>(rgb[i]) & 0xFF;
        g.w8(s + kSbSlotEnv + i, env);
        g.w8(s + kSbSlotPrim + i, (env + 255) >> 1);
    }
    const uint32_t pos = process + kinds::kWorkPosition;
    GuestCall out(rdram, ctx);
    out.f12(g.f32(pos)).f14(g.f32(pos + 4)).a(2, g.u32(pos + 8));
    if (out.call(sym::field::position_outside_bounds).v0() == 1) {
        g.ret(0);
        return;
    }
    for (uint32_t i = 0; i < 3; i++) g.w32(s + kSbSlotPos + 4 * i, g.u32(pos + 4 * i));
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_swell_then_shrink, 0x1B4),
    QV_FN(field_expanding_burst, 0x400),
    QV_FN(field_colour_pulse_fade, 0x1E0))
// clang-format on

}  // namespace game::field
