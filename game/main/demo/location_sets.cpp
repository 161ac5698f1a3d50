// The location block of the player's attributes: the two location sets (a
// bit per row of the location table, behind two fixed entries), the home and
// start locations, the shortlist a run draws from, and small accessors of the
// block and of the attribute records.
#include <utility>

#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace location_sets_detail {
inline constexpr uint32_t P = sym::player_attributes;
inline constexpr uint32_t kSetValues = P + 0x13C;  // u8 per set
inline constexpr uint32_t kSet0 = P + 0x13E;       // 6 bytes of bits
inline constexpr uint32_t kSet1 = P + 0x144;       // 6 bytes of bits
inline constexpr uint32_t kSideBonus = P + 0x14A;  // s8 per side
inline constexpr uint32_t kHomeId = P + 0x14C;     // u16
inline constexpr uint32_t kStartId = P + 0x14E;    // u16
inline constexpr uint32_t kMode = P + 0x152;       // u8
inline constexpr uint32_t kFlag = P + 0x153;       // u8
inline constexpr uint32_t kShortlist = P + 0x154;  // u16 x 5
inline constexpr uint32_t kSelector = P + 0x15E;   // u8
inline constexpr uint32_t kRecordLevel = 0x49;     // u8 of an attribute record
inline constexpr uint32_t kRecordSize = 0x9E;
inline constexpr uint32_t kRowSize = 12, kRowWord = 4, kRowScene = 8;
inline constexpr uint32_t kSetBits = 48;
inline constexpr uint32_t kShortlistSize = 5;
inline constexpr uint32_t kModeByNumber = 2;
inline constexpr uint32_t kHomeEarly = 284, kHomeLater = 41;
// The fixed entries 0 and 1 before and from the save's area 3 on.
inline constexpr uint16_t kFixedEarly[2] = {284, 283}, kFixedLater[2] = {41, 43};
inline constexpr uint32_t kLaterArea = 3;
inline constexpr uint16_t kFixedShortlist[kShortlistSize] = {81, 82, 80, 83, 249};

inline uint32_t set_bits(uint32_t set) { return (set & 0xFF) == 0 ? kSet0 : kSet1; }
inline uint32_t row(uint32_t n) { return sym::location_table + kRowSize * n; }

// The row of the first id equal to `id` among rows 0 to last - 1, else `last`.
inline uint32_t row_of_id(const Guest& g, uint32_t id, uint32_t last) {
    uint32_t n = 0;
    while (n < last && g.u16(row(n)) != id) n++;
    return row(n);
}
}  // namespace location_sets_detail

// (set) The number of entries of a set: its two fixed entries, one per bit of
// bytes 0 to 4 and bit 0 of byte 5, and bit 1 of byte 5 while the location
// mode is 0.
void player_bitset_count(uint8_t* rdram, MipsContext* ctx) {
    using namespace location_sets_detail;
    Guest g(rdram, ctx);
    const uint32_t bits = set_bits(g.a0());
    uint32_t count = 0;
    for (uint32_t i = 0; i < 5; i++) {
        for (uint32_t b = 0; b < 8; b++) count += (g.u8(bits + i) >> b) & 1;
    }
    const uint32_t last = g.u8(bits + 5);
    count += last & 1;
    if ((last & 2) != 0 && g.u8(kMode) == 0) count++;
    g.ret((count + 2) & 0xFF);
}

// (set, entry) The location id of an entry of a set: entries 0 and 1 are the
// fixed ids by the area of the save chosen on the load screen, entry k from 2
// on the row of the set's (k - 2)-th bit. An entry past the set's bits gives
// the last fixed id.
void location_set_entry_id(uint8_t* rdram, MipsContext* ctx) {
    using namespace location_sets_detail;
    Guest g(rdram, ctx);
    const uint32_t set = g.a0() & 0xFF, entry = g.a1() & 0xFF;
    const uint32_t area = call(rdram, ctx, set == 0 ? sym::directory_a_cursor_area : sym::directory_b_cursor_area);
    const uint16_t* fixed = (area & 0xFF) < kLaterArea ? kFixedEarly : kFixedLater;
    if (entry < 2) {
        g.ret(fixed[entry]);
        return;
    }
    const uint32_t bits = set_bits(set);
    uint32_t seen = 0;
    for (uint32_t p = 0; p < kSetBits; p++) {
        if (((g.u8(bits + p / 8) >> (p % 8)) & 1) == 0) continue;
        if (++seen > entry - 2) {
            g.ret(g.u16(row(p)));
            return;
        }
    }
    g.ret(fixed[1]);
}

// (side, amount) Adds the signed amount to the side's bonus byte.
void side_bonus_add(uint8_t* rdram, MipsContext* ctx) {
    using namespace location_sets_detail;
    Guest g(rdram, ctx);
    const uint32_t at = kSideBonus + ((g.a0() & 0xFF) == 0 ? 0 : 1);
    g.w8(at, g.u8(at) + (g.a1() & 0xFF));
}

// (id) The word of the location's row; row 44's when no earlier row has the id.
void location_word_by_id(uint8_t* rdram, MipsContext* ctx) {
    using namespace location_sets_detail;
    Guest g(rdram, ctx);
    g.ret(g.u32(row_of_id(g, g.a0() & 0xFFFF, 44) + kRowWord));
}

// (record) The level byte of attribute record 0 or 1.
void attribute_record_level_get(uint8_t* rdram, MipsContext* ctx) {
    using namespace location_sets_detail;
    Guest g(rdram, ctx);
    g.ret(g.u8(P + ((g.a0() & 0xFF) == 0 ? 0 : kRecordSize) + kRecordLevel));
}

// (set) The set's value byte, at most 99.
void location_set_value_get(uint8_t* rdram, MipsContext* ctx) {
    using namespace location_sets_detail;
    Guest g(rdram, ctx);
    const uint32_t v = g.u8(kSetValues + ((g.a0() & 0xFF) == 0 ? 0 : 1));
    g.ret(v >= 100 ? 99 : v);
}

// (which, id) Stores the home (which 0) or the start location id.
void location_id_set(uint8_t* rdram, MipsContext* ctx) {
    using namespace location_sets_detail;
    Guest g(rdram, ctx);
    g.w16((g.a0() & 0xFF) == 0 ? kHomeId : kStartId, g.a1());
}

// (value) The location mode byte becomes value + 1.
void location_mode_set(uint8_t* rdram, MipsContext* ctx) {
    using namespace location_sets_detail;
    Guest g(rdram, ctx);
    g.w8(kMode, g.a0() + 1);
}

// (flag) The home location: the later one for a non-zero flag.
void home_location_set(uint8_t* rdram, MipsContext* ctx) {
    using namespace location_sets_detail;
    Guest g(rdram, ctx);
    g.w16(kHomeId, (g.a0() & 0xFF) != 0 ? kHomeLater : kHomeEarly);
}

// (value) Stores the location flag byte.
void location_flag_set(uint8_t* rdram, MipsContext* ctx) {
    using namespace location_sets_detail;
    Guest g(rdram, ctx);
    g.w8(kFlag, g.a0());
}

// () Five different locations of set 0 at random, in the set's order; the
// fixed five when the set has fewer than five beyond its fixed entries.
void location_shortlist_pick(uint8_t* rdram, MipsContext* ctx) {
    using namespace location_sets_detail;
    Guest g(rdram, ctx);
    const uint32_t n = (call(rdram, ctx, sym::player_bitset_count, 0u) - 2) & 0xFF;
    if (n < kShortlistSize) {
        for (uint32_t i = 0; i < kShortlistSize; i++) g.w16(kShortlist + 2 * i, kFixedShortlist[i]);
        return;
    }
    uint32_t drawn[kShortlistSize];
    for (uint32_t i = 0; i < kShortlistSize; i++) {
        bool taken;
        do {
            drawn[i] = (call(rdram, ctx, sym::random_below, n) + 2) & 0xFF;
            taken = false;
            for (uint32_t j = 0; j < i; j++) taken = taken || drawn[j] == drawn[i];
        } while (taken);
    }
    for (uint32_t i = 0; i < kShortlistSize; i++) {
        for (uint32_t j = i + 1; j < kShortlistSize; j++) {
            if (drawn[j] < drawn[i]) std::swap(drawn[i], drawn[j]);
        }
    }
    for (uint32_t i = 0; i < kShortlistSize; i++) {
        g.w16(kShortlist + 2 * i, call(rdram, ctx, sym::location_set_entry_id, 0u, drawn[i]));
    }
}

// () The start location: in mode 2 the set-0 entry the selector numbers (row
// 0's location when the set has no entry beyond its fixed two and one more),
// else the shortlist slot the selector names; a selector past the shortlist
// leaves the start location as it was.
void start_location_choose(uint8_t* rdram, MipsContext* ctx) {
    using namespace location_sets_detail;
    Guest g(rdram, ctx);
    const uint32_t selector = g.u8(kSelector);
    uint32_t id;
    if (g.u8(kMode) == kModeByNumber) {
        if ((call(rdram, ctx, sym::player_bitset_count, 0u) & 0xFF) < 3) {
            id = g.u16(row(0));
        } else {
            id = call(rdram, ctx, sym::location_set_entry_id, 0u, (selector + 2) & 0xFF);
        }
    } else {
        if (selector >= kShortlistSize) return;
        id = g.u16(kShortlist + 2 * selector);
    }
    g.w16(kStartId, id);
}

// () The scene index of the start location's row; row 41's when no earlier
// row has the id.
void start_location_scene(uint8_t* rdram, MipsContext* ctx) {
    using namespace location_sets_detail;
    Guest g(rdram, ctx);
    g.ret(g.u16(row_of_id(g, g.u16(kStartId), 41) + kRowScene));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(player_bitset_count, 0xF0),
    QV_FN(location_set_entry_id, 0x248),
    QV_FN(side_bonus_add, 0x3C),
    QV_FN(location_word_by_id, 0x64),
    QV_FN(attribute_record_level_get, 0x28),
    QV_FN(location_set_value_get, 0x38),
    QV_FN(location_id_set, 0x30),
    QV_FN(location_mode_set, 0x14),
    QV_FN(home_location_set, 0x30),
    QV_FN(location_flag_set, 0x10),
    QV_FN(location_shortlist_pick, 0x230),
    QV_FN(start_location_choose, 0x8C),
    QV_FN(start_location_scene, 0x28))
// clang-format on

}  // namespace game::main
