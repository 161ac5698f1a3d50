// The aiming mode's shot: a muzzle point beside the player's model and a
// direction from the model's yaw and the pose's elevation, a short rumble and
// the projectile.
#include "player_steps.h"

namespace game::field {

namespace player_steps {
namespace {

// game_state: the muzzle height row and the side of the muzzle while the
// model is shown.
constexpr uint32_t kAimFireRow = 0xF7, kAimFireSide = 0xF4;
constexpr uint32_t kAimFireRows = 4;
constexpr uint32_t kAimFireRowBytes = 12;
// The display object's shown flag.
constexpr uint32_t kAimFireShown = 0x22;

struct AimFirePose {
    float distance;
    int32_t elevation;
};

}  // namespace
}  // namespace player_steps

void player_aim_fire(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_steps;
    Guest g(rdram, ctx);
    const uint32_t pose = g.a0() & 0xFF;
    if (g.u8(gs(kAimFireRow)) >= kAimFireRows) g.w8(gs(kAimFireRow), 0);
    const uint32_t row = g.u8(gs(kAimFireRow));
    AimFirePose shot;
    switch (pose) {
        case 0: shot = {g.F(sym::field::aim_muzzle_distance), 0}; break;
        case 1: shot = {5.0f, 0x2AA}; break;
        case 2: shot = {7.5f, -0x1C7}; break;
        default: return;  // the aiming mode has three poses only
    }

    const uint32_t object = g.u32(gs(free_control::kPlayerObjectPtr));
    const bool shown = g.u8(object + kAimFireShown) != 0;
    const uint32_t model = g.u32(object + free_control::kObjectModel);
    const int32_t yaw = g.s16(model + free_control::kModelYaw);
    int32_t muzzle = yaw + 0x18;
    if (shown) muzzle = g.u8(gs(kAimFireSide)) == 0 ? yaw - 0x70 : yaw - 0xB0;
    const auto trig = [&](uint32_t routine, int32_t angle) {
        return free_control::angle_trig(rdram, ctx, routine,
                                        static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(angle))));
    };
    const float side_x = shot.distance * trig(sym::angle_sin, muzzle);
    const float side_z = shot.distance * trig(sym::angle_cos, muzzle);
    const uint32_t heights = shown ? sym::field::aim_muzzle_heights_shown : sym::field::aim_muzzle_heights_hidden;
    const float px = g.f32(model + free_control::kModelX) + side_x;
    const float pz = g.f32(model + free_control::kModelZ) + side_z;
    const float py = g.f32(model + free_control::kModelY) + g.F(heights + row * kAimFireRowBytes + pose * 4);

    const int32_t heading = shown ? yaw : yaw + 0x40;
    const float dx = shot.distance * trig(sym::angle_sin, heading);
    const float dz = shot.distance * trig(sym::angle_cos, heading);
    const float dy = shot.distance * trig(sym::angle_sin, shot.elevation);

    call(rdram, ctx, sym::rumble_timed, 0, 7, 3);
    GuestCall c(rdram, ctx);
    c.f12(px).f14(py).a(2, f32_bits(pz)).a(3, f32_bits(dx)).stackf(4, dy).stackf(5, dz);
    c.call(sym::field::field_shot_fire);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(player_aim_fire, 0x35C))
// clang-format on

}  // namespace game::field
