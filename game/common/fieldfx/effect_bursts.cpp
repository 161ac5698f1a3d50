// Burst processes: each spawns a short burst of effects at one place, waits
// until every effect it spawned has ended and then destroys itself.
#include "../effects/effect_steps.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::common {

namespace {

constexpr uint32_t kBurstPos = 0x6C;  // x, y, z
constexpr uint32_t kBurstArmed = 0x78;
constexpr uint32_t kBurstByte7A = 0x7A;
constexpr uint32_t kBurstObjectTotal = 0x7B;
constexpr uint32_t kBurstDirection = 0x7C;  // x, y, z
constexpr uint32_t kBurstHeading = 0x88;
constexpr uint32_t kBurstEffectHeading = 0x98;
constexpr uint32_t kBurstFirstObject = 0x24;
constexpr uint32_t kBurstModel = 0x2C;
constexpr uint32_t kBurstModelPos = 0x04;
constexpr uint32_t kBurstObjectLimit = 6;
constexpr uint16_t kBurstDuration = 24;
constexpr uint16_t kBurstFlashDuration = 10;

// Effect scales of the overlay's data, as offsets from burst_effect_scales.
constexpr uint32_t kBurstDirectedScale = 0x0;
constexpr uint32_t kBurstRepeatedScale = 0x4;
constexpr uint32_t kBurstRepeatedCoreScale = 0x8;
constexpr uint32_t kBurstOnceScale = 0xC;

// Effect types of the bursts.
constexpr uint32_t kBurstTypeRepeated = 20, kBurstTypeRepeatedCore = 21, kBurstTypeOnce = 22;
constexpr uint32_t kBurstTypeFlash = 23, kBurstTypeDirected = 24;

struct BurstColour {
    uint8_t r, g, b, a;
};

struct BurstPosition {
    uint32_t x, y, z;  // float bits
};

BurstPosition burst_position(const Guest& g, uint32_t at) { return {g.u32(at), g.u32(at + 4), g.u32(at + 8)}; }

void burst_put_colour(GuestCall& c, unsigned first, const BurstColour& colour) {
    c.stack(first, colour.r).stack(first + 1, colour.g).stack(first + 2, colour.b).stack(first + 3, colour.a);
}

// effect_spawn with every argument; v0 = the effect or 0.
uint32_t burst_effect_spawn(uint8_t* rdram, MipsContext* ctx, uint32_t owner, uint32_t type, const BurstPosition& at,
                            const BurstColour (&colours)[4], uint32_t count, uint32_t duration, float scale,
                            float param, uint32_t flags) {
    GuestCall c(rdram, ctx);
    c.a(0, owner).a(1, type).a(2, at.x).a(3, at.y).stack(4, at.z);
    for (unsigned i = 0; i < 4; i++) burst_put_colour(c, 5 + 4 * i, colours[i]);
    c.stack(21, count).stack(22, duration);
    c.stackf(23, scale).stackf(24, scale).stackf(25, scale).stackf(26, param).stack(27, flags);
    return c.call(sym::common::effect_spawn).v0();
}

// effect_spawn_at: one colour fading from white to dark grey and transparent.
void burst_effect_spawn_at(uint8_t* rdram, MipsContext* ctx, uint32_t owner, uint32_t type, const BurstPosition& at,
                           uint32_t count, float scale) {
    effect::effect_spawn_fading_at(rdram, ctx, owner, type, {at.x, at.y, at.z}, {255, 255, 255, 255}, {64, 64, 64, 0},
                                   count, kBurstDuration, f32_bits(scale), 1);
}

float burst_scale(const Guest& g, uint32_t offset) { return g.F(sym::common::burst_effect_scales + offset); }

void burst_wait(uint8_t* rdram, MipsContext* ctx, uint32_t burst) {
    call(rdram, ctx, sym::process_goto, burst, sym::common::wait_children_then_destroy);
}

}  // namespace

// A burst toward the direction its creator wrote: seven fading sparks and a
// yellow flash, both turned to the direction's heading.
void directed_burst_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t burst = g.a0();
    GuestCall angle(rdram, ctx);
    angle.f12(g.f32(burst + kBurstDirection)).f14(g.f32(burst + kBurstDirection + 8)).call(sym::angle_atan2);
    const uint16_t heading = static_cast<uint16_t>(angle.v0());
    g.w16(burst + kBurstHeading, heading);
    g.w16(burst + effect::kSpawnedChildren, 0);

    const BurstPosition at = burst_position(g, burst + kBurstPos);
    const BurstColour sparks[4] = {{255, 255, 255, 192}, {64, 64, 64, 64}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    uint32_t effect = burst_effect_spawn(rdram, ctx, burst, kBurstTypeDirected, at, sparks, 7, kBurstDuration,
                                         burst_scale(g, kBurstDirectedScale), 5.0f, 1);
    if (effect != 0) g.w16(effect + kBurstEffectHeading, heading);
    const BurstColour flash[4] = {
        {255, 255, 0, 255}, {255, 255, 255, 0}, {0, 0, 0, 0}, {0, 0, 0, static_cast<uint8_t>(heading)}};
    effect =
        burst_effect_spawn(rdram, ctx, burst, kBurstTypeFlash, at, flash, 1, kBurstFlashDuration, 0.15625f, 0.0f, 4);
    if (effect != 0) g.w16(effect + kBurstEffectHeading, heading);
    burst_wait(rdram, ctx, burst);
}

// Every frame: once every effect the process spawned has ended (or its
// effects were asked to end), the process is destroyed on the next frame.
void wait_children_then_destroy(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t burst = g.a0();
    if (g.u16(burst + effect::kEndedChildren) >= g.u16(burst + effect::kSpawnedChildren)) {
        call(rdram, ctx, sym::process_goto, burst, sym::common::func_801CD208_1097D58);
    }
}

// A repeated burst at the first listed object's model. v0 = the burst or 0.
void burst_spawn_at_object(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t parent = g.a0();
    const uint32_t list = g.a1();
    const uint32_t burst = call(rdram, ctx, sym::process_create_child, parent, sym::common::burst_descriptor);
    if (burst != 0) {
        const uint32_t model = g.u32(g.u32(list) + kBurstModel);
        for (uint32_t i = 0; i < 3; i++) g.w32(burst + kBurstPos + 4 * i, g.u32(model + kBurstModelPos + 4 * i));
        g.w8(burst + kBurstArmed, 1);
        g.w8(burst + kBurstByte7A, 0);
        g.w8(burst + kBurstObjectTotal, 0);
    }
    g.ret(burst);
}

// Each frame two effects, the first with 1 to 3 objects, until the first
// effects' objects number 6 or more.
void burst_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t burst = g.a0();
    const uint32_t n = (call(rdram, ctx, sym::random_below, 3) & 0xFFFF) + 1;
    const BurstPosition at = burst_position(g, burst + kBurstPos);
    burst_effect_spawn_at(rdram, ctx, burst, kBurstTypeRepeated, at, n, burst_scale(g, kBurstRepeatedScale));
    burst_effect_spawn_at(rdram, ctx, burst, kBurstTypeRepeatedCore, at, 1, burst_scale(g, kBurstRepeatedCoreScale));
    const uint8_t total = static_cast<uint8_t>(g.u8(burst + kBurstObjectTotal) + n);
    g.w8(burst + kBurstObjectTotal, total);
    if (total >= kBurstObjectLimit) burst_wait(rdram, ctx, burst);
}

// A single burst under a0. v0 = the burst or 0.
void burst_once_spawn(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(call(rdram, ctx, sym::process_create_child, g.a0(), sym::common::burst_once_descriptor));
}

// One effect of 1 or 2 objects at the parent's model.
void burst_once_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t burst = g.a0();
    const uint32_t parent = g.u32(burst + effect::kParent);
    const uint32_t model = g.u32(g.u32(parent + kBurstFirstObject) + kBurstModel);
    const BurstPosition at = burst_position(g, model + kBurstModelPos);
    const uint32_t n = (call(rdram, ctx, sym::random_below, 2) & 0xFFFF) + 1;
    burst_effect_spawn_at(rdram, ctx, burst, kBurstTypeOnce, at, n, burst_scale(g, kBurstOnceScale));
    burst_wait(rdram, ctx, burst);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(directed_burst_init, 0x1E0),
    QV_FN(wait_children_then_destroy, 0x3C),
    QV_FN(burst_spawn_at_object, 0x60),
    QV_FN(burst_main, 0x174),
    QV_FN(burst_once_spawn, 0x24),
    QV_FN(burst_once_main, 0xE0))
// clang-format on

}  // namespace game::common
