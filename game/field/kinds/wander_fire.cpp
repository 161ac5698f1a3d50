// The wander-and-fire field object: runs along its facing and turns on the
// spot (the stationary variant only sweeps its facing), fires a shot at a
// player standing in front of it and a little below, is pushed aside by a
// player right under it, drops its carried part when the player comes near,
// and wobbles on each strike of a listed object until the last hit point
// defeats it. Four slot display objects: body, spinner, front part and the
// optional carried part.
#include "game/kit.h"
#include "game/registration.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field::wander_fire {

namespace {

// Work area.
constexpr uint32_t kWfTimer = 0x3C, kWfVelocity = 0x40, kWfState = 0x90, kWfTurnStep = 0x92;
constexpr uint32_t kWfPosition = 0x94, kWfAngles = 0xA0, kWfBob = 0xA6, kWfFlags = 0xAC;
constexpr uint32_t kWfTurnLeft = 0xAE, kWfHitPoints = 0xB0;
constexpr uint32_t kWfFlagStationary = 0x01, kWfFlagCarries = 0x20, kWfFlagNoFire = 0x40;

// Display objects and their slot records.
constexpr uint32_t kWfShown = 0x22, kWfSlot = 0x30;
constexpr uint32_t kWfSlotPos = 0x04, kWfSlotRot = 0x10, kWfSlotScale = 0x18, kWfSlotAlpha = 0x4B;
constexpr uint32_t kWfBody = 0, kWfSpinner = 1, kWfFront = 2, kWfCarried = 3;

// Globals.
constexpr uint32_t kWfPlayerObject = sym::game_state + 0xE0, kWfModel = 0x2C;
constexpr uint32_t kWfContactX = sym::game_state + 0x35C, kWfContactZ = sym::game_state + 0x364;
constexpr uint32_t kWfStatusDamage = 0x1000, kWfStatusLowBand = 0x0100;

constexpr uint32_t kWfRun = 2, kWfFadeIn = 3, kWfTurn = 4, kWfDefeated = 7, kWfFiring = 9, kWfWobble = 10;
constexpr uint32_t kWfMask = 0x1FFF;
constexpr int32_t kWfTurnRate = 0x88;
constexpr uint32_t kWfStationaryTurn = 15;
constexpr uint32_t kWfWobbleStep = 0x1C7, kWfWobbleDone = 0xE000;
constexpr uint32_t kWfBobStep = 0xB6, kWfSpinStep = 0x5B, kWfPushTurn = 0x2D, kWfFireCone = 0xCC;
constexpr uint32_t kWfAlphaStep = 4, kWfAlphaFull = 128, kWfAlphaDone = 124;
constexpr uint32_t kWfShotKind = 2, kWfMuzzleKind = 4, kWfPartKind = 0x21;
constexpr uint32_t kWfSoundDefeat = 0x116, kWfSoundShot = 0x3CD, kWfSoundAim = 0x3CC, kWfSoundHit = 0x3A9;
constexpr uint32_t kWfEffectDefeat = 18, kWfEffectHit = 16;
constexpr uint32_t kWfFlashGrey = 200, kWfFlashAlpha = 140;
constexpr int32_t kWfFlashStep = -6;
constexpr uint32_t kWfDefeatHide = 4, kWfFireVanish = 2, kWfFireReturn = 15;
constexpr float kWfSoundRange = 400.0f;

struct WfFrame {
    uint8_t* rdram;
    MipsContext* ctx;
    uint32_t p, list;

    Guest g() const { return Guest(rdram, ctx); }
    uint32_t obj(uint32_t i) const { return g().u32(list + 4 * i); }
    uint32_t slot(uint32_t i) const { return g().u32(obj(i) + kWfSlot); }
    float pos(uint32_t i) const { return g().f32(p + kWfPosition + 4 * i); }
    float vel(uint32_t i) const { return g().f32(p + kWfVelocity + 4 * i); }
    void set_vel(uint32_t i, float v) const { g().wf32(p + kWfVelocity + 4 * i, v); }
    uint32_t state() const { return g().u8(p + kWfState); }
    void set_state(uint32_t s) const { g().w8(p + kWfState, s); }
    uint32_t flags() const { return g().u8(p + kWfFlags); }
    int16_t angle(uint32_t i) const { return g().s16(p + kWfAngles + 2 * i); }
    float player(uint32_t i) const { return g().f32(g().u32(g().u32(kWfPlayerObject) + kWfModel) + 4 + 4 * i); }

    float sin(uint32_t a) const { return GuestCall(rdram, ctx).a(0, a).call(sym::angle_sin).f0(); }
    float cos(uint32_t a) const { return GuestCall(rdram, ctx).a(0, a).call(sym::angle_cos).f0(); }
    int16_t atan2(float x, float z) const {
        return static_cast<int16_t>(GuestCall(rdram, ctx).f12(x).f14(z).call(sym::angle_atan2).v0());
    }
    uint32_t random(uint32_t n) const { return call(rdram, ctx, sym::random_below, n); }
    bool probe(float tx, float tz) const {
        return GuestCall(rdram, ctx)
                   .f12(pos(0))
                   .f14(pos(1))
                   .a(2, f32_bits(pos(2)))
                   .a(3, f32_bits(tx))
                   .stackf(4, pos(1))
                   .stackf(5, tz)
                   .call(sym::collision_probe_any)
                   .v0() != 0;
    }
    bool near_player(float radius) const {
        return GuestCall(rdram, ctx)
                   .f12(pos(0))
                   .f14(pos(2))
                   .a(2, f32_bits(radius))
                   .call(sym::common::player_within_radius)
                   .v0() == 1;
    }
    void positional_sound(uint32_t id) const {
        GuestCall(rdram, ctx)
            .f12(pos(0))
            .f14(pos(1))
            .a(2, f32_bits(pos(2)))
            .a(3, f32_bits(kWfSoundRange))
            .stack(4, id)
            .call(sym::field::field_play_positional_sound);
    }
    void effect(uint32_t kind) const {
        GuestCall(rdram, ctx)
            .f12(pos(0))
            .f14(pos(1))
            .a(2, f32_bits(pos(2)))
            .a(3, f32_bits(0.0f))
            .stackf(4, 0.0f)
            .stackf(5, 0.0f)
            .stack(6, kind)
            .call(sym::companion::field_spawn_effect);
    }
    // Spawns an object at rest or moving and attaches it to this process.
    void spawn(const float at[3], const float v[3], uint32_t ax, uint32_t ay, uint32_t az, uint32_t kind,
               uint32_t param) const {
        const uint32_t q = GuestCall(rdram, ctx)
                               .f12(at[0])
                               .f14(at[1])
                               .a(2, f32_bits(at[2]))
                               .a(3, f32_bits(v[0]))
                               .stackf(4, v[1])
                               .stackf(5, v[2])
                               .stack(6, ax)
                               .stack(7, ay)
                               .stack(8, az)
                               .stack(9, kind)
                               .stack(10, 0)
                               .stack(11, param)
                               .call(sym::field::field_spawn_object_at)
                               .v0();
        if (q != 0) call(rdram, ctx, sym::field::field_attach_object, q, p);
    }

    void run() const {
        const Guest gg = g();
        const int16_t a = angle(1);
        set_vel(0, static_cast<float>(static_cast<double>(vel(0)) +
                                      static_cast<double>(sin(a)) * gg.f64(sym::field::field_wander_fire_run_accel_x)));
        set_vel(2, static_cast<float>(static_cast<double>(vel(2)) +
                                      static_cast<double>(cos(a)) * gg.f64(sym::field::field_wander_fire_run_accel_z)));
        const bool stationary = (flags() & kWfFlagStationary) != 0;
        bool wall = false;
        if (!stationary) {
            const int16_t h = atan2(vel(0), vel(2));
            const float tx = pos(0) + 20.0f * sin(h);
            const float tz = pos(2) + 20.0f * cos(h);
            wall = probe(tx, tz);
        }
        const uint32_t t = gg.u16(p + kWfTimer);
        gg.w16(p + kWfTimer, t - 1);
        if (t != 0 && !wall) return;
        set_state(kWfTurn);
        if (stationary) {
            gg.w16(p + kWfTurnLeft, kWfStationaryTurn);
            gg.w16(p + kWfTurnStep, gg.s16(p + kWfTurnStep) < 0 ? kWfTurnRate : -kWfTurnRate);
        } else {
            gg.w16(p + kWfTurnLeft, random(20) + 5);
            gg.w16(p + kWfTurnStep, random(2) == 0 ? kWfTurnRate : -kWfTurnRate);
        }
    }

    void turn() const {
        const Guest gg = g();
        gg.w16(p + kWfAngles + 2, (angle(1) + gg.s16(p + kWfTurnStep)) & kWfMask);
        const int16_t c = gg.s16(p + kWfTurnLeft);
        gg.w16(p + kWfTurnLeft, c - 1);
        if (c > 0) return;
        gg.w16(p + kWfTurnLeft, 0);
        set_state(kWfRun);
        const uint32_t r = (flags() & kWfFlagStationary) != 0 ? random(5) + 40 : random(50) + 20;
        gg.w16(p + kWfTimer, r);
    }

    void fade_in() const {
        const Guest gg = g();
        const uint32_t s = slot(kWfFront);
        const uint32_t alpha = (gg.u8(s + kWfSlotAlpha) + kWfAlphaStep) & 0xFF;
        gg.w8(s + kWfSlotAlpha, alpha);
        if (alpha < kWfAlphaDone) return;
        gg.w8(s + kWfSlotAlpha, kWfAlphaFull);
        if (gg.s16(p + kWfTurnLeft) != 0) {
            set_state(kWfTurn);
        } else {
            set_state(kWfRun);
            gg.w16(p + kWfTimer, random(50) + 20);
        }
    }

    void defeated() const {
        const Guest gg = g();
        const uint32_t t = gg.u16(p + kWfTimer);
        gg.w16(p + kWfTimer, t + 1);
        if (t == 0) {
            positional_sound(kWfSoundDefeat);
            effect(kWfEffectDefeat);
        }
        if (t < kWfDefeatHide) return;
        if ((flags() & kWfFlagCarries) != 0) gg.w8(obj(kWfCarried) + kWfShown, 0);
        for (uint32_t i = kWfBody; i <= kWfFront; i++) gg.w8(obj(i) + kWfShown, 0);
        set_state(0);
        call(rdram, ctx, sym::field::field_actor_register, p);
    }

    void firing() const {
        const Guest gg = g();
        const uint32_t t = gg.u16(p + kWfTimer);
        const double damp = gg.f64(sym::field::field_wander_fire_damping);
        set_vel(0, static_cast<float>(static_cast<double>(vel(0)) * damp));
        set_vel(2, static_cast<float>(static_cast<double>(vel(2)) * damp));
        const uint32_t s = slot(kWfFront);
        if (t < kWfFireVanish) {
            const double step = gg.f64(sym::field::field_wander_fire_shrink_step);
            for (uint32_t i = 0; i < 2; i++) {
                const uint32_t a = s + kWfSlotScale + 4 * i;
                gg.wf32(a, static_cast<float>(static_cast<double>(gg.f32(a)) - step));
            }
        }
        if (t == kWfFireVanish) {
            gg.w8(obj(kWfFront) + kWfShown, 0);
            const float vanish = gg.f32(sym::field::field_wander_fire_vanish_scale);
            gg.wf32(s + kWfSlotScale, vanish);
            gg.wf32(s + kWfSlotScale + 4, vanish);
            gg.w8(s + kWfSlotAlpha, 0);
            if (call(rdram, ctx, sym::state_flag_bc025) != 1) fire(gg.f32(s + kWfSlotPos + 4));
        }
        gg.w16(p + kWfTimer, t + 1);
        if (t < kWfFireReturn) return;
        gg.w8(obj(kWfFront) + kWfShown, 1);
        fade_in();
    }

    void fire(float y2) const {
        const Guest gg = g();
        const uint32_t ax = gg.u16(p + kWfAngles), ay = gg.u16(p + kWfAngles + 2), az = gg.u16(p + kWfAngles + 4);
        const double sa = sin(angle(1)), ca = cos(angle(1)), sp = sin(angle(0));
        const float shot_at[3] = {
            static_cast<float>(static_cast<double>(pos(0)) + 6.0 * sa),
            static_cast<float>(static_cast<double>(y2) - gg.f64(sym::field::field_wander_fire_shot_depth)),
            static_cast<float>(static_cast<double>(pos(2)) + 6.0 * ca)};
        const float shot_v[3] = {static_cast<float>(4.5 * sa), static_cast<float>(-4.5 * sp),
                                 static_cast<float>(4.5 * ca)};
        spawn(shot_at, shot_v, ax, ay, az, kWfShotKind, 0);
        const float sa2 = sin(angle(1)), ca2 = cos(angle(1));
        const float muzzle_at[3] = {pos(0) + 2.0f * sa2, y2, pos(2) + 2.0f * ca2};
        const float rest[3] = {0.0f, 0.0f, 0.0f};
        spawn(muzzle_at, rest, ax, ay, az, kWfMuzzleKind, 0);
        positional_sound(kWfSoundShot);
    }

    void wobble() const {
        const Guest gg = g();
        const uint32_t u = gg.u16(p + kWfTimer) + kWfWobbleStep;
        gg.w16(p + kWfTimer, u);
        if ((u & kWfWobbleDone) == 0) return;
        const uint32_t s2 = slot(kWfFront);
        gg.w8(obj(kWfFront) + kWfShown, 1);
        gg.w8(s2 + kWfSlotAlpha, 0);
        for (uint32_t i = kWfBody; i <= kWfSpinner; i++) {
            gg.w16(slot(i) + kWfSlotRot, 0);
            gg.w16(slot(i) + kWfSlotRot + 4, 0);
        }
        const float scale = gg.f32(sym::field::field_wander_fire_front_scale);
        for (uint32_t i = 0; i < 3; i++) gg.wf32(s2 + kWfSlotScale + 4 * i, scale);
        set_state(kWfFadeIn);
        gg.w16(p + kWfTimer, 0);
        gg.w8(p + kWfFlags, flags() & ~kWfFlagNoFire);
    }

    void clamp() const {
        const Guest gg = g();
        const double lo = gg.f64(sym::field::field_wander_fire_speed_low);
        if (lo > static_cast<double>(vel(0))) {
            set_vel(0, gg.f32(sym::field::field_wander_fire_low_vx));
        } else if (static_cast<double>(vel(0)) > gg.f64(sym::field::field_wander_fire_high_x)) {
            set_vel(0, gg.f32(sym::field::field_wander_fire_high_vx));
        }
        if (lo > static_cast<double>(vel(2))) {
            set_vel(2, gg.f32(sym::field::field_wander_fire_low_vz));
        } else if (static_cast<double>(vel(2)) > gg.f64(sym::field::field_wander_fire_high_z)) {
            set_vel(2, gg.f32(sym::field::field_wander_fire_high_vz));
        }
    }

    void push_aside() const {
        if (!near_player(4.0f)) return;
        const double py = player(1), y = pos(1);
        if (!(py >= y - 18.0 && y - 2.0 >= py)) return;
        const float px = player(0), pz = player(2);
        const uint32_t b =
            static_cast<uint32_t>(static_cast<int16_t>(atan2(pos(0) - px, pos(2) - pz) + kWfPushTurn)) & kWfMask;
        const double sb = sin(b), cb = cos(b);
        set_vel(0, static_cast<float>((static_cast<double>(px) + 4.0 * sb) - static_cast<double>(pos(0))));
        set_vel(2, static_cast<float>((static_cast<double>(pz) + 4.0 * cb) - static_cast<double>(pos(2))));
    }

    void wall() const {
        if (vel(0) == 0.0f && vel(1) == 0.0f) return;
        const float vx = vel(0), vz = vel(2);
        const int16_t a = atan2(vx, vz);
        const float s = GuestCall(rdram, ctx).f12(vx * vx + vz * vz).call(sym::math_sqrtf).f0();
        const float d = 4.0 > static_cast<double>(s) ? 4.0f : s;
        const float tx = pos(0) + d * sin(a);
        const float tz = pos(2) + d * cos(a);
        if (!probe(tx, tz)) return;
        const Guest gg = g();
        const int16_t c = atan2(gg.f32(kWfContactX), gg.f32(kWfContactZ));
        set_vel(0, sin(c));
        set_vel(2, cos(c));
    }

    void fire_test() const {
        const Guest gg = g();
        const float px = player(0), py = player(1), pz = player(2);
        const float dx = px - pos(0), dz = pz - pos(2);
        const float dist = GuestCall(rdram, ctx).f12(dx * dx + dz * dz).call(sym::math_sqrtf).f0();
        if ((flags() & kWfFlagNoFire) != 0) return;
        const uint32_t status = gg.u16(sym::player_status_flags);
        if ((status & kWfStatusDamage) != 0) return;
        if (state() != kWfRun && state() != kWfTurn) return;
        const double h = (status & kWfStatusLowBand) != 0 ? 15.0 : 25.0;
        const double y = pos(1);
        if (!(static_cast<double>(dist) <= gg.f64(sym::field::field_wander_fire_reach))) return;
        if (!(static_cast<double>(py) >= y - h && y - 1.0 >= static_cast<double>(py))) return;
        const uint32_t to = static_cast<uint32_t>(atan2(dx, dz));
        if (call(rdram, ctx, sym::field::angle_within, static_cast<uint32_t>(angle(1)), to, kWfFireCone) != 1) return;
        set_state(kWfFiring);
        gg.w16(p + kWfTimer, 0);
        call(rdram, ctx, sym::sound_play, kWfSoundAim);
    }

    void part_drop() const {
        const Guest gg = g();
        if ((flags() & kWfFlagCarries) == 0) return;
        if (!near_player(6.0f) || !(pos(1) >= player(1))) return;
        gg.w8(p + kWfFlags, flags() & ~kWfFlagCarries);
        gg.w8(obj(kWfCarried) + kWfShown, 0);
        const int32_t scene = static_cast<int32_t>(call(rdram, ctx, sym::location_number_get));
        const uint32_t s3 = slot(kWfCarried);
        const float at[3] = {gg.f32(s3 + kWfSlotPos), gg.f32(s3 + kWfSlotPos + 4), gg.f32(s3 + kWfSlotPos + 8)};
        const float rest[3] = {0.0f, 0.0f, 0.0f};
        spawn(at, rest, 0, 0, 0, kWfPartKind, static_cast<uint32_t>((scene / 10) * 20 + 20));
        GuestCall flash(rdram, ctx);
        flash.f12(at[0]).f14(at[1]).a(2, f32_bits(at[2])).a(3, f32_bits(0.0f));
        flash.stackf(4, 0.0f).stackf(5, 0.0f).stackf(6, 0.0f);
        flash.stack(7, 0).stack(8, 0).stack(9, 0).stack(10, kWfFlashGrey).stack(11, kWfFlashGrey);
        flash.stack(12, kWfFlashGrey).stack(13, kWfFlashAlpha).stack(14, static_cast<uint32_t>(kWfFlashStep));
        flash.stack(15, gg.u32(sym::field::field_wander_fire_flash_size)).stack(16, 1).stack(17, 0);
        flash.call(sym::spawn_positioned_process);
    }

    void hit() const {
        const Guest gg = g();
        const uint32_t q = call(rdram, ctx, sym::field::field_object_offset_point, p);
        if (q == 0 || state() == kWfDefeated || state() == 0) return;
        const uint32_t h = gg.u8(p + kWfHitPoints);
        gg.w8(p + kWfHitPoints, h - 1);
        set_vel(0, 0.0f);
        set_vel(2, 0.0f);
        if (h == 1) {
            set_state(kWfDefeated);
            gg.w16(p + kWfTimer, 0);
        } else {
            positional_sound(kWfSoundHit);
            set_state(kWfWobble);
            gg.w16(p + kWfTimer, 0);
            gg.w8(obj(kWfFront) + kWfShown, 0);
            effect(kWfEffectHit);
        }
        call(rdram, ctx, sym::field::field_release_listed_object, q);
    }

    void set_pos(uint32_t s, float x, float y, float z) const {
        const Guest gg = g();
        gg.wf32(s + kWfSlotPos, x);
        gg.wf32(s + kWfSlotPos + 4, y);
        gg.wf32(s + kWfSlotPos + 8, z);
    }

    // trunc(r + k sin(m c)) for the wobble of one angle.
    void wobble_angle(uint32_t a, uint32_t amplitude, uint32_t m, uint32_t c) const {
        const Guest gg = g();
        const float k = gg.f32(amplitude);
        const float v = static_cast<float>(gg.s16(a)) + k * sin((m * c) & 0xFFFF);
        gg.w16(a, static_cast<uint32_t>(static_cast<int32_t>(v)) & kWfMask);
    }

    void display() const {
        const Guest gg = g();
        if (state() != kWfFiring) gg.w16(p + kWfBob, (gg.u16(p + kWfBob) + kWfBobStep) & kWfMask);
        const float x = pos(0), y = pos(1), z = pos(2);
        const uint32_t s0 = slot(kWfBody), s1 = slot(kWfSpinner), s2 = slot(kWfFront);
        set_pos(s0, x, y + sin(gg.u16(p + kWfBob)), z);
        gg.w16(s0 + kWfSlotRot + 2, static_cast<uint32_t>(angle(1)));
        const float y0 = gg.f32(s0 + kWfSlotPos + 4);
        set_pos(s1, x, y0, z);
        gg.w16(s1 + kWfSlotRot + 2, (gg.u16(s1 + kWfSlotRot + 2) + kWfSpinStep) & kWfMask);
        const float sa = sin(angle(1)), ca = cos(angle(1));
        set_pos(s2, x + 2.0f * sa, y0, z + 2.0f * ca);
        gg.w16(s2 + kWfSlotRot, static_cast<uint32_t>(angle(0)));
        gg.w16(s2 + kWfSlotRot + 2, static_cast<uint32_t>(angle(1)));
        if (state() == kWfWobble) {
            const uint32_t c = gg.u16(p + kWfTimer);
            const uint32_t m[3] = {4, 2, 8};
            for (uint32_t i = 0; i < 3; i++)
                wobble_angle(s1 + kWfSlotRot + 2 * i, sym::field::field_wander_fire_wobble_front + 4 * i, m[i], c);
            for (uint32_t i = 0; i < 3; i++)
                wobble_angle(s0 + kWfSlotRot + 2 * i, sym::field::field_wander_fire_wobble_body + 4 * i, m[i], c);
        }
        if ((flags() & kWfFlagCarries) != 0) {
            const uint32_t s3 = slot(kWfCarried);
            set_pos(s3, x, y0 - 2.0f, z);
            gg.w16(s3 + kWfSlotRot + 2, static_cast<uint32_t>(angle(1)));
        }
    }
};

}  // namespace

// Behaviour of the wander-and-fire kind: a0 = process, a1 = its display
// objects in chain order; returns 1 on every path.
void func_80209698_10D3758(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const WfFrame f{rdram, ctx, g.a0(), g.a1()};
    switch (f.state()) {
        case 0: g.ret(1); return;
        case kWfRun: f.run(); break;
        case kWfFadeIn: f.fade_in(); break;
        case kWfTurn: f.turn(); break;
        case kWfDefeated: f.defeated(); break;
        case kWfFiring: f.firing(); break;
        case kWfWobble: f.wobble(); break;
        default: break;
    }
    f.clamp();
    if ((f.flags() & kWfFlagStationary) != 0 || call(rdram, ctx, sym::battle_flag_get) != 0) {
        f.set_vel(0, 0.0f);
        f.set_vel(2, 0.0f);
    }
    f.push_aside();
    f.wall();
    f.fire_test();
    f.part_drop();
    f.hit();
    f.display();
    g.ret(1);
}

QV_REGISTER_FUNCTIONS(file_10, QV_FN(func_80209698_10D3758, 0x1000))

}  // namespace game::field::wander_fire
