// The alert, leap and volley kind: it rests (the volley variant slowly turning
// about), notices a player who comes near, level with it and in sight, turns
// toward the player and then either leaps to a point beside the player,
// trailing objects, and fires one burst, or fires three volleys; then it cools
// down and rests again. It keeps off an 8-unit circle round the player, turns
// aside from walls ahead, loses a hit point to each strike of a listed object
// and dies on the last. Two slot display objects at its position: the bobbing
// body and the mood light (red when alerted or hit, green after a leap, yellow
// after volleys).
#include "game/kit.h"
#include "game/registration.h"
#include "kinds.h"
#include "shot_steps.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace alert_leap_volley {

constexpr uint32_t kAlResting = 2, kAlAlerted = 4, kAlLeaping = 5, kAlDying = 7, kAlBurst = 9, kAlCooling = 11;
constexpr uint32_t kAlVolleys = 15, kAlStateCount = 16;
constexpr uint32_t kAlFlagVolley = 0x01;
constexpr uint32_t kAlVisible = 0x22, kAlSlot = 0x30;
constexpr uint32_t kAlSlotPos = 0x04, kAlSlotRot = 0x10, kAlSlotPrim = 0x48;
constexpr uint32_t kAlBody = 0, kAlLight = 1;
constexpr uint32_t kAlPlayerObject = sym::game_state + 0xE0, kAlModel = 0x2C, kAlPlayerPos = 0x04;
constexpr uint32_t kAlPlayerYaw = 0x12;
constexpr uint32_t kAlContactX = sym::game_state + 0x35C, kAlContactZ = sym::game_state + 0x364;
constexpr uint32_t kAlStatusLowBand = 0x100;

constexpr float kAlNoticeReach = 70.0f, kAlNoticeBelow = 18.0f, kAlNoticeAbove = 3.0f;
constexpr uint32_t kAlTurnSpread = 910, kAlTurnSpreadHalf = 455;
constexpr uint32_t kAlAimSpread = 1365, kAlAimSpreadHalf = 682;
constexpr float kAlAimDistance = 40.0f, kAlLeapFrames = 9.0f;
constexpr float kAlTurnVolley = 0.5f, kAlTurnLeap = 0.3f, kAlTurnSteady = 0.4f;
constexpr uint32_t kAlFacingTolerance = 113;
constexpr uint32_t kAlTrailKind = 18, kAlTrailParam = 1, kAlMovingKind = 19, kAlStillKind = 21;
constexpr uint32_t kAlLeapDampFrom = 6, kAlLeapEnd = 9, kAlBurstAt = 9, kAlBurstEnd = 30, kAlCoolEnd = 45;
constexpr uint32_t kAlDyingHide = 4, kAlVolleyCycle = 6, kAlVolleyTurns = 4, kAlVolleyEnd = 18;
constexpr uint32_t kAlBurstPitch = 0xE3;
constexpr double kAlBurstDrop = 6.0, kAlBurstSpeed = 5.0, kAlVolleySpeed = 6.0;
constexpr uint32_t kAlSoundDeath = 0x116, kAlSoundHit = 0x3A9, kAlSoundVariants = 3;
constexpr uint32_t kAlEffectDeath = 18, kAlEffectHit = 16;
constexpr float kAlHitEffectRise = 2.0f;
constexpr float kAlClearRadius = 8.0f;
constexpr double kAlClearBelow = 20.0, kAlClearAbove = 4.0, kAlClearCircle = 8.0;
constexpr uint32_t kAlClearTurn = 0x16;
constexpr float kAlWallLook = 6.0f;
constexpr double kAlWallStep = 3.0, kAlBobHeight = 0.5;
constexpr uint32_t kAlBobStep = 0x155;

struct Colour {
    uint8_t r, g, b;
};
constexpr Colour kAlRed{0xFF, 0x00, 0x00}, kAlGreen{0x00, 0xFF, 0x00}, kAlYellow{0xFF, 0xFF, 0x00};

// The second object of a burst or volley: forward distance and height of the
// moving and of the still object, and the launch speed.
struct Spread {
    uint32_t move_reach, move_height, still_reach, still_height;
    double speed;
};

struct Alert {
    uint8_t* rdram;
    MipsContext* ctx;
    uint32_t p, list;

    Guest g() const { return Guest(rdram, ctx); }
    float pos(uint32_t i) const { return g().f32(p + kinds::kWorkPosition + 4 * i); }
    float vel(uint32_t i) const { return g().f32(p + kinds::kWorkVelocity + 4 * i); }
    void set_vel(uint32_t i, float v) const { g().wf32(p + kinds::kWorkVelocity + 4 * i, v); }
    void stop() const {
        set_vel(0, 0.0f);
        set_vel(2, 0.0f);
    }
    uint32_t state() const { return g().u8(p + kinds::kWorkState); }
    void enter(uint32_t s) const {
        g().w8(p + kinds::kWorkState, s);
        g().w16(p + kinds::kWorkTimer, 0);
    }
    bool volley_variant() const { return (g().u8(p + kinds::kWorkSpawnFlags) & kAlFlagVolley) != 0; }
    uint32_t angle(uint32_t i) const { return g().u16(p + kinds::kWorkAngles + 2 * i); }
    uint32_t object(uint32_t i) const { return g().u32(list + 4 * i); }
    uint32_t slot(uint32_t i) const { return g().u32(object(i) + kAlSlot); }
    uint32_t player_model() const { return g().u32(g().u32(kAlPlayerObject) + kAlModel); }
    float player(uint32_t i) const { return g().f32(player_model() + kAlPlayerPos + 4 * i); }

    float sin(uint32_t a) const { return GuestCall(rdram, ctx).a(0, a).call(sym::angle_sin).f0(); }
    float cos(uint32_t a) const { return GuestCall(rdram, ctx).a(0, a).call(sym::angle_cos).f0(); }
    int16_t atan2(float x, float z) const {
        return static_cast<int16_t>(GuestCall(rdram, ctx).f12(x).f14(z).call(sym::angle_atan2).v0());
    }
    uint32_t random(uint32_t n) const { return call(rdram, ctx, sym::random_below, n); }
    bool near_player(float radius) const {
        GuestCall c(rdram, ctx);
        c.f12(pos(0)).f14(pos(2)).a(2, f32_bits(radius));
        return c.call(sym::common::player_within_radius).v0() == 1;
    }
    // Whether the segment from this object's position to (tx, y, tz) meets the scene.
    bool probe(float tx, float tz) const {
        GuestCall c(rdram, ctx);
        c.f12(pos(0)).f14(pos(1)).a(2, f32_bits(pos(2))).a(3, f32_bits(tx)).stackf(4, pos(1)).stackf(5, tz);
        return c.call(sym::collision_probe_any).v0() != 0;
    }
    void sound(uint32_t id) const { shot_steps::play_sound(rdram, ctx, p, id); }
    // Sound [serial mod 3] of a three-entry table.
    void variant_sound(uint32_t table) const {
        const uint32_t serial = call(rdram, ctx, sym::field::field_object_get_serial, p);
        sound(g().u16(table + 2 * (serial % kAlSoundVariants)));
    }
    void colour(Colour c) const {
        const uint32_t s = slot(kAlLight);
        g().w8(s + kAlSlotPrim, c.r);
        g().w8(s + kAlSlotPrim + 1, c.g);
        g().w8(s + kAlSlotPrim + 2, c.b);
    }

    int16_t toward_player() const { return atan2(player(0) - pos(0), player(2) - pos(2)); }
    // Turns the heading toward the player by `fraction` of the way; returns the
    // angle toward the player.
    int16_t turn(float fraction) const {
        const int16_t to = toward_player();
        GuestCall c(rdram, ctx);
        c.a(0, angle(1)).a(1, static_cast<uint32_t>(to)).a(2, f32_bits(fraction));
        g().w16(p + kinds::kWorkFacing, c.call(sym::field::angle_lerp_shortest).v0());
        return to;
    }

    void resting() const {
        const Guest gg = g();
        stop();
        if (call(rdram, ctx, sym::state_flag_bc025) != 0) return;
        if (volley_variant()) {
            const uint32_t rate = p + kinds::kWorkAux2;
            const double decayed = gg.s16(rate) * gg.f64(sym::field::field_alert_turn_decay);
            gg.w16(rate, static_cast<uint32_t>(trunc_to_s32(decayed)));
            if (gg.f64(sym::field::field_alert_turn_refresh) > gg.s16(rate)) {
                gg.w16(rate, random(kAlTurnSpread) - kAlTurnSpreadHalf);
            }
            gg.w16(p + kinds::kWorkFacing, (angle(1) + gg.u16(rate)) & kinds::kAngleMask);
        }
        if (!near_player(kAlNoticeReach)) return;
        const float py = player(1), y = pos(1);
        if (!(py >= y - kAlNoticeBelow && py < y + kAlNoticeAbove)) return;
        if (probe(player(0), player(2))) return;
        enter(kAlAlerted);
        colour(kAlRed);
    }

    void alerted() const {
        const Guest gg = g();
        stop();
        const int32_t yaw = gg.s16(player_model() + kAlPlayerYaw);
        const int32_t spread = static_cast<int32_t>(random(kAlAimSpread)) - static_cast<int32_t>(kAlAimSpreadHalf);
        const uint32_t a = static_cast<uint32_t>(static_cast<int16_t>(yaw + spread)) & kinds::kAngleMask;
        const float aim_x = player(0) + kAlAimDistance * sin(a);
        const float aim_z = player(2) + kAlAimDistance * cos(a);
        const int16_t to = turn(volley_variant() ? kAlTurnVolley : kAlTurnLeap);
        if (call(rdram, ctx, sym::field::angle_within, angle(1), static_cast<uint32_t>(to), kAlFacingTolerance) == 0) {
            return;
        }
        if (volley_variant()) {
            enter(kAlVolleys);
            gg.w16(p + kinds::kWorkAux2, 0);
            return;
        }
        set_vel(0, (aim_x - pos(0)) / kAlLeapFrames);
        set_vel(2, (aim_z - pos(2)) / kAlLeapFrames);
        enter(kAlLeaping);
        call(rdram, ctx, sym::field::field_object_assign_serial, p);
        variant_sound(sym::field::field_charge_dash_sounds);
    }

    void leaping(uint32_t t) const {
        const Guest gg = g();
        turn(kAlTurnSteady);
        const float at[3] = {pos(0), pos(1), pos(2)};
        const float rest[3] = {0.0f, 0.0f, 0.0f};
        shot_steps::spawn_attached(rdram, ctx, p, at, rest, angle(0), angle(1), angle(2), kAlTrailKind, 0,
                                   kAlTrailParam);
        if (t >= kAlLeapDampFrom) {
            const double damp = gg.f64(sym::field::field_alert_leap_damping);
            set_vel(0, static_cast<float>(vel(0) * damp));
            set_vel(2, static_cast<float>(vel(2) * damp));
        }
        if (t >= kAlLeapEnd) {
            enter(kAlBurst);
            stop();
        }
    }

    // Returns whether the object has died.
    bool dying(uint32_t t) const {
        const Guest gg = g();
        stop();
        if (t == 0) {
            sound(kAlSoundDeath);
            shot_steps::still_effect(rdram, ctx, pos(0), pos(1), pos(2), kAlEffectDeath);
        }
        if (t < kAlDyingHide) return false;
        gg.w8(object(kAlBody) + kAlVisible, 0);
        gg.w8(object(kAlLight) + kAlVisible, 0);
        gg.w8(p + kinds::kWorkState, kinds::kStateInert);
        call(rdram, ctx, sym::field::field_actor_register, p);
        return true;
    }

    // The moving object (kind 19) and the still one (kind 21) ahead of the
    // object, at the heights and speed of `s`, both with the object's angles.
    void spread(const Spread& s) const {
        const Guest gg = g();
        const uint32_t a = angle(1), pitch = angle(0);
        const double sa = sin(a), ca = cos(a), sp = sin(pitch);
        const double x = pos(0), y = pos(1), z = pos(2);
        const double d1 = gg.f64(s.move_reach), h1 = gg.f64(s.move_height);
        const float at1[3] = {static_cast<float>(x + d1 * sa), static_cast<float>(y + h1),
                              static_cast<float>(z + d1 * ca)};
        const float v1[3] = {static_cast<float>(s.speed * sa), static_cast<float>(-s.speed * sp),
                             static_cast<float>(s.speed * ca)};
        shot_steps::spawn_attached(rdram, ctx, p, at1, v1, pitch, a, angle(2), kAlMovingKind, 0, 0);
        const double d2 = gg.f64(s.still_reach), h2 = gg.f64(s.still_height);
        const float at2[3] = {static_cast<float>(x + d2 * sa), static_cast<float>(y + h2),
                              static_cast<float>(z + d2 * ca)};
        const float rest[3] = {0.0f, 0.0f, 0.0f};
        shot_steps::spawn_attached(rdram, ctx, p, at2, rest, pitch, a, angle(2), kAlStillKind, 0, 0);
    }

    // The burst after a leap while the player keeps to the lower band: both
    // objects low and tipped down.
    void low_burst() const {
        const Guest gg = g();
        const uint32_t a = angle(1), pitch = (angle(0) + kAlBurstPitch) & 0xFFFF;
        const double sa = sin(a), ca = cos(a), sp = sin(pitch);
        const double x = pos(0), y = pos(1), z = pos(2);
        const double d1 = gg.f64(sym::field::field_alert_burst_low_move_reach);
        const double v = gg.f64(sym::field::field_alert_burst_low_speed);
        const float at1[3] = {static_cast<float>(x + d1 * sa), static_cast<float>(y - kAlBurstDrop),
                              static_cast<float>(z + d1 * ca)};
        const float v1[3] = {static_cast<float>(v * sa), static_cast<float>(-kAlBurstSpeed * sp),
                             static_cast<float>(v * ca)};
        shot_steps::spawn_attached(rdram, ctx, p, at1, v1, pitch, a, angle(2), kAlMovingKind, 0, 0);
        const double d2 = gg.f64(sym::field::field_alert_burst_low_still_reach);
        const float at2[3] = {static_cast<float>(x + d2 * sa), static_cast<float>(y - kAlBurstDrop),
                              static_cast<float>(z + d2 * ca)};
        const float rest[3] = {0.0f, 0.0f, 0.0f};
        shot_steps::spawn_attached(rdram, ctx, p, at2, rest, pitch, a, angle(2), kAlStillKind, 0, 0);
    }

    void burst(uint32_t t) const {
        stop();
        if (t == kAlBurstAt) {
            if ((g().u16(sym::player_status_flags) & kAlStatusLowBand) != 0) {
                low_burst();
            } else {
                spread({sym::field::field_alert_burst_move_reach, sym::field::field_alert_burst_move_height,
                        sym::field::field_alert_burst_still_reach, sym::field::field_alert_burst_still_height,
                        kAlBurstSpeed});
            }
            variant_sound(sym::field::field_charge_launch_sounds);
        }
        if (t >= kAlBurstEnd) {
            enter(kAlCooling);
            colour(kAlGreen);
        }
    }

    void cooling(uint32_t t) const {
        stop();
        if (t >= kAlCoolEnd) enter(kAlResting);
    }

    void volleys(uint32_t t) const {
        const uint32_t m = t % kAlVolleyCycle;
        if (m < kAlVolleyTurns) turn(kAlTurnSteady);
        if (m == kAlVolleyTurns) {
            spread({sym::field::field_alert_volley_move_reach, sym::field::field_alert_volley_move_height,
                    sym::field::field_alert_volley_still_reach, sym::field::field_alert_volley_still_height,
                    kAlVolleySpeed});
            call(rdram, ctx, sym::field::field_object_assign_serial, p);
            variant_sound(sym::field::field_charge_launch_sounds);
        }
        if (t >= kAlVolleyEnd) {
            enter(kAlCooling);
            colour(kAlYellow);
        }
    }

    // A player right at the object puts it on the 8-unit circle round the
    // player, a little further along.
    void keep_clear() const {
        if (!near_player(kAlClearRadius)) return;
        const double py = player(1), y = pos(1);
        if (!(py >= y - kAlClearBelow && y + kAlClearAbove >= py)) return;
        const float px = player(0), pz = player(2);
        const int16_t from = atan2(pos(0) - px, pos(2) - pz);
        const uint32_t b = static_cast<uint32_t>(static_cast<int16_t>(from + kAlClearTurn)) & kinds::kAngleMask;
        const double sb = sin(b), cb = cos(b);
        set_vel(0, static_cast<float>(px + kAlClearCircle * sb - pos(0)));
        set_vel(2, static_cast<float>(pz + kAlClearCircle * cb - pos(2)));
    }

    // A wall ahead along the motion turns it into a short step along the
    // contact vector.
    void wall() const {
        if (vel(0) == 0.0f && vel(1) == 0.0f) return;
        const float vx = vel(0), vz = vel(2);
        const int16_t a = atan2(vx, vz);
        const float s = GuestCall(rdram, ctx).f12(vx * vx + vz * vz).call(sym::math_sqrtf).f0();
        const float d = s < kAlWallLook ? kAlWallLook : s;
        const float tx = pos(0) + d * sin(static_cast<uint32_t>(a));
        const float tz = pos(2) + d * cos(static_cast<uint32_t>(a));
        if (!probe(tx, tz)) return;
        const uint32_t c = static_cast<uint32_t>(atan2(g().f32(kAlContactX), g().f32(kAlContactZ)));
        set_vel(0, static_cast<float>(kAlWallStep * sin(c)));
        set_vel(2, static_cast<float>(kAlWallStep * cos(c)));
    }

    void strikes() const {
        const Guest gg = g();
        if (state() == kAlDying || state() == kinds::kStateInert) return;
        const uint32_t q = call(rdram, ctx, sym::field::field_object_offset_point, p);
        if (q == 0) return;
        const uint32_t left = (gg.u8(p + kinds::kWorkHitPoints) - 1) & 0xFF;
        gg.w8(p + kinds::kWorkHitPoints, left);
        stop();
        if (left != 0) {
            sound(kAlSoundHit);
            shot_steps::still_effect(rdram, ctx, pos(0), pos(1) + kAlHitEffectRise, pos(2), kAlEffectHit);
            enter(kAlAlerted);
            colour(kAlRed);
        } else {
            enter(kAlDying);
        }
        call(rdram, ctx, sym::field::field_release_listed_object, q);
    }

    void display() const {
        const Guest gg = g();
        const uint32_t s0 = slot(kAlBody), s1 = slot(kAlLight);
        const uint32_t bob = gg.u16(p + kinds::kWorkAux);
        gg.wf32(s0 + kAlSlotPos, pos(0));
        gg.wf32(s0 + kAlSlotPos + 4, static_cast<float>(pos(1) + kAlBobHeight * sin(bob)));
        gg.wf32(s0 + kAlSlotPos + 8, pos(2));
        gg.w16(s0 + kAlSlotRot, 0);
        gg.w16(s0 + kAlSlotRot + 2, angle(1));
        gg.w16(s0 + kAlSlotRot + 4, 0);
        for (uint32_t i = 0; i < 3; i++) gg.wf32(s1 + kAlSlotPos + 4 * i, gg.f32(s0 + kAlSlotPos + 4 * i));
        gg.w16(s1 + kAlSlotRot, 0);
        gg.w16(s1 + kAlSlotRot + 2, angle(1));
        gg.w16(s1 + kAlSlotRot + 4, 0);
        gg.w16(p + kinds::kWorkAux, (bob + kAlBobStep) & kinds::kAngleMask);
    }
};

}  // namespace alert_leap_volley

// Behaviour of the alert, leap and volley kind: a0 = process, a1 = its display
// objects in chain order; returns 0 once it has died, else 1.
void func_8020D5DC_10D769C(uint8_t* rdram, MipsContext* ctx) {
    using namespace alert_leap_volley;
    const Guest g(rdram, ctx);
    const Alert f{rdram, ctx, g.a0(), g.a1()};
    const uint32_t t = g.u16(f.p + kinds::kWorkTimer);
    g.w16(f.p + kinds::kWorkTimer, t + 1);
    const uint32_t state = f.state();
    if (state < kAlStateCount) {
        switch (state) {
            case kinds::kStateInert: g.ret(1); return;
            case kAlResting: f.resting(); break;
            case kAlAlerted: f.alerted(); break;
            case kAlLeaping: f.leaping(t); break;
            case kAlDying:
                if (f.dying(t)) {
                    g.ret(0);
                    return;
                }
                break;
            case kAlBurst: f.burst(t); break;
            case kAlCooling: f.cooling(t); break;
            case kAlVolleys: f.volleys(t); break;
            default: break;
        }
    }
    f.keep_clear();
    f.wall();
    f.strikes();
    f.display();
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(func_8020D5DC_10D769C, 0x11E4))
// clang-format on

}  // namespace game::field
