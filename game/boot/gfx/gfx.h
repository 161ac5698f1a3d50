// Shared pieces of the frame graphics: the display-list writer and the guest
// addresses of the graphics routines.
#pragma once

#include <algorithm>
#include <cstdint>

#include "boot/process/display_object.h"
#include "game/kit.h"

namespace game::boot::gfx {

inline constexpr uint32_t kDlCursor = 0x8008D5BC;

// Appends commands (two big-endian words each) at the frame's display-list cursor.
class DlWriter {
public:
    explicit DlWriter(const Guest& g) : g_(g), cursor_(g.u32(kDlCursor)) {}
    ~DlWriter() { g_.w32(kDlCursor, cursor_); }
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
    void flush() { g_.w32(kDlCursor, cursor_); }
    void reload() { cursor_ = g_.u32(kDlCursor); }

private:
    Guest g_;
    uint32_t cursor_;
};

// Routines of the frame graphics and their neighbours.
inline constexpr uint32_t kGfxAllocMatrix = 0x8000671C;
inline constexpr uint32_t kGfxAllocViewport = 0x80006754;
inline constexpr uint32_t kGfxDrawFrame = 0x80006790;
inline constexpr uint32_t kDrawObjectTree = 0x800068C0;
inline constexpr uint32_t kDrawObject = 0x800069A8;  // func_800069A8_75A8
inline constexpr uint32_t kObjectIsShown = 0x80006AB4;
inline constexpr uint32_t kHitPass = 0x80006AF0;  // func_80006AF0_76F0
inline constexpr uint32_t kHitCollectModels = 0x80006F8C;
inline constexpr uint32_t kHitSampleSegment = 0x80007114;
inline constexpr uint32_t kHitSampleLink = 0x80007328;
inline constexpr uint32_t kHitSampleSweep = 0x8000736C;
inline constexpr uint32_t kHitTestPair = 0x800073AC;
inline constexpr uint32_t kVec3Distance = 0x800075B4;
inline constexpr uint32_t kGfxSetColorImage = 0x80007750;
inline constexpr uint32_t kGfxClearColor = 0x800078AC;
inline constexpr uint32_t kGfxClearDepth = 0x800079B0;
inline constexpr uint32_t kGlyphIndexForCode = 0x80009F8C;
inline constexpr uint32_t kObjectTreeModelFlags = 0x8000F2B8;
inline constexpr uint32_t kAnimRomRead = 0x8000DDB0;
inline constexpr uint32_t kAnimFileBase = 0x8000E58C;
inline constexpr uint32_t kAnimHeaderLoad = 0x8000E5D4;
inline constexpr uint32_t kAnimFramePosition = 0x8000E748;
inline constexpr uint32_t kAnimRootMotion = 0x8000F458;
inline constexpr uint32_t kAnimCollectKeysMasked = 0x8000FD0C;
inline constexpr uint32_t kAnimCollectKeys = 0x8000FE48;
inline constexpr uint32_t kAnimSetSingleKey = 0x8000FF80;
inline constexpr uint32_t kAnimFetch = 0x80010068;
inline constexpr uint32_t kAnimStep = 0x800101D8;
inline constexpr uint32_t kAnimBlendPart = 0x8001061C;
inline constexpr uint32_t kAnimBlendRoot = 0x80010884;
inline constexpr uint32_t kModelAnimateBlend = 0x80010D08;
inline constexpr uint32_t kObjectCreate = 0x80005E44;
inline constexpr uint32_t kObjectCreateUnder = 0x80005FAC;
inline constexpr uint32_t kMtxTranslateRotateZyx = 0x80014B2C;
inline constexpr uint32_t kAngleSin = 0x8001EAD0;
inline constexpr uint32_t kAngleCos = 0x8001EB64;
inline constexpr uint32_t kMemZero = 0x8001F160;
inline constexpr uint32_t kMtxPerspective = 0x80029220;
inline constexpr uint32_t kMtxLookat = 0x8002A2C8;
inline constexpr uint32_t kMtxOrtho = 0x80031F84;
inline constexpr uint32_t kRomRead = 0x80001FE8;
inline constexpr uint32_t kMemoryIsExpanded = 0x80001060;
inline constexpr uint32_t kIsExpandedLowresMode = 0x80130290;
inline constexpr uint32_t kIsHiresMode = 0x801302CC;
inline constexpr uint32_t kSchedGetFramebufferIndex = 0x80000704;
inline constexpr uint32_t kScheduler = 0x8005C4B0;

// Engine words.
inline constexpr uint32_t kSkipDepthClear = 0x8008934E;  // u16
inline constexpr uint32_t kSkipColorClear = 0x80089350;  // u16
inline constexpr uint32_t kFrameHold = 0x80089354;       // u16
inline constexpr uint32_t kRootFirstObject = 0x8008942C;
inline constexpr uint32_t kModelLastState = 0x8008D548;
inline constexpr uint32_t kWalkStack = 0x8008D5D8;  // 100 words
inline constexpr uint32_t kWalkStackEntries = 100;
inline constexpr uint32_t kViewportCursor = 0x8008D5C0;
inline constexpr uint32_t kViewportEnd = 0x8008D5C4;
inline constexpr uint32_t kMatrixCursor = 0x8008D5C8;
inline constexpr uint32_t kMatrixEnd = 0x8008D5CC;
inline constexpr uint32_t kFrameParity = 0x8008934C;

// Engine words used by the walks.
inline constexpr uint32_t kWalkStackAddress = 0x8008D5D8;  // 100 words shared with the run loop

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
                if (depth < kWalkStackEntries) g.w32(kWalkStackAddress + 4 * depth++, next);
            }
            o = child;
        } else if (next != 0) {
            o = next;
        } else {
            o = depth == 0 ? 0 : g.u32(kWalkStackAddress + 4 * --depth);
        }
    }
}

// The view that starts the walk of display group m: the first object at the
// head of the root draw list (priority 0xFFFFFFFE or 0xFFFFFFFF) whose type is
// below 6, that is in the group and is shown. 0 when there is none.
inline uint32_t find_group_view(uint8_t* rdram, MipsContext* ctx, uint32_t m) {
    Guest g(rdram, ctx);
    for (uint32_t o = g.u32(kRootFirstObject); o != 0; o = g.u32(o + display_object::next)) {
        if (g.u32(o + display_object::priority) < 0xFFFFFFFEu) return 0;
        if (g.u16(o + display_object::type) < 6 && (g.u16(o + display_object::group_mask) & m) != 0 &&
            call(rdram, ctx, kObjectIsShown, o) != 0) {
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
