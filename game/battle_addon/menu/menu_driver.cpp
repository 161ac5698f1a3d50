// The menu driver: a child of a driven fighter that operates its linked
// action's menu process the way a player would, writing button presses into
// the fighter's input record with a fixed wait between presses, until the
// menu has the chosen action state and move under its cursor; every road ends
// with A (confirm) or B (cancel) and the driver ending itself.
#include <cstdint>

#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_addon.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_addon {

namespace menu_driver_detail {

// Driver work area.
inline constexpr uint32_t kParent = 0x0C;  // process: parent (the fighter)
inline constexpr uint32_t kMenu = 0x2C;
inline constexpr uint32_t kFighter = 0x30;
inline constexpr uint32_t kInput = 0x34;
inline constexpr uint32_t kOwn = 0x38;
inline constexpr uint32_t kTargetState = 0x3C;  // u16
inline constexpr uint32_t kTargetMove = 0x3E;   // u16
inline constexpr uint32_t kColumn = 0x40;       // u8
inline constexpr uint32_t kRow = 0x41;          // u8 (press count on the ring)
inline constexpr uint32_t kCounter = 0x42;      // u8
inline constexpr uint32_t kCleared = 0x43;      // u8
inline constexpr uint32_t kList = 0x44;         // word

// Fighter process: its input record.
inline constexpr uint32_t kFighterInput = 0x68;

// Input record.
inline constexpr uint32_t kPressed = 0x04;
inline constexpr uint32_t kStickX = 0x06, kStickY = 0x08;
inline constexpr uint32_t kRepeated = 0x0C;
inline constexpr uint32_t kButtonA = 0x8000, kButtonB = 0x4000;
inline constexpr uint32_t kUp = 0x0800, kDown = 0x0400, kLeft = 0x0200, kRight = 0x0100;
inline constexpr int kStick = 50;

// Menu process.
inline constexpr uint32_t kMenuHandler = 0x1C;
inline constexpr uint32_t kMenuPage = 0xA1;
inline constexpr uint32_t kMenuCursor = 0xA5;

// Record bits read here.
inline constexpr uint32_t kFlagRole18 = 0x00040000u;    // bit 18
inline constexpr uint32_t kFlagBits1920 = 0x00180000u;  // bits 19-20
inline constexpr uint32_t kByte33Bit7 = 0x80u;
inline constexpr uint32_t kFlags2Bit31 = 1u << 31;

// Command list entries.
inline constexpr uint32_t kListEntries = 0x04, kEntrySize = 8, kEntryRow = 0x04;
inline constexpr uint32_t kMoveRowSize = 28;
inline constexpr uint32_t kLinesPerPage = 5;
// The other two command lists follow the first in the battle core's data.
inline constexpr uint32_t kListFirst = sym::battle_core::battle_menu_choice_data;
inline constexpr uint32_t kListSecond = kListFirst + 0xA8;
inline constexpr uint32_t kListThird = kListFirst + 0x150;

inline constexpr uint32_t kItemSecondGrid = 20;

class Driver {
public:
    Driver(uint8_t* rdram, MipsContext* ctx)
        : g(rdram, ctx),
          rdram(rdram),
          ctx(ctx),
          self(g.a0()),
          own(g.u32(self + kOwn)),
          other(combatant::other_record(own)) {}

    Guest g;
    uint8_t* rdram;
    MipsContext* ctx;
    uint32_t self, own, other;

    uint32_t menu() const { return g.u32(self + kMenu); }
    uint32_t input() const { return g.u32(self + kInput); }
    uint32_t cursor() const { return g.u8(menu() + kMenuCursor); }
    uint32_t state() const { return g.u16(self + kTargetState); }
    uint32_t move() const { return g.u16(self + kTargetMove); }
    uint32_t flags(uint32_t record) const { return g.u32(record + combatant::kFlags); }
    bool flags2_bit31() const { return (g.u32(own + combatant::kFlags2) & kFlags2Bit31) != 0; }
    bool bits1920() const { return (flags(own) & kFlagBits1920) != 0; }

    // Counts a frame; true once the count reaches n.
    bool waited(uint32_t n) const {
        const uint32_t v = (g.u8(self + kCounter) + 1u) & 0xFFu;
        g.w8(self + kCounter, v);
        return v >= n;
    }
    void counter(uint32_t v) const { g.w8(self + kCounter, v); }
    void press(uint32_t buttons) const { g.w16(input() + kPressed, buttons); }
    void cursor_press(uint32_t buttons) const { g.w16(input() + kRepeated, buttons); }
    void go(uint32_t handler) const { call(rdram, ctx, sym::process_goto, self, handler); }
    bool on_first_page() const { return g.u32(menu() + kMenuHandler) == sym::battle::battle_command_top_select; }
};

inline int mod(int a, int n) { return ((a % n) + n) % n; }

}  // namespace menu_driver_detail

// (P) Clears the held and pressed buttons, the stick and the repeated-press
// buttons of the input record at P +0x34.
void addon_input_clear(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_driver_detail;
    Guest g(rdram, ctx);
    const uint32_t input = g.u32(g.a0() + kInput);
    for (uint32_t off = 0x02; off <= kRepeated; off += 2) g.w16(input + off, 0);
}

// (fighter) A menu driver child of the fighter with its input record, its
// record and the record's action state and move as targets; 0 when no process
// could be created.
void addon_menu_driver_spawn(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_driver_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t w =
        call(rdram, ctx, sym::process_create_child, fighter, sym::battle_addon::addon_menu_driver_descriptor);
    if (w != 0) {
        const uint32_t own = combatant::record_of(g, fighter);
        g.w32(w + kFighter, fighter);
        g.w32(w + kOwn, own);
        g.w32(w + kInput, g.u32(fighter + kFighterInput));
        g.w16(w + kTargetState, g.u8(own + combatant::kActionState));
        g.w16(w + kTargetMove, g.u8(own + combatant::kMoveIndex));
    }
    g.ret(w);
}

// First state, every frame: a fighter outside the starter's role goes on at
// once; a starter waits for the other side, then asks its kind action for the
// command and turns the answer into an action state or move; when the other
// side's role ends first the driver ends.
void func_80242ED4_110CC34(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_driver_detail;
    Driver d(rdram, ctx);
    const Guest& g = d.g;
    for (uint32_t off = kColumn; off <= kCleared; off++) g.w8(d.self + off, 0);
    if ((d.flags(d.own) & kFlagRole18) == 0) {
        d.go(sym::battle_addon::func_8024308C_110CDEC);
        return;
    }
    if ((d.flags(d.other) & combatant::kFlagLinkReady) != 0) {
        call(rdram, ctx, sym::battle::func_8022ABD8_10F4AF8, d.menu(), d.own);
        const uint32_t c = d.cursor();
        const bool b31 = d.flags2_bit31();
        const uint32_t state_at = d.own + combatant::kActionState;
        switch (c) {
            case 0: g.w8(state_at, b31 ? 18 : d.bits1920() ? 14 : 13); break;
            case 1: g.w8(state_at, b31 ? 16 : 15); break;
            case 2: g.w8(state_at, b31 ? 17 : 14); break;
            case 3:
            case 4:
                g.w32(d.own + combatant::kMoveRow,
                      sym::battle_move_table + kMoveRowSize * g.u8(d.own + combatant::kMoveIndex));
                break;
            default: g.w8(state_at, 13); break;
        }
        g.w8(d.menu() + kMenuCursor, 0);
        d.go(sym::battle_addon::func_8024308C_110CDEC);
        return;
    }
    if ((d.flags(d.other) & combatant::kFlagLinkCodeMask) == 0) d.go(sym::battle_addon::func_80243E2C_110DB8C);
}

// After 11 frames: takes the record's action state and move as targets and
// picks the road: items, directions, or a command list while the fighter
// faces the battle axis (cancel otherwise).
void func_8024308C_110CDEC(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_driver_detail;
    Driver d(rdram, ctx);
    const Guest& g = d.g;
    if (!d.waited(11)) return;
    d.counter(0);
    g.w16(d.self + kTargetState, g.u8(d.own + combatant::kActionState));
    g.w16(d.self + kTargetMove, g.u8(d.own + combatant::kMoveIndex));
    const uint32_t s = d.state();
    if (s == 11 || s == 12) {
        d.go(sym::battle_addon::addon_menu_item_open);
    } else if (s >= 13 && s <= 18) {
        d.go(sym::battle_addon::func_80243174_110CED4);
    } else if (call(rdram, ctx, sym::battle::battle_actor_faces_axis_strict, g.u32(d.self + kParent)) != 0) {
        d.go(sym::battle_addon::addon_menu_list_open);
    } else {
        d.go(sym::battle_addon::addon_menu_cancel);
    }
}

// Direction road: while the link holds, after 21 frames the stick is pushed
// the way of the target state; state 14 without the second flag's bit 31
// goes on to the ring, the others confirm.
void func_80243174_110CED4(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_driver_detail;
    Driver d(rdram, ctx);
    const Guest& g = d.g;
    if ((d.flags(d.own) & kFlagRole18) == 0 || (d.flags(d.other) & combatant::kFlagLinkReady) == 0) return;
    const uint32_t field = (d.flags(d.own) & combatant::kFlagEffectStanceMask) >> combatant::kFlagEffectStanceShift;
    if (g.u8(d.other + combatant::kActionState) == 11 || field == 1 || field == 4 ||
        (g.u8(d.own + combatant::kFlags + 3) & kByte33Bit7) != 0) {
        d.go(sym::battle_addon::func_80243E2C_110DB8C);
        return;
    }
    if (!d.waited(21)) return;
    d.counter(0);
    const uint32_t s = d.state();
    int x = -kStick, y = 0;
    if (s == 14 || s == 17) {
        if (!d.bits1920()) x = 0, y = kStick;
    } else if (s == 15 || s == 16) {
        x = kStick;
    }
    g.w16(d.input() + kStickX, static_cast<uint32_t>(x));
    g.w16(d.input() + kStickY, static_cast<uint32_t>(y));
    d.go(s == 14 && !d.flags2_bit31() ? sym::battle_addon::addon_menu_ring_start
                                      : sym::battle_addon::addon_menu_confirm);
}

void addon_menu_ring_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_driver_detail;
    Driver d(rdram, ctx);
    if (!d.waited(21)) return;
    d.counter(0);
    d.g.w8(d.self + kRow, 0);
    d.press(kButtonA);
    d.go(sym::battle_addon::addon_menu_ring_step);
}

// The ring: the cursor is turned toward the target the shorter way, at most
// six presses, then confirmed.
void addon_menu_ring_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_driver_detail;
    Driver d(rdram, ctx);
    const Guest& g = d.g;
    if (!d.waited(21)) return;
    d.counter(12);
    const uint32_t n = (g.u8(d.self + kRow) + 1u) & 0xFFu;
    g.w8(d.self + kRow, n);
    if (n >= 7) {
        d.go(sym::battle_addon::addon_menu_confirm);
        return;
    }
    const int target = static_cast<int>(d.move() & (d.bits1920() ? 1u : 7u));
    const int cur = static_cast<int>(d.cursor());
    if (target == cur) {
        d.counter(0);
        d.go(sym::battle_addon::addon_menu_confirm);
        return;
    }
    d.cursor_press(mod(target - cur + 8, 8) < 5 ? kLeft : kRight);
}

// Item road: left opens the items on the menu's first page.
void addon_menu_item_open(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_driver_detail;
    Driver d(rdram, ctx);
    if (!d.on_first_page()) return;
    if (!d.waited(21)) return;
    d.counter(0);
    d.cursor_press(kLeft);
    d.go(sym::battle_addon::addon_menu_item_page);
}

void addon_menu_item_page(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_driver_detail;
    Driver d(rdram, ctx);
    if (!d.waited(21)) return;
    d.counter(0);
    if (d.move() < kItemSecondGrid) {
        d.press(kButtonA);
        d.go(sym::battle_addon::addon_menu_item_grid_step);
    } else {
        d.cursor_press(kDown);
        d.go(sym::battle_addon::addon_menu_item_confirm);
    }
}

void addon_menu_item_confirm(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_driver_detail;
    Driver d(rdram, ctx);
    if (!d.waited(21)) return;
    d.counter(0);
    d.press(kButtonA);
    d.go(sym::battle_addon::addon_menu_item_grid_step);
}

// (item, column address, row address) The item's place in its grid.
void addon_item_grid_position(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t item = g.a0() & 0xFFFFu;
    uint32_t col = 0, row = 0;
    if (item >= 1 && item <= 15) {
        col = (item - 1) % 4, row = (item - 1) / 4;
    } else if (item >= 16 && item <= 19) {
        col = item - 16, row = 4;
    } else if (item >= 20 && item <= 29) {
        col = (item - 20) % 4, row = (item - 20) / 4;
    } else if (item >= 30 && item <= 32) {
        col = item - 30, row = 3;
    } else if (item == 33 || item == 34) {
        col = item - 31, row = 2;
    } else if (item >= 35 && item <= 37) {
        col = item - 35, row = 4;
    }
    g.w8(g.a1(), col);
    g.w8(g.a2(), row);
}

// The item grid: the driver counts the cursor itself and moves it the shorter
// way round, column first (4 columns), then row (5 rows).
void addon_menu_item_grid_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_driver_detail;
    Driver d(rdram, ctx);
    const Guest& g = d.g;
    if (!d.waited(31)) return;
    d.counter(20);
    uint32_t col = 0, row = 0;
    {
        GuestFrame f(ctx, 8);
        call(rdram, ctx, sym::battle_addon::addon_item_grid_position, d.move(), f.addr(0), f.addr(1));
        col = g.u8(f.addr(0));
        row = g.u8(f.addr(1));
    }
    const int c = g.u8(d.self + kColumn), r = g.u8(d.self + kRow);
    if (static_cast<int>(col) == c) {
        if (static_cast<int>(row) == r) {
            d.counter(0);
            d.go(sym::battle_addon::addon_menu_confirm);
        } else if (mod(static_cast<int>(row) - r + 5, 5) < 3) {
            d.cursor_press(kDown);
            g.w8(d.self + kRow, mod(r + 1, 5));
        } else {
            d.cursor_press(kUp);
            g.w8(d.self + kRow, mod(r + 4, 5));
        }
    } else if (mod(static_cast<int>(col) - c + 4, 4) < 3) {
        d.cursor_press(kRight);
        g.w8(d.self + kColumn, (c + 1) & 3);
    } else {
        d.cursor_press(kLeft);
        g.w8(d.self + kColumn, (c + 3) & 3);
    }
}

// Command-list road: right opens the command columns on the first page;
// elsewhere the driver waits.
void addon_menu_list_open(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_driver_detail;
    Driver d(rdram, ctx);
    if (!d.on_first_page()) {
        call(rdram, ctx, sym::battle::func_8022696C_10F088C);
        return;
    }
    if (!d.waited(21)) return;
    d.counter(0);
    d.cursor_press(kRight);
    d.go(sym::battle_addon::func_80243920_110D680);
}

// Picks the command list and column of the target state and moves the
// cursor to that column.
void func_80243920_110D680(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_driver_detail;
    Driver d(rdram, ctx);
    const Guest& g = d.g;
    if (!d.waited(21)) return;
    d.counter(0);
    uint32_t list = kListFirst, tc = 0;
    switch (d.state()) {
        case 1: list = kListSecond, tc = 1; break;
        case 2:
        case 8: list = kListThird, tc = 0; break;
        case 4:
        case 5:
        case 6:
        case 7: list = kListThird, tc = 1; break;
        case 9:
        case 10: list = kListFirst, tc = 2; break;
        default: break;
    }
    g.w32(d.self + kList, list);
    const uint32_t cur = d.cursor();
    if (cur == tc) {
        d.cursor_press(kRight);
        d.go(tc == 2 ? sym::battle_addon::addon_menu_column_step : sym::battle_addon::addon_menu_list_step);
    } else {
        d.cursor_press(cur < tc ? kDown : kUp);
    }
}

// (list, move, page address, line address) The move's page (1-based) and
// line in the command list: a move the list lacks is sought at the first
// entry, and a disabled entry gives way to the first enabled one.
void addon_menu_list_locate(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_driver_detail;
    Guest g(rdram, ctx);
    const uint32_t list = g.a0();
    const uint32_t key = sym::battle_move_table + kMoveRowSize * (g.a1() & 0xFFFFu);
    const uint32_t count = g.u8(list);
    const auto entry = [&](uint32_t i) { return list + kListEntries + kEntrySize * i; };
    uint32_t i = 0;
    for (uint32_t k = 0; k < count; k++) {
        if (g.u32(entry(k) + kEntryRow) == key) {
            i = k;
            break;
        }
    }
    if (g.u8(entry(i)) == 0) {
        i = count;
        for (uint32_t k = 0; k < count; k++) {
            if (g.u8(entry(k)) != 0) {
                i = k;
                break;
            }
        }
    }
    g.w8(g.a2(), i / kLinesPerPage + 1);
    g.w8(g.a3(), i % kLinesPerPage);
}

void addon_menu_list_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_driver_detail;
    Driver d(rdram, ctx);
    const Guest& g = d.g;
    if (!d.waited(21)) return;
    d.counter(0);
    uint32_t page = 0, line = 0;
    {
        GuestFrame f(ctx, 8);
        call(rdram, ctx, sym::battle_addon::addon_menu_list_locate, g.u32(d.self + kList), d.move(), f.addr(0),
             f.addr(1));
        page = g.u8(f.addr(0));
        line = g.u8(f.addr(1));
    }
    if (page != g.u8(d.menu() + kMenuPage)) {
        d.cursor_press(kRight);
        return;
    }
    const uint32_t cur = d.cursor();
    if (line == cur) {
        d.go(sym::battle_addon::addon_menu_confirm);
        return;
    }
    d.counter(10);
    d.cursor_press(cur < line ? kDown : kUp);
}

void addon_menu_column_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_driver_detail;
    Driver d(rdram, ctx);
    if (!d.waited(16)) return;
    d.counter(0);
    if (d.cursor() == 1)
        d.go(sym::battle_addon::addon_menu_column_enter);
    else
        d.cursor_press(kDown);
}

void addon_menu_column_enter(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_driver_detail;
    Driver d(rdram, ctx);
    if (!d.waited(11)) return;
    d.counter(0);
    d.cursor_press(kRight);
    d.go(sym::battle_addon::addon_menu_line_step);
}

void addon_menu_line_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_driver_detail;
    Driver d(rdram, ctx);
    if (!d.waited(21)) return;
    d.counter(0);
    const uint32_t cur = d.cursor(), target = d.move();
    if (cur == target) {
        d.go(sym::battle_addon::addon_menu_confirm);
        return;
    }
    d.counter(10);
    d.cursor_press(cur < target ? kDown : kUp);
}

void addon_menu_cancel(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_driver_detail;
    Driver d(rdram, ctx);
    if (!d.waited(21)) return;
    d.counter(0);
    d.press(kButtonB);
    d.go(sym::battle_addon::func_80243E2C_110DB8C);
}

void addon_menu_confirm(uint8_t* rdram, MipsContext* ctx) {
    using namespace menu_driver_detail;
    Driver d(rdram, ctx);
    if (!d.waited(11)) return;
    d.counter(0);
    d.press(kButtonA);
    d.go(sym::battle_addon::func_80243E2C_110DB8C);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_12,
    QV_FN(addon_input_clear, 0x28),
    QV_FN(addon_menu_driver_spawn, 0x7C),
    QV_FN(func_80242ED4_110CC34, 0x1B8),
    QV_FN(func_8024308C_110CDEC, 0xE8),
    QV_FN(func_80243174_110CED4, 0x184),
    QV_FN(addon_menu_ring_start, 0x54),
    QV_FN(addon_menu_ring_step, 0x108),
    QV_FN(addon_menu_item_open, 0x6C),
    QV_FN(addon_menu_item_page, 0x78),
    QV_FN(addon_menu_item_confirm, 0x50),
    QV_FN(addon_item_grid_position, 0x11C),
    QV_FN(addon_menu_item_grid_step, 0x200),
    QV_FN(addon_menu_list_open, 0x7C),
    QV_FN(func_80243920_110D680, 0x128),
    QV_FN(addon_menu_list_locate, 0x104),
    QV_FN(addon_menu_list_step, 0xF0),
    QV_FN(addon_menu_column_step, 0x68),
    QV_FN(addon_menu_column_enter, 0x50),
    QV_FN(addon_menu_line_step, 0x98),
    QV_FN(addon_menu_cancel, 0x50),
    QV_FN(addon_menu_confirm, 0x50))
// clang-format on

}  // namespace game::battle_addon
