// The pursuer: a field object of one process and two slot display objects. It
// idles, then turns toward the player and advances in short runs (or, when
// it must see the player first, turns on the spot), falls where the ground
// ends, and triggers when the player stands right at it: an effect, a sound
// and contact damage, after which it hides and stays dormant. Listed objects
// that strike it wear its hit points down; the last hit destroys it.
#include "game/registration.h"
#include "kinds.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace pursuer {

// Work-area fields.
constexpr uint32_t kTimer = kinds::kWorkTimer, kVelocity = kinds::kWorkVelocity, kState = kinds::kWorkState;
constexpr uint32_t kKind = kinds::kWorkKind, kTurnStep = kinds::kWorkAux, kPosition = kinds::kWorkPosition;
constexpr uint32_t kYaw = kinds::kWorkFacing, kTilt = 0xA4, kPhase = kinds::kWorkAux2;
constexpr uint32_t kFlags = kinds::kWorkSpawnFlags, kHitPoints = kinds::kWorkHitPoints;
constexpr uint32_t kFlagSight = 0x01, kFlagNoGroundCheck = 0x02;
// display_object: visible byte and slot record; display_slot fields.
constexpr uint32_t kObjVisible = 0x22, kObjSlot = 0x30;
constexpr uint32_t kSlotPos = 0x04, kSlotRot = 0x10, kSlotPrim = 0x48, kSlotEnv = 0x4C;
// The player's display object and its model record.
constexpr uint32_t kPlayerObjectPtr = 0xE0, kObjModel = 0x2C;
constexpr uint32_t kModelPos = 0x04, kModelYaw = 0x12;
constexpr uint32_t kContactHeight = 0x384;

enum : uint32_t {
    kDormant = 0,
    kIdle = 2,
    kApproach = 4,
    kWander = 5,
    kFall = 6,
    kDestroyed = 7,
    kTriggered = 8,
    kHurt = 10,
};

constexpr uint32_t kSilenceFlag = 647;
constexpr uint32_t kHitSound = 0x3A9, kDestroyedSound = 0x116;
constexpr uint32_t kEffectTrigger = 0, kEffectDamage = 2, kEffectHit = 0x10, kEffectDestroyed = 0x12;
constexpr float kSoundRange = 400.0f;
constexpr float kTriggerRadius = 3.0f, kTriggerBelow = 15.0f, kTriggerAbove = 1.0f;
constexpr float kSightRadius = 100.0f, kSightBelow = 40.0f, kSightAbove = 20.0f;
constexpr float kDamageRadius = 10.5f, kDamageLift = 2.0f;
constexpr uint32_t kIdleFrames = 21, kApproachFrames = 19, kWanderFrames = 16, kHideFrame = 4;
constexpr uint32_t kAngleMask = kinds::kAngleMask, kHalfTurn = 0x1000, kTiltStep = 0xE3;
constexpr uint32_t kPhaseStep = 0x1C7;
constexpr int32_t kHurtEnd = 0x2000;

inline uint32_t sext16(uint32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }

struct Frame {
    uint8_t* rdram;
    MipsContext* ctx;
    Guest g;
    uint32_t p, list;

    Frame(uint8_t* r, MipsContext* c) : rdram(r), ctx(c), g(r, c), p(g.a0()), list(g.a1()) {}

    float pos(uint32_t i) const { return g.f32(p + kPosition + 4 * i); }
    float vel(uint32_t i) const { return g.f32(p + kVelocity + 4 * i); }
    void set_vel(uint32_t i, float v) const { g.wf32(p + kVelocity + 4 * i, v); }
    void stop() const {
        set_vel(0, 0.0f);
        set_vel(2, 0.0f);
    }
    uint32_t state() const { return g.u8(p + kState); }
    // A new state with its timer restarted.
    void enter(uint32_t s) const {
        g.w8(p + kState, s);
        g.w16(p + kTimer, 0);
    }
    uint32_t object(uint32_t i) const { return g.u32(list + 4 * i); }
    uint32_t slot(uint32_t i) const { return g.u32(object(i) + kObjSlot); }
    uint32_t player_model() const { return g.u32(g.u32(sym::game_state + kPlayerObjectPtr) + kObjModel); }
    float player(uint32_t i) const { return g.f32(player_model() + kModelPos + 4 * i); }

    float sine(uint32_t a) const {
        GuestCall c(rdram, ctx);
        return c.a(0, a).call(sym::angle_sin).f0();
    }
    float cosine(uint32_t a) const {
        GuestCall c(rdram, ctx);
        return c.a(0, a).call(sym::angle_cos).f0();
    }
    uint32_t random(uint32_t n) const { return call(rdram, ctx, sym::random_below, n); }

    bool player_within(float radius) const {
        GuestCall c(rdram, ctx);
        c.f12(pos(0)).f14(pos(2)).a(2, f32_bits(radius)).call(sym::common::player_within_radius);
        return c.v0() != 0;
    }
    bool probe(float x0, float y0, float z0, float x1, float y1, float z1) const {
        GuestCall c(rdram, ctx);
        c.f12(x0).f14(y0).a(2, f32_bits(z0)).a(3, f32_bits(x1)).stackf(4, y1).stackf(5, z1);
        return c.call(sym::collision_probe_excl5).v0() != 0;
    }
    // A probe straight down from just above the object to `depth` below it.
    bool ground(uint32_t depth) const {
        const float x = pos(0), y = pos(1), z = pos(2);
        const float top = static_cast<float>(static_cast<double>(y) + 0.5);
        const float bottom = static_cast<float>(static_cast<double>(y) - g.f64(depth));
        return probe(x, top, z, x, bottom, z);
    }
    void sound(uint32_t id) const {
        GuestCall c(rdram, ctx);
        c.f12(pos(0)).f14(pos(1)).a(2, f32_bits(pos(2))).a(3, f32_bits(kSoundRange)).stack(4, id);
        c.call(sym::field::field_play_positional_sound);
    }
    void effect(uint32_t kind, float y) const {
        GuestCall c(rdram, ctx);
        c.f12(pos(0)).f14(y).a(2, f32_bits(pos(2))).a(3, f32_bits(0.0f)).stackf(4, 0.0f).stackf(5, 0.0f);
        c.stack(6, kind).call(sym::companion::field_spawn_effect);
    }
    bool silenced() const { return call(rdram, ctx, sym::event_flag_test, kSilenceFlag) != 0; }
    // The sound of a table of three picked by the object's serial.
    void serial_sound(uint32_t table) const {
        const uint32_t serial = call(rdram, ctx, sym::field::field_object_get_serial, p);
        sound(g.u16(table + 2 * (serial % 3)));
    }
    void announce() const {
        call(rdram, ctx, sym::field::field_object_assign_serial, p);
        if (!silenced()) serial_sound(sym::field::field_pursuer_approach_sounds);
    }
    void hide() const {
        g.w8(object(0) + kObjVisible, 0);
        g.w8(object(1) + kObjVisible, 0);
    }

    void idle(uint32_t t) const {
        if (t < kIdleFrames) return;
        const float y = pos(1);
        bool approach = (g.u8(p + kFlags) & kFlagSight) == 0;
        uint32_t reach = 204;
        if (!approach) {
            reach = 273;
            if (player_within(kSightRadius)) {
                const float py = player(1);
                if (y - kSightBelow <= py && py < y + kSightAbove) {
                    const float eye = static_cast<float>(static_cast<double>(y) + 1.0);
                    approach = !probe(pos(0), eye, pos(2), player(0), eye, player(2));
                }
            }
        }
        if (approach) {
            g.w8(p + kState, kApproach);
            g.w16(p + kTimer, random(9));
            g.w16(p + kTurnStep, random(reach) + 22);
            announce();
        } else {
            enter(kWander);
            g.w16(p + kTurnStep, random(273) - 136);
        }
    }

    void approach(uint32_t t) const {
        const float x = pos(0), y = pos(1), z = pos(2);
        GuestCall at(rdram, ctx);
        const uint32_t target = sext16(at.f12(player(0) - x).f14(player(2) - z).call(sym::angle_atan2).v0());
        const uint32_t a = call(rdram, ctx, sym::field::angle_step_toward, sext16(g.u16(p + kYaw)), target,
                                sext16(g.u16(p + kTurnStep)));
        g.w16(p + kYaw, a);
        const float s = sine(a), c = cosine(a);
        set_vel(0, 2.0f * s);
        set_vel(2, 2.0f * c);
        const float h = static_cast<float>(static_cast<double>(y) + g.f64(sym::field::field_pursuer_probe_height));
        if (probe(x, h, z, x + 4.0f * s, h, z + 4.0f * c)) stop();
        if (t >= kApproachFrames) {
            enter(kIdle);
            stop();
        }
        if ((g.u8(p + kFlags) & kFlagNoGroundCheck) == 0 && !ground(sym::field::field_pursuer_ground_depth)) {
            enter(kFall);
            set_vel(0, vel(0) * 0.5f);
            set_vel(2, vel(2) * 0.5f);
        }
    }

    void wander(uint32_t t) const {
        g.w16(p + kYaw, (g.u16(p + kYaw) + g.u16(p + kTurnStep)) & kAngleMask);
        if (t >= kWanderFrames) enter(kIdle);
    }

    void fall() const {
        const float vy = static_cast<float>(static_cast<double>(vel(1)) - g.f64(sym::field::field_pursuer_gravity));
        set_vel(1, vy);
        g.w16(p + kTilt, call(rdram, ctx, sym::field::angle_step_toward, sext16(g.u16(p + kTilt)), 0, kTiltStep));
        const float x = pos(0), y = pos(1), z = pos(2);
        const float bottom =
            static_cast<float>(static_cast<double>(y) - g.f64(sym::field::field_pursuer_landing_depth));
        if (!probe(x, y - vy, z, x, bottom, z)) return;
        enter(kIdle);
        g.w16(p + kTilt, 0);
        g.wf32(p + kPosition + 4, g.f32(sym::game_state + kContactHeight));
        set_vel(1, 0.0f);
    }

    // False on the frame the object ends.
    bool destroyed(uint32_t t) const {
        stop();
        if (t == 0) {
            sound(kDestroyedSound);
            effect(kEffectDestroyed, pos(1));
        }
        if (t < kHideFrame) return true;
        hide();
        g.w8(p + kState, kDormant);
        call(rdram, ctx, sym::field::field_actor_register, p);
        return false;
    }

    void triggered(uint32_t t) const {
        if (t == 0) {
            effect(kEffectTrigger, pos(1));
            if (!silenced()) serial_sound(sym::field::field_chaser_burst_sounds);
            if (call(rdram, ctx, sym::state_flag_bc025) == 0) damage();
        }
        if (t < kHideFrame) return;
        hide();
        g.w8(p + kState, kDormant);
        call(rdram, ctx, sym::field::field_actor_register, p);
    }

    void damage() const {
        const uint32_t scene = call(rdram, ctx, sym::location_number_get) & 0xFFFF;
        GuestCall row(rdram, ctx);
        const float k = row.a(0, g.u8(p + kKind)).call(sym::field::field_value_for_difficulty).f0();
        const float amount = static_cast<float>(scene / 10 * 10 + 20) * k;
        const uint32_t facing = (g.u16(player_model() + kModelYaw) + kHalfTurn) & kAngleMask;
        GuestCall c(rdram, ctx);
        c.f12(pos(0)).f14(pos(1)).a(2, f32_bits(pos(2))).a(3, f32_bits(kDamageRadius));
        c.stack(4, facing).stackf(5, kDamageLift).stack(6, g.u32(sym::field::field_pursuer_knock_back));
        c.stack(7, static_cast<uint32_t>(trunc_to_s32(amount)));
        if (c.call(sym::field::field_damage_on_contact).v0() != 0) effect(kEffectDamage, pos(1));
    }

    void hurt() const {
        const uint32_t phase = (g.u16(p + kPhase) + kPhaseStep) & 0xFFFF;
        g.w16(p + kPhase, phase);
        if (static_cast<int16_t>(phase) < kHurtEnd) return;
        enter(kIdle);
        g.w16(p + kPhase, random(163));
    }

    void pulse() const {
        const uint32_t phase = g.u16(p + kPhase);
        const float s = sine((120 * phase) & kAngleMask);
        const uint32_t env = slot(1) + kSlotEnv, prim = slot(1) + kSlotPrim;
        g.w8(env + 0, static_cast<uint32_t>(trunc_to_s32(16.0f * s + 48.0f)));
        g.w8(env + 1, static_cast<uint32_t>(trunc_to_s32(32.0f * s + 96.0f)));
        g.w8(env + 2, static_cast<uint32_t>(trunc_to_s32(63.0f * s + 192.0f)));
        const uint32_t grey = static_cast<uint32_t>(trunc_to_s32(63.0f * s + 192.0f));
        for (uint32_t i = 0; i < 3; i++) g.w8(prim + i, grey);
        g.w16(p + kPhase, phase + 1);
    }

    void hit() const {
        const uint32_t h = call(rdram, ctx, sym::field::field_object_offset_point, p);
        if (h == 0) return;
        const uint32_t points = (g.u8(p + kHitPoints) - 1) & 0xFF;
        g.w8(p + kHitPoints, points);
        stop();
        if (points == 0) {
            enter(kDestroyed);
        } else {
            sound(kHitSound);
            enter(kHurt);
            g.w16(p + kPhase, 0);
            effect(kEffectHit, pos(1) + 1.0f);
            if ((g.u8(p + kFlags) & kFlagNoGroundCheck) != 0 && !ground(sym::field::field_pursuer_hit_ground_depth)) {
                enter(kFall);
                g.w8(p + kFlags, g.u8(p + kFlags) & ~kFlagNoGroundCheck);
                stop();
            }
        }
        call(rdram, ctx, sym::field::field_release_listed_object, h);
    }

    void display() const {
        for (uint32_t i : {1u, 0u}) {
            const uint32_t s = slot(i);
            for (uint32_t k = 0; k < 3; k++) g.wf32(s + kSlotPos + 4 * k, pos(k));
            g.w16(s + kSlotRot, 0);
            g.w16(s + kSlotRot + 2, g.u16(p + kYaw));
            g.w16(s + kSlotRot + 4, g.u16(p + kTilt));
        }
    }

    void wobble() const {
        const int32_t phase = g.s16(p + kPhase);
        const float w = 3.0f * sine(static_cast<uint32_t>(trunc_to_s32(static_cast<double>(phase) * 0.5)));
        static constexpr uint32_t kRates[3] = {4, 2, 8};
        const uint32_t amplitudes[2] = {sym::field::field_pursuer_wobble_second,
                                        sym::field::field_pursuer_wobble_first};
        const uint32_t objects[2] = {1, 0};
        for (uint32_t n = 0; n < 2; n++) {
            const uint32_t s = slot(objects[n]);
            g.wf32(s + kSlotPos + 4, pos(1) + w);
            for (uint32_t k = 0; k < 3; k++) {
                const float a = g.f32(amplitudes[n] + 4 * k);
                const float r = static_cast<float>(g.s16(s + kSlotRot + 2 * k));
                const float turn = sine((kRates[k] * static_cast<uint32_t>(phase)) & 0xFFFF);
                g.w16(s + kSlotRot + 2 * k, static_cast<uint32_t>(trunc_to_s32(r + a * turn)) & kAngleMask);
            }
        }
    }
};

}  // namespace pursuer

void func_80210160_10DA220(uint8_t* rdram, MipsContext* ctx) {
    using namespace pursuer;
    const Frame f(rdram, ctx);
    const Guest& g = f.g;
    uint32_t t = g.u16(f.p + kTimer);
    g.w16(f.p + kTimer, t + 1);
    const uint32_t s = f.state();
    if ((s == kIdle || s == kApproach || s == kWander) && f.player_within(kTriggerRadius)) {
        const float y = f.pos(1), py = f.player(1);
        if (y - kTriggerBelow <= py && py < y + kTriggerAbove) {
            f.enter(kTriggered);
            f.stop();
            t = 0;
        }
    }
    switch (f.state()) {
        case kDormant: g.ret(1); return;
        case kIdle: f.idle(t); break;
        case kApproach: f.approach(t); break;
        case kWander: f.wander(t); break;
        case kFall: f.fall(); break;
        case kDestroyed:
            if (!f.destroyed(t)) {
                g.ret(0);
                return;
            }
            break;
        case kTriggered: f.triggered(t); break;
        case kHurt: f.hurt(); break;
        default: break;
    }
    const uint32_t after = f.state();
    if (after != kDormant && after != kHurt) f.pulse();
    if (after != kDormant && after != kDestroyed && after != kTriggered) f.hit();
    f.display();
    if (f.state() == kHurt) f.wobble();
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(func_80210160_10DA220, 0x1254))
// clang-format on

}  // namespace game::field
