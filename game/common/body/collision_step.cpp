// The collision step of the player's movement: shifts the contact state of
// the last step, resolves the body and turns the result into the contact
// state bits (on ground, touching a steep surface) and the vertical speed.
#include <cmath>

#include "body.h"

namespace game::common::body {

namespace {

constexpr uint32_t kFlagCollides = 0x100;
constexpr uint32_t kPreviousContact = 0x2, kOnGround = 0x4, kSteep = 0x8;
constexpr uint32_t kFloorBit = 0x0001, kTopBit = 0x0020, kSideBits = 0x0FDE;
// A unit y that marks a wall normal of length 0.
constexpr float kNoNormal = 5.0f;

bool soft_floor(uint32_t kind) { return kind == 22 || kind == 26; }

}  // namespace

void body_collision_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if ((g.u32(process + kObjectFlags) & kFlagCollides) == 0) return;
    uint32_t state = g.u32(process + kContactState);
    state = (state & kOnGround) != 0 ? state | kPreviousContact : state & ~kPreviousContact;
    state &= ~(kOnGround | kSteep);
    g.w32(process + kContactState, state);

    const uint32_t result = call(rdram, ctx, sym::common::func_801C5A5C_10905AC, process) & 0xFFFF;
    g.w32(process + kContactCopy, g.u32(gs(kContactBits)));
    if (result == 0) return;

    const float nx = g.f32(gs(kWallNormal)), ny = g.f32(gs(kWallNormal + 4)), nz = g.f32(gs(kWallNormal + 8));
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    const float unit_y = length != 0.0f ? ny / length : kNoNormal;
    const bool soft = soft_floor(g.u8(gs(kFloorKind)));
    if ((result & kFloorBit) != 0 && !soft) {
        g.w32(process + kContactState, g.u32(process + kContactState) | kOnGround);
        g.wf32(process + kVelocityY, 0.0f);
    }
    if ((result & kTopBit) != 0 && !soft) g.wf32(process + kVelocityY, 0.0f);
    if ((result & kSideBits) != 0 && unit_y != kNoNormal) {
        if (static_cast<double>(std::fabs(unit_y)) < g.f64(sym::common::body_steepness_limit)) {
            g.w32(process + kContactState, g.u32(process + kContactState) | kSteep);
        } else if (!soft) {
            g.wf32(process + kVelocityY, 0.0f);
            g.w32(process + kContactState, g.u32(process + kContactState) | kOnGround);
        }
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(body_collision_step, 0x29C))
// clang-format on

}  // namespace game::common::body
