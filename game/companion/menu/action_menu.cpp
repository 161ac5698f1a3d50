// The field menu's action list: a list of four categories picked with the
// stick; the chosen row rises to the top as the heading of the next screen,
// leaving a fading trail, and slides back down when that screen is left. Also
// the host process's handlers that open the field menu from outside the field.
#include "menu.h"

namespace game::companion::menu {

namespace action_menu_detail {

constexpr uint32_t kResource = 291;
constexpr uint32_t kTitleImage = 526, kTitleFrame = 6;
constexpr uint32_t kListImage = 542, kHeadingFrame = 0, kBarFrame = 1;
constexpr uint32_t kRows = 4, kSequenceRow = 3;
constexpr int32_t kRowX = 120, kRowY = 75, kRowSpacing = 30, kRowWidth = 80, kRowHeight = 16;
constexpr uint32_t kRowFlags = 0x66;
// The height the chosen row rises to.
constexpr int32_t kHeadingY = 40;
// Palettes: the chosen row's bar and label, and the other rows'.
constexpr uint32_t kBarOn = 0x10, kBarOn2 = 0x11, kLabelOn = 1, kLabelOn2 = 0, kRowOff = 2, kRowOff2 = 0;
// A slide step longer than this leaves a trail pair behind.
constexpr float kTrailStep = 2.0f;

// The row's resting height in the category list.
int32_t row_y(uint32_t row) { return kRowY + kRowSpacing * static_cast<int32_t>(row); }

// The object's y (its 2D record's u16 +0x02, signed); 0 for no object.
int32_t object_y(const Guest& g, uint32_t object) {
    if (object == 0) return 0;
    return g.s16(g.u32(object + kObjectRecord) + kRecordY);
}

void set_palette(uint8_t* rdram, MipsContext* ctx, uint32_t object, uint32_t colour, uint32_t colour2) {
    if (object != 0) call(rdram, ctx, sym::object_set_palette_colors, object, colour, colour2);
}

uint32_t next_of(const Guest& g, uint32_t object) { return object != 0 ? g.u32(object + kObjectNext) : 0; }

void destroy(uint8_t* rdram, MipsContext* ctx, uint32_t object) {
    if (object != 0) call(rdram, ctx, sym::object_destroy, object);
}

}  // namespace action_menu_detail

// (process, x, y) -> the new bar: the highlighted bar of the chosen row.
void action_row_bar_create(uint8_t* rdram, MipsContext* ctx) {
    using namespace action_menu_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    const int32_t x = static_cast<int16_t>(g.a1()), y = static_cast<int16_t>(g.a2());
    GuestFrame frame(ctx, 8);
    g.w8(frame.addr(), 0);
    g.ret(menu_sprite(rdram, ctx, window, frame.addr(), {kRowFlags, x, y, kRowWidth, kRowHeight, kListImage, kBarFrame},
                      kBarOn, kBarOn2));
}

// (process, x, y) -> the new label: the chosen row's label, highlighted.
void action_row_label_create(uint8_t* rdram, MipsContext* ctx) {
    using namespace action_menu_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    const int32_t x = static_cast<int16_t>(g.a1()), y = static_cast<int16_t>(g.a2());
    const uint32_t label_frame = g.u8(sym::companion::action_row_label_frames + g.u8(window + kMenuRow));
    GuestFrame frame(ctx, 8);
    g.w8(frame.addr(), 0);
    g.ret(menu_sprite(rdram, ctx, window, frame.addr(),
                      {kRowFlags, x, y, kRowWidth, kRowHeight, kListImage, label_frame}, kLabelOn, kLabelOn2));
}

// (process, bar, label, target y) -> 1 while trail sprites remain, else 0.
// One frame of the chosen row moving half its way to the target (at least one
// pixel), re-made at its new height; a long step leaves a trail pair, and the
// trail behind the row fades.
void action_row_slide_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace action_menu_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0(), bar = g.a1(), label = g.a2();
    const int32_t target = static_cast<int16_t>(g.a3());
    const int32_t current = object_y(g, bar);
    float step =
        static_cast<float>(static_cast<double>(static_cast<float>(target) - static_cast<float>(current)) * 0.5);
    const float size = step < 0.0f ? -step : step;
    if (size > 0.0f && size < 1.0f) step = step / size;
    const int32_t y = trunc_to_s32(step + static_cast<float>(current));
    destroy(rdram, ctx, bar);
    destroy(rdram, ctx, label);
    const uint32_t y_word = static_cast<uint32_t>(static_cast<int16_t>(y));
    if ((step < 0.0f ? -step : step) > kTrailStep) {
        call(rdram, ctx, sym::companion::action_row_bar_create, window, static_cast<uint32_t>(kRowX), y_word);
        call(rdram, ctx, sym::companion::action_row_label_create, window, static_cast<uint32_t>(kRowX), y_word);
    }
    // The trail starts after the object that stood before the row; with no
    // such object it is the process's whole chain.
    const uint32_t anchor = g.u32(sym::companion::menu_row_anchor);
    const uint32_t trail = anchor != 0 ? g.u32(anchor + kObjectNext) : g.u32(window + kProcessFirstObject);
    uint32_t result = 0;
    if (trail != 0) {
        call(rdram, ctx, sym::object_fade_out_step, trail);
        result = 1;
    }
    g.w32(sym::companion::menu_row_bar,
          call(rdram, ctx, sym::companion::action_row_bar_create, window, static_cast<uint32_t>(kRowX), y_word));
    g.w32(sym::companion::menu_row_label,
          call(rdram, ctx, sym::companion::action_row_label_create, window, static_cast<uint32_t>(kRowX), y_word));
    g.ret(result);
}

// (process): the row of menu_row highlighted, the others plain.
void action_menu_highlight(uint8_t* rdram, MipsContext* ctx) {
    using namespace action_menu_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    const uint32_t chosen = g.u8(window + kMenuRow);
    uint32_t bar = g.u32(sym::companion::menu_row_bar), label = g.u32(sym::companion::menu_row_label);
    for (uint32_t row = 0; row < kRows; row++) {
        if (row == chosen) {
            set_palette(rdram, ctx, bar, kBarOn, kBarOn2);
            set_palette(rdram, ctx, label, kLabelOn, kLabelOn2);
        } else {
            set_palette(rdram, ctx, bar, kRowOff, kRowOff2);
            set_palette(rdram, ctx, label, kRowOff, kRowOff2);
        }
        bar = next_of(g, bar);
        label = next_of(g, label);
    }
}

// (process, object list): the title plate, the heading, the four row bars and
// the four row labels, highlighted on menu_row.
void action_menu_build(uint8_t* rdram, MipsContext* ctx) {
    using namespace action_menu_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    GuestFrame frame(ctx, 8);
    const uint32_t counter = frame.addr();
    g.w8(counter, 0);
    g.w32(sym::companion::menu_title_object,
          menu_sprite(rdram, ctx, window, counter, {0x26, 112, 37, 96, 20, kTitleImage, kTitleFrame}));
    menu_sprite(rdram, ctx, window, counter, {kRowFlags, 112, 40, 96, 16, kListImage, kHeadingFrame}, 1, 0);
    for (uint32_t row = 0; row < kRows; row++) {
        const uint32_t bar = menu_sprite(rdram, ctx, window, counter,
                                         {kRowFlags, kRowX, row_y(row), kRowWidth, kRowHeight, kListImage, kBarFrame},
                                         kRowOff, kRowOff2);
        if (row == 0) g.w32(sym::companion::menu_row_bar, bar);
    }
    for (uint32_t row = 0; row < kRows; row++) {
        const uint32_t label_frame = g.u8(sym::companion::action_row_label_frames + row);
        const uint32_t label = menu_sprite(
            rdram, ctx, window, counter, {kRowFlags, kRowX, row_y(row), kRowWidth, kRowHeight, kListImage, label_frame},
            kRowOff, kRowOff2);
        if (row == 0) g.w32(sym::companion::menu_row_label, label);
    }
    call(rdram, ctx, sym::companion::action_menu_highlight, window);
}

// Handler: waits for the list's game file, then builds the category list.
void action_menu_open(uint8_t* rdram, MipsContext* ctx) {
    using namespace action_menu_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0(), list = g.a1();
    if (call(rdram, ctx, sym::resource_load_gated, window, kResource, 0u) == 0) return;
    call(rdram, ctx, sym::companion::action_menu_build, window, list);
    call(rdram, ctx, sym::process_goto, window, sym::companion::action_menu_update);
}

// Handler: up and down pick the row (no wrap); A keeps only the chosen row and
// lets it rise, B goes back to the cross, START closes the menu.
void action_menu_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace action_menu_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    const uint16_t directions = pad_directions(g, window), pressed = pad_pressed(g, window);
    const uint32_t row = g.u8(window + kMenuRow);
    int32_t step = 0;
    if (directions & kUp) {
        if (row > 0) step = -1;
    } else if (directions & kDown) {
        if (row < kRows - 1) step = 1;
    } else if (pressed & kButtonA) {
        const uint32_t title = g.u32(sym::companion::menu_title_object);
        const uint32_t heading = next_of(g, title);
        destroy(rdram, ctx, title);
        destroy(rdram, ctx, heading);
        uint32_t bar = g.u32(sym::companion::menu_row_bar), label = g.u32(sym::companion::menu_row_label);
        for (uint32_t r = 0; r < kRows; r++) {
            const uint32_t next_bar = next_of(g, bar), next_label = next_of(g, label);
            if (r == row) {
                g.w32(sym::companion::menu_row_bar, bar);
                g.w32(sym::companion::menu_row_label, label);
                g.w32(sym::companion::menu_row_anchor, bar != 0 ? g.u32(bar + kObjectPrevious) : 0);
            } else {
                destroy(rdram, ctx, bar);
                destroy(rdram, ctx, label);
            }
            bar = next_bar;
            label = next_label;
        }
        g.w16(window + kMenuTimer, 0);
        call(rdram, ctx, sym::sound_play, kSoundConfirm);
        call(rdram, ctx, sym::process_goto, window, sym::companion::action_row_rise);
        return;
    } else if (pressed & kButtonB) {
        call(rdram, ctx, sym::object_destroy_chain, g.u32(sym::companion::menu_title_object));
        menu_back(rdram, ctx, window, kLeaveActions);
        return;
    } else if (pressed & kButtonStart) {
        menu_close(rdram, ctx, window, kLeaveActions);
        return;
    }
    if (step != 0) call(rdram, ctx, sym::sound_play, kSoundCursor);
    g.w8(window + kMenuRow, static_cast<uint32_t>(static_cast<int32_t>(row) + step));
    call(rdram, ctx, sym::companion::action_menu_highlight, window);
}

// Handler: the chosen row rises to the heading; once its trail has gone the
// sequence menu (last row) or the row's entry list opens.
void action_row_rise(uint8_t* rdram, MipsContext* ctx) {
    using namespace action_menu_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0(), list = g.a1();
    g.w16(window + kMenuTimer, g.u16(window + kMenuTimer) + 1u);
    if (call(rdram, ctx, sym::companion::action_row_slide_step, window, g.u32(sym::companion::menu_row_bar),
             g.u32(sym::companion::menu_row_label), static_cast<uint32_t>(kHeadingY)) &
        0xFF) {
        return;
    }
    if (g.u8(window + kMenuRow) == kSequenceRow) {
        g.w8(window + kMenuRow, 0);
        call(rdram, ctx, sym::object_destroy_chain, g.u32(sym::companion::menu_row_bar));
        call(rdram, ctx, sym::companion::sequence_menu_build, window, list);
        call(rdram, ctx, sym::process_goto, window, sym::companion::sequence_menu_update);
        return;
    }
    call(rdram, ctx, sym::process_goto, window, sym::companion::action_list_open);
}

// Handler: the heading row slides back to its place in the list; once its
// trail has gone the category list is built again on the same row.
void action_row_return(uint8_t* rdram, MipsContext* ctx) {
    using namespace action_menu_detail;
    Guest g(rdram, ctx);
    const uint32_t window = g.a0(), list = g.a1();
    g.w16(window + kMenuTimer, g.u16(window + kMenuTimer) + 1u);
    const uint32_t target = static_cast<uint32_t>(row_y(g.u8(window + kMenuRow)));
    if (call(rdram, ctx, sym::companion::action_row_slide_step, window, g.u32(sym::companion::menu_row_bar),
             g.u32(sym::companion::menu_row_label), target) &
        0xFF) {
        return;
    }
    call(rdram, ctx, sym::object_destroy_chain, g.u32(sym::companion::menu_row_bar));
    call(rdram, ctx, sym::companion::action_menu_build, window, list);
    call(rdram, ctx, sym::process_goto, window, sym::companion::action_menu_update);
}

// Handler of the host process: opens the field menu's window as its child.
void host_process_open_menu(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t host = g.a0();
    call(rdram, ctx, sym::process_create_child, host, sym::pause_menu_descriptor);
    call(rdram, ctx, sym::process_goto, host, sym::companion::host_process_wait_menu);
}

// Handler of the host process: once the window has gone (no child left) the
// host clears its pointer and ends.
void host_process_wait_menu(uint8_t* rdram, MipsContext* ctx) {
    constexpr uint32_t kFirstChild = 0x08;
    Guest g(rdram, ctx);
    const uint32_t host = g.a0();
    if (g.u32(host + kFirstChild) != 0) return;
    g.w32(sym::companion::host_process_ptr, 0);
    call(rdram, ctx, sym::process_destroy, host);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(action_row_bar_create, 0x98),
    QV_FN(action_row_label_create, 0xA4),
    QV_FN(action_row_slide_step, 0x1B8),
    QV_FN(action_menu_highlight, 0xB8),
    QV_FN(action_menu_build, 0x274),
    QV_FN(action_menu_open, 0x4C),
    QV_FN(action_menu_update, 0x1F0),
    QV_FN(action_row_rise, 0xA4),
    QV_FN(action_row_return, 0x94),
    QV_FN(host_process_open_menu, 0x3C),
    QV_FN(host_process_wait_menu, 0x34))
// clang-format on

}  // namespace game::companion::menu
