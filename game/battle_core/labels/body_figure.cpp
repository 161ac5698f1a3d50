// The body status figure: six image pieces, one per part state of a
// fighter's record (a 16 x 8 piece over five 8 x 16 pieces), shown once the
// record has a hurt part, a timed status or a turned state; each piece is
// coloured by its part's condition when the figure is built, and the figure
// then hands over to its update handler.
#include "battle_core/labels/label_image.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace body_figure_detail {

using namespace labels;

// Figure work area.
inline constexpr uint32_t kRecord = 0x94;       // word: the combatant_record shown
inline constexpr uint32_t kPieceMode = 0x99;    // u8: colour mode of the piece being built
inline constexpr uint32_t kParentSides = 0x9B;  // u8 of the parent: bit 0 side A, bit 1 side B

inline constexpr uint32_t kPieces = 6;
inline constexpr uint32_t kEffectBit20 = 0x20;  // of the item effect bits, with timed status 2
inline constexpr uint32_t kPieceStyle = 38;
inline constexpr uint32_t kModeWhite = 0, kModeRed = 1, kModeViolet = 2, kModeBlue = 3;
inline constexpr uint32_t kModeVersusA = 10, kModeVersusB = 11;

struct Piece {
    int32_t dx, dy;
    uint32_t width, height;
};
inline constexpr Piece kLayout[kPieces] = {{0, 0, 16, 8}, {4, 8, 8, 16},  {0, 8, 8, 16},
                                           {8, 8, 8, 16}, {0, 16, 8, 16}, {8, 16, 8, 16}};

inline bool needs_figure(const Guest& g, uint32_t rec) {
    for (uint32_t i = 0; i < kPieces; i++)
        if (g.s16(rec + combatant::kBodyPartStates + 2 * i) < 0) return true;
    return g.u16(rec + combatant::kTimedStatus1) != 0 || g.u16(rec + combatant::kTimedStatus2) != 0 ||
           (g.u8(rec + combatant::kItemEffectBits) & kEffectBit20) != 0 ||
           (g.u32(rec + combatant::kFlags) & combatant::kFlagEndPoseMask) != 0;
}

inline uint32_t piece_mode(const Guest& g, uint32_t rec, uint32_t i) {
    if (g.u16(rec + combatant::kTimedStatus1) != 0) return kModeViolet;
    if (g.u16(rec + combatant::kTimedStatus2) != 0 || (g.u8(rec + combatant::kItemEffectBits) & kEffectBit20) != 0)
        return kModeBlue;
    if (g.s16(rec + combatant::kBodyPartStates + 2 * i) < 0) return kModeRed;
    return kModeWhite;
}

}  // namespace body_figure_detail

void func_8037BFB8_1336C88(uint8_t* rdram, MipsContext* ctx) {
    using namespace body_figure_detail;
    const Guest g(rdram, ctx);
    const uint32_t piece = g.a3() & 0xFF, mode = g.arg(4) & 0xFF;
    LabelImage l{0, 0, 8, 16, {0, 0, 0, 0}, true, {0, 0, 0, 255}, kPieceStyle, piece};
    if (piece < kPieces) {
        l.x = static_cast<int16_t>(g.a1()) + kLayout[piece].dx;
        l.y = static_cast<int16_t>(g.a2()) + kLayout[piece].dy;
        l.width = kLayout[piece].width;
        l.height = kLayout[piece].height;
    }
    switch (mode) {
        case kModeWhite: l.first = {255, 255, 255, 255}; break;
        case kModeRed: {
            const uint32_t s = g.u16(combatant::kFrameCounter);
            const float v = GuestCall(rdram, ctx).a(0, s * 128).call(sym::angle_sin).f0();
            const auto b = static_cast<uint8_t>(pulse_byte(v));
            l.first = {255, b, b, 255};
            break;
        }
        case kModeViolet: l.first = {128, 0, 255, 255}; break;
        case kModeBlue: l.first = {0, 0, 255, 255}; break;
        default: break;  // no colour of its own
    }
    g.ret(create_label_image(rdram, ctx, g.a0(), g.arg(5), l));
}

void body_figure_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace body_figure_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const uint32_t rec = g.u32(self + kRecord);
    if (!needs_figure(g, rec)) return;
    const bool side_a = rec == sym::combatant_a;
    const uint32_t parent = g.u32(self + kProcParent);
    g.w8(parent + kParentSides, g.u8(parent + kParentSides) | (side_a ? 1u : 2u));
    const uint32_t mode = g.u16(combatant::kGameMode);
    const bool versus = mode == kModeVersusA || mode == kModeVersusB;
    const uint32_t x = side_a ? 220 : versus ? 80 : 270;
    const uint32_t y = side_a ? 22 : versus ? 180 : 190;
    {
        const GuestFrame count(ctx, 8);
        g.w8(count.addr(), 0);
        for (uint32_t i = 0; i < kPieces; i++) {
            g.w8(self + kPieceMode, piece_mode(g, rec, i));
            call(rdram, ctx, sym::battle_core::func_8037BFB8_1336C88, self, x, y, i, g.u8(self + kPieceMode),
                 count.addr());
        }
    }
    g.w8(self + kListed, call(rdram, ctx, sym::process_list_objects, self));
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::body_figure_update);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(func_8037BFB8_1336C88, 0x554),
    QV_FN(body_figure_start, 0x224))
// clang-format on

}  // namespace game::battle_core
