// Combatant set-up at battle start: the opponent's record from its stat row
// and the player's numbers, the player-controlled records from the attribute
// blocks, the status-effect triggers, the level factor and the pulse value.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace game::combatant;

constexpr uint32_t kFighterA = 0x80300000;
constexpr uint32_t kFighterB = 0x80300100;
constexpr uint32_t kNodeA = 0x80300200;
constexpr uint32_t kNodeB = 0x80300300;
constexpr uint32_t kKind = 0x42;
constexpr uint32_t kRowIndex = 3;
constexpr uint32_t A = sym::combatant_a;
constexpr uint32_t B = sym::combatant_b;
constexpr uint32_t kAttr = sym::player_attributes;
constexpr uint32_t kConst = sym::battle::combatant_setup_constants;

uint32_t row(uint32_t n) { return sym::battle::battle_stat_rows + kStatRowSize * n; }
uint32_t slot(uint32_t record, uint32_t move) { return record + kMoveSlots + kMoveSlotSize * move; }

class CombatantSetupTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        lookup_ = &fake(sym::battle_core::combatant_init_training_counters);
        items_ = &fake(sym::battle_core::battle_items_sync);
        put32(kLivePtr, kFighterA);
        put32(kOpponentFighterPtr, kFighterB);
        put32(kPlayerActorRef, kNodeA);
        put32(kOpponentActorRef, kNodeB);
        put16(kFighterB + 0x36, kKind);
        put16(row(kRowIndex) + kRowFighterKind, kKind);
        put16(row(kRowIndex + 1) + kRowFighterKind, kKind);  // a later row of the same kind is not taken
        // Overlay constants, each value telling its row apart.
        putd(kConst + 0x00, 1.5);  // style 2 factor
        putf(kConst + 0x08, 0.25f);
        putf(kConst + 0x0C, 0.625f);
        putf(kConst + 0x10, 0.875f);
        putf(kConst + 0x14, 0.375f);
        putd(kConst + 0x18, 0.25);
        putd(kConst + 0x20, 0.5);
        putf(kConst + 0x28, 0.3f);
        putd(kConst + 0x30, 0.125);
        putf(kConst + 0x38, 0.4f);
        putd(kConst + 0x40, 0.6);
        putd(kConst + 0x48, 1.2);
        putf(kConst + 0x50, 0.6f);
        putd(kConst + 0x58, 0.0625);
        putd(kConst + 0x60, 1.5);
        putf(kConst + 0x68, 0.7f);
        putf(kConst + 0x6C, 1.875f);
        putd(kConst + 0x70, 0.9);
        putd(kConst + 0x78, 0.95);
        putf(kConst + 0x80, 0.96875f);
        putd(kConst + 0x88, 0.5);
        putd(kConst + 0x90, 0.25);
        putf(kConst + 0x98, 0.1f);
        putd(kConst + 0xA0, 4.0);
        putf(kConst + 0xA8, 8.0f);
        putf(kConst + 0xAC, -16.0f);
        // Generous caps so that only the tests' own caps bite.
        const uint32_t w = row(kRowIndex);
        for (uint32_t cap : {kRowOffenceCap, kRowDefenceCap, kRowReflexCap, kRowSpeedCap, kRowHpCap, kRowStaminaCap})
            put16(w + cap, 0x7FFF);
        put8(w + kRowPowerLevelCap, 99);
        for (uint32_t i = 0; i < kSetEntries; i++) {
            put8(w + kRowFirstCaps + i, 99);
            put8(w + kRowSecondCaps + i, 99);
        }
        for (uint32_t i = 0; i < kRowListedSlots; i++) put8(w + kRowListedMoves + i, kEmptyListedMove);
        put16(kAttr + kAttrReflex, 200);
        put16(A + kReflex, 200);
    }

    void setup_b() { call(sym::battle::battle_setup_combatant, {kFighterB}); }
    float f(uint32_t a) const { return getf(a); }
    int16_t s16(uint32_t a) const { return static_cast<int16_t>(get16(a)); }

    testkit::Fake* lookup_ = nullptr;
    testkit::Fake* items_ = nullptr;
};

TEST_F(CombatantSetupTest, OpponentNumbersAreThePlayersScaledByTheFirstRowOfItsKind) {
    const uint32_t w = row(kRowIndex);
    put16(kAttr + kAttrHpMax, 500);
    put16(w + kRowHpPercent, 150);
    put16(w + kRowHpCap, 600);  // 750 is above the cap
    put16(kAttr + kAttrStaminaMax, 300);
    put16(w + kRowStaminaBonus, static_cast<uint16_t>(-40));
    put16(kAttr + kAttrPowerLevel, 4);
    put8(w + kRowPowerLevelBonus, 3);
    put8(w + kRowPowerLevelCap, 6);
    put16(kAttr + kAttrDefence, 200);  // the opponent's offence follows the player's defence
    put8(w + kRowOffencePercent, 50);
    put16(kAttr + kAttrOffence, 300);
    put8(w + kRowDefencePercent, 90);
    put16(w + kRowDefenceCap, 250);
    put16(w + kRowReflexBonus, static_cast<uint16_t>(-30));
    put16(kAttr + kAttrSpeed, 40);
    put16(w + kRowSpeedBonus, 5);
    put16(w + kRowSpeedCap, 42);
    put16(w + kRowFacingTolerance, 0x0203);  // 515 / 4.0 = 128, halved
    put8(w + kRowZoneSwapMode, 3);
    put8(w + kRowBehaviourByte, 0x55);
    put_bytes(w + kRowBehaviourBytes, {1, 2, 3, 4});
    put8(w + kRowPowerRecovery, static_cast<uint8_t>(-2));
    put8(w + kRowStaminaRecovery, 7);
    for (uint32_t i = 0; i < kEffectCount; i++) put16(w + kRowEffectLevels + 2 * i, 10 * (i + 1));
    put16(B + kPower, 77);  // copied from side A, kept
    put16(B + kPendingHpLoss, 5);

    setup_b();

    EXPECT_EQ(get32(B + kStatRow), w);
    EXPECT_EQ(get8(B + kStatRowIndex), kRowIndex);
    for (uint32_t field : {kHpMax, kHp, kShownHp}) EXPECT_EQ(get16(B + field), 600) << field;
    EXPECT_EQ(get16(B + kStaminaMax), 260);
    EXPECT_EQ(get16(B + kStamina), 260);
    EXPECT_EQ(get16(B + kShownStamina), 260);
    EXPECT_EQ(get16(B + kPowerMax), 600);
    EXPECT_EQ(get16(B + kBaseOffence), 100);
    EXPECT_EQ(get16(B + kOffence), 100);
    EXPECT_EQ(get16(B + kBaseDefence), 250);
    EXPECT_EQ(get16(B + kDefence), 250);
    EXPECT_EQ(get16(B + kBaseReflex), 170);
    EXPECT_EQ(get16(B + kReflex), 170);
    EXPECT_EQ(get16(B + kSpeed), 42);
    EXPECT_EQ(s16(B + kFacingTolerance), 64);
    EXPECT_EQ(get8(B + kZoneSwapMode), 3);
    EXPECT_EQ(get8(B + kBehaviourByte), 0x55);
    EXPECT_EQ(get_bytes(B + kBehaviourBytes, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(s16(B + kPowerRecoveryRate), -2);
    EXPECT_EQ(s16(B + kStaminaRecoveryRate), 7);
    // Effect levels from the row, triggers from them and the new HP maximum.
    for (uint32_t i = 0; i < kEffectCount; i++) {
        EXPECT_EQ(get16(B + kEffectLevels + 2 * i), 10 * (i + 1));
        EXPECT_EQ(get16(B + kEffectTriggers + 2 * i), 60 * (i + 1));
    }
    EXPECT_EQ(get16(B + kPower), 77);
    EXPECT_EQ(get16(B + kPendingHpLoss), 5);
    ASSERT_EQ(lookup_->count(), 1u);
    EXPECT_EQ(lookup_->call().a[0], B);
    EXPECT_EQ(items_->count(), 0u);
}

TEST_F(CombatantSetupTest, LevelsTakeTheBonusAndCapAndNeverDropBelowOne) {
    const uint32_t w = row(kRowIndex);
    // The opponent's first set from the player's second set (+0x1C, then the
    // average of +0x1E..+0x26), its second set from the first.
    put16(kAttr + kAttrLevels + 12, 5);
    const uint16_t second_rest[5] = {3, 4, 4, 4, 4};  // average 19 / 5 = 3
    for (uint32_t i = 0; i < 5; i++) put16(kAttr + kAttrLevels + 14 + 2 * i, second_rest[i]);
    put16(kAttr + kAttrLevels, 2);
    for (uint32_t i = 0; i < 5; i++) put16(kAttr + kAttrLevels + 2 + 2 * i, 10);
    struct Case {
        int8_t bonus;
        uint8_t cap;
        int16_t first, second;
    };
    const Case cases[kSetEntries] = {
        {4, 99, 9, 6},     // 5 + 4, 2 + 4
        {-3, 99, 1, 7},    // 3 - 3 = 0 becomes 1; 10 - 3
        {-9, 99, 1, 1},    // negative becomes 1
        {2, 4, 4, 4},      // capped
        {0, 0, 1, 1},      // a cap of 0 still yields 1
        {-128, 99, 1, 1},  // the lowest bonus
    };
    for (uint32_t i = 0; i < kSetEntries; i++) {
        put8(w + kRowFirstBonuses + i, static_cast<uint8_t>(cases[i].bonus));
        put8(w + kRowSecondBonuses + i, static_cast<uint8_t>(cases[i].bonus));
        put8(w + kRowFirstCaps + i, cases[i].cap);
        put8(w + kRowSecondCaps + i, cases[i].cap);
    }
    setup_b();
    for (uint32_t i = 0; i < kSetEntries; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s16(B + kFirstLevels + 2 * i), cases[i].first);
        EXPECT_EQ(s16(B + kSecondLevels + 2 * i), cases[i].second);
    }
}

TEST_F(CombatantSetupTest, ReflexDifferenceChoosesTheRatesOfBothSides) {
    struct Case {
        int16_t d;
        float rate, own_turn, other_turn;
    };
    const Case cases[] = {
        {-101, 0.375f, 1.0f, 0.5f},
        {-100, 0.75f, 1.0f, 0.3f},  // 0.5 + 40 x 0.25 / 40
        {-61, static_cast<float>(0.5 - (-1) * 0.25 / 40.0), 1.0f, 0.3f},
        {-60, 1.125f, 1.0f, 0.4f},  // 1 + 60 x 0.125 / 60
        {-1, static_cast<float>(1.0 + 0.125 / 60.0), 1.0f, 0.4f},
        {0, 1.0f, 1.0f, 1.0f},
        {1, static_cast<float>(0.6 / 60.0 + 1.2), 0.6f, 1.0f},
        {59, static_cast<float>(59 * 0.6 / 60.0 + 1.2), 0.6f, 1.0f},
        {60, 1.5625f, 0.7f, 1.0f},  // 40 x 0.0625 / 40 + 1.5
        {99, static_cast<float>(0.0625 / 40.0 + 1.5), 0.7f, 1.0f},
        {100, 1.875f, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        put16(row(kRowIndex) + kRowReflexBonus, static_cast<uint16_t>(c.d));
        putf(A + kTurnRate, -1.0f);
        setup_b();
        EXPECT_EQ(f(B + kMotionRate), c.rate);
        for (uint32_t field : {kBaseMotionRate, kEffectRate, kStartRate}) EXPECT_EQ(f(B + field), c.rate);
        EXPECT_EQ(f(B + kTurnRate), c.own_turn);
        EXPECT_EQ(f(A + kTurnRate), c.other_turn);
    }
}

TEST_F(CombatantSetupTest, DifficultyScalesTheMotionRateAndRecoveryExceptForTheFixedKinds) {
    struct Case {
        uint8_t difficulty;
        uint16_t kind;
        float rate, base, kept, turn;
        int16_t power_rate;
    };
    const float r60 = 1.5625f;  // the rate of a reflex difference of 60
    const Case cases[] = {
        {0, kKind, r60, r60, r60, 0.7f, 7},
        {1, kKind, static_cast<float>(r60 * 0.9), static_cast<float>(r60 * 0.9), r60, 0.7f, 10},
        {2, kKind, 0.1f, 0.1f, r60, 0.7f, 14},  // 0.78125 is below the bound 0.8: the floor
        {1, 285, 1.0f, 1.0f, 1.0f, 0.25f, 10},  // the fixed kinds keep their rates
        {2, 328, 0.625f, 0.625f, 1.0f, 0.875f, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.difficulty) << " kind " << c.kind);
        put8(kDifficulty, c.difficulty);
        put16(kFighterB + 0x36, c.kind);
        put16(row(kRowIndex) + kRowFighterKind, c.kind);
        put16(row(kRowIndex) + kRowReflexBonus, 60);
        put8(row(kRowIndex) + kRowPowerRecovery, 7);
        put8(row(kRowIndex) + kRowStaminaRecovery, 201);  // s8 -55: taken as u16 0xFFC9 when scaled
        putd(kConst + 0x90, c.difficulty == 2 ? 0.8 : 0.25);
        setup_b();
        EXPECT_EQ(f(B + kMotionRate), c.rate);
        EXPECT_EQ(f(B + kBaseMotionRate), c.base);
        EXPECT_EQ(f(B + kEffectRate), c.kept);
        EXPECT_EQ(f(B + kStartRate), c.kept);
        EXPECT_EQ(f(B + kTurnRate), c.turn);
        EXPECT_EQ(s16(B + kPowerRecoveryRate), c.power_rate);
        const uint16_t stamina_raw = 0xFFC9;
        const int16_t stamina = c.difficulty == 0   ? static_cast<int16_t>(stamina_raw)
                                : c.difficulty == 1 ? static_cast<int16_t>(static_cast<int32_t>(stamina_raw * 1.5))
                                                    : static_cast<int16_t>(stamina_raw * 2);
        EXPECT_EQ(s16(B + kStaminaRecoveryRate), stamina);
    }
}

TEST_F(CombatantSetupTest, ListedMovesSetValuesUsabilityAndGroupCounts) {
    const uint32_t w = row(kRowIndex);
    put_bytes(sym::battle::move_slot_template, {0, 9, 0x12, 0x34, 0, 8});
    put8(w + kRowLowMoveValue, 40);
    struct Listed {
        uint32_t slot, move, value;
    };
    const Listed listed[] = {
        {0, 5, 50},                   // group 0, counted
        {1, 36, 60},                  // group 0: 36 is the last counted move of slots 0-16
        {2, 37, 61},                  // not counted: value only
        {6, 12, 210},                 // counted slot but unusable value: 200 - 210
        {17, 78, 70},                 // group 6
        {20, 5, 80},                  // the same move again: later value, counted again (group 7)
        {23, 40, 90},                 // special list: never usable, never counted
        {24, 41, 250}, {25, 62, 30},  // group 10
        {26, 61, 31},                 // below 62: value only
        {27, 86, 99},                 // outside the record's slots: ignored
        {28, 255, 99}, {9, 87, 99},   // empty
    };
    for (const Listed& l : listed) {
        put8(w + kRowListedMoves + l.slot, l.move);
        put8(w + kRowListedValues + l.slot, l.value);
    }
    put_bytes(B + kMoveGroupCounts, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    put_bytes(sym::battle::status_effect_timer_template, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const auto before = snapshot();

    setup_b();

    EXPECT_EQ(get_bytes(B + kMoveGroupCounts, kMoveGroups), (std::vector<uint8_t>{2, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1}));
    struct Slot {
        uint32_t move;
        uint8_t usable;
        int16_t value;
    };
    for (const Slot& s : {Slot{5, 1, 80}, Slot{36, 1, 60}, Slot{37, 0, 61}, Slot{12, 0, -10}, Slot{78, 1, 70},
                          Slot{40, 0, 90}, Slot{41, 0, -50}, Slot{62, 1, 30}, Slot{61, 0, 31}, Slot{0, 0, 40},
                          Slot{33, 0, 40}, Slot{34, 0, 0x1234}, Slot{85, 0, 0x1234}}) {
        SCOPED_TRACE(s.move);
        EXPECT_EQ(get8(slot(B, s.move) + kSlotUsable), s.usable);
        EXPECT_EQ(s16(slot(B, s.move) + kSlotValue), s.value);
        EXPECT_EQ(get8(slot(B, s.move) + kSlotCarried1), 9);
        EXPECT_EQ(get8(slot(B, s.move) + kSlotCarried5), 8);
    }
    // Move 86 would land on the effect timers; 255 outside both records.
    EXPECT_EQ(get_bytes(B + kEffectTimers, 12), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    expect_only_changed(before, {{A, A + 2 * kRecordSize}});
}

TEST_F(CombatantSetupTest, AKindWithoutARowUsesTheLastRowInsteadOfReadingPastTheTable) {
    put16(kFighterB + 0x36, 7);
    put16(row(kStatRowCount - 1) + kRowHpPercent, 100);
    put16(row(kStatRowCount - 1) + kRowHpCap, 900);
    put16(kAttr + kAttrHpMax, 321);
    const uint32_t past_table = row(kStatRowCount);
    put16(past_table + kRowFighterKind, 7);  // template data past the rows must not be taken as a row
    setup_b();
    EXPECT_EQ(get32(B + kStatRow), row(kStatRowCount - 1));
    EXPECT_EQ(get8(B + kStatRowIndex), kStatRowCount - 1);
    EXPECT_EQ(get16(B + kHpMax), 321);
}

TEST_F(CombatantSetupTest, SideAIsSetUpFromTheRowWhenItIsTheFighterBeingSetUp) {
    put16(kFighterA + 0x36, kKind);
    put16(row(kRowIndex) + kRowReflexBonus, 100);
    put16(B + kReflex, 200);
    putf(B + kTurnRate, -1.0f);
    call(sym::battle::battle_setup_combatant, {kFighterA});
    EXPECT_EQ(get8(A + kStatRowIndex), kRowIndex);
    EXPECT_EQ(f(A + kMotionRate), 1.875f);
    EXPECT_EQ(f(B + kTurnRate), 1.0f);
    EXPECT_EQ(lookup_->call().a[0], A);
}

// combatant_setup_from_attributes and the player's move slots.
class SetupFromAttributesTest : public CombatantSetupTest {
protected:
    void fill_block(uint32_t b, uint32_t moves) {
        for (uint32_t i = 0; i < 0x90; i += 2) put16(b + i, static_cast<uint16_t>(0x100 + i));
        put16(b + kAttrHpMax, 800);
        put16(b + kAttrHp, 350);
        put16(b + kAttrStaminaMax, 260);
        put16(b + kAttrPowerLevel, 3);
        put16(b + kAttrLevel, 0x1234);
        put_bytes(b + kAttrBehaviourBytes, {0xB1, 0xB2, 0xB3, 0xB4});
        put8(b + kAttrStanceBase, 2);
        for (uint32_t i = 0; i < kEffectCount; i++) put16(b + kAttrEffectLevels + 2 * i, 5 * (i + 1));
        for (uint32_t k = 0; k < kMoveCount; k++)
            put_bytes(moves + 6 * k, {0, static_cast<uint8_t>(k), 0, static_cast<uint8_t>(k), 7, 3});
    }
};

TEST_F(SetupFromAttributesTest, FillsTheRecordFromItsSidesBlock) {
    struct Case {
        uint32_t record, block, moves;
        uint16_t mode;
        uint8_t series;
        uint16_t hp;
        size_t item_syncs;
    };
    const Case cases[] = {
        {A, kAttr, sym::ability_table, 4, 0, 350, 1},
        {A, kAttr, sym::ability_table, 10, 0, 800, 1},  // two players: full HP
        {B, sym::player_attributes_second, sym::ability_table_second, 11, 0, 800, 1},
        {A, kAttr, sym::ability_table, 5, 1, 350, 0},  // in a series the record keeps its item counts
    };
    size_t syncs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record == A ? "side A" : "side B");
        SCOPED_TRACE(c.mode);
        fill_block(c.block, c.moves);
        put16(kGameMode, c.mode);
        put8(sym::battle_series_block + kSeriesMode, c.series);
        put_bytes(c.record + kMoveGroupCounts, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
        put_bytes(c.record + kLinksBoth, {9, 9, 9, 9, 9});
        put16(c.record + kPower, 55);
        put16(c.record + kPendingHpLoss, 55);
        call(sym::battle::combatant_setup_from_attributes, {c.record});
        const uint32_t r = c.record;
        EXPECT_EQ(get16(r + kHpMax), 800);
        EXPECT_EQ(get16(r + kHp), c.hp);
        EXPECT_EQ(get16(r + kShownHp), c.hp);
        EXPECT_EQ(get16(r + kPowerMax), 300);
        for (uint32_t field : {kPower, kPendingHpLoss, kPendingPowerLoss, kPendingStaminaLoss, kShownPower,
                               kStaminaBarValue, kPowerAtLink, kStaminaAtLink, kStatusCounter, kRateBoost})
            EXPECT_EQ(get16(r + field), 0) << field;
        for (uint32_t field : {kStaminaMax, kStamina, kShownStamina}) EXPECT_EQ(get16(r + field), 260) << field;
        EXPECT_EQ(get16(r + kBaseOffence), get16(c.block + kAttrOffence));
        EXPECT_EQ(get16(r + kDefence), get16(c.block + kAttrDefence));
        EXPECT_EQ(get16(r + kReflex), get16(c.block + kAttrReflex));
        EXPECT_EQ(get16(r + kSpeed), get16(c.block + kAttrSpeed));
        EXPECT_EQ(get16(r + kPowerRecoveryRate), 10);
        EXPECT_EQ(get16(r + kStaminaRecoveryRate), 10);
        EXPECT_EQ(get_bytes(r + kFirstLevels, 24), get_bytes(c.block + kAttrLevels, 24));
        EXPECT_EQ(get_bytes(r + kFirstValues, 24), get_bytes(c.block + kAttrValues, 24));
        EXPECT_EQ(get8(r + kAttributeLowByte), 0x34);
        EXPECT_EQ(get8(r + kStanceBase), 2);
        EXPECT_EQ(get_bytes(r + kBehaviourBytes, 4), (std::vector<uint8_t>{0xB1, 0xB2, 0xB3, 0xB4}));
        EXPECT_EQ(get8(r + kBehaviourByte), 100);
        EXPECT_EQ(get8(r + kPlayerControlled), 100);
        EXPECT_EQ(s16(r + kFacingTolerance), 0x1000);
        EXPECT_EQ(get_bytes(r + kLinksBoth, 5), std::vector<uint8_t>(5, 0));
        EXPECT_EQ(get_bytes(r + kMoveGroupCounts, kMoveGroups), std::vector<uint8_t>(kMoveGroups, 0));
        for (uint32_t rate : {kMotionRate, kTurnRate, kEffectRate, kStartRate, kBaseMotionRate})
            EXPECT_EQ(f(r + rate), 1.0f);
        // Triggers from the block's effect levels and the HP maximum.
        EXPECT_EQ(get16(r + kEffectTriggers + 2), 80);
        // The move slots from the side's own table, byte 4 cleared.
        EXPECT_EQ(get_bytes(slot(r, 40), 6), (std::vector<uint8_t>{0, 40, 0, 40, 0, 3}));
        syncs += c.item_syncs;
        ASSERT_EQ(items_->count(), syncs);
        if (c.item_syncs) {
            EXPECT_EQ(items_->calls().back().a[0], r);
            EXPECT_EQ(items_->calls().back().a[1], 1u);
        }
    }
}

TEST_F(SetupFromAttributesTest, PlayerMovesAreCountedByMoveIndex) {
    fill_block(kAttr, sym::ability_table);
    for (uint32_t k : {0u, 13u, 14u, 33u, 34u, 56u, 57u, 61u, 62u, 77u, 78u, 85u, 20u})
        put8(sym::ability_table + 6 * k, 1);
    put_bytes(A + kMoveGroupCounts, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    call(sym::battle::combatant_load_player_moves, {A});
    // Only the groups of the player's indices are cleared first; 57-61 and
    // 62-77 count on top of what the record holds (zero after the set-up).
    EXPECT_EQ(get_bytes(A + kMoveGroupCounts, kMoveGroups), (std::vector<uint8_t>{2, 9, 9, 3, 9, 9, 2, 9, 9, 11, 11}));
    EXPECT_EQ(get8(slot(A, 13) + kSlotCleared4), 0);
}

TEST_F(CombatantSetupTest, ResetStatusEffectsSetsTriggersFromLevelsAndHp) {
    put16(A + kHpMax, 250);
    const int16_t levels[kEffectCount] = {10, -3, 0, 1, 100, 7};
    const int16_t triggers[kEffectCount] = {25, -7, 0, 2, 250, 17};  // toward zero
    for (uint32_t i = 0; i < kEffectCount; i++) put16(A + kEffectLevels + 2 * i, static_cast<uint16_t>(levels[i]));
    put_bytes(sym::battle::status_effect_timer_template, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    put8(A + kLinkFlagsByte, 0x10);
    call(sym::battle::combatant_reset_status_effects, {A});
    for (uint32_t i = 0; i < kEffectCount; i++) EXPECT_EQ(s16(A + kEffectTriggers + 2 * i), triggers[i]) << i;
    EXPECT_EQ(get_bytes(A + kEffectTimers, 12), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(get8(A + kLinkFlagsByte), 0);
}

TEST_F(CombatantSetupTest, LevelFactorFollowsTheDecidingLevelAndStyle) {
    struct Case {
        uint16_t own_second_sum;  // put in +0x92
        int16_t own_level, other_level_8a, other_level_8c;
        uint16_t own_8a;
        uint8_t style;
        float factor;
    };
    const Case cases[] = {
        {1, 9, 0, 0, 0, 0, 1.0f},    // own +0x8C: 9 / 10 + 1 = 1
        {1, 10, 0, 0, 0, 0, 2.0f},   // 10 or more: 2.0
        {1, 35, 0, 0, 0, 0, 2.0f},   // capped
        {1, 0, 0, 0, 0, 0, 1.0f},    // not above 0
        {1, -12, 0, 0, 0, 0, 1.0f},  //
        {1, 5, 0, 0, 0, 2, 1.5f},    // style 2 scales
        {1, 15, 0, 0, 0, 2, 2.0f},   // scaled, then capped
        {0, 30, 12, 3, 0, 0, 2.0f},  // e = 0 equals b = 0: other +0x8A
        {0, 30, 12, 3, 5, 0, 1.0f},  // e = 5: other +0x8C
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.own_second_sum << " " << c.own_level << " " << int(c.style));
        put16(A + kSecondLevels + 4, c.own_second_sum);
        put16(A + kFirstLevels + 10, static_cast<uint16_t>(c.own_level));
        put16(A + kFirstLevels + 8, c.own_8a);
        put16(B + kFirstLevels + 8, static_cast<uint16_t>(c.other_level_8a));
        put16(B + kFirstLevels + 10, static_cast<uint16_t>(c.other_level_8c));
        put8(kNodeA + kNodeStyle, c.style);
        call(sym::battle::combatant_set_level_factor, {A});
        EXPECT_EQ(f(A + kLevelFactor), c.factor);
    }
    // A stance of 2 counts as one more second-set level.
    put16(A + kSecondLevels + 4, 0);
    put16(A + kFirstLevels + 10, 10);
    put32(A + kFlags, 2u << kFlagStanceShift);
    put16(B + kFirstLevels + 8, 0);
    put16(B + kFirstLevels + 10, 0);
    put8(kNodeA + kNodeStyle, 0);
    call(sym::battle::combatant_set_level_factor, {A});
    EXPECT_EQ(f(A + kLevelFactor), 2.0f);
}

TEST_F(CombatantSetupTest, CopyAToBCopiesTheWholeRecordOnly) {
    for (uint32_t i = 0; i < kRecordSize; i++) put8(A + i, static_cast<uint8_t>(i * 7 + 1));
    const auto before = snapshot();
    call(sym::battle::combatant_copy_a_to_b);
    EXPECT_EQ(get_bytes(B, kRecordSize), get_bytes(A, kRecordSize));
    expect_only_changed(before, {{B, B + kRecordSize}});
}

TEST_F(CombatantSetupTest, PulseValueIsTheSineOfTheFrameCounterScaledPerSide) {
    std::vector<uint32_t> angles;
    float sine = 0;
    fake(sym::angle_sin).does([&](uint8_t*, MipsContext* x) {
        angles.push_back(static_cast<uint32_t>(x->r4));
        x->f0.fl = sine;
    });
    struct Case {
        uint32_t record;
        uint16_t frame;
        float sine;
        uint32_t angle, result;
    };
    const Case cases[] = {
        {A, 0x0203, 0.5f, 0x0180, 4},                // (3 << 7), x 8.0
        {A, 0x01FF, -0.3f, 0xFFFFFF80, 0xFFFFFFFE},  // (0x1FF << 7) as s16; -2.4 toward zero
        {B, 0x0010, 0.25f, 0x1800, 0xFFFFFFFC},      // 0x800 + 0x1000, x -16.0
        {B, 0x01F0, -1.0f, 0x00000800, 16},          // 0xF800 + 0x1000 wraps to 0x0800
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        put16(kFrameCounter, c.frame);
        sine = c.sine;
        EXPECT_EQ(call(sym::battle::combatant_pulse_value, {c.record}), c.result);
        EXPECT_EQ(angles.back(), c.angle);
    }
}

}  // namespace
