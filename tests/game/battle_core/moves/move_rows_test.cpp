// The fighters' move rows: the row look-up and its end mark, the mirror
// partner, the row a record uses in either stance and after a reset, the
// swing sound, and the reach bands with their size factors, fixed rows and
// exact limits.
#include <gtest/gtest.h>

#include "../two_fighters.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace game::combatant;

constexpr uint32_t kFighterA = 0x80310100, kFighterB = 0x80310200, kNode = 0x80310300;
constexpr uint32_t kRows = sym::battle_core::core_move_rows;
constexpr uint32_t kMirrored = 3u << 21;

struct Row {
    uint8_t move, limb;
    float reach;
};

class MoveRowsTest : public battle_core_test::TwoFighterTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        place_fighters({kFighterA, kNode}, {kFighterB, kNode});
        // Move 0 is missing from this table unless a test adds it.
        set_rows({{5, 0, 10.0f},
                  {6, 1, 20.0f},
                  {9, 2, 4.0f},
                  {35, 0, 10.0f},
                  {36, 0, 10.0f},
                  {40, 6, 10.0f},
                  {41, 3, 10.0f}});
        set_pairs({{5, 6}, {40, 41}});
        // Size factors of 1: width / 50, depth / 25, 100 x height / 200.
        putf(kNode + 0x5C, 50.0f);
        putf(kNode + 0x58, 25.0f);
        putf(kNode + 0x60, 2.0f);
        putd(sym::battle_core::reach_divisor_class0, 50.0);
        putd(sym::battle_core::reach_divisor_class1, 25.0);
        putd(sym::battle_core::reach_divisor_class23, 200.0);
        putd(sym::battle_core::reach_factor, 1.0);
        putd(sym::battle_core::reach_factor_move36, 3.0);
        // Band rows {near, middle, far}: row i = {5, 10, 20} + 100 i.
        for (uint32_t i = 0; i < 5; i++) {
            putf(sym::battle_core::move_reach_bands + 12 * i, 5.0f + 100.0f * i);
            putf(sym::battle_core::move_reach_bands + 12 * i + 4, 10.0f + 100.0f * i);
            putf(sym::battle_core::move_reach_bands + 12 * i + 8, 20.0f + 100.0f * i);
        }
    }
    void set_rows(std::initializer_list<Row> rows) {
        uint32_t a = kRows;
        for (const Row& r : rows) {
            put8(a, r.move);
            put8(a + 1, r.limb);
            putf(a + 0x0C, r.reach);
            a += 32;
        }
        put8(a, 0x57);
        put8(a + 32, 77);  // beyond the end mark
    }
    void set_pairs(std::initializer_list<std::pair<uint8_t, uint8_t>> pairs) {
        uint32_t a = sym::battle_core::move_mirror_pairs;
        for (auto [first, second] : pairs) {
            put8(a, first);
            put8(a + 1, second);
            a += 2;
        }
        put8(a, 0x57);
    }
    static uint32_t row_at(uint32_t i) { return kRows + 32 * i; }
};

TEST_F(MoveRowsTest, RowLookUpStopsAtTheEndMark) {
    struct Case {
        uint32_t key, row;
    };
    for (const Case& c :
         {Case{5, row_at(0)}, Case{0x309, row_at(2)}, Case{41, row_at(6)}, Case{77, 0}, Case{0x57, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(call(sym::battle_core::move_row_find, {c.key}), c.row);
    }
    // The scan from a row of its own; a first row that is the end mark finds nothing.
    EXPECT_EQ(call(sym::battle_core::move_row_scan, {9, row_at(1)}), row_at(2));
    EXPECT_EQ(call(sym::battle_core::move_row_scan, {5, row_at(1)}), 0u);
    EXPECT_EQ(call(sym::battle_core::move_row_scan, {0x57, row_at(7)}), 0u);
}

TEST_F(MoveRowsTest, MirrorPartnerEitherWayOrItself) {
    set_pairs({{5, 6}, {6, 8}, {12, 0x57}, {40, 41}});
    struct Case {
        uint32_t move, partner;
    };
    // A pair's first byte is tested first; an end mark as a second byte does not end the list.
    for (const Case& c : {Case{5, 6}, Case{6, 5}, Case{8, 6}, Case{41, 40}, Case{0x128, 41}, Case{12, 0x57}, Case{7, 7},
                          Case{0x57, 12}}) {
        SCOPED_TRACE(c.move);
        EXPECT_EQ(call(sym::battle_core::move_mirror_partner, {c.move}), c.partner);
    }
}

TEST_F(MoveRowsTest, RecordRowFollowsTheStanceAndResetsAMoveWithoutARow) {
    put8(sym::combatant_b + kMoveIndex, 5);
    put8(sym::combatant_b + 0x2DC, 3);
    EXPECT_EQ(call(sym::battle_core::combatant_move_row, {sym::combatant_b}), row_at(0));
    put32(sym::combatant_b + kFlags, kMirrored | 0x80000001u);
    EXPECT_EQ(call(sym::battle_core::combatant_move_row, {sym::combatant_b}), row_at(1));
    EXPECT_EQ(get8(sym::combatant_b + kMoveIndex), 5);  // the record keeps the unmirrored move
    EXPECT_EQ(get8(sym::combatant_b + 0x2DC), 3);

    // A move without a row becomes move 0 (mirrored: the row of 0's partner 6).
    set_pairs({{5, 6}, {0, 6}});
    set_rows({{6, 1, 20.0f}, {0, 0, 1.0f}});
    put8(sym::combatant_b + kMoveIndex, 77);
    EXPECT_EQ(call(sym::battle_core::combatant_move_row, {sym::combatant_b}), row_at(0));
    EXPECT_EQ(get8(sym::combatant_b + kMoveIndex), 0);
    EXPECT_EQ(get8(sym::combatant_b + 0x2DC), 0);
    put32(sym::combatant_b + kFlags, 0);
    put8(sym::combatant_b + kMoveIndex, 78);
    EXPECT_EQ(call(sym::battle_core::combatant_move_row, {sym::combatant_b}), row_at(1));
}

TEST_F(MoveRowsTest, RecordRowWithoutAnyRowForMoveZeroAnswersZeroInsteadOfLooping) {
    put8(sym::combatant_a + kMoveIndex, 77);
    put8(sym::combatant_a + 0x2DC, 2);
    EXPECT_EQ(call(sym::battle_core::combatant_move_row, {sym::combatant_a}), 0u);
    EXPECT_EQ(get8(sym::combatant_a + kMoveIndex), 0);
    EXPECT_EQ(get8(sym::combatant_a + 0x2DC), 0);
}

TEST_F(MoveRowsTest, SwingSoundBySmallKindAndMove) {
    auto& sound = fake(sym::sound_play);
    struct Case {
        uint16_t kind;
        uint8_t move;
        uint32_t sound;
    };
    const Case cases[] = {{245, 40, 553}, {244, 13, 553}, {246, 14, 553}, {243, 13, 954}, {1, 14, 950},
                          {1, 84, 954},   {1, 85, 954},   {1, 86, 950},   {247, 0, 954}};
    size_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << int(c.move));
        put16(kFighterB + 0x36, c.kind);
        put8(sym::combatant_b + kMoveIndex, c.move);
        call(sym::battle_core::fighter_swing_sound, {kFighterB, sym::combatant_b});
        ASSERT_EQ(sound.count(), ++n);
        EXPECT_EQ(sound.call(n - 1).a[0], c.sound);
    }
}

TEST_F(MoveRowsTest, ReachBandLimitsAreStrictAndTheFarLimitStretchesTheReach) {
    // Move 5: reach 10 x size 1, band row 0: far limit 20 + 12.5, middle 20, near 15.
    struct Case {
        float d;
        uint32_t band;
    };
    for (const Case& c : {Case{32.5f, 1}, Case{32.51f, 0}, Case{20.5f, 1}, Case{20.0f, 2}, Case{15.5f, 2},
                          Case{15.0f, 3}, Case{0.0f, 3}}) {
        SCOPED_TRACE(c.d);
        putf(sym::battle_distance, c.d);
        EXPECT_EQ(call(sym::battle_core::move_reach_band, {kFighterA, 0x105}), c.band);
    }
}

TEST_F(MoveRowsTest, ReachBandRowsAndSizeFactors) {
    struct Case {
        const char* what;
        uint32_t fighter, flags, move;
        float width, depth, height;
        float d;
        uint32_t band;
    };
    const Case cases[] = {
        // Class 0 scales by the width: reach 20 on band row 0 puts 35 in the middle band.
        {"width", kFighterA, 0, 5, 100.0f, 25.0f, 2.0f, 35.0f, 1},
        {"width 1", kFighterA, 0, 5, 50.0f, 25.0f, 2.0f, 35.0f, 0},
        // Class 1 by the depth: reach 20 x 2 = 40 on band row 1 {105, 110, 120}.
        {"depth", kFighterA, 0, 6, 50.0f, 50.0f, 2.0f, 151.0f, 1},
        {"depth middle", kFighterA, 0, 6, 50.0f, 50.0f, 2.0f, 146.0f, 2},
        {"depth near", kFighterA, 0, 6, 50.0f, 50.0f, 2.0f, 145.0f, 3},
        // Classes 2 and 3 by 100 x height: reach 4 x 3 = 12 on band row 2.
        {"height", kFighterA, 0, 9, 50.0f, 25.0f, 6.0f, 217.0f, 3},
        {"height 2", kFighterA, 0, 9, 50.0f, 25.0f, 6.0f, 218.0f, 2},
        // Move 35 takes band row 3 whatever its class (0 here).
        {"move 35", kFighterA, 0, 35, 50.0f, 25.0f, 2.0f, 315.0f, 3},
        // Move 36: reach 10 x 3 without the size (width 100 would double it).
        {"move 36", kFighterA, 0, 36, 100.0f, 25.0f, 2.0f, 41.0f, 1},
        {"move 36 near", kFighterA, 0, 36, 100.0f, 25.0f, 2.0f, 35.0f, 3},
        // Class 6 has no band row of its own: the last row (4) serves; size by 6 & 3 = 2.
        {"class 6", kFighterA, 0, 40, 50.0f, 25.0f, 2.0f, 415.0f, 3},
        {"class 6 middle", kFighterA, 0, 40, 50.0f, 25.0f, 2.0f, 421.0f, 1},
        // Mirrored: size from the move's own class 0 (width 100: x2), reach and
        // band row from the mirror move 6 (reach 20 x 2 = 40, band row 1).
        {"mirrored", kFighterB, kMirrored, 5, 100.0f, 25.0f, 2.0f, 145.0f, 3},
        {"mirrored 2", kFighterB, kMirrored, 5, 100.0f, 25.0f, 2.0f, 151.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the fighter's own record counts: the other one has the opposite stance.
        const uint32_t own = c.fighter == kFighterA ? sym::combatant_a : sym::combatant_b;
        put32(own + kFlags, c.flags);
        put32(other_record(own) + kFlags, c.flags ^ kMirrored);
        putf(kNode + 0x5C, c.width);
        putf(kNode + 0x58, c.depth);
        putf(kNode + 0x60, c.height);
        putf(sym::battle_distance, c.d);
        EXPECT_EQ(call(sym::battle_core::move_reach_band, {c.fighter, c.move}), c.band);
    }
}

TEST_F(MoveRowsTest, ReachBandOfAMoveWithoutARowIsOutOfReach) {
    putf(sym::battle_distance, 0.0f);
    EXPECT_EQ(call(sym::battle_core::move_reach_band, {kFighterA, 77}), 0u);
    put32(sym::combatant_a + kFlags, kMirrored);
    set_pairs({{5, 77}});
    EXPECT_EQ(call(sym::battle_core::move_reach_band, {kFighterA, 5}), 0u);
}

}  // namespace
