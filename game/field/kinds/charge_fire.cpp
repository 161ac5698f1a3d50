// The charge-and-fire kind: a hovering object that bobs around its position and
// waits for the player to come near, level with it and in clear sight. It then
// turns toward the player, dashes at a point in front of the player leaving a
// trail, and either waits again or stops, launches a shot with a companion
// object and rests. The player pushes it away on contact, walls deflect it, and
// the objects that strike field objects wear its hit points down; the last hit
// makes it vanish and records its defeat.
#include "game/kit.h"
#include "game/registration.h"
#include "kinds.h"
#include "shot_steps.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace charge_fire {

// Work area (the fields every kind shares are in kinds.h): +0x92 is the bob
// phase, +0xAC bit 0x40 keeps the object from launching after a dash.
constexpr uint32_t kCfTimer = kinds::kWorkTimer, kCfVelocity = kinds::kWorkVelocity, kCfState = kinds::kWorkState;
constexpr uint32_t kCfBob = kinds::kWorkAux, kCfPosition = kinds::kWorkPosition, kCfAngles = kinds::kWorkAngles;
constexpr uint32_t kCfFacing = kinds::kWorkFacing, kCfFlags = kinds::kWorkSpawnFlags;
constexpr uint32_t kCfHitPoints = kinds::kWorkHitPoints, kCfFlagNoLaunch = 0x40;

enum : uint32_t {
    kCfInert = 0,
    kCfWait = 2,
    kCfAim = 4,
    kCfDash = 5,
    kCfVanish = 7,
    kCfLaunch = 9,
    kCfRest = 11,
};

// Display objects: shown byte and slot record; the slot's position, angles and
// primitive colour.
constexpr uint32_t kCfShown = 0x22, kCfSlot = 0x30;
constexpr uint32_t kCfSlotPos = 0x04, kCfSlotRot = 0x10, kCfSlotPrim = 0x48;

// The player's model record and the contact direction the probes leave.
constexpr uint32_t kCfPlayerObjectPtr = 0xE0, kCfObjectModel = 0x2C, kCfModelPos = 0x04, kCfModelYaw = 0x12;
constexpr uint32_t kCfContactX = 0x35C, kCfContactZ = 0x364;

constexpr uint32_t kCfMask = kinds::kAngleMask;
constexpr float kCfPushReach = 8.0f;
constexpr double kCfPushBelow = 20.0, kCfPushAbove = 4.0, kCfPushDistance = 8.0;
constexpr uint32_t kCfPushTurn = 0x16;
constexpr double kCfWallLeast = 6.0, kCfDeflect = 3.0;
constexpr float kCfWallLeastStep = 6.0f;
constexpr float kCfNoticeReach = 60.0f, kCfNoticeBelow = 18.0f, kCfNoticeAbove = 3.0f;
constexpr uint32_t kCfAimSpread = 1365, kCfAimHalf = 682, kCfAimCone = 113;
constexpr float kCfAimDistance = 40.0f, kCfAimTurn = 0.4f, kCfDashTurn = 0.3f, kCfDashSteps = 9.0f;
constexpr uint32_t kCfDashDampFrom = 6, kCfDashEnd = 15;
constexpr uint32_t kCfTrailKind = 18, kCfTrailParam = 1, kCfShotKind = 19, kCfMarkKind = 21;
constexpr double kCfShotSpeed = 3.0;
constexpr uint32_t kCfLaunchAt = 9, kCfLaunchEnd = 45, kCfRestEnd = 60, kCfVanishEnd = 4;
constexpr uint32_t kCfHitSound = 0x3A9, kCfVanishSound = 0x116;
constexpr uint32_t kCfHitEffect = 16, kCfVanishEffect = 18;
constexpr float kCfHitEffectLift = 2.0f;
constexpr double kCfBobHeight = 0.5;
constexpr uint32_t kCfBobStep = 0x155;

constexpr float kCfStill[3] = {0.0f, 0.0f, 0.0f};

constexpr uint8_t kCfNoticeColour[3] = {0xFF, 0x40, 0x80};
constexpr uint8_t kCfHitColour[3] = {0xFF, 0x00, 0x00};
constexpr uint8_t kCfRestColour[3] = {0x80, 0x80, 0xFF};

struct Charger {
    uint8_t* rdram;
    MipsContext* ctx;
    uint32_t p;
    uint32_t list;
    uint32_t t;

    Guest g() const { return Guest(rdram, ctx); }
    uint32_t object(uint32_t i) const { return g().u32(list + 4 * i); }
    uint32_t slot(uint32_t i) const { return g().u32(object(i) + kCfSlot); }

    float pos(uint32_t axis) const { return g().f32(p + kCfPosition + 4 * axis); }
    float vel(uint32_t axis) const { return g().f32(p + kCfVelocity + 4 * axis); }
    void set_vel(uint32_t axis, float v) const { g().wf32(p + kCfVelocity + 4 * axis, v); }
    void stop() const {
        set_vel(0, 0.0f);
        set_vel(2, 0.0f);
    }
    uint32_t state() const { return g().u8(p + kCfState); }
    void enter(uint32_t s) const {
        g().w8(p + kCfState, s);
        g().w16(p + kCfTimer, 0);
    }
    uint32_t facing() const { return g().u16(p + kCfFacing); }
    uint32_t angle(uint32_t i) const { return g().u16(p + kCfAngles + 2 * i); }

    uint32_t player_model() const { return g().u32(g().u32(sym::game_state + kCfPlayerObjectPtr) + kCfObjectModel); }
    float player(uint32_t axis) const { return g().f32(player_model() + kCfModelPos + 4 * axis); }

    float sin(uint32_t a) const { return GuestCall(rdram, ctx).a(0, a).call(sym::angle_sin).f0(); }
    float cos(uint32_t a) const { return GuestCall(rdram, ctx).a(0, a).call(sym::angle_cos).f0(); }
    uint32_t atan2(float x, float z) const {
        return static_cast<uint32_t>(
            static_cast<int16_t>(GuestCall(rdram, ctx).f12(x).f14(z).call(sym::angle_atan2).v0()));
    }
    bool player_within(float r) const {
        GuestCall c(rdram, ctx);
        c.f12(pos(0)).f14(pos(2)).a(2, f32_bits(r));
        return c.call(sym::common::player_within_radius).v0() != 0;
    }
    bool probe(float x1, float y1, float z1) const {
        GuestCall c(rdram, ctx);
        c.f12(pos(0)).f14(pos(1)).a(2, f32_bits(pos(2))).a(3, f32_bits(x1)).stackf(4, y1).stackf(5, z1);
        return c.call(sym::collision_probe_excl5).v0() != 0;
    }
    void colour(const uint8_t (&rgb)[3]) const {
        for (uint32_t i = 0; i < 3; i++) g().w8(slot(1) + kCfSlotPrim + i, rgb[i]);
    }
    void effect(float y, uint32_t kind) const { shot_steps::still_effect(rdram, ctx, pos(0), y, pos(2), kind); }
    uint32_t serial_sound(uint32_t table) const {
        return g().u16(table + 2 * (call(rdram, ctx, sym::field::field_object_get_serial, p) % 3));
    }
    // An object of `kind` at `at` moving with `v`, with the object's angles,
    // attached to this one when made.
    void spawn(const float at[3], const float v[3], uint32_t kind, uint32_t param) const {
        shot_steps::spawn_attached(rdram, ctx, p, at, v, angle(0), angle(1), angle(2), kind, 0, param);
    }
    // Turns the facing toward the player by `fraction`; returns the direction.
    uint32_t face_player(float fraction) const {
        const uint32_t b = atan2(player(0) - pos(0), player(2) - pos(2));
        g().w16(p + kCfFacing, call(rdram, ctx, sym::field::angle_lerp_shortest, facing(), b, f32_bits(fraction)));
        return b;
    }

    void wait() const {
        stop();
        if (call(rdram, ctx, sym::state_flag_bc025) != 0) return;
        if (!player_within(kCfNoticeReach)) return;
        const float py = player(1), y = pos(1);
        if (!(py >= y - kCfNoticeBelow && py < y + kCfNoticeAbove)) return;
        if (probe(player(0), y, player(2))) return;
        enter(kCfAim);
        colour(kCfNoticeColour);
    }

    void aim() const {
        stop();
        const uint32_t r = call(rdram, ctx, sym::random_below, kCfAimSpread);
        const uint32_t a = (g().u16(player_model() + kCfModelYaw) + r - kCfAimHalf) & kCfMask;
        const float tx = player(0) + kCfAimDistance * sin(a);
        const float tz = player(2) + kCfAimDistance * cos(a);
        const uint32_t b = face_player(kCfAimTurn);
        if (call(rdram, ctx, sym::field::angle_within, facing(), b, kCfAimCone) == 0) return;
        set_vel(0, (tx - pos(0)) / kCfDashSteps);
        set_vel(2, (tz - pos(2)) / kCfDashSteps);
        enter(kCfDash);
        call(rdram, ctx, sym::field::field_object_assign_serial, p);
        shot_steps::play_sound(rdram, ctx, p, serial_sound(sym::field::field_charge_dash_sounds));
    }

    void dash() const {
        face_player(kCfDashTurn);
        const float at[3] = {pos(0), pos(1), pos(2)};
        spawn(at, kCfStill, kCfTrailKind, kCfTrailParam);
        if (t >= kCfDashDampFrom) {
            const double k = g().f64(sym::field::field_charge_dash_damp);
            set_vel(0, static_cast<float>(static_cast<double>(vel(0)) * k));
            set_vel(2, static_cast<float>(static_cast<double>(vel(2)) * k));
        }
        if (t < kCfDashEnd) return;
        if ((g().u8(p + kCfFlags) & kCfFlagNoLaunch) != 0) {
            enter(kCfWait);
        } else {
            enter(kCfLaunch);
            stop();
        }
    }

    // Returns whether the object ends.
    bool vanish() const {
        stop();
        if (t == 0) {
            shot_steps::play_sound(rdram, ctx, p, kCfVanishSound);
            effect(pos(1), kCfVanishEffect);
        }
        if (t < kCfVanishEnd) return false;
        g().w8(object(0) + kCfShown, 0);
        g().w8(object(1) + kCfShown, 0);
        g().w8(p + kCfState, kCfInert);
        call(rdram, ctx, sym::field::field_actor_register, p);
        return true;
    }

    // A point `ahead` along the facing and `up` above the object.
    void ahead_point(float out[3], double sa, double ca, uint32_t ahead, uint32_t up) const {
        const double d = g().f64(ahead);
        out[0] = static_cast<float>(static_cast<double>(pos(0)) + sa * d);
        out[1] = static_cast<float>(static_cast<double>(pos(1)) + g().f64(up));
        out[2] = static_cast<float>(static_cast<double>(pos(2)) + ca * d);
    }

    void launch() const {
        stop();
        if (t == kCfLaunchAt) {
            const double sa = sin(facing()), ca = cos(facing()), sp = sin(angle(0));
            float at[3];
            ahead_point(at, sa, ca, sym::field::field_charge_shot_ahead, sym::field::field_charge_shot_height);
            const float v[3] = {static_cast<float>(kCfShotSpeed * sa), static_cast<float>(-kCfShotSpeed * sp),
                                static_cast<float>(kCfShotSpeed * ca)};
            spawn(at, v, kCfShotKind, 0);
            ahead_point(at, sa, ca, sym::field::field_charge_mark_ahead, sym::field::field_charge_mark_height);
            spawn(at, kCfStill, kCfMarkKind, 0);
            shot_steps::play_sound(rdram, ctx, p, serial_sound(sym::field::field_charge_launch_sounds));
        }
        if (t >= kCfLaunchEnd) {
            enter(kCfRest);
            colour(kCfRestColour);
        }
    }

    void rest() const {
        stop();
        if (t >= kCfRestEnd) enter(kCfWait);
    }

    // The player standing against the object pushes it to 8 units away.
    void push_out() const {
        if (!player_within(kCfPushReach)) return;
        const float px = player(0), py = player(1), pz = player(2);
        const double y = pos(1);
        if (!(static_cast<double>(py) >= y - kCfPushBelow && y + kCfPushAbove >= static_cast<double>(py))) return;
        const uint32_t a = (atan2(pos(0) - px, pos(2) - pz) + kCfPushTurn) & kCfMask;
        const double sa = sin(a), ca = cos(a);
        set_vel(0, static_cast<float>((static_cast<double>(px) + kCfPushDistance * sa) - static_cast<double>(pos(0))));
        set_vel(2, static_cast<float>((static_cast<double>(pz) + kCfPushDistance * ca) - static_cast<double>(pos(2))));
    }

    // A wall at least six units along the velocity turns the object away.
    void wall() const {
        if (vel(0) == 0.0f && vel(1) == 0.0f) return;
        const float vx = vel(0), vz = vel(2);
        const uint32_t h = atan2(vx, vz);
        const float s = GuestCall(rdram, ctx).f12(vx * vx + vz * vz).call(sym::math_sqrtf).f0();
        const float d = static_cast<double>(s) < kCfWallLeast ? kCfWallLeastStep : s;
        const float x1 = pos(0) + d * sin(h);
        const float z1 = pos(2) + d * cos(h);
        if (!probe(x1, pos(1), z1)) return;
        const uint32_t c = atan2(g().f32(sym::game_state + kCfContactX), g().f32(sym::game_state + kCfContactZ));
        set_vel(0, static_cast<float>(kCfDeflect * static_cast<double>(sin(c))));
        set_vel(2, static_cast<float>(kCfDeflect * static_cast<double>(cos(c))));
    }

    void hit() const {
        if (state() == kCfInert || state() == kCfVanish) return;
        const uint32_t s = call(rdram, ctx, sym::field::field_object_offset_point, p);
        if (s == 0) return;
        const uint32_t left = (g().u8(p + kCfHitPoints) - 1) & 0xFF;
        g().w8(p + kCfHitPoints, left);
        stop();
        if (left == 0) {
            enter(kCfVanish);
        } else {
            shot_steps::play_sound(rdram, ctx, p, kCfHitSound);
            effect(pos(1) + kCfHitEffectLift, kCfHitEffect);
            enter(kCfAim);
            colour(kCfHitColour);
        }
        call(rdram, ctx, sym::field::field_release_listed_object, s);
    }

    void display() const {
        const uint32_t s0 = slot(0), s1 = slot(1);
        const double bob = kCfBobHeight * static_cast<double>(sin(g().u16(p + kCfBob)));
        g().wf32(s0 + kCfSlotPos, pos(0));
        g().wf32(s0 + kCfSlotPos + 4, static_cast<float>(static_cast<double>(pos(1)) + bob));
        g().wf32(s0 + kCfSlotPos + 8, pos(2));
        for (const uint32_t s : {s0, s1}) {
            g().w16(s + kCfSlotRot, 0);
            g().w16(s + kCfSlotRot + 2, facing());
            g().w16(s + kCfSlotRot + 4, 0);
        }
        for (uint32_t i = 0; i < 3; i++) g().wf32(s1 + kCfSlotPos + 4 * i, g().f32(s0 + kCfSlotPos + 4 * i));
        g().w16(p + kCfBob, (g().u16(p + kCfBob) + kCfBobStep) & kCfMask);
    }

    uint32_t run() const {
        switch (state()) {
            case kCfInert: return 1;
            case kCfWait: wait(); break;
            case kCfAim: aim(); break;
            case kCfDash: dash(); break;
            case kCfVanish:
                if (vanish()) return 0;
                break;
            case kCfLaunch: launch(); break;
            case kCfRest: rest(); break;
            default: break;
        }
        push_out();
        wall();
        hit();
        display();
        return 1;
    }
};

}  // namespace charge_fire

void func_80211E34_10DBEF4(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t t = g.u16(process + kinds::kWorkTimer);
    g.w16(process + kinds::kWorkTimer, t + 1);
    const charge_fire::Charger charger{rdram, ctx, process, g.a1(), t};
    const uint32_t keep = charger.run();
    Guest(rdram, ctx).ret(keep);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(func_80211E34_10DBEF4, 0xBF4))
// clang-format on

}  // namespace game::field
