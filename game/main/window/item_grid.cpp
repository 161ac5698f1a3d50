// Item grid, cursor and info box: the page's 20 cells of model icons with
// their two-digit counts, the selected item's preview models and texts, the
// pulsing cursor frame, the page markers and the page turn.
#include "menu_window.h"

namespace game::main::menu_window {

namespace {

constexpr uint32_t kDigitImage = 540, kDigitFrame = 6, kDigitFlags = 38;
constexpr float kPreviewX = 225.0f, kPreviewY = 88.0f;

uint32_t selected_count(uint8_t* rdram, MipsContext* ctx, uint32_t window) {
    Guest g(rdram, ctx);
    const uint32_t code = g.u8(selected_entry(g, window) + kEntryCode);
    return call(rdram, ctx, sym::item_get_count, code, owner_side(g, window)) & 0xFF;
}

bool shows_item(uint8_t* rdram, MipsContext* ctx, uint32_t window, uint32_t count) {
    return count != 0 && call(rdram, ctx, sym::item_cell_has_item, window) != 0;
}

uint32_t icon_create(uint8_t* rdram, MipsContext* ctx, uint32_t owner, uint32_t entry, uint32_t part, float x, float y,
                     uint32_t style) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, owner).a(1, g.u16(entry + kEntryModel)).a(2, g.u8(entry + part)).a(3, f32_bits(x));
    c.stackf(4, y).stackf(5, 0.0f).stack(6, style).call(sym::model_icon_create);
    return c.v0();
}

}  // namespace

// a0 = window, a1 = object list: the page's 20 cells, three objects each.
// v0 = kWindowGone when the window was destroyed for want of objects.
void item_grid_build(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t window = g.a0(), list = g.a1();
    const uint32_t before = call(rdram, ctx, sym::process_list_objects, window);
    for (uint32_t row = 0; row < 5; row++) {
        for (uint32_t column = 0; column < 4; column++) {
            g.w8(window + kCell, call(rdram, ctx, sym::item_cell_index, column, row));
            const uint32_t entry = selected_entry(g, window);
            const uint32_t count = selected_count(rdram, ctx, window);
            const uint32_t k = call(rdram, ctx, sym::process_list_objects, window);
            const float x = static_cast<float>(32 * column + 42), y = static_cast<float>(32 * row + 59);
            if (icon_create(rdram, ctx, window, entry, kEntryPart1, x, y, 0) == 0) return g.ret(kWindowGone);
            call(rdram, ctx, sym::item_count_digits_create, window, count, 32 * column + 50, 32 * row + 65);
            if (!shows_item(rdram, ctx, window, count)) {
                for (uint32_t i = 0; i < 3; i++) g.w8(g.u32(list + 4 * (k + i)) + kObjectVisible, 0);
            }
        }
    }
    g.w32(sym::item_grid_first, g.u32(list + 4 * before));
    g.ret(1);
}

// a0 = window, a1 = count 0-99, a2/a3 = x, y of the ones digit.
void item_count_digits_create(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t window = g.a0(), value = g.a1() & 0xFF;
    const int32_t x = static_cast<int16_t>(g.a2()), y = static_cast<int16_t>(g.a3());
    GuestFrame frame(ctx, 8);
    const uint32_t counter = frame.addr();
    g.w8(counter, 0);
    window_sprite(rdram, ctx, window, counter, kDigitFlags, x, y, 5, 7, kDigitImage, kDigitFrame, 5 * (value % 10));
    window_sprite(rdram, ctx, window, counter, kDigitFlags, x - 4, y, 5, 7, kDigitImage, kDigitFrame, 5 * (value / 10));
    if (value / 10 == 0) {
        const uint32_t n = call(rdram, ctx, sym::process_list_objects, window);
        if (n != 0) g.w8(g.u32(sym::process_object_list + 4 * (n - 1)) + kObjectVisible, 0);
    }
}

// a0 = window: the selected item's two preview models.
// v0 = kWindowGone when the window was destroyed for want of objects.
void item_preview_build(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    const uint32_t entry = selected_entry(g, window);
    const uint32_t count = selected_count(rdram, ctx, window);
    const uint32_t part1 = icon_create(rdram, ctx, window, entry, kEntryPart1, kPreviewX, kPreviewY, 1);
    g.w32(kPreviewPart1, part1);
    if (part1 == 0) return g.ret(kWindowGone);
    const uint32_t part2 = icon_create(rdram, ctx, window, entry, kEntryPart2, kPreviewX, kPreviewY, 2);
    g.w32(kPreviewPart2, part2);
    if (part2 == 0) return g.ret(kWindowGone);
    for (uint32_t part : {part1, part2}) g.w16(slot_of(g, part) + kSlotAngleY, g.u16(window + kAngle));
    if (!shows_item(rdram, ctx, window, count)) {
        for (uint32_t part : {part1, part2}) g.w8(part + kObjectVisible, 0);
    }
    g.ret(1);
}

// a0 = window: the info box's name, count and use label.
void item_info_texts(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    const uint32_t entry = selected_entry(g, window);
    const uint32_t code = g.u8(entry + kEntryCode);
    const uint32_t count = selected_count(rdram, ctx, window);
    if (!shows_item(rdram, ctx, window, count)) {
        call(rdram, ctx, sym::text_slots_clear_from, 3u);
        return;
    }
    const uint32_t name = call(rdram, ctx, sym::item_get_name, code);
    GuestCall c(rdram, ctx);
    c.a(0, 3).a(1, 162).a(2, 148).a(3, sym::item_name_format).stack(4, 0).stack(5, name).call(sym::text_slot_compose);
    c.a(0, 4).a(1, 250).a(2, 163).a(3, sym::item_count_label_format).stack(4, 0).call(sym::text_slot_compose);
    c.a(0, 5).a(1, 260).a(2, 163).a(3, sym::item_count_format).stack(4, 1).stack(5, count);
    c.call(sym::text_slot_compose);
    const bool usable = (g.u8(window + kContext) & g.u8(entry + kEntryMask)) != 0 &&
                        call(rdram, ctx, sym::item_usable_now, window) == 1;
    if (usable) {
        c.a(0, 6).a(1, 235).a(2, 185).a(3, sym::item_usable_format).stack(4, 0).stack(5, 0);
    } else {
        c.a(0, 6).a(1, 207).a(2, 185).a(3, sym::item_unusable_format).stack(4, 0).stack(5, 1);
    }
    c.call(sym::text_slot_compose);
}

// a0 = column, a1 = row: moves the cursor frame onto the cell.
void item_cursor_place(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const int32_t column = static_cast<int8_t>(g.a0()), row = static_cast<int8_t>(g.a1());
    const uint32_t slot = slot_of(g, g.u32(sym::item_cursor_object));
    g.w16(slot + 0, static_cast<uint32_t>(32 * column + 27));
    g.w16(slot + 2, static_cast<uint32_t>(32 * row + 44));
}

// One step of the cursor's alpha pulse, a full pulse every 16 steps.
void item_cursor_pulse(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, static_cast<uint32_t>(static_cast<int32_t>(g.s16(sym::item_cursor_phase)))).call(sym::angle_sin);
    const float sine = c.f0();
    const float alpha = (1.0f + sine) * 255.0f / 2.0f;
    g.w8(slot_of(g, g.u32(sym::item_cursor_object)) + 11, static_cast<uint32_t>(trunc_to_s32(alpha)));
    g.w16(sym::item_cursor_phase, g.u16(sym::item_cursor_phase) + 512u);
}

// a0 = window, a1 = first object, a2 = number of objects: shows only the one
// whose index is the window's page.
void page_markers_show(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t window = g.a0(), n = g.a2() & 0xFF;
    uint32_t object = g.a1();
    const int32_t page = g.s8(window + kPage);
    for (uint32_t i = 0; i < n && object != 0; i++) {
        g.w8(object + kObjectVisible, static_cast<int32_t>(i) == page ? 1 : 0);
        object = g.u32(object + kObjectNext);
    }
}

// a0 = window, a1 = object list: R or Z turns the page. v0 = 1 when the page
// turned, 0 when not, and kItemPageSwitchGone when the new page's grid could
// not be built and the window is gone.
void item_page_switch(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t window = g.a0(), list = g.a1();
    const uint32_t pressed = g.u16(g.u32(window + kInput) + kPressed);
    uint32_t result = 0;
    if ((pressed & (kButtonR | kButtonZ)) != 0) {
        call(rdram, ctx, kSoundPlay, kSoundCursor);
        call(rdram, ctx, sym::object_destroy_chain, g.u32(sym::item_grid_first));
        const int32_t pages = g.u8(window + kPageCount) != 0 ? g.u8(window + kPageCount) : 1;
        g.w8(window + kPage, static_cast<uint32_t>((g.s8(window + kPage) + 1) % pages));
        if (call(rdram, ctx, sym::item_grid_build, window, list) == kWindowGone) return g.ret(kItemPageSwitchGone);
        result = 1;
    }
    call(rdram, ctx, sym::page_markers_show, window, g.u32(sym::item_page_marker_first), g.u8(window + kPageCount));
    g.ret(result);
}

// a0 = window: the cursor wraps round at the grid's edges.
void item_cursor_wrap(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    const int8_t column = g.s8(window + kColumn), row = g.s8(window + kRow);
    if (column < 0) g.w8(window + kColumn, 3);
    if (column > 3) g.w8(window + kColumn, 0);
    if (row < 0) g.w8(window + kRow, 4);
    if (row > 4) g.w8(window + kRow, 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(item_count_digits_create, 0x134),
    QV_FN(item_grid_build, 0x244),
    QV_FN(item_preview_build, 0x1A8),
    QV_FN(item_info_texts, 0x1D4),
    QV_FN(item_cursor_place, 0x40),
    QV_FN(item_cursor_pulse, 0xF4),
    QV_FN(page_markers_show, 0x50),
    QV_FN(item_page_switch, 0xD4),
    QV_FN(item_cursor_wrap, 0x58))
// clang-format on

}  // namespace game::main::menu_window
