// The command menu's panels: up to five rows in the middle of the screen, each
// a coloured bar with a label picture or a line of text on it, framed by the
// process's two cursor marks. Builds the bars and labels through the window
// routines, fills the shared row records of list and sequence rows with their
// invisible row holders, dims closed choices and disabled rows, and counts the
// rows of a list page.
#include <cstdint>

#include "battle/command_menu/command_menu.h"
#include "boot/process/display_object.h"
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {

namespace menu_panel_detail {

namespace cm = ::game::battle::command_menu;
namespace obj = ::game::boot::display_object;

// A 2D object's slot record: s16 x, y, width, height.
inline constexpr uint32_t kSlotX = 0x00, kSlotWidth = 0x04;

inline constexpr uint32_t kAlpha = 255;
inline constexpr uint32_t kHeight = 16;

struct Sprite {
    uint32_t flags, sub_image;
    int32_t x, y;
    uint32_t width;
};

// Sprites of a panel (x and y from the builder's offsets).
inline constexpr uint32_t kNarrowBarFlags = 0x66, kNarrowBarSub = 1, kNarrowBarWidth = 128;
inline constexpr int32_t kNarrowBarDx = 96;
inline constexpr uint32_t kWideBarFlags = 0xE6, kWideBarSub = 2, kWideBarWidth = 256;
inline constexpr int32_t kWideBarDx = 32;
inline constexpr uint32_t kLabelFlags = 0x26, kLabelWidth = 104;
inline constexpr int32_t kLabelDx = 108;
inline constexpr uint32_t kHolderFlags = 0x26, kHolderSub = 3, kSequenceHolderWidth = 16;

// Text rows: centred on 160 - 280 x side, the first row's top at
// 133 - 9 x count, 18 apart.
inline constexpr int32_t kTextTop = 133;

// Marks of the layouts: the two cursor marks' centres from 160.
inline constexpr int32_t kPairMarks[2] = {-11, 12};
inline constexpr int32_t kTextMarks[2] = {-120, 120};
inline constexpr int32_t kLabelMarks[2] = {-80, 80};

uint32_t s16w(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }

// A sprite of image 544 through ui_sprite_create, which lists the process's
// objects again so that the new one follows the ones listed before.
void create_sprite(uint8_t* rdram, MipsContext* ctx, uint32_t process, const Sprite& s) {
    Guest g(rdram, ctx);
    GuestFrame local(ctx, 8);
    g.w8(local.addr(), 0);
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, local.addr()).a(2, s.flags).a(3, static_cast<uint32_t>(s.x));
    c.stack(4, static_cast<uint32_t>(s.y)).stack(5, s.width).stack(6, kHeight).stack(7, 0).stack(8, 0);
    c.stack(9, kAlpha).stack(10, cm::kMenuImage).stack(11, s.sub_image);
    c.call(sym::ui_sprite_create);
}

// A row holder: an invisible sprite at the row's place that carries its place
// and approximate width through a slide. Only an object that was made is
// hidden.
void create_holder(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t list, int32_t x, int32_t y,
                   uint32_t width) {
    Guest g(rdram, ctx);
    const uint32_t n = call(rdram, ctx, sym::process_list_objects, process);
    create_sprite(rdram, ctx, process, {kHolderFlags, kHolderSub, x, y, width});
    if (call(rdram, ctx, sym::process_list_objects, process) <= n) return;
    g.w8(g.u32(list + 4 * n) + obj::shown, 0);
}

// The place of text row i of a panel of `count` rows slid to `side`.
int32_t row_x(int32_t side) { return static_cast<int16_t>(cm::kScreenCentreX - cm::kSlideDistance * side); }
int32_t row_y(int32_t count, int32_t i) { return static_cast<int16_t>(kTextTop - 9 * count + cm::kRowSpacing * i); }

void set_row_place(const Guest& g, uint32_t row, int32_t x, int32_t y) {
    g.w16(row + cm::menu_row::x, static_cast<uint32_t>(x));
    g.w16(row + cm::menu_row::y, static_cast<uint32_t>(y));
}

uint32_t bar_create(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t list, uint32_t kind, int32_t x,
                    int32_t y, uint32_t primary, uint32_t secondary) {
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, list).a(2, kind).a(3, s16w(x)).stack(4, s16w(y)).stack(5, primary).stack(6, secondary);
    c.call(sym::battle::menu_bar_create);
    return c.v0();
}

uint32_t label_create(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t list, uint32_t sub, int32_t x,
                      int32_t y, uint32_t colour) {
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, list).a(2, sub).a(3, s16w(x)).stack(4, s16w(y)).stack(5, colour);
    c.call(sym::battle::menu_label_create);
    return c.v0();
}

// Dims the objects of the horizontal pair whose choices are closed: the
// first object for the left choice, the one after it (when there is one)
// for the right.
template <typename Dim>
void dim_closed_pair(const Guest& g, uint32_t process, uint32_t first, Dim dim) {
    const uint32_t open = g.u8(process + cm::kOpenChoices);
    if (first == 0) return;
    const uint32_t second = g.u32(first + obj::process_next);
    if ((open & cm::kOpenLeft) == 0) dim(first);
    if ((open & cm::kOpenRight) == 0 && second != 0) dim(second);
}

}  // namespace menu_panel_detail

// Marks every row of the panel enabled.
void menu_rows_enable_all(uint8_t* rdram, MipsContext* ctx) {
    namespace cm = command_menu;
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < cm::kPanelRows; i++) g.w8(cm::row_address(i) + cm::menu_row::enabled, 1);
}

// (process, list, kind, x offset; stack: y offset, primary, secondary) -> the
// new bar. A narrow bar (kind 1) or a wide one (kind 2) centred on x + 160
// with its top at y + 122, in the two colours. Any other kind makes no bar:
// nothing is coloured and the result is 0.
void menu_bar_create(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_panel_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1(), kind = g.a2() & 0xFF;
    const int32_t x = static_cast<int16_t>(g.a3()), y = static_cast<int16_t>(g.arg(4));
    const uint32_t primary = g.arg(5) & 0xFF, secondary = g.arg(6) & 0xFF;
    const uint32_t n = call(rdram, ctx, sym::process_list_objects, process);
    if (kind == cm::kBarNarrow) {
        create_sprite(rdram, ctx, process,
                      {kNarrowBarFlags, kNarrowBarSub, x + kNarrowBarDx, y + cm::kPanelTop, kNarrowBarWidth});
    } else if (kind == cm::kBarWide) {
        create_sprite(rdram, ctx, process,
                      {kWideBarFlags, kWideBarSub, x + kWideBarDx, y + cm::kPanelTop, kWideBarWidth});
    } else {
        g.ret(0);
        return;
    }
    const uint32_t bar = g.u32(list + 4 * n);
    call(rdram, ctx, sym::object_set_palette_colors, bar, primary, secondary);
    g.ret(bar);
}

// (process, list, sub-image, x offset; stack: y offset, colour) -> the new
// label: a picture of image 544 centred on x + 160, its top at y + 122.
void menu_label_create(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_panel_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1(), sub = g.a2() & 0xFF;
    const int32_t x = static_cast<int16_t>(g.a3()), y = static_cast<int16_t>(g.arg(4));
    const uint32_t colour = g.arg(5) & 0xFF;
    const uint32_t n = call(rdram, ctx, sym::process_list_objects, process);
    create_sprite(rdram, ctx, process, {kLabelFlags, sub, x + kLabelDx, y + cm::kPanelTop, kLabelWidth});
    const uint32_t label = g.u32(list + 4 * n);
    call(rdram, ctx, sym::object_set_palette_color, label, colour);
    g.ret(label);
}

// (list, dx0, dx1) Centres the process's two cursor marks on 160 + dx0 and
// 160 + dx1.
void menu_marks_place(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_panel_detail;
    Guest g(rdram, ctx);
    const uint32_t list = g.a0();
    const int32_t dx[2] = {static_cast<int16_t>(g.a1()), static_cast<int16_t>(g.a2())};
    for (uint32_t k = 0; k < 2; k++) {
        const uint32_t slot = g.u32(g.u32(list + 4 * k) + obj::slot);
        const int32_t width = g.s16(slot + kSlotWidth);
        g.w16(slot + kSlotX, static_cast<uint32_t>(cm::kScreenCentreX + dx[k] - width / 2));
    }
}

// (process, list) The rows of the ready-made sequences: the first two rows
// carry the overlay's two texts, the others the text of sequence i - 2; a row
// is enabled when the acting record can use sequence i.
void menu_sequence_rows_create(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_panel_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t record = g.u32(process + cm::kRecord);
    call(rdram, ctx, sym::battle_core::combatant_tier_level_set, record);
    const int32_t count = g.s8(process + cm::kNewRows), side = g.s8(process + cm::kSlide);
    for (int32_t i = 0; i < count; i++) {
        const uint32_t row = cm::row_address(static_cast<uint32_t>(i));
        g.w8(row + cm::menu_row::enabled, call(rdram, ctx, sym::chain_can_start, record, i));
        uint32_t text;
        if (i == 0) {
            text = sym::battle::menu_sequence_text_first;
        } else if (i == 1) {
            text = sym::battle::menu_sequence_text_second;
        } else {
            text = call(rdram, ctx, sym::chain_slot_symbols_build, i - 2, record);
        }
        g.w32(row + cm::menu_row::text, text);
        const int32_t x = row_x(side), y = row_y(count, i);
        set_row_place(g, row, x, y);
        create_holder(rdram, ctx, process, list, x, y, kSequenceHolderWidth);
    }
}

// (process, list) The rows of the current page of the current list: each
// row takes its entry's move name and enabled byte. A page below 1 has no
// rows (there is no entry before the list's first).
void menu_list_rows_create(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_panel_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const int32_t count = g.s8(process + cm::kNewRows), side = g.s8(process + cm::kSlide);
    const int32_t page = g.s8(process + cm::kPage);
    const uint32_t table = g.u32(process + cm::kListTable);
    if (page < 1) return;
    for (int32_t i = 0; i < count; i++) {
        const uint32_t index = static_cast<uint32_t>(static_cast<int32_t>(cm::kPanelRows) * (page - 1) + i) & 0xFF;
        const uint32_t entry = table + cm::list_table::entries + cm::list_table::entry_size * index;
        const uint32_t text = g.u32(g.u32(g.u32(entry + cm::list_table::entry_move_row)));
        const uint32_t row = cm::row_address(static_cast<uint32_t>(i));
        g.w32(row + cm::menu_row::text, text);
        g.w8(row + cm::menu_row::enabled, g.u8(entry + cm::list_table::entry_enabled));
        const int32_t x = row_x(side), y = row_y(count, i);
        set_row_place(g, row, x, y);
        const uint32_t length = call(rdram, ctx, sym::battle::battle_text_length, text);
        const int32_t half = static_cast<int8_t>(length / 2);
        create_holder(rdram, ctx, process, list, x, y, static_cast<uint32_t>(8 * half));
    }
}

// (process, first bar) The horizontal pair: a closed choice's bar gets the
// dim colours.
void menu_pair_bars_dim(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_panel_detail;
    Guest g(rdram, ctx);
    dim_closed_pair(g, g.a0(), g.a1(), [&](uint32_t bar) {
        call(rdram, ctx, sym::object_set_palette_colors, bar, cm::kColourBar, cm::kColourBarSecond);
    });
}

// (process, first label) The horizontal pair: a closed choice's label gets
// the dim colour.
void menu_pair_labels_dim(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_panel_detail;
    Guest g(rdram, ctx);
    dim_closed_pair(g, g.a0(), g.a1(),
                    [&](uint32_t label) { call(rdram, ctx, sym::object_set_palette_color, label, cm::kColourLabel); });
}

// (process, first bar) The bar of each disabled row gets the disabled
// colours; the bars follow each other in the process's chain.
void menu_rows_dim_disabled(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_panel_detail;
    Guest g(rdram, ctx);
    const int32_t count = g.s8(g.a0() + cm::kNewRows);
    uint32_t bar = g.a1();
    for (int32_t i = 0; i < count && bar != 0; i++) {
        if (g.u8(cm::row_address(static_cast<uint32_t>(i)) + cm::menu_row::enabled) == 0) {
            call(rdram, ctx, sym::object_set_palette_colors, bar, cm::kColourDisabledBar, cm::kColourDisabledBarSecond);
        }
        bar = g.u32(bar + obj::process_next);
    }
}

// (process, list, label bytes, bar-kind index; stack: layout) Builds the
// panel of process +0xA3 rows, 280 to the side of its place when it is to
// slide in (+0xA2), notes its first bar and first label (or row holder), and
// places the cursor marks for the layout.
void menu_panel_build(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_panel_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1(), labels = g.a2(), kind_index = g.a3() & 0xFF;
    const uint32_t layout = g.arg(4) & 0xFF;
    const int32_t count = g.s8(process + cm::kNewRows), side = g.s8(process + cm::kSlide);
    const int32_t x0 = static_cast<int16_t>(-cm::kSlideDistance * side);
    const int32_t y0 = static_cast<int16_t>(9 - 9 * count);
    auto y_of = [&](int32_t i) { return y0 + cm::kRowSpacing * i; };

    call(rdram, ctx, sym::battle::menu_rows_enable_all);
    const uint32_t start = call(rdram, ctx, sym::process_list_objects, process);
    const uint32_t kind = g.u8(sym::battle::menu_bar_kinds + kind_index);

    auto vertical_bars = [&]() {
        uint32_t first = 0;
        for (int32_t i = 0; i < count; i++) {
            const uint32_t bar =
                bar_create(rdram, ctx, process, list, kind, x0, y_of(i), cm::kColourBar, cm::kColourBarSecond);
            if (i == 0) first = bar;
        }
        return first;
    };

    switch (layout) {
        case cm::kLayoutLabels: {
            vertical_bars();
            for (int32_t i = 0; i < count; i++) {
                label_create(rdram, ctx, process, list, g.u8(labels + static_cast<uint32_t>(i)), x0, y_of(i),
                             cm::kColourLabel);
            }
            break;
        }
        case cm::kLayoutPair: {
            const int32_t x1 = x0 - 70;
            uint32_t first = 0;
            for (int32_t i = 0; i < count; i++) {
                const uint32_t bar = bar_create(rdram, ctx, process, list, kind, x1 + 140 * i, 0, cm::kColourPairBar,
                                                cm::kColourPairBarSecond);
                if (i == 0) first = bar;
            }
            call(rdram, ctx, sym::battle::menu_pair_bars_dim, process, first);
            first = 0;
            for (int32_t i = 0; i < count; i++) {
                const uint32_t label = label_create(rdram, ctx, process, list, g.u8(labels + static_cast<uint32_t>(i)),
                                                    x1 + 140 * i, 0, cm::kColourPairLabel);
                if (i == 0) first = label;
            }
            call(rdram, ctx, sym::battle::menu_pair_labels_dim, process, first);
            break;
        }
        case cm::kLayoutList: {
            const uint32_t first = vertical_bars();
            call(rdram, ctx, sym::battle::menu_list_rows_create, process, list);
            call(rdram, ctx, sym::battle::menu_rows_dim_disabled, process, first);
            break;
        }
        case cm::kLayoutSequence: {
            const uint32_t first = vertical_bars();
            call(rdram, ctx, sym::battle::menu_sequence_rows_create, process, list);
            call(rdram, ctx, sym::battle::menu_rows_dim_disabled, process, first);
            break;
        }
        default: break;
    }

    g.w32(sym::battle::menu_new_bars, list + 4 * start);
    g.w32(sym::battle::menu_new_labels, list + 4 * (start + static_cast<uint32_t>(count)));
    const int32_t* marks = layout == cm::kLayoutPair                                    ? kPairMarks
                           : layout == cm::kLayoutList || layout == cm::kLayoutSequence ? kTextMarks
                                                                                        : kLabelMarks;
    call(rdram, ctx, sym::battle::menu_marks_place, list, s16w(marks[0]), s16w(marks[1]));
}

// (process) -> rows on the current page (+0xA1) of the current list (+0xA7
// entries): five a page, what is left on the last, 0 after it. Only pages 1
// to 9 exist; any other page has no rows.
void menu_page_row_count(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_panel_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int32_t page = g.s8(process + cm::kPage);
    uint32_t left = g.u8(process + cm::kListEntries), rows = 0;
    if (page >= 1 && page <= static_cast<int32_t>(cm::kMaxPages)) {
        for (int32_t p = 1; p <= page; p++) {
            rows = left < cm::kPanelRows ? left : cm::kPanelRows;
            left -= rows;
        }
    }
    g.ret(rows);
}

// (text) -> the number of bytes before the text's terminating zero.
void battle_text_length(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t text = g.a0();
    uint32_t n = 0;
    while (g.u8(text + n) != 0) n++;
    g.ret(n);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(menu_rows_enable_all, 0x3C),
    QV_FN(menu_bar_create, 0x124),
    QV_FN(menu_label_create, 0xBC),
    QV_FN(menu_marks_place, 0x6C),
    QV_FN(menu_sequence_rows_create, 0x1C8),
    QV_FN(menu_list_rows_create, 0x1EC),
    QV_FN(menu_pair_bars_dim, 0x64),
    QV_FN(menu_pair_labels_dim, 0x5C),
    QV_FN(menu_rows_dim_disabled, 0xA4),
    QV_FN(menu_panel_build, 0x4C0),
    QV_FN(menu_page_row_count, 0x68),
    QV_FN(battle_text_length, 0x24))
// clang-format on

}  // namespace game::battle
