// The win-loss tally shown once a battle is decided: a row of 2D images in
// the upper left, built one element after the other, each flashing as it
// comes: the label, the icon, the win or loss emblem, then the count as bars
// of ten and pips of one. The row stays until the battle's results are over
// (phase 14), when the process ends with its images.
//
// An image that could not be created is left out: the row goes on, and the
// flash touches only objects the process has.
#include <cmath>

#include "game/kit.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace winloss_detail {

// Win-loss process work area.
inline constexpr uint32_t kFirstObject = 0x24;  // word: first display object
inline constexpr uint32_t kUnitIndex = 0x90;    // u8: pips created so far
inline constexpr uint32_t kSide = 0xA8;         // u8: 0 won, 1 lost
inline constexpr uint32_t kObjectCount = 0xAB;  // u8
inline constexpr uint32_t kFrame = 0xB0;        // s16

inline constexpr uint32_t kObjectNext = 0x10;  // word: next object of the process
inline constexpr uint32_t kObjectSlot = 0x30;  // word: the slot record
inline constexpr uint32_t kSecondColour = 0x0C;

// The counts: won at the first byte, lost at the next.
inline constexpr uint32_t kWinCount = sym::battle_series_block;
inline constexpr uint32_t kPhase = sym::game_state + 0x1031;
inline constexpr uint32_t kPhaseResultsOver = 14;

// The image bank: model-table id 524.
inline constexpr uint32_t kBankId = 524;

inline constexpr uint32_t kBaseX = 50, kBaseY = 80;
inline constexpr uint32_t kImageWin = 0, kImageLoss = 1, kImageLabel = 8, kImageIcon = 9, kImageTen = 10,
                          kImageUnit = 11;
inline constexpr uint32_t kLabel = 0, kIcon = 1, kEmblem = 2, kFirstBar = 3;
inline constexpr int32_t kFlashFrames = 8, kPipFlashFrames = 4, kEmblemPause = 9;
inline constexpr uint32_t kStepLong = 0x200, kStepShort = 0x400;

// Block of the 2D image (the slot record keeps its layout).
inline constexpr uint32_t kBlockSize = 64;
inline constexpr uint32_t kBlockX = 0x00, kBlockY = 0x02, kBlockWidth = 0x04, kBlockHeight = 0x06;
inline constexpr uint32_t kBlockColour = 0x08, kBlockColour2 = 0x0C, kBlockFlags = 0x10, kBlockZero = 0x12;
inline constexpr uint32_t kBlockResource = 0x18, kBlockImage = 0x1C;
inline constexpr uint32_t kBlockTileWidth = 0x28, kBlockTileHeight = 0x2A, kBlockT = 0x2C, kBlockS = 0x2E;
inline constexpr uint32_t kBlockWidthAgain = 0x30, kBlockHeightAgain = 0x32;
inline constexpr uint32_t kFlags = 0x66;
inline constexpr uint32_t kDescriptorBlock = 0x0C;

struct Look {
    int32_t dx, dy;
    uint32_t width, height;
    uint32_t r, g, b;
};

Look look_of(uint32_t image, uint32_t side, uint32_t n) {
    switch (image) {
        case kImageWin: return side == 0 ? Look{78, 0, 32, 24, 160, 0, 0} : Look{78, 0, 32, 24, 0, 0, 255};
        case kImageLabel: return {0, 6, 56, 16, 255, 255, 0};
        case kImageIcon: return {58, 6, 16, 16, 255, 160, 0};
        case kImageTen: return {static_cast<int32_t>(114 + 12 * n), 0, 16, 16, 0, 160, 160};
        case kImageUnit: return {static_cast<int32_t>(114 + 10 * n), 14, 8, 8, 255, 255, 0};
        default:  // the loss emblem
            return side == 0 ? Look{80, 0, 32, 24, 160, 0, 0} : Look{80, 0, 32, 24, 0, 0, 255};
    }
}

// Number of display objects of the process (its object chain).
uint32_t chain_length(const Guest& g, uint32_t process) {
    uint32_t n = 0;
    for (uint32_t o = g.u32(process + kFirstObject); o != 0 && n < 256; o = g.u32(o + kObjectNext)) n++;
    return n;
}

uint32_t shown_count(const Guest& g, uint32_t process) {
    return g.u8(kWinCount + (g.u8(process + kSide) != 0 ? 1 : 0));
}

void set_flash(const Guest& g, uint32_t list, uint32_t index, uint32_t level) {
    const uint32_t slot = g.u32(g.u32(list + 4 * index) + kObjectSlot);
    g.w8(slot + kSecondColour + 2, level);
    g.w8(slot + kSecondColour + 1, level);
    g.w8(slot + kSecondColour + 0, level);
}

uint32_t flash_level(uint8_t* rdram, MipsContext* ctx, int32_t c, uint32_t step) {
    const float s = GuestCall(rdram, ctx).a(0, static_cast<uint32_t>(c) * step).call(sym::angle_sin).f0();
    return static_cast<uint32_t>(trunc_to_s32(std::fabs(s) * 255.0f)) & 0xFF;
}

// Flashes or clears one element, when the process has an object at that index.
void flash_element(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t list, uint32_t index,
                   const uint32_t* level) {
    const Guest g(rdram, ctx);
    if (index >= chain_length(g, process)) return;
    set_flash(g, list, index, level ? *level : 0);
}

void add(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t image, uint32_t n) {
    const Guest g(rdram, ctx);
    const GuestFrame counter(ctx, 8);
    g.w8(counter.addr(), 0);
    GuestCall(rdram, ctx)
        .a(0, process)
        .a(1, kBaseX)
        .a(2, kBaseY)
        .a(3, g.u8(process + kSide))
        .a(4, image)
        .a(5, counter.addr())
        .a(6, n)
        .call(sym::battle_core::marker_image_create);
}

void add_pip(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    const Guest g(rdram, ctx);
    const uint32_t n = g.u8(process + kUnitIndex);
    add(rdram, ctx, process, kImageUnit, n);
    g.w8(process + kUnitIndex, n + 1);
    g.w8(process + kObjectCount, call(rdram, ctx, sym::process_list_objects, process));
}

void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t state) {
    call(rdram, ctx, sym::process_goto, process, state);
}

}  // namespace winloss_detail

void winloss_sprite_create(uint8_t* rdram, MipsContext* ctx) {
    using namespace winloss_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int32_t x = static_cast<int16_t>(g.a1());
    const int32_t y = static_cast<int16_t>(g.a2());
    const uint32_t side = g.a3() & 0xFF;
    const uint32_t image = g.arg(4) & 0xFF;
    const uint32_t counter = g.arg(5);
    const uint32_t n = g.arg(6) & 0xFF;
    const Look l = look_of(image, side, n);

    const GuestFrame f(ctx, kBlockSize);
    const uint32_t b = f.addr();
    for (uint32_t i = 0; i < kBlockSize; i += 4) g.w32(b + i, 0);
    g.w16(b + kBlockX, static_cast<uint32_t>(x + l.dx));
    g.w16(b + kBlockY, static_cast<uint32_t>(y + l.dy));
    g.w16(b + kBlockWidth, l.width);
    g.w16(b + kBlockHeight, l.height);
    g.w8(b + kBlockColour + 0, l.r);
    g.w8(b + kBlockColour + 1, l.g);
    g.w8(b + kBlockColour + 2, l.b);
    g.w8(b + kBlockColour + 3, 255);
    g.w8(b + kBlockColour2 + 3, 255);
    g.w16(b + kBlockFlags, kFlags);
    g.w16(b + kBlockZero, 0);
    const uint32_t bank = g.u32(sym::model_table + 4 * (kBankId - 1));
    g.w16(b + kBlockResource, g.u16(g.u32(bank)));
    g.w32(b + kBlockImage, g.u32(g.u32(bank + 4) + 4 * image));
    g.w16(b + kBlockTileWidth, l.width);
    g.w16(b + kBlockTileHeight, l.height);
    g.w16(b + kBlockT, 0);
    g.w16(b + kBlockS, 0);
    g.w16(b + kBlockWidthAgain, l.width);
    g.w16(b + kBlockHeightAgain, l.height);
    g.w32(sym::ui_object_descriptor + kDescriptorBlock, b);
    g.ret(call(rdram, ctx, sym::object_create_counted, process, sym::ui_object_descriptor, counter));
}

void winloss_flash_label(uint8_t* rdram, MipsContext* ctx) {
    using namespace winloss_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const int32_t c = static_cast<int16_t>(g.u16(process + kFrame));
    if (c < kFlashFrames) {
        const uint32_t level = flash_level(rdram, ctx, c, kStepLong);
        flash_element(rdram, ctx, process, list, kLabel, &level);
        g.w16(process + kFrame, static_cast<uint32_t>(c + 1));
        return;
    }
    flash_element(rdram, ctx, process, list, kLabel, nullptr);
    add(rdram, ctx, process, kImageIcon, 0);
    call(rdram, ctx, sym::process_list_objects, process);
    g.w16(process + kFrame, 0);
    go(rdram, ctx, process, sym::battle_core::winloss_flash_icon);
}

void winloss_flash_icon(uint8_t* rdram, MipsContext* ctx) {
    using namespace winloss_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const int32_t c = static_cast<int16_t>(g.u16(process + kFrame));
    if (c < kFlashFrames) {
        const uint32_t level = flash_level(rdram, ctx, c, kStepLong);
        flash_element(rdram, ctx, process, list, kIcon, &level);
        g.w16(process + kFrame, static_cast<uint32_t>(c + 1));
        return;
    }
    flash_element(rdram, ctx, process, list, kIcon, nullptr);
    g.w16(process + kFrame, 0);
    go(rdram, ctx, process, sym::battle_core::winloss_show_emblem);
}

void winloss_show_emblem(uint8_t* rdram, MipsContext* ctx) {
    using namespace winloss_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int32_t c = static_cast<int16_t>(g.u16(process + kFrame));
    g.w16(process + kFrame, static_cast<uint32_t>(c + 1));
    if (c < kEmblemPause) return;
    add(rdram, ctx, process, g.u8(process + kSide), 0);
    call(rdram, ctx, sym::process_list_objects, process);
    g.w16(process + kFrame, 0);
    go(rdram, ctx, process, sym::battle_core::winloss_flash_emblem);
}

void winloss_flash_emblem(uint8_t* rdram, MipsContext* ctx) {
    using namespace winloss_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const int32_t c = static_cast<int16_t>(g.u16(process + kFrame));
    if (c < kFlashFrames) {
        const uint32_t level = flash_level(rdram, ctx, c, kStepLong);
        flash_element(rdram, ctx, process, list, kEmblem, &level);
        g.w16(process + kFrame, static_cast<uint32_t>(c + 1));
        return;
    }
    flash_element(rdram, ctx, process, list, kEmblem, nullptr);
    if (shown_count(g, process) / 10 == 0) {
        add_pip(rdram, ctx, process);
        g.w16(process + kFrame, 0);
        go(rdram, ctx, process, sym::battle_core::winloss_flash_units);
        return;
    }
    for (uint32_t i = 0; i < shown_count(g, process) / 10; i++) add(rdram, ctx, process, kImageTen, i);
    g.w8(process + kObjectCount, call(rdram, ctx, sym::process_list_objects, process));
    g.w16(process + kFrame, 0);
    go(rdram, ctx, process, sym::battle_core::winloss_flash_tens);
}

void winloss_flash_tens(uint8_t* rdram, MipsContext* ctx) {
    using namespace winloss_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const int32_t c = static_cast<int16_t>(g.u16(process + kFrame));
    const uint32_t count = g.u8(process + kObjectCount);
    const uint32_t level = c < kFlashFrames ? flash_level(rdram, ctx, c, kStepLong) : 0;
    for (uint32_t i = kFirstBar; i < count; i++) flash_element(rdram, ctx, process, list, i, &level);
    if (c < kFlashFrames) {
        g.w16(process + kFrame, static_cast<uint32_t>(c + 1));
        return;
    }
    if (shown_count(g, process) % 10 == 0) {
        go(rdram, ctx, process, sym::battle_core::winloss_wait_end);
        return;
    }
    add_pip(rdram, ctx, process);
    g.w16(process + kFrame, 0);
    go(rdram, ctx, process, sym::battle_core::winloss_flash_units);
}

void winloss_flash_units(uint8_t* rdram, MipsContext* ctx) {
    using namespace winloss_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const int32_t c = static_cast<int16_t>(g.u16(process + kFrame));
    const uint32_t count = g.u8(process + kObjectCount);
    const uint32_t level = c < kPipFlashFrames ? flash_level(rdram, ctx, c, kStepShort) : 0;
    if (count > 0) flash_element(rdram, ctx, process, list, count - 1, &level);
    if (c < kPipFlashFrames) {
        g.w16(process + kFrame, static_cast<uint32_t>(c + 1));
        return;
    }
    g.w16(process + kFrame, 0);
    if (g.u8(process + kUnitIndex) < shown_count(g, process) % 10) {
        add_pip(rdram, ctx, process);
        return;
    }
    go(rdram, ctx, process, sym::battle_core::winloss_wait_end);
}

void winloss_wait_end(uint8_t* rdram, MipsContext* ctx) {
    using namespace winloss_detail;
    const Guest g(rdram, ctx);
    if (g.u8(kPhase) == kPhaseResultsOver) call(rdram, ctx, sym::process_destroy, g.a0());
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_SHARED(marker_image_create, 0x348, winloss_sprite_create),
    QV_SHARED(marker_label_update, 0x1D4, winloss_flash_label),
    QV_FN(winloss_flash_icon, 0x1A0),
    QV_FN(winloss_show_emblem, 0x78),
    QV_FN(winloss_flash_emblem, 0x2F4),
    QV_FN(winloss_flash_tens, 0x2AC),
    QV_FN(winloss_flash_units, 0x264),
    QV_FN(winloss_wait_end, 0x34))
// clang-format on

}  // namespace game::battle_core
