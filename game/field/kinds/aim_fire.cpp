// The aim-and-fire kind: it rests until the player comes near and level with
// it, turns toward the player and fires three shots of kind 23, then cools
// down. Spawn flag 0x01 picks the spray variant (a smooth turn, a free line to
// the player, three flat shots in random directions from in front of it) over
// the fan variant (a stepped turn and a fixed fan of three lobbed shots from
// behind its centre). Unless flag 0x02 is set it falls under gravity, lands on
// the ground below it, and is removed when it falls out of the field. Strikes
// of listed objects wear its hit points down; the last one kills it. Two slot
// display objects: the base at the position, the head above it with the
// heading.
#include "game/kit.h"
#include "game/registration.h"
#include "kinds.h"
#include "shot_steps.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace aim_fire {

constexpr uint32_t kAfObjVisible = 0x22, kAfObjSlot = 0x30, kAfSlotPos = 0x04, kAfSlotRot = 0x10;
constexpr uint32_t kAfBase = 0, kAfHead = 1;
constexpr uint32_t kAfFlagSpray = 0x01, kAfFlagNoGravity = 0x02;
constexpr uint32_t kAfPlayerObject = sym::game_state + 0xE0, kAfObjModel = 0x2C, kAfModelPos = 0x04;
constexpr uint32_t kAfContactSurface = sym::game_state + 0x35A, kAfContactHeight = sym::game_state + 0x384;
constexpr uint32_t kAfSurfaceNoFooting = 0x16;

enum : uint32_t {
    kAfRemoved = 0,
    kAfRest = 2,
    kAfAim = 4,
    kAfDying = 7,
    kAfFan = 9,
    kAfCoolDown = 11,
    kAfSpray = 15,
};

constexpr float kAfNoticeRadius = 250.0f, kAfNoticeBelow = 20.0f, kAfNoticeAbove = 25.0f;
constexpr float kAfLoseRadius = 270.0f, kAfTurnFraction = 0.2f;
constexpr uint32_t kAfFacingTolerance = 45, kAfTurnStep = 45;
constexpr double kAfEyeHeight = 5.0, kAfPlayerEye = 0.5;
constexpr uint32_t kAfShotKind = 23, kAfShotEvery = 4, kAfLastShot = 8, kAfCoolFrames = 90, kAfHideFrame = 8;
constexpr double kAfFanBack = 6.5, kAfFanAcross = 0.5, kAfFanRise = 3.5;
constexpr float kAfMuzzleHeight = 12.0f, kAfHeadHeight = 6.0f;
constexpr uint32_t kAfSpread = 1365, kAfSpreadHalf = 682;
constexpr double kAfFallLimit = -4.0, kAfEffectHeight = 7.5;
constexpr float kAfFloor = -1000.0f;
constexpr uint32_t kAfSoundDeath = 0x116, kAfSoundLanding = 0x1FE, kAfSoundHit = 0x3A9;
constexpr uint32_t kAfEffectDeath = 19, kAfEffectLanding = 31, kAfEffectHit = 17;

inline uint32_t af_sext16(uint32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }

struct AimFire {
    uint8_t* rdram;
    MipsContext* ctx;
    Guest g;
    uint32_t p, list;

    AimFire(uint8_t* r, MipsContext* c) : rdram(r), ctx(c), g(r, c), p(g.a0()), list(g.a1()) {}

    float pos(uint32_t i) const { return g.f32(p + kinds::kWorkPosition + 4 * i); }
    uint32_t state() const { return g.u8(p + kinds::kWorkState); }
    void enter(uint32_t s) const {
        g.w8(p + kinds::kWorkState, s);
        g.w16(p + kinds::kWorkTimer, 0);
    }
    bool spray() const { return (g.u8(p + kinds::kWorkSpawnFlags) & kAfFlagSpray) != 0; }
    uint32_t heading() const { return af_sext16(g.u16(p + kinds::kWorkFacing)); }
    uint32_t object(uint32_t i) const { return g.u32(list + 4 * i); }
    uint32_t slot(uint32_t i) const { return g.u32(object(i) + kAfObjSlot); }
    float player(uint32_t i) const { return g.f32(g.u32(g.u32(kAfPlayerObject) + kAfObjModel) + kAfModelPos + 4 * i); }

    float sine(uint32_t a) const { return GuestCall(rdram, ctx).a(0, a).call(sym::angle_sin).f0(); }
    float cosine(uint32_t a) const { return GuestCall(rdram, ctx).a(0, a).call(sym::angle_cos).f0(); }
    bool player_within(float radius) const {
        GuestCall c(rdram, ctx);
        return c.f12(pos(0)).f14(pos(2)).a(2, f32_bits(radius)).call(sym::common::player_within_radius).v0() == 1;
    }
    bool probe(float x0, float y0, float z0, float x1, float y1, float z1) const {
        GuestCall c(rdram, ctx);
        c.f12(x0).f14(y0).a(2, f32_bits(z0)).a(3, f32_bits(x1)).stackf(4, y1).stackf(5, z1);
        return c.call(sym::collision_probe_excl5).v0() != 0;
    }
    void sound(uint32_t id) const { shot_steps::play_sound(rdram, ctx, p, id); }
    void effect(float y, uint32_t kind) const { shot_steps::still_effect(rdram, ctx, pos(0), y, pos(2), kind); }
    float raised(double by) const { return static_cast<float>(static_cast<double>(pos(1)) + by); }
    // A shot of kind 23 with `flags`, attached to this process when made.
    void shoot(const float at[3], const float v[3], uint32_t flags) const {
        shot_steps::spawn_attached(rdram, ctx, p, at, v, 0, 0, 0, kAfShotKind, flags, 0);
    }
    void hide() const {
        g.w8(object(kAfHead) + kAfObjVisible, 0);
        g.w8(object(kAfBase) + kAfObjVisible, 0);
    }
    // Removed: hidden, inert and no longer a collision model.
    void remove() const {
        hide();
        g.w8(p + kinds::kWorkState, kAfRemoved);
        g.w32(p + kinds::kWorkFlags, g.u32(p + kinds::kWorkFlags) & ~kinds::kWorkFlagCollisionModel);
    }

    void rest() const {
        if (call(rdram, ctx, sym::state_flag_bc025) != 0) return;
        if (!player_within(kAfNoticeRadius)) return;
        const float y = pos(1), py = player(1);
        if (py >= y - kAfNoticeBelow && y + kAfNoticeAbove > py) enter(kAfAim);
    }

    void aim() const {
        GuestCall at(rdram, ctx);
        const uint32_t h = af_sext16(at.f12(player(0) - pos(0)).f14(player(2) - pos(2)).call(sym::angle_atan2).v0());
        if (!spray()) {
            g.w16(p + kinds::kWorkFacing, call(rdram, ctx, sym::field::angle_step_toward, heading(), h, kAfTurnStep));
            if (call(rdram, ctx, sym::field::angle_within, heading(), h, kAfFacingTolerance) == 1) enter(kAfFan);
        } else {
            g.w16(p + kinds::kWorkFacing,
                  call(rdram, ctx, sym::field::angle_lerp_shortest, heading(), h, f32_bits(kAfTurnFraction)));
            if (call(rdram, ctx, sym::field::angle_within, heading(), h, kAfFacingTolerance) == 1) {
                const uint32_t a = heading();
                const double s = sine(a), c = cosine(a);
                const bool blocked =
                    probe(static_cast<float>(pos(0) + s), static_cast<float>(pos(1) + kAfEyeHeight),
                          static_cast<float>(pos(2) + c), player(0),
                          static_cast<float>(static_cast<double>(player(1)) + kAfPlayerEye), player(2));
                enter(blocked ? kAfRest : kAfSpray);
            }
        }
        if (!player_within(kAfLoseRadius)) enter(kAfRest);
    }

    // False on the frame the object ends.
    bool dying(uint32_t t) const {
        if (t == 0) {
            sound(kAfSoundDeath);
            effect(raised(kAfEffectHeight), kAfEffectDeath);
        }
        if (t < kAfHideFrame) return true;
        remove();
        call(rdram, ctx, sym::field::field_actor_register, p);
        return false;
    }

    void fan(uint32_t t) const {
        if (t % kAfShotEvery == 0) {
            const uint32_t a = heading();
            const int32_t offset = g.s32(sym::field::field_aim_fire_fan_offsets + 4 * (t / kAfShotEvery));
            const uint32_t b = af_sext16(a + static_cast<uint32_t>(offset)) & kinds::kAngleMask;
            const double sa = sine(a), ca = cosine(a), sb = sine(b), cb = cosine(b);
            const float at[3] = {static_cast<float>(pos(0) - kAfFanBack * sa), pos(1) + kAfMuzzleHeight,
                                 static_cast<float>(pos(2) - kAfFanBack * ca)};
            const float v[3] = {static_cast<float>(kAfFanAcross * sb), static_cast<float>(kAfFanRise),
                                static_cast<float>(kAfFanAcross * cb)};
            shoot(at, v, 0);
        }
        if (t >= kAfLastShot) enter(kAfCoolDown);
    }

    void spray_shots(uint32_t t) const {
        if (t % kAfShotEvery == 0) {
            const uint32_t a = heading();
            const uint32_t b = af_sext16(a + call(rdram, ctx, sym::random_below, kAfSpread) - kAfSpreadHalf);
            const double d = g.f64(sym::field::field_aim_fire_spray_reach);
            const double sa = sine(a), ca = cosine(a);
            const float at[3] = {static_cast<float>(pos(0) + d * sa), pos(1) + kAfMuzzleHeight,
                                 static_cast<float>(pos(2) + d * ca)};
            const float v[3] = {sine(b), 0.0f, cosine(b)};
            shoot(at, v, kAfFlagSpray);
        }
        if (t >= kAfLastShot) enter(kAfCoolDown);
    }

    // Gravity and the ground below; false when the object has fallen out.
    bool ground() const {
        const uint32_t vy_at = p + kinds::kWorkVelocity + 4;
        const float x = pos(0), y = pos(1), z = pos(2), vy = g.f32(vy_at);
        const float bottom =
            static_cast<float>(static_cast<double>(y) - g.f64(sym::field::field_aim_fire_ground_depth));
        const bool contact = probe(x, y - vy, z, x, bottom, z);
        if (!contact || g.u8(kAfContactSurface) == kAfSurfaceNoFooting) {
            if (static_cast<double>(vy) > kAfFallLimit)
                g.wf32(vy_at, static_cast<float>(static_cast<double>(vy) - g.f64(sym::field::field_aim_fire_gravity)));
        } else {
            if (g.f64(sym::field::field_aim_fire_hard_landing) >= static_cast<double>(vy)) {
                sound(kAfSoundLanding);
                effect(pos(1), kAfEffectLanding);
            }
            g.wf32(vy_at, 0.0f);
            g.wf32(p + kinds::kWorkPosition + 4, g.f32(kAfContactHeight));
        }
        if (!(kAfFloor > pos(1))) return true;
        remove();
        return false;
    }

    void struck() const {
        const uint32_t q = call(rdram, ctx, sym::field::field_object_offset_point, p);
        if (q == 0) return;
        const uint32_t left = (g.u8(p + kinds::kWorkHitPoints) - 1) & 0xFF;
        g.w8(p + kinds::kWorkHitPoints, left);
        if (left != 0) {
            sound(kAfSoundHit);
            effect(raised(kAfEffectHeight), kAfEffectHit);
        } else {
            enter(kAfDying);
        }
        call(rdram, ctx, sym::field::field_release_listed_object, q);
    }

    void display() const {
        const float x = pos(0), y = pos(1), z = pos(2);
        const uint32_t head = slot(kAfHead), base = slot(kAfBase);
        g.wf32(head + kAfSlotPos, x);
        g.wf32(head + kAfSlotPos + 4, y + kAfHeadHeight);
        g.wf32(head + kAfSlotPos + 8, z);
        g.w16(head + kAfSlotRot, 0);
        g.w16(head + kAfSlotRot + 2, g.u16(p + kinds::kWorkFacing));
        g.w16(head + kAfSlotRot + 4, 0);
        g.wf32(base + kAfSlotPos, x);
        g.wf32(base + kAfSlotPos + 4, y);
        g.wf32(base + kAfSlotPos + 8, z);
        g.wf32(p + kinds::kWorkModelPos, x);
        g.wf32(p + kinds::kWorkModelPos + 4, y);
        g.wf32(p + kinds::kWorkModelPos + 8, z);
    }

    uint32_t run() const {
        const uint32_t t = g.u16(p + kinds::kWorkTimer);
        g.w16(p + kinds::kWorkTimer, t + 1);
        switch (state()) {
            case kAfRest: rest(); break;
            case kAfAim: aim(); break;
            case kAfDying:
                if (!dying(t)) return 0;
                break;
            case kAfFan: fan(t); break;
            case kAfCoolDown:
                if (t >= kAfCoolFrames) enter(kAfRest);
                break;
            case kAfSpray: spray_shots(t); break;
            default: break;
        }
        const bool active = state() != kAfDying && state() != kAfRemoved;
        if (active && (g.u8(p + kinds::kWorkSpawnFlags) & kAfFlagNoGravity) == 0 && !ground()) return 0;
        if (active) struck();
        display();
        return 1;
    }
};

}  // namespace aim_fire

// Behaviour of the aim-and-fire kind: a0 = process, a1 = its display objects;
// returns 0 once it has died or fallen out of the field, else 1.
void func_8020EB94_10D8C54(uint8_t* rdram, MipsContext* ctx) {
    const aim_fire::AimFire f(rdram, ctx);
    const uint32_t keep = f.run();
    Guest(rdram, ctx).ret(keep);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(func_8020EB94_10D8C54, 0x940))
// clang-format on

}  // namespace game::field
