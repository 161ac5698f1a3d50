// The command menu's two animations, one frame per call: the slide that
// brings the newest panel to the middle of the screen while the panel before
// it leaves (and then destroys the old one and makes the new one the panel on
// screen), and the flight of the chosen row's bar and label toward the upper
// left, re-created each frame over a fading trail.
#include <cstdint>
#include <cstdlib>

#include "battle/command_menu/command_menu.h"
#include "boot/process/display_object.h"
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {

namespace menu_slide_detail {

namespace cm = ::game::battle::command_menu;
namespace obj = ::game::boot::display_object;

// Slot record of a sprite.
inline constexpr uint32_t kSlotX = 0x00, kSlotY = 0x02, kSlotWidth = 0x04, kSlotHeight = 0x06;

// The slide: the smallest step, the window in which the new panel snaps to
// its place, and the text slots it clears and uses.
inline constexpr int32_t kMinStep = 10;
inline constexpr int32_t kSnapLow = 151, kSnapHigh = 170;
inline constexpr uint32_t kTextSlots = 10, kOldTextSlot = 5;
inline constexpr uint32_t kTextArg = 0x82, kTextArg2 = 4;

// The flight: its goal relative to the screen point (160, 130), the least
// move that still drops a trail copy, and the colours of the pair.
inline constexpr int32_t kFlightOriginY = 130;
inline constexpr int32_t kGoalX = -80, kGoalY = -65;
inline constexpr int32_t kTrailMinMove = 3;
inline constexpr uint32_t kPairBar = 1, kPairBarSecond = 3, kPairLabel = 1;

uint32_t slot(const Guest& g, uint32_t object) { return g.u32(object + obj::slot); }
int32_t slot_x(const Guest& g, uint32_t object) { return g.s16(slot(g, object) + kSlotX); }
int32_t slot_width(const Guest& g, uint32_t object) { return g.s16(slot(g, object) + kSlotWidth); }
void move_x(const Guest& g, uint32_t object, int32_t step) {
    g.w16(slot(g, object) + kSlotX, static_cast<uint32_t>(slot_x(g, object) + step));
}
void set_x(const Guest& g, uint32_t object, int32_t x) { g.w16(slot(g, object) + kSlotX, static_cast<uint32_t>(x)); }

// Entry i of a group of the object-list array (the word holds the address of
// the group's first entry).
uint32_t entry(const Guest& g, uint32_t group_word, int32_t i) { return g.u32(g.u32(group_word) + 4 * i); }

// A row's text composed into a text slot, centred on the row's x.
void compose_row(uint8_t* rdram, MipsContext* ctx, uint32_t text_slot, uint32_t row, uint32_t format) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, text_slot)
        .a(1, static_cast<uint32_t>(static_cast<int16_t>(g.s16(row + cm::menu_row::x) + cm::kTextCentredX)))
        .a(2, static_cast<uint32_t>(static_cast<int32_t>(g.s16(row + cm::menu_row::y))))
        .a(3, format)
        .stack(4, kTextArg)
        .stack(5, kTextArg2)
        .stack(6, g.u32(row + cm::menu_row::text));
    c.call(sym::text_slot_compose);
}

// The chosen pair at offsets (x, y): a narrow bar and a label. v0 of each.
uint32_t pair_bar(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t list, int32_t x, int32_t y) {
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, list).a(2, cm::kBarNarrow).a(3, static_cast<uint32_t>(static_cast<int16_t>(x)));
    c.stack(4, static_cast<uint32_t>(static_cast<int16_t>(y))).stack(5, kPairBar).stack(6, kPairBarSecond);
    return c.call(sym::battle::menu_bar_create).v0();
}
uint32_t pair_label(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t list, uint32_t image, int32_t x,
                    int32_t y) {
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, list).a(2, image & 0xFF).a(3, static_cast<uint32_t>(static_cast<int16_t>(x)));
    c.stack(4, static_cast<uint32_t>(static_cast<int16_t>(y))).stack(5, kPairLabel);
    return c.call(sym::battle::menu_label_create).v0();
}

}  // namespace menu_slide_detail

// One frame of the slide (a2 bit 0: the old panel's rows carry text, bit 1:
// the new panel's). The slide is over when the slide side reads 0 afterwards.
void menu_slide_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_slide_detail;
    namespace s = sym::battle;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1(), flags = g.a2() & 0xFF;
    const int32_t old_rows = g.s8(process + cm::kRows);
    const int32_t new_rows = g.s8(process + cm::kNewRows);

    const uint32_t first_bar = entry(g, s::menu_new_bars, 0);
    const int32_t x0 = slot_x(g, first_bar), w0 = slot_width(g, first_bar);
    const int32_t x1 = new_rows > 1 ? slot_x(g, entry(g, s::menu_new_bars, 1)) : x0;
    const int32_t centre = w0 / 2 + (x0 + x1) / 2;
    const int32_t spread = x0 + w0 / 2 - centre;

    if (centre == cm::kScreenCentreX) {
        for (int32_t i = 0; i < old_rows; i++) {
            call(rdram, ctx, sym::object_destroy, entry(g, s::menu_bars, i));
            call(rdram, ctx, sym::object_destroy, entry(g, s::menu_labels, i));
        }
        g.w8(process + cm::kRows, static_cast<uint32_t>(new_rows));
        const int32_t n = static_cast<int32_t>(call(rdram, ctx, sym::process_list_objects, process));
        g.w32(s::menu_bars, list + static_cast<uint32_t>(4 * (n - 2 * new_rows)));
        g.w32(s::menu_labels, list + static_cast<uint32_t>(4 * (n - new_rows)));
        g.w8(process + cm::kSlide, 0);
        call(rdram, ctx, sym::byte_copy, s::menu_rows, s::menu_rows_prev, cm::kRowsBytes);
        return;
    }

    call(rdram, ctx, sym::text_slots_clear, kTextSlots);
    const int32_t remaining = cm::kScreenCentreX - centre;
    int32_t step = remaining / 3;
    if (std::abs(step) < kMinStep) step = remaining < 0 ? -kMinStep : kMinStep;

    for (int32_t i = 0; i < old_rows; i++) {
        move_x(g, entry(g, s::menu_bars, i), step);
        move_x(g, entry(g, s::menu_labels, i), step);
        if ((flags & 1) != 0) {
            const uint32_t row = s::menu_rows_prev + cm::menu_row::size * static_cast<uint32_t>(i);
            g.w16(row + cm::menu_row::x, static_cast<uint32_t>(g.s16(row + cm::menu_row::x) + step));
            compose_row(rdram, ctx, kOldTextSlot + static_cast<uint32_t>(i), row, s::menu_slide_old_format);
        }
    }

    const int32_t target = centre + step;
    const bool snaps = target >= kSnapLow && target < kSnapHigh;
    for (int32_t i = 0; i < new_rows; i++) {
        const uint32_t bar = entry(g, s::menu_new_bars, i), label = entry(g, s::menu_new_labels, i);
        const uint32_t row = cm::row_address(static_cast<uint32_t>(i));
        if (snaps) {
            const int32_t off = i == 0 ? spread : -spread;
            set_x(g, bar, cm::kScreenCentreX + off - w0 / 2);
            set_x(g, label, cm::kScreenCentreX + off - slot_width(g, label) / 2);
            if ((flags & 2) != 0) g.w16(row + cm::menu_row::x, static_cast<uint32_t>(cm::kScreenCentreX));
        } else {
            move_x(g, bar, step);
            move_x(g, label, step);
            if ((flags & 2) != 0) {
                g.w16(row + cm::menu_row::x, static_cast<uint32_t>(g.s16(row + cm::menu_row::x) + step));
            }
        }
        if ((flags & 2) != 0) compose_row(rdram, ctx, static_cast<uint32_t>(i), row, s::menu_slide_new_format);
    }
}

// One frame of the chosen pair's flight toward (80, 65) on screen (a2 = the
// flying label's sub-image): the pair moves by a third of the remaining
// distance and is made again as the newest objects; every second frame, while
// it still moves by 3 or more, a copy stays behind; the objects after the
// trail anchor fade by one step.
void menu_chosen_pair_fly(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_slide_detail;
    namespace s = sym::battle;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1(), image = g.a2() & 0xFF;

    const uint32_t bar = g.u32(s::menu_chosen_bar);
    const uint32_t rec = slot(g, bar);
    const int32_t cx = static_cast<int16_t>(g.s16(rec + kSlotX) + g.s16(rec + kSlotWidth) / 2 - cm::kScreenCentreX);
    const int32_t cy = static_cast<int16_t>(g.s16(rec + kSlotY) + g.s16(rec + kSlotHeight) / 2 - kFlightOriginY);
    const int32_t dx = (kGoalX - cx) / 3, dy = (kGoalY - cy) / 3;

    call(rdram, ctx, sym::object_destroy, g.u32(s::menu_chosen_label));
    call(rdram, ctx, sym::object_destroy, bar);

    const bool odd_frame = (g.u16(process + cm::kFrames) & 1) != 0;
    if (odd_frame && (std::abs(dx) >= kTrailMinMove || std::abs(dy) >= kTrailMinMove)) {
        pair_bar(rdram, ctx, process, list, cx + dx, cy + dy);
        pair_label(rdram, ctx, process, list, image, cx + dx, cy + dy);
    }

    const uint32_t anchor = g.u32(s::menu_trail_anchor);
    if (anchor != 0) {
        const uint32_t trail = g.u32(anchor + obj::process_next);
        if (trail != 0) call(rdram, ctx, sym::object_fade_out_step, trail);
    }

    g.w32(s::menu_chosen_bar, pair_bar(rdram, ctx, process, list, cx + dx, cy + dy));
    g.w32(s::menu_chosen_label, pair_label(rdram, ctx, process, list, image, cx + dx, cy + dy));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(menu_slide_step, 0x50C),
    QV_FN(menu_chosen_pair_fly, 0x2C0))
// clang-format on

}  // namespace game::battle
