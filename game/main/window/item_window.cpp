// Item window: the battle opener, the build that waits for the window's
// resources, the per-frame cursor, page turn, use and cancel, and the use
// itself, in which the item's preview models fly to a fighter on screen.
#include "menu_window.h"

namespace game::main::menu_window {

namespace {

constexpr uint32_t kFrameImage = 540, kIconImage = 521;

uint32_t newest_object(uint8_t* rdram, MipsContext* ctx, uint32_t window) {
    const uint32_t n = call(rdram, ctx, sym::process_list_objects, window);
    return n != 0 ? Guest(rdram, ctx).u32(sym::process_object_list + 4 * (n - 1)) : 0;
}

// The selected item's preview models and texts, after a cursor move or a page
// turn; false when the window is gone.
bool show_selection(uint8_t* rdram, MipsContext* ctx, uint32_t window) {
    if (call(rdram, ctx, sym::item_preview_build, window) == kWindowGone) return false;
    call(rdram, ctx, sym::item_info_texts, window);
    return true;
}

bool item_usable(uint8_t* rdram, MipsContext* ctx, uint32_t window, uint32_t entry, uint32_t side) {
    Guest g(rdram, ctx);
    const uint32_t code = g.u8(entry + kEntryCode);
    if ((g.u8(entry + kEntryMask) & g.u8(window + kContext)) == 0) return false;
    if ((call(rdram, ctx, sym::item_get_count, code, side) & 0xFF) == 0) return false;
    if (call(rdram, ctx, sym::item_cell_has_item, window) == 0) return false;
    return call(rdram, ctx, sym::item_usable_now, window) != 0;
}

void use_item(uint8_t* rdram, MipsContext* ctx, uint32_t window, uint32_t code, uint32_t side) {
    Guest g(rdram, ctx);
    const uint32_t owner = g.u32(window + kOwner);
    call(rdram, ctx, sym::process_clear_pausable, g.u32(kLivePtr));
    g.w8(owner + 0x2D9, code);
    call(rdram, ctx, sym::battle::combatant_check_move19_target, owner);
    call(rdram, ctx, sym::item_add_count, code, 0xFFFFFFFFu, side);
    if (in_battle(rdram, ctx)) {
        const uint32_t parent = g.u32(window + kParent);
        g.w8(parent + 0xAB, 1);
        g.w8(parent + 0xAA, g.u8(window + kPage));
        g.w16(kPlayerStatusFlags, g.u16(kPlayerStatusFlags) & 0xFFEF);
    } else {
        call(rdram, ctx, sym::companion::func_80387A20_1311030, g.u32(kLivePtr), code);
    }
    call(rdram, ctx, sym::text_slots_clear, 28u);
    g.w8(kItemUseState, 2);
    call(rdram, ctx, sym::field::field_status_gauge_enable);
    call(rdram, ctx, kSoundPlay, kSoundClose);
    call(rdram, ctx, kSoundPlay, kSoundConfirm);
    call(rdram, ctx, sym::process_goto, window, sym::item_window_use_start);
}

}  // namespace

void item_window_open_battle(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    g.w8(kItemUseState, 3);
    g.w8(window + kContext, 2);
    g.w8(window + kPageCount, 2);
    g.w32(window + kInput, g.u32(g.u32(window + kParent) + 0x94));
    call(rdram, ctx, sym::process_goto, window, sym::item_window_build);
}

void item_window_build(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t window = g.a0(), list = g.a1();
    if (call(rdram, ctx, sym::item_window_load_step, window) == 0) return;
    g.w8(window + kRow, 0);
    g.w8(window + kCell, 0);
    g.w8(window + kShown, 0);
    g.w8(window + kColumn, 0);

    GuestFrame frame(ctx, 8);
    const uint32_t counter = frame.addr();
    g.w8(counter, 0);
    window_sprite(rdram, ctx, window, counter, 118, 27, 44, 128, 160, kFrameImage, 0);
    call(rdram, ctx, sym::process_set_palette_colors, window, 2u, 0u);
    g.w32(sym::window_object_first, newest_object(rdram, ctx, window));
    window_sprite(rdram, ctx, window, counter, 38, 27, 44, 32, 32, kFrameImage, 1);
    g.w32(sym::item_cursor_object, newest_object(rdram, ctx, window));
    window_sprite(rdram, ctx, window, counter, 38, 29, 30, 40, 8, kFrameImage, 4);
    g.w32(sym::item_page_marker_first, newest_object(rdram, ctx, window));
    window_sprite(rdram, ctx, window, counter, 38, 30, 30, 40, 8, kFrameImage, 3);
    window_sprite(rdram, ctx, window, counter, 38, 40, 30, 24, 8, kFrameImage, 2);
    call(rdram, ctx, sym::page_markers_show, window, g.u32(sym::item_page_marker_first), 3u);
    window_sprite(rdram, ctx, window, counter, 102, 76, 30, 8, 8, kIconImage, 6);
    call(rdram, ctx, sym::process_set_palette_colors, window, 26u, 3u);
    window_sprite(rdram, ctx, window, counter, 38, 87, 30, 16, 8, kFrameImage, 7);

    GuestCall c(rdram, ctx);
    c.a(0, 2).a(1, 105).a(2, 25).a(3, sym::item_window_title_format).call(sym::text_slot_compose);
    c.a(0, window).a(1, counter).a(2, 160).a(3, 143).stack(4, 132).stack(5, 61).stack(6, 2);
    c.stack(7, 0).stack(8, 0).stack(9, 0).stack(10, 80).call(sym::ui_panel_create);

    g.w16(kModelViewMode, 2);
    call(rdram, ctx, sym::item_preview_light_copy);
    if (call(rdram, ctx, sym::item_grid_build, window, list) == kWindowGone) return;
    g.w8(window + kCell, 0);
    g.w16(window + kAngle, 0);
    if (!show_selection(rdram, ctx, window)) return;
    call(rdram, ctx, sym::process_goto, window, sym::item_window_update);
}

void item_window_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t window = g.a0(), list = g.a1();
    const uint32_t input = g.u32(window + kInput);
    const uint32_t repeated = g.u16(input + kRepeated);
    int32_t dx = 0, dy = 0;
    if (repeated & kUp) {
        dy = -1;
    } else if (repeated & kDown) {
        dy = 1;
    } else if (repeated & kLeft) {
        dx = -1;
    } else if (repeated & kRight) {
        dx = 1;
    }
    call(rdram, ctx, sym::item_preview_light_copy);
    call(rdram, ctx, sym::item_cursor_pulse);
    call(rdram, ctx, sym::item_preview_turn, window, 128u);

    if (dx != 0 || dy != 0) {
        call(rdram, ctx, kSoundPlay, kSoundCursor);
        g.w8(window + kColumn, static_cast<uint32_t>(g.s8(window + kColumn) + dx));
        g.w8(window + kRow, static_cast<uint32_t>(g.s8(window + kRow) + dy));
        call(rdram, ctx, sym::item_cursor_wrap, window);
        const uint32_t column = g.u8(window + kColumn), row = g.u8(window + kRow);
        call(rdram, ctx, sym::item_cursor_place, column, row);
        g.w8(window + kCell, call(rdram, ctx, sym::item_cell_index, column, row));
        call(rdram, ctx, sym::object_destroy, g.u32(kPreviewPart1));
        call(rdram, ctx, sym::object_destroy, g.u32(kPreviewPart2));
        show_selection(rdram, ctx, window);
        return;
    }
    const uint32_t turned = call(rdram, ctx, sym::item_page_switch, window, list);
    if (turned == kItemPageSwitchGone) return;
    if (turned == 1) {
        g.w8(window + kCell, call(rdram, ctx, sym::item_cell_index, g.u8(window + kColumn), g.u8(window + kRow)));
        show_selection(rdram, ctx, window);
        return;
    }

    const uint32_t pressed = g.u16(input + kPressed);
    if (pressed & kButtonB) {
        call(rdram, ctx, sym::text_slots_clear_from, 2u);
        const uint32_t battle = call(rdram, ctx, sym::battle_flag_get);
        if (battle == 1) {
            call(rdram, ctx, sym::battle::menu_dim_close);
            call(rdram, ctx, sym::text_window_close, window);
            call(rdram, ctx, sym::field::field_status_gauge_enable);
            call(rdram, ctx, sym::window_close_then, window, sym::window_closed_return, 2u, 0u);
        } else if (battle == 0) {
            call(rdram, ctx, sym::object_destroy_chain, g.u32(sym::window_object_first));
            call(rdram, ctx, sym::window_close_then, window, sym::field_menu_build, 2u, 0u);
        }
        return;
    }
    if ((pressed & kButtonStart) && !in_battle(rdram, ctx)) {
        call(rdram, ctx, sym::text_window_close, window);
        call(rdram, ctx, sym::window_close_then, window, sym::window_closed_return, 2u, 1u);
        return;
    }
    if (pressed & kButtonA) {
        const uint32_t entry = selected_entry(g, window), side = owner_side(g, window);
        if (item_usable(rdram, ctx, window, entry, side)) use_item(rdram, ctx, window, g.u8(entry + kEntryCode), side);
    }
}

// Hides every window object but the preview models for the use.
void item_window_use_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    const uint32_t code = g.u8(selected_entry(g, window) + kEntryCode);
    for (uint32_t object = g.u32(sym::window_object_first); object != 0; object = g.u32(object + kObjectNext)) {
        if (object != g.u32(kPreviewPart1) && object != g.u32(kPreviewPart2)) g.w8(object + kObjectVisible, 0);
    }
    if (in_battle(rdram, ctx) && call(rdram, ctx, sym::item_is_class_b, code) == 1) {
        call(rdram, ctx, sym::process_destroy_objects, window);
        call(rdram, ctx, sym::window_close_then, window, sym::window_closed_after_use, 2u, 0u);
        return;
    }
    call(rdram, ctx, sym::process_goto, window, sym::item_window_use_fly);
}

// Each frame the preview models close a tenth of the way to the target
// fighter's model point 3 on screen and of the way to the target scale.
void item_window_use_fly(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t window = g.a0();
    GuestFrame frame(ctx, 24);
    const uint32_t target_x = frame.addr(0), target_y = frame.addr(4), point = frame.addr(8);
    g.wf32(target_x, 160.0f);
    g.wf32(target_y, 120.0f);

    const uint32_t battle = call(rdram, ctx, sym::battle_flag_get);
    uint32_t fighter_word = kLivePtr;
    if (battle == 1) {
        const uint32_t code = g.u8(g.u32(window + kOwner) + 0x2D9);
        const bool class_a = call(rdram, ctx, sym::item_is_class_a, code) != 0;
        const bool player_side = g.u8(kBattleSide) != 0;
        fighter_word = class_a == player_side ? kLivePtr : kOpponentFighter;
    } else if (battle != 0) {
        return;  // no target for this frame
    }
    call(rdram, ctx, sym::model_point_get, point, g.u32(fighter_word), 3u);
    GuestCall project(rdram, ctx);
    project.a(0, g.u32(g.u32(kCameraObject) + 0x2C)).a(1, g.u32(point)).a(2, g.u32(point + 4));
    project.a(3, g.u32(point + 8)).stack(4, target_x).stack(5, target_y).call(sym::camera_project_to_screen);

    call(rdram, ctx, sym::process_list_objects, window);
    float tx = g.f32(target_x), ty = g.f32(target_y);
    if (tx < 0.0f) tx = 0.0f;
    if (ty < 0.0f) ty = 0.0f;
    const uint32_t part1 = slot_of(g, g.u32(kPreviewPart1)), part2 = slot_of(g, g.u32(kPreviewPart2));
    const float dx = (tx - g.f32(part1 + kSlotX)) / 10.0f;
    const float dy = (ty - g.f32(part1 + kSlotY)) / 10.0f;
    g.wf32(part1 + kSlotX, g.f32(part1 + kSlotX) + dx);
    g.wf32(part1 + kSlotY, g.f32(part1 + kSlotY) + dy);
    g.w32(part2 + kSlotX, g.u32(part1 + kSlotX));
    g.w32(part2 + kSlotY, g.u32(part1 + kSlotY));
    const float step = static_cast<float>(
        (g.f64(sym::item_fly_scale_target) - static_cast<double>(g.f32(part1 + kSlotScaleX))) / 10.0);
    const float scale = g.f32(part1 + kSlotScaleZ) + step;
    for (uint32_t slot : {part1, part2}) {
        for (uint32_t off : {kSlotScaleX, kSlotScaleY, kSlotScaleZ}) g.wf32(slot + off, scale);
    }
    call(rdram, ctx, sym::item_preview_turn, window, 736u);
    if (dx < 1.0f && dx > -1.0f && dy < 1.0f && dy > -1.0f) {
        call(rdram, ctx, sym::object_destroy_chain, g.u32(sym::window_object_first));
        g.w8(kItemUseState, 1);
        if (battle == 0) call(rdram, ctx, sym::pad_reset_auto_repeat, 0u);
        call(rdram, ctx, sym::window_close_then, window, sym::window_closed_after_use, 2u, 1u);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(item_window_open_battle, 0x4C),
    QV_FN(item_window_build, 0x3B0),
    QV_FN(item_window_update, 0x448),
    QV_FN(item_window_use_start, 0xF8),
    QV_FN(item_window_use_fly, 0x340))
// clang-format on

}  // namespace game::main::menu_window
