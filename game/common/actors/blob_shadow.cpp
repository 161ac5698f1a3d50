// The actors' blob shadow: a dark translucent sprite, a child process of an
// actor, put each frame where a short vertical probe from the actor's centre
// meets the ground, sized from the actor's model bounds (smaller the higher
// the actor is above the ground), tilted to the ground's normal and hidden
// when there is no ground or the actor is below it.
#include "boot/process/display_object.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::common {

namespace {

// The shadow process.
constexpr uint32_t kShadowActor = 0x0C;
constexpr uint32_t kShadowLift = 0x90;
constexpr uint32_t kShadowWidth = 0xA0;
constexpr uint32_t kShadowDepth = 0xA4;
// The actor process, its display objects and its model animation record.
constexpr uint32_t kShadowActorFirstObject = 0x24;
constexpr uint32_t kShadowActorAnimation = 0x5C;
constexpr uint32_t kShadowActorReady = 0x63;
constexpr uint32_t kShadowObjectShown = 0x22;
constexpr uint32_t kShadowObjectModel = 0x2C;
constexpr uint32_t kShadowObjectSlot = 0x30;
constexpr uint32_t kShadowModelX = 0x04;
constexpr uint32_t kShadowModelY = 0x08;
constexpr uint32_t kShadowModelZ = 0x0C;
constexpr uint32_t kShadowModelYaw = 0x12;
constexpr uint32_t kShadowModelAlpha = 0x4B;
constexpr uint32_t kShadowSizeA = 0x68;
constexpr uint32_t kShadowSizeB = 0x6C;
constexpr uint32_t kShadowSizeC = 0x70;
constexpr uint32_t kShadowFollowsAlpha = 0x9C;
constexpr uint32_t kShadowBoundMaxX = 0xB0;
constexpr uint32_t kShadowBoundMaxZ = 0xB8;
constexpr uint32_t kShadowBoundMinX = 0xBC;
constexpr uint32_t kShadowBoundMinZ = 0xC4;
// The sprite's slot record.
constexpr uint32_t kShadowSlotPos = 0x04;
constexpr uint32_t kShadowSlotAngles = 0x10;
constexpr uint32_t kShadowSlotScaleX = 0x18;
constexpr uint32_t kShadowSlotScaleY = 0x1C;
constexpr uint32_t kShadowSlotScaleZ = 0x20;
constexpr uint32_t kShadowSlotKind = 0x24;
constexpr uint32_t kShadowSlotMode = 0x2C;
constexpr uint32_t kShadowSlotDraw = 0x30;
constexpr uint32_t kShadowSlotColour = 0x48;
constexpr uint32_t kShadowSlotAlpha = 0x4B;
// game_state: the live process and the probe's contact normal and height.
constexpr uint32_t kShadowLivePtr = 0xDC;
constexpr uint32_t kShadowContactNormal = 0x35C;
constexpr uint32_t kShadowContactHeight = 0x384;

constexpr uint32_t kShadowKindWord = 0x100;
constexpr uint32_t kShadowModeWord = 0xE0;
constexpr uint32_t kShadowDrawDirect = 0x40000000;
constexpr uint32_t kShadowPriority = boot::draw_priority(0xA00);
constexpr uint8_t kShadowAlpha = 0xC0;
constexpr float kShadowStartLift = -0.25f;
constexpr double kShadowBoundDivisor = 4.5;
constexpr double kShadowHalf = 0.5;
constexpr double kShadowEase = 0.125;
constexpr double kShadowWidthStep = 1.0;
constexpr double kShadowDepthStep = 3.0;
constexpr double kShadowProbeLift = 2.0;
constexpr float kShadowPlayerDepth = 100.0f;
constexpr float kShadowOtherDepth = 40.0f;
constexpr double kShadowHideBelow = -0.5;
constexpr double kShadowDivisor = 100.0;
constexpr double kShadowDivisorPerHeight = 3.0;
constexpr uint16_t kShadowNoGroundAngle = 0x1800;
constexpr int32_t kShadowAngleBias = 270;
constexpr uint32_t kShadowBattle = 1;
constexpr uint32_t kShadowAlphaScale = 192;
constexpr uint32_t kShadowAlphaFull = 255;

uint32_t shadow_gs(uint32_t offset) { return sym::game_state + offset; }

// The low half of a truncating conversion; a negative value gives all bits.
uint16_t shadow_trunc_half(double v) {
    const int32_t n = trunc_to_s32(v);
    return static_cast<uint16_t>(n < 0 ? -1 : n);
}

// 1 when the actor's first object is shown.
uint32_t shadow_actor_shown(const Guest& g, uint32_t actor) {
    return g.u8(g.u32(actor + kShadowActorFirstObject) + kShadowObjectShown) != 0 ? 1 : 0;
}

// A bound's extent over the divisor: max - min, in floats, / 4.5.
float shadow_extent(const Guest& g, uint32_t record, uint32_t max, uint32_t min) {
    return static_cast<float>(static_cast<double>(g.f32(record + max) - g.f32(record + min)) / kShadowBoundDivisor);
}

// Moves `value` toward `target` by at most `step`, landing on it when closer.
void shadow_step_toward(const Guest& g, uint32_t field, float target, double step) {
    const float value = g.f32(field);
    const float e = target - value;
    if (e < -step) {
        g.wf32(field, static_cast<float>(static_cast<double>(value) - step));
    } else if (e > step) {
        g.wf32(field, static_cast<float>(static_cast<double>(value) + step));
    } else {
        g.wf32(field, target);
    }
}

// Closes an eighth of the gap to `target`.
void shadow_ease(const Guest& g, uint32_t field, float target) {
    const float value = g.f32(field);
    g.wf32(field, static_cast<float>(static_cast<double>(value) + static_cast<double>(target - value) * kShadowEase));
}

}  // namespace

// Makes the sprite (the process ends when it cannot), black at alpha 0xC0,
// shown with the actor, a quarter below the contact point, and takes its
// first size: from the model bounds for a hidden actor, else from the size
// values, never deeper than wide.
void actor_shadow_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t shadow = g.a0();
    const uint32_t list = g.a1();
    if (call(rdram, ctx, sym::object_create, shadow, sym::common::actor_shadow_descriptor) == 0) {
        call(rdram, ctx, sym::process_destroy, shadow);
        return;
    }
    call(rdram, ctx, sym::process_list_objects, shadow);
    const uint32_t object = g.u32(list);
    const uint32_t slot = g.u32(object + kShadowObjectSlot);
    g.w16(slot + kShadowSlotMode, kShadowModeWord);
    g.w8(slot + kShadowSlotAlpha, kShadowAlpha);
    for (uint32_t k = 3; k-- > 0;) g.w8(slot + kShadowSlotColour + k, 0);
    const uint32_t scale = f32_bits(g.F(sym::common::actor_shadow_start_scale));
    for (uint32_t k = 0; k < 3; k++) {
        g.w32(slot + kShadowSlotScaleX + 4 * k, scale);
        g.wf32(slot + kShadowSlotPos + 4 * k, 0.0f);
    }
    g.w32(slot + kShadowSlotKind, kShadowKindWord);
    g.w32(slot + kShadowSlotDraw, sym::common::actor_shadow_sprite | kShadowDrawDirect);

    const uint32_t actor = g.u32(shadow + kShadowActor);
    g.w8(object + kShadowObjectShown, shadow_actor_shown(g, actor));
    g.wf32(shadow + kShadowLift, kShadowStartLift);
    call(rdram, ctx, sym::object_set_priority, object, kShadowPriority);

    const uint32_t record = g.u32(actor + kShadowActorAnimation);
    if (shadow_actor_shown(g, actor) == 0) {
        g.wf32(shadow + kShadowWidth, shadow_extent(g, record, kShadowBoundMaxX, kShadowBoundMinX));
        g.wf32(shadow + kShadowDepth, shadow_extent(g, record, kShadowBoundMaxZ, kShadowBoundMinZ));
    } else {
        g.wf32(shadow + kShadowWidth, static_cast<float>(2.0 * static_cast<double>(g.f32(record + kShadowSizeA)) *
                                                         g.D(sym::common::actor_shadow_width_factor)));
        g.wf32(shadow + kShadowDepth,
               static_cast<float>(static_cast<double>(g.f32(record + kShadowSizeC) + g.f32(record + kShadowSizeB)) *
                                  g.D(sym::common::actor_shadow_depth_factor)));
        if (g.f32(shadow + kShadowDepth) > g.f32(shadow + kShadowWidth)) {
            g.w32(shadow + kShadowDepth, g.u32(shadow + kShadowWidth));
        }
    }
    call(rdram, ctx, sym::process_goto, shadow, sym::common::actor_shadow_update);
}

// Once the actor is ready: eases the size toward the model bounds, probes
// down from the bounds' centre (100 for the player, 40 for others) and puts
// the sprite on the ground, smaller the higher the actor, tilted to the
// ground's normal; in a battle it may follow the actor's transparency.
void actor_shadow_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t shadow = g.a0();
    const uint32_t list = g.a1();
    const uint32_t actor = g.u32(shadow + kShadowActor);
    if (g.u32(actor + kShadowActorFirstObject) == 0 || g.u8(actor + kShadowActorReady) == 0) return;

    const uint32_t object = g.u32(list);
    g.w8(object + kShadowObjectShown, shadow_actor_shown(g, actor));
    const uint32_t model = g.u32(g.u32(actor + kShadowActorFirstObject) + kShadowObjectModel);
    const int16_t yaw = g.s16(model + kShadowModelYaw);
    const float s = GuestCall(rdram, ctx).a(0, static_cast<uint32_t>(int32_t{yaw})).call(sym::angle_sin).f0();
    const float c = GuestCall(rdram, ctx).a(0, static_cast<uint32_t>(int32_t{yaw})).call(sym::angle_cos).f0();
    const uint32_t record = g.u32(actor + kShadowActorAnimation);
    const float w = shadow_extent(g, record, kShadowBoundMaxX, kShadowBoundMinX);
    float d = shadow_extent(g, record, kShadowBoundMaxZ, kShadowBoundMinZ);
    const float cx = static_cast<float>(
        static_cast<double>(g.f32(record + kShadowBoundMinX) + g.f32(record + kShadowBoundMaxX)) * kShadowHalf);
    const float cz = static_cast<float>(
        static_cast<double>(g.f32(record + kShadowBoundMinZ) + g.f32(record + kShadowBoundMaxZ)) * kShadowHalf);
    const float px = (g.f32(model + kShadowModelX) + cx * c) + cz * s;
    const float py = g.f32(model + kShadowModelY);
    const float pz = (g.f32(model + kShadowModelZ) - cx * s) + cz * c;

    const bool player = g.u32(shadow_gs(kShadowLivePtr)) == actor;
    if (player && call(rdram, ctx, sym::battle_flag_get) != kShadowBattle) {
        if (w > d) d = w;
        shadow_ease(g, shadow + kShadowWidth, w);
        shadow_ease(g, shadow + kShadowDepth, d);
    } else {
        shadow_step_toward(g, shadow + kShadowWidth, w, kShadowWidthStep);
        shadow_step_toward(g, shadow + kShadowDepth, d, kShadowDepthStep);
    }

    const float depth = player ? kShadowPlayerDepth : kShadowOtherDepth;
    GuestCall probe(rdram, ctx);
    probe.f12(px).f14(static_cast<float>(static_cast<double>(py) + kShadowProbeLift));
    probe.a(2, f32_bits(pz)).a(3, f32_bits(px)).stackf(4, py - depth).stackf(5, pz);
    const uint32_t slot = g.u32(object + kShadowObjectSlot);
    if (probe.call(sym::collision_probe_any).v0() == 0) {
        g.w8(object + kShadowObjectShown, 0);
        g.w16(slot + kShadowSlotAngles, kShadowNoGroundAngle);
        g.w16(slot + kShadowSlotAngles + 2, 0);
        g.w16(slot + kShadowSlotAngles + 4, 0);
        return;
    }

    const float dy = py - g.f32(shadow_gs(kShadowContactHeight));
    if (g.u8(object + kShadowObjectShown) != 0) g.w8(object + kShadowObjectShown, dy < kShadowHideBelow ? 0 : 1);
    const double q = dy < 0.0f ? kShadowDivisor : kShadowDivisor + kShadowDivisorPerHeight * static_cast<double>(dy);
    g.wf32(slot + kShadowSlotScaleX, static_cast<float>(static_cast<double>(g.f32(shadow + kShadowWidth)) / q));
    g.wf32(slot + kShadowSlotScaleY, static_cast<float>(static_cast<double>(g.f32(shadow + kShadowDepth)) / q));
    g.wf32(slot + kShadowSlotPos + 4, g.f32(shadow_gs(kShadowContactHeight)) + g.f32(shadow + kShadowLift));
    g.wf32(slot + kShadowSlotPos, px);
    g.wf32(slot + kShadowSlotPos + 8, pz);

    // The tilt: the angles that lay the sprite on the normal, turned by the
    // actor's yaw, scaled by K3 and divided by K4 (the first raised by 270 units).
    GuestFrame frame(ctx, 24);
    const uint32_t normal = frame.addr();
    const uint32_t angles = frame.addr(12);
    for (uint32_t k = 0; k < 3; k++) g.w32(normal + 4 * k, g.u32(shadow_gs(kShadowContactNormal) + 4 * k));
    call(rdram, ctx, sym::vec3_normalize, normal);
    for (uint32_t k = 0; k < 3; k++) g.w16(angles + 2 * k, 0);
    const int32_t turned = g.s16(g.u32(g.u32(actor + kShadowActorFirstObject) + kShadowObjectModel) + kShadowModelYaw);
    GuestCall tilt(rdram, ctx);
    tilt.a(0, angles).a(1, normal).a(2, 0).a(3, static_cast<uint32_t>(turned >> 3) & 0xFFFF).stack(4, 0);
    tilt.call(sym::orientation_from_normal);
    const double scale = g.D(sym::common::actor_shadow_angle_scale);
    for (uint32_t k = 0; k < 3; k++) {
        g.w16(angles + 2 * k, shadow_trunc_half(static_cast<double>(g.u16(angles + 2 * k)) * scale));
    }
    const double divisor = g.D(sym::common::actor_shadow_angle_divisor);
    g.w16(slot + kShadowSlotAngles,
          static_cast<uint32_t>(trunc_to_s32(static_cast<double>(g.u16(angles) + kShadowAngleBias) / divisor)));
    for (uint32_t k = 1; k < 3; k++) {
        g.w16(slot + kShadowSlotAngles + 2 * k,
              static_cast<uint32_t>(trunc_to_s32(static_cast<double>(g.u16(angles + 2 * k)) / divisor)));
    }

    if (call(rdram, ctx, sym::battle_flag_get) == kShadowBattle && g.u8(record + kShadowFollowsAlpha) != 0) {
        call(rdram, ctx, sym::process_list_objects, actor);
        const uint32_t second = g.u32(g.u32(list + 4) + kShadowObjectModel);
        const uint32_t alpha = g.u8(second + kShadowModelAlpha) * kShadowAlphaScale / kShadowAlphaFull;
        call(rdram, ctx, sym::process_list_objects, shadow);
        g.w8(g.u32(g.u32(list) + kShadowObjectSlot) + kShadowSlotAlpha, alpha);
    } else {
        g.w8(slot + kShadowSlotAlpha, kShadowAlpha);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_SHARED(owner_ready_handler, 0x25C, actor_shadow_init),
    QV_FN(actor_shadow_update, 0x844))
// clang-format on

}  // namespace game::common
