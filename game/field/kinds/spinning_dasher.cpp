// The spinning dasher: a field object that spins about its vertical axis with
// a humming sound that follows it, waits on the ground, then dashes in cycles
// (speed up, coast, brake, a trail pair every other frame, an aimed shot in
// the later scenes), pausing to turn to the player between dashes. It bounces
// off walls and falls where the ground ends. After five dashes it charges,
// rises, spins up throwing shots and rings, and sweeps after the player with
// its scrolling layer shown, then falls and dashes again. The listed objects
// that strike it wear its hits down; the last one drops it to a burst that
// ends it. Touching it hurts the player. Its body's place is a tracked point
// of the marker display until it is defeated.
#include "game/kit.h"
#include "game/registration.h"
#include "kinds.h"
#include "shot_steps.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace spinning_dasher {

// Work area (the fields all kinds share are in kinds.h): +0x92 counts the
// dashes since the burst sequence, +0xA0 is the heading, +0xA2 the spin angle
// and +0xA6 the spin speed.
constexpr uint32_t kSdTimer = kinds::kWorkTimer, kSdVelocity = kinds::kWorkVelocity, kSdState = kinds::kWorkState;
constexpr uint32_t kSdKind = kinds::kWorkKind, kSdCycles = kinds::kWorkAux, kSdPosition = kinds::kWorkPosition;
constexpr uint32_t kSdHeading = kinds::kWorkAngles, kSdSpin = kinds::kWorkFacing, kSdRingTilt = 0xA4;
constexpr uint32_t kSdSpinSpeed = kinds::kWorkAux2, kSdHits = kinds::kWorkHitPoints;

enum : uint32_t {
    kSdInert = 0,
    kSdSettle = 2,
    kSdDash = 4,
    kSdRise = 5,
    kSdFall = 6,
    kSdDefeatFall = 7,
    kSdDefeatBurst = 8,
    kSdCharge = 9,
    kSdPause = 11,
    kSdVolley = 15,
    kSdSweep = 16,
};

// Display objects: the body (0) and the scrolling layer (1).
constexpr uint32_t kSdVisible = 0x22, kSdSlot = 0x30;
constexpr uint32_t kSdSlotPos = 0x04, kSdSlotRot = 0x10, kSdSlotAlpha = 0x4B, kSdSlotTile = 0x4C;

// Game state: the player and the last probe's contact normal and height.
constexpr uint32_t kSdPlayerObject = sym::game_state + 0xE0, kSdObjectModel = 0x2C, kSdModelPos = 0x04;
constexpr uint32_t kSdNormalX = sym::game_state + 0x35C, kSdNormalZ = sym::game_state + 0x364;
constexpr uint32_t kSdContactHeight = sym::game_state + 0x384;

constexpr uint32_t kSdMask = kinds::kAngleMask, kSdHalfTurn = 0x1000, kSdQuarterTurn = 0x800;
constexpr uint32_t kSdParkFlag = 0x287;
constexpr float kSdParkHeight = -127.0f;

// Sounds.
constexpr uint32_t kSdHum = 0x581, kSdDashEnd = 0x649, kSdDefeatCry = 0x6C0, kSdStruck = 0x3A9, kSdThud = 0x1FE;
constexpr uint32_t kSdRiseSound = 0x582, kSdRingSound = 0x224, kSdSweepSound = 0x5D1, kSdLandSound = 0x117;
constexpr float kSdControlRange = 300.0f;
constexpr int32_t kSdHumBase = 339, kSdHumTop = 768;

// Spawned kinds and effects.
constexpr uint32_t kSdAimedKind = 0x22, kSdTrailKind = 0x10, kSdLobKind = 0x1C, kSdDropKind = 0x17;
constexpr uint32_t kSdRingThrownKind = 0x13, kSdRingStandingKind = 0x15;
constexpr uint32_t kSdStruckEffect = 0x11, kSdLandEffect = 0x1F, kSdSweepEffect = 0x20, kSdColumnEffect = 0x14;
constexpr uint32_t kSdScatterEffect = 0x12;
constexpr uint32_t kSdAimedParam = 100, kSdTrailParam = 20;

// The dash cycle.
constexpr uint32_t kSdSettleFrames = 75, kSdAccelFrames = 20, kSdBrakeFrom = 40, kSdDashFrames = 60;
constexpr int32_t kSdSpinStep = 11, kSdPauseSpin = 22;
constexpr uint32_t kSdPauseFrames = 15, kSdCyclesPerBurst = 5, kSdAimFromScene = 40;
constexpr double kSdAimTop = 3.0, kSdTrailRadius = 10.0, kSdLookAhead = 12.0, kSdLandSnap = 3.0;
constexpr double kSdHardLanding = -0.5, kSdLandEffectBelow = 2.0;

// The burst sequence.
constexpr uint32_t kSdChargeSlowFrames = 22, kSdLobAt = 30, kSdChargeFrames = 90;
constexpr float kSdLobRise = 10.0f, kSdRiseStart = 6.0f, kSdDropSpeed = -4.0f, kSdRingSpeed = 5.0f;
constexpr int32_t kSdVolleySpinTop = 0x1C7, kSdVolleySpinStep = 22;
constexpr uint32_t kSdRingTiltAngle = 0x1C7, kSdVolleyHoldFrom = 75, kSdVolleyFrames = 95;
constexpr uint32_t kSdFirstVolley = 30, kSdSecondDrop = 42, kSdSecondRing = 48, kSdThirdDrop = 54;
constexpr int32_t kSdSweepSpinTop = 60;
constexpr uint32_t kSdFadeInFrames = 60, kSdFadeOutFrom = 150, kSdSweepFrames = 210, kSdSweepHitFrom = 30;
constexpr uint32_t kSdAlphaTop = 200, kSdAlphaStep = 10, kSdAlphaFloor = 11;
constexpr uint32_t kSdTileStepS = 4, kSdTileStepT = 12, kSdLayerModel = 0xD9, kSdLayerEntry = 2;
constexpr double kSdSweepProbeDepth = 60.0, kSdSweepHitHigh = 8.0, kSdSweepHitLow = 20.0;
constexpr float kSdSweepHitSize = 5.0f;

// The defeat.
constexpr uint32_t kSdColumnFrames = 15, kSdHideAt = 18, kSdEndAt = 22, kSdScatterRange = 10;
constexpr int32_t kSdScatterCentre = 5;
constexpr double kSdColumnStep = 1.5, kSdColumnBase = 2.0;

// Contact damage and the two flashes.
constexpr float kSdTouchSize = 3.0f, kSdKnockBack = 1.0f;
constexpr double kSdHurtFlashAbove = 9.0;
constexpr uint8_t kSdHurtFlashBytes[4] = {0, 0, 255, 210}, kSdDefeatFlashBytes[4] = {255, 0xA4, 0, 0xB4};
constexpr uint32_t kSdHurtFlashFrames = 22, kSdDefeatFlashFrames = 4;
constexpr int32_t kSdHurtFlashFade = -6, kSdDefeatFlashFade = -4;

struct Dasher {
    uint8_t* rdram;
    MipsContext* ctx;
    uint32_t p, list;

    Guest g() const { return Guest(rdram, ctx); }
    uint32_t listed(uint32_t i) const { return g().u32(list + 4 * i); }
    uint32_t slot(uint32_t i) const { return g().u32(listed(i) + kSdSlot); }

    float pos(uint32_t i) const { return g().f32(p + kSdPosition + 4 * i); }
    void set_pos(uint32_t i, float v) const { g().wf32(p + kSdPosition + 4 * i, v); }
    float vel(uint32_t i) const { return g().f32(p + kSdVelocity + 4 * i); }
    void set_vel(uint32_t i, float v) const { g().wf32(p + kSdVelocity + 4 * i, v); }
    uint32_t state() const { return g().u8(p + kSdState); }
    // A state change: the new state with its timer at 0.
    void enter(uint32_t s) const {
        g().w8(p + kSdState, s);
        g().w16(p + kSdTimer, 0);
    }
    uint32_t spin() const { return g().u16(p + kSdSpin); }
    int32_t spin_speed() const { return g().s16(p + kSdSpinSpeed); }
    void add_spin_speed(int32_t d) const { g().w16(p + kSdSpinSpeed, static_cast<uint32_t>(spin_speed() + d)); }
    void set_layer_shown(bool shown) const { g().w8(listed(1) + kSdVisible, shown ? 1 : 0); }
    float player(uint32_t i) const {
        return g().f32(g().u32(g().u32(kSdPlayerObject) + kSdObjectModel) + kSdModelPos + 4 * i);
    }

    float sine(uint32_t a) const { return GuestCall(rdram, ctx).a(0, a).call(sym::angle_sin).f0(); }
    float cosine(uint32_t a) const { return GuestCall(rdram, ctx).a(0, a).call(sym::angle_cos).f0(); }
    uint32_t atan2(float x, float z) const {
        return GuestCall(rdram, ctx).f12(x).f14(z).call(sym::angle_atan2).v0() & 0xFFFF;
    }
    float length_xz(float x, float z) const {
        return GuestCall(rdram, ctx).f12(x).f14(0.0f).a(2, f32_bits(z)).call(sym::vec3_length).f0();
    }
    uint32_t toward_player() const { return atan2(player(0) - pos(0), player(2) - pos(2)); }
    int32_t scene() const { return static_cast<int32_t>(call(rdram, ctx, sym::location_number_get)); }
    bool paused() const { return call(rdram, ctx, sym::state_flag_bc025) != 0; }

    bool probe(float x0, float y0, float z0, float x1, float y1, float z1) const {
        GuestCall c(rdram, ctx);
        c.f12(x0).f14(y0).a(2, f32_bits(z0)).a(3, f32_bits(x1)).stackf(4, y1).stackf(5, z1);
        return c.call(sym::collision_probe_excl5).v0() != 0;
    }
    // Straight down from where the object was last frame to `depth` below it.
    bool ground_probe(double depth) const {
        const float y = pos(1);
        return probe(pos(0), y - vel(1), pos(2), pos(0), static_cast<float>(static_cast<double>(y) - depth), pos(2));
    }

    void sound(uint32_t id) const { call(rdram, ctx, sym::sound_play, id); }
    void positional_sound(uint32_t id) const { shot_steps::play_sound(rdram, ctx, p, id); }
    // The distance and direction controls of a playing sound, from here.
    void follow_sound(uint32_t id) const {
        GuestCall d(rdram, ctx);
        d.f12(pos(0)).f14(pos(1)).a(2, f32_bits(pos(2))).a(3, f32_bits(kSdControlRange)).stack(4, id);
        d.call(sym::field::field_sound_volume_by_distance);
        GuestCall(rdram, ctx)
            .f12(pos(0))
            .f14(pos(1))
            .a(2, f32_bits(pos(2)))
            .a(3, id)
            .call(sym::field::field_sound_pan_toward);
    }
    void effect(float x, float y, float z, uint32_t kind) const { shot_steps::still_effect(rdram, ctx, x, y, z, kind); }
    // A field object of `kind`, attached to this one when made.
    void spawn(const float at[3], const float v[3], uint32_t ax, uint32_t ay, uint32_t az, uint32_t kind,
               uint32_t param) const {
        shot_steps::spawn_attached(rdram, ctx, p, at, v, ax, ay, az, kind, 0, param);
    }
    // The point `radius` out from the object along angle c.
    void around(uint32_t c, double radius, float at[3]) const {
        at[0] = static_cast<float>(static_cast<double>(pos(0)) + radius * static_cast<double>(sine(c)));
        at[1] = pos(1);
        at[2] = static_cast<float>(static_cast<double>(pos(2)) + radius * static_cast<double>(cosine(c)));
    }
    // Damage (m * (scene / 10) + c) scaled by the kind's difficulty value.
    uint32_t damage_amount(int32_t m, int32_t c) const {
        const int32_t r = scene() & 0xFFFF;
        const float k =
            GuestCall(rdram, ctx).a(0, g().u8(p + kSdKind)).call(sym::field::field_value_for_difficulty).f0();
        const float v = static_cast<float>(m * (r / 10) + c) * k;
        if (v < 0.0f) return static_cast<uint32_t>(trunc_to_s32(v));
        return static_cast<uint32_t>(v);
    }
    bool touch(float y, float size, uint32_t amount) const {
        GuestCall c(rdram, ctx);
        c.f12(pos(0)).f14(y).a(2, f32_bits(pos(2))).a(3, f32_bits(size)).stack(4, spin());
        c.stackf(5, kSdKnockBack).stackf(6, kSdKnockBack).stack(7, amount);
        return c.call(sym::field::field_damage_on_contact).v0() != 0;
    }
    // A flash process at (x, y, z), at rest, white, with the four bytes
    // (glow and alpha) given, its fade step, the float at `size` and its life.
    void flash(float x, float y, float z, const uint8_t bytes[4], int32_t fade, uint32_t size, uint32_t frames) const {
        GuestCall f(rdram, ctx);
        f.f12(x).f14(y).a(2, f32_bits(z)).a(3, f32_bits(0.0f));
        f.stackf(4, 0.0f).stackf(5, 0.0f).stackf(6, 0.0f);
        f.stack(7, 255).stack(8, 255).stack(9, 255);
        for (uint32_t i = 0; i < 4; i++) f.stack(10 + i, bytes[i]);
        f.stack(14, static_cast<uint32_t>(fade)).stack(15, g().u32(size)).stack(16, frames).stack(17, 0);
        f.call(sym::spawn_positioned_process);
    }

    // Entry: the frame's timer, the pause of the whole field and the parking.
    // Returns whether the frame goes on to the state action.
    bool park() const {
        const uint32_t s = state();
        if (s == kSdDefeatFall || s == kSdDefeatBurst) return false;
        if (call(rdram, ctx, sym::event_flag_test, kSdParkFlag) == 0) return false;
        enter(kSdSettle);
        g().w16(p + kSdCycles, 0);
        g().w16(p + kSdSpinSpeed, 0);
        for (uint32_t i = 0; i < 3; i++) set_vel(i, 0.0f);
        set_pos(1, kSdParkHeight);
        set_layer_shown(false);
        return true;
    }

    void settle(uint32_t t) const {
        if (!ground_probe(g().f64(sym::field::field_dasher_ground_depth))) {
            enter(kSdFall);
        } else if (t >= kSdSettleFrames) {
            enter(kSdDash);
            sound(kSdHum);
        }
    }

    void push_along_heading(uint32_t factor, double sign) const {
        const uint32_t h = g().u16(p + kSdHeading);
        const double f = g().f64(factor);
        set_vel(0, static_cast<float>(static_cast<double>(vel(0)) + sign * (static_cast<double>(sine(h)) * f)));
        set_vel(2, static_cast<float>(static_cast<double>(vel(2)) + sign * (static_cast<double>(cosine(h)) * f)));
    }

    void aimed_shot() const {
        const float x = pos(0), z = pos(2);
        const float dx = player(0) - x, dz = player(2) - z;
        const float root = GuestCall(rdram, ctx).f12(dx * dx + dz * dz).call(sym::math_sqrtf).f0();
        float s = static_cast<float>(static_cast<double>(root) * g().f64(sym::field::field_dasher_aim_speed_factor));
        if (static_cast<double>(s) > kSdAimTop) s = static_cast<float>(kSdAimTop);
        const uint32_t b = atan2(dx, dz);
        const float at[3] = {x, pos(1), z};
        const float v[3] = {sine(b) * s, g().f32(sym::field::field_dasher_aim_rise), s * cosine(b)};
        spawn(at, v, 0, 0, 0, kSdAimedKind, kSdAimedParam);
    }

    void trail() const {
        for (uint32_t k : {0u, kSdHalfTurn}) {
            const uint32_t c = (spin() + k) & kSdMask;
            float at[3];
            around(c, kSdTrailRadius, at);
            const float v[3] = {sine(c), 0.0f, cosine(c)};
            const uint32_t param = static_cast<uint32_t>(kSdTrailParam * (scene() / 10));
            spawn(at, v, 0, 0, 0, kSdTrailKind, param);
        }
    }

    void dash(uint32_t t) const {
        if (t < kSdAccelFrames) {
            push_along_heading(sym::field::field_dasher_dash_accel, 1.0);
            add_spin_speed(kSdSpinStep);
        }
        if (t >= kSdBrakeFrom) {
            push_along_heading(sym::field::field_dasher_dash_brake, -1.0);
            add_spin_speed(-kSdSpinStep);
        }
        if (t >= kSdDashFrames) {
            enter(kSdPause);
            g().w16(p + kSdSpinSpeed, kSdPauseSpin);
            g().w16(p + kSdCycles, g().u16(p + kSdCycles) + 1);
            set_vel(0, 0.0f);
            set_vel(2, 0.0f);
            sound(kSdDashEnd);
            if (scene() >= static_cast<int32_t>(kSdAimFromScene)) aimed_shot();
        }
        if ((t & 1) == 0) trail();
        if (paused()) {
            g().w8(p + kSdState, kSdInert);
            sound(kSdDashEnd);
        }
    }

    void fall() const {
        set_vel(1, static_cast<float>(static_cast<double>(vel(1)) - g().f64(sym::field::field_dasher_fall_gravity)));
        if (!ground_probe(g().f64(sym::field::field_dasher_fall_depth))) return;
        if (static_cast<double>(vel(1)) < kSdHardLanding) {
            positional_sound(kSdThud);
            effect(pos(0), static_cast<float>(static_cast<double>(pos(1)) - kSdLandEffectBelow), pos(2), kSdLandEffect);
        }
        set_pos(1, static_cast<float>(static_cast<double>(g().f32(kSdContactHeight)) + kSdLandSnap));
        g().w8(p + kSdState, kSdDash);
        set_vel(1, 0.0f);
        g().w16(p + kSdHeading, toward_player());
        g().w16(p + kSdTimer, 0);
    }

    void pause(uint32_t t) const {
        if (t < kSdPauseFrames) return;
        if (g().s16(p + kSdCycles) < static_cast<int32_t>(kSdCyclesPerBurst)) {
            g().w8(p + kSdState, kSdDash);
            g().w16(p + kSdHeading, toward_player());
            g().w16(p + kSdTimer, 0);
            sound(kSdHum);
        } else {
            enter(kSdCharge);
            g().w16(p + kSdCycles, 0);
        }
    }

    void charge(uint32_t t) const {
        if (t < kSdChargeSlowFrames) add_spin_speed(-1);
        if (t == kSdLobAt) {
            const float at[3] = {pos(0), pos(1), pos(2)};
            const float v[3] = {0.0f, kSdLobRise, 0.0f};
            spawn(at, v, 0, 0, 0, kSdLobKind, 0);
        }
        if (t >= kSdChargeFrames) {
            enter(kSdRise);
            set_vel(1, kSdRiseStart);
            positional_sound(kSdRiseSound);
        }
    }

    void rise() const {
        set_vel(1, static_cast<float>(static_cast<double>(vel(1)) * g().f64(sym::field::field_dasher_rise_damp)));
        if (g().f64(sym::field::field_dasher_rise_end) > static_cast<double>(vel(1))) {
            enter(kSdVolley);
            set_vel(1, 0.0f);
            sound(kSdHum);
        }
    }

    void drop_shot() const {
        const float at[3] = {pos(0), pos(1), pos(2)};
        const float v[3] = {0.0f, kSdDropSpeed, 0.0f};
        spawn(at, v, kSdQuarterTurn, 0, 0, kSdDropKind, 0);
    }

    void ring() const {
        const uint32_t tilt = g().u16(p + kSdRingTilt);
        for (uint32_t k = 0; k < 4; k++) {
            const uint32_t c = (spin() + k * kSdQuarterTurn) & kSdMask;
            float at[3];
            around(c, kSdTrailRadius, at);
            const double drop =
                -static_cast<double>(sine(kSdRingTiltAngle)) * g().f64(sym::field::field_dasher_ring_drop);
            const float thrown[3] = {kSdRingSpeed * sine(c), static_cast<float>(drop), kSdRingSpeed * cosine(c)};
            spawn(at, thrown, kSdRingTiltAngle, c, tilt, kSdRingThrownKind, 0);
            const float rest[3] = {0.0f, 0.0f, 0.0f};
            spawn(at, rest, kSdRingTiltAngle, c, tilt, kSdRingStandingKind, 0);
        }
        positional_sound(kSdRingSound);
    }

    void volley(uint32_t t) const {
        if (spin_speed() < kSdVolleySpinTop) add_spin_speed(kSdVolleySpinStep);
        if (t >= kSdVolleyHoldFrom) add_spin_speed(-kSdVolleySpinStep);
        switch (t) {
            case kSdFirstVolley:
                drop_shot();
                ring();
                break;
            case kSdSecondDrop:
            case kSdThirdDrop:
                if (scene() >= static_cast<int32_t>(kSdAimFromScene)) drop_shot();
                break;
            case kSdSecondRing: ring(); break;
            case kSdVolleyFrames:
                enter(kSdSweep);
                sound(kSdSweepSound);
                set_layer_shown(true);
                break;
            default: break;
        }
    }

    // vx or vz held between the sweep's bounds.
    void bound(uint32_t axis, uint32_t low_value, uint32_t high_value) const {
        const double low = g().f64(sym::field::field_dasher_sweep_low);
        const double high = g().f64(sym::field::field_dasher_sweep_high);
        if (low > static_cast<double>(vel(axis))) set_vel(axis, g().f32(low_value));
        if (static_cast<double>(vel(axis)) > high) set_vel(axis, g().f32(high_value));
    }

    void sweep(uint32_t t) const {
        follow_sound(kSdSweepSound);
        if (spin_speed() < kSdSweepSpinTop) add_spin_speed(kSdSpinStep);
        if (t >= kSdFadeOutFrom) add_spin_speed(-kSdSpinStep);
        const uint32_t layer = slot(1);
        const uint32_t alpha = g().u8(layer + kSdSlotAlpha);
        if (t < kSdFadeInFrames) {
            if (alpha < kSdAlphaTop) g().w8(layer + kSdSlotAlpha, alpha + kSdAlphaStep);
        } else if (t >= kSdFadeOutFrom) {
            if (t == kSdFadeOutFrom) sound(kSdDefeatCry);
            if (alpha >= kSdAlphaFloor) g().w8(layer + kSdSlotAlpha, alpha - kSdAlphaStep);
        }
        if (t >= kSdSweepFrames) {
            enter(kSdFall);
            set_vel(1, 0.0f);
            set_layer_shown(false);
            return;
        }
        const uint32_t b = toward_player();
        const double a = g().f64(sym::field::field_dasher_sweep_accel);
        set_vel(0, static_cast<float>(static_cast<double>(vel(0)) + a * static_cast<double>(sine(b))));
        set_vel(2, static_cast<float>(static_cast<double>(vel(2)) + a * static_cast<double>(cosine(b))));
        bound(0, sym::field::field_dasher_sweep_low_x, sym::field::field_dasher_sweep_high_x);
        bound(2, sym::field::field_dasher_sweep_low_z, sym::field::field_dasher_sweep_high_z);
        GuestCall bind(rdram, ctx);
        bind.a(0, p).a(1, kSdLayerModel).a(2, kSdLayerEntry).a(3, 1).stack(4, 0).call(sym::object_bind_word44);
        const uint32_t s = slot(1);
        g().w8(s + kSdSlotTile, g().u8(s + kSdSlotTile) + kSdTileStepS);
        g().w8(s + kSdSlotTile + 1, g().u8(s + kSdSlotTile + 1) - kSdTileStepT);
        for (uint32_t i = 0; i < 3; i++) g().wf32(s + kSdSlotPos + 4 * i, pos(i));
        if (t < kSdSweepHitFrom || t >= kSdFadeOutFrom) return;
        if ((t & 3) == 0 && ground_probe(kSdSweepProbeDepth)) {
            effect(pos(0), g().f32(kSdContactHeight), pos(2), kSdSweepEffect);
        }
        const double y = pos(1);
        if (touch(static_cast<float>(y - kSdSweepHitHigh), kSdSweepHitSize, damage_amount(25, 10))) return;
        touch(static_cast<float>(y - kSdSweepHitLow), kSdSweepHitSize, damage_amount(25, 10));
    }

    void defeat_fall() const {
        set_vel(1, static_cast<float>(static_cast<double>(vel(1)) - g().f64(sym::field::field_dasher_defeat_gravity)));
        if (!ground_probe(g().f64(sym::field::field_dasher_defeat_depth))) return;
        set_pos(1, static_cast<float>(static_cast<double>(g().f32(kSdContactHeight)) + kSdLandSnap));
        enter(kSdDefeatBurst);
        set_vel(1, 0.0f);
        effect(pos(0), static_cast<float>(static_cast<double>(pos(1)) - kSdLandEffectBelow), pos(2), kSdLandEffect);
        sound(kSdLandSound);
        sound(kSdDashEnd);
    }

    // Returns false on the frame on which the object ends.
    bool defeat_burst(uint32_t t) const {
        const float x = pos(0), y = pos(1), z = pos(2);
        if (t < kSdColumnFrames && (t & 1) == 0) {
            const double h = static_cast<double>(y) + kSdColumnStep * static_cast<double>(t) - kSdColumnBase;
            effect(x, static_cast<float>(h), z, kSdColumnEffect);
        }
        switch (t) {
            case 0:
                flash(x, y, z, kSdDefeatFlashBytes, kSdDefeatFlashFade, sym::field::field_dasher_defeat_flash_size,
                      kSdDefeatFlashFrames);
                break;
            case 9:
            case 15:
            case 21: {
                const int32_t r1 = static_cast<int32_t>(call(rdram, ctx, sym::random_below, kSdScatterRange));
                const int32_t r2 = static_cast<int32_t>(call(rdram, ctx, sym::random_below, kSdScatterRange));
                const int32_t r3 = static_cast<int32_t>(call(rdram, ctx, sym::random_below, kSdScatterRange));
                effect(x + static_cast<float>(r1 - kSdScatterCentre), y + static_cast<float>(r2),
                       z + static_cast<float>(r3 - kSdScatterCentre), kSdScatterEffect);
                break;
            }
            case kSdHideAt: g().w8(listed(0) + kSdVisible, 0); break;
            case kSdEndAt:
                enter(kSdInert);
                call(rdram, ctx, sym::field::field_actor_register, p);
                return false;
            default: break;
        }
        return true;
    }

    // Common step 1: a look 12 units ahead along the motion; a wall there
    // mirrors the horizontal velocity and turns the heading along it.
    void bounce() const {
        const float vx = vel(0), vz = vel(2);
        const float s = length_xz(vx, vz);
        if (s == 0.0f) return;
        const uint32_t d = atan2(vx, vz);
        float ahead[3];
        around(d, kSdLookAhead, ahead);
        if (!probe(pos(0), pos(1), pos(2), ahead[0], ahead[1], ahead[2])) return;
        const float nx = g().f32(kSdNormalX), nz = g().f32(kSdNormalZ);
        const float m = length_xz(nx, nz);
        // A contact surface without a horizontal part gives nothing to mirror
        // at: the motion is kept rather than filled with the 0/0 of its length.
        if (m == 0.0f) return;
        const float c = -((nx * vx + vz * nz) / (s * m));
        const float k = c * s;
        const float nvx = ((k * nx) / m) * 2.0f + vx;
        const float nvz = ((k * nz) / m) * 2.0f + vz;
        set_vel(0, nvx);
        set_vel(2, nvz);
        g().w16(p + kSdHeading, atan2(nvx, nvz));
    }

    // Common step 2: a strike of a listed object.
    void struck() const {
        const uint32_t s = state();
        if (s == kSdInert || s == kSdDefeatFall || s == kSdDefeatBurst) return;
        const uint32_t q = call(rdram, ctx, sym::field::field_object_offset_point, p);
        if (q == 0) return;
        positional_sound(kSdStruck);
        effect(pos(0), pos(1), pos(2), kSdStruckEffect);
        const uint32_t left = (g().u8(p + kSdHits) - 1) & 0xFF;
        g().w8(p + kSdHits, left);
        if (left == 0) {
            enter(kSdDefeatFall);
            for (uint32_t i = 0; i < 3; i++) set_vel(i, 0.0f);
            set_layer_shown(false);
            const uint32_t body = listed(0), at = slot(0) + kSdSlotPos;
            GuestCall(rdram, ctx)
                .a(0, body)
                .a(1, 0)
                .a(2, at)
                .a(3, at + 4)
                .stack(4, at + 8)
                .call(sym::tracked_point_remove);
            sound(kSdDashEnd);
            sound(kSdDefeatCry);
        }
        call(rdram, ctx, sym::field::field_release_listed_object, q);
    }

    // Common step 3: contact damage, and the hurt flash over a player touched.
    void contact() const {
        if (!touch(pos(1), kSdTouchSize, damage_amount(15, 0))) return;
        const float flash_y = static_cast<float>(static_cast<double>(player(1)) + kSdHurtFlashAbove);
        flash(player(0), flash_y, player(2), kSdHurtFlashBytes, kSdHurtFlashFade,
              sym::field::field_dasher_hurt_flash_size, kSdHurtFlashFrames);
    }

    // Common steps 4 and 5: the spin with its sound controls, and the body's
    // place and turn.
    void spin_and_show() const {
        const uint32_t a = (spin() + static_cast<uint32_t>(spin_speed())) & kSdMask;
        g().w16(p + kSdSpin, a);
        follow_sound(kSdHum);
        float v = static_cast<float>(3 * spin_speed() - kSdHumBase);
        if (v > static_cast<float>(kSdHumTop)) v = static_cast<float>(kSdHumTop);
        call(rdram, ctx, sym::sound_control_post, kSdHum, 0, static_cast<uint32_t>(trunc_to_s32(v)));
        const uint32_t body = slot(0);
        for (uint32_t i = 0; i < 3; i++) g().wf32(body + kSdSlotPos + 4 * i, pos(i));
        g().w16(body + kSdSlotRot, 0);
        g().w16(body + kSdSlotRot + 2, a);
        g().w16(body + kSdSlotRot + 4, 0);
    }

    uint32_t frame() const {
        const uint32_t t = g().u16(p + kSdTimer);
        g().w16(p + kSdTimer, t + 1);
        if (paused()) return 1;
        if (park()) return 1;
        switch (state()) {
            case kSdInert: return 1;
            case kSdSettle: settle(t); break;
            case kSdDash: dash(t); break;
            case kSdRise: rise(); break;
            case kSdFall: fall(); break;
            case kSdDefeatFall: defeat_fall(); break;
            case kSdDefeatBurst:
                if (!defeat_burst(t)) return 0;
                break;
            case kSdCharge: charge(t); break;
            case kSdPause: pause(t); break;
            case kSdVolley: volley(t); break;
            case kSdSweep: sweep(t); break;
            default: break;
        }
        bounce();
        struck();
        contact();
        spin_and_show();
        return 1;
    }
};

}  // namespace spinning_dasher

void func_80213594_10DD654(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const spinning_dasher::Dasher dasher{rdram, ctx, g.a0(), g.a1()};
    g.ret(dasher.frame());
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(func_80213594_10DD654, 0x178C))
// clang-format on

}  // namespace game::field
