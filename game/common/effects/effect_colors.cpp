// The effects' colour arithmetic: the byte interpolation, the colours written
// into the effect objects' slot records, the per-frame fade step, the ambient
// tint and the one-light lighting block the effect display lists read.
#include "effect_record.h"
#include "game/kit.h"
#include "sym/common.h"

namespace game::common {

using namespace effect;

namespace {

// The display object's slot record and its two colours.
constexpr uint32_t kObjectSlot = 0x30;
constexpr uint32_t kSlotColor1 = 0x48;
constexpr uint32_t kSlotColor2 = 0x4C;

// effect_lights: ambient and its copy, light and its copy, direction.
constexpr uint32_t kAmbient = 0;
constexpr uint32_t kAmbientCopy = 4;
constexpr uint32_t kLight = 8;
constexpr uint32_t kLightCopy = 12;
constexpr uint32_t kDirection = 16;
constexpr uint32_t kPads[] = {3, 7, 11, 15, 19};

constexpr uint8_t kGrey = 128;

struct Rgba {
    uint8_t c[4];
};

// The colour between the start and end RGBA at `start` and `start + 4` at t.
Rgba lerp_color(uint8_t* rdram, MipsContext* ctx, uint32_t effect, uint32_t start, uint32_t end, uint32_t t) {
    Guest g(rdram, ctx);
    Rgba out{};
    for (unsigned i = 0; i < 4; i++) {
        out.c[i] = static_cast<uint8_t>(
            call(rdram, ctx, sym::common::byte_lerp, g.u8(effect + start + i), g.u8(effect + end + i), t));
    }
    return out;
}

void put_color(const Guest& g, uint32_t at, const Rgba& c) {
    for (unsigned i = 0; i < 4; i++) g.w8(at + i, c.c[i]);
}

// Writes the colour to the slot records of the effect's listed objects,
// re-reading the object count on every pass.
void color_to_objects(uint8_t* rdram, MipsContext* ctx, uint32_t start, uint32_t end, uint32_t target) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    const uint32_t t = g.a2();
    const Rgba c = lerp_color(rdram, ctx, effect, start, end, t);
    for (uint32_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t object = g.u32(list + 4 * i);
        put_color(g, g.u32(object + kObjectSlot) + target, c);
    }
}

void color_to_slot(uint8_t* rdram, MipsContext* ctx, uint32_t start, uint32_t end, uint32_t target) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t slot = g.a1();
    const uint32_t t = g.a2();
    put_color(g, slot + target, lerp_color(rdram, ctx, effect, start, end, t));
}

// Writes an RGB triple (the low bytes of a0..a2) and its copy.
void put_rgb_twice(uint8_t* rdram, MipsContext* ctx, uint32_t at, uint32_t copy) {
    Guest g(rdram, ctx);
    const uint32_t rgb[3] = {g.a0(), g.a1(), g.a2()};
    for (unsigned i = 0; i < 3; i++) {
        g.w8(sym::common::effect_lights + at + i, rgb[i]);
        g.w8(sym::common::effect_lights + copy + i, rgb[i]);
    }
}

}  // namespace

// a + (b - a) * t in single precision, truncated toward zero; a negative or
// unrepresentable value gives 255, any other its low byte (so t above 1 can
// run past b and wrap).
void byte_lerp(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint8_t a = static_cast<uint8_t>(g.a0());
    const uint8_t b = static_cast<uint8_t>(g.a1());
    const float t = bits_f32(g.a2());
    const float product = static_cast<float>(static_cast<int32_t>(b) - static_cast<int32_t>(a)) * t;
    const float v = static_cast<float>(a) + product;
    const int32_t n = trunc_to_s32(v);
    g.ret(n < 0 || n == 0x7FFFFFFF ? 255u : static_cast<uint32_t>(n) & 0xFFu);
}

void effect_color1_to_slot(uint8_t* rdram, MipsContext* ctx) {
    color_to_slot(rdram, ctx, kColor1Start, kColor1End, kSlotColor1);
}

void effect_color2_to_slot(uint8_t* rdram, MipsContext* ctx) {
    color_to_slot(rdram, ctx, kColor2Start, kColor2End, kSlotColor2);
}

void effect_color1_to_objects(uint8_t* rdram, MipsContext* ctx) {
    color_to_objects(rdram, ctx, kColor1Start, kColor1End, kSlotColor1);
}

void effect_color2_to_objects(uint8_t* rdram, MipsContext* ctx) {
    color_to_objects(rdram, ctx, kColor2Start, kColor2End, kSlotColor2);
}

// One frame of the fade at t = (elapsed + 1) / (duration + 1), unclamped;
// elapsed itself is the handler's to count.
void effect_fade_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    const double elapsed = static_cast<double>(g.u16(effect + kElapsed));
    const double duration = static_cast<double>(g.u16(effect + kDuration));
    const uint32_t t = f32_bits(static_cast<float>((elapsed + 1.0) / (duration + 1.0)));
    call(rdram, ctx, sym::common::effect_color1_to_objects, effect, list, t);
    call(rdram, ctx, sym::common::effect_color2_to_objects, effect, list, t);
}

// The ambient light tinted from grey toward r, g, b by t (a3, a float's bits).
void effect_ambient_tint(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t rgb[3] = {g.a0() & 0xFF, g.a1() & 0xFF, g.a2() & 0xFF};
    const uint32_t t = g.a3();
    uint32_t tinted[3];
    for (unsigned i = 0; i < 3; i++) tinted[i] = call(rdram, ctx, sym::common::byte_lerp, kGrey, rgb[i], t);
    call(rdram, ctx, sym::common::effect_light_set_ambient, tinted[0], tinted[1], tinted[2]);
}

// The ambient tint by an alpha byte: t = alpha / 256.
void effect_ambient_tint_alpha(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t r = g.a0() & 0xFF, gr = g.a1() & 0xFF, b = g.a2() & 0xFF;
    const float alpha = static_cast<float>(g.a3() & 0xFF);
    const float t = static_cast<float>(static_cast<double>(alpha) * (1.0 / 256.0));
    call(rdram, ctx, sym::common::effect_ambient_tint, r, gr, b, f32_bits(t));
}

void effect_light_set_ambient(uint8_t* rdram, MipsContext* ctx) { put_rgb_twice(rdram, ctx, kAmbient, kAmbientCopy); }

void effect_light_set_color(uint8_t* rdram, MipsContext* ctx) { put_rgb_twice(rdram, ctx, kLight, kLightCopy); }

void effect_light_set_direction(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t xyz[3] = {g.a0(), g.a1(), g.a2()};
    for (unsigned i = 0; i < 3; i++) g.w8(sym::common::effect_lights + kDirection + i, xyz[i]);
}

// Ambient r, g, b in a0..a2; light r in a3, g and b on the stack; direction
// x, y, z on the stack. The pad bytes are cleared.
void effect_lights_set(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t w[9];
    for (unsigned i = 0; i < 9; i++) w[i] = g.arg(i);
    call(rdram, ctx, sym::common::effect_light_set_ambient, w[0], w[1], w[2]);
    call(rdram, ctx, sym::common::effect_light_set_color, w[3], w[4], w[5]);
    call(rdram, ctx, sym::common::effect_light_set_direction, w[6], w[7], w[8]);
    for (uint32_t pad : kPads) g.w8(sym::common::effect_lights + pad, 0);
}

// Grey ambient, a cyan light from straight above.
void effect_lights_reset(uint8_t* rdram, MipsContext* ctx) {
    GuestCall c(rdram, ctx);
    c.a(0, kGrey).a(1, kGrey).a(2, kGrey).a(3, 0);
    c.stack(4, 255).stack(5, 255).stack(6, 0).stack(7, static_cast<uint32_t>(-127)).stack(8, 0);
    c.call(sym::common::effect_lights_set);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(effect_light_set_ambient, 0x30),
    QV_FN(effect_light_set_color, 0x30),
    QV_FN(effect_light_set_direction, 0x30),
    QV_FN(effect_lights_set, 0x70),
    QV_FN(effect_lights_reset, 0x4C),
    QV_FN(byte_lerp, 0xE0),
    QV_FN(effect_color1_to_slot, 0x88),
    QV_FN(effect_color1_to_objects, 0xC0),
    QV_FN(effect_color2_to_slot, 0x88),
    QV_FN(effect_color2_to_objects, 0xC8),
    QV_FN(effect_fade_step, 0xAC),
    QV_FN(effect_ambient_tint, 0x70),
    QV_FN(effect_ambient_tint_alpha, 0x78))
// clang-format on

}  // namespace game::common
