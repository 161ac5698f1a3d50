// Light fades: the colour and direction of one directional light, or the
// ambient colour, moved linearly from a start to an end value over a number of
// seconds of scene time. The caller starts the fade's named timer, then polls
// once per frame until the fade answers 1.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace light_fades_detail {

namespace ss = sym::scene_script;

constexpr uint32_t kTimerClass = 1, kAmbientKey = 22232;

// The fade's position t (elapsed time / duration); false when the duration has
// run out, and the timer is then stopped.
bool fade_position(uint8_t* rdram, MipsContext* ctx, uint32_t key, uint32_t duration_bits, uint32_t unit, float& t) {
    if (call(rdram, ctx, ss::scene_timer_elapsed_at_least, kTimerClass, key, duration_bits) != 0) {
        call(rdram, ctx, ss::scene_timer_stop, kTimerClass, key);
        return false;
    }
    GuestCall c(rdram, ctx);
    const uint64_t us = c.a(0, kTimerClass).a(1, key).call(ss::scene_timer_elapsed_us).v64();
    const double elapsed = c.a64(0, us).call(sym::u64_to_double).d0();
    const float seconds = static_cast<float>(elapsed / Guest(rdram, ctx).f64(unit));
    t = seconds / bits_f32(duration_bits);
    return true;
}

// scene_float_lerp(a, b, t) truncated toward zero to an integer.
uint32_t lerp_to_int(uint8_t* rdram, MipsContext* ctx, float a, float b, float t) {
    GuestCall c(rdram, ctx);
    const float v = c.f12(a).f14(b).a(2, f32_bits(t)).call(ss::scene_float_lerp).f0();
    return static_cast<uint32_t>(trunc_to_s32(v));
}

}  // namespace light_fades_detail

// a0 key: starts scene timer (1, key).
void scene_timer_start_class1(uint8_t* rdram, MipsContext* ctx) {
    using namespace light_fades_detail;
    call(rdram, ctx, ss::scene_timer_start, kTimerClass, Guest(rdram, ctx).a0());
}

// a0 light, a1 timer key, a2 duration (float bits), a3 and stack words 4 to 14:
// start colour, end colour, start direction, end direction (floats). v0 = 1 on
// the call on which the duration has run out (nothing is written then), else 0
// after writing the light's colour and direction reached.
void scene_lights_fade(uint8_t* rdram, MipsContext* ctx) {
    using namespace light_fades_detail;
    Guest g(rdram, ctx);
    const uint32_t light = g.a0(), key = g.a1(), duration = g.a2();
    float values[12];
    for (unsigned i = 0; i < 12; i++) values[i] = bits_f32(g.arg(3 + i));
    float t;
    if (!fade_position(rdram, ctx, key, duration, ss::scene_light_fade_unit, t)) {
        g.ret(1);
        return;
    }
    uint32_t colour[3], direction[3];
    for (unsigned i = 0; i < 3; i++) colour[i] = lerp_to_int(rdram, ctx, values[i], values[3 + i], t) & 0xFF;
    for (unsigned i = 0; i < 3; i++) {
        const int8_t d = static_cast<int8_t>(lerp_to_int(rdram, ctx, values[6 + i], values[9 + i], t));
        direction[i] = static_cast<uint32_t>(static_cast<int32_t>(d));
    }
    call(rdram, ctx, ss::scene_set_light_color, light, colour[0], colour[1], colour[2]);
    call(rdram, ctx, ss::scene_set_light_direction, light, direction[0], direction[1], direction[2]);
    g.ret(0);
}

// Starts the ambient fade's timer (1, 22232).
void scene_ambient_fade_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace light_fades_detail;
    call(rdram, ctx, ss::scene_timer_start, kTimerClass, kAmbientKey);
}

// f12 duration, f14 start r, a2/a3 start g/b (float bits), stack words 4 to 6
// end r, g, b. v0 = 1 on the call on which the duration has run out, else 0
// after writing the ambient colour reached.
void scene_ambient_fade(uint8_t* rdram, MipsContext* ctx) {
    using namespace light_fades_detail;
    Guest g(rdram, ctx);
    const float duration = g.f12();
    const float start[3] = {g.f14(), bits_f32(g.a2()), bits_f32(g.a3())};
    const float end[3] = {bits_f32(g.arg(4)), bits_f32(g.arg(5)), bits_f32(g.arg(6))};
    float t;
    if (!fade_position(rdram, ctx, kAmbientKey, f32_bits(duration), ss::scene_ambient_fade_unit, t)) {
        g.ret(1);
        return;
    }
    uint32_t colour[3];
    for (unsigned i = 0; i < 3; i++) colour[i] = lerp_to_int(rdram, ctx, start[i], end[i], t) & 0xFF;
    call(rdram, ctx, ss::scene_set_ambient_color, colour[0], colour[1], colour[2]);
    g.ret(0);
}

// f12 a, f14 b, a2 t (float bits): f0 = a + (b - a) * t.
void scene_float_lerp(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float a = g.f12(), b = g.f14(), t = bits_f32(g.a2());
    g.retf(a + (b - a) * t);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_timer_start_class1, 0x24),
    QV_FN(scene_lights_fade, 0x2BC),
    QV_FN(scene_ambient_fade_start, 0x24),
    QV_FN(scene_ambient_fade, 0x250),
    QV_FN(scene_float_lerp, 0x1C))
// clang-format on

}  // namespace game::scene_script
