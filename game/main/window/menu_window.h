// The menu windows' process record, the window words they share and the
// game_state fields they own: the field menu, the item window with its grid
// and preview models, and the close sequence every window ends through.
#pragma once

#include "game/kit.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::main::menu_window {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

// game_state fields.
constexpr uint32_t kGameMode = gs(0x2C);
constexpr uint32_t kSpawnParent = gs(0x3C);
constexpr uint32_t kPadMain = gs(0x9C);  // the field's input record
constexpr uint32_t kModelViewMode = gs(0x168);
constexpr uint32_t kLivePtr = gs(0xDC);
constexpr uint32_t kCameraObject = gs(0xE8);
constexpr uint32_t kOpponentFighter = gs(0xEC);
constexpr uint32_t kCombatantA = gs(0x44C);
constexpr uint32_t kPlayerStatusFlags = gs(0xEF0);
constexpr uint32_t kLightDirection = gs(0xF2F);
constexpr uint32_t kBattleSide = gs(0x1030);
constexpr uint32_t kItemUseState = gs(0x1035);
constexpr uint32_t kWindowLoadStep = gs(0x1036);

// menu_window_record: fields of the window process.
constexpr uint32_t kParent = 0x0C;
constexpr uint32_t kCountdown = 0x3C;
constexpr uint32_t kCell = 0x90;
constexpr uint32_t kPage = 0x91;
constexpr uint32_t kContext = 0x92;
constexpr uint32_t kPageCount = 0x93;
constexpr uint32_t kShown = 0x94;
constexpr uint32_t kColumn = 0x95;
constexpr uint32_t kRow = 0x96;
constexpr uint32_t kOwner = 0x98;
constexpr uint32_t kOther = 0x9C;
constexpr uint32_t kAngle = 0xA0;
constexpr uint32_t kEntry = 0xA2;
constexpr uint32_t kInput = 0xA4;

// Input record fields (pad_record layout) and buttons.
constexpr uint32_t kPressed = 4;
constexpr uint32_t kRepeated = 12;
constexpr uint16_t kButtonA = 0x8000, kButtonB = 0x4000, kButtonZ = 0x2000, kButtonStart = 0x1000;
constexpr uint16_t kUp = 0x0800, kDown = 0x0400, kLeft = 0x0200, kRight = 0x0100, kButtonR = 0x0010;

// Display objects and their slot records.
constexpr uint32_t kObjectNext = 0x10;
constexpr uint32_t kObjectVisible = 0x22;
constexpr uint32_t kObjectDrawFlags = 0x28;
constexpr uint32_t kObjectSlot = 0x30;
constexpr uint32_t kProcessFirstObject = 0x24;
constexpr uint32_t kProcessWork5C = 0x5C;

// Model slot record (type-12 object) fields.
constexpr uint32_t kSlotX = 4, kSlotY = 8, kSlotZ = 12;
constexpr uint32_t kSlotAngleX = 16, kSlotAngleY = 18, kSlotAngleZ = 20;
constexpr uint32_t kSlotScaleX = 24, kSlotScaleY = 28, kSlotScaleZ = 32;

// The item preview's two model objects.
constexpr uint32_t kPreviewPart1 = sym::item_preview_models;
constexpr uint32_t kPreviewPart2 = sym::item_preview_models + 4;

// Sound ids.
constexpr uint32_t kSoundPlay = sym::func_80020744_21344;
constexpr uint32_t kSoundMenuOpen = 3, kSoundClose = 4, kSoundConfirm = 260, kSoundCursor = 768;

// item_page_table entries.
constexpr uint32_t kEntrySize = 6, kPageSize = 120, kEntryCount = 60;
constexpr uint32_t kEntryMask = 0, kEntryCode = 1, kEntryModel = 2, kEntryPart1 = 4, kEntryPart2 = 5;

// The item_page_table entry selected in window W (page +0x91, cell +0x90).
inline uint32_t selected_entry(const Guest& g, uint32_t window) {
    return sym::item_page_table + kPageSize * static_cast<uint32_t>(static_cast<int32_t>(g.s8(window + kPage))) +
           kEntrySize * static_cast<uint32_t>(static_cast<int32_t>(g.s8(window + kCell)));
}

// The side whose counts the window shows: 1 when its owner is not combatant_a.
inline uint32_t owner_side(const Guest& g, uint32_t window) { return g.u32(window + kOwner) != kCombatantA ? 1 : 0; }

inline bool in_battle(uint8_t* rdram, MipsContext* ctx) { return call(rdram, ctx, sym::battle_flag_get) == 1; }

}  // namespace game::main::menu_window

namespace game::main::menu_window {

// A display object's slot record.
inline uint32_t slot_of(const Guest& g, uint32_t object) { return g.u32(object + kObjectSlot); }

// A window sprite: ui_sprite_create with the texel offsets s and t = 0 and
// alpha 255, counted into the caller's counter byte.
inline void window_sprite(uint8_t* rdram, MipsContext* ctx, uint32_t window, uint32_t counter, uint32_t flags,
                          int32_t x, int32_t y, int32_t width, int32_t height, uint32_t image, uint32_t frame,
                          uint32_t s = 0) {
    GuestCall c(rdram, ctx);
    c.a(0, window).a(1, counter).a(2, flags).a(3, static_cast<uint32_t>(x)).stack(4, static_cast<uint32_t>(y));
    c.stack(5, static_cast<uint32_t>(width)).stack(6, static_cast<uint32_t>(height)).stack(7, s).stack(8, 0);
    c.stack(9, 255).stack(10, image).stack(11, frame).call(sym::ui_sprite_create);
}

// One step of a process's countdown (u16 +0x3C): true on the step that finds
// it at 1, which ends it.
inline bool countdown_ends(const Guest& g, uint32_t process) {
    const uint16_t count = g.u16(process + kCountdown);
    g.w16(process + kCountdown, count - 1u);
    return count == 1;
}

// The grid and preview builders answer this in v0 when model_icon_create had
// to destroy their window for want of display objects: the caller must not
// use the window any more.
constexpr uint32_t kWindowGone = 0;
// item_page_switch's answer in that case.
constexpr uint32_t kItemPageSwitchGone = 2;

}  // namespace game::main::menu_window
