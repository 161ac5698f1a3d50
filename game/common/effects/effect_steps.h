// The steps most effect handlers share: the listed objects' shown byte and
// slot record fields, building the objects with a fresh count byte, reaching
// a listed object and its slot record, sizing a slot, counting the frame, the
// standard end test and the end itself, and the angle and random services.
#pragma once

#include <cstdint>

#include "effect_record.h"
#include "game/kit.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::common::effect {

// A listed display object: its `shown` byte and its slot record.
constexpr uint32_t kObjectShown = 0x22;
constexpr uint32_t kObjectSlotRecord = 0x30;
constexpr uint16_t kOwnerStopRequest = 0x8000;

// The slot record: position, angles, scales, animation and colour 1's alpha.
constexpr uint32_t kSlotX = 0x04;
constexpr uint32_t kSlotY = 0x08;
constexpr uint32_t kSlotZ = 0x0C;
constexpr uint32_t kSlotAngleX = 0x10;
constexpr uint32_t kSlotAngleY = 0x12;
constexpr uint32_t kSlotAngleZ = 0x14;
constexpr uint32_t kSlotScaleX = 0x18;
constexpr uint32_t kSlotScaleY = 0x1C;
constexpr uint32_t kSlotScaleZ = 0x20;
constexpr uint32_t kSlotAnimFrame = 0x3B;
constexpr uint32_t kSlotAnimCountdown = 0x3C;
constexpr uint32_t kSlotAnimRate = 0x3D;
constexpr uint32_t kSlotAnimMode = 0x3E;
constexpr uint32_t kSlotColor1Alpha = 0x4B;

// The slot record of object i of the object list.
inline uint32_t listed_slot_record(const Guest& g, uint32_t list, uint32_t i) {
    return g.u32(g.u32(list + 4 * i) + kObjectSlotRecord);
}

// Object i of the object list.
inline uint32_t listed_object(const Guest& g, uint32_t list, uint32_t i) { return g.u32(list + 4 * i); }

// Writes one size to all three scales of a slot, z first.
inline void slot_set_scale(const Guest& g, uint32_t slot, float s) {
    g.wf32(slot + kSlotScaleZ, s);
    g.wf32(slot + kSlotScaleY, s);
    g.wf32(slot + kSlotScaleX, s);
}

// Counts the frame and returns the count it had before.
inline uint16_t effect_count_frame(const Guest& g, uint32_t effect) {
    const uint16_t old = g.u16(effect + kElapsed);
    g.w16(effect + kElapsed, static_cast<uint16_t>(old + 1));
    return old;
}

// Builds the effect's objects with a fresh count byte; false when they could
// not be made (the effect is then already headed for its end).
inline bool effect_objects_made(uint8_t* rdram, MipsContext* ctx, uint32_t effect) {
    Guest g(rdram, ctx);
    GuestFrame frame(ctx, 8);
    g.w8(frame.addr(), 0);
    return call(rdram, ctx, sym::common::effect_create_objects, effect, frame.addr()) == 0;
}

// Builds the effect's one object; false when it could not be made.
inline bool effect_one_object_made(uint8_t* rdram, MipsContext* ctx, uint32_t effect) {
    Guest g(rdram, ctx);
    g.w8(effect + kObjectCount, 1);
    return effect_objects_made(rdram, ctx, effect);
}

// The init of a one-object effect (a0 = the effect, a1 = its object list):
// builds the object and, when it exists, lets `prepare(g, effect, list)` set
// it up and hands over to `main`.
template <typename Prepare>
void effect_one_object_init(uint8_t* rdram, MipsContext* ctx, uint32_t main, Prepare prepare) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    if (!effect_one_object_made(rdram, ctx, effect)) return;
    prepare(g, effect, list);
    call(rdram, ctx, sym::process_goto, effect, main);
}

inline void effect_one_object_init(uint8_t* rdram, MipsContext* ctx, uint32_t main) {
    effect_one_object_init(rdram, ctx, main, [](const Guest&, uint32_t, uint32_t) {});
}

// Counts the frame; true when the effect ends now: the frame after its
// duration has passed (when it `may_end` then), or any frame its owner asks
// for the end.
inline bool effect_frame_ends(const Guest& g, uint32_t effect, bool may_end = true) {
    const uint16_t old = effect_count_frame(g, effect);
    if (g.u16(effect + kDuration) < old && may_end) return true;
    return (g.u16(g.u32(effect + kParent) + kEndedChildren) & kOwnerStopRequest) != 0;
}

// Removes the effect's objects and sends it to its end.
inline void effect_finish(uint8_t* rdram, MipsContext* ctx, uint32_t effect, uint32_t list) {
    call(rdram, ctx, sym::common::effect_destroy_objects, effect, list);
    call(rdram, ctx, sym::process_goto, effect, sym::common::effect_end);
}

// Multiplies the slot record's z scale by `factor` (in double precision) and
// copies it to the y and x scales.
inline void effect_scale_by(const Guest& g, uint32_t slot, double factor) {
    const uint32_t z = slot + kSlotScaleZ;
    g.wf32(z, static_cast<float>(static_cast<double>(g.f32(z)) * factor));
    g.w32(slot + kSlotScaleY, g.u32(z));
    g.w32(slot + kSlotScaleX, g.u32(z));
}

// angle_sin or angle_cos of a 13-bit angle.
inline float effect_angle_sine(uint8_t* rdram, MipsContext* ctx, uint32_t routine, int16_t angle) {
    return GuestCall(rdram, ctx).a(0, static_cast<uint32_t>(static_cast<int32_t>(angle))).call(routine).f0();
}

inline int32_t effect_random(uint8_t* rdram, MipsContext* ctx, uint32_t n) {
    return static_cast<int32_t>(call(rdram, ctx, sym::random_below, n));
}

// Where an effect is spawned: x, y and z as float bits.
struct EffectPoint {
    uint32_t x, y, z;
};

// One colour of an effect spawn: red, green, blue and alpha.
struct EffectRgba {
    uint32_t r, g, b, a;
};

// Spawns an effect of `type` under `owner` at `at` through effect_spawn_at:
// colour 1 fading from `from` to `to`, with its object count, duration,
// scale (float bits) and draw flags. Returns the effect, or 0.
inline uint32_t effect_spawn_fading_at(uint8_t* rdram, MipsContext* ctx, uint32_t owner, uint32_t type,
                                       const EffectPoint& at, const EffectRgba& from, const EffectRgba& to,
                                       uint32_t objects, uint32_t duration, uint32_t scale_bits, uint32_t draw_flags) {
    GuestCall c(rdram, ctx);
    c.a(0, owner).a(1, type).a(2, at.x).a(3, at.y).stack(4, at.z);
    c.stack(5, from.r).stack(6, from.g).stack(7, from.b).stack(8, from.a);
    c.stack(9, to.r).stack(10, to.g).stack(11, to.b).stack(12, to.a);
    c.stack(13, objects).stack(14, duration).stack(15, scale_bits).stack(16, draw_flags);
    return c.call(sym::common::effect_spawn_at).v0();
}

// A child effect that an effect leaves behind: its type, the alphas its
// colour 1 fades between, its object count, duration, scale (float bits) and
// draw flags.
struct EffectTrace {
    uint32_t type, alpha_start, alpha_end, objects, duration, scale_bits, draw_flags;
};

// Spawns the trace as a child of the effect at (x, y, z) (float bits) in the
// red, green and blue of the effect's colour 1 start.
inline void effect_leave_trace(uint8_t* rdram, MipsContext* ctx, uint32_t effect, uint32_t x, uint32_t y, uint32_t z,
                               const EffectTrace& t) {
    Guest g(rdram, ctx);
    const uint32_t r = g.u8(effect + kColor1Start), gr = g.u8(effect + kColor1Start + 1),
                   b = g.u8(effect + kColor1Start + 2);
    effect_spawn_fading_at(rdram, ctx, effect, t.type, {x, y, z}, {r, gr, b, t.alpha_start}, {r, gr, b, t.alpha_end},
                           t.objects, t.duration, t.scale_bits, t.draw_flags);
}

}  // namespace game::common::effect
