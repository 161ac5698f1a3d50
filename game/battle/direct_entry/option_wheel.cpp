// The direct command entry's option wheel: four texts around a centre, one
// per C button, walked through in levels (the top, the limb, two technique
// levels, or the sequences) until a technique or a sequence is fixed. Each
// level change fades the texts through a ten-frame transition, at whose end
// a choice that is not available is refused back to the top with the
// refused-input marker. B walks back a level and withdraws the command on
// the top level; the fourth top option opens the window screen, and against
// a marked opponent two top options open the technique list.
#include <cstdint>

#include "battle/command_menu/command_menu.h"
#include "battle/direct_entry/direct_entry.h"
#include "boot/process/display_object.h"
#include "boot/process/process.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_addon.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {

namespace option_wheel_detail {

namespace cm = ::game::battle::command_menu;
namespace de = ::game::battle::direct_entry;
namespace sc = ::game::battle::direct_entry::screen;
namespace rec = ::game::combatant;
namespace obj = ::game::boot::display_object;
namespace proc = ::game::boot::process_record;

inline constexpr uint32_t S = de::kScreen;
inline constexpr uint32_t kDirectEntryFlag = sym::game_state + 0x1A;

// Layouts: side B commands in the lower right, side A in the upper left
// (the wheel moves lower right on a screen without a panel).
struct Layout {
    int32_t panel_x, panel_y, centre_x, centre_y;
    uint32_t frame, colour, colour2;
};
inline constexpr Layout kLayoutB = {261, 163, 261 - 75, 170, 1, 13, 32};
inline constexpr Layout kLayoutA = {26, 52, 26 + 100, 71, 0, 3, 4};
inline constexpr int32_t kNoPanelCentreX = 200, kNoPanelCentreY = 195;

// The panel sprite.
inline constexpr uint32_t kPanelFlags = 0x66, kPanelWidth = 32, kPanelHeight = 24;

// The wheel arrows: sprite frame and offset from the centre of up, right,
// down and left.
struct Arrow {
    uint32_t frame;
    int32_t dx, dy;
};
inline constexpr Arrow kArrows[de::kOptions] = {{0, -8, -18}, {2, 2, -8}, {1, -8, 2}, {3, -18, -8}};
inline constexpr uint32_t kArrowFlags = 6, kArrowSize = 16;

// Brightness: full, the dimming of unavailable options, and the transition.
inline constexpr uint32_t kFull = de::kTextsFull;
inline constexpr int32_t kDimDrop = 150;
inline constexpr int32_t kFadeStart = 240, kTransitionStep = 24, kPlainFrom = 121;

// Option texts are centred on their place when x is raised by 1000.
inline constexpr int32_t kCentred = cm::kTextCentredX;

// The top level's options: the sequences, the window screen.
inline constexpr uint32_t kOptionSequences = 3, kOptionWindow = 4;
inline constexpr uint32_t kOptionListB = 2, kOptionListC = 3;
inline constexpr uint32_t kOptionExtra = 5;

// The limb level: options 2 and 4 test parts 2 and 3 (4 and 5 after the
// second top option); options 1 and 3 are never usable.
inline constexpr uint32_t kLimbPartRight = 2, kLimbPartLeft = 3, kLimbPartShift = 2;

// Sequences are numbered from the option index: (i + 2) mod 5.
inline constexpr uint32_t kSequenceShift = 2, kSequences = 5;
inline constexpr uint32_t kActionSequence = 10;

// Gauge shown after a withdrawn command.
inline constexpr uint32_t kCancelGauge = 20;

// The window screen: main-segment routine 6, then back to the menu handler.
inline constexpr uint32_t kWindowRoutine = 6;
inline constexpr uint32_t kTextSlots = 4;

// A move's battle_move_table row.
inline constexpr uint32_t kMoveRowSize = 28;
inline constexpr uint32_t kMoveKnown = 1;

void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

uint32_t own(const Guest& g, uint32_t process) { return g.u32(process + cm::kRecord); }
uint32_t level(const Guest& g) { return g.u8(S + sc::level); }

// The move of the technique path: top choice, limb pair, technique group and
// the technique level's option index.
uint32_t wheel_move(uint8_t* rdram, MipsContext* ctx, uint32_t index) {
    Guest g(rdram, ctx);
    const int32_t limb = (static_cast<int32_t>(g.u8(S + sc::choices + 1)) - 1) / 2;
    return call(rdram, ctx, sym::battle_addon::addon_menu_position_to_move, g.u8(S + sc::choices + 0),
                static_cast<uint32_t>(limb), g.u8(S + sc::choices + 2), index) &
           0xFF;
}

void clear_texts(uint8_t* rdram, MipsContext* ctx) { call(rdram, ctx, sym::text_slots_clear, kTextSlots); }

}  // namespace option_wheel_detail

// Fills the screen's places, panel colours and frame, and clears both
// entered keys.
void battle_direct_layout(uint8_t* rdram, MipsContext* ctx) {
    using namespace option_wheel_detail;
    Guest g(rdram, ctx);
    const bool side_b = g.u8(sym::battle_acting_side) != 0;
    const Layout& l = side_b ? kLayoutB : kLayoutA;
    int32_t cx = l.centre_x, cy = l.centre_y;
    if (!side_b && g.u8(kDirectEntryFlag) != 0) {
        cx = kNoPanelCentreX;
        cy = kNoPanelCentreY;
    }
    g.w16(S + sc::panel_x, static_cast<uint32_t>(l.panel_x));
    g.w16(S + sc::panel_y, static_cast<uint32_t>(l.panel_y));
    g.w16(S + sc::centre_x, static_cast<uint32_t>(cx));
    g.w16(S + sc::centre_y, static_cast<uint32_t>(cy));
    g.w8(S + sc::frame, l.frame);
    g.w8(S + sc::colour, l.colour);
    g.w8(S + sc::colour2, l.colour2);
    g.w8(S + sc::first_key, de::kNoKey);
    g.w8(S + sc::second_key, de::kNoKey);
}

// (process, option index) Whether the limb of a limb-level option is intact.
void battle_direct_limb_usable(uint8_t* rdram, MipsContext* ctx) {
    using namespace option_wheel_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), index = g.a1() & 0xFF;
    uint32_t part;
    if (index == 1) {
        part = kLimbPartRight;
    } else if (index == 3) {
        part = kLimbPartLeft;
    } else {
        g.ret(0);
        return;
    }
    if (g.u8(S + sc::choices + 0) == 1) part += kLimbPartShift;
    g.ret(call(rdram, ctx, sym::battle::combatant_part_intact, own(g, process), part) != 0 ? 1 : 0);
}

// (process, option index) Non-zero when the option's sequence can be used.
void battle_direct_sequence_usable(uint8_t* rdram, MipsContext* ctx) {
    using namespace option_wheel_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), index = g.a1() & 0xFF;
    g.ret(call(rdram, ctx, sym::chain_can_start, own(g, process), (index + kSequenceShift) % kSequences));
}

// (process, option index) Whether the technique-level option names a move
// the fighter knows.
void battle_direct_technique_known(uint8_t* rdram, MipsContext* ctx) {
    using namespace option_wheel_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), index = g.a1() & 0xFF;
    const uint32_t move = wheel_move(rdram, ctx, index);
    g.ret(g.u8(own(g, process) + rec::kMoveSlots + rec::kMoveSlotSize * move) == kMoveKnown ? 1 : 0);
}

// (process) Whether the stored technique-level choice names a known move.
void battle_direct_choice_known(uint8_t* rdram, MipsContext* ctx) {
    using namespace option_wheel_detail;
    Guest g(rdram, ctx);
    g.ret(call(rdram, ctx, sym::battle::battle_direct_technique_known, g.a0(), g.u8(S + sc::choices + 3)));
}

// (process) The four arrows around the wheel's centre.
void battle_direct_wheel_arrows_create(uint8_t* rdram, MipsContext* ctx) {
    using namespace option_wheel_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int32_t x = g.s16(S + sc::centre_x), y = g.s16(S + sc::centre_y);
    uint32_t first = 0;
    for (const Arrow& a : kArrows) {
        const uint32_t o = de::create_sprite(
            rdram, ctx, process, {kArrowFlags, x + a.dx, y + a.dy, kArrowSize, kArrowSize, de::kImageArrow, a.frame});
        if (first == 0) first = o;
    }
    g.w32(S + sc::arrows, first);
}

// The panel's pulse between its two colours (a screen without a panel has
// nothing to pulse).
void battle_direct_panel_pulse(uint8_t* rdram, MipsContext* ctx) {
    using namespace option_wheel_detail;
    Guest g(rdram, ctx);
    const uint32_t panel = g.u32(S + sc::panel);
    if (panel == 0) return;
    GuestCall c(rdram, ctx);
    c.a(0, panel).a(1, 256).a(2, de::kPulseChannel).a(3, g.u8(S + sc::colour2));
    c.stack(4, g.u8(S + sc::colour)).stack(5, de::kKeepColour).stack(6, de::kKeepColour);
    c.call(sym::object_pulse_palette_colors);
}

// (process) -> the option of the C buttons newly pressed, 0 for none; the
// later of C-up, C-right, C-down and C-left wins, and on the sequence level
// C-left with Z held gives option 5.
void battle_direct_wheel_read_choice(uint8_t* rdram, MipsContext* ctx) {
    using namespace option_wheel_detail;
    Guest g(rdram, ctx);
    const uint32_t pad = g.u32(g.a0() + cm::kPad);
    const uint32_t pressed = g.u16(pad + cm::kPadPressed), held = g.u16(pad + de::kPadHeld);
    uint32_t choice = 0;
    if ((pressed & cm::kButtonCUp) != 0) choice = 1;
    if ((pressed & cm::kButtonCRight) != 0) choice = 2;
    if ((pressed & cm::kButtonCDown) != 0) choice = 3;
    if ((pressed & cm::kButtonCLeft) != 0) choice = 4;
    if (level(g) == de::kLevelSequence && (pressed & cm::kButtonCLeft) != 0 && (held & de::kButtonZ) != 0) {
        choice = kOptionExtra;
    }
    g.ret(choice);
}

// (level) The option texts of a level, with the top level's variants.
void battle_direct_wheel_load_texts(uint8_t* rdram, MipsContext* ctx) {
    using namespace option_wheel_detail;
    Guest g(rdram, ctx);
    const uint32_t l = g.a0() & 0xFF;
    const uint32_t row = sym::battle::battle_direct_option_texts + 4 * de::kOptions * l;
    for (uint32_t i = 0; i < de::kOptions; i++) g.w32(S + sc::texts + 4 * i, g.u32(row + 4 * i));
    if (l == de::kLevelTop) {
        const uint32_t process = g.u32(sym::battle::battle_menu_active);
        g.w32(S + sc::texts + 8, call(rdram, ctx, sym::battle::menu_tier_at_200, process) != 0
                                     ? sym::battle::battle_direct_text_tier_high
                                     : sym::battle::battle_direct_text_tier_low);
        if (call(rdram, ctx, sym::battle::menu_other_state_test, process) != 0) {
            g.w32(S + sc::texts + 0, sym::battle::battle_direct_text_marked_first);
            g.w32(S + sc::texts + 4, sym::battle::battle_direct_text_marked_second);
            g.w32(S + sc::texts + 8, sym::battle::battle_direct_text_marked_third);
        }
        if (g.u8(kDirectEntryFlag) != 0) {
            const uint32_t open = call(rdram, ctx, sym::battle::menu_pair_open_mask, process);
            if ((open & cm::kOpenRight) == 0) {
                for (uint32_t i = 0; i < 3; i++) g.w32(S + sc::texts + 4 * i, sym::battle::battle_direct_text_blank);
            }
            g.w32(S + sc::texts + 12, (open & cm::kOpenLeft) != 0 ? sym::battle::battle_direct_text_window
                                                                  : sym::battle::battle_direct_text_window_closed);
        }
    }
    if (l == de::kLevelSequence) g.w32(S + sc::texts + 16, sym::battle::battle_direct_text_sequence_extra);
}

// (process, brightness) Composes the four option texts around the centre,
// unavailable options dimmed by 150.
void battle_direct_wheel_draw_texts(uint8_t* rdram, MipsContext* ctx) {
    using namespace option_wheel_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), bright = g.a1() & 0xFF;
    const uint32_t dim = static_cast<int32_t>(bright) - kDimDrop < 0 ? 0 : bright - kDimDrop;
    const int32_t x = g.s16(S + sc::centre_x), y = g.s16(S + sc::centre_y);
    for (uint32_t i = 0; i < de::kOptions; i++) {
        uint32_t test = 0;
        switch (level(g)) {
            case de::kLevelTechnique: test = sym::battle::battle_direct_technique_known; break;
            case de::kLevelSequence: test = sym::battle::battle_direct_sequence_usable; break;
            case de::kLevelLimb: test = sym::battle::battle_direct_limb_usable; break;
            default: break;
        }
        const bool usable = test == 0 || call(rdram, ctx, test, process, i) != 0;
        GuestCall c(rdram, ctx);
        c.a(0, i).a(1, static_cast<uint32_t>(x + g.s8(sym::battle::battle_direct_option_x + i) + kCentred));
        c.a(2, static_cast<uint32_t>(y + g.s8(sym::battle::battle_direct_option_y + i)));
        c.a(3, sym::battle::battle_direct_option_format);
        c.stack(4, usable ? bright : dim).stack(5, g.u32(S + sc::texts + 4 * i));
        c.call(sym::text_slot_compose);
    }
}

// (option) -> the level the option leads to.
void battle_direct_wheel_next_level(uint8_t* rdram, MipsContext* ctx) {
    using namespace option_wheel_detail;
    Guest g(rdram, ctx);
    const uint32_t option = g.a0() & 0xFF, l = level(g);
    if (l == de::kLevelTop && option == kOptionSequences) {
        g.ret(de::kLevelSequence);
    } else if (l == de::kLevelTechnique || l == de::kLevelSequence) {
        g.ret(de::kLevelExecute);
    } else {
        g.ret((l + 1) & 0xFF);
    }
}

// -> the level B leads back to (the sequences go back to the top).
void battle_direct_wheel_previous_level(uint8_t* rdram, MipsContext* ctx) {
    using namespace option_wheel_detail;
    Guest g(rdram, ctx);
    const uint32_t l = level(g);
    g.ret(l == de::kLevelSequence ? de::kLevelTop : (l - 1) & 0xFF);
}

// (option 1-5) Whether the option has a text (its first byte not 0).
void battle_direct_wheel_option_present(uint8_t* rdram, MipsContext* ctx) {
    using namespace option_wheel_detail;
    Guest g(rdram, ctx);
    const uint32_t option = g.a0() & 0xFF;
    if (option < 1 || option > kOptionExtra) {
        g.ret(0);
        return;
    }
    const uint32_t text = g.u32(S + sc::texts + 4 * (option - 1));
    g.ret(text != 0 && g.u8(text) != 0 ? 1 : 0);
}

// (option) Keeps the option chosen on the current level.
void battle_direct_wheel_store_choice(uint8_t* rdram, MipsContext* ctx) {
    using namespace option_wheel_detail;
    Guest g(rdram, ctx);
    const uint32_t l = level(g);
    if (l >= de::kLevelExecute) return;
    g.w8(S + sc::choices + l, (g.a0() - 1) & 0xFF);
}

// The panel in its first colour.
void battle_direct_panel_plain(uint8_t* rdram, MipsContext* ctx) {
    using namespace option_wheel_detail;
    Guest g(rdram, ctx);
    const uint32_t panel = g.u32(S + sc::panel);
    if (panel == 0) return;
    call(rdram, ctx, sym::object_set_palette_colors, panel, g.u8(S + sc::colour), 1);
}

// (process) Opens the direct entry: the layout, the facing flag, the panel
// (none on the panel-less screen), then the technique list for a fighter in
// rear mode or the wheel's top level.
void battle_direct_command_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace option_wheel_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::battle::battle_direct_layout);
    const uint32_t fighter = g.u32(g.u8(sym::battle_acting_side) != 0 ? rec::kOpponentFighterPtr : rec::kLivePtr);
    g.w8(process + cm::kFacing, call(rdram, ctx, sym::battle::battle_actor_faces_axis_strict, fighter));

    uint32_t panel = 0;
    if (g.u8(kDirectEntryFlag) == 0) {
        panel = de::create_sprite(rdram, ctx, process,
                                  {kPanelFlags, g.s16(S + sc::panel_x), g.s16(S + sc::panel_y), kPanelWidth,
                                   kPanelHeight, de::kImagePanel, g.u8(S + sc::frame)});
        if (panel != 0) call(rdram, ctx, sym::object_set_palette_colors, panel, g.u8(S + sc::colour2), 0);
    }
    g.w32(S + sc::panel, panel);

    if (call(rdram, ctx, sym::battle::menu_own_flag38_test, process) != 0) {
        call(rdram, ctx, sym::battle::battle_direct_list_open, process, sym::battle_core::command_list_c);
        go(rdram, ctx, process, sym::battle::battle_direct_list_frame);
        return;
    }
    de::wheel_top_show(rdram, ctx, process);
}

// (process) A frame of a level: a C button whose option has a text is taken
// (the top level's list and window options leave the wheel, any other leads
// through the transition to its next level); otherwise B goes back a level or
// withdraws the command.
void battle_direct_wheel_frame(uint8_t* rdram, MipsContext* ctx) {
    using namespace option_wheel_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t choice = call(rdram, ctx, sym::battle::battle_direct_wheel_read_choice, process);
    call(rdram, ctx, sym::battle::battle_direct_panel_pulse);
    call(rdram, ctx, sym::battle::battle_direct_wheel_draw_texts, process, kFull);
    call(rdram, ctx, sym::object_chain_set_visible, g.u32(process + proc::first_object), 1);

    if (choice != 0 && call(rdram, ctx, sym::battle::battle_direct_wheel_option_present, choice) != 0) {
        call(rdram, ctx, sym::sound_play, de::kSoundTaken);
        const bool top = level(g) == de::kLevelTop;
        if (top && (choice == kOptionListB || choice == kOptionListC) &&
            call(rdram, ctx, sym::battle::menu_other_state_test, process) != 0) {
            call(rdram, ctx, sym::object_destroy_chain, g.u32(S + sc::arrows));
            call(rdram, ctx, sym::battle::battle_direct_list_open, process,
                 choice == kOptionListC ? sym::battle_core::command_list_c : sym::battle_core::command_list_b);
            go(rdram, ctx, process, sym::battle::battle_direct_list_frame);
            return;
        }
        if (top && choice == kOptionWindow) {
            call(rdram, ctx, sym::object_chain_set_visible, g.u32(process + proc::first_object), 0);
            clear_texts(rdram, ctx);
            call(rdram, ctx, sym::battle::menu_files_ready_set, 0);
            call(rdram, ctx, sym::battle::menu_files_progress_reset);
            call(rdram, ctx, sym::battle::menu_dim_open);
            call(rdram, ctx, sym::window_close_then, process, sym::battle::battle_command_window_start, kWindowRoutine,
                 0);
            return;
        }
        call(rdram, ctx, sym::battle::battle_direct_wheel_store_choice, choice);
        g.w8(S + sc::next_level, call(rdram, ctx, sym::battle::battle_direct_wheel_next_level, choice));
        go(rdram, ctx, process, sym::battle::battle_direct_wheel_transition);
        return;
    }

    const uint32_t pad = g.u32(process + cm::kPad);
    if ((g.u16(pad + cm::kPadPressed) & cm::kButtonB) == 0) return;
    if (level(g) == de::kLevelTop) {
        go(rdram, ctx, process, sym::battle::battle_direct_wheel_cancel);
        return;
    }
    g.w8(S + sc::next_level, call(rdram, ctx, sym::battle::battle_direct_wheel_previous_level));
    go(rdram, ctx, process, sym::battle::battle_direct_wheel_transition);
}

// (process) The fade between levels, 240 down to 24 in steps of 24; at its
// end the choice is executed, refused back to the top, or its level shown.
void battle_direct_wheel_transition(uint8_t* rdram, MipsContext* ctx) {
    using namespace option_wheel_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t fade = sym::battle::battle_direct_fade_level;
    const int32_t v = g.s16(fade);
    call(rdram, ctx, v >= kPlainFrom ? sym::battle::battle_direct_panel_plain : sym::battle::battle_direct_panel_pulse);
    call(rdram, ctx, sym::battle::battle_direct_wheel_draw_texts, process, static_cast<uint32_t>(v) & 0xFF);
    if (v - kTransitionStep > 0) {
        g.w16(fade, static_cast<uint32_t>(v - kTransitionStep));
        return;
    }
    g.w16(fade, kFadeStart);
    clear_texts(rdram, ctx);

    const uint32_t next = g.u8(S + sc::next_level);
    bool refuse = false;
    if (next == de::kLevelExecute) {
        if (level(g) == de::kLevelSequence) {
            if (call(rdram, ctx, sym::battle::battle_direct_sequence_usable, process,
                     g.u8(S + sc::choices + de::kLevelSequence)) != 0) {
                go(rdram, ctx, process, sym::battle::battle_direct_wheel_execute_sequence);
                return;
            }
        } else if (call(rdram, ctx, sym::battle::battle_direct_choice_known, process) != 0) {
            go(rdram, ctx, process, sym::battle::battle_direct_wheel_execute_move);
            return;
        }
        refuse = true;
    } else if (next == 2) {
        refuse = call(rdram, ctx, sym::battle::battle_direct_limb_usable, process,
                      g.u8(S + sc::choices + de::kLevelLimb)) == 0;
    }
    if (refuse) {
        g.w8(S + sc::next_level, de::kLevelTop);
        call(rdram, ctx, sym::battle::battle_refused_mark_spawn);
    }
    const uint32_t l = g.u8(S + sc::next_level);
    call(rdram, ctx, sym::battle::battle_direct_wheel_load_texts, l);
    g.w8(S + sc::level, l);
    go(rdram, ctx, process, sym::battle::battle_direct_wheel_frame);
}

// (process) The fade-out after B on the top level: every object and the
// texts lose 25 of alpha a frame; at the end the command is withdrawn.
void battle_direct_wheel_cancel(uint8_t* rdram, MipsContext* ctx) {
    using namespace option_wheel_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t first = g.u32(process + proc::first_object);
    const int32_t a = first != 0 ? static_cast<int32_t>(g.u8(de::object_alpha_at(g, first))) - de::kFadeStep : 0;
    if (a > 0) {
        call(rdram, ctx, sym::battle::battle_direct_wheel_draw_texts, process, static_cast<uint32_t>(a));
        for (uint32_t o = first; o != 0; o = g.u32(o + obj::process_next)) {
            if (g.u32(o + obj::slot) != 0) g.w8(de::object_alpha_at(g, o), static_cast<uint32_t>(a));
        }
        return;
    }
    clear_texts(rdram, ctx);
    g.w16(own(g, process) + rec::kPendingPowerLoss, kCancelGauge);
    go(rdram, ctx, process, sym::battle::battle_command_end_cancelled);
}

// (process) The technique of the four-level path becomes the command.
void battle_direct_wheel_execute_move(uint8_t* rdram, MipsContext* ctx) {
    using namespace option_wheel_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), record = own(g, process);
    const uint32_t move = wheel_move(rdram, ctx, g.u8(S + sc::choices + de::kLevelTechnique));
    g.w32(record + rec::kMoveRow, sym::battle_move_table + kMoveRowSize * move);
    g.w8(record + rec::kMoveIndex, move);
    call(rdram, ctx, sym::battle_core::combatant_set_state_from_move, record);
    go(rdram, ctx, process, sym::battle::battle_command_close);
}

// (process) The sequence of the sequence level becomes the command.
void battle_direct_wheel_execute_sequence(uint8_t* rdram, MipsContext* ctx) {
    using namespace option_wheel_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), record = own(g, process);
    g.w8(record + rec::kActionState, kActionSequence);
    call(rdram, ctx, sym::chain_begin, record,
         (g.u8(S + sc::choices + de::kLevelSequence) + kSequenceShift) % kSequences, 0);
    go(rdram, ctx, process, sym::battle::battle_command_close);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_direct_layout, 0xDC),
    QV_FN(battle_direct_limb_usable, 0x88),
    QV_FN(battle_direct_sequence_usable, 0x40),
    QV_FN(battle_direct_technique_known, 0x88),
    QV_FN(battle_direct_choice_known, 0x30),
    QV_FN(battle_direct_wheel_arrows_create, 0x1BC),
    QV_FN(battle_direct_panel_pulse, 0x48),
    QV_FN(battle_direct_wheel_read_choice, 0x78),
    QV_FN(battle_direct_wheel_load_texts, 0x178),
    QV_FN(battle_direct_wheel_draw_texts, 0x1A0),
    QV_FN(battle_direct_wheel_next_level, 0x54),
    QV_FN(battle_direct_wheel_previous_level, 0x2C),
    QV_FN(battle_direct_wheel_option_present, 0x38),
    QV_FN(battle_direct_wheel_store_choice, 0x20),
    QV_FN(battle_direct_panel_plain, 0x34),
    QV_FN(battle_direct_command_start, 0x168),
    QV_FN(battle_direct_wheel_frame, 0x1F8),
    QV_FN(battle_direct_wheel_transition, 0x178),
    QV_FN(battle_direct_wheel_cancel, 0xBC),
    QV_FN(battle_direct_wheel_execute_move, 0x98),
    QV_FN(battle_direct_wheel_execute_sequence, 0x64))
// clang-format on

}  // namespace game::battle
