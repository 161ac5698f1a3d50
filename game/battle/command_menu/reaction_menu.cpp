// The reaction prompt and the reaction menu of the battle command process:
// a caption that pulses for 17 frames, then either the direction markers
// around the fighter concerned or a menu of two or three bars around the
// middle of the screen, chosen by pushing the control stick towards a bar
// and confirmed with A. A disabled row cannot be chosen and is drawn in the
// disabled colours.
#include <array>
#include <cstdint>

#include "battle/command_menu/command_menu.h"
#include "battle/control/battle_control.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {

namespace reaction_menu_detail {

namespace cm = ::game::battle::command_menu;
namespace rec = ::game::combatant;

// The prompt caption: a sprite of the menu image that pulses while the
// frame counter reads 0 to 16.
inline constexpr uint32_t kCaptionFlags = 0x66, kCaptionX = 120, kCaptionY = 122, kCaptionWidth = 80,
                          kCaptionHeight = 16, kCaptionSubImage = 22;
inline constexpr uint32_t kPromptFrames = 17;
inline constexpr uint32_t kPulseStep = 768, kPulseChannel = 4;
inline constexpr uint32_t kPulseFirstFrom = 11, kPulseFirstTo = 1, kPulseSecondFrom = 4, kPulseSecondTo = 3;
inline constexpr uint32_t kSoundPromptEnd = 630;
inline constexpr uint32_t kAlpha = 255;

// The row marks: 8 x 8 sprites of image 521.
inline constexpr uint32_t kMarkImage = 521, kMarkSize = 8, kMarkSideSub = 6, kMarkUpSub = 5;
struct Mark {
    uint32_t flags, x, y, further, sub_image;
};
inline constexpr std::array<Mark, 3> kThreeRowMarks = {{
    {0xE6, 144, 144, 8, kMarkSideSub},  // row 0, left
    {0x66, 168, 144, 0, kMarkSideSub},  // row 1, right
    {0x66, 156, 126, 0, kMarkUpSub},    // row 2, above
}};
inline constexpr std::array<Mark, 2> kTwoRowMarks = {{
    {0xE6, 144, 126, 8, kMarkSideSub},
    {0x66, 168, 126, 0, kMarkSideSub},
}};
inline constexpr uint32_t kMarkBlocked = 15, kMarkBlockedSecond = 2, kMarkOpen = 1, kMarkOpenSecond = 3;

// The bars (narrow, colours 2 and 4) and labels (colour 2), as offsets from
// the screen centre.
struct Place {
    int32_t x, y;
};
inline constexpr std::array<Place, 3> kThreeRowPlaces = {{{-70, 20}, {70, 20}, {0, -20}}};
inline constexpr std::array<Place, 2> kTwoRowPlaces = {{{-70, 0}, {70, 0}}};
inline constexpr uint32_t kBarColour = 2, kBarColourSecond = 4, kLabelColour = 2;
inline constexpr std::array<uint32_t, 3> kThreeRowLabels = {13, 14, 12};
inline constexpr std::array<uint32_t, 3> kThreeRowLabelsFlagged = {17, 18, 16};
inline constexpr std::array<uint32_t, 2> kTwoRowLabels = {15, 14};

// The rows of the menu, and +0xA5 before a row has been chosen.
inline constexpr uint32_t kRowLeft = 0, kRowRight = 1, kRowUp = 2, kNoRow = 3;
inline constexpr uint32_t kTwoRows = 2, kThreeRows = 3;
// +0xA2 of the reaction menu: 1 once the stick has chosen a row.
inline constexpr uint32_t kChosen = 0xA2;
// The stick's dead zone.
inline constexpr int32_t kStickDeadZone = 40;

// The side byte: the side of the fighter whose command process this is.
inline constexpr uint32_t kSideByte = sym::battle_acting_side;

// Guest symbols of the command menu's other parts.
inline constexpr uint32_t kRowBlocked = sym::battle::menu_row_blocked;
inline constexpr uint32_t kOwnStateTest = sym::battle::menu_own_state_test;
inline constexpr uint32_t kSideMarkTest = sym::battle::battle_hud_power_low;

void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

uint32_t s16_word(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }

// A flat sprite of the window routines, with a local zero byte.
void sprite(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t flags, uint32_t x, uint32_t y, uint32_t w,
            uint32_t h, uint32_t further, uint32_t image, uint32_t sub_image) {
    Guest g(rdram, ctx);
    GuestFrame local(ctx, 8);
    g.w8(local.addr(), 0);
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, local.addr()).a(2, flags).a(3, x);
    c.stack(4, y).stack(5, w).stack(6, h).stack(7, further).stack(8, 0).stack(9, kAlpha);
    c.stack(10, image).stack(11, sub_image);
    c.call(sym::ui_sprite_create);
}

bool flag38_set(const Guest& g, uint32_t record) { return (g.u32(record + rec::kFlags2) & rec::kFlagBit31) != 0; }

bool row_open(const Guest& g, uint32_t row) { return g.u8(kRowBlocked + row) == 0; }

}  // namespace reaction_menu_detail

// (process, objects) The reaction prompt: a pulsing caption; from the 17th
// frame on, the direction markers straight away when the fighter concerned
// does not face the battle axis and neither record asks for the menu, else
// the reaction menu.
void battle_reaction_prompt(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_menu_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    if (g.u32(process + cm::kFirstObject) == 0) {
        sprite(rdram, ctx, process, kCaptionFlags, kCaptionX, kCaptionY, kCaptionWidth, kCaptionHeight, 0,
               cm::kMenuImage, kCaptionSubImage);
    }
    if (g.u16(process + cm::kFrames) < kPromptFrames) {
        GuestCall c(rdram, ctx);
        c.a(0, g.u32(process + cm::kFirstObject)).a(1, kPulseStep).a(2, kPulseChannel).a(3, kPulseFirstFrom);
        c.stack(4, kPulseFirstTo).stack(5, kPulseSecondFrom).stack(6, kPulseSecondTo);
        c.call(sym::object_pulse_palette_colors);
        return;
    }
    call(rdram, ctx, sym::sound_play, kSoundPromptEnd);
    const uint32_t fighter = g.u32(g.u8(kSideByte) == 0 ? control::kOpponentFighterPtr : control::kLivePtr);
    g.w8(process + cm::kFacing, call(rdram, ctx, sym::battle::battle_actor_faces_axis_strict, fighter));
    if (g.u8(process + cm::kFacing) == 0 && !flag38_set(g, g.u32(process + cm::kOtherRecord)) &&
        call(rdram, ctx, kOwnStateTest, process) == 0) {
        go(rdram, ctx, process, sym::battle::battle_command_ring_markers_open);
        return;
    }
    call(rdram, ctx, sym::object_destroy, g.u32(objects));
    go(rdram, ctx, process, sym::battle::battle_reaction_menu_open);
}

// (process, objects) Builds the reaction menu from scratch: the row marks
// (row 1 disabled while the own side's mark is set), the bars and labels,
// no row chosen.
void battle_reaction_menu_open(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_menu_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    const uint32_t own = g.u32(process + cm::kRecord);
    const uint32_t side = own == sym::combatant_a ? 0 : 1;
    const uint32_t n = call(rdram, ctx, sym::process_list_objects, process);
    const bool two = call(rdram, ctx, kOwnStateTest, process) == 1;
    const Mark* marks = two ? kTwoRowMarks.data() : kThreeRowMarks.data();
    const uint32_t rows = two ? kTwoRows : kThreeRows;
    for (uint32_t i = 0; i < rows; i++) {
        const Mark& m = marks[i];
        sprite(rdram, ctx, process, m.flags, m.x, m.y, kMarkSize, kMarkSize, m.further, kMarkImage, m.sub_image);
    }
    g.w8(process + cm::kRows, rows);

    for (uint32_t i = 0; i < rows; i++) {
        const uint32_t blocked = i == kRowRight ? call(rdram, ctx, kSideMarkTest, side) : 0;
        g.w8(kRowBlocked + i, blocked);
    }
    for (uint32_t i = 0; i < rows; i++) {
        const bool blocked = g.u8(kRowBlocked + i) != 0;
        call(rdram, ctx, sym::object_set_palette_colors, g.u32(objects + 4 * (n + i)),
             blocked ? kMarkBlocked : kMarkOpen, blocked ? kMarkBlockedSecond : kMarkOpenSecond);
    }

    const uint32_t m = call(rdram, ctx, sym::process_list_objects, process);
    const Place* places = two ? kTwoRowPlaces.data() : kThreeRowPlaces.data();
    for (uint32_t i = 0; i < rows; i++) {
        GuestCall c(rdram, ctx);
        c.a(0, process).a(1, objects).a(2, cm::kBarNarrow).a(3, s16_word(places[i].x));
        c.stack(4, s16_word(places[i].y)).stack(5, kBarColour).stack(6, kBarColourSecond);
        c.call(sym::battle::menu_bar_create);
    }
    const uint32_t* labels = two                  ? kTwoRowLabels.data()
                             : flag38_set(g, own) ? kThreeRowLabelsFlagged.data()
                                                  : kThreeRowLabels.data();
    for (uint32_t i = 0; i < rows; i++) {
        GuestCall c(rdram, ctx);
        c.a(0, process).a(1, objects).a(2, labels[i]).a(3, s16_word(places[i].x));
        c.stack(4, s16_word(places[i].y)).stack(5, kLabelColour);
        c.call(sym::battle::menu_label_create);
    }
    g.w32(sym::battle::menu_bars, objects + 4 * m);
    g.w32(sym::battle::menu_labels, objects + 4 * (m + rows));

    g.w8(process + kChosen, 0);
    g.w8(process + cm::kCursor, kNoRow);
    call(rdram, ctx, sym::battle::menu_stick_highlight, process);
    go(rdram, ctx, process, sym::battle::battle_reaction_select);
}

// (process, objects) The reaction menu's input: the stick beyond 40 towards
// an enabled row chooses it (up for the upper row of three, left, then right;
// down chooses the right row only as the first choice or while it is chosen);
// A with a row chosen takes it to the pair or ring of direction markers or
// to the reaction decision.
void battle_reaction_select(uint8_t* rdram, MipsContext* ctx) {
    using namespace reaction_menu_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t pad = g.u32(process + cm::kPad);
    const uint32_t old = g.u8(process + cm::kCursor);
    const int32_t x = g.s16(pad + cm::kPadStickX), y = g.s16(pad + cm::kPadStickY);
    const bool three = g.s8(process + cm::kRows) == static_cast<int32_t>(kThreeRows);

    auto choose = [&](uint32_t row) {
        g.w8(process + kChosen, 1);
        g.w8(process + cm::kCursor, row);
    };
    if (y > kStickDeadZone && three && row_open(g, kRowUp)) {
        choose(kRowUp);
    } else if (x < -kStickDeadZone && row_open(g, kRowLeft)) {
        choose(kRowLeft);
    } else if (row_open(g, kRowRight) &&
               (x > kStickDeadZone || (y < -kStickDeadZone && (old == kRowRight || g.u8(process + kChosen) == 0)))) {
        choose(kRowRight);
    }

    if (g.u8(process + kChosen) != 0) {
        if (g.u8(process + cm::kCursor) != old) call(rdram, ctx, sym::sound_play, cm::kSoundPanelMove);
        call(rdram, ctx, sym::battle::menu_stick_highlight, process);
    }

    if ((g.u16(pad + cm::kPadPressed) & cm::kButtonA) == 0 || g.u8(process + kChosen) == 0) return;
    call(rdram, ctx, sym::sound_play, cm::kSoundRowTaken);
    g.w16(process + cm::kFrames, 0);
    const uint32_t row = g.u8(process + cm::kCursor);
    if (row == kRowLeft && call(rdram, ctx, kOwnStateTest, process) == 1) {
        go(rdram, ctx, process, sym::battle::battle_command_pair_markers_open);
    } else if (row == kRowUp && !flag38_set(g, g.u32(process + cm::kRecord))) {
        go(rdram, ctx, process, sym::battle::battle_command_ring_markers_open);
    } else {
        go(rdram, ctx, process, sym::battle::func_80239A5C_110397C);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_reaction_prompt, 0x154),
    QV_FN(battle_reaction_menu_open, 0x538),
    QV_FN(battle_reaction_select, 0x1E8))
// clang-format on

}  // namespace game::battle
