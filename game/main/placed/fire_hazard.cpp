// The fire hazard: once its resource is loaded (and its event flag, if any,
// is set) fourteen animated flames make up the fire. It burns for the rest of
// the scene: its sound follows the camera's distance, it hurts and knocks back
// the player on contact and, unless it is the smokeless variant, sends up a
// smoke particle every second frame.
#include "boot/process/display_object.h"
#include "game/kit.h"
#include "spawn_position.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::main {

namespace fire_hazard {

// Process record.
constexpr uint32_t kSpawn = 0x38;
constexpr uint32_t kSmokeCounter = 0x3C;  // u16
constexpr uint32_t kRadius = 0x90;        // f32

// Spawn record.
constexpr uint32_t kVariant = 0x10;  // u8
constexpr uint32_t kFlag = 0x14;     // u16
constexpr uint32_t kSmokeless = 2;

// Display objects and their slot records.
constexpr uint32_t kSlotRecord = 0x30;
constexpr uint32_t kPos = 0x04;
constexpr uint32_t kScaleX = 0x18, kScaleY = 0x1C, kScaleZ = 0x20;
constexpr uint32_t kDrawFlags = 0x24;
constexpr uint32_t kRenderData = 0x30;
constexpr uint32_t kColour = 0x48, kSecondColour = 0x4C;

constexpr uint32_t kFlames = 14, kInnerFirst = 1, kOuterFirst = 6;
constexpr uint32_t kDescriptorSize = 16, kDescriptorPriority = 4;
// The flames' priority word.
constexpr uint32_t kFlamePriority = boot::draw_priority(0x300);
constexpr uint32_t kFlameModel = 0x4B2, kFlameEntry = 0, kFlameSequence = 1, kSequenceLoop = 1;
constexpr uint32_t kFlameDrawFlags = 0x60300;
constexpr uint32_t kFlameRenderData = 0xC017AC58;
constexpr uint8_t kFlameColour[4] = {255, 230, 0, 200};
constexpr uint8_t kFlameSecondColour[3] = {255, 0, 0};

constexpr uint32_t kSound = 1511;
constexpr float kSoundRange = 500.0f;
constexpr float kContactRadius = 14.0f;
constexpr float kKnockBack = 1.0f;
constexpr uint32_t kDamage = 20;
constexpr uint32_t kHitEffect = 2;

// The smoke particle.
constexpr uint32_t kSmokeColour[4] = {56, 38, 0, 180};  // red, green, blue, alpha
constexpr uint32_t kSmokeSecondColour = 50;
constexpr uint32_t kSmokeAlphaStep = static_cast<uint32_t>(-4);
constexpr uint32_t kSmokeType = 11;

constexpr uint32_t kPlayerObject = sym::game_state + 0xE0;
constexpr uint32_t kModelRecord = 0x2C;

using Point = placed_spawn::Position;

float wave(uint8_t* rdram, MipsContext* ctx, uint32_t routine, uint32_t angle) {
    return GuestCall(rdram, ctx).a(0, angle).call(routine).f0();
}

void place(const Guest& g, uint32_t slot, double x, double y, double z) {
    g.wf32(slot + kPos, static_cast<float>(x));
    g.wf32(slot + kPos + 4, static_cast<float>(y));
    g.wf32(slot + kPos + 8, static_cast<float>(z));
}

// A ring flame: a random size from the scale base, then a random angle on the
// ring's radius at the ring's height.
void ring_flame(uint8_t* rdram, MipsContext* ctx, uint32_t slot, const Point& p, double scale_base, float radius,
                double height) {
    const Guest g(rdram, ctx);
    const int32_t r = static_cast<int32_t>(call(rdram, ctx, sym::random_below, 50));
    const float s = static_cast<float>(r / g.D(sym::fire_ring_scale_divisor) + scale_base);
    g.wf32(slot + kScaleZ, s);
    g.wf32(slot + kScaleY, s);
    g.wf32(slot + kScaleX, s);
    const uint32_t a = call(rdram, ctx, sym::random_below, 0x2000);
    const float dx = radius * wave(rdram, ctx, sym::angle_sin, a);
    const float dz = radius * wave(rdram, ctx, sym::angle_cos, a);
    place(g, slot, p.x + dx, p.y + height, p.z + dz);
}

void smoke(uint8_t* rdram, MipsContext* ctx, uint32_t process, const Point& p) {
    const Guest g(rdram, ctx);
    const uint32_t a = call(rdram, ctx, sym::random_below, 0x2000);
    const double d = static_cast<int32_t>(call(rdram, ctx, sym::random_below, 1000)) / 100.0;
    const float sine = wave(rdram, ctx, sym::angle_sin, a);
    const float cosine = wave(rdram, ctx, sym::angle_cos, a);
    const int32_t v = static_cast<int32_t>(call(rdram, ctx, sym::random_below, 70));
    const float scale = static_cast<float>(v / g.D(sym::fire_smoke_scale_divisor) + g.D(sym::fire_smoke_scale_base));

    GuestCall c(rdram, ctx);
    c.f12(static_cast<float>(p.x + d * sine));
    c.f14(static_cast<float>(p.y + g.f32(process + kRadius) + 4.0));
    c.a(2, f32_bits(static_cast<float>(p.z + d * cosine)));
    c.a(3, f32_bits(0.0f)).stackf(4, g.F(sym::fire_smoke_rise)).stackf(5, 0.0f).stackf(6, 0.0f);
    c.stack(7, kSmokeColour[0]).stack(8, kSmokeColour[1]).stack(9, kSmokeColour[2]);
    c.stack(10, kSmokeSecondColour).stack(11, kSmokeSecondColour).stack(12, kSmokeSecondColour);
    c.stack(13, kSmokeColour[3]).stack(14, kSmokeAlphaStep).stackf(15, scale).stack(16, kSmokeType).stack(17, 0);
    c.call(sym::spawn_positioned_process);
}

}  // namespace fire_hazard

// Waits until the fire's resource is loaded.
void fire_hazard_gate(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t process = Guest(rdram, ctx).a0();
    if (call(rdram, ctx, sym::process_resource_load_gated, process, sym::process_release_deferred) != 0) {
        call(rdram, ctx, sym::process_goto, process, sym::fire_hazard_setup);
    }
}

// Waits for the fire's event flag (none when 0), then builds the flames once.
void fire_hazard_setup(uint8_t* rdram, MipsContext* ctx) {
    using namespace fire_hazard;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    const uint32_t flag = g.u16(g.u32(process + kSpawn) + kFlag);
    if (flag != 0 && call(rdram, ctx, sym::event_flag_test, flag) == 0) return;

    {
        GuestFrame f(ctx, kDescriptorSize);
        for (uint32_t i = 0; i < kDescriptorSize; i += 4) {
            g.w32(f.addr(i), g.u32(sym::spawn_slot_object_descriptor + i));
        }
        g.w32(f.addr(kDescriptorPriority), kFlamePriority);
        for (uint32_t i = 0; i < kFlames; i++) call(rdram, ctx, sym::object_create_forward, process, f.addr());
    }
    call(rdram, ctx, sym::process_list_objects, process);

    for (uint32_t i = 0; i < kFlames; i++) {
        call(rdram, ctx, sym::object_set_model_entry, process, i, kFlameModel, kFlameEntry);
        GuestCall(rdram, ctx)
            .a(0, process)
            .a(1, kFlameModel)
            .a(2, kFlameSequence)
            .a(3, f32_bits(1.0f))
            .stack(4, kSequenceLoop)
            .stack(5, i)
            .call(sym::model_sequence_start_on);
        const uint32_t slot = g.u32(g.u32(objects + 4 * i) + kSlotRecord);
        g.w32(slot + kDrawFlags, kFlameDrawFlags);
        g.w32(slot + kRenderData, kFlameRenderData);
        for (uint32_t b = 0; b < 4; b++) g.w8(slot + kColour + b, kFlameColour[b]);
        for (uint32_t b = 0; b < 3; b++) g.w8(slot + kSecondColour + b, kFlameSecondColour[b]);
    }

    const Point p = placed_spawn::spawn_position(g, process);
    const uint32_t centre = g.u32(g.u32(objects) + kSlotRecord);
    g.wf32(centre + kScaleX, g.F(sym::fire_centre_scale_xz));
    g.wf32(centre + kScaleZ, g.F(sym::fire_centre_scale_xz));
    g.wf32(centre + kScaleY, g.F(sym::fire_centre_scale_y));
    place(g, centre, p.x, p.y + 17.0, p.z);
    for (uint32_t i = kInnerFirst; i < kFlames; i++) {
        const uint32_t slot = g.u32(g.u32(objects + 4 * i) + kSlotRecord);
        if (i < kOuterFirst) {
            ring_flame(rdram, ctx, slot, p, g.D(sym::fire_inner_scale_base), 10.0f, 8.0);
        } else {
            ring_flame(rdram, ctx, slot, p, g.D(sym::fire_outer_scale_base), 15.0f, 3.0);
        }
    }

    g.w16(process + kSmokeCounter, 0);
    g.wf32(process + kRadius, kContactRadius);
    call(rdram, ctx, sym::sound_play, kSound);
    call(rdram, ctx, sym::process_goto, process, sym::fire_hazard_burn);
}

// The burning fire, every frame.
void fire_hazard_burn(uint8_t* rdram, MipsContext* ctx) {
    using namespace fire_hazard;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const Point p = placed_spawn::spawn_position(g, process);
    const float x = static_cast<float>(p.x), y = static_cast<float>(p.y), z = static_cast<float>(p.z);

    GuestCall(rdram, ctx)
        .f12(x)
        .f14(y)
        .a(2, f32_bits(z))
        .a(3, f32_bits(kSoundRange))
        .stack(4, kSound)
        .call(sym::field::field_sound_volume_by_distance);

    const uint32_t model = g.u32(g.u32(kPlayerObject) + kModelRecord);
    const float away_x = static_cast<float>(p.x - g.f32(model + kPos));
    const float away_z = static_cast<float>(p.z - g.f32(model + kPos + 8));
    const uint32_t angle = GuestCall(rdram, ctx).f12(away_x).f14(away_z).call(sym::angle_atan2).v0();

    const uint32_t hit = GuestCall(rdram, ctx)
                             .f12(x)
                             .f14(y)
                             .a(2, f32_bits(z))
                             .a(3, g.u32(process + kRadius))
                             .stack(4, angle)
                             .stackf(5, kKnockBack)
                             .stackf(6, kKnockBack)
                             .stack(7, kDamage)
                             .call(sym::field::field_damage_on_contact)
                             .v0();
    if (hit != 0) {
        GuestCall(rdram, ctx)
            .f12(x)
            .f14(y)
            .a(2, f32_bits(z))
            .a(3, f32_bits(0.0f))
            .stackf(4, 0.0f)
            .stackf(5, 0.0f)
            .stack(6, kHitEffect)
            .call(sym::companion::field_spawn_effect);
    }

    if (g.u8(g.u32(process + kSpawn) + kVariant) == kSmokeless) return;
    const uint32_t k = g.u16(process + kSmokeCounter);
    g.w16(process + kSmokeCounter, k + 1);
    if ((k & 1) == 0) smoke(rdram, ctx, process, p);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(fire_hazard_gate, 0x40),
    QV_FN(fire_hazard_setup, 0x558),
    QV_FN(fire_hazard_burn, 0x390))
// clang-format on

}  // namespace game::main
