// The input-source options: where the game takes its input from in a scene.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace input_source_detail {
inline constexpr uint32_t kInputSource = sym::game_state + 0x16B;  // u8: 0 none, 1/3/4 controller 1, 2 demo
inline constexpr uint32_t kDemoLive = sym::game_state + 0x16C;     // u8: 1 live input in a demo scene
inline constexpr uint32_t kDemoNumber = sym::game_state + 0x16D;   // u8: the demonstration played
}  // namespace input_source_detail

void option_get_bd5b(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(input_source_detail::kInputSource));
}

void option_get_bd5c(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(input_source_detail::kDemoLive));
}

void option_get_bd5d(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(input_source_detail::kDemoNumber));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(option_get_bd5b, 0xC),
    QV_FN(option_get_bd5c, 0xC),
    QV_FN(option_get_bd5d, 0xC))
// clang-format on

}  // namespace game::main
