// The AREA title: when a saved game is continued, the title overlay names the
// area being entered. For every language but Japanese the port draws it
// itself over a black cover: "AREA n" in the game font and the area's name,
// translated, in the TrueType font, fading in and wrapped to the output's
// width; the game's own English text is not composed. When the game leaves
// the area-title handler the text fades out.
//
// Everything runs on the game thread of the title process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dirura/context.h"

namespace qv {

// The translated name of area n (1 to 9); empty for any other n.
std::string area_title_name(int n);
// The English names, area 1 first.
const std::vector<std::string>& area_title_names();

// The fade-in alpha (0..255) of the current title; 0 before one started.
int area_title_alpha();
// Builds and publishes the title's overlay list.
void draw_area_title(int area, const std::string& name, int alpha);
// The name's lines as they are drawn: one line when it fits `max_width`
// (overlay units), else wrapped at spaces without leaving a single word alone
// on the last line when the previous word fits with it.
std::vector<std::string> area_title_lines(const std::string& name, float max_width);
// The drawn width of one name line in overlay units.
float area_title_line_width(const std::string& line);

// Hooks: the AREA title callback (0x801C3F48) and the two AREA title
// handlers, 0x801C4018 (hook_area_title_frame) and the exit handler 0x801C4074
// (hook_area_title_frame_exit); both redraw the title before the game's body.
void hook_area_title_callback(uint8_t* rdram, MipsContext* ctx);
void hook_area_title_frame(uint8_t* rdram, MipsContext* ctx);
void hook_area_title_frame_exit(uint8_t* rdram, MipsContext* ctx);

// The AREA branch of the text_slot_compose hook: true when the text a3 is the
// game's own area title and the port draws its own (the game's compose is to
// be skipped).
bool area_title_skips_compose(uint32_t text_address);
// The process_goto hook's step: arms the end when the target is the
// area-title exit handler, ends an armed title some time after.
void area_title_on_process_goto(uint32_t target);
// True while the port's AREA title is shown (the menu overlay is then left
// alone).
bool area_title_active();

// Hands the three hooks to the hook set. Called by the program at start.
void install_area_title_hooks();

// Forgets the title, reads the switches again and uses `now_ms` as the clock
// (null: the steady clock) (tests only).
void reset_area_title_for_tests(uint64_t (*now_ms)() = nullptr);

}  // namespace qv
