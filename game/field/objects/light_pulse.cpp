// The light show of the scene's first light: a pulse of the ambient blue
// against the light's red, then a sweep of the ambient and light colours and
// the light's direction that ends by requesting the field's shared process.
#include <cmath>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace light_pulse {

// process_record work fields.
constexpr uint32_t kCounter = 0x3C, kAmbientRed = 0x90, kAmbientGreen = 0x92, kPhase = 0x94;
constexpr uint32_t kLightRed = 0x96, kLightGreen = 0x98, kDirectionX = 0x9A;
constexpr uint32_t kLight = 0;
constexpr int32_t kQuarterTurnBack = -4096, kPulseFrames = 103, kSweepStartX = 67, kSweepMinX = -110;
constexpr int32_t kRiseStep = 0x200, kFallStep = 0x60, kSweepRiseStep = 0x240, kSweepFallStep = 0x60;
constexpr int32_t kDirectionStep = 5, kDirectionY = -100, kDirectionZ = -67, kSpawnAbove = -2048;
constexpr uint32_t kSpawnedCounter = 2;

uint32_t sx(int32_t v) { return static_cast<uint32_t>(v); }

// The colour level of an angle: the cosine's half-wave scaled and raised by
// the base, truncated; a negative result goes out as 0xFF.
uint32_t level(uint8_t* rdram, MipsContext* ctx, int16_t angle, double scale, double base) {
    const float c = GuestCall(rdram, ctx).a(0, sx(angle)).call(sym::angle_cos).f0();
    const float sum = 1.0f + c;
    const double v = static_cast<double>(sum) * 0.5 * scale + base;
    const int32_t t = static_cast<int32_t>(std::trunc(v));
    return t < 0 ? 0xFFu : static_cast<uint32_t>(t) & 0xFFu;
}

int16_t wrap13(int32_t v) {
    const int32_t low = v & 0x1FFF;
    return static_cast<int16_t>((low & 0x1000) != 0 ? low - 0x2000 : low);
}

void start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::light_set_ambient, kLight, 20, 20, 50);
    call(rdram, ctx, sym::light_set_color, kLight, 80, 0, 0);
    g.w16(process + kPhase, sx(kQuarterTurnBack));
    g.w16(process + kCounter, 0);
    call(rdram, ctx, sym::process_goto, process, sym::field::field_light_pulse_update);
}

void pulse(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int16_t phase = g.s16(process + kPhase);
    const uint32_t blue = level(rdram, ctx, phase, 60.0, 50.0);
    const uint32_t red = level(rdram, ctx, static_cast<int16_t>(phase + 0x1000), 50.0, 30.0);
    call(rdram, ctx, sym::light_set_ambient, kLight, 20, 20, blue);
    call(rdram, ctx, sym::light_set_color, kLight, red, 0, 0);
    g.w16(process + kPhase, sx(wrap13(phase + (phase < 0 ? kRiseStep : kFallStep))));
    const uint32_t count = g.u16(process + kCounter);
    g.w16(process + kCounter, count + 1);
    if (count < static_cast<uint32_t>(kPulseFrames)) return;
    g.w16(process + kAmbientRed, sx(kQuarterTurnBack));
    g.w16(process + kAmbientGreen, sx(kQuarterTurnBack));
    g.w16(process + kLightRed, 0);
    g.w16(process + kLightGreen, sx(kQuarterTurnBack));
    g.w16(process + kDirectionX, sx(kSweepStartX));
    call(rdram, ctx, sym::process_goto, process, sym::field::field_light_sweep_update);
}

void sweep(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t ar = level(rdram, ctx, g.s16(process + kAmbientRed), g.f64(sym::field::field_light_sweep_d1), 20.0);
    const int16_t red_stop = static_cast<int16_t>(std::trunc(150.0 / g.f64(sym::field::field_light_sweep_d2)));
    int16_t red_angle = g.s16(process + kAmbientRed);
    if (red_angle < red_stop) {
        red_angle = static_cast<int16_t>(red_angle + (red_angle < 0 ? kSweepRiseStep : kSweepFallStep));
        g.w16(process + kAmbientRed, sx(red_angle));
    }
    const uint32_t ag =
        level(rdram, ctx, g.s16(process + kAmbientGreen), g.f64(sym::field::field_light_sweep_d3), 20.0);
    const uint32_t ab = level(rdram, ctx, g.s16(process + kPhase), 200.0, 50.0);
    const uint32_t cr = level(rdram, ctx, g.s16(process + kLightRed), 80.0, 0.0);
    const uint32_t cg = level(rdram, ctx, g.s16(process + kLightGreen), g.f64(sym::field::field_light_sweep_d4), 0.0);
    const int16_t green_start = static_cast<int16_t>(std::trunc(70.0 / g.f64(sym::field::field_light_sweep_d5)));
    if (red_angle > green_start && g.s16(process + kLightGreen) < 0)
        g.w16(process + kLightGreen, sx(g.s16(process + kLightGreen) + kSweepFallStep));
    int32_t x = g.s16(process + kDirectionX) - kDirectionStep;
    if (x < kSweepMinX) x = kSweepMinX;
    g.w16(process + kDirectionX, sx(x));
    call(rdram, ctx, sym::light_set_ambient, kLight, ar, ag, ab);
    call(rdram, ctx, sym::light_set_color, kLight, cr, cg, 0);
    call(rdram, ctx, sym::light_set_direction, kLight, sx(static_cast<int8_t>(x & 0xFF)), sx(kDirectionY),
         sx(kDirectionZ));
    if (g.s16(process + kLightGreen) > kSpawnAbove) {
        call(rdram, ctx, sym::field::field_spawn_shared_object);
        g.w16(process + kCounter, kSpawnedCounter);
    }
}

}  // namespace light_pulse

void field_light_pulse_start(uint8_t* rdram, MipsContext* ctx) { light_pulse::start(rdram, ctx); }
void field_light_pulse_update(uint8_t* rdram, MipsContext* ctx) { light_pulse::pulse(rdram, ctx); }
void field_light_sweep_update(uint8_t* rdram, MipsContext* ctx) { light_pulse::sweep(rdram, ctx); }

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_light_pulse_start, 0x64),
    QV_FN(field_light_pulse_update, 0x288),
    QV_FN(field_light_sweep_update, 0x520))
// clang-format on

}  // namespace game::field
