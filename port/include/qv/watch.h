// The game features' diagnostics: the trace hooks on the title, file-select,
// scene and font routines, the trace steps other hooks call (save time, load
// screen state, process_goto), and the battle watch, which records every
// change of the battle state to a file.
//
// Everything is off unless its QV_ switch is set. The switches are read once
// (reset_watch_for_tests reads them again). Everything runs on the game's
// threads, except toggle_battle_watch (the input-polling thread).
#pragma once

#include <array>
#include <cstdint>

#include "dirura/context.h"

namespace qv {

// ---------------------------------------------------------------------------
// The battle watch (watch/battle_watch.cpp)

// One watched block of guest memory. Words of a block with the state flag are
// reported up to 64 times each, the others on their first change only.
struct BattleWatchRegion {
    uint32_t address;
    uint32_t length;  // bytes
    bool state;
};
extern const std::array<BattleWatchRegion, 6> kBattleWatchRegions;

inline constexpr uint32_t kBattleWatchLineCap = 200000;   // lines per file
inline constexpr uint32_t kBattleWatchStateReports = 64;  // reports per word of a state block

// F12 (HotKeyActions::toggle_battle_watch): flips the watch; turning it on
// asks the next game frame to start a fresh numbered log
// "qv_battle_watch_<n>.log" in the working folder.
void toggle_battle_watch();
bool battle_watch_on();
// Takes the six blocks as the new reference and zeroes their counters.
void battle_watch_snapshot(const uint8_t* rdram);
// Once per game frame (the last step of the per-frame controller hook):
// reports the words of the live battle record and of the six blocks that
// changed since the previous frame.
void battle_watch_step(const uint8_t* rdram);

// ---------------------------------------------------------------------------
// Trace steps of other hooks (watch/traces.cpp)

// QV_SAVE_TIME_TRACE: the first 32 halfwords of game_state and the player
// block's time word, to the main log, tagged ("save", "run").
void save_time_trace(const uint8_t* rdram, const char* tag);
// QV_LOAD_TRACE: the port's and the game's load-screen state, to the trace
// log, when it changed since the last line or the tag starts with 'C' or 'F'.
void load_trace_state(const uint8_t* rdram, const char* tag);
// The battle watch's line for every process_goto while the watch is on
// (a0 = process, a1 = target handler, ra = the caller's return address).
void battle_watch_goto_trace(uint32_t process, uint32_t target, uint32_t ra);

// What the load-screen trace asks of the port's save screens, which the
// program registers at start; unset entries read as false / 0.
struct WatchServices {
    bool (*port_save_screen_active)() = nullptr;  // a port save/load screen replaces the game's
    bool (*game_menu_visible)() = nullptr;        // the user chose the game's own screens (F8)
};
void set_watch_services(const WatchServices& services);

// The trace part of the AREA title callback, before and after the game's
// body (QV_LOAD_TRACE lines; QV_FONT_TRACE sets the glyph budget).
void area_title_callback_trace_enter(const uint8_t* rdram, uint32_t process);
void area_title_callback_trace_exit(const uint8_t* rdram);
// True when QV_LOAD_TRACE is set (read once).
bool load_trace_enabled();

// The area index the game's file-select routine last answered (0 before).
uint32_t traced_area_index();
// The number of "[fontall]" lines still to write; set to 400 when the
// file-select area or the AREA title is entered under QV_FONT_TRACE.
int glyph_trace_budget();
void set_glyph_trace_budget(int lines);

// ---------------------------------------------------------------------------
// Trace hooks (each falls through to the game's own body)

void hook_title_boot_state(uint8_t* rdram, MipsContext* ctx);        // title_idle_state
void hook_file_select_entry_area(uint8_t* rdram, MipsContext* ctx);  // file_select_entry_area
void hook_slot_load_dump(uint8_t* rdram, MipsContext* ctx);          // slot_load_from_buffer
void hook_scene_transition_trace(uint8_t* rdram, MipsContext* ctx);  // scene transition request
void hook_scene_load_trace(uint8_t* rdram, MipsContext* ctx);        // scene load
void hook_font_map_char_trace(uint8_t* rdram, MipsContext* ctx);     // font_map_char
void hook_font_load_glyph_trace(uint8_t* rdram, MipsContext* ctx);   // font_load_glyph

// Hands the trace hooks to the hook set (their rows and the font trace pair).
// Called by the program at start, before the game starts.
void install_watch_hooks();

// Closes the watch's files, forgets every state and reads the switches again
// (tests only).
void reset_watch_for_tests();

}  // namespace qv
