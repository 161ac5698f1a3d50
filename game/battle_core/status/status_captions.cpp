// Status captions and status icons: a caption image shown for 32 frames, and
// a blinking icon beside a fighter's gauge while the fighter is in a turned
// state; with them the creator of the banner image.
#include "battle_core/records/fighter_records.h"
#include "battle_core/status/image_block.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace status_captions_detail {

using namespace records;
using image_block::Image;

// Caption process work area.
inline constexpr uint32_t kVariant = 0x90;  // u8
// Icon process work area.
inline constexpr uint32_t kIconSide = 0xA8;              // u8: 0 combatant_a, 1 combatant_b
inline constexpr uint32_t kBaseX = 0xA4, kBaseY = 0xA6;  // s16

inline constexpr int32_t kCaptionFrames = 32;
inline constexpr uint32_t kCaptionY = 110, kCaptionX = 136, kCaptionXFirst = 124;
inline constexpr uint32_t kBlinkFrames = 16;
inline constexpr uint32_t kGaugesHidden = 0x10;  // bit of the record's HUD flags
inline constexpr uint32_t kPhaseEnding = 10;
inline constexpr uint32_t kModeVersusA = 10, kModeVersusB = 11;

// The parameter block a created image keeps behind its word +0x30.
inline constexpr uint32_t kObjectBlock = 0x30;
inline constexpr uint32_t kBlockX = 0x00, kBlockY = 0x02, kBlockAlpha = 0x0B;

uint32_t icon_record(const Guest& g, uint32_t p) {
    return g.u8(p + kIconSide) != 0 ? sym::combatant_b : sym::combatant_a;
}
bool turned(const Guest& g, uint32_t record) {
    return (g.u32(record + combatant::kFlags) & combatant::kFlagTurnedMask) != 0;
}

// Creates an image with a count byte in the handler's frame.
void create_with_local_count(uint8_t* rdram, MipsContext* ctx, uint32_t creator, uint32_t p, uint32_t x, uint32_t y,
                             uint32_t which) {
    Guest g(rdram, ctx);
    GuestFrame count(ctx, 1);
    g.w8(count.addr(), 0);
    GuestCall(rdram, ctx).a(0, p).a(1, x).a(2, y).a(3, which).stack(4, count.addr()).call(creator);
}

}  // namespace status_captions_detail

// (process, x, y, variant, count byte) Creates the caption image of the
// variant.
void status_caption_create(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_captions_detail;
    Guest g(rdram, ctx);
    const uint32_t variant = g.a3() & 0xFF;
    Image im{g.a1(), g.a2(), 64, 16, 255, 128, 0, 20 + variant};
    if (variant == 0) im = {g.a1(), g.a2(), 72, 16, 255, 255, 0, 20};
    if (variant == 1) im = {g.a1(), g.a2(), 48, 16, 255, 0, 0, 21};
    g.ret(image_block::create(rdram, ctx, g.a0(), im, g.arg(4)));
}

// (caption) Shows the caption of the process's variant and starts its hold.
void status_caption_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_captions_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t variant = g.u8(p + kVariant);
    create_with_local_count(rdram, ctx, sym::battle_core::status_caption_create, p,
                            variant != 0 ? kCaptionX : kCaptionXFirst, kCaptionY, variant);
    g.w16(p + kScreenFrames, 0);
    call(rdram, ctx, sym::process_goto, p, sym::battle_core::status_caption_hold);
}

// (caption) Ends the caption on its 32nd frame.
void status_caption_hold(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_captions_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const int32_t c = g.s16(p + kScreenFrames);
    g.w16(p + kScreenFrames, c + 1);
    if (c >= kCaptionFrames - 1) call(rdram, ctx, sym::process_destroy, p);
}

// (process, x, y, image index, count byte) Creates the 8 x 8 icon image.
void status_icon_create(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_captions_detail;
    Guest g(rdram, ctx);
    const Image im{g.a1(), g.a2(), 8, 8, 255, 255, 0, 18 + (g.a3() & 0xFF)};
    g.ret(image_block::create(rdram, ctx, g.a0(), im, g.arg(4)));
}

// (icon) Waits for the watched fighter's turned state, then places the icon
// beside its gauge.
void status_icon_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_captions_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t record = icon_record(g, p);
    if (!turned(g, record)) return;
    uint32_t x = 220, y = 14;
    if (record != sym::combatant_a) {
        const uint32_t mode = g.u16(combatant::kGameMode);
        if (mode == kModeVersusA || mode == kModeVersusB) {
            x = 80, y = 172;
        } else {
            x = 270, y = 182;
        }
    }
    g.w16(p + kBaseX, x);
    g.w16(p + kBaseY, y);
    create_with_local_count(rdram, ctx, sym::battle_core::status_icon_create, p, x, y, 0);
    call(rdram, ctx, sym::process_list_objects, p);
    g.w16(p + kScreenFrames, 0);
    call(rdram, ctx, sym::process_goto, p, sym::battle_core::status_icon_update);
}

// (icon) Shows the icon while the fighter stays turned and the gauges show,
// jitters it every 16 frames and fades it out over each 16; ends with the
// fight or when the watched opponent is finished.
void status_icon_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_captions_detail;
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t icon = g.u32(sym::process_object_list);
    const uint32_t block = g.u32(icon + kObjectBlock);
    const int32_t c = g.s16(p + kScreenFrames);
    const uint32_t step = static_cast<uint32_t>(c) & (kBlinkFrames - 1);  // the counter modulo 16
    const uint32_t record = icon_record(g, p);

    if (!turned(g, record)) {
        g.w8(icon + kObjectShown, 0);
    } else {
        g.w8(icon + kObjectShown, 1);
        if (step == 0) {
            const uint32_t dx = call(rdram, ctx, sym::battle::random_below_u16, 8);
            const uint32_t dy = call(rdram, ctx, sym::battle::random_below_u16, 4);
            g.w16(block + kBlockX, g.s16(p + kBaseX) + static_cast<int32_t>(dx & 0xFFFF));
            g.w16(block + kBlockY, g.s16(p + kBaseY) + static_cast<int32_t>(dy & 0xFFFF));
        }
    }
    if ((g.u8(record + combatant::kHudFlags) & kGaugesHidden) != 0 ||
        call(rdram, ctx, sym::battle::gauge_display_allowed) == 0)
        g.w8(icon + kObjectShown, 0);
    g.w8(block + kBlockAlpha, (kBlinkFrames - 1 - step) * 255 / (kBlinkFrames - 1));
    g.w16(p + kScreenFrames, c + 1);

    const uint32_t phase = g.u8(kBattlePhaseByte);
    if (phase >= kPhaseEnding && phase != kPhaseFrozen) {
        call(rdram, ctx, sym::process_destroy, p);
    } else if (record == sym::combatant_b &&
               (g.u32(record + combatant::kFlags) & combatant::kFlagDownMask) == combatant::kFlagDownMask) {
        call(rdram, ctx, sym::process_destroy, p);
    }
}

// (process, x, y, count byte) Creates the 64 x 16 banner image.
void banner_label_create(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const image_block::Image im{g.a1(), g.a2(), 64, 16, 255, 64, 0, 16};
    g.ret(image_block::create(rdram, ctx, g.a0(), im, g.a3()));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(status_caption_create, 408),
    QV_FN(status_caption_start, 116),
    QV_FN(status_caption_hold, 60),
    QV_FN(status_icon_create, 240),
    QV_FN(status_icon_start, 224),
    QV_FN(status_icon_update, 472),
    QV_FN(banner_label_create, 216))
// clang-format on

}  // namespace game::battle_core
