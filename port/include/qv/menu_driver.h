// The port menu's driver and drawing.
//
// The driver runs the port's title menu inside the game's own title screen:
// hooks on the title's main menu and submenu handlers read the controller,
// move through the menu model (qv/menu.h) and steer the game's title by
// writing its cursor bytes and injecting one A press through the hook of
// title_pad_pressed, or by sending the title process to one of the game's own
// handlers. While the overlay is enabled the game's handlers keep running with
// their view of the controller masked.
//
// The drawing lays the menu model's current screen out in the overlay's
// 320 x 240 space, publishes the list every frame the menu is up, and hides
// it again when nothing was published for a while (checked once per VI on the
// Gfx Thread). It also keeps the user's calibration of the menu's position
// and scale, and the short suppression of the menu list that the AREA title
// asks for.
//
// Threads: the hooks, the driver and draw_port_menu run on the game thread of
// the title (or save) process; hide_stale_menu_overlay on the Gfx Thread;
// calibrate_overlay on the input-polling thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dirura/context.h"
#include "qv/menu.h"
#include "qv/overlay.h"

namespace qv {

// ---------------------------------------------------------------------------
// Services of other parts of the port that the driver calls. Each may be left
// unset (the step then does nothing; the input readers answer 0 / false). The
// program registers them at start.
struct MenuDriverServices {
    // The controller road (qv/input.h).
    uint16_t (*get_pressed_buttons)() = nullptr;
    void (*update_button_latch)() = nullptr;
    bool (*binding_capture_active)() = nullptr;
    void (*poll_binding_capture)() = nullptr;
    void (*begin_binding_capture)(const std::string& action) = nullptr;
    // True while presses are ignored after a capture ended.
    bool (*binding_capture_cooldown)() = nullptr;
    // The action of the capture that runs (empty when none).
    const std::string& (*binding_capture_action)() = nullptr;
    void (*play_menu_sound)(int cue) = nullptr;
    // The pad label and the key label bound to a game action ("-" when none).
    std::string (*pad_binding_label)(const std::string& action) = nullptr;
    std::string (*key_binding_label)(const std::string& action) = nullptr;

    // The port's save and load screens.
    void (*blank_file_select_text)(uint8_t* rdram) = nullptr;
    void (*set_port_save_screen_active)(bool on) = nullptr;
    // True once after each change of the user's choice of the game's own menu.
    bool (*take_game_menu_change)() = nullptr;

    // The save-edit and level-select items (codes 21 to 41, 51 and the check
    // items of screen 13): applies the effect of the item that an operation
    // changed (result 1) or accepted (result 2) on screen `screen_id`; false
    // when the item is none of them.
    bool (*apply_save_edit_effect)(const MenuItem& item, int screen_id, int result, uint8_t* rdram,
                                   MipsContext* ctx) = nullptr;

    // process_goto's other steps, in order: the AREA title's arming and end
    // for the target handler, the logo screen's begin and end for it, the
    // battle-watch line (process, target, the caller's return address); and
    // whether an AREA title is showing.
    void (*area_title_goto)(uint32_t target) = nullptr;
    void (*logo_goto)(uint32_t target) = nullptr;
    void (*battle_watch_goto)(uint32_t process, uint32_t target, uint32_t ra) = nullptr;
    bool (*area_title_active)() = nullptr;
};
void set_menu_driver_services(const MenuDriverServices& services);

// ---------------------------------------------------------------------------
// Driver state shared with the save and load screens and the extras.

// When set, the next call of the game's title_pad_pressed answers A (0x8000)
// instead of reading the controller. Cleared after every hooked title handler.
void set_inject_accept(bool on);
bool inject_accept();
// Set while a hooked title handler body runs with the overlay enabled: the
// game's title_pad_pressed and title_stick_pressed then answer 0.
bool port_menu_driving();
// Set when CONTINUE hands over to the game's load path; the load screen's
// first frame clears it.
bool load_enter();
void set_load_enter(bool on);
// The frame counter of the title menu and load screen hooks: advance_title_frame
// steps it and answers the new value; load_enter_frame is the value when
// CONTINUE was chosen.
long advance_title_frame();
long title_frame();
long load_enter_frame();
// Bumped by every process_goto; a hook compares it around the game's body to
// learn whether the game changed screens.
int screen_change_count();

// The held-direction repeat of the menus: the first move at once, the next
// after 0.4 s, then every max(0.1 - 0.006 n, 0.03) s.
class NavRepeat {
public:
    // dirs: the held directions (0 clears the repeat); now: seconds of the
    // steady clock. True when a move is due this frame.
    bool step(uint16_t dirs, double now);
    void reset() { held_ = 0, count_ = 0, next_ = 0.0; }

private:
    uint16_t held_ = 0;
    int count_ = 0;
    double next_ = 0.0;
};
// Seconds of the steady clock (the driver's clock; tests may replace it).
double menu_clock_seconds();
void set_menu_clock_for_tests(double (*clock)());

// ---------------------------------------------------------------------------
// The driver and its hooks

// One frame of the port menu; the context's a0 is the title process.
void port_menu_frame(uint8_t* rdram, MipsContext* ctx);

void hook_title_menu(uint8_t* rdram, MipsContext* ctx);
// The battle menu's and the series menu's frames.
void hook_title_battle_menu(uint8_t* rdram, MipsContext* ctx);
void hook_title_series_menu(uint8_t* rdram, MipsContext* ctx);
void hook_title_delayed_open(uint8_t* rdram, MipsContext* ctx);
void hook_process_goto(uint8_t* rdram, MipsContext* ctx);
void hook_title_pad_pressed(uint8_t* rdram, MipsContext* ctx);
void hook_title_stick_pressed(uint8_t* rdram, MipsContext* ctx);

// Hands the hooks above to the hook set (title main menu, both submenus,
// delayed open, pad and stick getters, process_goto).
void install_menu_driver_hooks();

// ---------------------------------------------------------------------------
// Drawing

// Colours (RGBA8, red in the low byte).
namespace menu_colour {
inline constexpr uint32_t kWhite = 0xFFFFFFFFu;
inline constexpr uint32_t kGrey = 0xFF828282u;
inline constexpr uint32_t kCursor = 0xFF40DCFFu;
inline constexpr uint32_t kSelected = 0xFF60FF60u;
inline constexpr uint32_t kFrame = 0xFF606060u;
inline constexpr uint32_t kSlotCursor = 0xFF10FF14u;
inline constexpr uint32_t kMessageFrame = 0xFFA9ABAFu;
inline constexpr uint32_t kShadow = 0xFF000000u;
}  // namespace menu_colour

// The user's calibration of the menu: an offset and the texts' scales.
struct OverlayCalibration {
    float x = 0.0f;
    float y = 0.0f;
    float scale_x = 1.0f;
    float scale_y = 1.0f;
};
// The calibration; QV_OVERLAY_X, _Y, _SX and _SY replace the defaults on
// first use.
OverlayCalibration load_overlay_calibration();
// Moves the menu and changes its scales (each kept within 0.25..3).
void calibrate_overlay(float dx, float dy, float dsx, float dsy);
// The calibration keys are always enabled.
inline bool overlay_calibration_active() { return true; }

// Code points of a UTF-8 text.
size_t utf8_length(std::string_view text);

// The primitives, appending rectangles (and texts) to a list being built.
void draw_frame(OverlayDrawList& list, float x, float y, float w, float h, uint32_t border, uint32_t fill);
void draw_side_arrow(OverlayDrawList& list, float x, float y, bool left, uint32_t colour);
void draw_cursor_arrow(OverlayDrawList& list, float x, float y, uint32_t colour);
void draw_scroll_arrow(OverlayDrawList& list, float x, float y, bool up, uint32_t colour);
void draw_slash(OverlayDrawList& list, float x, float y, uint32_t colour);
void draw_text_with_slashes(OverlayDrawList& list, float x, float y, uint32_t colour, const std::string& text);

// Lays the current screen of the menu model out into `list` (active set)
// without publishing it.
void build_port_menu_list(OverlayDrawList& list);
// Builds and publishes the list of the current screen; never fails.
void draw_port_menu(uint8_t* rdram);
// Publishes an empty, inactive list unless the menu list is suppressed.
void clear_menu_overlay();
// Fades the shared list out over ms and releases the suppression after it.
void suppress_menu_overlay(int ms);
// Raised by the AREA title while its text is shown.
void set_menu_overlay_suppressed(bool on);
bool menu_overlay_suppressed();
// Once per VI on the Gfx Thread: hides the list when nothing was published for
// QV_MENU_STALE_MS (150 ms), or longer while the overlay's hold lasts.
void hide_stale_menu_overlay();
// Publishes of draw_port_menu so far.
uint64_t menu_publish_count();

// Forgets the driver's and the drawing's state and cached switches (tests only).
void reset_menu_driver_for_tests();

}  // namespace qv
