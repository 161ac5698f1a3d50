// The breakable targets: two field object kinds that stand still and wear down
// under the objects that strike field objects. Each survived hit plays a sound
// and leaves an effect; the last one makes the target vanish, with a sound and
// an effect, over eight frames, after which it hides, records its defeat and
// ends. The homed target keeps its display object and its movable collision
// model on its position and facing, and switches the collision model off when
// it ends; the pulsing target makes its second display object's colour pulse.
#include "game/kit.h"
#include "game/registration.h"
#include "kinds.h"
#include "shot_steps.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace breakable_targets {

constexpr uint32_t kBtInert = kinds::kStateInert, kBtVanish = 7;
constexpr uint32_t kBtVanishEnd = 8;
constexpr uint32_t kBtHitSound = 0x3A9, kBtVanishSound = 0x116;
constexpr uint32_t kBtFirstHomedKind = 35;
constexpr uint32_t kBtPulseStep = 150;

// Display objects: shown byte and slot record; the slot's position, angles and
// primitive colour.
constexpr uint32_t kBtShown = 0x22, kBtSlot = 0x30;
constexpr uint32_t kBtSlotPos = 0x04, kBtSlotRot = 0x10, kBtSlotPrim = 0x48;

// What tells the two targets apart.
struct Member {
    bool homed;
    uint32_t vanish_effect;
    uint32_t hit_effect;
};
constexpr Member kBtHomed{true, 19, 17};
constexpr Member kBtPulse{false, 18, 16};

struct Target {
    uint8_t* rdram;
    MipsContext* ctx;
    uint32_t p;
    uint32_t list;
    Member m;

    Guest g() const { return Guest(rdram, ctx); }
    uint32_t object(uint32_t i) const { return g().u32(list + 4 * i); }
    uint32_t slot(uint32_t i) const { return g().u32(object(i) + kBtSlot); }
    float pos(uint32_t axis) const { return g().f32(p + kinds::kWorkPosition + 4 * axis); }
    uint32_t state() const { return g().u8(p + kinds::kWorkState); }

    // The height of the effects: the homed target's rise by kind.
    float effect_height() const {
        if (!m.homed) return pos(1);
        const uint32_t row = g().u8(p + kinds::kWorkKind) - kBtFirstHomedKind;
        return pos(1) + g().f32(sym::field::field_breakable_target_heights + 4 * row);
    }
    void effect(uint32_t kind) const { shot_steps::still_effect(rdram, ctx, pos(0), effect_height(), pos(2), kind); }

    // Hides the target and records its defeat.
    void end() const {
        g().w8(p + kinds::kWorkState, kBtInert);
        if (m.homed) {
            g().w32(p + kinds::kWorkFlags, g().u32(p + kinds::kWorkFlags) & ~kinds::kWorkFlagCollisionModel);
            call(rdram, ctx, sym::field::field_actor_register, p);
            g().w8(object(0) + kBtShown, 0);
        } else {
            g().w8(object(0) + kBtShown, 0);
            g().w8(object(1) + kBtShown, 0);
            call(rdram, ctx, sym::field::field_actor_register, p);
        }
    }

    // The homed target's display object and collision model follow it.
    void place() const {
        const uint32_t s = slot(0), facing = g().u16(p + kinds::kWorkFacing);
        for (uint32_t i = 0; i < 3; i++) {
            g().wf32(s + kBtSlotPos + 4 * i, pos(i));
            g().wf32(p + kinds::kWorkModelPos + 4 * i, pos(i));
        }
        g().w16(s + kBtSlotRot, 0);
        g().w16(s + kBtSlotRot + 2, facing);
        g().w16(s + kBtSlotRot + 4, 0);
        g().w16(p + kinds::kWorkModelRot, 0);
        g().w16(p + kinds::kWorkModelRot + 2, facing);
        g().w16(p + kinds::kWorkModelRot + 4, 0);
    }

    // The pulsing target's second display object: each colour byte of its
    // table entry scaled by base + factor * sine of the frame's phase.
    void pulse(uint32_t t) const {
        static constexpr uint32_t kFactor[3] = {sym::field::field_breakable_pulse_red_factor,
                                                sym::field::field_breakable_pulse_green_factor,
                                                sym::field::field_breakable_pulse_blue_factor};
        static constexpr uint32_t kBase[3] = {sym::field::field_breakable_pulse_red_base,
                                              sym::field::field_breakable_pulse_green_base,
                                              sym::field::field_breakable_pulse_blue_base};
        const uint32_t a = (kBtPulseStep * t) & kinds::kAngleMask;
        const double s = GuestCall(rdram, ctx).a(0, a).call(sym::angle_sin).f0();
        const uint32_t entry = sym::field::field_flag_marker_colours + 4 * g().u32(p + kinds::kWorkParam);
        const uint32_t out = slot(1) + kBtSlotPrim;
        for (uint32_t i = 0; i < 3; i++) {
            const double v = static_cast<double>(g().u8(entry + i)) * (g().f64(kBase[i]) + g().f64(kFactor[i]) * s);
            const int32_t n = trunc_to_s32(v);
            g().w8(out + i, n < 0 ? 0xFFu : static_cast<uint32_t>(n));
        }
    }

    void hit() const {
        const uint32_t s = call(rdram, ctx, sym::field::field_object_offset_point, p);
        if (s == 0) return;
        const uint32_t left = (g().u8(p + kinds::kWorkHitPoints) - 1) & 0xFF;
        g().w8(p + kinds::kWorkHitPoints, left);
        if (left == 0) {
            g().w8(p + kinds::kWorkState, kBtVanish);
            g().w16(p + kinds::kWorkTimer, 0);
        } else {
            shot_steps::play_sound(rdram, ctx, p, kBtHitSound);
            effect(m.hit_effect);
        }
        call(rdram, ctx, sym::field::field_release_listed_object, s);
    }

    uint32_t run() const {
        const uint32_t t = g().u16(p + kinds::kWorkTimer);
        g().w16(p + kinds::kWorkTimer, t + 1);
        if (state() == kBtInert) return 1;
        const bool vanishing = state() == kBtVanish;
        if (vanishing) {
            if (t == 0) {
                shot_steps::play_sound(rdram, ctx, p, kBtVanishSound);
                effect(m.vanish_effect);
            }
            if (t >= kBtVanishEnd) {
                end();
                return 0;
            }
        }
        if (!m.homed) pulse(t);
        if (!vanishing) hit();
        if (m.homed) place();
        return 1;
    }
};

void run(uint8_t* rdram, MipsContext* ctx, const Member& m) {
    const Guest g(rdram, ctx);
    const Target target{rdram, ctx, g.a0(), g.a1(), m};
    const uint32_t keep = target.run();
    Guest(rdram, ctx).ret(keep);
}

}  // namespace breakable_targets

void field_breakable_homed_run(uint8_t* rdram, MipsContext* ctx) {
    breakable_targets::run(rdram, ctx, breakable_targets::kBtHomed);
}

void field_breakable_pulse_run(uint8_t* rdram, MipsContext* ctx) {
    breakable_targets::run(rdram, ctx, breakable_targets::kBtPulse);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_breakable_homed_run, 0x248),
    QV_FN(field_breakable_pulse_run, 0x48C))
// clang-format on

}  // namespace game::field
