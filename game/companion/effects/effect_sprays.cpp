// Sprays among the field effect kinds: falling sparks, teal and orange fire,
// a yellow flame, embers, a grey ring and a red spray. Each frame they scatter
// particles around the effect's position, some start further field effects,
// and they end after their last frame; two of them also fade or grow the
// sprites their init functions made.
#include "effect_particles.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/main.h"

namespace game::companion::effects {

namespace effect_sprays_detail {

using namespace effect_particles;

// The constants of the sprays and of the later sprite animators, by offset
// from effect_update_constants_b (f32 unless marked f64).
namespace spray {
constexpr uint32_t green_spark_scale = 0x00, green_spark_accel = 0x04;
constexpr uint32_t green_glow_divisor = 0x08, green_glow_base = 0x10;  // f64
constexpr uint32_t green_wide_flash_scale = 0x18, green_wide_spark_scale = 0x1C, green_wide_spark_accel = 0x20;
constexpr uint32_t green_wide_glow_divisor = 0x28, green_wide_glow_base = 0x30;                                 // f64
constexpr uint32_t teal_divisor = 0x38, teal_base = 0x40, teal_orange_divisor = 0x48, teal_orange_base = 0x50;  // f64
constexpr uint32_t teal_wide_divisor = 0x58, teal_wide_base = 0x60;                                             // f64
constexpr uint32_t teal_wide_orange_divisor = 0x68, teal_wide_orange_base = 0x70;                               // f64
constexpr uint32_t yellow_glow_scale = 0xC0;
constexpr uint32_t yellow_flame_divisor = 0xC8, yellow_flame_base = 0xD0;  // f64
constexpr uint32_t violet_spark_scale = 0xF8, violet_spark_accel = 0xFC;
constexpr uint32_t violet_grow_first = 0x100, violet_grow_second = 0x108;  // f64
constexpr uint32_t embers_divisor = 0x110, embers_base = 0x118;            // f64
constexpr uint32_t embers_rising_vy = 0x120;
constexpr uint32_t embers_rising_divisor = 0x128, embers_rising_base = 0x130;  // f64
constexpr uint32_t ring_scale = 0x138, ring_puff_accel = 0x13C, ring_puff_scale = 0x140;
constexpr uint32_t red_spark_scale = 0x150, red_spark_accel = 0x154, red_flash_scale = 0x158;
}  // namespace spray

// Fields of a sprite's slot record.
constexpr uint32_t kSlot = 0x30;   // word of the display object
constexpr uint32_t kScale = 0x18;  // f32 x, y, z
constexpr uint32_t kAlpha = 0x4B;  // u8

// Kinds of the field effects the sprays start.
constexpr uint32_t kTealSparkKind = 21, kTealFlashKind = 20;
constexpr uint32_t kYellowFirstKind = 26, kYellowSecondKind = 27;
constexpr uint32_t kStreamKind = 24;

// The grey ring: 13 particles, 682 angle units apart.
constexpr uint32_t kRingStep = 682, kRingCount = 13;

// One call of a spray: the effect process, its centre and its frame number.
struct Spray {
    uint8_t* rdram;
    MipsContext* ctx;
    Guest g;
    uint32_t process;
    uint32_t c;  // the frame number of this call

    Spray(uint8_t* r, MipsContext* x) : rdram(r), ctx(x), g(r, x), process(g.a0()), c(count_frame(g, process)) {}

    float x() const { return g.f32(process + kPosition); }
    float y() const { return g.f32(process + kPosition + 4); }
    float z() const { return g.f32(process + kPosition + 8); }
    float f(uint32_t offset) const { return g.f32(sym::companion::effect_update_constants_b + offset); }
    double d(uint32_t offset) const { return g.f64(sym::companion::effect_update_constants_b + offset); }
    uint32_t r(uint32_t n) const { return static_cast<uint32_t>(draw(rdram, ctx, n)); }
    float scatter(float base, uint32_t n, int32_t centre) const {
        return effect_particles::scatter(rdram, ctx, base, n, centre, 100.0);
    }
    // The centre scattered by (r(n) - n / 2) / 100 on all three axes.
    void scatter_around(Particle& p, uint32_t n) const {
        const auto h = static_cast<int32_t>(n / 2);
        p.x = scatter(x(), n, h);
        p.y = scatter(y(), n, h);
        p.z = scatter(z(), n, h);
    }
    void at_centre(Particle& p) const { p.x = x(), p.y = y(), p.z = z(); }
    float random_scale(uint32_t n, uint32_t divisor, uint32_t base) const {
        return effect_particles::random_scale(rdram, ctx, n, d(divisor), d(base));
    }
    void emit(const Particle& p) const { effect_particles::emit(rdram, ctx, p); }
    // A field effect of the kind at the centre, with the given x velocity.
    void start(uint32_t kind, float vx = 0.0f) const {
        GuestCall call(rdram, ctx);
        call.f12(x()).f14(y()).a(2, f32_bits(z())).a(3, f32_bits(vx));
        call.stackf(4, 0.0f).stackf(5, 0.0f).stack(6, kind);
        call.call(sym::companion::field_spawn_effect);
    }
    void end() const { game::call(rdram, ctx, sym::process_destroy, process); }
};

void colours(Particle& p, uint32_t r, uint32_t g, uint32_t b, uint32_t er, uint32_t eg, uint32_t eb) {
    p.prim[0] = r, p.prim[1] = g, p.prim[2] = b;
    p.env[0] = er, p.env[1] = eg, p.env[2] = eb;
}

void look(Particle& p, uint32_t alpha, int32_t step, float scale, uint32_t kind) {
    p.alpha = alpha, p.step = step, p.scale = scale, p.kind = kind;
}

// A falling spark out of the centre: velocity (r(n) - n/2, r(n) - lift,
// -(r(n) - n/2)) / 100.
Particle falling_spark(const Spray& s, uint32_t n, int32_t lift, float accel) {
    Particle p;
    s.at_centre(p);
    const auto h = static_cast<int32_t>(n / 2);
    p.vx = spread(s.rdram, s.ctx, n, h);
    p.vy = spread(s.rdram, s.ctx, n, lift);
    p.vz = spread_back(s.rdram, s.ctx, n, -h);
    p.accel = accel;
    return p;
}

// Pairs of falling sparks: a white one with a teal glow, then a green one.
void spark_pairs(const Spray& s, int pairs, uint32_t n, int32_t lift, uint32_t scale, uint32_t accel) {
    for (int i = 0; i < pairs; i++) {
        Particle white = falling_spark(s, n, lift, s.f(accel));
        colours(white, 255, 255, 255, 20, 255, 118);
        look(white, 220, -14, s.f(scale), 21);
        s.emit(white);
        Particle green = falling_spark(s, n, lift, s.f(accel));
        colours(green, 0, 255, 0, 0, 64, 0);
        look(green, 220, -14, s.f(scale), 21);
        s.emit(green);
    }
}

// A teal glow scattered by (r(n) - n/2) / 100 with a scale r(m)/D + B.
void teal_glow(const Spray& s, uint32_t n, uint32_t m, uint32_t divisor, uint32_t base) {
    Particle p;
    s.scatter_around(p, n);
    colours(p, 255, 255, 255, 20, 255, 118);
    look(p, 120, -4, s.random_scale(m, divisor, base), 0);
    s.emit(p);
}

// The teal fires: a teal particle every frame, an orange one on even frames,
// field effects of kind 21 every fourth frame and of kind 20 on frame 0.
void teal_fire(const Spray& s, uint32_t n, uint32_t teal_n, uint32_t teal_divisor, uint32_t teal_base,
               uint32_t orange_n, uint32_t orange_divisor, uint32_t orange_base) {
    Particle teal;
    s.scatter_around(teal, n);
    const uint32_t red = 20 + s.r(60);
    const uint32_t green = 215 + s.r(40);
    const uint32_t blue = 118 + s.r(40);
    colours(teal, 255, 255, 255, red, green, blue);
    look(teal, 160, -4, s.random_scale(teal_n, teal_divisor, teal_base), 16);
    s.emit(teal);
    if (s.c % 2 == 0) {
        Particle orange;
        s.scatter_around(orange, n);
        const uint32_t prim_green = 142 + s.r(40);
        colours(orange, 255, prim_green, 0, 148, s.r(40), 0);
        look(orange, 120, -4, s.random_scale(orange_n, orange_divisor, orange_base), 5);
        s.emit(orange);
    }
    if (s.c % 4 == 0) s.start(kTealSparkKind);
    if (s.c == 0) s.start(kTealFlashKind);
    if (s.c == 10) s.end();
}

// An orange ember: a random green in both colours.
void ember(const Spray& s, uint32_t n, float vy, uint32_t m, uint32_t divisor, uint32_t base) {
    Particle p;
    s.scatter_around(p, n);
    p.vy = vy;
    const uint32_t green = 142 + s.r(40);
    colours(p, 255, green, 0, 148, s.r(40), 0);
    look(p, 180, -4, s.random_scale(m, divisor, base), 13);
    s.emit(p);
}

uint32_t sprite(const Guest& g, uint32_t list, uint32_t index) { return g.u32(g.u32(list + 4 * index) + kSlot); }

// Adds the step to the sprite's scale x and gives y and z the new value.
void grow_evenly(const Guest& g, uint32_t slot, double step) {
    const auto x = static_cast<float>(static_cast<double>(g.f32(slot + kScale)) + step);
    g.wf32(slot + kScale, x);
    g.wf32(slot + kScale + 8, x);
    g.wf32(slot + kScale + 4, x);
}

}  // namespace effect_sprays_detail

// Three pairs of falling sparks on frame 0, a teal glow on even frames; ends
// on frame 10.
void effect_update_green_spray(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_sprays_detail;
    const Spray s(rdram, ctx);
    if (s.c == 0) spark_pairs(s, 3, 200, 50, spray::green_spark_scale, spray::green_spark_accel);
    if (s.c % 2 == 0) teal_glow(s, 400, 20, spray::green_glow_divisor, spray::green_glow_base);
    if (s.c == 10) s.end();
}

// A flash and four pairs of wider falling sparks on frame 0, a widely
// scattered teal glow every frame; ends on frame 10.
void effect_update_green_spray_wide(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_sprays_detail;
    const Spray s(rdram, ctx);
    if (s.c == 0) {
        Particle flash;
        s.at_centre(flash);
        colours(flash, 255, 255, 255, 255, 154, 0);
        look(flash, 180, -4, s.f(spray::green_wide_flash_scale), 5);
        s.emit(flash);
        spark_pairs(s, 4, 400, 150, spray::green_wide_spark_scale, spray::green_wide_spark_accel);
    }
    teal_glow(s, 1000, 60, spray::green_wide_glow_divisor, spray::green_wide_glow_base);
    if (s.c == 10) s.end();
}

void effect_update_teal_fire(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_sprays_detail;
    const Spray s(rdram, ctx);
    teal_fire(s, 1000, 40, spray::teal_divisor, spray::teal_base, 20, spray::teal_orange_divisor,
              spray::teal_orange_base);
}

void effect_update_teal_fire_wide(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_sprays_detail;
    const Spray s(rdram, ctx);
    teal_fire(s, 1400, 60, spray::teal_wide_divisor, spray::teal_wide_base, 40, spray::teal_wide_orange_divisor,
              spray::teal_wide_orange_base);
}

// Field effects of kinds 26 and 27 and a yellow glow on frame 0, a flame on
// even frames; ends from frame 8 on.
void effect_update_yellow_flame(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_sprays_detail;
    const Spray s(rdram, ctx);
    if (s.c == 0) {
        s.start(kYellowFirstKind);
        s.start(kYellowSecondKind);
        Particle glow;
        glow.x = s.x(), glow.y = s.y() + 4.0f, glow.z = s.z();
        colours(glow, 255, 243, 34, 255, 102, 0);
        look(glow, 240, -4, s.f(spray::yellow_glow_scale), 6);
        s.emit(glow);
    }
    if (s.c % 2 == 0) {
        Particle flame;
        flame.x = s.scatter(s.x(), 1600, 800);
        flame.y = s.scatter(s.y() + 3.0f, 600, 0);
        flame.z = s.scatter(s.z(), 1600, 800);
        const uint32_t green = 200 + s.r(40);
        colours(flame, 255, green, 30, 255, 60 + s.r(40), 0);
        look(flame, 120, -4, s.random_scale(20, spray::yellow_flame_divisor, spray::yellow_flame_base), 13);
        s.emit(flame);
    }
    if (s.c >= 8) s.end();
}

// One field effect of kind 24 a frame, whose x velocity is a random angle,
// while the sprite fades in; ends from frame 60 on.
void effect_update_angle_stream(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_sprays_detail;
    const Spray s(rdram, ctx);
    const uint32_t angle = s.r(0x2000);
    s.start(kStreamKind, static_cast<float>(angle));
    const uint32_t slot = sprite(s.g, s.g.a1(), 0);
    const uint32_t alpha = s.g.u8(slot + kAlpha);
    if (alpha < 240) s.g.w8(slot + kAlpha, alpha + 4);
    if (s.c >= 60) s.end();
}

// Sixteen violet sparks on frame 0; every frame the two sprites grow and
// fade by 16, and the effect ends once they are faded.
void effect_update_violet_burst(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_sprays_detail;
    const Spray s(rdram, ctx);
    if (s.c == 0) {
        for (int i = 0; i < 16; i++) {
            Particle p;
            s.at_centre(p);
            p.vx = static_cast<float>(-(static_cast<double>(s.r(200)) / 100.0) - 5.0);
            p.vy = spread(rdram, ctx, 600, 250);
            p.vz = spread(rdram, ctx, 600, 300);
            p.accel = s.f(spray::violet_spark_accel);
            colours(p, 255, 255, 255, 100, 0, 255);
            look(p, 240, -12, s.f(spray::violet_spark_scale), 21);
            s.emit(p);
        }
    }
    const uint32_t first = sprite(s.g, s.g.a1(), 0), second = sprite(s.g, s.g.a1(), 1);
    grow_evenly(s.g, first, s.d(spray::violet_grow_first));
    grow_evenly(s.g, second, s.d(spray::violet_grow_second));
    const uint32_t alpha = (s.g.u8(first + kAlpha) - 16) & 0xFF;
    s.g.w8(first + kAlpha, alpha);
    s.g.w8(second + kAlpha, alpha);
    if (alpha < 17) s.end();
}

// Orange embers on even frames and rising ones every fourth frame; ends from
// frame 5 on.
void effect_update_embers(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_sprays_detail;
    const Spray s(rdram, ctx);
    if (s.c % 2 == 0) ember(s, 1000, 0.0f, 20, spray::embers_divisor, spray::embers_base);
    if (s.c % 4 == 0)
        ember(s, 800, s.f(spray::embers_rising_vy), 40, spray::embers_rising_divisor, spray::embers_rising_base);
    if (s.c >= 5) s.end();
}

// A ring of 13 grey particles on frame 0, a grey puff from frame 4 on, after
// which the effect ends.
void effect_update_grey_ring(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_sprays_detail;
    const Spray s(rdram, ctx);
    if (s.c == 0) {
        for (uint32_t k = 0; k < kRingCount; k++) {
            const uint32_t angle = kRingStep * k;
            const float sn = sine(rdram, ctx, angle), co = cosine(rdram, ctx, angle);
            Particle p;
            p.x = s.x(), p.y = s.y() + 3.0f, p.z = s.z();
            p.vx = static_cast<float>(static_cast<double>(sn) * 0.5);
            p.vz = static_cast<float>(static_cast<double>(co) * 0.5);
            colours(p, 255, 255, 255, 128, 128, 128);
            look(p, 120, -4, s.f(spray::ring_scale), 12);
            s.emit(p);
        }
    }
    if (s.c >= 4) {
        Particle puff;
        puff.x = s.x(), puff.y = s.y() + 3.0f, puff.z = s.z();
        puff.accel = s.f(spray::ring_puff_accel);
        colours(puff, 255, 255, 255, 128, 128, 128);
        look(puff, 100, -4, s.f(spray::ring_puff_scale), 12);
        s.emit(puff);
        s.end();
    }
}

// Eight red sparks and a red flash on frame 0, after which the effect ends;
// on any other frame it only counts.
void effect_update_red_spray(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_sprays_detail;
    const Spray s(rdram, ctx);
    if (s.c != 0) return;
    for (int i = 0; i < 8; i++) {
        Particle p = falling_spark(s, 200, 50, s.f(spray::red_spark_accel));
        colours(p, 255, 255, 255, 255, 0, 0);
        look(p, 220, -14, s.f(spray::red_spark_scale), 21);
        s.emit(p);
    }
    Particle flash;
    s.at_centre(flash);
    colours(flash, 255, 255, 255, 255, 0, 0);
    look(flash, 120, -4, s.f(spray::red_flash_scale), 0);
    s.emit(flash);
    s.end();
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(effect_update_green_spray, 0x394),
    QV_FN(effect_update_green_spray_wide, 0x3F0),
    QV_FN(effect_update_teal_fire, 0x38C),
    QV_FN(effect_update_teal_fire_wide, 0x38C),
    QV_FN(effect_update_yellow_flame, 0x2A4),
    QV_FN(effect_update_angle_stream, 0xA8),
    QV_FN(effect_update_violet_burst, 0x250),
    QV_FN(effect_update_embers, 0x32C),
    QV_FN(effect_update_grey_ring, 0x208),
    QV_FN(effect_update_red_spray, 0x1E0))
// clang-format on

}  // namespace game::companion::effects
