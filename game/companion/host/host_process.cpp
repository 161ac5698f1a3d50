// The host process: code outside the overlay (a screen of the title overlay)
// starts one process of the overlay, which opens the field menu window and
// ends once the menu has closed, and asks every frame whether it has ended.
#include "game/kit.h"
#include "sym/companion.h"
#include "sym/main.h"

namespace game::companion::host {

namespace host_process_detail {

constexpr uint32_t kDescriptorWords = 5;
constexpr uint32_t kLayer = 3;

}  // namespace host_process_detail

// () Creates the host process from its descriptor on its layer unless one
// exists already; v0 = 1 when it was created, 0 otherwise.
void host_process_spawn(uint8_t* rdram, MipsContext* ctx) {
    using namespace host_process_detail;
    Guest g(rdram, ctx);
    if (g.u32(sym::companion::host_process_ptr) != 0) {
        g.ret(0);
        return;
    }
    GuestCall c(rdram, ctx);
    c.a(0, 0);
    for (uint32_t i = 0; i < kDescriptorWords; i++) c.a(1 + i, g.u32(sym::companion::host_process_descriptor + 4 * i));
    c.stack(6, kLayer).call(sym::process_spawn);
    const uint32_t process = c.v0();
    g.w32(sym::companion::host_process_ptr, process);
    g.ret(process != 0 ? 1 : 0);
}

// () v0 = 1 when no host process exists, else 0.
void host_process_absent(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(sym::companion::host_process_ptr) == 0 ? 1 : 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(host_process_spawn, 0x90),
    QV_FN(host_process_absent, 0x24))
// clang-format on

}  // namespace game::companion::host
