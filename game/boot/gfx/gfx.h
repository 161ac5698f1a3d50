// Shared pieces of the frame graphics: the display-list writer, the tree walk
// and the rectangle commands. The frame buffer's viewport and matrix cursors
// are the engine's (boot/engine/frame.h).
#pragma once

#include <algorithm>
#include <cstdint>

#include "boot/engine/frame.h"
#include "boot/process/display_object.h"
#include "boot/process/system_work.h"
#include "game/kit.h"

namespace game::boot::gfx {

// Appends commands (two big-endian words each) at the frame's display-list cursor.
class DlWriter {
public:
    explicit DlWriter(const Guest& g) : g_(g), cursor_(g.u32(sym::gfx_dl_cursor)) {}
    ~DlWriter() { g_.w32(sym::gfx_dl_cursor, cursor_); }
    DlWriter(const DlWriter&) = delete;
    DlWriter& operator=(const DlWriter&) = delete;

    void cmd(uint32_t w0, uint32_t w1) {
        g_.w32(cursor_, w0);
        g_.w32(cursor_ + 4, w1);
        cursor_ += 8;
    }
    void pipe_sync() { cmd(0xE7000000, 0); }
    void tile_sync() { cmd(0xE8000000, 0); }
    void load_sync() { cmd(0xE6000000, 0); }
    // Writes the cursor back now (before calling a routine that appends too).
    void flush() { g_.w32(sym::gfx_dl_cursor, cursor_); }
    void reload() { cursor_ = g_.u32(sym::gfx_dl_cursor); }

private:
    Guest g_;
    uint32_t cursor_;
};

// The frame set-up words of the engine block (u16 each, no names of their own):
// the frame's depth or colour clear is left out while its word is non-zero.
inline constexpr uint32_t kSkipDepthClear = sym::system_work + 0x9E;

// Pre-order walk of `first`, its following siblings and all their descendants,
// with pending siblings kept on the shared 100-word walk stack. The visitor
// sees each object once, before its children.
template <typename Visit>
void walk_tree(const Guest& g, uint32_t first, Visit&& visit) {
    uint32_t depth = 0;
    uint32_t o = first;
    while (o != 0) {
        const uint32_t next = g.u32(o + display_object::next);
        visit(o);
        const uint32_t child = g.u32(o + display_object::first_child);
        if (child != 0) {
            if (next != 0) {
                // A deeper tree than the stack holds is not supported; its
                // pending siblings are dropped rather than written past the stack.
                if (depth < system_work::kWalkStackEntries) g.w32(sym::process_run_stack + 4 * depth++, next);
            }
            o = child;
        } else if (next != 0) {
            o = next;
        } else {
            o = depth == 0 ? 0 : g.u32(sym::process_run_stack + 4 * --depth);
        }
    }
}

// The view that starts the walk of display group m: the first object at the
// head of the root draw list (priority 0xFFFFFFFE or 0xFFFFFFFF) whose type is
// below 6, that is in the group and is shown. 0 when there is none.
inline uint32_t find_group_view(uint8_t* rdram, MipsContext* ctx, uint32_t m) {
    Guest g(rdram, ctx);
    for (uint32_t o = g.u32(sym::root_object_sentinel); o != 0; o = g.u32(o + display_object::next)) {
        if (g.u32(o + display_object::priority) < 0xFFFFFFFEu) return 0;
        if (g.u16(o + display_object::type) < 6 && (g.u16(o + display_object::group_mask) & m) != 0 &&
            call(rdram, ctx, sym::object_is_shown, o) != 0) {
            return o;
        }
    }
    return 0;
}

// The start-coordinate correction of a texture rectangle whose edge (10.2,
// s16) lies left of or above the screen: the texels the clamped edge skips,
// in s10.5, never against the direction of the step (s5.10, s16).
inline int32_t clip_correction(int16_t edge, int16_t step) {
    if (edge >= 0) return 0;
    const int32_t p = (int32_t{step} * int32_t{edge}) >> 7;
    return step >= 0 ? std::min(p, 0) : std::max(p, 0);
}

// A texture rectangle (tile 0) of the 10.2 corners, each clamped at 0, with
// the start s, t (s10.5) and the steps (s5.10).
inline void texture_rectangle(DlWriter& dl, int16_t x0, int16_t y0, int16_t x1, int16_t y1, int32_t s, int32_t t,
                              int32_t dsdx, int32_t dtdy) {
    auto f = [](int16_t v) { return static_cast<uint32_t>(std::max<int32_t>(v, 0)) & 0xFFF; };
    dl.cmd(0xE4000000 | (f(x1) << 12) | f(y1), (f(x0) << 12) | f(y0));
    dl.cmd(0xE1000000, (static_cast<uint32_t>(s) << 16) | (static_cast<uint32_t>(t) & 0xFFFF));
    dl.cmd(0xF1000000, (static_cast<uint32_t>(dsdx) << 16) | (static_cast<uint32_t>(dtdy) & 0xFFFF));
}

// A fill rectangle of whole-pixel corners, packed modulo 1024.
inline void fill_rectangle(DlWriter& dl, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    auto fx = [](int32_t v) { return (static_cast<uint32_t>(v) & 0x3FF) << 14; };
    auto fy = [](int32_t v) { return (static_cast<uint32_t>(v) & 0x3FF) << 2; };
    dl.cmd(0xF6000000 | fx(x1) | fy(y1), fx(x0) | fy(y0));
}

}  // namespace game::boot::gfx
