// The breakable object kinds: they stand still, drop under gravity while
// nothing holds them up (landing hard with a thud), and wear down a hit point
// for each listed object that strikes them. A survived strike plays a sound
// and an effect; the last one breaks the object: a sound and an effect, and
// eight frames later it hides, registers itself as gone and ends. A second
// display object, when the object has one, pulses between red and blue.
#include "display_setups.h"
#include "game/kit.h"
#include "game/registration.h"
#include "kinds.h"
#include "shot_steps.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace breakable_object {

constexpr uint32_t kBreakingState = 7;
constexpr uint32_t kFlagNoGravity = 0x02, kFlagSingle = 0x10;
constexpr uint32_t kFirstKind = 24;
constexpr uint32_t kBreakSound = 0x116, kThudSound = 0x1FE, kHitSound = 0x3A9;
constexpr uint32_t kBreakEffect = 0x13, kHitEffect = 0x11, kThudEffect = 0x1F;
constexpr uint32_t kBreakFrames = 8;
constexpr uint32_t kPulseStep = 50;
constexpr float kPulseSwing = 127.0f, kPulseMid = 128.0f;
constexpr float kTopFallSpeed = -4.0f, kHardLanding = -2.0f, kFallOut = -1000.0f;
constexpr uint32_t kContactHeight = sym::game_state + 0x384;

struct Breakable {
    uint8_t* rdram;
    MipsContext* ctx;
    Guest g;
    uint32_t p, list;

    float pos(uint32_t i) const { return g.f32(p + kinds::kWorkPosition + 4 * i); }
    uint32_t state() const { return g.u8(p + kinds::kWorkState); }
    bool single() const { return (g.u8(p + kinds::kWorkSpawnFlags) & kFlagSingle) != 0; }
    uint32_t object(uint32_t i) const { return g.u32(list + 4 * i); }
    uint32_t slot(uint32_t i) const { return g.u32(object(i) + display_setups::kObjSlot); }
    void hide(uint32_t i) const { g.w8(object(i) + display_setups::kObjVisible, 0); }
    void clear_model_flag() const {
        g.w32(p + kinds::kWorkFlags, g.u32(p + kinds::kWorkFlags) & ~kinds::kWorkFlagCollisionModel);
    }
    // The kind's effect height above the position.
    float effect_y() const {
        const uint32_t row = g.u8(p + kinds::kWorkKind) - kFirstKind;
        return pos(1) + g.f32(sym::field::field_breakable_effect_heights + 4 * row);
    }
    void effect(float y, uint32_t kind) const { shot_steps::still_effect(rdram, ctx, pos(0), y, pos(2), kind); }
    void sound(uint32_t id) const { shot_steps::play_sound(rdram, ctx, p, id); }

    // False on the frame the break ends the object.
    bool breaking(uint32_t t) const {
        if (t == 0) {
            sound(kBreakSound);
            effect(effect_y(), kBreakEffect);
        }
        if (t < kBreakFrames) return true;
        g.w8(p + kinds::kWorkState, kinds::kStateInert);
        clear_model_flag();
        g.w32(p + kinds::kWorkCollisionModel, 0);
        call(rdram, ctx, sym::field::field_actor_register, p);
        hide(0);
        if (!single()) hide(1);
        return false;
    }
    void pulse(uint32_t t) const {
        const uint32_t q = (kPulseStep * t) & kinds::kAngleMask;
        const uint32_t s = slot(1) + display_setups::kSlotPrim;
        const float c = GuestCall(rdram, ctx).a(0, q).call(sym::angle_cos).f0();
        g.w8(s, static_cast<uint32_t>(trunc_to_s32(kPulseSwing * c + kPulseMid)));
        const float n = GuestCall(rdram, ctx).a(0, q).call(sym::angle_sin).f0();
        g.w8(s + 2, static_cast<uint32_t>(trunc_to_s32(kPulseSwing * n + kPulseMid)));
    }
    void gravity() const {
        const uint32_t vy_at = p + kinds::kWorkVelocity + 4;
        const float x = pos(0), y = pos(1), z = pos(2), vy = g.f32(vy_at);
        const float bottom =
            static_cast<float>(static_cast<double>(y) - g.f64(sym::field::field_breakable_landing_depth));
        GuestCall c(rdram, ctx);
        c.f12(x).f14(y - vy).a(2, f32_bits(z)).a(3, f32_bits(x)).stackf(4, bottom).stackf(5, z);
        if (c.call(sym::collision_probe_excl5).v0() == 0) {
            if (vy > kTopFallSpeed) {
                g.wf32(vy_at, static_cast<float>(static_cast<double>(vy) - g.f64(sym::field::field_breakable_gravity)));
            }
        } else {
            if (vy <= kHardLanding) {
                sound(kThudSound);
                effect(y, kThudEffect);
            }
            g.wf32(vy_at, 0.0f);
            g.wf32(p + kinds::kWorkPosition + 4, g.f32(kContactHeight));
        }
        if (pos(1) < kFallOut) {
            hide(0);
            g.w8(p + kinds::kWorkState, kinds::kStateInert);
            clear_model_flag();
        }
    }
    void struck() const {
        const uint32_t q = call(rdram, ctx, sym::field::field_object_offset_point, p);
        if (q == 0) return;
        const uint32_t hp = (g.u8(p + kinds::kWorkHitPoints) - 1u) & 0xFF;
        g.w8(p + kinds::kWorkHitPoints, hp);
        if (hp == 0) {
            g.w8(p + kinds::kWorkState, kBreakingState);
            g.w16(p + kinds::kWorkTimer, 0);
        } else {
            sound(kHitSound);
            effect(effect_y(), kHitEffect);
        }
        call(rdram, ctx, sym::field::field_release_listed_object, q);
    }
    void show(uint32_t i) const {
        const uint32_t s = slot(i);
        for (uint32_t k = 0; k < 3; ++k) {
            g.wf32(s + display_setups::kSlotPos + 4 * k, pos(k));
            g.w16(s + display_setups::kSlotRot + 2 * k, g.u16(p + kinds::kWorkAngles + 2 * k));
        }
    }

    uint32_t run() const {
        const uint32_t t = g.u16(p + kinds::kWorkTimer);
        g.w16(p + kinds::kWorkTimer, t + 1);
        if (state() == kBreakingState && !breaking(t)) return 0;
        if (!single()) pulse(t);
        const bool active = state() != kBreakingState && state() != kinds::kStateInert;
        if (active && (g.u8(p + kinds::kWorkSpawnFlags) & kFlagNoGravity) == 0) gravity();
        if (!single() && state() != kBreakingState && state() != kinds::kStateInert) struck();
        show(0);
        if (!single()) show(1);
        for (uint32_t k = 0; k < 3; ++k) {
            g.wf32(p + kinds::kWorkModelPos + 4 * k, pos(k));
            g.w16(p + kinds::kWorkModelRot + 2 * k, g.u16(p + kinds::kWorkAngles + 2 * k));
        }
        return 1;
    }
};

}  // namespace breakable_object

void field_breakable_object(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const breakable_object::Breakable b{rdram, ctx, g, g.a0(), g.a1()};
    const uint32_t keep = b.run();
    g.ret(keep);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_breakable_object, 0x5C8))
// clang-format on

}  // namespace game::field
