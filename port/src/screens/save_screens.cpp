// The native DATA LOAD and DATA SAVE screens: the hooks on the title's load
// screen and the save capsule's save screen, their input state machines, how
// the port leaves them for the game's own handlers, and the suppression of
// the game's own texts while a port screen is shown.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "game/kit.h"
#include "hostos/platform/platform.h"
#include "qv/area_title.h"
#include "qv/hook_set.h"
#include "qv/menu.h"
#include "qv/menu_driver.h"
#include "qv/overlay.h"
#include "qv/save_edit.h"
#include "qv/screens.h"
#include "qv/text.h"
#include "qv/trace_log.h"
#include "qv/watch.h"
#include "screens_detail.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/logo.h"
#include "sym/main.h"
#include "sym/title.h"

namespace qv {

namespace screens_detail {

namespace {

namespace ti = sym::title;
namespace co = sym::companion;

// Controller 0's record: held buttons, newly pressed buttons, held stick directions.
constexpr uint32_t kPadHeld = sym::pad_record + 0x02;
constexpr uint32_t kPadPressed = sym::pad_record + 0x04;
constexpr uint32_t kPadStickHeld = sym::pad_record + 0x0A;
constexpr uint32_t kPakByte = sym::game_state + 0x352;
constexpr uint32_t kSceneWord = sym::game_state + 0x04;

constexpr uint16_t kUp = 0x0800, kDown = 0x0400, kUpDown = 0x0C00;
constexpr uint16_t kAccept = 0x9000, kBack = 0x4000, kRemove = 0x2000;

// The scene transition that leaves the load screen for the title menu.
constexpr uint32_t kTitleTransitionKind = 23;
constexpr uint32_t kTitleTransitionScene = 115;

// The cartridge block of the file-select texts and its seven ranges.
constexpr uint32_t kFileSelectRom = 0x5F1190;
constexpr uint32_t kFileSelectSize = 0xAD36;
struct TextRange {
    uint32_t offset;
    uint32_t length;
};
constexpr TextRange kFileSelectRanges[] = {{0xFA14, 112}, {0xFACC, 112}, {0xFF70, 112}, {0xFB5C, 16},
                                           {0xFC04, 100}, {0xFC70, 16},  {0xFC84, 56}};
constexpr uint32_t kFileSelectBytes = 524;

// The end of the first 8 MB of guest memory.
constexpr uint32_t kGuestBase = 0x80000000u;
constexpr uint32_t kGuestEnd = 0x80800000u;

struct TextFilter {
    uint32_t address;
    uint32_t length;
};
// While a port save/load screen is active.
constexpr TextFilter kSaveScreenFilters[] = {
    {sym::load_frame_title, 20},       {sym::save_frame_title, 20},       {sym::two_pak_frame_title, 20},
    {sym::two_pak_frame_subtitle, 20}, {sym::row_saved_texts + 0x1C, 20}, {sym::row_difficulty_formats, 20},
    {sym::row_time_format, 20},        {sym::load_frame_subtitle, 16},    {sym::save_frame_subtitle, 16},
};
// Otherwise (the title menus): single buffers, and three 112-byte blocks of
// 16-byte buffers.
constexpr TextFilter kTitleFilters[] = {
    {ti::title_battle_menu_texts, 20},        {ti::title_battle_menu_texts + 0x14, 20},
    {ti::title_battle_menu_texts + 0x28, 20}, {ti::title_battle_menu_texts + 0x3C, 20},
    {ti::title_battle_menu_texts + 0x50, 20}, {ti::title_series_menu_texts, 20},
    {ti::title_series_menu_texts + 0x14, 12}, {ti::title_series_menu_texts + 0x20, 12},
    {ti::title_series_menu_texts + 0x2C, 12}, {ti::title_menu_cursor_text, 16},
    {ti::title_battle_cursor_text, 16},
};
constexpr uint32_t kTitleBlocks[] = {ti::title_menu_texts_first, ti::title_menu_texts_second,
                                     ti::title_menu_texts_third};
constexpr uint32_t kTitleBlockBytes = 112;
constexpr uint32_t kTitleBlockTextBytes = 16;

// The held-button state of one port screen.
struct ScreenInput {
    bool ignore = false;
    uint16_t prev_held = 0;
    NavRepeat repeat;
};

struct SaveScreensState {
    std::atomic<bool> active{false};
    // -1 until QV_NATIVE is read, then 0 or 1.
    std::atomic<int> game_menu_visible{-1};
    int game_menu_seen = -1;
    ScreenInput load_input;
    ScreenInput save_input;
    bool backup_taken = false;
    std::vector<uint8_t> backup;
    unsigned load_entries = 0;
    bool setup_traced = false;
    // Switches, read once.
    bool switches_read = false;
    bool load_trace = false;
    bool save_trace = false;
    bool menu_trace = false;
};

SaveScreensState& st() {
    static SaveScreensState s;
    return s;
}

void read_switches() {
    SaveScreensState& s = st();
    if (s.switches_read) return;
    s.switches_read = true;
    s.load_trace = env_switch_set("QV_LOAD_TRACE");
    s.save_trace = env_switch_set("QV_SAVE_TRACE");
    s.menu_trace = env_switch_set("QV_MENU_TRACE");
}
bool load_trace() {
    read_switches();
    return st().load_trace;
}
bool save_trace() {
    read_switches();
    return st().save_trace;
}
bool menu_trace() {
    read_switches();
    return st().menu_trace;
}

bool game_menu_visible_now() {
    std::atomic<int>& v = st().game_menu_visible;
    int value = v.load(std::memory_order_acquire);
    if (value < 0) {
        int expected = -1;
        const int initial = env_switch_set("QV_NATIVE") ? 1 : 0;
        v.compare_exchange_strong(expected, initial, std::memory_order_acq_rel);
        value = v.load(std::memory_order_acquire);
    }
    return value != 0;
}

uint16_t pressed_buttons() {
    const ScreensServices& sv = services();
    return sv.get_pressed_buttons != nullptr ? sv.get_pressed_buttons() : 0;
}
void latch_buttons() {
    const ScreensServices& sv = services();
    if (sv.update_button_latch != nullptr) sv.update_button_latch();
}

uint16_t held_word(uint8_t* rdram) {
    return static_cast<uint16_t>((dirura::mem_u16(rdram, kPadHeld) | dirura::mem_u16(rdram, kPadStickHeld)) & 0xFF00);
}

// Flips the yes/no choice on a newly pressed up or down.
bool question_flip(uint16_t held, uint16_t prev_held) { return (held & kUpDown & ~prev_held) != 0; }

// Moves the cursor of the current screen with the held-direction repeat.
void list_cursor_move(ScreenInput& in, uint16_t held) {
    const uint16_t dirs = held & kUpDown;
    if (!in.repeat.step(dirs, menu_clock_seconds())) return;
    const int moved = (dirs & kUp) != 0 ? menu_cursor_up() : menu_cursor_down();
    if (moved == kMenuChanged) play_cue(0);
}

// The item under the current screen's cursor; null when there is none.
const MenuItem* cursor_item() {
    const MenuScreen* screen = current_menu_screen();
    if (screen == nullptr || screen->cursor < 0 || screen->cursor >= static_cast<int>(screen->items.size())) {
        return nullptr;
    }
    return &screen->items[static_cast<size_t>(screen->cursor)];
}

bool slot_with_data(int slot) { return slot >= 0 && save_edit_image().slot_present(slot); }

// Removes the slot and writes the pak; false when the file was not written
// (the screen then stays at its question rather than report the removal).
bool delete_and_flush(int slot) {
    save_edit_image().delete_slot(slot);
    if (flush_save_image()) return true;
    std::fprintf(stderr, "[save] no se pudo escribir el .pak tras borrar el slot %d; el slot sigue en el archivo\n",
                 slot);
    return false;
}

// The load screen goes back to the title menu through the game's own path.
void leave_load_screen(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    call_game_body_on_copy(sym::message_windows_reset, rdram, ctx, {});
    call_game_body_on_copy(sym::func_8012FE50_1028620, rdram, ctx, {kTitleTransitionKind, kTitleTransitionScene, 1, 1},
                           0);
    call_game_body_on_copy(sym::process_goto, rdram, ctx, {process, ti::func_801C40EC_11BDBBC});
    clear_menu_overlay();
    leave_load_screens();
    set_port_save_screen_active(false);
    dirura::mem_w8(rdram, ti::title_menu_cursor, 0);
    std::fprintf(stderr, "[load] salir de CARGAR -> menu de titulo (rama nativa)\n");
}

// Loads a slot with the game's own routine and continues it.
void load_slot_and_leave(uint8_t* rdram, MipsContext* ctx, uint32_t process, int slot) {
    std::fprintf(stderr, "[load] CARGAR slot %d (%s)\n", slot, slot_label(slot).c_str());
    call_game_body_on_copy(sym::slot_load, rdram, ctx, {0, static_cast<uint32_t>(slot)});
    if (load_trace()) {
        trace_log_printf("[load-trace] AREA load slot=%d ncur=%u ntop=%u st=%u pak=%u scene=%u\n", slot,
                         dirura::mem_u8(rdram, sym::list_cursor_a), dirura::mem_u8(rdram, sym::list_row_a),
                         dirura::mem_u8(rdram, sym::screen_phase), dirura::mem_u8(rdram, kPakByte),
                         dirura::mem_u16(rdram, kSceneWord));
    }
    dirura::mem_w8(rdram, ti::D_801CC8CC, 2);
    call_game_body_on_copy(sym::message_windows_reset, rdram, ctx, {});
    call_game_body_on_copy(sym::message_window_open, rdram, ctx, {0});
    call_game_body_on_copy(ti::title_veil_spawn, rdram, ctx, {10});
    call_game_body_on_copy(sym::process_goto, rdram, ctx, {process, ti::title_area_name_open});
    clear_menu_overlay();
    leave_load_screens();
    set_port_save_screen_active(false);
}

// The save capsule's own exit.
void leave_save_capsule(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    call_game_body_on_copy(sym::rumble_init, rdram, ctx, {0});
    call_game_body_on_copy(sym::pad_reset_auto_repeat, rdram, ctx, {0});
    call_game_body_on_copy(sym::message_windows_reset, rdram, ctx, {});
    call_game_body_on_copy(sym::process_goto, rdram, ctx, {process, co::save_capsule_after_save});
    clear_menu_overlay();
    close_save_screen();
    set_port_save_screen_active(false);
    std::fprintf(stderr, "[save] salir de la capsula (secuencia nativa)\n");
}

// Inside the first 8 MB of guest memory.
bool in_guest_ram(uint32_t address) { return address >= kGuestBase && address < kGuestEnd; }

}  // namespace

}  // namespace screens_detail

// ---- flags ----

void set_port_save_screen_active(bool on) { screens_detail::st().active.store(on, std::memory_order_release); }
bool port_save_screen_active() { return screens_detail::st().active.load(std::memory_order_acquire); }
bool is_port_save_screen_active() { return port_save_screen_active() && !screens_detail::game_menu_visible_now(); }

void toggle_game_menu() {
    screens_detail::game_menu_visible_now();
    screens_detail::st().game_menu_visible.fetch_xor(1, std::memory_order_acq_rel);
}
bool is_game_menu_visible() { return screens_detail::game_menu_visible_now(); }

bool take_game_menu_change() {
    screens_detail::SaveScreensState& s = screens_detail::st();
    const int now = screens_detail::game_menu_visible_now() ? 1 : 0;
    if (s.game_menu_seen < 0) {
        // The first look takes the starting choice as seen.
        s.game_menu_seen = now;
        return false;
    }
    if (now == s.game_menu_seen) return false;
    s.game_menu_seen = now;
    return true;
}

// ---- game texts ----

uint32_t filtered_text_length(uint32_t text, bool save_screen_mode) {
    using namespace screens_detail;
    if (save_screen_mode) {
        for (const TextFilter& f : kSaveScreenFilters)
            if (f.address == text) return f.length;
        return 0;
    }
    for (uint32_t block : kTitleBlocks)
        if (text >= block && text < block + kTitleBlockBytes) return kTitleBlockTextBytes;
    for (const TextFilter& f : kTitleFilters)
        if (f.address == text) return f.length;
    return 0;
}

void filter_game_text(uint8_t* rdram, uint32_t text) {
    using namespace screens_detail;
    if (rdram == nullptr || game_menu_visible_now()) return;
    const uint32_t n = filtered_text_length(text, port_save_screen_active());
    if (n == 0 || !in_guest_ram(text)) return;
    std::fprintf(stderr, "[native] filter text=%08X len=%u\n", text, n);
    for (uint32_t i = 0; i < n && in_guest_ram(text + i); i++) {
        dirura::mem_w8(rdram, text + i, i + 1 < n ? ' ' : 0);
    }
}

void blank_file_select_text_at(uint8_t* rdram, uint32_t base) {
    using namespace screens_detail;
    SaveScreensState& s = st();
    if (rdram == nullptr || base == 0) return;
    const bool visible = game_menu_visible_now();
    if (!s.backup_taken) {
        s.backup_taken = true;
        s.backup.clear();
        s.backup.reserve(kFileSelectBytes);
        for (const TextRange& r : kFileSelectRanges) {
            for (uint32_t i = 0; i < r.length; i++) {
                const uint32_t a = base + r.offset + i;
                s.backup.push_back(in_guest_ram(a) ? dirura::mem_u8(rdram, a) : 0);
            }
        }
        std::fprintf(stderr, "[native] backup capturado base=%08X vis=%d\n", base, visible ? 1 : 0);
    }
    size_t k = 0;
    for (const TextRange& r : kFileSelectRanges) {
        for (uint32_t i = 0; i < r.length; i++, k++) {
            const uint32_t a = base + r.offset + i;
            if (!in_guest_ram(a)) continue;
            const uint8_t v = visible ? s.backup[k] : (i % 16 == 15 ? 0 : ' ');
            dirura::mem_w8(rdram, a, v);
        }
    }
}

void blank_file_select_text(uint8_t* rdram) {
    const uint32_t base = loaded_block_address(screens_detail::kFileSelectRom, screens_detail::kFileSelectSize);
    blank_file_select_text_at(rdram, base);
}

// ---- input ----

bool load_screen_input(uint8_t* rdram, MipsContext* ctx) {
    using namespace screens_detail;
    ScreenInput& in = st().load_input;
    const uint16_t held = held_word(rdram);
    if (in.ignore) {
        in.ignore = false;
        in.prev_held = held;
        return false;
    }
    const uint16_t pressed = pressed_buttons();
    const uint16_t prev_held = in.prev_held;
    in.prev_held = held;
    const bool accept = (pressed & kAccept) != 0;
    const uint32_t process = static_cast<uint32_t>(ctx->r4);

    switch (load_phase()) {
        case 1:
            if (question_flip(held, prev_held)) {
                set_load_choice(load_choice() == 1 ? 0 : 1);
                play_cue(0);
            }
            if (!accept) return false;
            play_cue(1);
            if (load_choice() == 1) {
                const int slot = load_slot();
                if (slot >= 0) {
                    std::fprintf(stderr, "[load] BORRAR slot %d\n", slot);
                    if (!delete_and_flush(slot)) return false;
                }
                set_load_choice(1);
                refresh_slot_screens_and_continue();
                set_load_phase(3);
            } else {
                set_load_phase(0);
            }
            return false;
        case 2:
        case 3:
            if (!accept) return false;
            play_cue(1);
            if (load_phase() == 2) {
                leave_load_screen(rdram, ctx, process);
                return true;
            }
            set_load_phase(0);
            return false;
        default: break;
    }

    if ((pressed & kBack) != 0) {
        leave_load_screen(rdram, ctx, process);
        return true;
    }
    list_cursor_move(in, held);
    const MenuItem* item = cursor_item();
    if (accept) {
        if (item != nullptr && item->enabled != 0 && slot_with_data(item->aux)) {
            play_cue(1);
            set_load_slot(item->aux);
            load_slot_and_leave(rdram, ctx, process, item->aux);
            return true;
        }
        return false;
    }
    if ((pressed & kRemove) != 0 && item != nullptr && slot_with_data(item->aux)) {
        play_cue(1);
        set_load_slot(item->aux);
        set_load_choice(1);
        set_load_phase(1);
    }
    return false;
}

bool save_screen_input(uint8_t* rdram, MipsContext* ctx) {
    using namespace screens_detail;
    ScreenInput& in = st().save_input;
    const uint16_t held = held_word(rdram);
    if (in.ignore) {
        in.ignore = false;
        in.prev_held = held;
        return false;
    }
    const uint16_t pressed = pressed_buttons();
    const uint16_t prev_held = in.prev_held;
    in.prev_held = held;
    const bool accept = (pressed & kAccept) != 0;
    const uint32_t process = static_cast<uint32_t>(ctx->r4);
    const int phase = save_phase();

    if (phase == 0 || phase == 2 || phase == 3 || phase == 4) {
        if (question_flip(held, prev_held)) {
            set_save_choice(save_choice() == 1 ? 0 : 1);
            play_cue(0);
        }
        if (!accept) return false;
        play_cue(1);
        const bool yes = save_choice() == 1;
        if (save_trace()) {
            std::fprintf(stderr, "[save-flow] A phase=%d yes=%d -> ...\n", phase, yes ? 1 : 0);
        }
        switch (phase) {
            case 0:
                if (yes) {
                    set_save_phase(1);
                } else {
                    set_save_choice(1);
                    set_save_phase(3);
                }
                return false;
            case 2: {
                if (!yes) {
                    set_save_choice(1);
                    set_save_phase(3);
                    return false;
                }
                int slot = save_slot();
                if (slot < 0) {
                    slot = save_edit_image().first_free_slot();
                    set_save_slot(slot);
                }
                std::fprintf(stderr, "[save] GUARDAR slot %d (serializa globals vivos)\n", slot);
                save_time_trace(rdram, "save");
                if (save_live(slot, rdram, ctx)) {
                    set_save_phase(5);
                } else {
                    std::fprintf(stderr, "[save] no se pudo guardar en el slot %d\n", slot);
                }
                return false;
            }
            case 3:
                if (yes) {
                    leave_save_capsule(rdram, ctx, process);
                    return true;
                }
                set_save_phase(1);
                return false;
            default:  // 4
                if (yes) {
                    const int slot = save_slot();
                    if (slot >= 0) {
                        std::fprintf(stderr, "[save] BORRAR slot %d\n", slot);
                        if (!delete_and_flush(slot)) return false;
                    }
                    set_save_choice(1);
                    refresh_slot_screens_and_continue();
                    set_save_phase(6);
                } else {
                    set_save_phase(1);
                }
                return false;
        }
    }
    if (phase == 5 || phase == 6) {
        if (!accept) return false;
        play_cue(1);
        if (phase == 5) {
            leave_save_capsule(rdram, ctx, process);
            return true;
        }
        set_save_phase(1);
        return false;
    }
    if (phase != 1) return false;

    list_cursor_move(in, held);
    const MenuItem* item = cursor_item();
    if (accept) {
        if (save_trace()) std::fprintf(stderr, "[save-flow] A/Start en Select -> ConfirmHere (pressed)\n");
        if (item == nullptr) return false;
        play_cue(1);
        set_save_slot(item->aux);
        set_save_choice(1);
        set_save_phase(2);
        return false;
    }
    if ((pressed & kRemove) != 0 && item != nullptr && slot_with_data(item->aux)) {
        play_cue(1);
        set_save_slot(item->aux);
        set_save_choice(1);
        set_save_phase(4);
    }
    return false;
}

// ---- hooks ----

void hook_load_screen(uint8_t* rdram, MipsContext* ctx) {
    using namespace screens_detail;
    SaveScreensState& s = st();
    overlay_set_blackout(false);
    const bool entering = load_enter();
    const long frame = advance_title_frame();
    if (load_trace()) {
        trace_log_printf("[load-trace] file-select ENTRADA #%u frame=%ld g_load_enter=%d sel=%u\n", ++s.load_entries,
                         frame, entering ? 1 : 0, dirura::mem_u8(rdram, ti::title_menu_cursor));
        if (entering) {
            trace_log_printf(
                "[load-trace] file-select: primer frame g_load_enter=1 -> 0 frame=%ld (+%ld desde CONTINUAR)\n", frame,
                frame - load_enter_frame());
        }
    }
    set_load_enter(false);

    if (open_load_screen() == 1) {
        s.load_input.ignore = true;
        latch_buttons();
    }
    load_trace_state(rdram, "pre");
    blank_file_select_text(rdram);
    set_port_save_screen_active(true);

    const bool enabled = overlay_enabled();
    if (enabled && load_screen_input(rdram, ctx)) {
        set_inject_accept(false);
        return;
    }
    const uint16_t pressed = dirura::mem_u16(rdram, kPadPressed);
    if (enabled) dirura::mem_w16(rdram, kPadPressed, 0);
    call_game_body(ti::title_file_select, rdram, ctx);
    if (enabled) dirura::mem_w16(rdram, kPadPressed, pressed);
    set_inject_accept(false);
    load_trace_state(rdram, "post");

    if (take_game_menu_change()) call_game_body_on_copy(sym::screen_frame_load, rdram, ctx, {});
    if (enabled && !is_game_menu_visible()) call_game_body_on_copy(sym::message_windows_reset, rdram, ctx, {});
    draw_port_menu(rdram);
}

void hook_save_capsule_setup(uint8_t* rdram, MipsContext* ctx) {
    using namespace screens_detail;
    SaveScreensState& s = st();
    if (menu_trace() && !s.setup_traced) {
        s.setup_traced = true;
        std::fprintf(stderr, "[save] setup hook (0x80377140) corre\n");
    }
    set_port_save_screen_active(true);
    call_game_body(co::save_capsule_save_setup, rdram, ctx);
}

void hook_save_capsule_screen(uint8_t* rdram, MipsContext* ctx) {
    using namespace screens_detail;
    SaveScreensState& s = st();
    overlay_set_blackout(false);
    if (open_save_screen() == 1) {
        s.save_input.ignore = true;
        latch_buttons();
    }
    set_port_save_screen_active(true);
    if (take_game_menu_change()) call_game_body_on_copy(sym::screen_frame_save, rdram, ctx, {});
    const bool enabled = overlay_enabled();
    if (enabled) dirura::mem_w16(rdram, kPadPressed, 0);
    if (enabled && save_screen_input(rdram, ctx)) {
        set_inject_accept(false);
        return;
    }
    if (enabled && !is_game_menu_visible()) call_game_body_on_copy(sym::message_windows_reset, rdram, ctx, {});
    const int changes = screen_change_count();
    call_game_body(co::save_capsule_save_screen, rdram, ctx);
    set_inject_accept(false);
    if (screen_change_count() == changes) draw_port_menu(rdram);
}

void hook_text_window_set_params(uint8_t* rdram, MipsContext* ctx) {
    if (is_port_save_screen_active()) return;
    call_game_body(sym::text_window_set_params, rdram, ctx);
}

void hook_message_window_open(uint8_t* rdram, MipsContext* ctx) {
    if (is_port_save_screen_active()) return;
    call_game_body(sym::message_window_open, rdram, ctx);
}

void hook_text_slot_compose(uint8_t* rdram, MipsContext* ctx) {
    using namespace screens_detail;
    const uint32_t text = static_cast<uint32_t>(ctx->r7);
    if (area_title_skips_compose(text)) return;
    if (is_port_save_screen_active() && text != sym::blank_text) {
        if (menu_trace()) std::fprintf(stderr, "[entry] SKIP file-select a3=%08X\n", text);
        return;
    }
    filter_game_text(rdram, text);
    call_game_body(sym::text_slot_compose, rdram, ctx);
}

void install_screens_hooks() {
    set_port_hook(sym::logo::logo_screen_frame, hook_logo_screen);
    set_port_hook(sym::title::title_file_select, hook_load_screen);
    set_port_hook(sym::companion::save_capsule_save_screen, hook_save_capsule_screen);
    set_port_hook(sym::companion::save_capsule_save_setup, hook_save_capsule_setup);
    set_port_hook(sym::text_window_set_params, hook_text_window_set_params);
    set_port_hook(sym::message_window_open, hook_message_window_open);
    set_port_hook(sym::text_slot_compose, hook_text_slot_compose);
    set_logo_preselect(preselect_logo_image);
    set_file_select_text_step(blank_file_select_text);
}

// ---- services and reset ----

namespace screens_detail {

namespace {
ScreensServices& services_store() {
    static ScreensServices s;
    return s;
}
}  // namespace

const ScreensServices& services() { return services_store(); }

void play_cue(int cue) {
    if (void (*play)(int) = services().play_menu_sound) play(cue);
}

}  // namespace screens_detail

void set_screens_services(const ScreensServices& services) { screens_detail::services_store() = services; }

void reset_screens_for_tests() {
    using namespace screens_detail;
    reset_logo_state();
    SaveScreensState& s = st();
    s.active.store(false);
    s.game_menu_visible.store(-1);
    s.game_menu_seen = -1;
    s.load_input = ScreenInput{};
    s.save_input = ScreenInput{};
    s.backup_taken = false;
    s.backup.clear();
    s.load_entries = 0;
    s.setup_traced = false;
    s.switches_read = false;
}

}  // namespace qv
