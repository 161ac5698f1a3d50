// The message choice states: once the answers are shown a cursor glyph marks
// the selected one; the message controller's directions move it around the
// list's ring and a press picks the answer under it.
#include "boot/message/engine.h"
#include "game/kit.h"

namespace game::boot {

namespace {

void message_draw_at_choice(uint8_t* rdram, MipsContext* ctx, uint32_t entry, uint16_t code) {
    Guest g(rdram, ctx);
    const uint32_t record = message_detail::choice_record(entry);
    message_detail::message_draw_code(rdram, ctx, g.u8(record + message_choice::slot),
                                      static_cast<uint16_t>(g.u16(record + message_choice::x)), code);
}

// Moves the cursor from one answer to another.
void message_move_choice(uint8_t* rdram, MipsContext* ctx, uint32_t from, uint32_t to) {
    Guest g(rdram, ctx);
    message_draw_at_choice(rdram, ctx, from, kChoiceBlankCode);
    message_draw_at_choice(rdram, ctx, to, kChoiceCursorCode);
    g.w8(message_state::kChoice, to);
}

}  // namespace

void message_state_choice_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::message_is_revealing) != 0) return;
    g.w8(message_state::kChoice, 0);
    message_draw_at_choice(rdram, ctx, 0, kChoiceCursorCode);
    message_detail::goto_state(rdram, ctx, process, sym::message_state_choice);
}

void message_state_choice(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace message_choice;
    const uint32_t process = g.a0();
    message_detail::refresh_buttons(g);

    const uint32_t s = g.u8(message_state::kChoice);
    const uint32_t p = g.u8(message_detail::choice_record(s) + prev);
    const uint32_t n = g.u8(message_detail::choice_record(s) + next);
    // Answers in one line slot run across, else down.
    const bool across = g.u8(message_detail::choice_record(s) + slot) == g.u8(message_detail::choice_record(n) + slot);
    const uint16_t back = across ? 0x200 : 0x800;
    const uint16_t on = across ? 0x100 : 0x400;

    const uint32_t pad = message_detail::message_pad(g);
    uint16_t directions = g.u16(pad + kPadNewDirections);
    if (directions & back) {
        message_move_choice(rdram, ctx, s, p);
        directions = g.u16(pad + kPadNewDirections);
    }
    if (directions & on) message_move_choice(rdram, ctx, s, n);

    if (!message_detail::take_press(g)) return;
    g.w32(message_state::kTextPtr,
          g.u32(message_detail::choice_record(g.u8(message_state::kChoice)) + message_choice::target));
    message_detail::goto_state(rdram, ctx, process, sym::func_80017BB8_187B8);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(message_state_choice_start, 0x88),
    QV_FN(message_state_choice, 0x3EC))
// clang-format on

}  // namespace game::boot
