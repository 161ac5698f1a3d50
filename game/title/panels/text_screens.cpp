// The title's text roll and list screens: the roll's first handler and line
// callback, and the list rows' draw callback.
#include "panel_objects.h"

namespace game::title::panels {

namespace {

constexpr uint32_t kTextKind = 256;
constexpr uint32_t kLineHeight = 13;

// Text roll line record.
constexpr uint32_t kRollText = 0x04, kRollSlot = 0x22, kRollX = 0x24, kRollY = 0x26, kRollStyle1 = 0x28,
                   kRollStyle2 = 0x29, kRollState = 0x2A;
enum RollState : uint8_t { kNotShown = 0, kShown = 1, kGone = 2 };
constexpr int32_t kRollTop = 8, kRollLimit = 239, kRollEdge = 238, kRollGone = -20, kRollEnter = 240;

// Title list row record.
constexpr uint32_t kRowText = 0x08, kRowSlot = 0x26, kRowX = 0x28, kRowY = 0x2A;
constexpr int32_t kListTop = 120, kListLimit = 186, kListEdge = 185, kListFirstVisible = 107;

// Moves a line to (x, y) with the clip value of its band: negative by the
// pixels above the band's top, and once the line reaches `limit`, positive by
// the pixels below the band's bottom edge.
void place_clipped(uint8_t* rdram, MipsContext* ctx, uint32_t slot, int32_t x, int32_t y, int32_t top, int32_t limit,
                   int32_t edge) {
    constexpr int32_t h = static_cast<int32_t>(kLineHeight);
    int32_t clip = 0;
    if (y < top) clip = y - top;
    if (y + h >= limit) clip = y + h - edge;
    call(rdram, ctx, sym::text_slot_place, slot, static_cast<uint32_t>(x), static_cast<uint32_t>(y),
         static_cast<uint32_t>(clip));
}

}  // namespace

// (process) The roll's window, then its build state.
void title_text_roll_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::kind_slot_spawn, kTextKind);
    set_cover_window(rdram, ctx, 5, sym::title::title_text_roll_window_keys, 4, 1);
    go(rdram, ctx, process, sym::title::roll_banner_create);
}

// (line record, scroll as float bits) Composes a line once when it enters the
// band, moves it while it is inside, and empties its slot once it has left the
// top.
void title_text_roll_line_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t rec = g.a0();
    const float scroll = bits_f32(g.a1());
    const int32_t y = static_cast<int16_t>(trunc_to_s32(static_cast<float>(g.s16(rec + kRollY) + 120) - scroll));
    const uint32_t slot = g.u8(rec + kRollSlot);
    if (y < kRollGone) {
        if (g.u8(rec + kRollState) == kShown) {
            g.w8(rec + kRollState, kGone);
            compose(rdram, ctx, slot, 0, 0, sym::title::title_text_roll_gone_text, 0, 0);
        }
        return;
    }
    if (y >= kRollEnter) return;
    const int32_t x = g.s16(rec + kRollX);
    if (g.u8(rec + kRollState) == kNotShown) {
        g.w8(rec + kRollState, kShown);
        compose(rdram, ctx, slot, x, y, rec + kRollText, g.u8(rec + kRollStyle1), g.u8(rec + kRollStyle2));
    }
    place_clipped(rdram, ctx, slot, x, y, kRollTop, kRollLimit, kRollEdge);
}

// (row record, scroll (s16), style) Draws the row inside the list's band, or
// empties its slot outside it.
void title_list_row_draw(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t rec = g.a0();
    const int32_t y = static_cast<int16_t>(static_cast<int16_t>(g.a1()) + 120 + g.s16(rec + kRowY));
    const uint32_t slot = g.u8(rec + kRowSlot);
    if (y < kListFirstVisible || y >= kListLimit) {
        compose(rdram, ctx, slot, 0, 0, sym::title::scene_select_blank_text, 0, 0);
        return;
    }
    const int32_t x = g.s16(rec + kRowX);
    compose(rdram, ctx, slot, x, y, rec + kRowText, 0, g.a2() & 0xFF);
    place_clipped(rdram, ctx, slot, x, y, kListTop, kListLimit, kListEdge);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(title_text_roll_line_update, 0x114),
    QV_FN(title_text_roll_init, 0x90),
    QV_FN(title_list_row_draw, 0xDC))
// clang-format on

}  // namespace game::title::panels
