// The first handlers of three screen processes of the fight: the combo list
// window with the moves of side A's combo, the action message window naming
// side A's current move or item, and a marker label. Each builds its panels,
// images and text lines once and hands over to its next handler.
#include "battle_core/labels/label_image.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace message_windows_detail {

using namespace labels;

// Work areas.
inline constexpr uint32_t kComboCleared = 0x91;    // u8 of the combo list
inline constexpr uint32_t kMessageCleared = 0xB3;  // u8 of the action message
inline constexpr uint32_t kParentReady = 0xAE;     // u8 of the parent: the message waits for it
inline constexpr uint32_t kMoveRowSize = 28;

inline constexpr uint32_t kTextStyle = 4;
inline constexpr uint32_t kHeadingSlot = 1, kMessageSlot = 2, kFirstLineSlot = 3;
inline constexpr uint32_t kFixedMessage = 0xFFFF;  // combatant_b's timed status 1
inline constexpr uint32_t kItemStateFirst = 11, kItemStateLast = 12, kMoveStateAlso = 15;
inline constexpr uint32_t kRepeatMask = 0x3000000, kRepeatDelay = 10, kRepeatInterval = 3;
inline constexpr uint32_t kMarkerKind = 8;
inline constexpr int32_t kMessageFrames = 20;

// A dark translucent panel of the given place and size.
inline void dark_panel(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t counter, uint32_t x, uint32_t y,
                       uint32_t width, uint32_t height) {
    call(rdram, ctx, sym::ui_panel_create_bordered, process, counter, x, y, width, height, 11, 32, 32, 32, 128, 2, 32,
         32, 32, 64);
}

// The name text of a battle_move_table row.
inline uint32_t move_name(const Guest& g, uint32_t row) { return g.u32(g.u32(row)); }

}  // namespace message_windows_detail

void combo_list_window_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace message_windows_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const uint32_t a = sym::combatant_a;
    const uint32_t n = g.u8(a + combatant::kComboPosition);
    {
        const GuestFrame count(ctx, 8);
        g.w8(count.addr(), 0);
        dark_panel(rdram, ctx, self, count.addr(), 60, 84, 206, 16);
        call(rdram, ctx, sym::text_slot_compose, kHeadingSlot, 66, 87, sym::battle_core::combo_heading_text, kTextStyle,
             0, n + 1);
        for (uint32_t i = 0; i <= n; i++) {
            const uint32_t m = g.u8(a + combatant::kComboMoves + i);
            call(rdram, ctx, sym::text_slot_compose, kFirstLineSlot + i, 76, 104 + 12 * i,
                 sym::battle_core::combo_line_text, kTextStyle, 0, i + 1,
                 move_name(g, sym::battle_move_table + kMoveRowSize * m));
        }
        dark_panel(rdram, ctx, self, count.addr(), 186, 180, 80, 16);
        dark_panel(rdram, ctx, self, count.addr(), 70, 102, 192, 12 * n + 16);
    }
    call(rdram, ctx, sym::process_list_objects, self);
    g.w8(self + kComboCleared, 0);
    call(rdram, ctx, sym::pad_set_auto_repeat, kRepeatMask, kRepeatDelay, kRepeatInterval, 0);
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::combo_list_window_update);
}

void action_message_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace message_windows_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    if (g.u8(g.u32(self + kProcParent) + kParentReady) == 0) return;
    const uint32_t a = sym::combatant_a;
    g.w8(a + combatant::kActionRating, call(rdram, ctx, sym::battle::battle_grade));
    g.w8(self + kMessageCleared, 0);
    {
        const GuestFrame count(ctx, 8);
        g.w8(count.addr(), 0);
        dark_panel(rdram, ctx, self, count.addr(), 36, 86, 240, 100);
        call(rdram, ctx, sym::battle_core::action_message_image_create, self, 46, 96, 80, 80, 255, 0, count.addr());
    }
    call(rdram, ctx, sym::process_list_objects, self);
    const uint32_t state = g.u8(a + combatant::kActionState);
    const uint32_t index = g.u8(a + combatant::kMoveIndex);
    if (g.u16(sym::combatant_b + combatant::kTimedStatus1) == kFixedMessage) {
        call(rdram, ctx, sym::text_slot_compose, kMessageSlot, 106, 100, sym::battle_core::fixed_action_message_text,
             kTextStyle, 0);
    } else if (state < kItemStateFirst || state == kMoveStateAlso) {
        call(rdram, ctx, sym::text_slot_compose, kMessageSlot, 106, 100, sym::battle_core::move_message_text,
             kTextStyle, 0, move_name(g, g.u32(a + combatant::kMoveRow)));
        call(rdram, ctx, sym::battle::battle_move_tally, index);
    } else if (state <= kItemStateLast) {
        const uint32_t name = call(rdram, ctx, sym::item_get_name, index);
        call(rdram, ctx, sym::text_slot_compose, kMessageSlot, 106, 100, sym::battle_core::item_message_text,
             kTextStyle, 0, name);
    }
    g.w16(self + kFrames, kMessageFrames);
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::action_message_update);
}

void marker_label_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace message_windows_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    {
        const GuestFrame count(ctx, 8);
        g.w8(count.addr(), 0);
        call(rdram, ctx, sym::battle_core::marker_image_create, self, 50, 80, g.u8(self + kSide), kMarkerKind,
             count.addr(), 0);
    }
    call(rdram, ctx, sym::process_list_objects, self);
    g.w16(self + kFrames, 0);
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::marker_label_update);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(marker_label_start, 0x64),
    QV_FN(combo_list_window_start, 0x2D4),
    QV_FN(action_message_start, 0x1F4))
// clang-format on

}  // namespace game::battle_core
