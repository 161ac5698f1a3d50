// Routines that the overlay's data hands to openable objects: the inert and
// falling options, the drop onto the ground below, the first display object
// kept at the object's position, and one frame of falling under gravity with
// the landing on the ground.
#include "game/kit.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace openable_ground {

// field_openable work fields.
constexpr uint32_t kFirstObject = 0x24, kVelocity = 0x40, kPosition = 0x90, kOptions = 0xA8;
constexpr uint32_t kInert = 0x0001, kFalling = 0x0008;
constexpr uint32_t kSlot = 0x30, kSlotPosition = 0x04;
// The last probe's contact height and triangle attribute.
constexpr uint32_t kContactHeight = 0x384, kContactAttribute = 0x35A;
constexpr uint32_t kNoLanding = 22;
constexpr float kGroundDepth = 1000.0f;
constexpr double kModelHeight = 1.5;

struct Point {
    float x, y, z;
};

Point position(const Guest& g, uint32_t process) {
    return {g.f32(process + kPosition), g.f32(process + kPosition + 4), g.f32(process + kPosition + 8)};
}

// The vertical segment probe at (x, z) from height `from` down to `to`:
// true on contact.
bool probe(uint8_t* rdram, MipsContext* ctx, float x, float from, float z, float to) {
    GuestCall c(rdram, ctx);
    c.f12(x).f14(from).a(2, f32_bits(z)).a(3, f32_bits(x)).stackf(4, to).stackf(5, z);
    return c.call(sym::collision_probe_any).v0() != 0;
}

float contact_height(const Guest& g) { return g.f32(sym::game_state + kContactHeight); }

bool outside(uint8_t* rdram, MipsContext* ctx, const Point& p) {
    GuestCall c(rdram, ctx);
    c.f12(p.x).f14(p.y).a(2, f32_bits(p.z));
    return c.call(sym::field::position_outside_bounds).v0() != 0;
}

void set_option(uint8_t* rdram, MipsContext* ctx, uint32_t option) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w16(process + kOptions, g.u16(process + kOptions) | option);
}

void snap_to_ground(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const Point p = position(g, process);
    if (probe(rdram, ctx, p.x, p.y, p.z, p.y - kGroundDepth)) g.wf32(process + kPosition + 4, contact_height(g));
}

void model_follow(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t object = g.u32(process + kFirstObject);
    if (object == 0) return;
    const uint32_t slot = g.u32(object + kSlot) + kSlotPosition;
    const Point p = position(g, process);
    g.wf32(slot, p.x);
    g.wf32(slot + 4, static_cast<float>(static_cast<double>(p.y) + kModelHeight));
    g.wf32(slot + 8, p.z);
}

void fall_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t speed = process + kVelocity + 4, height = process + kPosition + 4;
    if (outside(rdram, ctx, position(g, process))) {
        for (uint32_t i = 0; i < 3; i++) g.wf32(process + kVelocity + 4 * i, 0.0f);
        return;
    }
    if ((g.u16(process + kOptions) & kFalling) != 0) {
        const float v = g.f32(speed);
        const float y = v + g.f32(height);
        g.wf32(height, y);
        const float v2 = static_cast<float>(static_cast<double>(v) - g.f64(sym::field::field_openable_fall_gravity));
        g.wf32(speed, v2);
        const float from = static_cast<float>(static_cast<double>(y) - 2.0 * static_cast<double>(v2));
        const float to =
            static_cast<float>(static_cast<double>(y) - g.f64(sym::field::field_openable_fall_probe_depth));
        const Point p = position(g, process);
        if (probe(rdram, ctx, p.x, from, p.z, to) && g.u8(sym::game_state + kContactAttribute) != kNoLanding) {
            g.wf32(height, contact_height(g));
            g.wf32(speed, 0.0f);
        }
    }
    if (outside(rdram, ctx, position(g, process))) {
        g.w16(process + kOptions, g.u16(process + kOptions) & ~kFalling);
        g.wf32(speed, 0.0f);
    }
}

}  // namespace openable_ground

void field_openable_snap_to_ground(uint8_t* rdram, MipsContext* ctx) { openable_ground::snap_to_ground(rdram, ctx); }
void field_openable_set_inert(uint8_t* rdram, MipsContext* ctx) {
    openable_ground::set_option(rdram, ctx, openable_ground::kInert);
}
void field_openable_set_falling(uint8_t* rdram, MipsContext* ctx) {
    openable_ground::set_option(rdram, ctx, openable_ground::kFalling);
}
void field_openable_model_follow(uint8_t* rdram, MipsContext* ctx) { openable_ground::model_follow(rdram, ctx); }
void field_openable_fall_step(uint8_t* rdram, MipsContext* ctx) { openable_ground::fall_step(rdram, ctx); }

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_openable_snap_to_ground, 0x60),
    QV_FN(field_openable_set_inert, 0x14),
    QV_FN(field_openable_set_falling, 0x14),
    QV_FN(field_openable_model_follow, 0x50),
    QV_FN(field_openable_fall_step, 0x130))
// clang-format on

}  // namespace game::field
