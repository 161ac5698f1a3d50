// Combatant move chains: preset chains offered by the chain gauge, the three
// stored chains of each side (a five-move chain equal to a known chain earns
// its finisher), recording, the link bonus between two moves, and the chains
// shown by name and by symbol.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace move_chains_detail {
// combatant_record fields.
inline constexpr uint32_t kGauge = 0x06;          // s16
inline constexpr uint32_t kBodyParts = 0x2BC;     // four s16, negative = disabled
inline constexpr uint32_t kMoveRow = 0x2D4;       // word: the current move's row
inline constexpr uint32_t kActionState = 0x2D8;   // u8
inline constexpr uint32_t kCurrentMove = 0x2D9;   // u8
inline constexpr uint32_t kPosition = 0x375;      // u8
inline constexpr uint32_t kLastPosition = 0x376;  // u8
inline constexpr uint32_t kRecording = 0x377;     // u8
inline constexpr uint32_t kMoves = 0x378;         // six u8
inline constexpr uint32_t kFinisher = 0x37D;      // u8: the sixth position
inline constexpr uint32_t kMoveCursor = 0x380;    // word: the current position's move byte

// battle_move_table rows.
inline constexpr uint32_t kMoveRowSize = 28;
inline constexpr uint32_t kMoveBodyPart = 9;
inline constexpr uint32_t kMoveAttribute = 0x1A;

// Stored chains: count, five moves, finisher.
inline constexpr uint32_t kSlotSize = 7;
inline constexpr uint32_t kSlotFinisher = 6;
inline constexpr uint32_t kSideBSlots = 0x18;
inline constexpr uint32_t kKnownChains = 44;
inline constexpr uint32_t kKnownRowSize = 7;
inline constexpr uint32_t kChainMoves = 5;
inline constexpr uint32_t kFirstStored = 2;
inline constexpr uint32_t kMinLevel = 2;
inline constexpr uint32_t kMaxLevel = 5;
inline constexpr uint32_t kSymbolStringSize = 6;
inline constexpr uint32_t kSymbolTextSplit = 14;

inline uint32_t move_row(uint32_t move) { return sym::battle_move_table + kMoveRowSize * move; }

inline uint32_t side_slots(uint32_t record) {
    return record == sym::combatant_a ? sym::chain_slots : sym::chain_slots + kSideBSlots;
}
inline uint32_t stored_slot(uint32_t slots, uint32_t slot) { return slots + kSlotSize * slot; }

// Row `index` of the preset chains of `level` moves (2 to 5): rows of
// level + 2 bytes, each table's two rows starting at its own offset.
inline constexpr uint32_t kPresetTables[] = {0x00, 0x08, 0x14, 0x20};
inline uint32_t preset_row(uint32_t level, uint32_t index) {
    return sym::preset_chains + kPresetTables[level - kMinLevel] + (level + 2) * index;
}

// The chain level the gauge allows: 5 from 500 up, 0 below 200.
inline uint32_t gauge_level(int32_t gauge) {
    if (gauge >= 500) return 5;
    if (gauge >= 400) return 4;
    if (gauge >= 300) return 3;
    if (gauge >= 200) return 2;
    return 0;
}

inline void set_move_row(const Guest& g, uint32_t record, uint32_t move) { g.w32(record + kMoveRow, move_row(move)); }
}  // namespace move_chains_detail

// () -> the u16 +0x9C of the first attribute record.
void player_attr_u16_9c_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u16(sym::player_attributes + 0x9C));
}

// (record, chain index) -> 1 when the chain may start: the first disabled body
// part is used by none of its moves and, for a stored chain, the gauge covers
// 100 per move. A preset chain needs a gauge level of 2 to 5.
void chain_can_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_chains_detail;
    Guest g(rdram, ctx);
    const uint32_t record = g.a0();
    const uint32_t index = g.a1() & 0xFF;
    const int32_t gauge = g.s16(record + kGauge);
    const bool stored = index >= kFirstStored;

    uint32_t moves = 0;
    uint32_t count = 0;
    if (stored) {
        const uint32_t slot = stored_slot(side_slots(record), index - kFirstStored);
        count = g.u8(slot);
        moves = slot + 1;
    } else {
        const int32_t level = gauge / 100;
        if (level < static_cast<int32_t>(kMinLevel) || level > static_cast<int32_t>(kMaxLevel)) return g.ret(0);
        count = static_cast<uint32_t>(level);
        moves = preset_row(count, index) + 1;
    }

    for (uint32_t part = 0; part < 4; part++) {
        if (g.s16(record + kBodyParts + 2 * part) >= 0) continue;
        for (uint32_t i = 0; i < count; i++) {
            if (g.u8(move_row(g.u8(moves + i)) + kMoveBodyPart) == part) return g.ret(0);
        }
        break;
    }
    if (stored) return g.ret(gauge >= static_cast<int32_t>(100 * count));
    g.ret(1);
}

// (record, last position, stored slot) -> the finisher of the known chain
// equal to the slot's five moves, 0 when none or the chain is shorter.
void chain_identify(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_chains_detail;
    Guest g(rdram, ctx);
    const uint32_t record = g.a0();
    const uint32_t last = g.a1() & 0xFF;
    const uint32_t slot = stored_slot(side_slots(record), g.a2() & 0xFF);
    if (last < kChainMoves - 1) return g.ret(0);
    for (uint32_t row = 0; row < kKnownChains; row++) {
        const uint32_t known = sym::known_chains + kKnownRowSize * row;
        bool equal = true;
        for (uint32_t i = 1; i <= kChainMoves && equal; i++) equal = g.u8(known + i) == g.u8(slot + i);
        if (equal) return g.ret(g.u8(known));
    }
    g.ret(0);
}

// (record, chain index, record flag) -> 1. Starts recording the moves the
// fighter performs, or lays out a stored or preset chain to play.
void chain_begin(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_chains_detail;
    Guest g(rdram, ctx);
    const uint32_t record = g.a0();
    const uint32_t index = g.a1() & 0xFF;
    const uint32_t flag = g.a2() & 0xFF;
    const int32_t gauge = g.s16(record + kGauge);
    g.w8(record + kPosition, 0);

    if (flag != 0) {
        g.w8(record + kRecording, flag);
        const uint32_t level = gauge_level(gauge);
        g.w8(record + kLastPosition, level == 0 ? 0 : level - 1);
        g.w32(record + kMoveCursor, record + kMoves);
        const uint32_t move = g.u8(record + kCurrentMove);
        g.w8(record + kMoves, move);
        set_move_row(g, record, move);
        return g.ret(1);
    }

    g.w8(record + kRecording, 0);
    if (index >= kFirstStored) {
        const uint32_t slot = stored_slot(side_slots(record), index - kFirstStored);
        const uint32_t count = g.u8(slot);
        g.w32(record + kMoveCursor, slot + 1);
        g.w8(record + kLastPosition, count - 1);
        for (uint32_t i = 0; i < count; i++) g.w8(record + kMoves + i, g.u8(slot + 1 + i));
        const uint32_t finisher =
            call(rdram, ctx, sym::chain_identify, record, g.u8(record + kLastPosition), index - kFirstStored);
        if (finisher != 0) {
            g.w8(slot + kSlotFinisher, finisher);
            g.w8(record + kFinisher, finisher);
            g.w8(record + kLastPosition, g.u8(record + kLastPosition) + 1);
        }
    } else {
        const uint32_t level = gauge_level(gauge);
        if (level != 0) {
            const uint32_t row = preset_row(level, index);
            g.w8(record + kLastPosition, level - 1);
            g.w32(record + kMoveCursor, row + 1);
            for (uint32_t i = 0; i < level; i++) g.w8(record + kMoves + i, g.u8(row + 1 + i));
        }
    }
    const uint32_t move = g.u8(g.u32(record + kMoveCursor));
    g.w8(record + kCurrentMove, move);
    set_move_row(g, record, move);
    g.ret(1);
}

// (record) The next position: recorded from the current move, or played.
void chain_advance(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_chains_detail;
    Guest g(rdram, ctx);
    const uint32_t record = g.a0();
    g.w8(record + kPosition, g.u8(record + kPosition) + 1);
    const uint32_t cursor = g.u32(record + kMoveCursor) + 1;
    g.w32(record + kMoveCursor, cursor);
    if (g.u8(record + kRecording) != 0) {
        g.w8(cursor, g.u8(record + kCurrentMove));
    } else {
        g.w8(record + kCurrentMove, g.u8(cursor));
    }
    set_move_row(g, record, g.u8(record + kCurrentMove));
}

// (record) The running chain ends at the current position.
void chain_end_here(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_chains_detail;
    Guest g(rdram, ctx);
    const uint32_t record = g.a0();
    g.w8(record + kLastPosition, g.u8(record + kPosition));
}

// (move) -> the symbol text of the move's group.
void move_symbol_text(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_chains_detail;
    Guest g(rdram, ctx);
    g.ret((g.a0() & 0xFF) >= kSymbolTextSplit ? sym::move_symbol_text_high : sym::move_symbol_text_low);
}

// (stored slot, record) The slot's chain as a string of move symbols.
void chain_slot_symbols_build(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_chains_detail;
    Guest g(rdram, ctx);
    const uint32_t index = g.a0() & 0xFF;
    const uint32_t record = g.a1();
    const uint32_t slot = stored_slot(side_slots(record), index);
    const uint32_t out = sym::chain_symbol_strings + kSymbolStringSize * index;
    const uint32_t count = g.u8(slot);
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t text = call(rdram, ctx, sym::move_symbol_text, g.u8(slot + 1 + i));
        g.w8(out + i, g.u8(text));
    }
    g.w8(out + count, 0);
}

// (level, chain index, position) -> the name text of that move of side A's
// chain, 0 outside the chain.
void chain_move_name(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_chains_detail;
    Guest g(rdram, ctx);
    const uint32_t level = g.a0() & 0xFF;
    const uint32_t index = g.a1() & 0xFF;
    const uint32_t position = g.a2() & 0xFF;
    if (level < kMinLevel || level > kMaxLevel || position >= level) return g.ret(0);
    uint32_t move = 0;
    if (index >= kFirstStored) {
        const uint32_t slot = stored_slot(sym::chain_slots, index - kFirstStored);
        if (position >= g.u8(slot)) return g.ret(0);
        move = g.u8(slot + 1 + position);
    } else {
        move = g.u8(preset_row(level, index) + 1 + position);
    }
    g.ret(g.u32(sym::move_name_table + 4 * move));
}

// (record) -> the bonus of the link into the current position: 5 for an
// equal move attribute, 5 more for an equal body part.
void chain_link_bonus(uint8_t* rdram, MipsContext* ctx) {
    using namespace move_chains_detail;
    Guest g(rdram, ctx);
    const uint32_t record = g.a0();
    const uint32_t state = g.u8(record + kActionState);
    const uint32_t n = g.u8(record + kPosition);
    if ((state != 9 && state != 10) || n == 0) return g.ret(0);
    const uint32_t a = move_row(g.u8(record + kMoves + n - 1));
    const uint32_t b = move_row(g.u8(record + kMoves + n));
    uint32_t bonus = 0;
    if (g.u8(a + kMoveAttribute) == g.u8(b + kMoveAttribute)) bonus += 5;
    if (g.u8(a + kMoveBodyPart) == g.u8(b + kMoveBodyPart)) bonus += 5;
    g.ret(bonus);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(player_attr_u16_9c_get, 0x10),
    QV_FN(chain_can_start, 0x320),
    QV_FN(chain_identify, 0xF4),
    QV_FN(chain_begin, 0x398),
    QV_FN(chain_advance, 0x98),
    QV_FN(chain_end_here, 0xC),
    QV_FN(move_symbol_text, 0x2C),
    QV_FN(chain_slot_symbols_build, 0xFC),
    QV_FN(chain_move_name, 0x190),
    QV_FN(chain_link_bonus, 0xA8))
// clang-format on

}  // namespace game::main
