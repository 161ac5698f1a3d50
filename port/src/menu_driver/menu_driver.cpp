// The port menu's driver: one frame of the menu read from controller 0 and
// the menu model, and the hooks on the title screen's handlers, its input
// getters and process_goto that host it and steer the game's own title.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <mutex>
#include <new>

#include "dirura/log.h"
#include "game/kit.h"
#include "hostos/platform/platform.h"
#include "menu_driver_detail.h"
#include "qv/hook_set.h"
#include "qv/lang.h"
#include "qv/menu_driver.h"
#include "qv/save_edit.h"
#include "qv/settings.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/title.h"

namespace qv {

namespace menu_driver_detail {

namespace ti = sym::title;

// Controller 0's record: held buttons, newly pressed buttons, held stick directions.
constexpr uint32_t kPadHeld = sym::pad_record + 0x02;
constexpr uint32_t kPadPressed = sym::pad_record + 0x04;
constexpr uint32_t kPadStickHeld = sym::pad_record + 0x0A;
constexpr uint32_t kDifficulty = sym::game_state + 0x1D;
constexpr uint32_t kFadeBusy = sym::game_state + 0x164;
constexpr uint32_t kProcessTimer = 0x3C;

constexpr uint16_t kUp = 0x0800, kDown = 0x0400, kLeft = 0x0200, kRight = 0x0100;
constexpr uint16_t kAccept = 0x9000, kBack = 0x4000;

struct DriverState {
    bool inject_accept = false;
    bool driving = false;
    std::atomic<bool> load_enter{false};  // read by process_goto on any game thread
    bool ignore_held = false;
    std::atomic<int> screen_changes{0};
    long title_frame = 0;
    long last_menu_frame = -1;
    long load_enter_frame = 0;
    uint16_t last_held = 0;
    NavRepeat repeat;
    bool loadtest_done = false;
    bool selftest_done = false;
};
DriverState& state() {
    static DriverState s;
    return s;
}

struct Switches {
    bool loadtest = false;
    bool selftest = false;
    int selftest_slot = 0;
    bool menu_trace = false;
    bool load_trace = false;
};
std::once_flag g_switches_once;
Switches g_switches;
const Switches& switches() {
    std::call_once(g_switches_once, [] {
        g_switches.loadtest = env_switch_set("QV_SAVEEDIT_LOADTEST");
        g_switches.selftest = env_switch_set("QV_SAVEEDIT_TEST");
        const char* slot = hostos::platform::get_env("QV_SAVEEDIT_SLOT");
        g_switches.selftest_slot = slot != nullptr ? std::atoi(slot) : 0;
        g_switches.menu_trace = env_switch_set("QV_MENU_TRACE");
        g_switches.load_trace = env_switch_set("QV_LOAD_TRACE");
    });
    return g_switches;
}

MenuDriverServices g_services;
std::atomic<double (*)()> g_clock{nullptr};

// Calls a game function through the function map on a copy of the context,
// so the caller's registers stay as they were; answers v0.
uint32_t call_on_copy(uint8_t* rdram, const MipsContext* ctx, uint32_t address, std::initializer_list<uint32_t> args) {
    MipsContext copy = *ctx;
    game::GuestCall c(rdram, &copy);
    unsigned i = 0;
    for (uint32_t a : args) c.a(i++, a);
    c.call(address);
    return c.v0();
}

void play(int cue) {
    if (g_services.play_menu_sound != nullptr) g_services.play_menu_sound(cue);
}
void blank_file_select(uint8_t* rdram) {
    if (g_services.blank_file_select_text != nullptr) g_services.blank_file_select_text(rdram);
}
void save_screen_active(bool on) {
    if (g_services.set_port_save_screen_active != nullptr) g_services.set_port_save_screen_active(on);
}
template <typename R, typename... A>
R ask(R (*f)(A...), R fallback, A... a) {
    return f != nullptr ? f(a...) : fallback;
}

int current_screen_id() {
    const MenuScreen* s = current_menu_screen();
    return s != nullptr ? s->id : -1;
}

const MenuItem* cursor_item() {
    const MenuScreen* s = current_menu_screen();
    if (s == nullptr || s->cursor < 0 || static_cast<size_t>(s->cursor) >= s->items.size()) return nullptr;
    return &s->items[static_cast<size_t>(s->cursor)];
}

void pop_to_root() {
    while (menu_depth() > 1) {
        if (menu_back() == kMenuNothing) break;
    }
}

// The save editor's self-test on slot 0: fields set, written, read back.
void run_save_edit_selftest() {
    SaveEditImage& image = save_edit_image();
    image.load();
    image.set_progress(0, 10);
    image.set_level_word(0, 18);
    image.set_ability_flag(0, 0, 1);
    image.set_item_count(0, 0, 7);
    std::fprintf(stderr, "[save-edit][test] antes: prog=%u lvl=%u tech0=%d item0=%u\n",
                 static_cast<unsigned>(image.progress(0)), static_cast<unsigned>(image.level_word(0)),
                 image.ability_flag(0, 0), static_cast<unsigned>(image.item_count(0, 0)));
    image.write_save_slot(0, -1, -1, -1, -1);
    image.unload();
    image.load();
    std::fprintf(stderr, "[save-edit][test] despues: prog=%u lvl=%u tech0=%d item0=%u\n",
                 static_cast<unsigned>(image.progress(0)), static_cast<unsigned>(image.level_word(0)),
                 image.ability_flag(0, 0), static_cast<unsigned>(image.item_count(0, 0)));
}

// The test switches: true when they stand in for the menu this frame.
bool run_test_switches(uint8_t* rdram, MipsContext* ctx) {
    const Switches& sw = switches();
    DriverState& s = state();
    if (sw.loadtest) {
        if (!s.loadtest_done) {
            s.loadtest_done = true;
            std::fprintf(stderr, "[save-edit][loadtest] cargando slot %d via func_801423C8\n", sw.selftest_slot);
            game::GuestCall c(rdram, ctx);
            c.a(0, 0).a(1, static_cast<uint32_t>(sw.selftest_slot)).call(sym::slot_load);
            std::fprintf(stderr, "[save-edit][loadtest] hecho\n");
        }
        return true;
    }
    if (sw.selftest) {
        if (!s.selftest_done) {
            s.selftest_done = true;
            run_save_edit_selftest();
        }
        return true;
    }
    return false;
}

// Applies the code of the item under the cursor after a change or an accept
// that left the screen as it was.
void apply_item_effect(const MenuItem& item, int screen_id, int result, uint8_t* rdram, MipsContext* ctx) {
    if (item.kind == ItemKind::Binding) {
        if (g_services.begin_binding_capture != nullptr) g_services.begin_binding_capture(item.binding_key);
        return;
    }
    if (apply_settings_item(item)) return;
    if (g_services.apply_save_edit_effect != nullptr)
        g_services.apply_save_edit_effect(item, screen_id, result, rdram, ctx);
}

// The title's own paths for the items accepted on the main menu's screens.
void accept_on_screen(const MenuItem& item, int screen_id, uint8_t* rdram, MipsContext* ctx) {
    DriverState& s = state();
    game::Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!overlay_enabled()) return;
    if (item.code == 1) {
        save_screen_active(true);
        s.load_enter = true;
        s.load_enter_frame = s.title_frame;
        if (switches().load_trace)
            std::fprintf(stderr, "[load-trace] CONTINUAR -> g_load_enter=1 frame=%ld\n", s.title_frame);
        call_on_copy(rdram, ctx, sym::pad_reset_auto_repeat, {0});
        call_on_copy(rdram, ctx, sym::sound_play, {8});
        call_on_copy(rdram, ctx, sym::process_goto, {process, ti::func_801C3CDC});
        std::fprintf(stderr, "[menu] CONTINUAR -> rama CONTINUE nativa (func_801C3CDC)\n");
        return;
    }
    if (item.code == 3) {
        int difficulty = 0;
        if (const MenuScreen* d = find_menu_screen(kDifficultyScreen)) {
            for (size_t i = 0; i < d->items.size(); i++) {
                if (d->items[i].selected == 0) continue;
                difficulty = i == 0 ? 2 : i == 1 ? 1 : 0;
                break;
            }
        }
        g.w8(kDifficulty, static_cast<uint32_t>(difficulty));
        call_on_copy(rdram, ctx, sym::process_create_child, {process, sym::engine_child_descriptor_d});
        call_on_copy(rdram, ctx, sym::process_goto, {process, ti::title_newgame_notice_open});
        if (switches().menu_trace)
            std::fprintf(stderr, "[menu] EMPEZAR PARTIDA: difficulty=%d -> GAME START nativo\n", difficulty);
        return;
    }
    if (item.code == 2) {
        quit_from_menu();
        return;
    }
    if (screen_id == kLanguageScreen) {
        const MenuScreen* screen = current_menu_screen();
        const std::vector<std::string>& codes = menu_language_codes();
        if (screen != nullptr && screen->cursor >= 0 && static_cast<size_t>(screen->cursor) < codes.size() &&
            screen->cursor <= 5) {
            change_language(codes[static_cast<size_t>(screen->cursor)]);
        }
    }
}

void set_submenu_cursor(uint8_t* rdram, MipsContext* ctx, int row) {
    game::Guest g(rdram, ctx);
    g.w8(ti::title_submenu_cursor, static_cast<uint32_t>(row));
    state().inject_accept = true;
}

}  // namespace menu_driver_detail

const MenuDriverServices& services() { return menu_driver_detail::g_services; }
void set_menu_driver_services(const MenuDriverServices& s) { menu_driver_detail::g_services = s; }

// ---- shared state ----

void set_inject_accept(bool on) { menu_driver_detail::state().inject_accept = on; }
bool inject_accept() { return menu_driver_detail::state().inject_accept; }
bool port_menu_driving() { return menu_driver_detail::state().driving; }
bool load_enter() { return menu_driver_detail::state().load_enter; }
void set_load_enter(bool on) { menu_driver_detail::state().load_enter = on; }
long advance_title_frame() { return ++menu_driver_detail::state().title_frame; }
long title_frame() { return menu_driver_detail::state().title_frame; }
long load_enter_frame() { return menu_driver_detail::state().load_enter_frame; }
int screen_change_count() { return menu_driver_detail::state().screen_changes.load(std::memory_order_acquire); }

bool NavRepeat::step(uint16_t dirs, double now) {
    if (dirs == 0) {
        reset();
        return false;
    }
    if (dirs != held_) {
        held_ = dirs;
        count_ = 0;
        next_ = now + 0.4;
        return true;
    }
    if (now < next_) return false;
    count_++;
    next_ = now + std::max(0.1 - 0.006 * count_, 0.03);
    return true;
}

double menu_clock_seconds() {
    if (double (*clock)() = menu_driver_detail::g_clock.load(std::memory_order_acquire)) return clock();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
void set_menu_clock_for_tests(double (*clock)()) { menu_driver_detail::g_clock.store(clock); }

// ---- the driver ----

void port_menu_frame(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_driver_detail;
    if (run_test_switches(rdram, ctx)) return;
    DriverState& s = state();
    game::Guest g(rdram, ctx);
    const uint16_t held = static_cast<uint16_t>(g.u16(kPadHeld) | g.u16(kPadStickHeld));
    if (s.ignore_held) {
        s.ignore_held = false;
        s.last_held = held;
        if (g_services.update_button_latch != nullptr) g_services.update_button_latch();
        return;
    }
    if (ask(g_services.binding_capture_active, false)) {
        if (g_services.poll_binding_capture != nullptr) g_services.poll_binding_capture();
        s.last_held = held;
        return;
    }
    s.last_held = held;
    const uint16_t pressed = ask(g_services.get_pressed_buttons, uint16_t{0});
    const int screen0 = current_screen_id();
    const bool cooldown = ask(g_services.binding_capture_cooldown, false);

    int m = kMenuNothing;
    int op = kMenuNothing;  // the result of the side move or the accept this frame
    if (!cooldown) {
        const uint16_t dirs = held & 0x0F00;
        if (s.repeat.step(dirs, menu_clock_seconds())) {
            if (dirs & kUp) {
                m = menu_cursor_up();
            } else if (dirs & kDown) {
                m = menu_cursor_down();
            } else if (dirs & kLeft) {
                op = m = menu_left();
            } else {
                op = m = menu_right();
            }
        }
        if (pressed & kAccept) {
            op = m = menu_accept();
        }
        if (pressed & kBack) m = menu_back();
    } else {
        s.repeat.reset();
    }

    const int screen1 = current_screen_id();
    const bool overlay = overlay_enabled();
    if (m != kMenuNothing) {
        if (m == kMenuAccepted && screen0 == kMainScreen && screen1 == kBattleScreen && overlay) {
            g.w8(ti::title_menu_cursor, 2);
            s.inject_accept = true;
        }
        const MenuItem* item = cursor_item();
        if (screen1 == screen0 && item != nullptr && op != kMenuNothing) {
            // A copy: an effect may rebuild the screen's items.
            const MenuItem changed = *item;
            apply_item_effect(changed, screen1, op, rdram, ctx);
        }
        item = cursor_item();
        if (m == kMenuAccepted && screen1 == screen0 && item != nullptr) {
            const MenuItem accepted = *item;
            accept_on_screen(accepted, screen1, rdram, ctx);
        }
    }

    if (screen0 == kBattleScreen && overlay) {
        const MenuItem* item = cursor_item();
        int row = -1;
        if (m == kMenuBack) {
            row = 3;
            set_submenu_cursor(rdram, ctx, row);
            pop_to_root();
        } else if (m == kMenuAccepted && screen1 == kBattleScreen && item != nullptr) {
            if (item->code == 5) {
                row = 0;
                set_submenu_cursor(rdram, ctx, row);
            } else if (item->code == 6) {
                row = 1;
                set_submenu_cursor(rdram, ctx, row);
                menu_push(kCreatureBattleScreen);
            } else if (item->code == 7) {
                row = 2;
                set_submenu_cursor(rdram, ctx, row);
            }
        }
        if (row >= 0 && switches().menu_trace) std::fprintf(stderr, "[menu] MODO COMBATE: dispatch cursor=%d\n", row);
    } else if (screen0 == kCreatureBattleScreen && overlay) {
        if (m == kMenuBack) {
            call_on_copy(rdram, ctx, sym::process_goto, {g.a0(), ti::title_menu_reopen});
            pop_to_root();
        } else if (m == kMenuAccepted && screen1 == kCreatureBattleScreen) {
            const MenuScreen* screen = current_menu_screen();
            const int row = screen != nullptr ? screen->cursor : 0;
            set_submenu_cursor(rdram, ctx, row);
            if (switches().menu_trace) std::fprintf(stderr, "[menu] COMBATE DE CRIATURAS: dispatch cursor=%d\n", row);
        }
    }

    if (overlay) {
        if (m == kMenuChanged) play(0);
        if (m == kMenuAccepted) play(1);
        if (m == kMenuBack) play(2);
    }
    if (switches().menu_trace && m != kMenuNothing) {
        std::fprintf(stderr, "[menu-nav] btn=0x%04X ev=%d depth=%d\n%s", held, m, menu_depth(),
                     menu_state_dump().c_str());
    }
}

// ---- the hooks ----

void hook_title_menu(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_driver_detail;
    DriverState& s = state();
    game::Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    set_title_active_flag(true);
    s.title_frame++;
    if (s.last_menu_frame < 0 || s.last_menu_frame < s.title_frame - 1) s.ignore_held = true;
    s.last_menu_frame = s.title_frame;

    overlay_set_blackout(false);
    if (s.load_enter) {
        if (switches().load_trace)
            std::fprintf(stderr, "[load-trace] title hook g_load_enter=1 frame=%ld (+%ld)\n", s.title_frame,
                         s.title_frame - s.load_enter_frame);
    } else {
        save_screen_active(false);
    }
    if (switches().menu_trace && s.title_frame % 30 == 0) {
        std::fprintf(stderr, "[menu] a0=%08X a1=%08X sel=%u idle=%u g1=%u g2=%u\n", process, g.a1(),
                     static_cast<unsigned>(g.u8(ti::title_menu_cursor)),
                     static_cast<unsigned>(g.u16(process + kProcessTimer)), static_cast<unsigned>(g.u8(kFadeBusy)),
                     static_cast<unsigned>(g.u8(ti::title_sprite_panel_process)));
    }

    const int before = screen_change_count();
    if (overlay_enabled()) {
        const int id = current_screen_id();
        if (id == kBattleScreen || id == kCreatureBattleScreen) pop_to_root();
    }
    if (!s.load_enter) port_menu_frame(rdram, ctx);
    if (ask(g_services.take_game_menu_change, false)) {
        g.w16(process + kProcessTimer, 0);
        blank_file_select(rdram);
        call_game_body_on_copy(ti::title_menu_delayed_open, rdram, ctx, {process, g.a1()});
    }
    blank_file_select(rdram);
    if (overlay_enabled()) {
        const uint32_t stick = call_game_body_on_copy(ti::title_stick_pressed, rdram, ctx, {});
        const uint32_t pad = call_game_body_on_copy(ti::title_pad_pressed, rdram, ctx, {});
        if ((stick & 0xFFFF) != 0 || (pad & 0xFFFF) != 0) g.w16(process + kProcessTimer, 900);
    }
    s.driving = overlay_enabled();
    call_game_body(ti::func_801C1DB8_11BB888, rdram, ctx);
    s.driving = false;
    s.inject_accept = false;
    if (screen_change_count() == before && !s.load_enter) draw_port_menu(rdram);
}

namespace menu_driver_detail {

void title_submenu(uint8_t* rdram, MipsContext* ctx, uint32_t body) {
    DriverState& s = state();
    overlay_set_blackout(false);
    port_menu_frame(rdram, ctx);
    blank_file_select(rdram);
    const int before = screen_change_count();
    s.driving = overlay_enabled();
    call_game_body(body, rdram, ctx);
    s.driving = false;
    s.inject_accept = false;
    if (screen_change_count() == before) draw_port_menu(rdram);
}

}  // namespace menu_driver_detail

void hook_title_battle_menu(uint8_t* rdram, MipsContext* ctx) {
    menu_driver_detail::title_submenu(rdram, ctx, sym::title::title_battle_menu);
}
void hook_title_series_menu(uint8_t* rdram, MipsContext* ctx) {
    menu_driver_detail::title_submenu(rdram, ctx, sym::title::title_series_menu);
}

void hook_title_delayed_open(uint8_t* rdram, MipsContext* ctx) {
    menu_driver_detail::blank_file_select(rdram);
    call_game_body(sym::title::title_menu_delayed_open, rdram, ctx);
}

void hook_process_goto(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_driver_detail;
    DriverState& s = state();
    const uint32_t process = static_cast<uint32_t>(ctx->r4), target = static_cast<uint32_t>(ctx->r5);
    s.screen_changes.fetch_add(1, std::memory_order_acq_rel);
    close_save_screen();
    if (!s.load_enter) leave_load_screens();
    if (g_services.area_title_goto != nullptr) g_services.area_title_goto(target);
    if (g_services.logo_goto != nullptr) g_services.logo_goto(target);
    if (switches().menu_trace) std::fprintf(stderr, "[menu] goto pantalla=%08X (obj=%08X)\n", target, process);
    if (g_services.battle_watch_goto != nullptr)
        g_services.battle_watch_goto(process, target, static_cast<uint32_t>(ctx->r31));
    if (!s.load_enter && !ask(g_services.area_title_active, false)) clear_menu_overlay();
    call_game_body(sym::process_goto, rdram, ctx);
}

void hook_title_pad_pressed(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_driver_detail;
    DriverState& s = state();
    if (s.inject_accept) {
        ctx->r2 = 0x8000;
        return;
    }
    if (s.driving) {
        ctx->r2 = 0;
        return;
    }
    call_game_body(sym::title::title_pad_pressed, rdram, ctx);
}

void hook_title_stick_pressed(uint8_t* rdram, MipsContext* ctx) {
    if (menu_driver_detail::state().driving) {
        ctx->r2 = 0;
        return;
    }
    call_game_body(sym::title::title_stick_pressed, rdram, ctx);
}

void install_menu_driver_hooks() {
    namespace ti = sym::title;
    set_port_hook(ti::func_801C1DB8_11BB888, hook_title_menu);
    set_port_hook(ti::title_battle_menu, hook_title_battle_menu);
    set_port_hook(ti::title_series_menu, hook_title_series_menu);
    set_port_hook(ti::title_menu_delayed_open, hook_title_delayed_open);
    set_port_hook(ti::title_pad_pressed, hook_title_pad_pressed);
    set_port_hook(ti::title_stick_pressed, hook_title_stick_pressed);
    set_port_hook(sym::process_goto, hook_process_goto);
}

void reset_menu_driver_for_tests() {
    using namespace menu_driver_detail;
    DriverState& s = state();
    s.inject_accept = s.driving = s.ignore_held = false;
    s.load_enter = false;
    s.screen_changes.store(0);
    s.title_frame = 0;
    s.last_menu_frame = -1;
    s.load_enter_frame = 0;
    s.last_held = 0;
    s.repeat.reset();
    s.loadtest_done = s.selftest_done = false;
    // Re-read the switches on next use.
    g_switches_once.~once_flag();
    new (&g_switches_once) std::once_flag();
    g_switches = Switches{};
    g_clock.store(nullptr);
    reset_menu_draw_for_tests();
}

}  // namespace qv
