// Field menu: four entries laid out as a cross over a darkened screen; the
// d-pad selects an entry by its direction, A opens the item window or a screen
// of the field companion, B or Start closes the menu.
#include "menu_window.h"

namespace game::main::menu_window {

namespace {

constexpr uint32_t kMenuResource = 275, kMenuImage = 526;

struct Entry {
    int32_t panel_x, panel_y, label_x, label_y;
    uint32_t label_frame;
    uint32_t target;
};

constexpr Entry kEntries[4] = {
    {26, 112, 38, 112, 2, sym::companion::action_menu_open},
    {96, 92, 108, 92, 0, sym::item_window_build},
    {166, 112, 178, 112, 1, sym::companion::status_screen_open},
    {96, 132, 108, 132, 3, sym::companion::options_screen_open},
};

void compose_centred(uint8_t* rdram, MipsContext* ctx, uint32_t slot, uint32_t y, uint32_t format) {
    GuestCall c(rdram, ctx);
    c.a(0, slot).a(1, 2000).a(2, y).a(3, format);
    if (slot == 1) c.stack(4, 1);
    c.call(sym::text_slot_compose);
}

}  // namespace

// The menu's opener: waits for its resource, darkens the screen and fills the
// window record.
void field_menu_open(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    GuestFrame frame(ctx, 8);
    const uint32_t counter = frame.addr();
    g.w8(counter, 0);
    if (call(rdram, ctx, sym::resource_load_gated, window, kMenuResource, 0u) == 0) return;
    g.w8(kItemUseState, 3);
    if (call(rdram, ctx, sym::is_game_mode_17) == 0) call(rdram, ctx, sym::field::field_status_gauge_disable);
    call(rdram, ctx, kSoundPlay, kSoundMenuOpen);
    for (uint32_t kind : {512u, 16u, 2048u}) call(rdram, ctx, sym::kind_slot_spawn, kind);
    GuestCall c(rdram, ctx);
    c.a(0, window).a(1, counter).a(2, 0).a(3, 0).stack(4, 320).stack(5, 240).stack(6, 2);
    c.stack(7, 0).stack(8, 0).stack(9, 0).stack(10, 102).call(sym::ui_panel_create);
    const uint32_t n = call(rdram, ctx, sym::process_list_objects, window);
    if (n != 0) g.w16(g.u32(sym::process_object_list + 4 * (n - 1)) + kObjectDrawFlags, 0x0800);
    g.w8(window + kContext, 1);
    g.w32(window + kInput, kPadMain);
    g.w8(window + kPageCount, 3);
    g.w8(window + kEntry, 1);
    g.w32(window + kOwner, kCombatantA);
    call(rdram, ctx, sym::process_goto, window, sym::field_menu_build);
}

// Builds the entry panels, labels, centre sprite and texts.
void field_menu_build(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t window = g.a0(), list = g.a1();
    GuestFrame frame(ctx, 8);
    const uint32_t counter = frame.addr();
    g.w8(counter, 0);
    call(rdram, ctx, sym::pad_set_auto_repeat, 0x0F000F0Fu, 10u, 2u, 0u);
    g.w8(window + kPage, 0);
    uint32_t k = call(rdram, ctx, sym::process_list_objects, window);
    for (const Entry& e : kEntries) {
        window_sprite(rdram, ctx, window, counter, 102, e.panel_x, e.panel_y, 128, 16, kMenuImage, 4);
    }
    g.w32(sym::window_object_first, g.u32(list + 4 * k));
    k = call(rdram, ctx, sym::process_list_objects, window);
    for (const Entry& e : kEntries) {
        window_sprite(rdram, ctx, window, counter, 38, e.label_x, e.label_y, 104, 16, kMenuImage, e.label_frame);
    }
    g.w32(sym::field_menu_label_first, g.u32(list + 4 * k));
    window_sprite(rdram, ctx, window, counter, 4, 149, 161, 16, 16, kMenuImage, 5);
    compose_centred(rdram, ctx, 2, 160, sym::field_menu_title_format);
    compose_centred(rdram, ctx, 0, 208, sym::field_menu_help_format);
    compose_centred(rdram, ctx, 1, 208, sym::field_menu_help_format_b);
    g.w8(window + kShown, 1);
    call(rdram, ctx, sym::field_menu_highlight, window);
    call(rdram, ctx, sym::process_goto, window, sym::field_menu_update);
}

void field_menu_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    const uint32_t old = g.u8(window + kEntry);
    const uint32_t input = g.u32(window + kInput);
    const uint32_t repeated = g.u16(input + kRepeated);
    static constexpr struct {
        uint16_t direction;
        uint8_t entry;
    } kDirections[] = {{kUp, 1}, {kDown, 3}, {kLeft, 0}, {kRight, 2}};
    for (const auto& d : kDirections) {
        if (repeated & d.direction) {
            g.w8(window + kEntry, d.entry);
            g.w8(window + kShown, 1);
            break;
        }
    }
    if (g.u8(window + kShown) != 0) {
        if (g.u8(window + kEntry) != old) call(rdram, ctx, kSoundPlay, kSoundCursor);
        call(rdram, ctx, sym::field_menu_highlight, window);
    }
    const uint32_t pressed = g.u16(input + kPressed);
    if ((pressed & kButtonA) && g.u8(window + kShown) != 0) {
        call(rdram, ctx, sym::text_slots_clear_from, 2u);
        call(rdram, ctx, kSoundPlay, kSoundConfirm);
        call(rdram, ctx, sym::object_destroy_chain, g.u32(sym::window_object_first));
        call(rdram, ctx, sym::process_goto, window, kEntries[g.u8(window + kEntry) & 3].target);
    } else if (pressed & (kButtonB | kButtonStart)) {
        call(rdram, ctx, sym::text_window_close, window);
        call(rdram, ctx, sym::window_close_then, window, sym::window_closed_return, 1u, 0u);
    }
}

// a0 = window: the selected entry's panel and label in the highlight colours,
// the others in the plain ones.
void field_menu_highlight(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    const uint32_t selected = g.u8(window + kEntry);
    uint32_t panel = g.u32(sym::window_object_first), label = g.u32(sym::field_menu_label_first);
    for (uint32_t i = 0; i < 4; i++) {
        const bool on = i == selected;
        call(rdram, ctx, sym::object_set_palette_colors, panel, on ? 6u : 8u, on ? 7u : 9u);
        call(rdram, ctx, sym::object_set_palette_color, label, on ? 1u : 2u);
        panel = g.u32(panel + kObjectNext);
        label = g.u32(label + kObjectNext);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(field_menu_highlight, 0xB0),
    QV_FN(field_menu_open, 0x11C),
    QV_FN(field_menu_build, 0x3F4),
    QV_FN(field_menu_update, 0x1C4))
// clang-format on

}  // namespace game::main::menu_window
