// The battle command process and its menu panels: the process's work area,
// the row records of a panel, the list tables the technique menus read, the
// pad bits, sounds and screen places of the menu screens. Every screen of the
// command menu runs in the one process whose record is laid out here; the
// overlay globals it keeps are named in game/battle/symbols.txt (menu_rows,
// menu_rows_prev, menu_new_bars, menu_new_labels, menu_bars, menu_labels,
// menu_start_gate_byte, menu_files_ready, menu_dim_process, ...).
#pragma once

#include <cstdint>

#include "boot/process/process.h"
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle::command_menu {

// Work area of battle_command_process (offsets in its process_record).
inline constexpr uint32_t kFirstChild = 0x08;      // word: non-zero while the window screen's process runs
inline constexpr uint32_t kFirstObject = 0x24;     // word: first display object
inline constexpr uint32_t kCountdown = 0x3C;       // u16: countdown of process_delayed_table_call
inline constexpr uint32_t kModel = 0x90;           // word: the commanding fighter's model record
inline constexpr uint32_t kPad = 0x94;             // word: the pad_record the menu reads
inline constexpr uint32_t kRecord = 0x98;          // word: own combatant_record
inline constexpr uint32_t kOtherRecord = 0x9C;     // word: the other side's combatant_record
inline constexpr uint32_t kPages = 0xA0;           // s8: pages of the current list
inline constexpr uint32_t kPage = 0xA1;            // s8: page of the current list, from 1
inline constexpr uint32_t kSlide = 0xA2;           // s8: 0 at rest, 1 out to the right, -1 out to the left
inline constexpr uint32_t kNewRows = 0xA3;         // s8: rows of the panel being built
inline constexpr uint32_t kRows = 0xA4;            // s8: rows of the panel on screen
inline constexpr uint32_t kCursor = 0xA5;          // s8: row of the panel on screen
inline constexpr uint32_t kCategoryCursor = 0xA6;  // s8: cursor of the category panel, kept during a list
inline constexpr uint32_t kListEntries = 0xA7;     // u8: entries of the current list
inline constexpr uint32_t kFacing = 0xA8;          // u8: the facing flag of the fighter concerned
inline constexpr uint32_t kOpenChoices = 0xA9;     // u8: bit 1 left choice, bit 0 right choice
inline constexpr uint32_t kListKind = 0xAA;        // u8: list kind of the list presets
inline constexpr uint32_t kWindowRow = 0xAA;       // u8: row confirmed in the window branch
inline constexpr uint32_t kWindowResult = 0xAB;    // u8: non-zero when the window produced a command
inline constexpr uint32_t kFrames = 0xAC;          // u16: frames, raised by battle_command_frame_count
inline constexpr uint32_t kListTable = 0xB0;       // word: the current list table

// The model record's side code: 0, 1 and 2 are commanded from a controller.
inline constexpr uint32_t kModelSide = 0x74;

// Availability bits of the horizontal pair (kOpenChoices).
inline constexpr uint32_t kOpenLeft = 0x02, kOpenRight = 0x01;

// Slide states (kSlide).
inline constexpr int32_t kSlideRest = 0, kSlideBack = 1, kSlideForward = -1;

// menu_row: 12 bytes, five of them at sym::battle::menu_rows.
namespace menu_row {
inline constexpr uint32_t x = 0x00; /* 0x00 */        // s16: horizontal centre of the row's text
inline constexpr uint32_t y = 0x02; /* 0x02 */        // s16: top of the row's text
inline constexpr uint32_t text = 0x04; /* 0x04 */     // word: zero-terminated two-byte game text
inline constexpr uint32_t enabled = 0x08; /* 0x08 */  // u8: 1 may be chosen, 0 dimmed and skipped
inline constexpr uint32_t size = 0x0C;
}  // namespace menu_row
inline constexpr uint32_t kPanelRows = 5;  // rows of a panel, and rows of a list page
inline constexpr uint32_t kRowsBytes = kPanelRows * menu_row::size;
inline constexpr uint32_t row_address(uint32_t i) { return sym::battle::menu_rows + menu_row::size * i; }

// A list table (the battle core's technique lists): a count byte, then
// 8-byte entries from +4.
namespace list_table {
inline constexpr uint32_t count = 0x00;  // u8
inline constexpr uint32_t entries = 0x04;
inline constexpr uint32_t entry_size = 0x08;
inline constexpr uint32_t entry_enabled = 0x00;   // u8
inline constexpr uint32_t entry_move_row = 0x04;  // word: the move's battle_move_table row
}  // namespace list_table
inline constexpr uint32_t kMaxPages = 9;
// List kinds (kListKind) of the three technique lists.
inline constexpr uint32_t kListKindA = 2, kListKindB = 3, kListKindC = 4;

// Panel layouts of menu_panel_build.
enum Layout : uint32_t {
    kLayoutLabels = 0,    // vertical rows of bars and label pictures
    kLayoutPair = 1,      // a horizontal pair of bars and labels
    kLayoutList = 2,      // list rows: bars and text rows of a technique list page
    kLayoutSequence = 3,  // sequence rows: bars and the text of the ready-made sequences
};
// Bar kinds of menu_bar_create.
inline constexpr uint32_t kBarNarrow = 1, kBarWide = 2;

// Screen places: a bar or label built with offsets (x, y) is centred on
// x + 160 with its top at y + 122; rows are 18 apart; a panel built to slide
// in starts 280 to the side.
inline constexpr int32_t kScreenCentreX = 160;
inline constexpr int32_t kPanelTop = 122;
inline constexpr int32_t kRowSpacing = 18;
inline constexpr int32_t kSlideDistance = 280;
inline constexpr int32_t kTextCentredX = 1000;  // a text slot x of 1000 or more is centred on x - 1000
inline constexpr uint32_t kMenuImage = 544;     // menu pictures are sub-images of image 544

// Palette colours of the panels.
inline constexpr uint32_t kColourBar = 8, kColourBarSecond = 9, kColourLabel = 2;
inline constexpr uint32_t kColourPairBar = 1, kColourPairBarSecond = 7, kColourPairLabel = 1;
inline constexpr uint32_t kColourDisabledBar = 2, kColourDisabledBarSecond = 14;

// pad_record fields and bits the menus read.
inline constexpr uint32_t kPadPressed = 0x04;     // u16: buttons newly pressed (auto-repeated)
inline constexpr uint32_t kPadStickX = 0x06;      // s16
inline constexpr uint32_t kPadStickY = 0x08;      // s16
inline constexpr uint32_t kPadDirections = 0x0C;  // u16: stick directions newly entered (auto-repeated)
inline constexpr uint32_t kButtonA = 0x8000, kButtonB = 0x4000;
inline constexpr uint32_t kButtonCUp = 0x0008, kButtonCDown = 0x0004, kButtonCLeft = 0x0002, kButtonCRight = 0x0001;
inline constexpr uint32_t kDirRight = 0x100, kDirLeft = 0x200, kDirDown = 0x400, kDirUp = 0x800;

// Sounds of the menu screens.
inline constexpr uint32_t kSoundPanelMove = 768;  // a choice moves a panel
inline constexpr uint32_t kSoundRowTaken = 260;   // a row is taken
inline constexpr uint32_t kSoundCommandStart = 629, kSoundReactionPrompt = 631;

// A choice moves a panel: the panel-move sound, then the slide starts to
// the side (kSlideBack or kSlideForward).
inline void panel_slide_start(uint8_t* rdram, MipsContext* ctx, uint32_t process, int32_t side) {
    call(rdram, ctx, sym::sound_play, kSoundPanelMove);
    Guest(rdram, ctx).w8(process + kSlide, static_cast<uint32_t>(side));
}

// process_spawn of a descriptor's five words on a layer, under the process
// whose word is game_state +0x3C; the new process, or 0 when none was made.
inline constexpr uint32_t kSpawnParentWord = sym::game_state + 0x3C;
inline uint32_t spawn_from_descriptor(uint8_t* rdram, MipsContext* ctx, uint32_t descriptor, uint32_t layer) {
    namespace desc = ::game::boot::process_descriptor;
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, g.u32(kSpawnParentWord)).a(1, g.u32(descriptor + desc::id)).a(2, g.u32(descriptor + desc::priority));
    c.a(3, g.u32(descriptor + desc::first_handler)).stack(4, g.u32(descriptor + desc::main_handler));
    c.stack(5, g.u32(descriptor + desc::last_handler)).stack(6, layer);
    return c.call(sym::process_spawn).v0();
}

// list mode byte (sym::battle::battle_menu_choice_mode).
inline constexpr uint32_t kListModeLists = 0, kListModeSequenceFirst = 1, kListModeSequence = 2;

}  // namespace game::battle::command_menu
