// The item message: a process that loads its resource, waits for the item
// window to close, opens a window of 14 tiles with two lines naming the item
// and its effect, applies a pending heal at that moment, holds the message
// and then clears it and ends by itself.
#include <iterator>

#include "items.h"
#include "main/window/ui_object.h"
#include "sym/boot.h"

namespace game::companion::items {

namespace item_message_detail {

namespace sprite = ::game::main::ui::sprite;

constexpr uint32_t kResource = 303;
constexpr uint32_t kLoadFlag = 0;

// The phase byte of the main segment's item window: 1 once its window has
// closed, 0 when the item use is over.
constexpr uint32_t kItemMenuPhase = sym::game_state + 0x1035;
constexpr uint32_t kPhaseClosed = 1, kPhaseOver = 0;

// Frames in item_message_open before the window is built (on the 11th).
constexpr uint32_t kOpenDelay = 10;
// Countdowns of the hold and of the end.
constexpr int32_t kHoldFrames = 60, kEndFrames = 5;

constexpr uint32_t kKindSlot = 16;

// The window: 14 tiles of 16 x 48 from x 46 along y 51; frames of the image
// are the left end, the middle piece and the right end.
constexpr uint32_t kTiles = 14;
constexpr int32_t kWindowX = 46, kWindowY = 51, kTileWidth = 16, kTileHeight = 48;
constexpr uint32_t kFrameLeft = 0, kFrameMiddle = 1, kFrameRight = 2;
// The window's image: its 1-based id in the model table.
constexpr uint32_t kWindowImage = 554;
constexpr uint32_t kTileColor = 0xA0, kTileAlpha = 0xFF;
constexpr uint32_t kTileFlags = 0x66;

// The two lines of the message.
constexpr uint32_t kLine1Slot = 3, kLine2Slot = 4;
constexpr uint32_t kTextX = 58, kLine1Y = 63, kLine2Y = 75;
// Leading arguments of the lines' formats.
constexpr uint32_t kNameArg = 4, kValueArg = 2;

// Item numbers whose names the attribute messages show.
struct AttributeText {
    uint32_t item, name_text, raise_text;
};
constexpr AttributeText kAttributeTexts[] = {
    {16, sym::companion::item_text_offence_name, sym::companion::item_text_offence_raise},
    {17, sym::companion::item_text_defence_name, sym::companion::item_text_defence_raise},
    {18, sym::companion::item_text_reflex_name, sym::companion::item_text_reflex_raise}};

constexpr uint32_t kRestoreA = 4, kRestoreB = 12;

// Display object chain of a process.
constexpr uint32_t kFirstObject = 0x24, kObjectNext = 0x10;

void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

// One line: text_slot_compose(slot, x, y, text, three format words).
void compose(uint8_t* rdram, MipsContext* ctx, uint32_t slot, uint32_t y, uint32_t text, uint32_t w0, uint32_t w1,
             uint32_t w2) {
    GuestCall c(rdram, ctx);
    c.a(0, slot).a(1, kTextX).a(2, y).a(3, text).stack(4, w0).stack(5, w1).stack(6, w2).call(sym::text_slot_compose);
}

void clear_line(uint8_t* rdram, MipsContext* ctx, uint32_t slot, uint32_t text) {
    call(rdram, ctx, sym::text_slot_compose, slot, 0u, 0u, text);
}

// Adds a pending heal to the current health, never beyond the maximum.
void apply_heal(const Guest& g, uint32_t heal) {
    if (heal == 0) return;
    const uint32_t max = g.u16(kHealthMax);
    if (heal == kHealFull) {
        g.w16(kHealthNow, max);
        return;
    }
    const uint32_t sum = (g.u16(kHealthNow) + heal) & 0xFFFFu;
    g.w16(kHealthNow, max < sum ? max : sum);
}

// The two lines of the message by the selector, and the heal of a health item.
void write_message(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    Guest g(rdram, ctx);
    const uint32_t selector = g.u8(process + kSelector);
    if (selector == kHealthItem) {
        const uint32_t name = call(rdram, ctx, sym::item_get_name, g.u8(process + kHealName));
        compose(rdram, ctx, kLine1Slot, kLine1Y, sym::companion::item_text_heal_name, kNameArg, name, 0);
        const uint32_t code = g.u16(process + kHealItem);
        if (code == kRestoreA || code == kRestoreB) {
            compose(rdram, ctx, kLine2Slot, kLine2Y, sym::companion::item_text_heal_full, kNameArg, kValueArg, 0);
        } else {
            compose(rdram, ctx, kLine2Slot, kLine2Y, sym::companion::item_text_heal_amount, kNameArg, kValueArg,
                    g.u16(process + kHeal));
        }
        apply_heal(g, g.u16(process + kHeal));
        return;
    }
    if (selector > std::size(kAttributeTexts)) return;
    const AttributeText& t = kAttributeTexts[selector - 1];
    const uint32_t name = call(rdram, ctx, sym::item_get_name, t.item);
    compose(rdram, ctx, kLine1Slot, kLine1Y, t.name_text, kNameArg, name, 0);
    compose(rdram, ctx, kLine2Slot, kLine2Y, t.raise_text, kNameArg, kValueArg, g.u16(process + kIncrease));
}

// The number of display objects the process owns, at most the window's tiles.
uint32_t tiles_present(const Guest& g, uint32_t process) {
    uint32_t n = 0;
    for (uint32_t o = g.u32(process + kFirstObject); o != 0 && n < kTiles; o = g.u32(o + kObjectNext)) n++;
    return n;
}

}  // namespace item_message_detail

// (process, x, y, frame; stack: counter byte address) Creates one tile of the
// message window at (x, y) from a frame of the window's image and counts it.
void item_message_tile_create(uint8_t* rdram, MipsContext* ctx) {
    using namespace item_message_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), x = g.a1() & 0xFFFFu, y = g.a2() & 0xFFFFu, frame = g.a3() & 0xFFu;
    const uint32_t counter = g.arg(4);
    const uint32_t image = g.u32(sym::model_table + 4 * (kWindowImage - 1));

    GuestFrame f(ctx, sprite::kSize);
    const uint32_t block = f.addr();
    for (uint32_t i = 0; i < sprite::kSize; i += 4) g.w32(block + i, 0);
    g.w16(block + sprite::kX, x);
    g.w16(block + sprite::kY, y);
    g.w16(block + sprite::kWidth, kTileWidth);
    g.w16(block + sprite::kHeight, kTileHeight);
    for (uint32_t c = 0; c < 3; c++) {
        g.w8(block + sprite::kColor + c, kTileColor);
        g.w8(block + sprite::kColor2 + c, 0);
    }
    g.w8(block + sprite::kColor + 3, kTileAlpha);
    g.w8(block + sprite::kColor2 + 3, kTileAlpha);
    g.w16(block + sprite::kFlags, kTileFlags);
    g.w16(block + sprite::kBorderWidth, 0);
    g.w16(block + sprite::kResource, g.u16(g.u32(image)));
    g.w32(block + sprite::kImage, g.u32(g.u32(image + 4) + 4 * frame));
    g.w16(block + sprite::kTileWidth, kTileWidth);
    g.w16(block + sprite::kTileHeight, kTileHeight);
    g.w16(block + sprite::kT, 0);
    g.w16(block + sprite::kS, 0);
    g.w16(block + sprite::kWidthAgain, kTileWidth);
    g.w16(block + sprite::kHeightAgain, kTileHeight);

    g.w32(sym::companion::item_message_tile_descriptor + 0x0C, block);
    g.ret(call(rdram, ctx, sym::object_create_counted, process, sym::companion::item_message_tile_descriptor, counter));
}

// (process, list) First state: asks for the message's resource every frame
// until it is loaded.
void item_message_load_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace item_message_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::resource_load_gated, process, kResource, kLoadFlag) == 0) return;
    go(rdram, ctx, process, sym::companion::item_message_menu_wait);
}

// (process, list) Waits until the item window has closed.
void item_message_menu_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace item_message_detail;
    Guest g(rdram, ctx);
    if (g.u8(kItemMenuPhase) != kPhaseClosed) return;
    go(rdram, ctx, g.a0(), sym::companion::item_message_open);
}

// (process, list) On its 11th frame: the kind-16 object, the window's tiles,
// the two lines and the heal, then the hold.
void item_message_open(uint8_t* rdram, MipsContext* ctx) {
    using namespace item_message_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t waited = g.u8(process + kOpenWait);
    g.w8(process + kOpenWait, waited + 1);
    if (waited < kOpenDelay) return;

    call(rdram, ctx, sym::kind_slot_spawn, kKindSlot);
    GuestFrame counter(ctx, 4);
    g.w8(counter.addr(), 0);
    for (uint32_t i = 0; i < kTiles; i++) {
        const uint32_t frame = i == 0 ? kFrameLeft : i == kTiles - 1 ? kFrameRight : kFrameMiddle;
        GuestCall c(rdram, ctx);
        c.a(0, process).a(1, static_cast<uint32_t>(kWindowX + kTileWidth * static_cast<int32_t>(i)));
        c.a(2, static_cast<uint32_t>(kWindowY)).a(3, frame).stack(4, counter.addr());
        c.call(sym::companion::item_message_tile_create);
    }
    call(rdram, ctx, sym::process_list_objects, process);
    write_message(rdram, ctx, process);
    g.w32(process + kCountdown, static_cast<uint32_t>(kHoldFrames));
    go(rdram, ctx, process, sym::companion::item_message_hold);
}

// (process, list) Holds the message while the countdown runs and the item use
// is not over; then clears both lines and destroys the window's tiles (those
// that exist) and moves to the end.
void item_message_hold(uint8_t* rdram, MipsContext* ctx) {
    using namespace item_message_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const int32_t t = g.s32(process + kCountdown);
    g.w32(process + kCountdown, static_cast<uint32_t>(t - 1));
    if (t >= 0 && g.u8(kItemMenuPhase) != kPhaseOver) return;

    clear_line(rdram, ctx, kLine1Slot, sym::companion::item_text_clear_line1);
    clear_line(rdram, ctx, kLine2Slot, sym::companion::item_text_clear_line2);
    for (uint32_t i = tiles_present(g, process); i-- > 0;) call(rdram, ctx, sym::object_destroy, g.u32(list + 4 * i));
    g.w32(process + kCountdown, static_cast<uint32_t>(kEndFrames));
    go(rdram, ctx, process, sym::companion::item_message_end);
}

// (process, list) Counts down, then releases the resource and ends the process.
void item_message_end(uint8_t* rdram, MipsContext* ctx) {
    using namespace item_message_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int32_t t = g.s32(process + kCountdown);
    g.w32(process + kCountdown, static_cast<uint32_t>(t - 1));
    if (t >= 0) return;
    call(rdram, ctx, sym::resource_release, kResource);
    call(rdram, ctx, sym::process_destroy, process);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(item_message_tile_create, 0xF4),
    QV_FN(item_message_load_wait, 0x40),
    QV_FN(item_message_menu_wait, 0x38),
    QV_FN(item_message_open, 0x440),
    QV_FN(item_message_hold, 0xBC),
    QV_FN(item_message_end, 0x48))
// clang-format on

}  // namespace game::companion::items
