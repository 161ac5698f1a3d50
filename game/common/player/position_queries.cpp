// What the field modules and the field core ask about the player: within a
// radius of a point, ready to be addressed; and a process moved by the offset
// that the last animation step published.
#include <cmath>

#include "player.h"

namespace game::common {

using namespace player;

// Moves the process's model by the animation offset when the offset is no
// longer than a1 (a float's bits); a longer one is ignored as a whole.
void process_add_animation_offset(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const float limit = bits_f32(g.a1());
    const float vx = g.f32(gs(kAnimationOffset));
    const float vy = g.f32(gs(kAnimationOffset + 4));
    const float vz = g.f32(gs(kAnimationOffset + 8));
    const float length = std::sqrt(vx * vx + vy * vy + vz * vz);
    if (!(length <= limit)) {
        g.ret(0);
        return;
    }
    const uint32_t model = process_model(g, process);
    g.wf32(model + kModelX, g.f32(model + kModelX) + vx);
    g.wf32(model + kModelY, g.f32(model + kModelY) + vy);
    g.wf32(model + kModelZ, g.f32(model + kModelZ) + vz);
    g.ret(1);
}

// 1 when the player stands within the radius (a2, a float's bits) of the point
// (f12, f14) on the x/z plane, the circle itself included. Without a player
// object nothing stands anywhere: 0.
void player_within_radius(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float x = g.f12();
    const float z = g.f14();
    const float radius = bits_f32(g.a2());
    const uint32_t object = g.u32(gs(kPlayerObjectPtr));
    if (object == 0) {
        g.ret(0);
        return;
    }
    const uint32_t model = g.u32(object + kObjectModel);
    const float dx = g.f32(model + kModelX) - x;
    const float dz = g.f32(model + kModelZ) - z;
    g.ret(std::sqrt(dx * dx + dz * dz) <= radius ? 1 : 0);
}

// 1 when there is a player object and the player's process has its ready byte set.
void live_is_ready(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.u32(gs(kPlayerObjectPtr)) == 0) {
        g.ret(0);
        return;
    }
    g.ret(g.u8(g.u32(gs(kLivePtr)) + kReadyByte) != 0 ? 1 : 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(process_add_animation_offset, 0xC0),
    QV_FN(player_within_radius, 0x70),
    QV_FN(live_is_ready, 0x38))
// clang-format on

}  // namespace game::common
