// The diamond gauge: a flat model object cut back quadrant by quadrant as its
// level falls, coloured by level, with the alarm sound of a low level in a
// battle, and the eased values that the gauges show.
#include "boot/process/display_object.h"
#include "game/kit.h"
#include "sym/main.h"
#include "ui_object.h"

namespace game::main::gauge {

namespace {

using namespace ui;

inline constexpr uint32_t kGaugeModelId = 521;
inline constexpr uint32_t kVariantSmall = 11, kVariantLarge = 24;
inline constexpr uint32_t kBlockSize = 0x40;
inline constexpr uint32_t kSegmented = 0x40000000;  // bit 30 of a display word

inline constexpr uint32_t kSoundAlarmStart = 1404, kSoundAlarmStop = 1608;
inline constexpr uint32_t kGameMode = 0x2C;  // u16 of the game state
inline constexpr uint32_t kBattleModeA = 4, kBattleModeB = 5;

inline constexpr int32_t kLevelHigh = 0x800, kLevelMiddle = 0x400, kQuadrant = 0x800, kWhole = 0x2000;
inline constexpr uint32_t kColorHigh = 28, kColorMiddle = 5, kColorLow = 3;
inline constexpr float kRadius = 42.0f;

// Vertex fields written by the fill.
inline constexpr uint32_t kVertexX = 0, kVertexY = 2, kVertexS = 8, kVertexT = 0x0A;

void play(uint8_t* rdram, MipsContext* ctx, uint32_t sound) { call(rdram, ctx, sym::func_80020744_21344, sound); }

}  // namespace

// (process, unused, counter address, x as float bits; stack: y as float bits,
// variant 11 or 24) -> 0 created, 1 not. Creates the gauge model object and
// gives it its draw word and its blue colours.
void gauge_object_create(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), counter = g.a2(), x = g.a3(), y = g.arg(4);
    const int32_t variant = static_cast<int8_t>(g.arg(5));
    GuestFrame f(ctx, 16 + kBlockSize);
    const uint32_t descriptor = f.addr(), block = f.addr(16);
    for (uint32_t i = 0; i < 16 + kBlockSize; i += 4) g.w32(descriptor + i, 0);
    g.w32(descriptor + 0x04, boot::draw_priority(0x900));
    g.w16(descriptor + 0x08, 0x400);
    g.w16(descriptor + 0x0A, kTypeModel);
    g.w32(descriptor + 0x0C, block);
    g.w32(block + 0x00, x);
    g.w32(block + 0x04, y);
    g.wf32(block + 0x08, 0.0f);
    g.w16(block + 0x0C, 0x1000);
    g.w16(block + 0x0E, 0);
    g.w16(block + 0x10, 0);
    g.w32(block + 0x14, 0x30F);
    const uint32_t header = g.u32(g.u32(sym::model_table + 4 * (kGaugeModelId - 1)));
    g.w16(block + 0x18, g.u16(header));
    g.w16(block + 0x20, g.u16(header + 2));
    uint32_t scale = sym::gauge_scale;
    if (variant == static_cast<int32_t>(kVariantSmall)) {
        g.w32(block + 0x1C, sym::gauge_display_list_11);
        scale = sym::gauge_scale_11;
    } else if (variant == static_cast<int32_t>(kVariantLarge)) {
        g.w32(block + 0x1C, sym::gauge_display_list_24);
        scale = sym::gauge_scale_24;
    }
    const float k = g.F(scale);
    g.wf32(block + 0x30, k);
    g.wf32(block + 0x34, k);
    g.wf32(block + 0x38, 1.0f);
    const uint32_t result = call(rdram, ctx, sym::object_create_counted, process, descriptor, counter);
    call(rdram, ctx, sym::process_list_objects, process);
    if (result == 0) {
        const int32_t index = static_cast<int32_t>(g.u8(counter)) - 1;
        const uint32_t object = g.u32(sym::process_object_list + static_cast<uint32_t>(4 * index));
        const uint32_t record = g.u32(object + kObjectSlot);
        g.w32(record + 0x30, sym::gauge_slot_display_list | kSegmented);
        g.w8(record + kModelColor, 0);
        g.w8(record + kModelColor + 1, 96);
        g.w8(record + kModelColor + 2, 255);
        g.w8(record + kModelColor2, 0);
        g.w8(record + kModelColor2 + 1, 48);
        g.w8(record + kModelColor2 + 2, 127);
    }
    g.ret(result);
}

// (record whose s16 +2 is the target, index) -> f0 the entry of the eased
// values, moved an eighth of the way to the target.
void value_smooth_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t at = sym::smooth_value_table + 4 * lo8(g.a1());
    const float target = static_cast<float>(g.s16(g.a0() + 2));
    float v = g.f32(at);
    v = v + (target - v) / 8.0f;
    g.wf32(at, v);
    g.retf(v);
}

// (flag) Switches the alarm off for good (1) or lets it run again (0).
void alarm_mute_set(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(sym::alarm_muted, g.a0());
}

// (flag) Whether the alarm sound runs.
void alarm_active_set(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(sym::alarm_active, g.a0());
}

// Stops the alarm sound and mutes the alarm for good.
void alarm_silence(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    play(rdram, ctx, kSoundAlarmStop);
    g.w8(sym::alarm_muted, 1);
}

// (low flag) In a running battle of game mode 4 or 5, starts the alarm when
// the level is low and stops it when it is not.
void alarm_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t low = lo8(g.a0());
    if (g.u8(sym::alarm_muted) == 1) return;
    const uint32_t mode = g.u16(sym::game_state + kGameMode);
    if (mode != kBattleModeA && mode != kBattleModeB) return;
    if (call(rdram, ctx, sym::battle_flag_get) != 1) return;
    const uint32_t active = g.u8(sym::alarm_active);
    if (low == 1 && active == 0) {
        play(rdram, ctx, kSoundAlarmStart);
        g.w8(sym::alarm_active, 1);
    } else if (low == 0 && active == 1) {
        play(rdram, ctx, kSoundAlarmStop);
        g.w8(sym::alarm_active, 0);
    }
}

// (level, gauge object) Colours the gauge by its level (high, middle or low,
// the last two driving the alarm) and makes the second colour half the first.
void gauge_color_by_level(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const int32_t level = static_cast<int16_t>(g.a0());
    const uint32_t object = g.a1();
    if (level >= kLevelHigh) {
        call(rdram, ctx, sym::object_set_palette_color, object, kColorHigh);
    } else if (level >= kLevelMiddle) {
        call(rdram, ctx, sym::alarm_update, 0);
        call(rdram, ctx, sym::object_set_palette_color, object, kColorMiddle);
    } else if (level >= 0) {
        call(rdram, ctx, sym::alarm_update, 1);
        call(rdram, ctx, sym::object_set_palette_color, object, kColorLow);
    }
    const uint32_t record = g.u32(object + kObjectSlot);
    for (uint32_t c = 0; c < 3; c++) g.w8(record + kModelColor2 + c, g.u8(record + kModelColor + c) >> 1);
}

// (level 0..0x2000, buffer) Places the four moving vertices of the gauge's
// vertex buffer: a full quadrant at its corner, a partial one where the ray
// at the remaining angle meets the quadrant's edge of the diamond.
void gauge_fill_set(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const int32_t level = static_cast<int16_t>(g.a0());
    const uint32_t vertices = static_cast<int8_t>(g.a1()) == 0 ? sym::gauge_vertices : sym::gauge_vertices_b;
    int32_t rest = static_cast<int16_t>(kWhole - level);
    for (uint32_t q = 0; q < 4; q++) {
        const uint32_t v = vertices + 16 * g.u8(sym::gauge_corner_index + q);
        const int32_t dx = g.s8(sym::gauge_corner_steps + 2 * q), dy = g.s8(sym::gauge_corner_steps + 2 * q + 1);
        if (rest >= kQuadrant) {
            g.w16(v + kVertexX, static_cast<uint32_t>(42 * dx));
            g.w16(v + kVertexY, static_cast<uint32_t>(42 * dy));
        } else {
            const uint32_t a = rest < 0 ? 0xFFFFFFFF : static_cast<uint32_t>(rest);
            const float sin_a = GuestCall(rdram, ctx).a(0, a).call(sym::angle_sin).f0();
            const float cos_a = GuestCall(rdram, ctx).a(0, a).call(sym::angle_cos).f0();
            const float t = sin_a / cos_a;
            const float w = kRadius / (t + 1.0f);
            const float wt = w * t;
            const int32_t W = trunc_to_s32(w), P = trunc_to_s32(wt);
            const int32_t Sw = trunc_to_s32(64.0f * (w * 32.0f / kRadius));
            const int32_t Sp = trunc_to_s32(64.0f * (wt * 32.0f / kRadius));
            int32_t x, y, st;
            switch (q) {
                case 0: x = P, y = W, st = Sw; break;
                case 1: x = W, y = W - 42, st = Sp; break;
                case 2: x = W - 42, y = P - 42, st = Sw; break;
                default: x = P - 42, y = P, st = Sp; break;
            }
            g.w16(v + kVertexX, static_cast<uint32_t>(x));
            g.w16(v + kVertexY, static_cast<uint32_t>(y));
            g.w16(v + kVertexS, static_cast<uint32_t>(st));
            g.w16(v + kVertexT, static_cast<uint32_t>(st));
        }
        rest = static_cast<int16_t>(rest - kQuadrant);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(gauge_object_create, 0x208),
    QV_FN(value_smooth_step, 0x48),
    QV_FN(alarm_mute_set, 0x10),
    QV_FN(alarm_active_set, 0x10),
    QV_FN(alarm_silence, 0x28),
    QV_FN(alarm_update, 0xB4),
    QV_FN(gauge_color_by_level, 0xF4),
    QV_FN(gauge_fill_set, 0x414))
// clang-format on

}  // namespace game::main::gauge
