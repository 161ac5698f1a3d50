// Combatant move chains: which chains may start, laying out preset, stored
// and recorded chains, the finisher of a known chain, advancing, the link
// bonus, and the chains by name and symbol.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kA = sym::combatant_a;
constexpr uint32_t kB = sym::combatant_b;

uint32_t move_row(uint32_t m) { return sym::battle_move_table + 28 * m; }
uint32_t slot_of(uint32_t record, uint32_t slot) { return sym::chain_slots + (record == kA ? 0 : 0x18) + 7 * slot; }
// Row `index` of the preset chains of n moves.
uint32_t preset(uint32_t n, uint32_t index) {
    const uint32_t base[] = {0, 0, 0, 8, 0x14, 0x20};
    return sym::preset_chains + base[n] + (n + 2) * index;
}

class MoveChainsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        // Move m uses body part m % 4 and has attribute m / 10.
        for (uint32_t m = 0; m < 64; m++) {
            put8(move_row(m) + 9, m % 4);
            put8(move_row(m) + 0x1A, m / 10);
        }
        for (uint32_t n = 2; n <= 5; n++)
            for (uint32_t k = 0; k < 2; k++)
                for (uint32_t i = 0; i < n; i++) put8(preset(n, k) + 1 + i, 10 * n + 4 * k + i);
    }
    void put_slot(uint32_t record, uint32_t slot, const std::vector<uint8_t>& moves) {
        put8(slot_of(record, slot), moves.size());
        for (size_t i = 0; i < moves.size(); i++) put8(slot_of(record, slot) + 1 + i, moves[i]);
    }
    void set_gauge(uint32_t record, int16_t gauge) { put16(record + 6, gauge); }
    void disable(uint32_t record, std::initializer_list<uint32_t> parts) {
        for (uint32_t p = 0; p < 4; p++) put16(record + 0x2BC + 2 * p, 0);
        for (uint32_t p : parts) put16(record + 0x2BC + 2 * p, 0xFFFF);
    }
    std::vector<uint8_t> chain(uint32_t record, uint32_t n) const { return get_bytes(record + 0x378, n); }
};

TEST_F(MoveChainsTest, CanStartByGaugeAndTheFirstDisabledBodyPart) {
    put_slot(kA, 1, {2, 6, 10});  // body part 2 only
    put_slot(kB, 1, {1, 5, 9});   // body part 1 only
    struct Case {
        uint32_t record, index;
        int16_t gauge;
        std::initializer_list<uint32_t> disabled;
        uint32_t result;
    };
    const Case cases[] = {
        {kA, 3, 299, {}, 0},
        {kA, 3, 300, {}, 1},
        {kA, 3, 300, {0, 2}, 1},
        {kA, 3, 300, {2, 3}, 0},
        {kB, 3, 300, {1}, 0},
        {kB, 3, 300, {2}, 1},
        {kA, 0, 250, {}, 1},
        {kA, 1, 599, {}, 1},
        {kA, 0, 199, {}, 0},
        {kA, 0, 600, {}, 0},
        {kA, 0, -300, {}, 0},
        // Preset 3-move row 0 holds moves 30, 31, 32: body parts 2, 3, 0.
        {kA, 0, 300, {0}, 0},
        {kA, 0, 300, {1}, 1},
    };
    for (const Case& c : cases) {
        set_gauge(c.record, c.gauge);
        disable(c.record, c.disabled);
        EXPECT_EQ(call(sym::chain_can_start, {c.record, 0x100 | c.index}), c.result)
            << (c.record == kA ? "A" : "B") << " chain " << c.index << " gauge " << c.gauge;
    }
}

TEST_F(MoveChainsTest, BeginLaysOutAPresetChainByGauge) {
    struct Case {
        int16_t gauge;
        uint32_t moves;
    };
    for (const Case& c : {Case{250, 2}, Case{450, 4}, Case{500, 5}, Case{650, 5}}) {
        set_gauge(kA, c.gauge);
        put8(kA + 0x375, 3);
        EXPECT_EQ(call(sym::chain_begin, {kA, 1, 0}), 1u);
        EXPECT_EQ(get8(kA + 0x375), 0u);
        EXPECT_EQ(get8(kA + 0x376), c.moves - 1) << c.gauge;
        EXPECT_EQ(get8(kA + 0x377), 0u);
        EXPECT_EQ(get32(kA + 0x380), preset(c.moves, 1) + 1) << c.gauge;
        std::vector<uint8_t> want;
        for (uint32_t i = 0; i < c.moves; i++) want.push_back(10 * c.moves + 4 + i);
        EXPECT_EQ(chain(kA, c.moves), want) << c.gauge;
        EXPECT_EQ(get8(kA + 0x2D9), want[0]);
        EXPECT_EQ(get32(kA + 0x2D4), move_row(want[0]));
    }
}

TEST_F(MoveChainsTest, StoredFiveMoveChainEqualToAKnownChainEarnsItsFinisher) {
    for (uint32_t row = 0; row < 44; row++) {
        put8(sym::known_chains + 7 * row, 40 + row);
        for (uint32_t i = 1; i <= 5; i++) put8(sym::known_chains + 7 * row + i, row + i);
    }
    put_slot(kB, 2, {8, 9, 10, 11, 12});  // known row 7
    EXPECT_EQ(call(sym::chain_begin, {kB, 4, 0}), 1u);
    EXPECT_EQ(get8(slot_of(kB, 2) + 6), 47u);
    EXPECT_EQ(chain(kB, 6), (std::vector<uint8_t>{8, 9, 10, 11, 12, 47}));
    EXPECT_EQ(get8(kB + 0x376), 5u);
    EXPECT_EQ(get32(kB + 0x380), slot_of(kB, 2) + 1);
    EXPECT_EQ(get8(kB + 0x2D9), 8u);

    put_slot(kA, 0, {1, 2, 3, 4});
    put8(slot_of(kA, 0) + 5, 5);
    put8(slot_of(kA, 0) + 6, 0);
    put8(kA + 0x37C, 0xEE);
    call(sym::chain_begin, {kA, 2, 0});
    EXPECT_EQ(get8(kA + 0x376), 3u) << "a chain of four moves has no finisher";
    EXPECT_EQ(get8(slot_of(kA, 0) + 6), 0u);
    EXPECT_EQ(call(sym::chain_identify, {kA, 4, 0}), 40u) << "its five bytes equal known row 0";

    put_slot(kA, 1, {1, 2, 3, 4, 9});
    EXPECT_EQ(call(sym::chain_identify, {kA, 4, 1}), 0u);
}

TEST_F(MoveChainsTest, RecordingStoresThePerformedMovesAndPlayingReadsThem) {
    set_gauge(kA, 250);
    put8(kA + 0x2D9, 21);
    call(sym::chain_begin, {kA, 0, 1});
    EXPECT_EQ(get8(kA + 0x377), 1u);
    EXPECT_EQ(get8(kA + 0x376), 1u) << "a gauge of 250 records two positions";
    EXPECT_EQ(get32(kA + 0x380), kA + 0x378);
    EXPECT_EQ(get8(kA + 0x378), 21u);
    put8(kA + 0x2D9, 33);
    call(sym::chain_advance, {kA});
    EXPECT_EQ(get8(kA + 0x375), 1u);
    EXPECT_EQ(chain(kA, 2), (std::vector<uint8_t>{21, 33}));
    EXPECT_EQ(get32(kA + 0x2D4), move_row(33));
    call(sym::chain_end_here, {kA});
    EXPECT_EQ(get8(kA + 0x376), 1u);

    for (int16_t gauge : {100, 300, 499, 500}) {
        set_gauge(kB, gauge);
        call(sym::chain_begin, {kB, 3, 2});
        EXPECT_EQ(get8(kB + 0x376), gauge / 100 >= 2 ? gauge / 100 - 1 : 0) << gauge;
    }

    // Playing: the next move comes from the chain.
    set_gauge(kA, 300);
    call(sym::chain_begin, {kA, 0, 0});
    call(sym::chain_advance, {kA});
    EXPECT_EQ(get8(kA + 0x2D9), 31u);
    EXPECT_EQ(get32(kA + 0x2D4), move_row(31));
    EXPECT_EQ(get8(preset(3, 0) + 2), 31u) << "playing leaves the chain as it was";
    call(sym::chain_end_here, {kA});
    EXPECT_EQ(get8(kA + 0x376), 1u);
}

TEST_F(MoveChainsTest, LinkBonusComparesAttributeAndBodyPart) {
    struct Case {
        uint32_t state, position, prev, move, bonus;
    };
    const Case cases[] = {
        {9, 2, 12, 20, 5},   // same body part, other attribute
        {10, 2, 12, 14, 5},  // same attribute, other body part
        {9, 2, 12, 12, 10}, {9, 2, 12, 25, 0}, {9, 0, 12, 12, 0}, {8, 2, 12, 12, 0}, {11, 2, 12, 12, 0},
    };
    for (const Case& c : cases) {
        put8(kA + 0x2D8, c.state);
        put8(kA + 0x375, c.position);
        const uint32_t n = c.position == 0 ? 1 : c.position;
        put8(kA + 0x378 + n - 1, c.prev);
        put8(kA + 0x378 + n, c.move);
        EXPECT_EQ(call(sym::chain_link_bonus, {kA}), c.bonus) << c.state << "/" << c.position << "/" << c.move;
    }
}

TEST_F(MoveChainsTest, ChainsByNameAndSymbol) {
    for (uint32_t m = 0; m < 64; m++) put32(sym::move_name_table + 4 * m, 0x80300000 + m);
    put_slot(kA, 1, {3, 7, 11, 15, 19});
    put_slot(kB, 1, {60, 60, 60, 60, 60});
    struct Case {
        uint32_t level, index, position, name;
    };
    const Case cases[] = {
        {5, 3, 4, 0x80300000 + 19},
        {5, 3, 5, 0},
        {4, 3, 3, 0x80300000 + 15},
        {4, 3, 4, 0},
        {6, 3, 0, 0},
        {1, 0, 0, 0},
        {3, 0, 2, 0x80300000 + 32},
        {2, 1, 1, 0x80300000 + 25},
    };
    for (const Case& c : cases)
        EXPECT_EQ(call(sym::chain_move_name, {c.level, c.index, c.position}), c.name)
            << c.level << "/" << c.index << "/" << c.position;
    put8(slot_of(kA, 1), 2);
    EXPECT_EQ(call(sym::chain_move_name, {5, 3, 2}), 0u) << "beyond the stored chain's count";

    put8(sym::move_symbol_text_low, 'a');
    put8(sym::move_symbol_text_high, 'b');
    put_slot(kB, 2, {13, 14, 0});
    put32(sym::chain_symbol_strings + 12, 0xFFFFFFFF);
    call(sym::chain_slot_symbols_build, {2, kB});
    EXPECT_EQ(get_bytes(sym::chain_symbol_strings + 12, 4), (std::vector<uint8_t>{'a', 'b', 'a', 0}));
    EXPECT_EQ(call(sym::move_symbol_text, {0x10D}), sym::move_symbol_text_low);

    put16(sym::player_attributes + 0x9C, 0xBEEF);
    EXPECT_EQ(call(sym::player_attr_u16_9c_get), 0xBEEFu);
}

}  // namespace
