// Lobbed arcs: a camera-facing quad flies in a parabola from a start point to
// an end point over a number of frames, rising to a peak above its start
// height half way and landing back at that height on the end point. A burst
// throws 30 of them toward randomly shifted end points. The arc routines give
// the area scripts the same parabola as numbers: for a peak h over a flight of
// T frames the first vertical speed is v = 4h / T and the fall per frame
// g = 8h / T^2, so the height after t frames is v t - g t^2 / 2.
#include "game/kit.h"
#include "scene_script/effects/camera_facing.h"
#include "scene_script/effects/effect_spawn.h"
#include "scene_script/effects/fx_slot.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace lobbed_arcs_detail {

namespace ss = sym::scene_script;

// Work area: start x and z, end x and z, start height, v and g (floats), then
// the frame counter and the flight time.
constexpr uint32_t kStartX = 0x90, kStartZ = 0x94, kEndX = 0x98, kEndZ = 0x9C, kStartY = 0xA0;
constexpr uint32_t kSpeed = 0xA4, kGravity = 0xA8;
constexpr uint32_t kCounter = 0xB0, kFlight = 0xB2;  // u16

constexpr uint32_t kBurstLobs = 30;

// The integer t x t as a float, as the game multiplies it.
float squared(int32_t t) {
    return static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(t) * static_cast<uint32_t>(t)));
}

struct Arc {
    float v, g;
};
// The arc of peak h over `flight` frames; the flight must not be 0.
Arc arc_of(float h, int32_t flight) { return {4.0f * h / static_cast<float>(flight), 8.0f * h / squared(flight)}; }

// Height above the start after t frames of an arc.
float height_at(const Arc& a, int32_t t) { return static_cast<float>(t) * a.v - squared(t) * a.g * 0.5f; }

float random_unit(uint8_t* rdram, MipsContext* ctx) {
    GuestCall c(rdram, ctx);
    return c.call(ss::scene_random_unit).f0();
}

}  // namespace lobbed_arcs_detail

// f12 start x, f14 start z, a2 end x, a3 end z; on the stack the start height,
// the peak height and the flight time (the low half of its word). v0 = 1
// when the process was made. A flight time of 0 keeps v and g at 0: the lob
// ends in its first frame.
void scene_fx_lob_spawn(uint8_t* rdram, MipsContext* ctx) {
    namespace d = lobbed_arcs_detail;
    Guest g(rdram, ctx);
    const float start_x = g.f12(), start_z = g.f14();
    const uint32_t end_x = g.a2(), end_z = g.a3(), start_y = g.arg(4);
    const float peak = bits_f32(g.arg(5));
    const uint32_t flight = g.arg(6) & 0xFFFF;
    const uint32_t p = effect_spawn::spawn(rdram, ctx, sym::scene_script::scene_fx_lob_descriptor);
    if (p == 0) {
        g.ret(0);
        return;
    }
    g.wf32(p + d::kStartX, start_x);
    g.wf32(p + d::kStartZ, start_z);
    g.w32(p + d::kEndX, end_x);
    g.w32(p + d::kEndZ, end_z);
    g.w32(p + d::kStartY, start_y);
    const d::Arc arc = flight != 0 ? d::arc_of(peak, static_cast<int32_t>(flight)) : d::Arc{0.0f, 0.0f};
    g.wf32(p + d::kSpeed, arc.v);
    g.wf32(p + d::kGravity, arc.g);
    g.w16(p + d::kCounter, 0);
    g.w16(p + d::kFlight, flight);
    g.ret(1);
}

// f12 start x, f14 start z, a2 end x, a3 end z; on the stack the start
// height, the largest peak height, the spread and the flight time: 30 lobs
// toward end points shifted by up to half the spread in x and z, each with
// its own share of the largest peak. A lob refused for want of a process is
// not tried again.
void scene_fx_lob_burst(uint8_t* rdram, MipsContext* ctx) {
    namespace d = lobbed_arcs_detail;
    Guest g(rdram, ctx);
    const float start_x = g.f12(), start_z = g.f14(), end_x = bits_f32(g.a2()), end_z = bits_f32(g.a3());
    const uint32_t start_y = g.arg(4);
    const float peak = bits_f32(g.arg(5)), spread = bits_f32(g.arg(6));
    const uint32_t flight = g.arg(7) & 0xFFFF;
    for (uint32_t i = 0; i < d::kBurstLobs; i++) {
        const float jx = (d::random_unit(rdram, ctx) - 0.5f) * spread;
        const float jz = (d::random_unit(rdram, ctx) - 0.5f) * spread;
        const float r = d::random_unit(rdram, ctx);
        GuestCall c(rdram, ctx);
        c.f12(start_x).f14(start_z).a(2, f32_bits(end_x + jx)).a(3, f32_bits(end_z + jz));
        c.stack(4, start_y).stackf(5, peak * r).stack(6, flight);
        c.call(sym::scene_script::scene_fx_lob_spawn);
    }
}

// f12 peak height, a1 flight time: the arc's v and g for the height routine.
// A flight time of 0 leaves the last arc as it was.
void scene_arc_set(uint8_t* rdram, MipsContext* ctx) {
    namespace d = lobbed_arcs_detail;
    Guest g(rdram, ctx);
    const int32_t flight = static_cast<int32_t>(g.a1());
    if (flight == 0) return;
    const d::Arc arc = d::arc_of(g.f12(), flight);
    g.wf32(sym::scene_script::scene_arc_speed, arc.v);
    g.wf32(sym::scene_script::scene_arc_gravity, arc.g);
}

// a0 frame t: f0 = the height of the last arc after t frames.
void scene_arc_height_at(uint8_t* rdram, MipsContext* ctx) {
    namespace d = lobbed_arcs_detail;
    Guest g(rdram, ctx);
    const d::Arc arc{g.f32(sym::scene_script::scene_arc_speed), g.f32(sym::scene_script::scene_arc_gravity)};
    g.retf(d::height_at(arc, static_cast<int32_t>(g.a0())));
}

// One frame of a lob: along the line from start to end by t / T, at the
// start height plus the arc's height, facing the camera; it ends in the frame
// that lands it on the end point (T + 1 frames). A flight time of 0 ends it
// at once, before it divides by zero.
void fx_billboard_883_update(uint8_t* rdram, MipsContext* ctx) {
    namespace d = lobbed_arcs_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), slot = g.u32(g.u32(g.a1()) + fx_slot::kSlot);
    const uint32_t t = g.u16(process + d::kCounter), flight = g.u16(process + d::kFlight);
    if (flight == 0) {
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    const float s = static_cast<float>(t) / static_cast<float>(flight);
    const float start_x = g.f32(process + d::kStartX), start_z = g.f32(process + d::kStartZ);
    g.wf32(slot + fx_slot::kPosX, start_x + s * (g.f32(process + d::kEndX) - start_x));
    g.wf32(slot + fx_slot::kPosZ, start_z + s * (g.f32(process + d::kEndZ) - start_z));
    const d::Arc arc{g.f32(process + d::kSpeed), g.f32(process + d::kGravity)};
    const float tf = static_cast<float>(t);
    g.wf32(slot + fx_slot::kPosY,
           g.f32(process + d::kStartY) + arc.v * tf - d::squared(static_cast<int32_t>(t)) * arc.g * 0.5f);
    camera_facing::face_camera(rdram, ctx, slot);
    g.w16(process + d::kCounter, t + 1);
    if (flight < t + 1) call(rdram, ctx, sym::process_destroy, process);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_fx_lob_burst, 0xF8),
    QV_FN(scene_arc_set, 0x4C),
    QV_FN(scene_arc_height_at, 0x48),
    QV_FN(scene_fx_lob_spawn, 0xDC),
    QV_FN(fx_billboard_883_update, 0x1E4))
// clang-format on

}  // namespace game::scene_script
