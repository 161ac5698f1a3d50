// Effect inits that differ only in where they put the sprites after building
// them at the effect's position: a random patch on the ground plane, a random
// line along a direction taken from the camera's heading, a standing ring
// facing the effect's angle or turned by the camera's heading, and a spray
// along the owner's direction. All but the spray then simply fade.
#include "effect_handler.h"
#include "effect_steps.h"

namespace game::common {

using namespace effect;

namespace {

constexpr uint32_t kPlaceObjectPriority = 0x24;
constexpr uint32_t kPlaceEffectAngle = 0x98;
constexpr uint32_t kPlaceCameraHeading = 0x232;  // in game_state

constexpr uint32_t kPlaceTurn = 0x2000;
constexpr uint32_t kPlaceAngleMask = 0x1FFF;
constexpr int32_t kPlaceCameraQuarter = 0x2800;  // a quarter turn on, kept positive

constexpr uint32_t kPlacePatchDraws = 200;
constexpr double kPlacePatchCentre = 100.0;
constexpr double kPlacePatchDivisor = 10.0;
constexpr uint32_t kPlaceLineDraws = 20;
constexpr double kPlaceLineDivisor = 20.0;
constexpr uint32_t kPlaceLineSizeDraws = 8;
constexpr double kPlaceLineSizeBase = 2.0;

// Adds `offset` to the float at `at` in double precision.
void place_add(const Guest& g, uint32_t at, double offset) {
    g.wf32(at, static_cast<float>(static_cast<double>(g.f32(at)) + offset));
}

double place_draw(uint8_t* rdram, MipsContext* ctx, uint32_t n) {
    return static_cast<double>(effect_random(rdram, ctx, n));
}

// The direction (cos, sin) of the angle a quarter turn on from the mirrored
// camera heading.
void place_camera_direction(uint8_t* rdram, MipsContext* ctx, float& c, float& s) {
    Guest g(rdram, ctx);
    const int32_t heading = g.s16(sym::game_state + kPlaceCameraHeading);
    const int16_t h = static_cast<int16_t>((kPlaceCameraQuarter - heading) & kPlaceAngleMask);
    c = effect_angle_sine(rdram, ctx, sym::angle_cos, h);
    s = effect_angle_sine(rdram, ctx, sym::angle_sin, h);
}

// The angle of sprite i of n spread evenly over a turn from `start`.
int16_t place_ring_angle(int16_t start, uint32_t i, uint32_t n) {
    return static_cast<int16_t>(start + static_cast<int32_t>(i * kPlaceTurn) / static_cast<int32_t>(n));
}

}  // namespace

// Each sprite moves within -10.0 .. +9.9 on x and z.
void effect_scatter_xz_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    if (!effect_objects_made(rdram, ctx, effect)) return;
    for (uint8_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t slot = listed_slot_record(g, list, i);
        for (uint32_t axis : {kSlotX, kSlotZ}) {
            place_add(g, slot + axis,
                      (place_draw(rdram, ctx, kPlacePatchDraws) - kPlacePatchCentre) / kPlacePatchDivisor);
        }
    }
    call(rdram, ctx, sym::process_goto, effect, sym::common::effect_fade_main);
}

// Each sprite sits a random distance (under 1.0) along the direction taken
// from the camera heading, with a jitter under 1.0 on every axis, at 2 to 9
// times its built size.
void effect_camera_line_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    float c = 0.0f, s = 0.0f;
    place_camera_direction(rdram, ctx, c, s);
    if (!effect_objects_made(rdram, ctx, effect)) return;
    for (uint8_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t slot = listed_slot_record(g, list, i);
        const float d = static_cast<float>(place_draw(rdram, ctx, kPlaceLineDraws) / kPlaceLineDivisor);
        const float along_x = c * d;
        place_add(g, slot + kSlotX,
                  static_cast<double>(along_x) + place_draw(rdram, ctx, kPlaceLineDraws) / kPlaceLineDivisor);
        const float along_z = s * d;
        place_add(g, slot + kSlotZ,
                  static_cast<double>(along_z) + place_draw(rdram, ctx, kPlaceLineDraws) / kPlaceLineDivisor);
        place_add(g, slot + kSlotY, place_draw(rdram, ctx, kPlaceLineDraws) / kPlaceLineDivisor);
        const double size = place_draw(rdram, ctx, kPlaceLineSizeDraws) + kPlaceLineSizeBase;
        effect_scale_by(g, slot, size);
    }
    call(rdram, ctx, sym::process_goto, effect, sym::common::effect_fade_main);
}

// The sprites spread evenly over a standing circle of radius `param` whose
// horizontal axis points along the effect's angle, from a random start.
void effect_vertical_ring_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    const int16_t facing = g.s16(effect + kPlaceEffectAngle);
    const float c = effect_angle_sine(rdram, ctx, sym::angle_cos, facing);
    const float s = effect_angle_sine(rdram, ctx, sym::angle_sin, facing);
    if (!effect_objects_made(rdram, ctx, effect)) return;
    const int16_t start = static_cast<int16_t>(effect_random(rdram, ctx, kPlaceTurn));
    for (uint8_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t slot = listed_slot_record(g, list, i);
        const int16_t a = place_ring_angle(start, i, g.u8(effect + kObjectCount));
        const float r = g.f32(effect + kParam);
        const float cos_a = effect_angle_sine(rdram, ctx, sym::angle_cos, a);
        g.wf32(slot + kSlotX, r * cos_a * c + g.f32(slot + kSlotX));
        g.wf32(slot + kSlotZ, r * cos_a * s + g.f32(slot + kSlotZ));
        const float sin_a = effect_angle_sine(rdram, ctx, sym::angle_sin, a);
        g.wf32(slot + kSlotY, r * sin_a + g.f32(slot + kSlotY));
    }
    call(rdram, ctx, sym::process_goto, effect, sym::common::effect_fade_main);
}

// Animated sprites, drawn just ahead of their priority, spread evenly over a
// standing unit circle whose horizontal axis follows the camera heading.
void effect_camera_ring_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    float c = 0.0f, s = 0.0f;
    place_camera_direction(rdram, ctx, c, s);
    {
        GuestFrame frame(ctx, 8);
        g.w8(frame.addr(), 0);
        if (call(rdram, ctx, sym::common::effect_build_objects_animated, effect, frame.addr()) != 0) {
            call(rdram, ctx, sym::process_goto, effect, sym::common::effect_end);
            return;
        }
    }
    const int16_t start = static_cast<int16_t>(effect_random(rdram, ctx, kPlaceTurn));
    for (uint8_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t object = g.u32(list + 4 * i);
        g.w32(object + kPlaceObjectPriority, g.u32(object + kPlaceObjectPriority) - 1);
        const uint32_t slot = listed_slot_record(g, list, i);
        const int16_t a = place_ring_angle(start, i, g.u8(effect + kObjectCount));
        const double cos_a = effect_angle_sine(rdram, ctx, sym::angle_cos, a);
        place_add(g, slot + kSlotX, cos_a * static_cast<double>(c));
        place_add(g, slot + kSlotZ, cos_a * static_cast<double>(s));
        place_add(g, slot + kSlotY, effect_angle_sine(rdram, ctx, sym::angle_sin, a));
    }
    call(rdram, ctx, sym::process_goto, effect, sym::common::effect_fade_main);
}

// The spray with this init's own fallback length, base speed and spread.
void effect_spray_init(uint8_t* rdram, MipsContext* ctx) {
    spray_scatter(rdram, ctx, sym::common::effect_spray_fallback_length, sym::common::effect_spray_base_speed,
                  sym::common::effect_spray_spread);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(effect_scatter_xz_init, 0x124),
    QV_FN(effect_camera_line_init, 0x200),
    QV_FN(effect_vertical_ring_init, 0x1BC),
    QV_FN(effect_camera_ring_init, 0x220),
    QV_FN(effect_spray_init, 0x224))
// clang-format on

}  // namespace game::common
