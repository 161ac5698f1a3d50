// The player's easing toward a point behind a target angle, and the predicate
// on the player's status and a newly pressed B.
#include "free_control.h"

namespace game::field {

void player_status_button_test(uint8_t* rdram, MipsContext* ctx) {
    using namespace free_control;
    Guest g(rdram, ctx);
    const uint32_t status = g.u16(gs(kStatusFlags));
    if ((status & kStatusToCompanion) != 0) {
        g.ret(1);
        return;
    }
    const uint32_t pad = g.u32(g.u32(gs(kLivePtr)) + kPadPtr);
    const bool b_pressed = (g.u16(pad + kPadPressed) & kButtonB) != 0;
    g.ret(b_pressed && (status & (kStatusIdle | kStatusMoving)) != 0 ? 1 : 0);
}

// Moves the player's model a quarter of the way toward the point d behind
// (x, z) along angle a, and turns its yaw a quarter of the way toward a.
void player_ease_toward_point(uint8_t* rdram, MipsContext* ctx) {
    using namespace free_control;
    Guest g(rdram, ctx);
    const float x = g.f12();
    const float z = bits_f32(g.a2());
    const float d = bits_f32(g.a3());
    const int16_t angle = static_cast<int16_t>(g.arg(4));
    const uint32_t angle_word = static_cast<uint32_t>(static_cast<int32_t>(angle));

    const float tx = x - d * angle_trig(rdram, ctx, sym::angle_sin, angle_word);
    const float tz = z - d * angle_trig(rdram, ctx, sym::angle_cos, angle_word);
    const uint32_t model = player_model(g);
    const float mx = g.f32(model + kModelX);
    g.wf32(model + kModelX, static_cast<float>(static_cast<double>(tx - mx) * 0.25 + static_cast<double>(mx)));
    const float mz = g.f32(model + kModelZ);
    g.wf32(model + kModelZ, static_cast<float>(static_cast<double>(mz) + static_cast<double>(tz - mz) * 0.25));

    const int16_t yaw = g.s16(model + kModelYaw);
    int32_t delta = static_cast<int16_t>(angle - yaw) & 0x1FFF;
    if ((delta & 0x1000) != 0) delta -= 0x2000;
    const double turned = static_cast<double>(yaw) + static_cast<double>(delta) * 0.25;
    g.w16(model + kModelYaw, static_cast<uint32_t>(trunc_to_s32(turned)));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(player_status_button_test, 0x4C),
    QV_FN(player_ease_toward_point, 0x174))
// clang-format on

}  // namespace game::field
