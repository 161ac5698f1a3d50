// Stepping the selection through the spawn serials in use, and the colour
// display list a flat-coloured process draws with.
#include "boot/process/display_object.h"
#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace spawn_serial_detail {
inline constexpr uint32_t kSerial = 0x35;       // u8 of a process record
inline constexpr uint32_t kFirstChild = 0x08;   // word
inline constexpr uint32_t kNextSibling = 0x00;  // word
inline constexpr uint32_t kFirstObject = 0x24;  // word
inline constexpr uint32_t kColourList = 0x9C;   // 24 bytes of the work area
inline constexpr uint32_t kObjectDrawWord = 0x24;
inline constexpr uint32_t kColourDrawWord = boot::draw_priority(0x600);
inline constexpr uint32_t kSelected = sym::game_state + 0x108;  // u8
// The layer parents searched, in order.
inline constexpr uint32_t kParents[] = {sym::game_state + 0x40, sym::game_state + 0x44, sym::game_state + 0x4C,
                                        sym::game_state + 0x50};
inline constexpr uint32_t kCallList = 0xDE000000, kSetPrimColour = 0xFA000000, kEndList = 0xDF000000;

inline bool selected(const Guest& g, uint32_t p) {
    const uint32_t serial = g.u8(p + kSerial);
    return serial != 0 && serial == g.u8(kSelected);
}
}  // namespace spawn_serial_detail

// (process) -> 1 when the process or one of its direct children carries the
// selected spawn serial.
void process_or_child_has_serial(uint8_t* rdram, MipsContext* ctx) {
    using namespace spawn_serial_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    if (selected(g, p)) {
        g.ret(1);
        return;
    }
    for (uint32_t c = g.u32(p + kFirstChild); c != 0; c = g.u32(c + kNextSibling)) {
        if (selected(g, c)) {
            g.ret(1);
            return;
        }
    }
    g.ret(0);
}

// (step) Moves the selected serial by `step` until a layer parent or one of
// its children carries it, or it comes back to where it started.
void spawn_serial_select_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace spawn_serial_detail;
    Guest g(rdram, ctx);
    const uint32_t step = g.a0() & 0xFF;
    const uint32_t start = g.u8(kSelected);
    for (;;) {
        g.w8(kSelected, g.u8(kSelected) + step);
        for (uint32_t parent : kParents) {
            if (call(rdram, ctx, sym::process_or_child_has_serial, g.u32(parent)) != 0) return;
        }
        if (g.u8(kSelected) == start) return;
    }
}

// (process, red, green, blue, alpha on the stack) -> the address of the
// process's colour list, which calls the flat shape with that colour.
void process_color_display_list(uint8_t* rdram, MipsContext* ctx) {
    using namespace spawn_serial_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t colour = (g.a1() & 0xFF) << 24 | (g.a2() & 0xFF) << 16 | (g.a3() & 0xFF) << 8 | (g.arg(4) & 0xFF);
    g.w32(g.u32(p + kFirstObject) + kObjectDrawWord, kColourDrawWord);
    const uint32_t list = p + kColourList;
    const uint32_t words[6] = {kCallList, sym::process_color_shape_list, kSetPrimColour, colour, kEndList, 0};
    for (uint32_t i = 0; i < 6; i++) g.w32(list + 4 * i, words[i]);
    g.ret(list);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(process_or_child_has_serial, 0x7C),
    QV_FN(spawn_serial_select_step, 0x94),
    QV_FN(process_color_display_list, 0x74))
// clang-format on

}  // namespace game::main
