// The port's screens over the game's own: the boot logo screen with the
// port's PNG logos and the extras button sequence, and the native DATA LOAD
// and DATA SAVE screens that replace the game's controller-pak screens while
// the game's own screens keep running underneath with their input masked and
// their texts blanked.
//
// Everything runs on the game thread of the screen's process, except
// toggle_game_menu (the input-polling thread), whose flag is one atomic byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dirura/context.h"

namespace qv {

// ---------------------------------------------------------------------------
// Services of other parts of the port (the controller road and the menu
// sound cues, qv/input.h). Each may be left unset: the readers then answer 0
// and the cue is not played. The program registers them at start.
struct ScreensServices {
    uint16_t (*get_pressed_buttons)() = nullptr;
    void (*update_button_latch)() = nullptr;
    void (*play_menu_sound)(int cue) = nullptr;
};
void set_screens_services(const ScreensServices& services);

// ---------------------------------------------------------------------------
// Logo screen and extras button sequence (screens/logo_screen.cpp)

// The ten presses that unlock EXTRAS for the run: B, left, A, down, right,
// up, A, left, down, B.
inline constexpr std::array<uint16_t, 10> kExtrasButtonSequence = {0x4000, 0x0200, 0x8000, 0x0400, 0x0100,
                                                                   0x0800, 0x8000, 0x0200, 0x0400, 0x4000};
inline constexpr int kSequenceTimeoutFrames = 120;

// The four logo files of data folder / "assets" / "logos".
inline constexpr const char* kPublisherLogoNew = "torvex-2023.png";
inline constexpr const char* kPublisherLogoClassic = "torvex-1998.png";
inline constexpr const char* kStudioLogoNew = "pelk-2000.png";
inline constexpr const char* kStudioLogoClassic = "pelk-1995.png";

// data folder / "assets" / "logos" / name.
std::string logo_image_path(const std::string& name);
// The newer editions when EXTRAS was unlocked in this run or [extras]
// original_logos is not "si"; else the classic ones.
bool newer_logos_wanted();
std::string publisher_logo_name();
std::string studio_logo_name();
// The newer images are drawn over a black background.
bool logo_has_dark_background(const std::string& name);

// The game-start step: preloads the publisher image of the edition rule
// (hand it to set_logo_preselect).
void preselect_logo_image();
// Resets the sequence state for a new logo screen: blackout off, the image
// covered by black, the publisher image shown.
void logo_screen_begin();
// Shows a logo image unless it is the one shown already.
void show_logo_image(const std::string& name);
// process_goto's step for the logo screen (MenuDriverServices::logo_goto):
// the logo handler begins a logo phase, any other target ends a running one.
void logo_screen_goto(uint32_t target);
// Hook of logo_screen_frame.
void hook_logo_screen(uint8_t* rdram, MipsContext* ctx);

// The sequence state, for the traces and tests.
struct LogoSequenceView {
    bool active = false;
    std::string current;  // the logo file shown, empty when none
    int step = 0;         // presses matched so far (0 none)
    int timer = 0;        // frames left before a started sequence is dropped
    bool studio_shown = false;
    bool faded_in = false;
    bool out = false;
    bool paused = false;
};
LogoSequenceView logo_sequence_state();

// ---------------------------------------------------------------------------
// Native save and load screens (screens/save_screens.cpp)

// Set while either port screen is up.
void set_port_save_screen_active(bool on);
bool port_save_screen_active();
// The port's screen replaces the game's: active and the game's own menu not
// chosen.
bool is_port_save_screen_active();
// F8 (HotKeyActions::toggle_native_menu / native_menu_visible): the user's
// choice to see the game's own save and load screens; starts as QV_NATIVE.
void toggle_game_menu();
bool is_game_menu_visible();
// True once after each change of that choice.
bool take_game_menu_change();

// Blanks one game text buffer whose address is in the filter table of the
// current mode: N - 1 spaces and a 0 byte. Nothing while the game's own menu
// is chosen.
void filter_game_text(uint8_t* rdram, uint32_t text);
// The number of bytes the filter blanks at a text address in either mode
// (0 when the address is not in that table).
uint32_t filtered_text_length(uint32_t text, bool save_screen_mode);
// Blanks (or, with the game's own menu chosen, restores) the seven text
// ranges of the loaded file-select text file; nothing while it is not loaded.
void blank_file_select_text(uint8_t* rdram);
// The same for the file placed at a guest address (0: not loaded). The first
// call that finds the file keeps a backup of the ranges.
void blank_file_select_text_at(uint8_t* rdram, uint32_t base);

// One frame of input of each port screen; true when the port left the
// screen (the game's handler must not run this frame). a0 is the process.
bool load_screen_input(uint8_t* rdram, MipsContext* ctx);
bool save_screen_input(uint8_t* rdram, MipsContext* ctx);

// Hooks.
void hook_load_screen(uint8_t* rdram, MipsContext* ctx);
// The save capsule's set-up and frame handlers (they take over the rows that
// hook_set.cpp fills with plain fall-throughs).
void hook_save_capsule_setup(uint8_t* rdram, MipsContext* ctx);
void hook_save_capsule_screen(uint8_t* rdram, MipsContext* ctx);
void hook_text_window_set_params(uint8_t* rdram, MipsContext* ctx);
void hook_message_window_open(uint8_t* rdram, MipsContext* ctx);
// The text_slot_compose hook: the AREA title's branch, then the file-select
// branch.
void hook_text_slot_compose(uint8_t* rdram, MipsContext* ctx);

// Hands the logo, load, save and text hooks to the hook set, the logo image
// pre-selection and the file-select text step to the game-start and
// code-load steps. Called by the program before the game starts.
void install_screens_hooks();

// Forgets the sequence state, the flags, the backup and the cached switches
// (tests only).
void reset_screens_for_tests();

}  // namespace qv
