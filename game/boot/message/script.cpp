// The message script: the process's first handler, the script step that runs
// command words until one waits, and the save, variable and test commands.
#include "boot/message/engine.h"
#include "boot/process/message.h"
#include "game/kit.h"
#include "sym/main.h"

namespace game::boot {

namespace {

// The waiting state that each answer 1..7 of message_text_word starts.
constexpr uint32_t kTextWaitStates[8] = {0,
                                         sym::message_state_new_page,
                                         sym::message_state_scroll,
                                         sym::message_state_page_wait,
                                         sym::message_state_page_wait,
                                         sym::func_80019898_1A498,
                                         sym::message_state_close,
                                         sym::message_state_continue};

constexpr uint32_t kTextRunEnd = 8;

// Address of script variable i: the table names the u16 of each variable.
uint32_t script_variable(const Guest& g, uint32_t i) { return g.u32(sym::message_script_variables + 4 * i); }

}  // namespace

void message_process_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::message_window_open, 0u);
    message_detail::goto_state(rdram, ctx, process, sym::func_80017BB8_187B8);
}

// The script step: runs the message's command words until one of them waits.
void func_80017BB8_187B8(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using namespace message_state;
    using namespace message_detail;
    const uint32_t process = g.a0();

    if (g.u32(kTextPtr) == 0) return;
    const uint32_t wait = layout(message_layout::wait_counter);
    if (g.u16(wait) != 0) {
        g.w16(wait, g.u16(wait) - 1);
        return;
    }

    // A choice list is begun and ended within one step.
    bool building = false;
    for (;;) {
        uint32_t ptr = g.u32(kTextPtr);
        const uint32_t word = g.u32(ptr);
        ptr += 4;
        g.w32(kTextPtr, ptr);

        switch (word & 0xF) {
            case 0: {
                if (building) {
                    const uint32_t choice = g.u32(kChoiceCursor);
                    g.w8(choice + message_choice::slot, g.u8(kLineSlot));
                    g.w16(choice + message_choice::x, g.u16(kPenX));
                }
                for (;;) {
                    const uint32_t at = g.u32(kTextPtr);
                    g.w32(kTextPtr, at + 4);
                    const uint32_t answer = call(rdram, ctx, sym::message_text_word, g.u32(at));
                    if (answer == 0) continue;
                    if (answer == kTextRunEnd) break;
                    goto_state(rdram, ctx, process, kTextWaitStates[answer & 7]);
                    return;
                }
                break;
            }
            case 1:
                if (!building) {
                    g.w32(kTextPtr, g.u32(ptr));
                } else {
                    // One more answer: the record under the cursor takes the target
                    // and the next record is linked after it.
                    using namespace message_choice;
                    const uint32_t choice = g.u32(kChoiceCursor);
                    g.w32(choice + target, g.u32(ptr));
                    g.w32(kTextPtr, ptr + 4);
                    g.w8(sym::message_choice + prev, g.u8(sym::message_choice + prev) + 1);
                    g.w8(choice + next, g.u8(choice + next) + 1);
                    const uint32_t added = choice + kSize;
                    g.w32(kChoiceCursor, added);
                    g.w8(added + prev, g.u8(choice + next) - 1);
                    g.w8(added + next, g.u8(choice + next));
                }
                break;
            case 2: call(rdram, ctx, sym::func_800183D0_18FD0, word); break;
            case 3: call(rdram, ctx, sym::func_80018518_19118, word); break;
            case 4:
                if (call(rdram, ctx, sym::func_80018684_19284, word) != 0) g.w32(kTextPtr, ptr + 8);
                break;
            case 5: {
                g.w32(kChoiceCursor, sym::message_choice);
                g.w8(sym::message_choice + message_choice::prev, 0);
                g.w8(sym::message_choice + message_choice::next, 0);
                const uint32_t win = window_record(g);
                const uint16_t indent = g.u16(layout(message_layout::choice_indent));
                g.w16(win + message_window::line_x, indent);
                g.w16(win + message_window::pen_x, indent);
                building = true;
                call(rdram, ctx, sym::message_line_begin, g.u8(kLineSlot));
                break;
            }
            case 6: {
                // The list becomes a ring: entry 0 goes back to the last entry and
                // the last entry on to entry 0.
                const uint8_t count = g.u8(sym::message_choice + message_choice::prev);
                g.w8(sym::message_choice + message_choice::prev, count - 1);
                g.w8(g.u32(kChoiceCursor) - message_choice::kSize + message_choice::next, 0);
                const uint32_t win = window_record(g);
                const uint16_t left = g.u16(layout(message_layout::text_x));
                g.w16(win + message_window::line_x, left);
                g.w16(win + message_window::pen_x, left);
                building = false;
                goto_state(rdram, ctx, process, sym::message_state_choice_start);
                return;
            }
            case 7: {
                const uint32_t mode = call(rdram, ctx, sym::message_word_mode, word);
                if (mode == 0) {
                    g.w32(kTextPtr, g.u32(ptr));
                } else if (mode == 1) {
                    g.w32(kTextPtr, ptr - 8);
                }
                return;
            }
            case 8:
                g.w32(kReturnPtr, ptr + 4);
                g.w32(kTextPtr, g.u32(ptr));
                break;
            default:
                if (g.u32(kReturnPtr) != 0) {
                    g.w32(kTextPtr, g.u32(kReturnPtr));
                    g.w32(kReturnPtr, 0);
                    break;
                }
                g.w16(kGameStateMessageWord, 0);
                g.w32(kTextPtr, 0);
                return;
        }
    }
}

// Save operation of bits 16..19 of a command word.
void func_800183D0_18FD0(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    using message_detail::layout;
    const uint32_t op = (g.a0() >> 16) & 0xF;
    const uint32_t save = layout(message_layout::save_word);
    const uint32_t save_2 = layout(message_layout::save_word_2);
    const uint32_t controller = g.u8(save + 1);

    switch (op) {
        case 0: g.w16(save, call(rdram, ctx, sym::func_80002BE0_37E0, controller)); break;
        case 1: g.w16(save, call(rdram, ctx, sym::func_80002D00_3900, controller)); break;
        case 2: g.w16(save, call(rdram, ctx, sym::pak_save_file_create, 1u)); break;
        case 3: g.w16(save, call(rdram, ctx, sym::func_8000303C_3C3C, controller, g.u8(save_2 + 1))); break;
        case 4: {
            GuestFrame blocks(ctx, 8);
            g.w16(save, call(rdram, ctx, sym::func_80003118_3D18, controller, blocks.addr()));
            g.w16(save_2, g.u8(blocks.addr()));
            break;
        }
        case 5: call(rdram, ctx, sym::message_window_set_preset, g.u16(save)); break;
        case 6: call(rdram, ctx, sym::message_cmd_list_redraw); break;
        case 7: call(rdram, ctx, sym::pak_save_file_create, 0u); break;
        case 8: g.w16(save, call(rdram, ctx, sym::pak_save_file_create, 2u)); break;
        case 9: {
            GuestFrame found(ctx, 8);
            g.w16(save, call(rdram, ctx, sym::func_80002DBC_39BC, controller, 0u, found.addr()));
            break;
        }
        case 10: g.w16(save, call(rdram, ctx, sym::save_file_has_saves, controller)); break;
        default: break;
    }
}

// Variable operation: variable A (bits 8..12) with the constant K or the
// variable B (both bits 16..31), stored as 16 bits.
void func_80018518_19118(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t word = g.a0();
    const uint32_t op = (word >> 4) & 0xF;
    const uint32_t a = script_variable(g, (word >> 8) & 0x1F);
    const uint16_t k = static_cast<uint16_t>(word >> 16);

    switch (op) {
        case 0: g.w16(a, k); break;
        case 1: g.w16(a, g.u16(a) + k); break;
        case 2: g.w16(a, g.u16(a) - k); break;
        case 3: g.w16(a, g.u16(script_variable(g, k))); break;
        case 4: g.w16(a, g.u16(a) + g.u16(script_variable(g, k))); break;
        case 5: g.w16(a, g.u16(a) - g.u16(script_variable(g, k))); break;
        default: break;
    }
}

// Test: variable A against the constant K (ops 0..5) or the variable B (ops
// 6..11), unsigned; ops 12..15 always hold.
void func_80018684_19284(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t word = g.a0();
    const uint32_t op = (word >> 4) & 0xF;
    if (op >= 12) {
        g.ret(1);
        return;
    }
    const uint16_t a = g.u16(script_variable(g, (word >> 8) & 0x1F));
    const uint16_t k = static_cast<uint16_t>(word >> 16);
    const uint16_t b = op >= 6 ? g.u16(script_variable(g, k)) : k;
    bool holds = false;
    switch (op % 6) {
        case 0: holds = a != b; break;
        case 1: holds = a == b; break;
        case 2: holds = a > b; break;
        case 3: holds = a < b; break;
        case 4: holds = a >= b; break;
        default: holds = a <= b; break;
    }
    g.ret(holds ? 1 : 0);
}

void message_word_mode(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret((g.a0() >> 8) & 0xF);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(message_process_start, 0x38),
    QV_FN(func_80017BB8_187B8, 0x454),
    QV_FN(func_800183D0_18FD0, 0x148),
    QV_FN(func_80018518_19118, 0x16C),
    QV_FN(func_80018684_19284, 0x338),
    QV_FN(message_word_mode, 0xC))
// clang-format on

}  // namespace game::boot
