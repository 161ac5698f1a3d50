// The versus set-up screen's short-lived decorations: sparkles rising from a
// fighter preview with cycling colours, a flickering pair rising with random
// colours, and four coloured lights that sweep past the fighter models, light
// them by their distance and fade out.
#include "versus_block.h"

namespace game::title::versus::effects {

namespace {

// Process fields.
constexpr uint32_t kFirstObject = 0x24;
constexpr uint32_t kLightIndex = 0x90, kLightSpeed = 0x91;  // u8
constexpr uint32_t kAngles = 0x94;                          // three s16: sparkle phases, light base colour
constexpr uint32_t kIntensity = 0x9C;                       // float
// Slot record fields.
constexpr uint32_t kHeight = 0x08;  // float
constexpr uint32_t kColour = 0x48;  // three bytes
// The game's light record: colour bytes +0..+2, direction bytes +8..+10.
constexpr uint32_t kLightDirection = 8;

constexpr float kSparkleTop = 30.0f, kFlickerTop = 60.0f;
constexpr float kLitDistance = 140.0f, kAimLength = 125.0f;
constexpr uint32_t kRandomColours = 256;

uint32_t light_record(const Guest& g, uint32_t i, uint32_t which) {
    return g.u32(sym::title::versus_light_records + 8 * i + 4 * which);
}

// The base colour scaled by the light's factor into both light records.
void light_colour(const Guest& g, uint32_t process, float k) {
    const uint32_t i = g.u8(process + kLightIndex);
    for (uint32_t ch = 0; ch < 3; ch++) {
        const int32_t v = cvt_w(static_cast<float>(g.s16(process + kAngles + 2 * ch)) * k);
        const uint32_t byte = v < 0 ? 255u : static_cast<uint32_t>(v) & 0xFF;
        g.w8(light_record(g, i, 0) + ch, byte);
        g.w8(light_record(g, i, 1) + ch, byte);
    }
}

}  // namespace

// (position, direction, speed float in a2) position += direction x speed.
void versus_vec3_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t position = g.a0(), direction = g.a1(), speed = g.a2();
    GuestFrame frame(ctx, 12);
    const uint32_t step = frame.addr();
    copy_words(g, step, direction, 3);
    call(rdram, ctx, sym::vec3_scale, step, speed);
    call(rdram, ctx, sym::vec3_add, position, step, position);
}

// (from, to, light record) Points the light's direction bytes from the lit
// point towards the light: (to - from) at length 125, integer parts.
void versus_light_aim(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t from = g.a0(), to = g.a1(), light = g.a2();
    GuestFrame frame(ctx, 12);
    const uint32_t d = frame.addr();
    for (uint32_t i = 0; i < 3; i++) g.wf32(d + 4 * i, g.f32(to + 4 * i) - g.f32(from + 4 * i));
    call(rdram, ctx, sym::vec3_set_length, d, f32_bits(kAimLength));
    for (uint32_t i = 0; i < 3; i++)
        g.w8(light + kLightDirection + i, static_cast<uint32_t>(trunc_to_s32(g.f32(d + 4 * i))));
}

// (process, object list) A sparkle rises while its colour cycles; it ends
// above height 30.
void versus_sparkle_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t slot = g.u32(g.u32(process + kFirstObject) + kSlot);
    const float height =
        static_cast<float>(static_cast<double>(g.f32(slot + kHeight)) + g.D(sym::title::versus_sparkle_rise));
    g.wf32(slot + kHeight, height);
    const uint32_t steps[] = {100, 150, 200};
    for (uint32_t i = 0; i < 3; i++) g.w16(process + kAngles + 2 * i, g.u16(process + kAngles + 2 * i) + steps[i]);
    for (uint32_t i = 0; i < 3; i++) {
        GuestCall c(rdram, ctx);
        const float s = c.a(0, g.u16(process + kAngles + 2 * i)).call(sym::angle_sin).f0();
        g.w8(slot + kColour + i, static_cast<uint32_t>(cvt_w(255.0f * (1.0f + s) * 0.5f)));
    }
    if (height > kSparkleTop) call(rdram, ctx, sym::process_destroy, process);
}

// (process, object list) A flicker pair rises; its second object takes random
// colours; it ends above height 60.
void versus_flicker_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    const uint32_t a = g.u32(g.u32(objects) + kSlot), b = g.u32(g.u32(objects + 4) + kSlot);
    for (uint32_t i = 0; i < 3; i++) g.w8(b + kColour + i, call(rdram, ctx, sym::random_below, kRandomColours));
    const float rise = g.F(sym::title::versus_flicker_rise);
    g.wf32(a + kHeight, g.f32(a + kHeight) + rise);
    g.wf32(b + kHeight, g.f32(b + kHeight) + rise);
    if (g.f32(a + kHeight) > kFlickerTop) call(rdram, ctx, sym::process_destroy, process);
}

// (process, object list) A light moves on, aims both its records at the lit
// point (the second mirrored in x) and lights it by its distance; once far
// enough it starts to fade.
void versus_light_sweep(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t i = g.u8(process + kLightIndex);
    const uint32_t position = sym::title::two_player_light_points + 12 * i;
    const float speed = static_cast<float>(g.u8(process + kLightSpeed));
    call(rdram, ctx, sym::title::versus_vec3_step, position, sym::title::two_player_light_steps + 12 * i,
         f32_bits(speed));

    const uint32_t l1 = light_record(g, i, 0), l2 = light_record(g, i, 1);
    call(rdram, ctx, sym::title::versus_light_aim, sym::title::two_player_preview_point, position, l1);
    g.w8(l2 + kLightDirection, static_cast<uint32_t>(-g.s8(l1 + kLightDirection)));
    g.w8(l2 + kLightDirection + 1, g.u8(l1 + kLightDirection + 1));
    g.w8(l2 + kLightDirection + 2, g.u8(l1 + kLightDirection + 2));

    GuestCall c(rdram, ctx);
    const float distance =
        c.a(0, sym::title::two_player_preview_point).a(1, position).call(sym::vec3_distance_between).f0();
    const float k = kLitDistance / distance;
    g.wf32(process + kIntensity, k);
    light_colour(g, process, k);
    if (static_cast<double>(k) < g.D(sym::title::versus_light_fade_threshold))
        go(rdram, ctx, process, sym::title::versus_light_fade);
}

// (process, object list) A light dims step by step; below 0 it frees its slot
// and ends.
void versus_light_fade(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    float k = g.f32(process + kIntensity);
    light_colour(g, process, k);
    k = static_cast<float>(static_cast<double>(k) - g.D(sym::title::versus_light_fade_step));
    g.wf32(process + kIntensity, k);
    if (k < 0.0f) {
        g.w8(sym::title::two_player_light_flags + g.u8(process + kLightIndex), 0);
        call(rdram, ctx, sym::process_destroy, process);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(versus_vec3_step, 0x58),
    QV_FN(versus_light_aim, 0x9C),
    QV_FN(versus_sparkle_update, 0x300),
    QV_FN(versus_flicker_update, 0xB8),
    QV_FN(versus_light_sweep, 0x350),
    QV_FN(versus_light_fade, 0x298))
// clang-format on

}  // namespace game::title::versus::effects
