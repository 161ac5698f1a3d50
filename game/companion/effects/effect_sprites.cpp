// Sprite animators among the field effect kinds: each holds the sprite its
// kind's init function made at the effect's position, tints it with the
// area's colours, stretches or spins it and fades it in and out; two of them
// wait for a story flag before they fade away.
#include "effect_particles.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/main.h"

namespace game::companion::effects {

namespace effect_sprites_detail {

using namespace effect_particles;

constexpr uint32_t kSlotRecord = 0x30;  // word of a display object

// Fields of a slot record.
constexpr uint32_t kSlotPosition = 0x04;     // f32 x, y, z
constexpr uint32_t kSlotSpin = 0x12;         // u16, the second rotation angle
constexpr uint32_t kSlotScale = 0x18;        // f32 x, y, z
constexpr uint32_t kSlotDisplayList = 0x30;  // word
constexpr uint32_t kSlotPrimColour = 0x48;   // R, G, B
constexpr uint32_t kSlotAlpha = 0x4B;        // u8
constexpr uint32_t kSlotEnvColour = 0x4C;    // R, G, B
// The list is issued again even when it is the one issued last.
constexpr uint32_t kReissueList = 0x40000000;

// The area's colours.
constexpr uint32_t kAreaPrimColour = sym::game_state + 0x204;  // R, G, B
constexpr uint32_t kAreaEnvColour = sym::game_state + 0x208;   // R, G, B

// Story flags that let the waiting sprites fade away.
constexpr uint32_t kColourCycleFlag = 315, kSparkOrbFlag = 305;
// Kind of the small effect the spark orb sheds.
constexpr uint32_t kShedKind = 5;

// One call of an animator: the effect process and its first object's sprite.
struct Sprite {
    uint8_t* rdram;
    MipsContext* ctx;
    Guest g;
    uint32_t process;
    uint32_t slot;

    Sprite(uint8_t* r, MipsContext* x)
        : rdram(r), ctx(x), g(r, x), process(g.a0()), slot(g.u32(g.u32(g.a1()) + kSlotRecord)) {}

    void follow() const {
        for (uint32_t i = 0; i < 12; i += 4) g.w32(slot + kSlotPosition + i, g.u32(process + kPosition + i));
    }
    void tint() const {
        for (uint32_t i = 0; i < 3; i++) {
            g.w8(slot + kSlotPrimColour + i, g.u8(kAreaPrimColour + i));
            g.w8(slot + kSlotEnvColour + i, g.u8(kAreaEnvColour + i));
        }
    }
    float scale(unsigned axis) const { return g.f32(slot + kSlotScale + 4 * axis); }
    void set_scale(unsigned axis, float v) const { g.wf32(slot + kSlotScale + 4 * axis, v); }
    // Scale of an axis plus a double constant, rounded to single precision.
    void grow(unsigned axis, double step) const {
        set_scale(axis, static_cast<float>(static_cast<double>(scale(axis)) + step));
    }
    uint32_t alpha() const { return g.u8(slot + kSlotAlpha); }
    // Adds to the alpha (modulo 256) and returns the new value.
    uint32_t add_alpha(int32_t step) const {
        const uint32_t a = (alpha() + static_cast<uint32_t>(step)) & 0xFF;
        g.w8(slot + kSlotAlpha, a);
        return a;
    }
    void set_alpha(uint32_t a) const { g.w8(slot + kSlotAlpha, a); }
    // Fades out by `step`; the effect ends once the new alpha is below it.
    void fade_out(uint32_t step) const {
        if (add_alpha(-static_cast<int32_t>(step)) < step) end();
    }
    bool flag(uint32_t n) const { return call(rdram, ctx, sym::event_flag_test, n) != 0; }
    void end() const { call(rdram, ctx, sym::process_destroy, process); }
    double d(uint32_t offset) const { return constant_f64(g, offset); }
};

// The two phases in effect_timer: in by 32 to full, then out by 10.
void flash_phases(const Sprite& s) {
    const uint32_t phase = s.g.u16(s.process + kTimer);
    if (phase == 0) {
        if (s.add_alpha(32) >= 0xE0) {
            s.set_alpha(0xFF);
            s.g.w16(s.process + kTimer, 1);
        }
    } else if (phase == 1) {
        s.fade_out(10);
    }
}

// 127 cos(angle) + 128 as a byte.
uint32_t cosine_byte(const Sprite& s, uint32_t angle) {
    const float c = cosine(s.rdram, s.ctx, angle & 0x1FFF);
    return static_cast<uint32_t>(trunc_to_s32(c * 127.0f + 128.0f)) & 0xFF;
}

}  // namespace effect_sprites_detail

// (effect, list) Follows the effect, stretches along z and fades out by 6.
void effect_update_fade_stretch(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_sprites_detail;
    const Sprite s(rdram, ctx);
    s.follow();
    s.grow(2, s.d(constant::stretch_step));
    s.fade_out(6);
}

// (effect, list) Tinted, follows the effect, fades in by 32 to full, then out
// by 10.
void effect_update_tint_flash(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_sprites_detail;
    const Sprite s(rdram, ctx);
    s.tint();
    s.follow();
    flash_phases(s);
}

// (effect, list) The environment colour cycles on three cosines; fades in by
// 8, holds, and fades out by 2 once story flag 315 is set.
void effect_update_color_cycle(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_sprites_detail;
    const Sprite s(rdram, ctx);
    const uint32_t c = count_frame(s.g, s.process);
    s.g.w8(s.slot + kSlotEnvColour, cosine_byte(s, 100 * c));
    s.g.w8(s.slot + kSlotEnvColour + 1, cosine_byte(s, 120 * c));
    s.g.w8(s.slot + kSlotEnvColour + 2, cosine_byte(s, 140 * c));
    const uint32_t phase = s.g.u8(s.process + kPhase);
    if (phase == 0) {
        if (s.add_alpha(8) >= 0xF8) {
            s.set_alpha(0xFF);
            s.g.w8(s.process + kPhase, 1);
        }
    } else if (phase == 1) {
        if (s.flag(kColourCycleFlag)) s.fade_out(2);
    }
}

// (effect, list) Rises ever slower; its height follows its vertical speed;
// fades in and out like the tinted flash, untinted.
void effect_update_streak(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_sprites_detail;
    const Sprite s(rdram, ctx);
    const float vy =
        static_cast<float>(s.d(constant::streak_slowing) * static_cast<double>(s.g.f32(s.process + kVelocityY)));
    s.g.wf32(s.process + kVelocityY, vy);
    s.follow();
    s.set_scale(1, static_cast<float>(static_cast<double>(vy) * s.d(constant::streak_height)));
    flash_phases(s);
}

// (effect, list) Tinted; sheds a small effect every 16 frames; grows, shrinks
// once and changes its display list; holds its alpha at 180 until story flag
// 305 is set, then fades out by 2.
void effect_update_spark_orb(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_sprites_detail;
    const Sprite s(rdram, ctx);
    const Guest& g = s.g;
    s.tint();
    const uint32_t t = g.u16(s.process + kTick);
    g.w16(s.process + kTick, t + 1);
    if (t % 16 == 0) {
        const uint32_t a = random_angle(rdram, ctx);
        const double sn = sine(rdram, ctx, a), co = cosine(rdram, ctx, a);
        const float x = g.f32(s.process + kPosition), y = g.f32(s.process + kPosition + 4);
        const float z = g.f32(s.process + kPosition + 8);
        GuestCall c(rdram, ctx);
        c.f12(static_cast<float>(static_cast<double>(x) + (sn + sn))).f14(y);
        c.a(2, f32_bits(static_cast<float>(static_cast<double>(z) + (co + co)))).a(3, 0);
        c.stackf(4, constant_f32(g, constant::orb_shed_vy)).stack(5, 0).stack(6, kShedKind);
        c.call(sym::companion::field_spawn_effect);
    }
    if (!s.flag(kSparkOrbFlag) && s.add_alpha(8) >= 0xAD) s.set_alpha(180);
    const uint32_t phase = g.u8(s.process + kPhase);
    if (phase == 0) {
        for (unsigned axis = 0; axis < 3; axis++) s.grow(axis, s.d(constant::orb_grow));
        const uint32_t timer = g.u16(s.process + kTimer);
        if (timer == 0) {
            g.w16(s.process + kTimer, 0xFFFF);
            g.w8(s.process + kPhase, 1);
        } else {
            g.w16(s.process + kTimer, timer - 1);
        }
    } else if (phase == 1) {
        for (unsigned axis = 0; axis < 3; axis++) s.grow(axis, -s.d(constant::orb_shrink));
        const uint32_t n = g.u16(s.process + kTimer);
        g.w16(s.process + kTimer, n + 1);
        if (n >= 4) {
            g.w8(s.process + kPhase, 2);
            g.w32(s.slot + kSlotDisplayList, sym::effect_pink_anim_dl | kReissueList);
        }
    } else if (phase == 2) {
        if (s.flag(kSparkOrbFlag)) s.fade_out(2);
    }
}

// (effect, list) A tinted column that narrows, grows taller and spins ever
// faster; in for 8 frames, out from frame 47.
void effect_update_whirl(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_sprites_detail;
    const Sprite s(rdram, ctx);
    const Guest& g = s.g;
    const uint32_t c = count_frame(g, s.process);
    const uint32_t n = c + 1;
    s.tint();
    s.set_scale(0, static_cast<float>(1.5 / (6.0 * static_cast<double>(n))));
    s.set_scale(2, s.scale(0));
    const int32_t square = static_cast<int32_t>(c * c);
    s.set_scale(1, static_cast<float>(static_cast<double>(square) * s.d(constant::whirl_height) +
                                      s.d(constant::whirl_height_base)));
    const uint32_t spin = g.u16(s.slot + kSlotSpin);
    const uint32_t turned = g.u8(s.process + kPhase) == 0 ? spin + 20 * n : spin - 20 * n;
    g.w16(s.slot + kSlotSpin, turned & 0x1FFF);
    if (n < 9) {
        s.add_alpha(16);
    } else if (n >= 47) {
        s.fade_out(4);
    }
}

// (effect, list) A tinted flash widening every frame: in by 60 for four
// frames, then out by 32.
void effect_update_widening_flash(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_sprites_detail;
    const Sprite s(rdram, ctx);
    const uint32_t c = count_frame(s.g, s.process);
    s.tint();
    s.grow(0, s.d(constant::widening_step));
    s.set_scale(2, s.scale(0));
    if (c < 4) {
        s.add_alpha(60);
    } else if (c > 4) {
        s.fade_out(32);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(effect_update_fade_stretch, 0xA0),
    QV_FN(effect_update_tint_flash, 0x144),
    QV_FN(effect_update_color_cycle, 0x380),
    QV_FN(effect_update_streak, 0x11C),
    QV_FN(effect_update_spark_orb, 0x32C),
    QV_FN(effect_update_whirl, 0x1D4),
    QV_FN(effect_update_widening_flash, 0x120))
// clang-format on

}  // namespace game::companion::effects
