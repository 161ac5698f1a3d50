// Sprite animators among the field effect kinds, second group: every frame
// they widen, stretch, spin or move the sprite their init function made, or
// ramp its colour down, and fade its alpha in and out; they end when the
// alpha has run out.
#include "effect_particles.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/companion.h"

namespace game::companion::effects {

namespace effect_sprite_fades_detail {

// Fields of the field effect process.
constexpr uint32_t kFlags = 0x30;  // word; 0x20 ends the effect
constexpr uint32_t kEffectY = 0x98, kEffectZ = 0x9C;
constexpr uint32_t kAngle = 0xA0;  // s16

// Fields of the sprite's slot record.
constexpr uint32_t kSlot = 0x30;  // word of the display object
constexpr uint32_t kPosY = 0x08, kPosZ = 0x0C;
constexpr uint32_t kRotation = 0x10;  // u16 first, second, third
constexpr uint32_t kScaleX = 0x18, kScaleY = 0x1C, kScaleZ = 0x20;
constexpr uint32_t kColour = 0x48;  // u8 R, G, B
constexpr uint32_t kAlpha = 0x4B;   // u8

constexpr uint32_t kEndFlag = 0x20;
constexpr uint32_t kAngleMask = 0x1FFF;

// The animators' constants (f64), by offset from effect_update_constants_b.
namespace fade {
constexpr uint32_t untinted_width = 0x78;
constexpr uint32_t spin_grow_x = 0x80, spin_grow_y = 0x88;
constexpr uint32_t cooling_growth = 0x90;
constexpr uint32_t cooling_green = 0x98, cooling_green_base = 0xA0, cooling_blue = 0xA8;
constexpr uint32_t cooling_red_late = 0xB0, cooling_green_late = 0xB8;
constexpr uint32_t swell_grow = 0xD8, swell_shrink = 0xE0;
constexpr uint32_t spin_widen_first = 0xE8, spin_widen_second = 0xF0;
constexpr uint32_t widen_fade_step = 0x148;
}  // namespace fade

// One call of an animator: the effect process and its sprite.
struct Animator {
    uint8_t* rdram;
    MipsContext* ctx;
    Guest g;
    uint32_t process;
    uint32_t slot;

    Animator(uint8_t* r, MipsContext* x)
        : rdram(r), ctx(x), g(r, x), process(g.a0()), slot(g.u32(g.u32(g.a1()) + kSlot)) {}

    // Reads the frame counter c and stores c + 1 (16-bit).
    uint32_t count() const { return effect_particles::count_frame(g, process); }
    double d(uint32_t offset) const { return g.f64(sym::companion::effect_update_constants_b + offset); }
    // field = field + step, widened to double and rounded back.
    float add(uint32_t field, double step) const {
        const auto v = static_cast<float>(static_cast<double>(g.f32(slot + field)) + step);
        g.wf32(slot + field, v);
        return v;
    }
    void spread_x(float x, bool to_y) const {
        if (to_y) g.wf32(slot + kScaleY, x);
        g.wf32(slot + kScaleZ, x);
    }
    void turn(uint32_t which, uint32_t step) const {
        const uint32_t a = slot + kRotation + 2 * which;
        g.w16(a, (g.u16(a) + step) & kAngleMask);
    }
    uint32_t alpha() const { return g.u8(slot + kAlpha); }
    void set_alpha(uint32_t a) const { g.w8(slot + kAlpha, a); }
    // alpha - n (8-bit); ends the effect when the new alpha is below n.
    void fade_out(uint32_t n) const {
        const uint32_t a = (alpha() - n) & 0xFF;
        set_alpha(a);
        if (a < n) end();
    }
    // In by m on frames 0 to 3, held on frame 4, out by n from frame 5.
    void in_out(uint32_t c, uint32_t m, uint32_t n) const {
        if (c < 4) {
            set_alpha(alpha() + m);
        } else if (c > 4) {
            fade_out(n);
        }
    }
    void end() const { game::call(rdram, ctx, sym::process_destroy, process); }
};

// k times the factor (plus the base), truncated toward zero; its low byte.
uint32_t ramp(double k, double factor, double base = 0.0) {
    return static_cast<uint32_t>(trunc_to_s32(k * factor + base)) & 0xFF;
}

}  // namespace effect_sprite_fades_detail

// Widens the sprite in x and z; in by 60, out by 32.
void effect_update_widening_flash_untinted(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_sprite_fades_detail;
    const Animator a(rdram, ctx);
    const uint32_t c = a.count();
    a.spread_x(a.add(kScaleX, a.d(fade::untinted_width)), false);
    a.in_out(c, 60, 32);
}

// Grows in x and y and turns about the first and third axes; in by 50, out
// by 24.
void effect_update_spin_grow(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_sprite_fades_detail;
    const Animator a(rdram, ctx);
    const uint32_t c = a.count();
    a.add(kScaleX, a.d(fade::spin_grow_x));
    a.add(kScaleY, a.d(fade::spin_grow_y));
    a.turn(0, 0x155);
    a.turn(2, 0x155);
    a.in_out(c, 50, 24);
}

// Grows evenly and fades by 16 from the start (never below 0) while its
// colour falls in two ramps of four frames; ends at alpha 0 or when the
// effect is told to end.
void effect_update_cooling_flash(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_sprite_fades_detail;
    const Animator a(rdram, ctx);
    const uint32_t c = a.count();
    const double growth = a.d(fade::cooling_growth);
    a.add(kScaleX, growth);
    a.add(kScaleY, growth);
    a.add(kScaleZ, growth);
    const uint32_t alpha = a.alpha() < 16 ? 0 : a.alpha() - 16;
    a.set_alpha(alpha);
    if (c < 4) {
        const auto k = static_cast<double>(4 - static_cast<int32_t>(c));
        a.g.w8(a.slot + kColour + 1, ramp(k, a.d(fade::cooling_green), a.d(fade::cooling_green_base)));
        a.g.w8(a.slot + kColour + 2, ramp(k, a.d(fade::cooling_blue)));
    } else if (c < 8) {
        const auto k = static_cast<double>(8 - static_cast<int32_t>(c));
        a.g.w8(a.slot + kColour, ramp(k, a.d(fade::cooling_red_late)));
        a.g.w8(a.slot + kColour + 1, ramp(k, a.d(fade::cooling_green_late)));
    }
    if ((a.g.u32(a.process + kFlags) & kEndFlag) != 0 || alpha == 0) a.end();
}

// Comes in from 14 units toward the effect's position along its angle; in by
// 60, out by 24.
void effect_update_converge(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_sprite_fades_detail;
    const Animator a(rdram, ctx);
    const uint32_t c = a.count();
    const auto r = static_cast<float>(14 - static_cast<int32_t>(c));
    const auto angle = static_cast<uint32_t>(static_cast<int32_t>(a.g.s16(a.process + kAngle)));
    const auto toward = [&](uint32_t base, uint32_t fn) {
        GuestCall call(rdram, ctx);
        const float product = r * call.a(0, angle).call(fn).f0();
        return static_cast<float>(static_cast<double>(a.g.f32(a.process + base)) + static_cast<double>(product) * 1.0);
    };
    a.g.wf32(a.slot + kPosY, toward(kEffectY, sym::angle_cos));
    a.g.wf32(a.slot + kPosZ, toward(kEffectZ, sym::angle_sin));
    a.in_out(c, 60, 24);
}

// Swells evenly for eight frames, then shrinks and fades by 6.
void effect_update_swell(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_sprite_fades_detail;
    const Animator a(rdram, ctx);
    const uint32_t c = a.count();
    if (c < 8) {
        a.spread_x(a.add(kScaleX, a.d(fade::swell_grow)), true);
    } else {
        a.spread_x(a.add(kScaleX, -a.d(fade::swell_shrink)), true);
        a.fade_out(6);
    }
}

// Widens (x by two steps, z by the first) and turns about the second axis;
// in by 55, out by 16.
void effect_update_spin_widen(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_sprite_fades_detail;
    const Animator a(rdram, ctx);
    const uint32_t c = a.count();
    a.spread_x(a.add(kScaleX, a.d(fade::spin_widen_first)), false);
    a.add(kScaleX, a.d(fade::spin_widen_second));
    a.turn(1, 0x555);
    a.in_out(c, 55, 16);
}

// Widens in x and z and fades by 16 from the start.
void effect_update_widen_fade(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_sprite_fades_detail;
    const Animator a(rdram, ctx);
    const double step = a.d(fade::widen_fade_step);
    a.add(kScaleX, step);
    a.add(kScaleZ, step);
    a.fade_out(16);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(effect_update_widening_flash_untinted, 0xB8),
    QV_FN(effect_update_spin_grow, 0xFC),
    QV_FN(effect_update_cooling_flash, 0x394),
    QV_FN(effect_update_converge, 0x148),
    QV_FN(effect_update_swell, 0xE4),
    QV_FN(effect_update_spin_widen, 0xF4),
    QV_FN(effect_update_widen_fade, 0x8C))
// clang-format on

}  // namespace game::companion::effects
