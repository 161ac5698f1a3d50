// The HUD rewrite for wide output, its traces and the F7 capture.
//
// Before the renderer interprets a graphics task, the renderer context calls,
// on the Gfx Thread and in this order:
//
//   qv::scissor_snap_full_frame(rdram, list);
//   qv::hud_trace_display_list(rdram, list);
//   qv::menu_dl_trace(rdram, list);
//   uint32_t copy = qv::hud_rewrite_display_list(rdram, list);
//
// and runs the copy when it is not 0, the game's list otherwise. Its screen
// update calls qv::hud_capture_step(qv::capture_window_bmp) once per VI.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace qv {

// ---- hud_rewrite.cpp: the rewritten copy of a graphics task's list ----

// The two areas the copies alternate between (physical addresses), each of
// kHudAreaCapacity bytes, above the game's 4 MB of guest memory.
constexpr uint32_t kHudAreaA = 0x7A0000;
constexpr uint32_t kHudAreaB = 0x7C8000;
constexpr uint32_t kHudAreaCapacity = 0x28000;

// Element classes.
constexpr int kHudNoElement = 0;
constexpr int kHudLeftEdge = 1;
constexpr int kHudRightPanel = 2;

// Copies the display list at `list` (a guest address) into the next output
// area with its HUD elements anchored to the edges of the wide output; returns
// the copy's KSEG0 address, or 0 when the game's own list is to be run
// (QV_NO_HUD_REWRITE, no guest memory, a copy that does not fit or a list
// that does not end).
uint32_t hud_rewrite_display_list(uint8_t* rdram, uint32_t list);

// Replaces the game's overscan scissors in the list by full-frame ones, in
// place, when the "[video]" aspect widens the picture.
void scissor_snap_full_frame(uint8_t* rdram, uint32_t list);
// The same with the aspect text given; returns the number of scissors replaced.
int scissor_snap_full_frame_for(uint8_t* rdram, uint32_t list, const std::string& aspect);

// The class of a HUD piece by its name and its box in 320 x 240 units (-1 for
// lists, which have no box).
int hud_classify(const std::string& name, int ulx, int uly, int lrx, int lry);

// Pixels shaved off each side of the map panel (QV_MAP_CROP, else 1).
int hud_map_crop();
// '-' and '=' (and the keypad's minus and plus): -1 or +1, never below 0.
// HotKeyActions::adjust_map_crop.
void hud_adjust_map_crop(int delta);

// ---- hud_trace.cpp: traces and the F7 capture ----

// Logs the HUD pieces of every list while QV_HUD_TRACE is on or a capture runs.
void hud_trace_display_list(uint8_t* rdram, uint32_t list);
// Dumps every list to "qv_menudl.log" while QV_MENUTRACE is on.
void menu_dl_trace(uint8_t* rdram, uint32_t list);

// F7: arms a capture of the next frame's traces and of the window picture, or
// cancels a running one. HotKeyActions::toggle_hud_capture.
void hud_capture_toggle();
// True when the armed capture has its traces (or waited long enough for them).
bool hud_capture_ready();
// The picture's file name of the running capture ("qv_cap_%d.bmp").
const char* hud_capture_bmp_path();
// Ends the running capture: its log is flushed and closed.
void hud_capture_close();
// The screen update's part of the capture: when it is ready, saves the window
// through `capture` to the capture's picture path, logs the outcome and closes
// the capture. Returns true when a capture was finished.
bool hud_capture_step(bool (*capture)(const char* path));

// Advanced by every new capture; the traces empty some of their seen-sets
// when it changes.
uint32_t hud_capture_generation();
// QV_HUD_TRACE is on or a capture is running.
bool hud_trace_enabled();
// The trace sink: the running capture's log, else "qv_hud.log"; null when that
// cannot be opened.
std::FILE* hud_trace_file();

// The capture's milliseconds clock (null: the steady clock; tests only).
void hud_set_clock_for_tests(int64_t (*now)());
// Forgets the cached switches, the seen-sets, the capture and the rewrite's
// run state (tests only).
void hud_reset_for_tests();

}  // namespace qv
