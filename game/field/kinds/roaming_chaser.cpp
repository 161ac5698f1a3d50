// The roaming chaser: a field object that runs the ground in straight runs,
// stops to sway and turn, and drops where the ground ends. A player who comes
// close, at about its height and in front of it, alerts it: it steers toward
// the player with a flashing look and bursts, hurting the player. The objects
// that strike field objects wear its hits down; the last hit defeats it.
#include <cmath>

#include "boot/process/display_object.h"
#include "game/kit.h"
#include "game/registration.h"
#include "kinds.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace roaming_chaser {

// Work area of the object's process (the fields all kinds share are in
// kinds.h): +0x92 is the turn step, +0xA0 the sway angle.
constexpr uint32_t kChTimer = kinds::kWorkTimer, kChVelocity = kinds::kWorkVelocity, kChState = kinds::kWorkState;
constexpr uint32_t kChKind = kinds::kWorkKind, kChPhase = kinds::kWorkAux, kChPosition = kinds::kWorkPosition;
constexpr uint32_t kChSway = kinds::kWorkAngles, kChFacing = kinds::kWorkFacing, kChFlags = kinds::kWorkSpawnFlags;
constexpr uint32_t kChHits = kinds::kWorkHitPoints, kChSerial = kinds::kWorkSerial, kChFlagNoGround = 0x02;

// States.
enum : uint32_t {
    kChInert = 0,
    kChRun = 2,
    kChSwayState = 3,
    kChTurn = 4,
    kChFall = 6,
    kChAlert = 7,
    kChDefeated = 8,
    kChHurt = 10,
};

// Display objects: visible byte, slot record and the slot's fields.
constexpr uint32_t kChVisible = 0x22, kChSlot = 0x30;
constexpr uint32_t kChSlotPos = 0x04, kChSlotRot = 0x10, kChSlotScale = 0x18, kChSlotFlags = 0x24;
constexpr uint32_t kChSlotMaterial = 0x30, kChSlotPrim = 0x48, kChSlotEnv = 0x4C;

// Player model record.
constexpr uint32_t kChPlayerObjectPtr = 0xE0, kChObjectModel = 0x2C, kChModelPos = 0x04, kChModelYaw = 0x12;
constexpr uint32_t kChContactHeight = 0x384, kChAreaFog = 0xF32;

constexpr uint32_t kChAngleMask = kinds::kAngleMask, kChTurnStep = 0x5B, kChNoticeCone = 0xAAA;
constexpr float kChNoticeRadius = 30.0f, kChNoticeBelow = 1.0f, kChNoticeAbove = 4.0f;
constexpr float kChLandRadius = 4.5f, kChLandBelow = 15.0f, kChLandAbove = 1.0f;
constexpr float kChFallOut = -2000.0f, kChMaxFall = -4.0f;
constexpr double kChGroundDepth = 0.5, kChLookAhead = 6.0, kChLookRaise = 0.5;
constexpr uint32_t kChAlertBurst = 30, kChAlertEnd = 32, kChDefeatEnd = 4;
constexpr uint32_t kChHurtStep = 0x1C7, kChHurtEnd = 0xE000;
constexpr uint32_t kChSwaySteps = 10;
constexpr uint32_t kChHitSound = 0x3A9, kChDefeatSound = 0x116;
constexpr uint32_t kChHitEffect = 0x10, kChDefeatEffect = 0x12, kChBurstEffect = 0, kChContactEffect = 2;
constexpr float kChSoundRange = 400.0f;
constexpr float kChBurstSize = 10.5f, kChBurstLift = 2.0f;
constexpr uint32_t kChHalfTurn = 0x1000;
constexpr uint32_t kChFogLook = 0x13, kChFogFlag = 0x400, kChFlashFlags = 0x300, kChFinishFlags = 0x500;
constexpr uint32_t kChFinishModel = 0xCF, kChFinishEntry = 4;
constexpr uint32_t kChAlwaysEmit = 0x40000000;
constexpr uint32_t kChFinishMaterial = sym::prop_render_kind2;
constexpr uint32_t kChFinishPriority = boot::draw_priority(0xA00);
constexpr uint32_t kChFinishShade = 0xB4;

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

struct Chaser {
    uint8_t* rdram;
    MipsContext* ctx;
    uint32_t p;
    uint32_t list;

    Guest g() const { return Guest(rdram, ctx); }
    uint32_t listed(uint32_t i) const { return g().u32(list + 4 * i); }
    uint32_t slot(uint32_t i) const { return g().u32(listed(i) + kChSlot); }

    float x() const { return g().f32(p + kChPosition); }
    float y() const { return g().f32(p + kChPosition + 4); }
    float z() const { return g().f32(p + kChPosition + 8); }
    float v(uint32_t axis) const { return g().f32(p + kChVelocity + 4 * axis); }
    void set_v(uint32_t axis, float value) const { g().wf32(p + kChVelocity + 4 * axis, value); }
    void stop() const {
        set_v(0, 0.0f);
        set_v(2, 0.0f);
    }
    uint32_t state() const { return g().u8(p + kChState); }
    void set_state(uint32_t s) const { g().w8(p + kChState, s); }
    uint32_t timer() const { return g().u16(p + kChTimer); }
    void set_timer(uint32_t t) const { g().w16(p + kChTimer, t); }
    uint32_t facing() const { return g().u16(p + kChFacing); }
    bool no_ground_checks() const { return (g().u8(p + kChFlags) & kChFlagNoGround) != 0; }

    uint32_t player_model() const { return g().u32(g().u32(gs(kChPlayerObjectPtr)) + kChObjectModel); }
    float player(uint32_t axis) const { return g().f32(player_model() + kChModelPos + 4 * axis); }

    uint32_t random(uint32_t n) const { return call(rdram, ctx, sym::random_below, n); }
    float sine(uint32_t angle) const { return GuestCall(rdram, ctx).a(0, angle).call(sym::angle_sin).f0(); }
    float cosine(uint32_t angle) const { return GuestCall(rdram, ctx).a(0, angle).call(sym::angle_cos).f0(); }
    uint32_t atan2(float dx, float dz) const {
        return GuestCall(rdram, ctx).f12(dx).f14(dz).call(sym::angle_atan2).v0();
    }

    // Velocity x and z along the facing, the factors being overlay doubles.
    void run_along(uint32_t factor_x, uint32_t factor_z) const {
        const uint32_t a = facing();
        set_v(0, static_cast<float>(static_cast<double>(sine(a)) * g().f64(factor_x)));
        set_v(2, static_cast<float>(static_cast<double>(cosine(a)) * g().f64(factor_z)));
    }

    uint32_t probe(uint32_t routine, float x0, float y0, float z0, float x1, float y1, float z1) const {
        GuestCall c(rdram, ctx);
        c.f12(x0).f14(y0).a(2, f32_bits(z0)).a(3, f32_bits(x1)).stackf(4, y1).stackf(5, z1);
        return c.call(routine).v0();
    }
    bool ground_probe() const {
        const float fy = static_cast<float>(static_cast<double>(y()) - kChGroundDepth);
        return probe(sym::collision_probe_any, x(), y(), z(), x(), fy, z()) != 0;
    }
    bool look_ahead() const {
        const uint32_t a = facing();
        const float ly = static_cast<float>(static_cast<double>(y()) + kChLookRaise);
        const float lx = static_cast<float>(static_cast<double>(x()) + kChLookAhead * static_cast<double>(sine(a)));
        const float lz = static_cast<float>(static_cast<double>(z()) + kChLookAhead * static_cast<double>(cosine(a)));
        return probe(sym::collision_probe_any, x(), ly, z(), lx, ly, lz) != 0;
    }
    // The downward probe of a fall; on contact y becomes the contact height.
    bool fall_probe(uint32_t depth) const {
        const float from = y() - v(1);
        const float to = static_cast<float>(static_cast<double>(y()) - g().f64(depth));
        if (probe(sym::collision_probe_excl5, x(), from, z(), x(), to, z()) == 0) return false;
        g().wf32(p + kChPosition + 4, g().f32(gs(kChContactHeight)));
        return true;
    }
    void gravity(uint32_t step) const {
        if (v(1) >= kChMaxFall) set_v(1, static_cast<float>(static_cast<double>(v(1)) - g().f64(step)));
    }

    void sound(uint32_t id) const {
        GuestCall c(rdram, ctx);
        c.f12(x()).f14(y()).a(2, f32_bits(z())).a(3, f32_bits(kChSoundRange)).stack(4, id);
        c.call(sym::field::field_play_positional_sound);
    }
    void effect(float ey, uint32_t kind) const {
        GuestCall c(rdram, ctx);
        c.f12(x()).f14(ey).a(2, f32_bits(z())).a(3, f32_bits(0.0f)).stackf(4, 0.0f).stackf(5, 0.0f).stack(6, kind);
        c.call(sym::companion::field_spawn_effect);
    }
    uint32_t serial_sound(uint32_t table, uint32_t serial) const { return g().u16(table + 2 * (serial % 3)); }

    // A new turn run: 10..29 frames, turning one way or the other.
    void start_turn() const {
        set_state(kChTurn);
        set_timer(10 + random(20));
        g().w16(p + kChPhase, random(2) != 0 ? static_cast<uint32_t>(-static_cast<int32_t>(kChTurnStep)) : kChTurnStep);
    }
    void start_run(uint32_t factor_x, uint32_t factor_z) const {
        set_state(kChRun);
        set_timer(10 + random(60));
        run_along(factor_x, factor_z);
    }

    void copy_fog(uint32_t s) const {
        for (uint32_t i = 0; i < 4; i++) g().w8(s + kChSlotEnv + i, g().u8(gs(kChAreaFog) + i));
    }
    void normal_look() const {
        for (uint32_t i = 0; i < 2; i++) {
            const uint32_t s = slot(i);
            g().w32(s + kChSlotFlags, kChFogLook);
            g().w32(s + kChSlotMaterial, call(rdram, ctx, sym::func_8000C3B0_CFB0, listed(i)));
            g().w32(s + kChSlotFlags, g().u32(s + kChSlotFlags) | kChFogFlag);
            copy_fog(s);
        }
    }
    void flash_look() const {
        static constexpr uint8_t kPrim[4] = {255, 40, 0, 0};
        for (uint32_t i = 0; i < 2; i++) {
            const uint32_t s = slot(i);
            g().w32(s + kChSlotMaterial, sym::field::field_setup_tint_material);
            g().w32(s + kChSlotFlags, g().u32(s + kChSlotFlags) | kChFlashFlags);
            for (uint32_t k = 0; k < 4; k++) {
                g().w8(s + kChSlotPrim + k, kPrim[k]);
                g().w8(s + kChSlotEnv + k, 255);
            }
        }
    }

    void burst() const {
        effect(y(), kChBurstEffect);
        sound(serial_sound(sym::field::field_chaser_burst_sounds,
                           call(rdram, ctx, sym::field::field_object_get_serial, p)));
        if (call(rdram, ctx, sym::state_flag_bc025) == 0) {
            const int32_t scene = static_cast<int32_t>(call(rdram, ctx, sym::location_number_get));
            const float k =
                GuestCall(rdram, ctx).a(0, g().u8(p + kChKind)).call(sym::field::field_value_for_difficulty).f0();
            const float amount = static_cast<float>((scene / 10) * 10 + 10) * k;
            const uint32_t yaw = (g().u16(player_model() + kChModelYaw) + kChHalfTurn) & kChAngleMask;
            GuestCall c(rdram, ctx);
            c.f12(x()).f14(y()).a(2, f32_bits(z())).a(3, f32_bits(kChBurstSize)).stack(4, yaw);
            c.stackf(5, kChBurstLift).stack(6, g().u32(sym::field::field_chaser_knock_back));
            c.stack(7, static_cast<uint32_t>(amount)).call(sym::field::field_damage_on_contact);
            if (c.v0() != 0) effect(y(), kChContactEffect);
        }
        call(rdram, ctx, sym::field::field_actor_register, p);
    }

    // The object goes inert, its second display object showing the burnt model.
    void finish() const {
        set_state(kChInert);
        stop();
        g().w8(listed(0) + kChVisible, 0);
        call(rdram, ctx, sym::object_set_model_entry, p, 1, kChFinishModel, kChFinishEntry);
        const uint32_t s = slot(1);
        g().w32(s + kChSlotFlags, g().u32(s + kChSlotFlags) | kChFinishFlags);
        g().w32(s + kChSlotMaterial, kChFinishMaterial | kChAlwaysEmit);
        for (uint32_t i = 0; i < 3; i++) g().w16(s + kChSlotRot + 2 * i, 0);
        for (uint32_t i = 0; i < 3; i++) g().w8(s + kChSlotPrim + i, 0);
        g().w8(s + kChSlotPrim + 3, kChFinishShade);
        copy_fog(s);
        for (uint32_t i = 0; i < 3; i++) g().wf32(s + kChSlotScale + 4 * i, 1.0f);
        call(rdram, ctx, sym::object_set_priority, listed(1), kChFinishPriority);
    }

    // The stop of a run: a sway one time in four, else a turn.
    void stop_choice() const {
        stop();
        if (random(4) == 0) {
            set_state(kChSwayState);
            set_timer(0);
            g().w16(p + kChPhase, 0);
        } else {
            start_turn();
        }
    }

    void run() const {
        if (!no_ground_checks() && !ground_probe()) {
            set_v(0, static_cast<float>(static_cast<double>(v(0)) * g().f64(sym::field::field_chaser_fall_damp)));
            set_v(2, static_cast<float>(static_cast<double>(v(2)) * g().f64(sym::field::field_chaser_fall_damp)));
            set_state(kChFall);
            return;
        }
        const uint32_t t = timer();
        set_timer(t - 1);
        if (t == 0 || look_ahead()) stop_choice();
    }

    void sway() const {
        const bool back = g().u16(p + kChPhase) != 0;
        const int32_t step = back ? static_cast<int32_t>(kChTurnStep) : -static_cast<int32_t>(kChTurnStep);
        g().w16(p + kChSway, static_cast<uint32_t>(static_cast<int32_t>(g().u16(p + kChSway)) + step));
        const uint32_t t = timer();
        if (t < kChSwaySteps) {
            set_timer(t + 1);
        } else if (back) {
            g().w16(p + kChSway, 0);
            start_turn();
        } else {
            set_timer(0);
            g().w16(p + kChPhase, 1);
        }
    }

    void turn() const {
        g().w16(p + kChFacing, (facing() + g().u16(p + kChPhase)) & kChAngleMask);
        if (look_ahead()) {
            set_timer(6);
            return;
        }
        const uint32_t t = timer();
        set_timer(t - 1);
        if (t == 0) start_run(sym::field::field_chaser_turn_run_x, sym::field::field_chaser_turn_run_z);
    }

    void fall() const {
        gravity(sym::field::field_chaser_fall_gravity);
        if (!fall_probe(sym::field::field_chaser_fall_depth)) return;
        set_state(kChSwayState);
        set_timer(0);
        g().w16(p + kChPhase, 0);
        for (uint32_t i = 0; i < 3; i++) set_v(i, 0.0f);
    }

    void alert() const {
        if (!no_ground_checks()) {
            if (fall_probe(sym::field::field_chaser_alert_depth)) {
                set_v(1, 0.0f);
            } else {
                gravity(sym::field::field_chaser_alert_gravity);
            }
        }
        const uint32_t b = atan2(player(0) - x(), player(2) - z());
        g().w16(p + kChFacing, call(rdram, ctx, sym::field::angle_lerp_shortest, facing(), b, f32_bits(0.1f)));
        run_along(sym::field::field_chaser_chase_x, sym::field::field_chaser_chase_z);
        if (look_ahead()) stop();
        const uint32_t t = timer();
        if ((t & 3) != 0) {
            normal_look();
        } else {
            flash_look();
        }
        if (t == kChAlertBurst) burst();
        set_timer(t + 1);
        if (t >= kChAlertEnd) finish();
    }

    void defeated() const {
        const uint32_t t0 = timer();
        set_timer(t0 + 1);
        if (t0 == 0) {
            sound(kChDefeatSound);
            effect(y() + 2.0f, kChDefeatEffect);
        }
        if (t0 >= kChDefeatEnd) finish();
    }

    void hurt() const {
        const uint32_t t = (timer() + kChHurtStep) & 0xFFFF;
        set_timer(t);
        if ((t & kChHurtEnd) == 0) return;
        start_run(sym::field::field_chaser_hurt_run_x, sym::field::field_chaser_hurt_run_z);
        normal_look();
    }

    bool roaming(uint32_t s) const { return s == kChRun || s == kChSwayState || s == kChTurn; }

    void landing_check() const {
        const uint32_t s = state();
        if (!roaming(s) && !(s == kChAlert && timer() < kChAlertBurst)) return;
        GuestCall c(rdram, ctx);
        c.f12(x()).f14(z()).a(2, f32_bits(kChLandRadius));
        if (c.call(sym::common::player_within_radius).v0() == 0) return;
        const float py = player(1);
        if (y() - kChLandBelow <= py && py < y() + kChLandAbove) {
            set_state(kChAlert);
            set_timer(kChAlertBurst);
        }
    }

    void notice() const {
        const float dx = player(0) - x(), dz = player(2) - z();
        const uint32_t b = atan2(dx, dz);
        const float d = GuestCall(rdram, ctx).f12(dx * dx + dz * dz).call(sym::math_sqrtf).f0();
        const float py = player(1);
        if (!(d <= kChNoticeRadius && y() - kChNoticeBelow <= py && py <= y() + kChNoticeAbove)) return;
        if (call(rdram, ctx, sym::field::angle_within, facing(), b, kChNoticeCone) == 0) return;
        set_state(kChAlert);
        set_timer(0);
        stop();
        call(rdram, ctx, sym::field::field_object_assign_serial, p);
        sound(serial_sound(sym::field::field_chaser_alert_sounds, g().u8(p + kChSerial)));
    }

    void hit() const {
        const uint32_t point = call(rdram, ctx, sym::field::field_object_offset_point, p);
        if (point == 0) return;
        const uint32_t left = (g().u8(p + kChHits) - 1) & 0xFF;
        g().w8(p + kChHits, left);
        stop();
        if (left == 0) {
            set_state(kChDefeated);
            set_timer(0);
        } else {
            sound(kChHitSound);
            set_state(kChHurt);
            set_timer(0);
            effect(y() + 3.0f, kChHitEffect);
        }
        call(rdram, ctx, sym::field::field_release_listed_object, point);
    }

    void place(uint32_t s, float px, float py, float pz) const {
        g().wf32(s + kChSlotPos, px);
        g().wf32(s + kChSlotPos + 4, py);
        g().wf32(s + kChSlotPos + 8, pz);
        g().w16(s + kChSlotRot, 0);
        g().w16(s + kChSlotRot + 2, facing());
        g().w16(s + kChSlotRot + 4, 0);
    }
    void wobble(uint32_t s, uint32_t amplitudes, uint32_t t) const {
        static constexpr uint32_t kRates[3] = {4, 2, 8};
        for (uint32_t i = 0; i < 3; i++) {
            const float amp = g().f32(amplitudes + 4 * i);
            const uint32_t angle = (kRates[i] * t) & 0xFFFF & kChAngleMask;
            const float r = static_cast<float>(g().s16(s + kChSlotRot + 2 * i)) + amp * sine(angle);
            g().w16(s + kChSlotRot + 2 * i, static_cast<uint32_t>(static_cast<int32_t>(r)) & kChAngleMask);
        }
    }
    void display() const {
        const uint32_t s1 = slot(1), s0 = slot(0);
        place(s1, x(), y(), z());
        const float top = static_cast<float>(static_cast<double>(g().f32(s1 + kChSlotPos + 4)) +
                                             g().f64(sym::field::field_chaser_top_height));
        place(s0, x(), top, z());
        if (state() != kChHurt) return;
        const uint32_t t = timer();
        const float h = 3.0f * sine(static_cast<uint32_t>(static_cast<int32_t>(static_cast<float>(t) * 0.5f)));
        g().wf32(s1 + kChSlotPos + 4, g().f32(s1 + kChSlotPos + 4) + h);
        g().wf32(s0 + kChSlotPos + 4, g().f32(s0 + kChSlotPos + 4) + h);
        wobble(s1, sym::field::field_chaser_wobble_amplitudes, t);
        wobble(s0, sym::field::field_chaser_wobble_amplitudes + 12, t);
    }

    uint32_t frame() const {
        landing_check();
        switch (state()) {
            case kChInert: return 1;
            case kChRun: run(); break;
            case kChSwayState: sway(); break;
            case kChTurn: turn(); break;
            case kChFall: fall(); break;
            case kChAlert: alert(); break;
            case kChDefeated: defeated(); break;
            case kChHurt: hurt(); break;
            default: break;
        }
        if (y() < kChFallOut) return 0;
        if (roaming(state())) notice();
        if (state() != kChInert && state() != kChDefeated) hit();
        display();
        return 1;
    }
};

}  // namespace roaming_chaser

void func_8020A7D4_10D4894(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    g.ret(roaming_chaser::Chaser{rdram, ctx, process, list}.frame());
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(func_8020A7D4_10D4894, 0x150C))
// clang-format on

}  // namespace game::field
