// Opening a message: every message window and line slot is cleared, the
// window layout goes back to its defaults and the script is handed to the
// message process.
#include "boot/text/message.h"

#include "game/kit.h"

namespace game::boot {

void message_window_open(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t script = g.a0();

    for (uint32_t w = 0; w < kMessageWindowCount; w++) {
        GuestCall c(rdram, ctx);
        c.a(0, w).a(1, sym::message_window_keys).a(2, 0).a(3, 0).stack(4, 0).stack(5, 0).stack(6, 0);
        c.call(sym::text_window_set_params);
    }
    for (uint32_t s = 0; s < kMessageLineSlots; s++) {
        call(rdram, ctx, sym::text_slot_compose, s, 0u, 0u, sym::message_empty_text);
    }

    g.w32(message_state::kTextPtr, script);
    g.w32(message_state::kReturnPtr, 0);
    for (uint32_t b = 0; b < 4; b++) g.w8(message_state::kChoice + b, 0);

    using namespace message_layout;
    for (uint32_t off = controller; off <= frame_type; off += 2) g.w16(sym::message_layout + off, 0);
    for (uint32_t i = 0; i < std::size(kDefaults); i++) g.w16(sym::message_layout + frame_x + 2 * i, kDefaults[i]);

    g.w16(kGameStateMessageWord, 0);
    g.w16(kGameStateRevealWord, 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(message_window_open, 0x1D0))
// clang-format on

}  // namespace game::boot
