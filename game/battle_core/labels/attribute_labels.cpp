// The attribute labels (one image per attribute, on a plate coloured by the
// acting side) and the level-up notice that stacks the labels of the
// attributes that just rose at the left of the screen, holds them for 20
// frames and fades them out over 40.
#include "battle_core/labels/label_image.h"
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace attribute_labels_detail {

using namespace labels;

// Notice work area.
inline constexpr uint32_t kMask = 0xAC;     // u8: bits 0-5, the attributes to show
inline constexpr uint32_t kEntries = 0xAD;  // u8: entries shown
// Parent work area.
inline constexpr uint32_t kParentRow = 0x95;   // u8: next free row
inline constexpr uint32_t kParentBusy = 0xAF;  // u8: 1 while a notice lives

inline constexpr uint32_t kAttributes = 6, kPlate = 6;
inline constexpr uint32_t kLabelStyleBits = 70, kNoticeStyle = 32;
inline constexpr int32_t kNoticeX = 40, kFirstRowY = 76, kRowStep = 24;
inline constexpr int32_t kNoticeFrames = 60, kFadeFrames = 40;

// Ends the notice: the parent is free again.
inline void end_notice(uint8_t* rdram, MipsContext* ctx, uint32_t self) {
    const Guest g(rdram, ctx);
    g.w8(g.u32(self + kProcParent) + kParentBusy, 0);
    call(rdram, ctx, sym::process_destroy, self);
}

}  // namespace attribute_labels_detail

void attribute_label_create(uint8_t* rdram, MipsContext* ctx) {
    using namespace attribute_labels_detail;
    const Guest g(rdram, ctx);
    const uint32_t n = g.arg(4) & 0xFF;
    const int32_t x = static_cast<int16_t>(g.a1()), y = static_cast<int16_t>(g.a2());
    const Rgba plate = g.u8(sym::battle_acting_side) != 0 ? Rgba{0, 160, 255, 255} : Rgba{255, 128, 0, 255};
    LabelImage l{x,
                 y + 6,
                 64,
                 16,
                 n < kPlate ? Rgba{255, 255, 255, 255} : plate,
                 true,
                 {0, 0, 0, 255},
                 (g.a3() & 0xFFFF) | kLabelStyleBits,
                 n + 10};
    if (n == kPlate) {
        l.y = y;
        l.height = 24;
        l.image = 9;
    }
    g.ret(create_label_image(rdram, ctx, g.a0(), g.arg(5), l));
}

void attribute_notice_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace attribute_labels_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const uint32_t parent = g.u32(self + kProcParent);
    const uint32_t mask = g.u8(self + kMask);
    uint32_t entries = 0;
    {
        const GuestFrame count(ctx, 8);
        g.w8(count.addr(), 0);
        for (uint32_t i = 0; i < kAttributes; i++) {
            if ((mask & (1u << i)) == 0) continue;
            const int32_t y = kRowStep * g.u8(parent + kParentRow) + kFirstRowY;
            for (const uint32_t n : {kPlate, i})
                call(rdram, ctx, sym::battle_core::attribute_label_create, self, kNoticeX, y, kNoticeStyle, n,
                     count.addr());
            entries++;
            g.w8(parent + kParentRow, g.u8(parent + kParentRow) + 1);
        }
    }
    g.w8(self + kListed, call(rdram, ctx, sym::process_list_objects, self));
    g.w8(self + kEntries, entries);
    g.w8(parent + kParentBusy, 1);
    g.w16(self + kFrames, kNoticeFrames);
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::attribute_notice_fade);
}

void attribute_notice_fade(uint8_t* rdram, MipsContext* ctx) {
    using namespace attribute_labels_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    int32_t c = g.s16(self + kFrames);
    if (c <= 0) {
        g.w16(self + kFrames, static_cast<uint32_t>(c - 1));
        end_notice(rdram, ctx, self);
        return;
    }
    c--;
    g.w16(self + kFrames, static_cast<uint32_t>(c));
    if (call(rdram, ctx, sym::battle::gauge_display_allowed) == 0) {
        end_notice(rdram, ctx, self);
        return;
    }
    if (c >= kFadeFrames) return;
    const uint32_t alpha = static_cast<uint32_t>(c * 255 / kFadeFrames);
    for (uint32_t j = 0; j < g.u8(self + kEntries); j++) {
        g.w8(listed_slot(g, 2 * j) + kColour1 + kAlpha, alpha);
        g.w8(listed_slot(g, 2 * j + 1) + kColour1 + kAlpha, alpha);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(attribute_label_create, 0x198),
    QV_FN(attribute_notice_start, 0x140),
    QV_FN(attribute_notice_fade, 0x114))
// clang-format on

}  // namespace game::battle_core
