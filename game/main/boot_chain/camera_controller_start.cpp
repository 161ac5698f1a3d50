// The camera controller's first state: it creates the first camera process
// and the process that owns the kind objects, records both in the game state
// and passes on to the controller's per-frame handler.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main::camera_controller {

namespace {

constexpr uint32_t kCameraModeProcess = sym::game_state + 0x24C;
constexpr uint32_t kKindObjectOwner = sym::game_state + 0x250;

}  // namespace

// (a0 = the camera controller process) Both children are recorded as created,
// 0 when the process pool is empty.
void camera_controller_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    g.w32(kCameraModeProcess, call(rdram, ctx, sym::process_create_child, self, sym::first_camera_process_descriptor));
    g.w32(kKindObjectOwner, call(rdram, ctx, sym::process_create_child, self, sym::kind_object_owner_descriptor));
    call(rdram, ctx, sym::process_goto, self, sym::func_8010DD4C_100651C);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(camera_controller_start, 0x5C))
// clang-format on

}  // namespace game::main::camera_controller
