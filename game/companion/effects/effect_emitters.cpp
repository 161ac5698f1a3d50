// Particle emitters among the field effect kinds: each frame they scatter
// particles around the effect's position (fire, smoke, sparks, a ring of
// smoke), add larger pieces on fixed frames and end after their last frame.
#include "effect_particles.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/main.h"

namespace game::companion::effects {

namespace effect_emitters_detail {

using namespace effect_particles;

constexpr uint32_t kPlayerObject = sym::game_state + 0xE0;  // display object
constexpr uint32_t kObjectModel = 0x2C;                     // word of a display object
constexpr uint32_t kModelPosition = 0x04;                   // f32 x, y, z

// The blast's ring: 13 particles, 682 angle units apart.
constexpr uint32_t kRingStep = 682, kRingEnd = 8866;
// Kind of the field effect the blast starts with.
constexpr uint32_t kBlastFlashKind = 20;

// One call of an emitter: the effect process and its centre.
struct Emitter {
    uint8_t* rdram;
    MipsContext* ctx;
    Guest g;
    uint32_t process;
    uint32_t c;  // the frame number of this call

    Emitter(uint8_t* r, MipsContext* x) : rdram(r), ctx(x), g(r, x), process(g.a0()), c(count_frame(g, process)) {}

    float x() const { return g.f32(process + kPosition); }
    float y() const { return g.f32(process + kPosition + 4); }
    float z() const { return g.f32(process + kPosition + 8); }
    float f(uint32_t offset) const { return constant_f32(g, offset); }
    double d(uint32_t offset) const { return constant_f64(g, offset); }
    int32_t r(uint32_t n) const { return draw(rdram, ctx, n); }
    float scatter(float base, uint32_t n, int32_t centre, double divisor = 100.0) const {
        return effect_particles::scatter(rdram, ctx, base, n, centre, divisor);
    }
    float random_scale(uint32_t n, uint32_t divisor, uint32_t base) const {
        return effect_particles::random_scale(rdram, ctx, n, d(divisor), d(base));
    }
    void emit(const Particle& p) const { effect_particles::emit(rdram, ctx, p); }
    void end() const { call(rdram, ctx, sym::process_destroy, process); }
};

void colours(Particle& p, uint32_t r, uint32_t g, uint32_t b, uint32_t er, uint32_t eg, uint32_t eb) {
    p.prim[0] = r, p.prim[1] = g, p.prim[2] = b;
    p.env[0] = er, p.env[1] = eg, p.env[2] = eb;
}

void grey_smoke(Particle& p) { colours(p, 75, 75, 75, 50, 50, 50); }

// A flame of the fire bursts: a random green in both colours.
void flame_colours(const Emitter& e, Particle& p) {
    const uint32_t green = 142 + e.r(40);
    colours(p, 255, green, 0, 148, e.r(40), 0);
}

// An ember or spark of the fountains: a random green, a random dark red.
void spark_colours(const Emitter& e, Particle& p) {
    const uint32_t green = 64 + e.r(191);
    colours(p, 255, green, 0, e.r(112), 0, 0);
}

// A flame of the fire bursts scattered by (r(n) - n / 2) / divisor.
Particle scattered_flame(const Emitter& e, uint32_t n, double divisor) {
    Particle p;
    p.x = e.scatter(e.x(), n, n / 2, divisor);
    p.y = e.scatter(e.y(), n, n / 2, divisor);
    p.z = e.scatter(e.z(), n, n / 2, divisor);
    flame_colours(e, p);
    p.step = -4;
    p.kind = 5;
    return p;
}

// Five smoke puffs on a circle of the given radius around the centre.
void smoke_circle(const Emitter& e, double radius, float vy, float scale) {
    for (int i = 0; i < 5; i++) {
        const uint32_t a = random_angle(e.rdram, e.ctx);
        const float s = sine(e.rdram, e.ctx, a), co = cosine(e.rdram, e.ctx, a);
        Particle p;
        p.x = around(e.x(), radius, s);
        p.y = e.y();
        p.z = around(e.z(), radius, co);
        p.vy = vy;
        grey_smoke(p);
        p.alpha = 250;
        p.step = -2;
        p.scale = scale;
        p.kind = 2;
        e.emit(p);
    }
}

// A spark of the fountains flying out of (x, y, z).
Particle flying_spark(const Emitter& e, float y, uint32_t n, int32_t back_n, int32_t back_bias) {
    Particle p;
    p.x = e.x(), p.y = y, p.z = e.z();
    p.vx = spread(e.rdram, e.ctx, n, static_cast<int32_t>(n / 2));
    p.vy = spread(e.rdram, e.ctx, n, static_cast<int32_t>(n / 2));
    p.vz = spread_back(e.rdram, e.ctx, back_n, back_bias);
    spark_colours(e, p);
    p.alpha = 180;
    return p;
}

// A fountain's burst of `count` sparks flying out of (x, y, z), kind 21.
void emit_sparks(const Emitter& e, int count, float y, uint32_t n, int32_t back_n, float accel, int32_t step,
                 float scale) {
    for (int i = 0; i < count; i++) {
        Particle p = flying_spark(e, y, n, back_n, 30);
        p.accel = accel;
        p.step = step, p.scale = scale, p.kind = 21;
        e.emit(p);
    }
}

// The ember a fountain emits each frame: scattered by (r(n) - centre) / 100,
// with centre_y for y, in spark colours at alpha 120, fading by `step`, of a
// random scale, drawn as kind 0 or 1 at random.
void emit_ember(const Emitter& e, uint32_t n, int32_t centre_xz, int32_t centre_y, int32_t step, uint32_t scale_n,
                uint32_t divisor, uint32_t base) {
    Particle p;
    p.x = e.scatter(e.x(), n, centre_xz);
    p.y = e.scatter(e.y(), n, centre_y);
    p.z = e.scatter(e.z(), n, centre_xz);
    spark_colours(e, p);
    p.alpha = 120, p.step = step;
    p.scale = e.random_scale(scale_n, divisor, base);
    p.kind = static_cast<uint32_t>(e.r(1));
    e.emit(p);
}

// The smoke puff of the puff pair: scattered by up to one unit.
Particle puff(const Emitter& e) {
    Particle p;
    p.x = e.scatter(e.x(), 200, 100);
    p.y = e.scatter(e.y(), 200, 100);
    p.z = e.scatter(e.z(), 200, 100);
    return p;
}

}  // namespace effect_emitters_detail

// (effect, list) Five frames: a spark each frame; a flash effect and a flame
// on frame 0; a smoke puff on frame 2; a ring of 13 smoke particles on frame
// 4, then the end.
void effect_update_blast(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_emitters_detail;
    const Emitter e(rdram, ctx);
    {
        Particle p;
        p.x = e.scatter(e.x(), 1000, 500);
        p.y = e.scatter(e.y() + 1.0f, 800, 400);
        p.z = e.scatter(e.z(), 1000, 500);
        colours(p, 255, 255, 30, 200, 100, 0);
        p.alpha = 70, p.step = -4, p.scale = e.f(constant::blast_spark_scale), p.kind = 11;
        e.emit(p);
    }
    if (e.c == 0) {
        GuestCall c(rdram, ctx);
        c.f12(e.x()).f14(e.y()).a(2, f32_bits(e.z())).a(3, 0).stack(4, 0).stack(5, 0).stack(6, kBlastFlashKind);
        c.call(sym::companion::field_spawn_effect);
        Particle p;
        p.x = e.x(), p.y = e.y() + 6.0f, p.z = e.z();
        colours(p, 255, 132, 0, 148, 20, 0);
        p.alpha = 160, p.step = -5, p.scale = e.f(constant::blast_flash_scale), p.kind = 14;
        e.emit(p);
    }
    if (e.c == 2) {
        Particle p;
        p.x = e.x(), p.y = e.y() + 9.0f, p.z = e.z();
        p.vy = e.f(constant::blast_smoke_vy);
        colours(p, 64, 64, 64, 32, 32, 32);
        p.alpha = 240, p.step = -2, p.scale = e.f(constant::blast_smoke_scale), p.kind = 10;
        e.emit(p);
    }
    if (e.c >= 4) {
        for (uint32_t a = 0; a < kRingEnd; a += kRingStep) {
            const float s = sine(rdram, ctx, a), co = cosine(rdram, ctx, a);
            Particle p;
            p.x = e.x(), p.y = e.y() + 1.0f, p.z = e.z();
            p.vx = static_cast<float>(static_cast<double>(s) * 0.5);
            p.vz = static_cast<float>(static_cast<double>(co) * 0.5);
            grey_smoke(p);
            p.alpha = 130, p.step = -3, p.scale = e.f(constant::blast_ring_scale), p.kind = 12;
            e.emit(p);
        }
        e.end();
    }
}

// (effect, list) Eleven frames of one rising grey puff each.
void effect_update_smoke_puffs(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_emitters_detail;
    const Emitter e(rdram, ctx);
    Particle p;
    p.x = e.scatter(e.x(), 200, 100);
    p.y = e.y();
    p.z = e.scatter(e.z(), 200, 100);
    p.vy = e.f(constant::puffs_vy);
    grey_smoke(p);
    p.alpha = 130, p.step = -4, p.scale = e.f(constant::puffs_scale), p.kind = 4;
    e.emit(p);
    if (e.c >= 10) e.end();
}

// (effect, list) Sixteen frames of grey smoke at the player's model, with
// flames above it on frames 0, 2 and 4. Without a player object (or its
// model) nothing is emitted; the frames still run out.
void effect_update_player_smoke(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_emitters_detail;
    const Emitter e(rdram, ctx);
    // The player's model position, read again for every emission.
    const auto player_model = [&]() -> uint32_t {
        const uint32_t object = e.g.u32(kPlayerObject);
        return object == 0 ? 0 : e.g.u32(object + kObjectModel);
    };
    if (const uint32_t m = player_model(); m != 0) {
        const float px = e.g.f32(m + kModelPosition), py = e.g.f32(m + kModelPosition + 4);
        const float pz = e.g.f32(m + kModelPosition + 8);
        Particle p;
        p.x = e.scatter(px, 600, 300);
        p.y = py + 2.0f;
        p.z = e.scatter(pz, 600, 300);
        p.vy = e.f(constant::player_smoke_vy);
        grey_smoke(p);
        p.alpha = 130, p.step = -4;
        p.scale = e.random_scale(20, constant::player_smoke_divisor, constant::player_smoke_base);
        p.kind = 4;
        e.emit(p);
    }
    if (e.c < 5 && e.c % 2 == 0) {
        if (const uint32_t m = player_model(); m != 0) {
            const float px = e.g.f32(m + kModelPosition), py = e.g.f32(m + kModelPosition + 4);
            const float pz = e.g.f32(m + kModelPosition + 8);
            Particle p;
            p.x = e.scatter(px, 800, 400);
            const double up = static_cast<double>(e.r(1200) - 600) / 100.0;
            p.y = static_cast<float>(static_cast<double>(py) + up + 12.0);
            p.z = e.scatter(pz, 800, 400);
            colours(p, 255, 122, 0, 178, 20, 0);
            p.alpha = 100, p.step = -6, p.scale = e.f(constant::player_flame_scale), p.kind = 3;
            e.emit(p);
        }
    }
    if (e.c >= 15) e.end();
}

// (effect, list) Six frames of fire, with a big flame and a smoke column on
// frame 0.
void effect_update_blaze(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_emitters_detail;
    const Emitter e(rdram, ctx);
    {
        Particle p;
        p.x = e.scatter(e.x(), 1400, 700);
        p.y = e.scatter(e.y() + 7.0f, 1400, 700);
        p.z = e.scatter(e.z(), 1400, 700);
        colours(p, 255, 132, 0, 148, 20, 0);
        p.alpha = 100, p.step = -4, p.scale = e.f(constant::blaze_fire_scale), p.kind = 4;
        e.emit(p);
    }
    if (e.c == 0) {
        Particle flame;
        flame.x = e.x(), flame.y = e.y() + 10.0f, flame.z = e.z();
        colours(flame, 255, 132, 0, 148, 20, 0);
        flame.alpha = 240, flame.step = -4, flame.scale = e.f(constant::blaze_flame_scale), flame.kind = 3;
        e.emit(flame);
        Particle smoke;
        smoke.x = e.x(), smoke.y = e.y() + 15.0f, smoke.z = e.z();
        smoke.vy = e.f(constant::blaze_smoke_vy);
        grey_smoke(smoke);
        smoke.alpha = 200, smoke.step = -2, smoke.scale = 0.5f, smoke.kind = 2;
        e.emit(smoke);
    }
    if (e.c >= 5) e.end();
}

// (effect, list) Nine frames of two flames each; five smoke puffs on a circle
// on frame 2; an extra rising flame on even frames.
void effect_update_fire_burst(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_emitters_detail;
    const Emitter e(rdram, ctx);
    for (int i = 0; i < 2; i++) {
        Particle p = scattered_flame(e, 1600, 100.0);
        p.alpha = 180;
        p.scale = e.random_scale(20, constant::burst_flame_divisor, constant::burst_flame_base);
        e.emit(p);
    }
    if (e.c == 2) smoke_circle(e, 6.0, e.f(constant::burst_circle_vy), e.f(constant::burst_circle_scale));
    if (e.c % 2 == 0) {
        Particle p = scattered_flame(e, 1200, 100.0);
        p.vy = e.f(constant::burst_extra_vy);
        p.alpha = 180;
        p.scale = e.random_scale(40, constant::burst_extra_divisor, constant::burst_extra_base);
        e.emit(p);
    }
    if (e.c >= 8) e.end();
}

// (effect, list) Seven frames: 16 flying sparks on frame 0, one ember each
// frame.
void effect_update_spark_fountain(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_emitters_detail;
    const Emitter e(rdram, ctx);
    if (e.c == 0) {
        emit_sparks(e, 16, e.y(), 300, 100, e.f(constant::fountain_spark_accel), -18,
                    e.f(constant::fountain_spark_scale));
    }
    emit_ember(e, 300, 150, 150, -4, 80, constant::fountain_ember_divisor, constant::fountain_ember_base);
    if (e.c >= 6) e.end();
}

// (effect, list) Eleven frames: a flash and 32 flying sparks on frame 0, one
// widely scattered ember each frame.
void effect_update_spark_fountain_wide(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_emitters_detail;
    const Emitter e(rdram, ctx);
    if (e.c == 0) {
        Particle flash;
        flash.x = e.x(), flash.y = e.y() + 2.0f, flash.z = e.z();
        colours(flash, 255, 255, 0, 255, 128, 0);
        flash.alpha = 120, flash.step = -6, flash.scale = e.f(constant::wide_flash_scale), flash.kind = 4;
        e.emit(flash);
        emit_sparks(e, 32, e.y() + 2.0f, 340, 80, e.f(constant::wide_spark_accel), -12,
                    e.f(constant::wide_spark_scale));
    }
    emit_ember(e, 2000, 1000, 500, -6, 120, constant::wide_ember_divisor, constant::wide_ember_base);
    if (e.c >= 10) e.end();
}

// (effect, list) A black puff on frame 0, a grey puff on frame 1 and the end;
// on any other frame nothing.
void effect_update_puff_pair(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_emitters_detail;
    const Emitter e(rdram, ctx);
    if (e.c == 0) {
        Particle p = puff(e);
        p.alpha = 120, p.step = -6;
        p.scale = e.random_scale(40, constant::puff_black_divisor, constant::puff_black_base);
        p.kind = 1;
        e.emit(p);
    } else if (e.c == 1) {
        Particle p = puff(e);
        colours(p, 96, 96, 96, 96, 96, 96);
        p.alpha = 100, p.step = -6;
        p.scale = e.random_scale(40, constant::puff_grey_divisor, constant::puff_grey_base);
        p.kind = 5;
        e.emit(p);
        e.end();
    }
}

// (effect, list) The fire burst with ten times the spread and a circle of
// radius 60.
void effect_update_fire_burst_wide(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_emitters_detail;
    const Emitter e(rdram, ctx);
    for (int i = 0; i < 2; i++) {
        Particle p = scattered_flame(e, 1200, 10.0);
        p.alpha = 120;
        p.scale = e.random_scale(100, constant::wide_burst_flame_divisor, constant::wide_burst_flame_base);
        e.emit(p);
    }
    if (e.c == 2) smoke_circle(e, 60.0, e.f(constant::wide_burst_circle_vy), 1.0f);
    if (e.c % 2 == 0) {
        Particle p = scattered_flame(e, 1000, 10.0);
        p.vy = e.f(constant::wide_burst_extra_vy);
        p.alpha = 140;
        p.scale = static_cast<float>(static_cast<double>(e.r(20)) / 100.0 + 0.5);
        e.emit(p);
    }
    if (e.c >= 8) e.end();
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(effect_update_blast, 0x3A0),
    QV_FN(effect_update_smoke_puffs, 0x138),
    QV_FN(effect_update_player_smoke, 0x2C0),
    QV_FN(effect_update_blaze, 0x278),
    QV_FN(effect_update_fire_burst, 0x464),
    QV_FN(effect_update_spark_fountain, 0x2E0),
    QV_FN(effect_update_spark_fountain_wide, 0x370),
    QV_FN(effect_update_puff_pair, 0x2B8),
    QV_FN(effect_update_fire_burst_wide, 0x470))
// clang-format on

}  // namespace game::companion::effects
