// The request that hands the player over to take-over state 3, made only
// while no other take-over is asked for.
#include "camera_mode.h"

namespace game::main::takeover_request {

using camera::gs;

namespace {

constexpr uint32_t kRequest = gs(0x18E), kState = gs(0x190);
// The step number and the ready flag of the state-3 handler.
constexpr uint32_t kStep = gs(0x1D8), kReady = gs(0x1DC);
constexpr uint32_t kTakeoverState = 3;

}  // namespace

// () Asks for take-over state 3 from its first step; v0 = 1 when asked, 0
// when a take-over was asked for already (and nothing is written).
void player_control_start_state3(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.u16(kRequest) != 0) {
        g.ret(0);
        return;
    }
    g.w16(kRequest, 1);
    g.w16(kState, kTakeoverState);
    g.w16(kStep, 1);
    g.w16(kReady, 0);
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(player_control_start_state3, 0x40))
// clang-format on

}  // namespace game::main::takeover_request
