// The watching emitter kind and the grow-fade kind. The emitter keeps
// releasing small objects straight ahead of it: harmless ones every four
// frames while it watches its zone, damaging ones every two frames, faster
// and with a random upward speed, from the moment it sees the player until
// its burst ends; then it rests and watches again. Objects that strike it are
// destroyed with a sound and an effect and leave it unharmed. The grow-fade
// kind grows with its speed, rises or sinks by a constant step, fades in and
// out, and while young hurts the player it touches by the amount it carries.
#include "game/kit.h"
#include "game/registration.h"
#include "kinds.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace watching_emitter {

// States.
enum : uint32_t {
    kWeInert = 0,
    kWeWatch = 2,
    kWeAim = 4,
    kWeDefeated = 7,
    kWeBurst = 9,
    kWeRest = 15,
};

// Spawn flag: watch the zone ahead and release straight ahead without aiming.
constexpr uint32_t kWeFlagAhead = 0x01;

// Display object 0: visible byte, slot record and the slot's fields.
constexpr uint32_t kWeVisible = 0x22, kWeSlot = 0x30;
constexpr uint32_t kWeSlotPos = 0x04, kWeSlotRot = 0x10, kWeSlotScale = 0x18, kWeSlotAlpha = 0x4B;

// The player's display object and the position in its model record.
constexpr uint32_t kWePlayerObjectPtr = 0xE0, kWeObjectModel = 0x2C, kWeModelPos = 0x04;

// Watching: the zone around the emitter, or ahead of it, and the height window.
constexpr float kWeAroundRadius = 45.0f, kWeAheadRadius = 30.0f, kWeAheadReach = 35.0f, kWeAheadProbe = 5.0f;
constexpr float kWeSeeBelow = 15.0f, kWeSeeAbove = 10.0f, kWeProbeRaise = 1.0f;
// Aiming, the burst and the rest, in frames.
constexpr uint32_t kWeTurnStep = 0x44, kWeAimCone = 0x44;
constexpr uint32_t kWeAimEarliest = 30, kWeAimLatest = 90, kWeBurstFrom = 15, kWeBurstEnd = 30, kWeRestEnd = 75;
constexpr uint32_t kWeDefeatEnd = 4;
// The release strength: ten per area plus twenty.
constexpr int32_t kWeStrengthPerArea = 10, kWeStrengthBase = 20;
// Releases: the rhythm, the random share of the upward speed and the place.
constexpr uint32_t kWeIdlePeriod = 4, kWeBurstPeriod = 2, kWeRiseSpan = 35;
constexpr double kWeReleaseAhead = 4.5;
constexpr uint32_t kWeReleasedKind = 0x10;
// Sounds and effects.
constexpr float kWeSoundRange = 400.0f;
constexpr uint32_t kWeDefeatSound = 0x116, kWeDefeatEffect = 0x12, kWeHitSound = 0x3AA, kWeHitEffect = 0x21;
constexpr float kWeHitEffectRaise = 2.0f;
constexpr uint32_t kWeSoundVariants = 3;

// Grow-fade: the fade-in, the fade-out and the young age that hurts.
constexpr uint32_t kGfFadeInFrames = 4, kGfFadeInStep = 0x30, kGfFadeOutFrom = 20, kGfFadeOutStep = 0x0C;
constexpr uint32_t kGfShownAtLeast = 0x18, kGfHurtsBelow = 20;
constexpr float kGfContactSize = 0.2f, kGfKnockUp = 1.5f;
constexpr uint32_t kGfContactEffect = 2;

// A 16-bit angle result taken as signed.
inline uint32_t we_sext16(uint32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }

struct Object {
    uint8_t* rdram;
    MipsContext* ctx;
    uint32_t p;
    uint32_t list;

    Guest g() const { return Guest(rdram, ctx); }
    uint32_t slot() const { return g().u32(g().u32(list) + kWeSlot); }
    float pos(uint32_t axis) const { return g().f32(p + kinds::kWorkPosition + 4 * axis); }
    float vel(uint32_t axis) const { return g().f32(p + kinds::kWorkVelocity + 4 * axis); }
    uint32_t state() const { return g().u8(p + kinds::kWorkState); }
    void set_state(uint32_t s) const { g().w8(p + kinds::kWorkState, s); }
    void set_timer(uint32_t t) const { g().w16(p + kinds::kWorkTimer, t); }
    uint32_t facing() const { return g().u16(p + kinds::kWorkFacing); }
    int32_t strength() const { return g().s16(p + kinds::kWorkAux); }
    void set_strength(uint32_t v) const { g().w16(p + kinds::kWorkAux, v); }
    bool gated() const { return call(rdram, ctx, sym::state_flag_bc025) != 0; }

    float player(uint32_t axis) const {
        const uint32_t model = g().u32(g().u32(sym::game_state + kWePlayerObjectPtr) + kWeObjectModel);
        return g().f32(model + kWeModelPos + 4 * axis);
    }
    float sine(uint32_t a) const { return GuestCall(rdram, ctx).a(0, a).call(sym::angle_sin).f0(); }
    float cosine(uint32_t a) const { return GuestCall(rdram, ctx).a(0, a).call(sym::angle_cos).f0(); }

    void sound(uint32_t id) const {
        GuestCall c(rdram, ctx);
        c.f12(pos(0)).f14(pos(1)).a(2, f32_bits(pos(2))).a(3, f32_bits(kWeSoundRange)).stack(4, id);
        c.call(sym::field::field_play_positional_sound);
    }
    // An effect of `kind` standing still at (x, y, z).
    uint32_t effect(float x, float y, float z, uint32_t kind) const {
        GuestCall c(rdram, ctx);
        c.f12(x).f14(y).a(2, f32_bits(z)).a(3, f32_bits(0.0f)).stackf(4, 0.0f).stackf(5, 0.0f).stack(6, kind);
        return c.call(sym::companion::field_spawn_effect).v0();
    }
    // The sound of a table of three picked by `serial`.
    void serial_sound(uint32_t table, uint32_t serial) const {
        call(rdram, ctx, sym::sound_play, g().u16(table + 2 * (serial % kWeSoundVariants)));
    }
};

struct Emitter : Object {
    // Whether the player stands in the watched zone, level with the emitter,
    // with nothing between them.
    bool sees_player() const {
        const float x = pos(0), y = pos(1), z = pos(2);
        const bool ahead = (g().u8(p + kinds::kWorkSpawnFlags) & kWeFlagAhead) != 0;
        float sa = 0.0f, ca = 0.0f;
        if (ahead) sa = sine(facing()), ca = cosine(facing());
        GuestCall near(rdram, ctx);
        if (ahead) {
            near.f12(x + kWeAheadReach * sa).f14(z + kWeAheadReach * ca).a(2, f32_bits(kWeAheadRadius));
        } else {
            near.f12(x).f14(z).a(2, f32_bits(kWeAroundRadius));
        }
        if (near.call(sym::common::player_within_radius).v0() == 0) return false;
        const float py = player(1);
        if (!(y - kWeSeeBelow <= py && py < y + kWeSeeAbove)) return false;
        const float from_x = ahead ? x + kWeAheadProbe * sa : x, from_z = ahead ? z + kWeAheadProbe * ca : z;
        const float level = y + kWeProbeRaise;
        GuestCall probe(rdram, ctx);
        probe.f12(from_x).f14(level).a(2, f32_bits(from_z)).a(3, f32_bits(player(0)));
        probe.stackf(4, level).stackf(5, player(2));
        return probe.call(sym::collision_probe_excl5).v0() == 0;
    }

    void watch() const {
        if (gated() || !sees_player()) return;
        const bool ahead = (g().u8(p + kinds::kWorkSpawnFlags) & kWeFlagAhead) != 0;
        set_state(ahead ? kWeBurst : kWeAim);
        set_timer(0);
        const uint32_t scene = call(rdram, ctx, sym::location_number_get) & 0xFFFF;
        set_strength(static_cast<uint32_t>(kWeStrengthPerArea * static_cast<int32_t>(scene / 10) + kWeStrengthBase));
        call(rdram, ctx, sym::field::field_object_assign_serial, p);
        serial_sound(sym::field::field_watcher_sighting_sounds, g().u8(p + kinds::kWorkSerial));
    }

    void aim(uint32_t t) const {
        const uint32_t b = we_sext16(
            GuestCall(rdram, ctx).f12(player(0) - pos(0)).f14(player(2) - pos(2)).call(sym::angle_atan2).v0());
        const uint32_t a =
            call(rdram, ctx, sym::field::angle_step_toward, we_sext16(facing()), b, kWeTurnStep) & 0xFFFF;
        g().w16(p + kinds::kWorkFacing, a);
        const bool lined_up = t >= kWeAimEarliest && call(rdram, ctx, sym::field::angle_within, a, b, kWeAimCone) != 0;
        if (lined_up || t >= kWeAimLatest) {
            set_state(kWeBurst);
            set_timer(kWeBurstFrom);
        }
    }

    void defeated(uint32_t t) const {
        if (t == 0) {
            sound(kWeDefeatSound);
            effect(pos(0), pos(1), pos(2), kWeDefeatEffect);
        }
        if (t >= kWeDefeatEnd) {
            g().w8(g().u32(list) + kWeVisible, 0);
            set_state(kWeInert);
            call(rdram, ctx, sym::field::field_actor_register, p);
        }
    }

    void burst(uint32_t t) const {
        if (t < kWeBurstEnd) return;
        set_state(kWeRest);
        set_timer(0);
        set_strength(0);
        serial_sound(sym::field::field_watcher_burst_end_sounds,
                     call(rdram, ctx, sym::field::field_object_get_serial, p));
    }

    void rest(uint32_t t) const {
        if (t < kWeRestEnd) return;
        set_state(kWeWatch);
        set_timer(0);
        set_strength(0);
    }

    // Releases one object straight ahead on the frames of the rhythm: harmless
    // while the strength is 0, else faster, rising and carrying the strength.
    void release(uint32_t t) const {
        if (gated()) return;
        const int32_t s = strength();
        if (t % (s == 0 ? kWeIdlePeriod : kWeBurstPeriod) != 0) return;
        const float speed = static_cast<float>(
            g().f64(s == 0 ? sym::field::field_watcher_idle_speed : sym::field::field_watcher_burst_speed));
        float rise = 0.0f;
        if (s != 0) {
            const int32_t r = static_cast<int32_t>(call(rdram, ctx, sym::random_below, kWeRiseSpan));
            rise = static_cast<float>(r / g().f64(sym::field::field_watcher_rise_divisor) +
                                      g().f64(sym::field::field_watcher_rise_base));
        }
        const uint32_t a = facing();
        const float sa = sine(a), ca = cosine(a);
        const float x = static_cast<float>(pos(0) + kWeReleaseAhead * sa);
        const float y = static_cast<float>(pos(1) + g().f64(sym::field::field_watcher_release_height));
        const float z = static_cast<float>(pos(2) + kWeReleaseAhead * ca);
        const uint32_t angles = p + kinds::kWorkAngles;
        GuestCall c(rdram, ctx);
        c.f12(x).f14(y).a(2, f32_bits(z)).a(3, f32_bits(speed * sa));
        c.stackf(4, rise).stackf(5, speed * ca);
        c.stack(6, g().u16(angles)).stack(7, g().u16(angles + 2)).stack(8, g().u16(angles + 4));
        c.stack(9, kWeReleasedKind).stack(10, 0).stack(11, static_cast<uint32_t>(s));
        const uint32_t made = c.call(sym::field::field_spawn_object_at).v0();
        if (made != 0) call(rdram, ctx, sym::field::field_attach_object, made, p);
    }

    // A striking object is destroyed with a sound and an effect; the emitter
    // only stops.
    void struck() const {
        const uint32_t hit = call(rdram, ctx, sym::field::field_object_offset_point, p);
        if (hit == 0) return;
        g().wf32(p + kinds::kWorkVelocity, 0.0f);
        g().wf32(p + kinds::kWorkVelocity + 8, 0.0f);
        sound(kWeHitSound);
        effect(pos(0), pos(1) + kWeHitEffectRaise, pos(2), kWeHitEffect);
        call(rdram, ctx, sym::field::field_release_listed_object, hit);
    }

    void show() const {
        const uint32_t s = slot();
        for (uint32_t k = 0; k < 3; k++) g().wf32(s + kWeSlotPos + 4 * k, pos(k));
        g().w16(s + kWeSlotRot, 0);
        g().w16(s + kWeSlotRot + 2, facing());
        g().w16(s + kWeSlotRot + 4, 0);
    }

    void frame() const {
        const uint32_t t = g().u16(p + kinds::kWorkTimer);
        set_timer(t + 1);
        switch (state()) {
            case kWeInert: return;
            case kWeWatch: watch(); break;
            case kWeAim: aim(t); break;
            case kWeDefeated: defeated(t); break;
            case kWeBurst: burst(t); break;
            case kWeRest: rest(t); break;
            default: break;  // the other states only release, take hits and show
        }
        release(t);
        if (state() != kWeInert && state() != kWeDefeated) struck();
        show();
    }
};

// The unsigned integer that a float converts to (values from 2^31 up keep
// their top bit).
inline uint32_t to_unsigned(float v) {
    constexpr float kTopBit = 2147483648.0f;
    if (v >= kTopBit) return static_cast<uint32_t>(trunc_to_s32(v - kTopBit)) | 0x80000000u;
    return static_cast<uint32_t>(trunc_to_s32(v));
}

struct GrowFade : Object {
    // Returns 0 once faded out.
    uint32_t frame() const {
        const uint32_t t = g().u16(p + kinds::kWorkTimer);
        set_timer(t + 1);
        const uint32_t s = slot();
        const float vx = vel(0), vz = vel(2);
        const float speed = GuestCall(rdram, ctx).f12(vx * vx + vz * vz).call(sym::math_sqrtf).f0();
        const float growth = static_cast<float>(speed * g().f64(sym::field::field_grow_fade_growth));
        for (uint32_t k = 0; k < 3; k++) {
            g().wf32(s + kWeSlotScale + 4 * k, g().f32(s + kWeSlotScale + 4 * k) + growth);
        }
        g().wf32(p + kinds::kWorkVelocity + 4,
                 static_cast<float>(vel(1) + g().f64(sym::field::field_grow_fade_rise_step)));
        if (t < kGfFadeInFrames) g().w8(s + kWeSlotAlpha, g().u8(s + kWeSlotAlpha) + kGfFadeInStep);
        if (t >= kGfFadeOutFrom) {
            const uint32_t alpha = (g().u8(s + kWeSlotAlpha) - kGfFadeOutStep) & 0xFF;
            g().w8(s + kWeSlotAlpha, alpha);
            if (alpha < kGfShownAtLeast) return 0;
        }
        const int32_t carried = g().s32(p + kinds::kWorkParam);
        if (carried != 0 && t < kGfHurtsBelow) hurt(carried);
        for (uint32_t k = 0; k < 3; k++) g().wf32(s + kWeSlotPos + 4 * k, pos(k));
        return 1;
    }

    // Contact damage by the carried amount, pushing the player along the
    // object's motion.
    void hurt(int32_t carried) const {
        const uint32_t b = we_sext16(GuestCall(rdram, ctx).f12(vel(0)).f14(vel(2)).call(sym::angle_atan2).v0());
        const float k =
            GuestCall(rdram, ctx).a(0, g().u8(p + kinds::kWorkKind)).call(sym::field::field_value_for_difficulty).f0();
        const uint32_t amount = to_unsigned(static_cast<float>(carried) * k);
        GuestCall c(rdram, ctx);
        c.f12(pos(0)).f14(pos(1)).a(2, f32_bits(pos(2))).a(3, f32_bits(kGfContactSize));
        c.stack(4, b).stackf(5, kGfKnockUp).stack(6, g().u32(sym::field::field_grow_fade_knock_back)).stack(7, amount);
        if (c.call(sym::field::field_damage_on_contact).v0() != 0) {
            effect(pos(0), pos(1), pos(2), kGfContactEffect);
        }
    }
};

}  // namespace watching_emitter

void func_8020CBC0_10D6C80(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const watching_emitter::Emitter emitter{{rdram, ctx, g.a0(), g.a1()}};
    emitter.frame();
    g.ret(1);
}

void field_grow_fade_damage(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const watching_emitter::GrowFade object{{rdram, ctx, g.a0(), g.a1()}};
    g.ret(object.frame());
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(func_8020CBC0_10D6C80, 0x798),
    QV_FN(field_grow_fade_damage, 0x284))
// clang-format on

}  // namespace game::field
