// The projectile kind: each frame it leaves a trail object, strikes the player
// on contact (damage by area and difficulty, knocked back along its facing),
// and looks along this frame's motion for a wall. Contact with the player or a
// wall ends it; so does leaving the field bounds. It never moves itself: the
// object frame adds the velocity after each frame that keeps it.
#include "game/kit.h"
#include "game/registration.h"
#include "kinds.h"
#include "shot_steps.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace projectile {

constexpr uint32_t kProjTrailKind = 3, kProjWallKind = 5;
constexpr uint32_t kProjWallPitch = 0x1800;
constexpr uint32_t kProjSound = 0x3CE;
constexpr float kProjContactSize = 1.5f, kProjKnockAcross = 0.5f;
constexpr uint32_t kProjContactEffect = 1;
constexpr uint32_t kProjFlashGrey = 212, kProjFlashGlow = 128, kProjFlashAlpha = 160;
constexpr int32_t kProjFlashFade = -2;
constexpr uint32_t kProjFlashFrames = 4;
constexpr uint32_t kProjContactPoint = sym::game_state + 0x380;

struct Shot {
    uint8_t* rdram;
    MipsContext* ctx;
    uint32_t p;

    Guest g() const { return Guest(rdram, ctx); }
    float pos(uint32_t i) const { return g().f32(p + kinds::kWorkPosition + 4 * i); }

    void sound() const { shot_steps::play_sound(rdram, ctx, p, kProjSound); }
    // A resting object of `kind` at `at`, attached to this process when made.
    void leave(const float at[3], uint32_t ax, uint32_t ay, uint32_t az, uint32_t kind) const {
        shot_steps::leave_object(rdram, ctx, p, at, ax, ay, az, kind);
    }
    uint32_t amount() const { return shot_steps::damage_amount(rdram, ctx, p); }
    bool strikes_player(uint32_t damage) const {
        GuestCall c(rdram, ctx);
        c.f12(pos(0)).f14(pos(1)).a(2, f32_bits(pos(2))).a(3, f32_bits(kProjContactSize));
        c.stack(4, g().u16(p + kinds::kWorkFacing)).stack(5, g().u32(sym::field::field_projectile_knock_up));
        c.stackf(6, kProjKnockAcross).stack(7, damage);
        return c.call(sym::field::field_damage_on_contact).v0() != 0;
    }
    void burst() const {
        GuestCall e(rdram, ctx);
        e.f12(pos(0)).f14(pos(1)).a(2, f32_bits(pos(2))).a(3, f32_bits(0.0f));
        e.stackf(4, 0.0f).stackf(5, 0.0f).stack(6, kProjContactEffect);
        e.call(sym::companion::field_spawn_effect);
        GuestCall f(rdram, ctx);
        f.f12(pos(0)).f14(pos(1)).a(2, f32_bits(pos(2))).a(3, f32_bits(0.0f));
        f.stackf(4, 0.0f).stackf(5, 0.0f).stackf(6, 0.0f);
        f.stack(7, kProjFlashGrey).stack(8, kProjFlashGrey).stack(9, kProjFlashGrey);
        f.stack(10, kProjFlashGlow).stack(11, kProjFlashGlow).stack(12, kProjFlashGlow).stack(13, kProjFlashAlpha);
        f.stack(14, static_cast<uint32_t>(kProjFlashFade)).stack(15, g().u32(sym::field::field_projectile_flash_size));
        f.stack(16, kProjFlashFrames).stack(17, 0);
        f.call(sym::spawn_positioned_process);
    }
    bool hits_wall() const { return shot_steps::wall_ahead(rdram, ctx, p); }

    uint32_t run() const {
        const Guest gg = g();
        const float at[3] = {pos(0), pos(1), pos(2)};
        GuestCall bounds(rdram, ctx);
        bounds.f12(at[0]).f14(at[1]).a(2, f32_bits(at[2]));
        if (bounds.call(sym::field::position_outside_bounds).v0() == 1) return 0;
        if (call(rdram, ctx, sym::state_flag_bc025) != 1) {
            const uint32_t a = p + kinds::kWorkAngles;
            leave(at, gg.u16(a), gg.u16(a + 2), gg.u16(a + 4), kProjTrailKind);
        }
        if (strikes_player(amount())) {
            burst();
            sound();
            return 0;
        }
        if (!hits_wall()) return 1;
        sound();
        const float hit[3] = {gg.f32(kProjContactPoint), gg.f32(kProjContactPoint + 4), gg.f32(kProjContactPoint + 8)};
        leave(hit, kProjWallPitch, 0, 0, kProjWallKind);
        return 0;
    }
};

}  // namespace projectile

void field_projectile_behaviour(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t process = Guest(rdram, ctx).a0();
    const projectile::Shot shot{rdram, ctx, process};
    const uint32_t keep = shot.run();
    Guest(rdram, ctx).ret(keep);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_projectile_behaviour, 0x350))
// clang-format on

}  // namespace game::field
