// The battle-end settlement: side A's record stored into the player's
// attributes and move table, the lifetime link totals and hit ratios, the
// opponent marks, the level tier and the item award.
#include <gtest/gtest.h>

#include <vector>

#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace rec = game::combatant;

constexpr uint32_t kA = sym::combatant_a;
constexpr uint32_t kB = sym::combatant_b;
constexpr uint32_t kP = sym::player_attributes;
constexpr uint32_t kSeries = sym::battle_series_block;
constexpr uint32_t kMarks = kSeries + 0x02;
constexpr uint32_t kGameMode = sym::game_state + 0x2C;
constexpr uint32_t kScene = sym::game_state + 0x04;

class SettlementTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        draws_.clear();
        next_draw_ = 0;
        sync_ = &fake(sym::battle_core::battle_items_sync);
        random_ = &fake(sym::battle::random_below_u16).does([this](uint8_t*, MipsContext* ctx) {
            ctx->r2 = next_draw_ < draws_.size() ? draws_[next_draw_++] : 0;
        });
        item_test_ = &fake(sym::battle_core::func_80379230_1333F00).returns(0);
        count_ = &fake(sym::item_get_count).returns(0);
        pickup_ = &fake(sym::actor_spawn_linked).records_stack(3).returns(0x0042);
        mark_ = &fake(sym::actor_link_mark_release);
        put16(kGameMode, 4);
        put16(kScene, 40);
    }

    void fresh() {
        TearDown();
        SetUp();
    }

    // battle_award_item at (1.5, -2.0, z bits 0x40400000, yaw 0x123) with the place flag.
    uint32_t award(uint32_t place_flag) {
        args({0, 0, 0x40400000, 0x123, place_flag});
        ctx()->f12.fl = 1.5f;
        ctx()->f14.fl = -2.0f;
        run_at(sym::battle::battle_award_item);
        return v0();
    }

    uint8_t item_count(uint32_t item) { return get8(kA + rec::kItemCounts - 1 + item); }

    std::vector<uint32_t> draws_;
    size_t next_draw_ = 0;
    testkit::Fake* sync_ = nullptr;
    testkit::Fake* random_ = nullptr;
    testkit::Fake* item_test_ = nullptr;
    testkit::Fake* count_ = nullptr;
    testkit::Fake* pickup_ = nullptr;
    testkit::Fake* mark_ = nullptr;
};

TEST_F(SettlementTest, StoreCopiesTheRecordIntoTheAttributesAndMoveTable) {
    put16(kA + rec::kHp, 0x0123);
    put_bytes(kA + rec::kBehaviourBytes, {1, 2, 3, 4});
    for (uint32_t n = 0; n < rec::kMoveCount; n++) {
        put8(kA + rec::kMoveSlots + 6 * n, n % 3);
        put16(kA + rec::kMoveSlots + 6 * n + 2, 0x8000 + n);
        put8(kA + rec::kMoveSlots + 6 * n + 1, 0xEE);
        put8(sym::ability_table + 6 * n + 1, 0x11);
        put16(sym::ability_table + 6 * n + 4, 0x2222);
    }
    for (uint32_t i = 0; i < 12; i++) {
        put8(kA + rec::kEffectLevels + i, 0x10 + i);
        put8(kA + rec::kFirstLevels + i, 0x20 + i);
        put8(kA + rec::kSecondLevels + i, 0x30 + i);
        put8(kA + rec::kFirstValues + i, 0x40 + i);
        put8(kA + rec::kSecondValues + i, 0x50 + i);
    }
    put16(kP + rec::kAttrLinksActing, 30);
    put8(kA + rec::kLinksActing, 10);
    put16(kP + rec::kAttrHitsActing, 10);
    put8(kA + rec::kHitsLanded, 3);
    put8(kB + rec::kStatRowIndex, 38);
    const auto before = snapshot();

    call(sym::battle::battle_store_player_record);

    EXPECT_EQ(get16(kP + rec::kAttrHp), 0x0123u);
    EXPECT_EQ(get_bytes(kP + rec::kAttrBehaviourBytes, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    for (uint32_t n = 0; n < rec::kMoveCount; n++) {
        SCOPED_TRACE(n);
        const uint32_t mark = n % 3;
        // A slot marked 2 is stored as usable with value 0; bytes 1, 4, 5 stay.
        EXPECT_EQ(get8(sym::ability_table + 6 * n), mark == 2 ? 1u : mark);
        EXPECT_EQ(get16(sym::ability_table + 6 * n + 2), mark == 2 ? 0u : 0x8000 + n);
        EXPECT_EQ(get8(sym::ability_table + 6 * n + 1), 0x11u);
        EXPECT_EQ(get16(sym::ability_table + 6 * n + 4), 0x2222u);
    }
    for (uint32_t i = 0; i < 12; i++) {
        EXPECT_EQ(get8(kP + rec::kAttrEffectLevels + i), 0x10 + i);
        EXPECT_EQ(get8(kP + rec::kAttrLevels + i), 0x20 + i);
        EXPECT_EQ(get8(kP + rec::kAttrLevels + 12 + i), 0x30 + i);
        EXPECT_EQ(get8(kP + rec::kAttrValues + i), 0x40 + i);
        EXPECT_EQ(get8(kP + rec::kAttrValues + 12 + i), 0x50 + i);
    }
    EXPECT_EQ(get16(kP + rec::kAttrLinksActing), 40u);
    EXPECT_EQ(get16(kP + rec::kAttrHitsActing), 13u);
    EXPECT_EQ(get8(kP + rec::kAttrHitRatio), 32u);
    // No linked action of the opponent's ever: ratio 0.
    EXPECT_EQ(get16(kP + rec::kAttrLinksOpponent), 0u);
    EXPECT_EQ(get8(kP + rec::kAttrOpponentHitRatio), 0u);
    ASSERT_EQ(sync_->count(), 1u);
    EXPECT_EQ(sync_->call().a[0], kA);
    EXPECT_EQ(sync_->call().a[1], 0u);
    // Nothing beyond the attribute block and the move table, no opponent mark.
    expect_only_changed(before, {{kP, kP + 0x88}, {sym::ability_table, sym::ability_table + 6 * rec::kMoveCount}});
}

TEST_F(SettlementTest, LinkTotalsOfBothSidesWrapAndGiveTheirRatios) {
    struct Case {
        uint16_t total;
        uint8_t links;
        uint16_t hits;
        uint8_t landed;
        uint16_t total_after, hits_after;
        uint8_t ratio;
    };
    for (const Case& c : {Case{0, 0, 0, 0, 0, 0, 0}, Case{2, 1, 0, 2, 3, 2, 66}, Case{0, 3, 0, 3, 3, 3, 100},
                          Case{0xFFFF, 1, 5, 0, 0, 5, 0}, Case{7, 0, 0, 0, 7, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.total << " " << int(c.links));
        for (const bool player : {true, false}) {
            fresh();
            const uint32_t r = player ? kA : kB;
            const uint32_t total = player ? rec::kAttrLinksActing : rec::kAttrLinksOpponent;
            const uint32_t hits = player ? rec::kAttrHitsActing : rec::kAttrHitsOpponent;
            const uint32_t ratio = player ? rec::kAttrHitRatio : rec::kAttrOpponentHitRatio;
            put16(kP + total, c.total);
            put8(r + rec::kLinksActing, c.links);
            put16(kP + hits, c.hits);
            put8(r + rec::kHitsLanded, c.landed);
            put8(kP + ratio, 0xAB);
            put8(kB + rec::kStatRowIndex, 38);
            call(sym::battle::battle_store_player_record);
            EXPECT_EQ(get16(kP + total), c.total_after);
            EXPECT_EQ(get16(kP + hits), c.hits_after);
            EXPECT_EQ(get8(kP + ratio), c.ratio);
        }
    }
}

TEST_F(SettlementTest, TheDefeatedOpponentIsMarked) {
    struct Case {
        uint8_t number;
        std::vector<uint8_t> marks;
    };
    for (const Case& c :
         {Case{0, {0x01, 0, 0, 0, 0, 0}}, Case{13, {0, 0x20, 0, 0, 0, 0}}, Case{40, {0, 0, 0, 0, 0, 0x03}},
          Case{38, {0, 0, 0, 0, 0, 0}}, Case{47, {0, 0, 0, 0, 0, 0x80}}, Case{48, {0, 0, 0, 0, 0, 0}},
          Case{255, {0, 0, 0, 0, 0, 0}}}) {
        SCOPED_TRACE(int(c.number));
        fresh();
        put8(kB + rec::kStatRowIndex, c.number);
        put8(kSeries + 0x08, 0x5A);
        call(sym::battle::battle_store_player_record);
        EXPECT_EQ(get_bytes(kMarks, 6), c.marks);
        EXPECT_EQ(get8(kSeries + 0x08), 0x5Au);
    }
}

TEST_F(SettlementTest, LevelTierIsOnePerEightLevelsUpToFive) {
    for (const auto [level, tier] : std::vector<std::pair<uint16_t, uint16_t>>{
             {0, 1}, {7, 1}, {8, 2}, {15, 2}, {16, 3}, {24, 4}, {31, 4}, {32, 5}, {99, 5}, {0xFFFF, 5}}) {
        SCOPED_TRACE(level);
        put16(kP + rec::kAttrLevel, level);
        call(sym::battle::player_update_level_tier);
        EXPECT_EQ(get16(kP + rec::kAttrPowerLevel), tier);
    }
}

TEST_F(SettlementTest, AwardWithoutLinksDrawsAnItemTheTestAccepts) {
    put8(kA + rec::kLinksActing, 0);
    draws_ = {4, 20, 8};
    item_test_->does([](uint8_t*, MipsContext* ctx) { ctx->r2 = (ctx->r5 & 0xFF) == 9 ? 0 : 1; });
    put8(kA + rec::kItemCounts - 1 + 9, 0x85);
    EXPECT_EQ(award(0), 9u);
    EXPECT_EQ(random_->count(), 3u);
    for (const auto& c : random_->calls()) EXPECT_EQ(c.a[0], 37u);
    EXPECT_EQ(item_test_->call().a[0], kA);
    // The count check asks for side B's count of the item.
    ASSERT_EQ(count_->count(), 1u);
    EXPECT_EQ(count_->call().a[0], 9u);
    EXPECT_EQ(count_->call().a[1], 1u);
    EXPECT_EQ(item_count(9), 0x86u);
}

TEST_F(SettlementTest, AwardGivesItemTenAfterAHundredRedraws) {
    put8(kA + rec::kLinksActing, 0);
    draws_.assign(101, 4);
    item_test_->returns(1);
    EXPECT_EQ(award(0), 10u);
    EXPECT_EQ(random_->count(), 101u);
    EXPECT_EQ(item_test_->count(), 100u);
    EXPECT_EQ(item_count(10), 1u);
    EXPECT_EQ(item_count(5), 0u);
}

TEST_F(SettlementTest, AwardAfterOneLinkDependsOnTheHpMaximum) {
    struct Case {
        int16_t hp_max;
        uint32_t bound, draw, item;
    };
    for (const Case& c : {Case{350, 3, 0, 1}, Case{350, 3, 2, 1}, Case{450, 4, 2, 1}, Case{450, 4, 3, 2},
                          Case{999, 5, 1, 2}, Case{999, 5, 2, 3}, Case{1000, 1, 1, 3}, Case{1250, 3, 2, 4}}) {
        SCOPED_TRACE(testing::Message() << c.hp_max << " draw " << c.draw);
        fresh();
        put8(kA + rec::kLinksActing, 1);
        put16(kA + rec::kHpMax, static_cast<uint16_t>(c.hp_max));
        draws_ = {c.draw};
        EXPECT_EQ(award(0), c.item);
        ASSERT_EQ(random_->count(), 1u);
        EXPECT_EQ(random_->call().a[0], c.bound);
        EXPECT_EQ(item_test_->count(), 0u);
        EXPECT_EQ(item_count(c.item), 1u);
    }
}

TEST_F(SettlementTest, AwardIsRefused) {
    struct Case {
        const char* name;
        uint8_t links;
        uint16_t mode, scene;
        uint8_t series_mode;
        uint32_t count;
        uint32_t item;
    };
    for (const Case& c :
         {Case{"two links", 2, 4, 40, 1, 0, 0}, Case{"versus without a series", 1, 10, 40, 0, 0, 0},
          Case{"mode 11 without a series", 1, 11, 40, 0, 0, 0}, Case{"scene 27 without a series", 1, 4, 27, 0, 0, 0},
          Case{"scene 33 without a series", 1, 4, 33, 0, 0, 0}, Case{"scene 95 without a series", 1, 4, 95, 0, 0, 0},
          Case{"scene 181 without a series", 1, 4, 181, 0, 0, 0}, Case{"scene 180 is open", 1, 4, 180, 0, 0, 1},
          Case{"versus in a series", 1, 10, 40, 1, 0, 1}, Case{"count 99", 1, 4, 40, 0, 99, 0},
          Case{"count 98", 1, 4, 40, 0, 98, 1}}) {
        SCOPED_TRACE(c.name);
        fresh();
        put8(kA + rec::kLinksActing, c.links);
        put16(kA + rec::kHpMax, 100);
        put16(kGameMode, c.mode);
        put16(kScene, c.scene);
        put8(kSeries + rec::kSeriesMode, c.series_mode);
        count_->returns(c.count);
        draws_ = {0};
        const auto before = snapshot({{kA, kA + rec::kRecordSize}});
        EXPECT_EQ(award(0), c.item);
        if (c.item == 0) expect_only_changed(before, {});
    }
}

TEST_F(SettlementTest, AwardWithThePlaceFlagLeavesAPickupInTheField) {
    put8(kA + rec::kLinksActing, 1);
    put16(kA + rec::kHpMax, 100);
    draws_ = {0};
    EXPECT_EQ(award(0x101), 0u);
    ASSERT_EQ(pickup_->count(), 1u);
    const auto& p = pickup_->call();
    EXPECT_EQ(p.f12, 1.5f);
    EXPECT_EQ(p.f14, -2.0f);
    EXPECT_EQ((std::vector<uint32_t>{p.a[2], p.a[3], p.stack[0], p.stack[1], p.stack[2]}),
              (std::vector<uint32_t>{0x40400000, 0x123, 0, 1, 0}));
    ASSERT_EQ(mark_->count(), 1u);
    EXPECT_EQ(mark_->call().a[0], 0x42u);
    EXPECT_EQ(item_count(1), 0u);

    // A flag whose low byte is 0, or game mode 5, puts the item in the record.
    for (const auto [flag, mode] : std::vector<std::pair<uint32_t, uint16_t>>{{0x100, 4}, {1, 5}}) {
        fresh();
        put8(kA + rec::kLinksActing, 1);
        put16(kA + rec::kHpMax, 100);
        put16(kGameMode, mode);
        draws_ = {0};
        EXPECT_EQ(award(flag), 1u);
        EXPECT_EQ(pickup_->count(), 0u);
        EXPECT_EQ(item_count(1), 1u);
    }
}

TEST_F(SettlementTest, AwardMarksNoLinkWhenNoPickupWasCreated) {
    put8(kA + rec::kLinksActing, 1);
    put16(kA + rec::kHpMax, 100);
    pickup_->returns(0);
    draws_ = {0};
    EXPECT_EQ(award(1), 0u);
    EXPECT_EQ(pickup_->count(), 1u);
    EXPECT_EQ(mark_->count(), 0u);
    EXPECT_EQ(item_count(1), 0u);
}

}  // namespace
