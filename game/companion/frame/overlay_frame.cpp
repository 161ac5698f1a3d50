// The field companion overlay's frame: a process that moves on to the handler
// its work area keeps, and the bodies that several of the overlay's addresses
// share with routines elsewhere in the game (an empty routine and an idle
// process handler).
#include "game/kit.h"
#include "main/scene/shared_bodies.h"
#include "sym/companion.h"

namespace game::companion::frame {

namespace {
constexpr uint32_t kSavedHandler = 0x8C;  // word of the process's work area
}  // namespace

// (process) Moves the process on to the handler kept at its +0x8C.
void process_goto_saved(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::process_goto, process, g.u32(process + kSavedHandler));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(process_goto_saved, 0x20),
    QV_SHARED(func_80378330_1301940, 0x8, ::game::main::empty_function),
    QV_SHARED(func_803784C0_1301AD0, 0xC, ::game::main::camera_director::camera_mode_none),
    QV_SHARED(func_8037B9E4_1304FF4, 0xC, ::game::main::camera_director::camera_mode_none),
    QV_SHARED(func_8037D5BC_1306BCC, 0x8, ::game::main::empty_function),
    QV_SHARED(func_80380E80_130A490, 0x8, ::game::main::empty_function),
    QV_SHARED(func_80381078_130A688, 0xC, ::game::main::camera_director::camera_mode_none),
    QV_SHARED(func_803820E0_130B6F0, 0xC, ::game::main::camera_director::camera_mode_none),
    QV_SHARED(func_80386FD4_13105E4, 0xC, ::game::main::camera_director::camera_mode_none))
// clang-format on

}  // namespace game::companion::frame
