// The menus that open during a fight: the battle theme chosen at the opening;
// the per-frame watch of a fighter's battle menu process, which opens the
// command menu or a decision screen from the link codes and flags of both
// records, or ends the process once the other fighter has left the link; the
// set-up of three of its screens (a full-screen backdrop, a two- or
// three-line choice menu and a sprite banner); the phase code that tells the
// battle core's help panel which screen shows and where its cursor is; and
// the small switches the battle windows and the main segment ask.
#include <array>
#include <cstdint>

#include "battle/control/battle_control.h"
#include "boot/process/display_object.h"
#include "boot/process/process.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {

namespace battle_menu_detail {

namespace rec = ::game::combatant;
namespace proc = ::game::boot::process_record;
namespace obj = ::game::boot::display_object;

// Work area of the battle menu process.
inline constexpr uint32_t kNode = 0x90;           // word: the animation node of its side
inline constexpr uint32_t kInput = 0x94;          // word: the side's fighter input record
inline constexpr uint32_t kRecord = 0x98;         // word: record R
inline constexpr uint32_t kOtherRecord = 0x9C;    // word: record O
inline constexpr uint32_t kConfirmed = 0xA2;      // u8
inline constexpr uint32_t kLines = 0xA4;          // u8: 2 or 3
inline constexpr uint32_t kCursor = 0xA5;         // u8, 0-based
inline constexpr uint32_t kReportedPhase = 0xAA;  // u8
inline constexpr uint32_t kScreenFrames = 0xAC;   // u16
inline constexpr uint32_t kChoiceData = 0xB0;     // word
inline constexpr uint32_t kBannerField = 0x3C;    // u16 engine field

// A fighter process's kind.
inline constexpr uint32_t kFighterKind = 0x36;  // u16

// An animation node's side byte.
inline constexpr uint32_t kNodeSide = 0x74;
inline constexpr uint32_t kLastFighterSide = 2;  // sides 0..2 open menus
inline constexpr uint32_t kDrivenSide = 3;       // the add-on's menu driver operates this side

// The fighters' input records in game_state.
inline constexpr uint32_t kInputA = sym::game_state + 0x9C;
inline constexpr uint32_t kInputB = sym::game_state + 0xBC;
// game_state byte: non-zero sends the command menu to its extended form.
inline constexpr uint32_t kModeFlag1A = sym::game_state + 0x1A;

// Record bits: the link code in the low bits of flag byte +0x31, and flag-word bit 7 in byte +0x33.
inline constexpr uint32_t kLinkCodeByte = rec::kFlags + 1;
inline constexpr uint32_t kLinkCodeByteMask = 0xF8;
inline constexpr uint32_t kLinkMenuRequest = 2, kLinkDecision = 4;
inline constexpr uint32_t kStanceMenuA = 1, kStanceMenuB = 4;
inline constexpr uint32_t kActionStateAnswered = 11, kActionStateSkip = 20;

// The controller auto-repeat of the C buttons while a menu runs.
inline constexpr uint32_t kRepeatMask = 0x0F000000, kRepeatDelay = 8, kRepeatInterval = 2;
inline constexpr uint32_t kMenuKind = 16, kBannerKind = 4;
inline constexpr uint32_t kSoundMenuOpen = 629, kSoundDecision = 631;
inline constexpr uint32_t kScreenWait = 32;

// The menu screens (main handlers of the menu process).
inline constexpr uint32_t kCommandMenu = sym::battle::battle_command_menu_open;
inline constexpr uint32_t kCommandMenuExtended = sym::battle::battle_direct_command_start;
inline constexpr uint32_t kDecisionScreen = sym::battle::battle_reaction_prompt;
inline constexpr uint32_t kSkipScreen = sym::battle::battle_command_close;
inline constexpr uint32_t kDrivenScreen = sym::battle::battle_command_computer_apply;
inline constexpr uint32_t kKindActionScreen = sym::battle::func_80239A5C_110397C;
inline constexpr uint32_t kEndScreen = sym::battle::battle_command_end;
inline constexpr uint32_t kBackdropScreen = sym::battle::battle_dim_panel_fade_in;
inline constexpr uint32_t kChoiceScreen = sym::battle::battle_command_sequence_category_select;
inline constexpr uint32_t kBannerScreen = sym::battle::battle_refused_mark_hold;

// Images of the menu sprites.
inline constexpr uint32_t kImageMenu = 544, kImageBanner = 523;

uint32_t link_code(const Guest& g, uint32_t record) {
    return (g.u32(record + rec::kFlags) & rec::kFlagLinkCodeMask) >> rec::kFlagLinkCodeShift;
}
bool link_ready(const Guest& g, uint32_t record) { return (g.u32(record + rec::kFlags) & rec::kFlagLinkReady) != 0; }
uint32_t effect_stance(const Guest& g, uint32_t record) {
    return (g.u32(record + rec::kFlags) & rec::kFlagEffectStanceMask) >> rec::kFlagEffectStanceShift;
}

// Whether the menu is passed over: the other fighter has already answered
// (action state 11), or R's effect stance or opening bit keeps it from
// choosing.
bool menu_skipped(const Guest& g, uint32_t r, uint32_t o) {
    const uint32_t stance = effect_stance(g, r);
    return g.u8(o + rec::kActionState) == kActionStateAnswered || stance == kStanceMenuA || stance == kStanceMenuB ||
           (g.u32(r + rec::kFlags) & rec::kFlagOpening) != 0;
}

void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

// The auto-repeat of the acting side's controller, the menu's display kind and
// R's move menus built by the battle core: what every menu opening does first.
void open_menu(uint8_t* rdram, MipsContext* ctx, uint32_t record) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::pad_set_auto_repeat, kRepeatMask, kRepeatDelay, kRepeatInterval,
         g.u8(sym::battle_acting_side));
    call(rdram, ctx, sym::kind_slot_spawn, kMenuKind);
    call(rdram, ctx, sym::battle_core::move_menus_build, record);
}

// A flat sprite of ui_sprite_create with its stack words.
void sprite(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t counter, uint32_t a2, uint32_t a3,
            const std::array<uint32_t, 8>& words) {
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, counter).a(2, a2).a(3, a3);
    for (unsigned i = 0; i < words.size(); i++) c.stack(4 + i, words[i]);
    c.call(sym::ui_sprite_create);
}

// The choice menu's phase code from its cursor: `choices` lists the codes for
// cursor 0, 1, 2 (0 where the row does not match).
struct Row {
    bool match;
    uint32_t code;
};
Row by_cursor(uint32_t cursor, std::initializer_list<uint32_t> codes) {
    if (cursor < codes.size()) return {true, codes.begin()[cursor]};
    return {false, 0};
}

uint32_t choice_menu_phase(uint8_t* rdram, MipsContext* ctx, uint32_t menu, uint32_t cursor) {
    Guest g(rdram, ctx);
    if (g.u8(menu + kConfirmed) == 0) return 10;
    if (call(rdram, ctx, sym::battle::menu_own_state_test, menu) == 1) {
        const Row r = by_cursor(cursor, {11, 13});
        if (r.match) return r.code;
    }
    const bool bit31 = (g.u32(g.u32(menu + kRecord) + rec::kFlags2) & rec::kFlagBit31) != 0;
    const Row r = bit31 ? by_cursor(cursor, {15, 16, 14}) : by_cursor(cursor, {12, 13, 11});
    return r.match ? r.code : 0;
}

uint32_t command_menu_phase(uint8_t* rdram, MipsContext* ctx, uint32_t menu, uint32_t cursor) {
    if (call(rdram, ctx, sym::battle::menu_own_flag38_test, menu) == 1) return 4;
    if (call(rdram, ctx, sym::battle::menu_other_state_test, menu) == 1) {
        const Row r = by_cursor(cursor, {3, 4});
        if (r.match) return r.code;
    }
    return by_cursor(cursor, {2, 3, 5}).code;
}

}  // namespace battle_menu_detail

// The battle theme: 94 in the versus modes, otherwise by the opponent's kind.
// Without an opponent process the theme is 94.
void battle_play_theme(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t id = 94;
    const uint32_t opponent = g.u32(control::kOpponentFighterPtr);
    if (!control::is_versus(g.u16(control::kGameMode)) && opponent != 0) {
        switch (g.u16(opponent + battle_menu_detail::kFighterKind)) {
            case 46:
            case 49:
            case 50:
            case 249:
            case 250:
            case 251:
            case 252:
            case 253:
            case 329: id = 95; break;
            case 328: id = 96; break;
            case 285: id = 97; break;
            case 286: id = 98; break;
            case 283: id = 108; break;
            default: break;
        }
    }
    call(rdram, ctx, sym::sound_play, id);
}

// The phase code (0..16) of the menu screen that shows and its cursor, for the
// battle core's help panel and the pause.
void battle_message_phase(uint8_t* rdram, MipsContext* ctx) {
    using namespace battle_menu_detail;
    namespace s = sym::battle;
    Guest g(rdram, ctx);
    const uint32_t menu = g.u32(s::battle_menu_active);
    uint32_t code = 0;
    if (menu != 0) {
        const uint32_t cursor = g.u8(menu + kCursor);
        const uint32_t h = g.u32(menu + proc::main_handler);
        if (h == s::battle_command_top_select) {
            code = 1;
        } else if (g.u8(s::battle_menu_forced_phase) == 1) {
            code = 8;
        } else if (h == s::battle_reaction_select || h == s::battle_reaction_menu_open) {
            code = choice_menu_phase(rdram, ctx, menu, cursor);
        } else if (h == s::battle_command_window_menu_select) {
            code = by_cursor(cursor, {6, 7}).code;
        } else if (h == s::battle_command_category_select) {
            code = command_menu_phase(rdram, ctx, menu, cursor);
        } else if (h == s::battle_command_list_select) {
            code = g.u8(menu + kReportedPhase);
        } else if (h == s::battle_command_sequence_menu_select) {
            code = by_cursor(cursor, {8, 9}).code;
        } else if (h == s::battle_command_sequence_list_select) {
            code = 9;
        } else if (h == s::battle_command_ring_select || h == s::battle_command_pair_select ||
                   h == s::battle_command_ring_markers_open || h == s::battle_command_pair_markers_open) {
            code = 11;
        }
    }
    g.ret(code & 0xFF);
}

// Whether the battle windows may show (the HUD-allowed byte that the menu
// screens clear while they cover the fight).
void gauge_display_allowed(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(sym::battle::menu_files_ready) != 0 ? 1 : 0);
}

// Whether game_state byte +0x1A, the mode flag of the extended command menu,
// is set.
void battle_flag_1a_get(uint8_t* rdram, MipsContext* ctx) {
    using namespace battle_menu_detail;
    Guest g(rdram, ctx);
    g.ret(g.u8(kModeFlag1A) != 0 ? 1 : 0);
}

// (process) The battle menu process while no menu is open: opens the command
// menu on R's menu request, a decision screen when R is asked to decide and
// the other fighter is ready, hands a driven side to the add-on's screen, runs
// the kind action when only the other fighter is ready, and ends once the
// other fighter's link code is gone.
void battle_menu_watch(uint8_t* rdram, MipsContext* ctx) {
    using namespace battle_menu_detail;
    Guest g(rdram, ctx);
    const uint32_t s = g.a0();
    const uint32_t r = g.u32(s + kRecord), o = g.u32(s + kOtherRecord);
    call(rdram, ctx, sym::process_set_pausable, s);
    g.w16(s + kScreenFrames, 0);
    const uint32_t code = link_code(g, r);
    const uint32_t side = g.u8(g.u32(s + kNode) + kNodeSide);
    const bool fighter_side = side <= kLastFighterSide;

    if ((code & kLinkMenuRequest) != 0 && fighter_side) {
        if (call(rdram, ctx, sym::battle::menu_start_gate) == 0) return;
        open_menu(rdram, ctx, r);
        g.w32(sym::battle::battle_menu_active, s);
        g.w32(sym::combatant_a + rec::kMoveRow, 0);
        g.w32(sym::combatant_b + rec::kMoveRow, 0);
        call(rdram, ctx, sym::sound_play, kSoundMenuOpen);
        if (control::is_versus(g.u16(control::kGameMode))) {
            g.w8(kModeFlag1A, 0);
            go(rdram, ctx, s, kCommandMenuExtended);
        } else {
            const bool extended = call(rdram, ctx, sym::battle::battle_flag_1a_get) == 1;
            go(rdram, ctx, s, extended ? kCommandMenuExtended : kCommandMenu);
        }
        return;
    }
    if ((code & kLinkDecision) != 0 && link_ready(g, o) && fighter_side) {
        if (menu_skipped(g, r, o)) {
            g.w8(r + rec::kActionState, kActionStateSkip);
            go(rdram, ctx, s, kSkipScreen);
        } else {
            g.w32(s + kChoiceData, sym::battle_core::battle_menu_choice_data);
            g.w8(s + kConfirmed, 0);
            call(rdram, ctx, sym::sound_play, kSoundDecision);
            go(rdram, ctx, s, kDecisionScreen);
        }
        g.w32(sym::battle::battle_menu_active, s);
        return;
    }
    if ((code & kLinkMenuRequest) != 0 && side == kDrivenSide) {
        g.w16(s + kScreenFrames, kScreenWait);
        go(rdram, ctx, s, kDrivenScreen);
        return;
    }
    if (link_ready(g, o)) {
        if (menu_skipped(g, r, o)) {
            g.w8(r + rec::kActionState, kActionStateSkip);
            go(rdram, ctx, s, kSkipScreen);
        } else {
            call(rdram, ctx, sym::battle::func_8022ABD8_10F4AF8, s, r);
            g.w16(s + kScreenFrames, kScreenWait);
            go(rdram, ctx, s, kKindActionScreen);
        }
        return;
    }
    if (link_code(g, o) == 0) {
        g.w8(r + kLinkCodeByte, g.u8(r + kLinkCodeByte) & kLinkCodeByteMask);
        go(rdram, ctx, s, kEndScreen);
    }
}

// (process) The full-screen backdrop of a menu screen.
void battle_dim_panel_open(uint8_t* rdram, MipsContext* ctx) {
    using namespace battle_menu_detail;
    Guest g(rdram, ctx);
    const uint32_t s = g.a0();
    {
        GuestFrame local(ctx, 8);
        g.w8(local.addr(), 0);
        GuestCall c(rdram, ctx);
        c.a(0, s).a(1, local.addr()).a(2, 0).a(3, 0);
        const std::array<uint32_t, 7> words = {320, 240, 2, 0, 0, 0, 0};
        for (unsigned i = 0; i < words.size(); i++) c.stack(4 + i, words[i]);
        c.call(sym::ui_panel_create);
    }
    go(rdram, ctx, s, kBackdropScreen);
}

// (process) The choice menu of two or three lines: R and O both the record of
// the process's fighter, its node and input record, two frame sprites, the
// lines and their labels 18 units apart around the middle, and the cursor on
// the middle line of three or the first of two.
void battle_choice_menu_setup(uint8_t* rdram, MipsContext* ctx) {
    using namespace battle_menu_detail;
    Guest g(rdram, ctx);
    const uint32_t s = g.a0(), list = g.a1();
    const uint32_t fighter = g.u32(s + proc::parent);
    const bool live = fighter == g.u32(control::kLivePtr);
    const uint32_t r = live ? sym::combatant_a : sym::combatant_b;
    g.w32(s + kRecord, r);
    g.w32(s + kOtherRecord, r);
    g.w32(s + kNode, g.u32(fighter + rec::kFighterNode));
    std::array<uint32_t, 3> labels{};
    for (unsigned k = 0; k < labels.size(); k++) labels[k] = g.u8(sym::battle::battle_choice_labels + k);
    g.w32(s + kInput, live ? kInputA : kInputB);

    open_menu(rdram, ctx, r);
    g.w8(sym::battle::battle_menu_choice_mode, 2);
    call(rdram, ctx, sym::battle::menu_rows_enable_all);

    {
        GuestFrame local(ctx, 8);
        g.w8(local.addr(), 0);
        sprite(rdram, ctx, s, local.addr(), 230, 64, {114, 32, 32, 32, 0, 255, kImageMenu, 21});
        sprite(rdram, ctx, s, local.addr(), 102, 224, {114, 32, 32, 0, 0, 255, kImageMenu, 21});
    }
    call(rdram, ctx, sym::object_set_palette_colors, g.u32(list), 1, 3);
    call(rdram, ctx, sym::object_set_palette_colors, g.u32(list + 4), 1, 3);
    g.w8(g.u32(list) + obj::shown, 0);

    const uint32_t lines = g.u8(sym::battle::battle_choice_three_lines) > 1 ? 3 : 2;
    g.w8(s + kLines, lines);
    const int16_t y0 = static_cast<int16_t>(9 - 9 * static_cast<int32_t>(lines));
    auto y = [&](uint32_t k) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(y0 + 18 * k))); };

    uint32_t n = call(rdram, ctx, sym::process_list_objects, s);
    for (uint32_t k = 0; k < lines; k++) {
        GuestCall c(rdram, ctx);
        c.a(0, s).a(1, list).a(2, 1).a(3, 0).stack(4, y(k)).stack(5, 8).stack(6, 9);
        c.call(sym::battle::menu_bar_create);
    }
    g.w32(sym::battle::menu_bars, list + 4 * n);

    n = call(rdram, ctx, sym::process_list_objects, s);
    for (uint32_t k = 0; k < lines; k++) {
        GuestCall c(rdram, ctx);
        c.a(0, s).a(1, list).a(2, labels[k]).a(3, 0).stack(4, y(k)).stack(5, 1);
        c.call(sym::battle::menu_label_create);
    }
    g.w32(sym::battle::menu_labels, list + 4 * n);

    g.w8(s + kConfirmed, 0);
    g.w8(s + kCursor, lines - 2);
    call(rdram, ctx, sym::battle::menu_pair_highlight, s);
    go(rdram, ctx, s, kChoiceScreen);
}

// Counts a frame of the menu screens.
void process_count_ac(uint8_t* rdram, MipsContext* ctx) {
    using namespace battle_menu_detail;
    Guest g(rdram, ctx);
    g.w16(g.a0() + kScreenFrames, g.u16(g.a0() + kScreenFrames) + 1);
}

// (process) The sprite banner. Without a display object (the sprite could not
// be made) its field is not written.
void battle_menu_banner_setup(uint8_t* rdram, MipsContext* ctx) {
    using namespace battle_menu_detail;
    Guest g(rdram, ctx);
    const uint32_t s = g.a0();
    call(rdram, ctx, sym::kind_slot_spawn, kBannerKind);
    {
        GuestFrame local(ctx, 8);
        g.w8(local.addr(), 0);
        sprite(rdram, ctx, s, local.addr(), 102, 128, {104, 64, 32, 0, 0, 255, kImageBanner, 4});
    }
    call(rdram, ctx, sym::process_set_palette_colors, s, 1, 33);
    const uint32_t first = g.u32(s + proc::first_object);
    if (first != 0) g.w16(first + obj::group_mask, 4);
    g.w16(s + kBannerField, 15);
    go(rdram, ctx, s, kBannerScreen);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_play_theme, 0xC4),
    QV_FN(battle_message_phase, 0x2B4),
    QV_FN(gauge_display_allowed, 0x20),
    QV_FN(battle_flag_1a_get, 0x24),
    QV_FN(battle_menu_watch, 0x2E0),
    QV_FN(battle_dim_panel_open, 0x68),
    QV_FN(battle_choice_menu_setup, 0x34C),
    QV_FN(process_count_ac, 0x14),
    QV_FN(battle_menu_banner_setup, 0xB0))
// clang-format on

}  // namespace game::battle
