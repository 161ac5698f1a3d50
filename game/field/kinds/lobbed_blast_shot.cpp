// The lobbed blast shot: it flies along its velocity under its own gravity,
// spinning about its y axis. Touching the player damages the player; touching
// the scene instead bursts it, damaging the player within a wider radius.
// Either way it ends with an effect and one of three sounds picked by its
// serial. It keeps no state of its own beyond its heading and velocity.
#include "game/kit.h"
#include "game/registration.h"
#include "kinds.h"
#include "shot_steps.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace lobbed_blast_shot {

constexpr uint32_t kLbObjSlot = 0x30, kLbSlotPos = 0x04, kLbSlotRot = 0x10;
constexpr float kLbHitRadius = 0.6f, kLbBlastRadius = 8.0f, kLbKnockUp = 0.5f, kLbKnockAcross = 1.0f;
constexpr uint32_t kLbEffect = 0, kLbSpin = 0x5B, kLbSoundChoices = 3;

struct BlastShot {
    uint8_t* rdram;
    MipsContext* ctx;
    Guest g;
    uint32_t p, list;

    BlastShot(uint8_t* r, MipsContext* c) : rdram(r), ctx(c), g(r, c), p(g.a0()), list(g.a1()) {}

    float pos(uint32_t i) const { return g.f32(p + kinds::kWorkPosition + 4 * i); }

    uint32_t amount() const {
        return shot_steps::scaled_amount(rdram, ctx, p, static_cast<float>(g.s32(p + kinds::kWorkParam)));
    }
    bool damage(float radius) const {
        const uint32_t n = amount();
        GuestCall c(rdram, ctx);
        c.f12(pos(0)).f14(pos(1)).a(2, f32_bits(pos(2))).a(3, f32_bits(radius));
        c.stack(4, g.u16(p + kinds::kWorkFacing)).stackf(5, kLbKnockUp).stackf(6, kLbKnockAcross).stack(7, n);
        return c.call(sym::field::field_damage_on_contact).v0() != 0;
    }
    // The sound of three that the object's serial picks.
    void serial_sound() const {
        const uint32_t serial = call(rdram, ctx, sym::field::field_object_get_serial, p);
        shot_steps::play_sound(rdram, ctx, p,
                               g.u16(sym::field::field_chaser_burst_sounds + 2 * (serial % kLbSoundChoices)));
    }

    uint32_t run() const {
        const uint32_t vy = p + kinds::kWorkVelocity + 4;
        g.wf32(vy, static_cast<float>(static_cast<double>(g.f32(vy)) - g.f64(sym::field::field_blast_shot_gravity)));
        GuestCall bounds(rdram, ctx);
        if (bounds.f12(pos(0)).f14(pos(1)).a(2, f32_bits(pos(2))).call(sym::field::position_outside_bounds).v0() == 1)
            return 0;
        if (damage(kLbHitRadius)) {
            shot_steps::still_effect(rdram, ctx, pos(0), pos(1), pos(2), kLbEffect);
            call(rdram, ctx, sym::field::field_object_assign_serial, p);
            serial_sound();
            return 0;
        }
        if (shot_steps::wall_ahead(rdram, ctx, p)) {
            shot_steps::still_effect(rdram, ctx, pos(0), pos(1), pos(2), kLbEffect);
            serial_sound();
            damage(kLbBlastRadius);
            return 0;
        }
        const uint32_t yaw = (g.u16(p + kinds::kWorkFacing) + kLbSpin) & kinds::kAngleMask;
        g.w16(p + kinds::kWorkFacing, yaw);
        const uint32_t slot = g.u32(g.u32(list) + kLbObjSlot);
        for (uint32_t i = 0; i < 3; ++i) {
            g.wf32(slot + kLbSlotPos + 4 * i, pos(i));
            g.w16(slot + kLbSlotRot + 2 * i, g.u16(p + kinds::kWorkAngles + 2 * i));
        }
        return 1;
    }
};

}  // namespace lobbed_blast_shot

// Behaviour of the lobbed blast shot kind: a0 = process, a1 = its display
// objects; returns 0 once it has burst or left the field, else 1.
void field_lobbed_blast_shot_run(uint8_t* rdram, MipsContext* ctx) {
    const lobbed_blast_shot::BlastShot s(rdram, ctx);
    const uint32_t keep = s.run();
    Guest(rdram, ctx).ret(keep);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_lobbed_blast_shot_run, 0x3AC))
// clang-format on

}  // namespace game::field
