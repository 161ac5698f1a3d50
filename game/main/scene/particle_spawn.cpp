// Particle spawners: a particle of kinds 0 to 7 at a point with a size, and
// the general kind-8 particle from its full set of parameters. Both spawn in
// the effect layers, so that a scene's particles stay bounded.
#include "game/kit.h"
#include "sym/main.h"
#include "main/scene/particle.h"

namespace game::main::particle_spawn {

namespace {

constexpr uint32_t kSceneRoot = sym::game_state + 0x3C;
constexpr uint32_t kDescriptorSize = 20, kDescriptorWords = 5;
constexpr uint32_t kKinds = 8, kPositionedKind = 8;
constexpr uint32_t kEffectLayer = 4, kBoundedEffectLayer = 6;
// A particle never takes one of the last 32 process records.
constexpr uint32_t kFewestFreeRecords = 33;
constexpr uint32_t kParticlePriority = particle::kDrawPriority;

constexpr uint32_t kFirstObject = 0x24;
constexpr uint32_t kModelRecord = 0x2C, kSlotRecord = 0x30;
constexpr uint32_t kScale = 0x18;

// Fields of a particle process.
constexpr uint32_t kStartDelay = 0x3C;  // u16
constexpr uint32_t kVelocity = 0x40;    // floats x, y, z
constexpr uint32_t kStyleRow = 0x90, kOptions = 0x91;
constexpr uint32_t kAlphaStep = 0x92;     // s16
constexpr uint32_t kAcceleration = 0x94;  // float
constexpr uint32_t kPosition = 0x98;      // floats x, y, z
constexpr uint32_t kScaleField = 0xA4;    // float
constexpr uint32_t kColour = 0xA8, kAlpha = 0xAB, kSecondColour = 0xAC;

uint32_t descriptor_of(uint32_t kind) { return sym::particle_descriptors + kDescriptorSize * kind; }

// The descriptor's words in the argument slots 1 to 5 of a spawn call.
GuestCall& with_descriptor(GuestCall& c, const Guest& g, uint32_t descriptor) {
    c.a(1, g.u32(descriptor)).a(2, g.u32(descriptor + 4)).a(3, g.u32(descriptor + 8));
    return c.stack(4, g.u32(descriptor + 12)).stack(5, g.u32(descriptor + 16));
}

}  // namespace

// (x f12, y f14, z a2, velocity x a3, then velocity y, z, acceleration,
// colour R G B, second colour R G B, alpha, alpha step, scale, style row,
// options) -> 1 when the kind-8 particle was made, else 0.
void spawn_positioned_process(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t x = f32_bits(g.f12()), y = f32_bits(g.f14()), z = g.a2(), vx = g.a3();
    uint32_t slot[18] = {};
    for (unsigned i = 4; i < 18; i++) slot[i] = g.arg(i);
    if (call(rdram, ctx, sym::process_count_free) < kFewestFreeRecords) {
        g.ret(0);
        return;
    }
    GuestCall c(rdram, ctx);
    c.a(0, g.u32(kSceneRoot));
    with_descriptor(c, g, descriptor_of(kPositionedKind)).stack(6, kEffectLayer);
    const uint32_t p = c.call(sym::process_spawn).v0();
    if (p == 0) {
        g.ret(0);
        return;
    }
    g.w32(p + kPosition, x);
    g.w32(p + kPosition + 4, y);
    g.w32(p + kPosition + 8, z);
    g.w32(p + kVelocity, vx);
    g.w32(p + kVelocity + 4, slot[4]);
    g.w32(p + kVelocity + 8, slot[5]);
    g.w32(p + kAcceleration, slot[6]);
    for (uint32_t i = 0; i < 3; i++) {
        g.w8(p + kColour + i, slot[7 + i] & 0xFF);
        g.w8(p + kSecondColour + i, slot[10 + i] & 0xFF);
    }
    g.w8(p + kAlpha, slot[13] & 0xFF);
    g.w16(p + kAlphaStep, static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(slot[14] & 0xFF))));
    g.w32(p + kScaleField, slot[15]);
    g.w8(p + kStyleRow, slot[16] & 0xFF);
    g.w8(p + kOptions, slot[17] & 0xFF);
    g.w16(p + kStartDelay, 0);
    g.ret(1);
}

// (explicit parent, x, y, z, size, kind) -> the particle process of a kind
// 0 to 7 at x, y, z, or 0.
void func_8012A0F0_10228C0(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t parent = g.a0(), x = g.a1(), y = g.a2(), z = g.a3();
    const uint32_t size = g.arg(4), kind = g.arg(5);
    if (kind >= kKinds) {
        g.ret(0);
        return;
    }
    const uint32_t layer = kind == 3 || kind == 7 ? kBoundedEffectLayer : kEffectLayer;
    GuestCall c(rdram, ctx);
    c.a(0, parent);
    with_descriptor(c, g, descriptor_of(kind)).stack(6, layer).stack(7, x).stack(8, y).stack(9, z);
    const uint32_t p = c.call(sym::process_spawn_with_slot).v0();
    if (p == 0) {
        g.ret(0);
        return;
    }
    call(rdram, ctx, sym::object_set_priority, g.u32(p + kFirstObject), kParticlePriority);
    GuestCall s(rdram, ctx);
    s.a(0, p).a(1, size).call(sym::process_set_scale);
    g.ret(p);
}

// (process, scale) Sets the three scale floats of the first display object's
// placement record: its model record, or its slot record when it has none.
void process_set_scale(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t object = g.u32(g.a0() + kFirstObject);
    uint32_t rec = g.u32(object + kModelRecord);
    if (rec == 0) rec = g.u32(object + kSlotRecord);
    for (uint32_t i = 0; i < 3; i++) g.w32(rec + kScale + 4 * i, g.a1());
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(spawn_positioned_process, 0x138),
    QV_FN(func_8012A0F0_10228C0, 0xB0),
    QV_FN(process_set_scale, 0x5C))
// clang-format on

}  // namespace game::main::particle_spawn
