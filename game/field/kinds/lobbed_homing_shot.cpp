// The lobbed homing shot: it leaves its launcher as a lob that gravity pulls
// down; once it is falling and within reach of the player's height it homes
// in on the player for 60 frames, and from its 150th homing frame its
// horizontal speed dies away. It bursts at scenery (from its fifth frame of
// age), at the player, whom it damages and knocks along its own heading, or on
// the strike that uses up its hit points. While flying it leaves a trail
// effect every other frame and points its display object along its flight.
#include "display_setups.h"
#include "game/kit.h"
#include "game/registration.h"
#include "kinds.h"
#include "shot_steps.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace lobbed_homing_shot {

constexpr uint32_t kLobState = 2, kHomeState = 9;
constexpr double kHomeAbovePlayer = 30.0;
constexpr uint32_t kHomeFrames = 60, kDampFrom = 150, kProbeFromAge = 4;
constexpr uint32_t kFullTurn = 0x2000;
constexpr uint32_t kHitSound = 0x3A9;
constexpr uint32_t kHitEffect = 0x10, kTrailEffect = 0x16, kBurstEffect = 0x1E;
constexpr uint32_t kBurstSoundCount = 4;
constexpr uint32_t kDamageExtra = 20;
constexpr float kContactSize = 0.3f, kKnockUp = 1.0f, kKnockAcross = 1.0f;
// The player's display object and its model record's position.
constexpr uint32_t kPlayerObject = sym::game_state + 0xE0, kObjModel = 0x2C, kModelPos = 0x04;

struct Shot {
    uint8_t* rdram;
    MipsContext* ctx;
    Guest g;
    uint32_t p;

    float pos(uint32_t i) const { return g.f32(p + kinds::kWorkPosition + 4 * i); }
    float vel(uint32_t i) const { return g.f32(p + kinds::kWorkVelocity + 4 * i); }
    void set_vel(uint32_t i, float v) const { g.wf32(p + kinds::kWorkVelocity + 4 * i, v); }
    // vel(i) * the double at `at`, rounded to single.
    void scale_vel(uint32_t i, uint32_t at) const {
        set_vel(i, static_cast<float>(static_cast<double>(vel(i)) * g.f64(at)));
    }
    float player(uint32_t i) const { return g.f32(g.u32(g.u32(kPlayerObject) + kObjModel) + kModelPos + 4 * i); }
    float trig(uint32_t routine, uint32_t a) const { return GuestCall(rdram, ctx).a(0, a).call(routine).f0(); }
    uint32_t atan2(float x, float z) const { return GuestCall(rdram, ctx).f12(x).f14(z).call(sym::angle_atan2).v0(); }
    float flat_speed() const {
        const float sq = vel(0) * vel(0) + vel(2) * vel(2);
        return GuestCall(rdram, ctx).f12(sq).call(sym::math_sqrtf).f0();
    }
    void effect(uint32_t kind) const { shot_steps::still_effect(rdram, ctx, pos(0), pos(1), pos(2), kind); }

    void lob() const {
        const float vy = static_cast<float>(static_cast<double>(vel(1)) - g.f64(sym::field::field_lobbed_shot_gravity));
        set_vel(1, vy);
        if (vy < 0.0f && static_cast<double>(player(1)) + kHomeAbovePlayer > static_cast<double>(pos(1))) {
            g.w8(p + kinds::kWorkState, kHomeState);
            g.w16(p + kinds::kWorkTimer, 0);
        }
    }
    void home(uint32_t t) const {
        scale_vel(1, sym::field::field_lobbed_shot_fall_factor);
        if (t < kHomeFrames) {
            const uint32_t b = atan2(player(0) - pos(0), player(2) - pos(2));
            const double s = trig(sym::angle_sin, b);
            set_vel(0,
                    static_cast<float>(static_cast<double>(vel(0)) + g.f64(sym::field::field_lobbed_shot_pull_x) * s));
            const double c = trig(sym::angle_cos, b);
            set_vel(2,
                    static_cast<float>(static_cast<double>(vel(2)) + g.f64(sym::field::field_lobbed_shot_pull_z) * c));
        }
        if (t >= kDampFrom) {
            scale_vel(0, sym::field::field_lobbed_shot_damping);
            scale_vel(2, sym::field::field_lobbed_shot_damping);
        }
    }
    void point_along_flight() const {
        const float h = flat_speed();
        g.w16(p + kinds::kWorkAngles, (kFullTurn - atan2(vel(1), h)) & kinds::kAngleMask);
        g.w16(p + kinds::kWorkFacing, atan2(vel(0), vel(2)));
    }
    // Whether a strike used up the hit points; a survived one slows the shot.
    bool struck_down() const {
        const uint32_t q = call(rdram, ctx, sym::field::field_object_offset_point, p);
        if (q == 0) return false;
        call(rdram, ctx, sym::field::field_release_listed_object, q);
        const uint32_t hp = (g.u8(p + kinds::kWorkHitPoints) - 1u) & 0xFF;
        g.w8(p + kinds::kWorkHitPoints, hp);
        if (hp == 0) return true;
        shot_steps::play_sound(rdram, ctx, p, kHitSound);
        effect(kHitEffect);
        scale_vel(0, sym::field::field_lobbed_shot_hit_slowing);
        scale_vel(2, sym::field::field_lobbed_shot_hit_slowing);
        return false;
    }
    // Contact one frame ahead along the heading.
    bool strikes_player() const {
        const float h = flat_speed();
        const uint32_t a = g.u16(p + kinds::kWorkFacing);
        const uint32_t amount = shot_steps::scene_damage_amount(rdram, ctx, p, kDamageExtra);
        const float ax = pos(0) + h * trig(sym::angle_sin, a);
        const float az = pos(2) + h * trig(sym::angle_cos, a);
        GuestCall c(rdram, ctx);
        c.f12(ax).f14(pos(1)).a(2, f32_bits(az)).a(3, f32_bits(kContactSize));
        c.stack(4, a).stackf(5, kKnockUp).stackf(6, kKnockAcross).stack(7, amount);
        return c.call(sym::field::field_damage_on_contact).v0() != 0;
    }
    void show(uint32_t list) const {
        using namespace display_setups;
        const uint32_t slot = g.u32(g.u32(list) + kObjSlot);
        for (uint32_t i = 0; i < 3; ++i) {
            g.wf32(slot + kSlotPos + 4 * i, pos(i));
            g.w16(slot + kSlotRot + 2 * i, g.u16(p + kinds::kWorkAngles + 2 * i));
        }
    }
    uint32_t burst() const {
        effect(kBurstEffect);
        call(rdram, ctx, sym::field::field_object_assign_serial, p);
        const uint32_t serial = call(rdram, ctx, sym::field::field_object_get_serial, p);
        const uint32_t id = g.u16(sym::field::field_lobbed_shot_burst_sounds + 2 * (serial % kBurstSoundCount));
        shot_steps::play_sound(rdram, ctx, p, id);
        return 0;
    }

    uint32_t run(uint32_t list) const {
        const uint32_t t = g.u16(p + kinds::kWorkTimer);
        g.w16(p + kinds::kWorkTimer, t + 1);
        const uint32_t state = g.u8(p + kinds::kWorkState);
        if (state == kLobState) {
            lob();
        } else if (state == kHomeState) {
            home(t);
        }
        GuestCall bounds(rdram, ctx);
        bounds.f12(pos(0)).f14(pos(1)).a(2, f32_bits(pos(2)));
        if (bounds.call(sym::field::position_outside_bounds).v0() != 0) return 0;
        point_along_flight();
        const int32_t age = g.s16(p + kinds::kWorkAux);
        if (age >= static_cast<int32_t>(kProbeFromAge) && shot_steps::wall_ahead(rdram, ctx, p)) return burst();
        if (struck_down()) return burst();
        if (strikes_player()) return burst();
        if ((t & 1) == 0) effect(kTrailEffect);
        show(list);
        g.w16(p + kinds::kWorkAux, static_cast<uint32_t>(age + 1));
        return 1;
    }
};

}  // namespace lobbed_homing_shot

void field_lobbed_homing_shot(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const lobbed_homing_shot::Shot shot{rdram, ctx, g, process};
    const uint32_t keep = shot.run(list);
    g.ret(keep);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_lobbed_homing_shot, 0x6C4))
// clang-format on

}  // namespace game::field
