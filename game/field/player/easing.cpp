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
    const int16_t angle = static_cast<int16_t>(g.arg(4));
    ease_model_toward(rdram, ctx, g.f12(), bits_f32(g.a2()), bits_f32(g.a3()), angle);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(player_status_button_test, 0x4C),
    QV_FN(player_ease_toward_point, 0x174))
// clang-format on

}  // namespace game::field
