// What the HUD rewrite, its walkers and its traces share: reading display
// lists out of guest memory, the names of lists, textures and fills, boxes,
// and the traces the rewrite writes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "game/kit.h"
#include "qv/env_switch.h"

namespace qv::hud_detail {

// Command bytes of the display lists.
constexpr uint32_t kMtx = 0xDA;
constexpr uint32_t kMoveWord = 0xDB;
constexpr uint32_t kMoveMem = 0xDC;
constexpr uint32_t kDisplayList = 0xDE;
constexpr uint32_t kEndList = 0xDF;
constexpr uint32_t kNoOp = 0xE0;
constexpr uint32_t kRdpHalf1 = 0xE1;
constexpr uint32_t kTexRect = 0xE4;
constexpr uint32_t kTexRectFlip = 0xE5;
constexpr uint32_t kSetScissor = 0xED;
constexpr uint32_t kRdpHalf2 = 0xF1;
constexpr uint32_t kFillRect = 0xF6;
constexpr uint32_t kSetFillColor = 0xF7;
constexpr uint32_t kSetPrimColor = 0xFA;
constexpr uint32_t kSetEnvColor = 0xFB;
constexpr uint32_t kSetTextureImage = 0xFD;
constexpr uint32_t kSetColorImage = 0xFF;
// The byte the renderer's extended commands sit under once switched on.
constexpr uint32_t kExtended = 0x64;

constexpr uint32_t kGuestLimit = 0x800000;

// A word of guest memory at a physical address (within the 8 MB).
inline uint32_t read_word(const uint8_t* rdram, uint32_t physical) {
    return game::Guest(const_cast<uint8_t*>(rdram), nullptr).u32(0x80000000u | (physical & 0x7FFFFC));
}
inline void write_word(uint8_t* rdram, uint32_t physical, uint32_t value) {
    game::Guest(rdram, nullptr).w32(0x80000000u | (physical & 0x7FFFFC), value);
}
// A big-endian halfword of guest memory at a physical address.
inline int16_t read_half(const uint8_t* rdram, uint32_t physical) {
    const uint32_t w = read_word(rdram, physical);
    return static_cast<int16_t>((physical & 2) != 0 ? w & 0xFFFF : w >> 16);
}

// The physical address of a command's address word.
inline uint32_t resolve(const uint32_t segments[16], uint32_t w1) {
    const uint32_t a = (w1 & 0x80000000u) != 0 ? w1 : (w1 & 0xFFFFFF) + segments[(w1 >> 24) & 0xF];
    return a & 0x1FFFFFFF;
}

// The length of an extended command under the byte 0x64.
inline uint32_t extended_length(uint32_t w0) {
    const uint32_t sub = w0 & 0xFFFFFF;
    return sub == 0x0D || sub == 0x33 ? 8 : 16;
}

// The walkers stop at command bytes the display lists never hold.
inline bool outside_command_set(uint32_t byte) { return byte >= 0x08 && byte <= 0xD2; }

uint32_t fnv1a_words(const uint8_t* rdram, uint32_t physical, int words);
// "dl:0x%08x#%08x": the call's raw address word and its target's first commands.
std::string list_name(const uint8_t* rdram, uint32_t w1, uint32_t target);
// "tex:0x%08x#%08x": the raw address word and the texture's first 64 bytes.
std::string texture_name(const uint8_t* rdram, uint32_t w1, uint32_t physical);

// A rectangle in 10.2 units, as the commands carry it.
struct Box {
    int ulx = 0, uly = 0, lrx = 0, lry = 0;
    bool operator==(const Box&) const = default;
};
// Texture and fill rectangles: lrx, lry in w0 and ulx, uly in w1.
inline Box rect_box(uint32_t w0, uint32_t w1) {
    return {static_cast<int>((w1 >> 12) & 0xFFF), static_cast<int>(w1 & 0xFFF), static_cast<int>((w0 >> 12) & 0xFFF),
            static_cast<int>(w0 & 0xFFF)};
}
// Scissors: ulx, uly in w0 and lrx, lry in w1.
inline Box scissor_box(uint32_t w0, uint32_t w1) {
    return {static_cast<int>((w0 >> 12) & 0xFFF), static_cast<int>(w0 & 0xFFF), static_cast<int>((w1 >> 12) & 0xFFF),
            static_cast<int>(w1 & 0xFFF)};
}
// A 10.2 box in 320 x 240 units, truncated.
inline Box units320(const Box& b, int width) {
    auto f = [width](int v) { return static_cast<int>(v / 4.0 * 320.0 / width); };
    return {f(b.ulx), f(b.uly), f(b.lrx), f(b.lry)};
}
inline double unit320(int v, int width) { return v / 4.0 * 320.0 / width; }

// A box on the screen that is not the whole of it (320 units).
inline bool partial_screen(const Box& b) { return b.ulx > 0 || b.uly > 0 || b.lrx < 319 || b.lry < 239; }
// "fill:0x%08x@%d,%d,%d,%d" for the fill colour and a box in 320 units.
std::string fill_name(uint32_t color, const Box& box320);

// A rectangle in the right half of the 4:3 picture, at least 8 pixels each way.
bool right_panel_shape(const Box& b, int width);
// The map's box as the game draws it (320 units).
bool canonical_map_box(const Box& box320);

// A set of lines logged once each, with a cap; some are emptied whenever a new
// capture starts.
class SeenSet {
public:
    SeenSet(size_t cap, bool per_capture) : cap(cap), perCapture(per_capture) {}
    // True when the key is new (and now remembered).
    bool first(const std::string& key);
    void clear() {
        keys.clear();
        generation = 0;
    }

private:
    std::unordered_set<std::string> keys;
    size_t cap;
    bool perCapture;
    uint32_t generation = 0;
};

// ---- hud_trace.cpp ----

// One trace line: to the main log with its tag, to the sink without.
void trace_line(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
// QV_HUD_REWRITE_TRACE (read at each use) or trace on.
bool rewrite_trace_on();
// Flushes the open trace files.
void flush_trace();
bool scissor_trace_on();
bool draws_trace_on();

// The seen-sets of the rewrite's traces.
SeenSet& rewrite_element_lines();
SeenSet& rewrite_texrect_lines();
SeenSet& black_panel_fills();
SeenSet& scissor_lines();
SeenSet& panel_element_names();
SeenSet& drawn_rects();

// Switches set when present, not empty and not beginning with "0" are read
// with env_switch_set (qv/env_switch.h).
// A switch on when present, not empty and not exactly "0".
bool switch_not_zero(const char* name);

// The milliseconds clock of the capture (null: the steady clock).
void set_clock_for_tests(int64_t (*now)());
void reset_rewrite_for_tests();
void reset_snap_for_tests();
void reset_trace_for_tests();

}  // namespace qv::hud_detail
