// The location sets, the start location and the small accessors of the
// location block and the attribute records.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <initializer_list>
#include <vector>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t P = sym::player_attributes;
constexpr uint32_t kSet0 = P + 0x13E, kSet1 = P + 0x144;
constexpr uint32_t kHome = P + 0x14C, kStart = P + 0x14E;
constexpr uint32_t kMode = P + 0x152, kShortlist = P + 0x154, kSelector = P + 0x15E;

// Row n of the location table: id 1000 + n, word 0x5000 + n, scene 500 + n.
uint32_t id_of(uint32_t row) { return 1000 + row; }
uint32_t row_at(uint32_t row) { return sym::location_table + 12 * row; }

class LocationSetTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (uint32_t n = 0; n < 48; n++) {
            put16(row_at(n), static_cast<uint16_t>(id_of(n)));
            put32(row_at(n) + 4, 0x5000 + n);
            put16(row_at(n) + 8, static_cast<uint16_t>(500 + n));
        }
        area_a_ = &fake(sym::directory_a_cursor_area).returns(0);
        area_b_ = &fake(sym::directory_b_cursor_area).returns(5);
        random_ = &fake(sym::random_below).does([this](uint8_t*, MipsContext* c) {
            c->r2 = draws_.empty() ? 0 : draws_.front();
            if (!draws_.empty()) draws_.pop_front();
        });
    }
    void set_bits(uint32_t set, std::initializer_list<uint32_t> bits) {
        for (uint32_t i = 0; i < 6; i++) put8(set + i, 0);
        for (uint32_t b : bits) put8(set + b / 8, get8(set + b / 8) | (1u << (b % 8)));
    }
    std::array<uint32_t, 5> shortlist() const {
        std::array<uint32_t, 5> s{};
        for (uint32_t i = 0; i < 5; i++) s[i] = get16(kShortlist + 2 * i);
        return s;
    }

    testkit::Fake* area_a_ = nullptr;
    testkit::Fake* area_b_ = nullptr;
    testkit::Fake* random_ = nullptr;
    std::deque<uint32_t> draws_;
};

TEST_F(LocationSetTest, CountHasTwoFixedEntriesAndBit41OnlyInModeZero) {
    struct Case {
        std::array<uint8_t, 6> bytes;
        uint8_t mode;
        uint32_t set_arg;
        uint32_t expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0}, 0, 0, 2},
        {{0, 0, 0, 0, 0, 0xFC}, 0, 0, 2},  // bits 42 to 47 are not counted
        {{0xFF, 0, 0x10, 0, 0x80, 0x03}, 0, 0, 14},
        {{0xFF, 0, 0x10, 0, 0x80, 0x03}, 1, 0, 13},
        {{0xFF, 0, 0x10, 0, 0x80, 0x03}, 0, 0x100, 14},  // low byte 0: set 0
    };
    for (const Case& c : cases) {
        for (uint32_t i = 0; i < 6; i++) put8(kSet0 + i, c.bytes[i]);
        set_bits(kSet1, {});
        put8(kMode, c.mode);
        EXPECT_EQ(call(sym::player_bitset_count, {c.set_arg}), c.expected) << int(c.mode) << " " << c.set_arg;
    }
    set_bits(kSet0, {});
    set_bits(kSet1, {1, 9});
    EXPECT_EQ(call(sym::player_bitset_count, {7}), 4u);
}

TEST_F(LocationSetTest, EntryIdsAreTheFixedPairThenTheSetBitsInOrder) {
    set_bits(kSet0, {3, 17});
    set_bits(kSet1, {41});
    put8(kMode, 1);  // the walk counts bit 41 whatever the mode
    struct Case {
        uint32_t set, entry, area, expected;
    };
    const Case cases[] =
        {
            {0, 0, 2, 284},
            {0, 1, 2, 283},
            {0, 0, 3, 41},
            {0, 1, 0x103, 43},
            {0, 2, 0, id_of(3)},
            {0, 3, 0, id_of(17)},
            {0, 0x103, 0, id_of(17)},
            {1, 2, 0, id_of(41)},
            {1, 0, 0, 41},  // set 1's fixed pair comes from the second directory (area 5)
            {0, 4, 0, 283},
            {0, 200, 9, 43},  // past the set's bits: the last fixed id
        };
    for (const Case& c : cases) {
        area_a_->returns(c.area);
        EXPECT_EQ(call(sym::location_set_entry_id, {c.set, c.entry}), c.expected) << c.set << " " << c.entry;
    }
    EXPECT_EQ(area_b_->count(), 2u);
}

TEST_F(LocationSetTest, SearchesByIdStopAtTheirLastRow) {
    struct Case {
        uint32_t id, word_row, scene_row;
    };
    const Case cases[] = {
        {id_of(0), 0, 0},    {id_of(40), 40, 40}, {id_of(42), 42, 41},  // beyond the scene search
        {id_of(45), 44, 41},                                            // beyond both
        {7, 44, 41},                                                    // absent
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call(sym::location_word_by_id, {0x10000 | c.id}), 0x5000 + c.word_row) << c.id;
        put16(kStart, static_cast<uint16_t>(c.id));
        EXPECT_EQ(call(sym::start_location_scene), 500 + c.scene_row) << c.id;
    }
}

TEST_F(LocationSetTest, SmallAccessorsJudgeTheirSelectorsByTheLowByte) {
    put8(P + 0x49, 7);
    put8(P + 0x9E + 0x49, 9);
    EXPECT_EQ(call(sym::attribute_record_level_get, {0}), 7u);
    EXPECT_EQ(call(sym::attribute_record_level_get, {1}), 9u);
    EXPECT_EQ(call(sym::attribute_record_level_get, {0x100}), 7u);

    for (uint32_t v : {0u, 98u, 99u, 100u, 255u}) {
        put8(P + 0x13C, static_cast<uint8_t>(v));
        put8(P + 0x13D, static_cast<uint8_t>(255 - v));
        EXPECT_EQ(call(sym::location_set_value_get, {0}), v < 100 ? v : 99) << v;
        EXPECT_EQ(call(sym::location_set_value_get, {2}), 255 - v < 100 ? 255 - v : 99) << v;
    }

    put8(P + 0x14A, 0x7F);
    put8(P + 0x14B, 0x02);
    call(sym::side_bonus_add, {0, 1});
    call(sym::side_bonus_add, {0x101, 0xFFFFFFFD});  // side B, minus 3
    EXPECT_EQ(get8(P + 0x14A), 0x80u);
    EXPECT_EQ(get8(P + 0x14B), 0xFFu);

    call(sym::location_id_set, {0x100, 0x12345});
    call(sym::location_id_set, {1, 77});
    EXPECT_EQ(get16(kHome), 0x2345u);
    EXPECT_EQ(get16(kStart), 77u);
    call(sym::home_location_set, {1});
    EXPECT_EQ(get16(kHome), 41u);
    call(sym::home_location_set, {0x100});
    EXPECT_EQ(get16(kHome), 284u);

    call(sym::location_mode_set, {4});
    call(sym::location_flag_set, {0x1FE});
    EXPECT_EQ(get8(kMode), 5u);
    EXPECT_EQ(get8(P + 0x153), 0xFEu);
}

TEST_F(LocationSetTest, ShortlistIsFixedBelowFiveEntriesAndOtherwiseFiveDifferentDrawsInOrder) {
    set_bits(kSet0, {1, 2, 3, 4});
    call(sym::location_shortlist_pick);
    EXPECT_EQ(shortlist(), (std::array<uint32_t, 5>{81, 82, 80, 83, 249}));
    EXPECT_EQ(random_->count(), 0u);

    // Five bits: the five locations, whatever order the draws come in; a
    // repeated draw is drawn again.
    set_bits(kSet0, {1, 2, 3, 4, 30});
    draws_ = {4, 4, 0, 3, 1, 2};
    call(sym::location_shortlist_pick);
    EXPECT_EQ(shortlist(), (std::array<uint32_t, 5>{id_of(1), id_of(2), id_of(3), id_of(4), id_of(30)}));
    ASSERT_EQ(random_->count(), 6u);
    EXPECT_EQ(random_->call(5).a[0], 5u);

    // Eight bits: the drawn entries 2, 3, 5, 7 and 9, sorted.
    set_bits(kSet0, {0, 5, 6, 10, 11, 12, 20, 33});
    draws_ = {7, 0, 7, 3, 5, 1};
    call(sym::location_shortlist_pick);
    EXPECT_EQ(shortlist(), (std::array<uint32_t, 5>{id_of(0), id_of(5), id_of(10), id_of(12), id_of(33)}));
    EXPECT_EQ(random_->call(6).a[0], 8u);
}

TEST_F(LocationSetTest, StartLocationByNumberOrFromTheShortlist) {
    for (uint32_t i = 0; i < 5; i++) put16(kShortlist + 2 * i, static_cast<uint16_t>(900 + i));
    struct Case {
        uint8_t mode;
        std::vector<uint32_t> bits;
        uint8_t selector;
        uint32_t expected;
    };
    const Case cases[] = {
        {2, {}, 1, id_of(0)},                                           // no entry beyond the fixed two: row 0
        {2, {6, 9}, 0, id_of(6)},                                       // entry 2
        {2, {6, 9}, 1, id_of(9)},                                       // entry 3
        {2, {6}, 0xFE, 284},                                            // selector + 2 taken as a byte: entry 0
        {0, {6}, 4, 904},         {1, {}, 0, 900}, {3, {}, 5, 0xBEEF},  // a selector past the shortlist changes nothing
        {0, {}, 0xFF, 0xBEEF},
    };
    for (const Case& c : cases) {
        set_bits(kSet0, {});
        for (uint32_t b : c.bits) put8(kSet0 + b / 8, get8(kSet0 + b / 8) | (1u << (b % 8)));
        put8(kMode, c.mode);
        put8(kSelector, c.selector);
        put16(kStart, 0xBEEF);
        call(sym::start_location_choose);
        EXPECT_EQ(get16(kStart), c.expected) << int(c.mode) << " " << int(c.selector);
    }
}

}  // namespace
