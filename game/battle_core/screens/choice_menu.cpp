// The post-battle choice menu: a framed list of three options with a cursor
// that either controller moves with the stick (with auto-repeat) and confirms
// with A. The choice is handed to the parent process, which acts on it.
#include "game/kit.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace choice_menu_detail {

// Menu process work area.
inline constexpr uint32_t kParent = 0x0C;  // word
inline constexpr uint32_t kTimer = 0xB0;   // s16
// The parent process: the selected option; bit 0x80 once confirmed.
inline constexpr uint32_t kChoiceCursor = 0xA4;  // s16
inline constexpr uint32_t kConfirmed = 0x80;

// The two sides' input records: newly pressed buttons and newly set stick
// directions (with auto-repeat).
inline constexpr uint32_t kInputRecords[] = {sym::game_state + 0x9C, sym::game_state + 0xBC};
inline constexpr uint32_t kPressed = 0x04, kStick = 0x0C;
inline constexpr uint32_t kUp = 0x800, kDown = 0x400, kButtonA = 0x8000;

inline constexpr uint32_t kImages = 0x12F;
inline constexpr uint32_t kFrameY = 124;
struct FramePiece {
    uint32_t x, image;
};
inline constexpr FramePiece kFrame[] = {{100, 0}, {116, 1}, {132, 1}, {148, 1}, {164, 1}, {180, 2}};

inline constexpr uint32_t kFirstOption = 10, kOptions = 3, kCursorSlot = 13;
inline constexpr uint32_t kOptionX = 118, kOptionY = 128, kLineHeight = 12, kOptionTextStep = 0x10;
inline constexpr uint32_t kCursorX = 106;
inline constexpr uint32_t kRepeatMask = 0x0C000000, kRepeatDelay = 10, kRepeatInterval = 3;
inline constexpr uint32_t kMoveSound = 0x300, kConfirmSound = 0x104;
inline constexpr int32_t kCloseFrames = 20;

inline bool any_side(const Guest& g, uint32_t field, uint32_t bits) {
    for (const uint32_t record : kInputRecords) {
        if ((g.u16(record + field) & bits) != 0) return true;
    }
    return false;
}

// The cursor line at the selected option.
inline void cursor(uint8_t* rdram, MipsContext* ctx, int32_t option, uint32_t text, uint32_t last) {
    call(rdram, ctx, sym::text_slot_compose, kCursorSlot, kCursorX,
         static_cast<uint32_t>(static_cast<int32_t>(kOptionY) + static_cast<int32_t>(kLineHeight) * option), text, 1, 1,
         last);
}

}  // namespace choice_menu_detail

// Waits for the menu's images, then builds the frame, the options and the
// cursor and sets the stick's auto-repeat on both controllers.
void battle_choice_menu_open(uint8_t* rdram, MipsContext* ctx) {
    namespace d = choice_menu_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    if (call(rdram, ctx, sym::resource_load_gated, self, d::kImages, 0) == 0) return;
    {
        const GuestFrame f(ctx, 8);
        g.w8(f.addr(), 0);
        for (const d::FramePiece& p : d::kFrame) {
            call(rdram, ctx, sym::battle_core::battle_menu_frame_sprite_create, self, p.x, d::kFrameY, p.image,
                 f.addr());
        }
    }
    call(rdram, ctx, sym::process_list_objects, self);
    for (uint32_t i = 0; i < d::kOptions; i++) {
        call(rdram, ctx, sym::text_slot_compose, d::kFirstOption + i, d::kOptionX, d::kOptionY + d::kLineHeight * i,
             sym::battle_core::choice_option_texts + d::kOptionTextStep * i, 1);
    }
    d::cursor(rdram, ctx, 0, sym::battle_core::choice_cursor_text, 8);
    for (uint32_t pad = 0; pad < 2; pad++) {
        call(rdram, ctx, sym::pad_set_auto_repeat, d::kRepeatMask, d::kRepeatDelay, d::kRepeatInterval, pad);
    }
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::battle_choice_menu_input);
}

// Moves the cursor up or down (wrapping round) and confirms on A.
void battle_choice_menu_input(uint8_t* rdram, MipsContext* ctx) {
    namespace d = choice_menu_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const uint32_t choice = g.u32(self + d::kParent) + d::kChoiceCursor;
    if (d::any_side(g, d::kStick, d::kUp)) {
        call(rdram, ctx, sym::sound_play, d::kMoveSound);
        int32_t c = g.s16(choice) - 1;
        if (c < 0) c = d::kOptions - 1;
        g.w16(choice, static_cast<uint32_t>(c));
        d::cursor(rdram, ctx, c, sym::battle_core::choice_cursor_up_text, 8);
    }
    if (d::any_side(g, d::kStick, d::kDown)) {
        call(rdram, ctx, sym::sound_play, d::kMoveSound);
        int32_t c = g.s16(choice) + 1;
        if (c > static_cast<int32_t>(d::kOptions) - 1) c = 0;
        g.w16(choice, static_cast<uint32_t>(c));
        d::cursor(rdram, ctx, c, sym::battle_core::choice_cursor_down_text, 8);
    }
    if (d::any_side(g, d::kPressed, d::kButtonA)) {
        d::cursor(rdram, ctx, g.s16(choice), sym::battle_core::choice_cursor_confirm_text, 4);
        call(rdram, ctx, sym::sound_play, d::kConfirmSound);
        g.w16(self + d::kTimer, static_cast<uint32_t>(d::kCloseFrames));
        call(rdram, ctx, sym::process_goto, self, sym::battle_core::battle_choice_menu_close);
    }
}

// After a short pause shows the confirmation, hands the choice over, clears
// the lines, releases the images and the auto-repeat and ends.
void battle_choice_menu_close(uint8_t* rdram, MipsContext* ctx) {
    namespace d = choice_menu_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const int32_t t = g.s16(self + d::kTimer);
    g.w16(self + d::kTimer, static_cast<uint32_t>(t - 1));
    if (t >= 0) return;
    const uint32_t choice = g.u32(self + d::kParent) + d::kChoiceCursor;
    g.w16(choice, g.u16(choice) | d::kConfirmed);
    for (uint32_t i = 0; i <= d::kOptions; i++) {
        call(rdram, ctx, sym::text_slot_compose, d::kFirstOption + i, 0, 0,
             sym::battle_core::choice_clear_texts + 4 * i);
    }
    call(rdram, ctx, sym::resource_release, d::kImages);
    call(rdram, ctx, sym::pad_reset_auto_repeat_all);
    call(rdram, ctx, sym::process_destroy, self);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_SHARED(delayed_menu_start, 0x1A8, battle_choice_menu_open),
    QV_FN(battle_choice_menu_input, 0x204),
    QV_FN(battle_choice_menu_close, 0xBC))
// clang-format on

}  // namespace game::battle_core
