// The battle control process from the start of a battle to the fight: the time
// count, the start, the shared block and the core load, the preparation of the
// records, the set-up sub-states, the geometry between the fighters, the asset
// loads, the opening wait and the creation of the battle core's processes.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "battle/control/battle_control.h"
#include "control_process_fixture.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_addon.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace ctl = game::battle::control;
namespace rec = game::combatant;

using control_test::kProcess;
constexpr uint32_t kHud = 0x80301000;
constexpr uint32_t kLive = 0x80302000;
constexpr uint32_t kOpponent = 0x80303000;
constexpr uint32_t kSeries = sym::battle_series_block;

class BattleStartTest : public control_test::ControlProcessTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fk(sym::process_goto);
    }

    size_t gotos() { return fk(sym::process_goto).count(); }

    void mode(uint16_t m) { put16(ctl::kGameMode, m); }
};

TEST_F(BattleStartTest, FightingTimeCountsInASeriesOrWhileFightingAndStopsAtTheTop) {
    struct Case {
        uint8_t series_mode, phase;
        uint32_t before, after;
    };
    for (const Case& c : {Case{0, 4, 10, 10}, Case{0, 8, 10, 10}, Case{0, 5, 10, 11}, Case{0, 6, 10, 11},
                          Case{0, 7, 10, 11}, Case{1, 2, 10, 11}, Case{2, 5, 0xFFFFFFFFu, 0xFFFFFFFFu}}) {
        SCOPED_TRACE(testing::Message() << int(c.series_mode) << " " << int(c.phase));
        put8(kSeries + ctl::kSeriesMode, c.series_mode);
        put8(sym::battle_phase, c.phase);
        put32(kSeries + ctl::kSeriesFightFrames, c.before);
        step(sym::battle::battle_control_count_time);
        EXPECT_EQ(get32(kSeries + ctl::kSeriesFightFrames), c.after);
    }
}

TEST_F(BattleStartTest, StartRecordsTheTimeSetsTheBattleFlagAndMovesOn) {
    put8(sym::battle_phase, 9);
    fk(sym::osGetTime).does([](uint8_t*, MipsContext* x) {
        x->r2 = 0x12;
        x->r3 = static_cast<int32_t>(0x89ABCDEF);
    });
    auto& flag = fk(sym::battle_flag_set);
    auto& sound = fk(sym::sound_play);
    step(sym::battle::battle_control_start);
    EXPECT_EQ(get8(sym::battle_phase), 0);
    EXPECT_EQ(get32(sym::battle::battle_start_time), 0x12u);
    EXPECT_EQ(get32(sym::battle::battle_start_time + 4), 0x89ABCDEFu);
    ASSERT_EQ(flag.count(), 1u);
    EXPECT_EQ(flag.call().a[0], 1u);
    ASSERT_EQ(sound.count(), 1u);
    EXPECT_EQ(sound.call().a[0], 7u);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_alloc_block);
}

// A failed allocation leaves the handler in place; the next frame tries again.
TEST_F(BattleStartTest, SharedBlockIsTakenAgainUntilTheAllocationSucceeds) {
    auto& release = fk(sym::resource_free_shared_block);
    uint32_t block = 0;
    auto& alloc = fk(sym::resource_alloc_shared_block).does([&](uint8_t*, MipsContext* x) { x->r2 = block; });
    step(sym::battle::battle_control_alloc_block);
    EXPECT_EQ(gotos(), 0u);
    block = 0x80310000;
    step(sym::battle::battle_control_alloc_block);
    EXPECT_EQ(release.count(), 2u);
    ASSERT_EQ(alloc.count(), 2u);
    EXPECT_EQ(alloc.call(1).a[0], 0x36FC0u);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_load_core);
}

TEST_F(BattleStartTest, BattleCoreLoadIsRetriedUntilItSucceeds) {
    uint32_t loaded = 0;
    auto& load = fk(sym::resource_load_gated).does([&](uint8_t*, MipsContext* x) { x->r2 = loaded; });
    step(sym::battle::battle_control_load_core);
    EXPECT_EQ(gotos(), 0u);
    loaded = 1;
    step(sym::battle::battle_control_load_core);
    ASSERT_EQ(load.count(), 2u);
    EXPECT_EQ(load.call(1).a[0], kProcess);
    EXPECT_EQ(load.call(1).a[1], 57u);
    EXPECT_EQ(load.call(1).a[2], 1u);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_prepare);
}

class PrepareTest : public BattleStartTest {
protected:
    void SetUp() override {
        BattleStartTest::SetUp();
        fk(sym::player_bitset_count).does([this](uint8_t*, MipsContext* x) { x->r2 = bits; });
        fk(sym::input_source_get).does([this](uint8_t*, MipsContext* x) { x->r2 = input_source; });
        // The set-up from the attributes fills side A's gauge.
        fk(sym::battle::combatant_setup_from_attributes).does([this](uint8_t*, MipsContext*) {
            put16(sym::combatant_a + rec::kHpMax, 300);
            put16(sym::combatant_a + rec::kHp, 120);
        });
    }
    uint32_t bits = 0;
    uint32_t input_source = 0;
};

TEST_F(PrepareTest, SeriesLengthFirstFightItemsAndGauge) {
    struct Case {
        uint8_t series_mode, index;
        uint32_t bits;
        uint16_t length;  // expected
        bool cleared;     // items cleared and gauge refilled
    };
    for (const Case& c : {Case{0, 0, 5, 7, false}, Case{1, 0, 0, 5, true}, Case{1, 2, 0, 5, false},
                          Case{2, 0, 6, 4, true}, Case{2, 1, 1, 0xFFFF, false}, Case{2, 0, 0, 0xFFFE, true}}) {
        SCOPED_TRACE(testing::Message() << int(c.series_mode) << " " << int(c.index) << " " << c.bits);
        put8(kSeries + ctl::kSeriesMode, c.series_mode);
        put8(kSeries + ctl::kSeriesIndex, c.index);
        put16(kSeries + ctl::kSeriesLength, 7);
        bits = c.bits;
        for (uint32_t i = 0; i < rec::kItemCountEntries; i++) put8(sym::combatant_a + rec::kItemCounts + i, 0x83);
        put8(sym::combatant_a + rec::kItemCounts + rec::kItemCountEntries, 0x55);  // past the counts
        step(sym::battle::battle_control_prepare);
        EXPECT_EQ(get16(kSeries + ctl::kSeriesLength), c.length);
        EXPECT_EQ(get8(sym::combatant_a + rec::kItemCounts), c.cleared ? 0 : 0x83);
        EXPECT_EQ(get8(sym::combatant_a + rec::kItemCounts + rec::kItemCountEntries - 1), c.cleared ? 0 : 0x83);
        EXPECT_EQ(get8(sym::combatant_a + rec::kItemCounts + rec::kItemCountEntries), 0x55);
        EXPECT_EQ(get16(sym::combatant_a + rec::kHp), c.cleared ? 300 : 120);
    }
}

TEST_F(PrepareTest, ClearsTheFlagsWorkAreaAndScratchAndSetsThePulses) {
    for (const uint32_t r : {sym::combatant_a, sym::combatant_b}) {
        put32(r + rec::kFlags, 0xFFFFFFFFu);
        put32(r + rec::kFlags2, 0xFFFFFFFFu);
    }
    put16(ctl::kFrameCounter, 0x12C5);
    put8(sym::battle_link_active, 1);
    for (const uint32_t off : {ctl::kEndFlag, ctl::kVersusStep, ctl::kSetupStep}) put8(kProcess + off, 9);
    for (uint32_t i = 0; i < 35; i++) put8(sym::battle::battle_hit_scratch + i, 0xAA);
    put8(sym::battle::battle_hit_scratch + 35, 0xBB);
    put8(sym::battle_phase, 0);

    step(sym::battle::battle_control_prepare);

    for (const uint32_t r : {sym::combatant_a, sym::combatant_b}) {
        EXPECT_EQ(get32(r + rec::kFlags), 0x00000FFFu);
        EXPECT_EQ(get32(r + rec::kFlags2), 0x1FFFFFFFu);
    }
    EXPECT_EQ(get8(sym::combatant_a + rec::kPulse), 0x45);
    EXPECT_EQ(get8(sym::combatant_b + rec::kPulse), 0xC5);
    EXPECT_EQ(get8(sym::battle_link_active), 0);
    for (const uint32_t off : {ctl::kEndFlag, ctl::kVersusStep, ctl::kSetupStep}) EXPECT_EQ(get8(kProcess + off), 0);
    for (uint32_t i = 0; i < 35; i++) EXPECT_EQ(get8(sym::battle::battle_hit_scratch + i), 0) << i;
    EXPECT_EQ(get8(sym::battle::battle_hit_scratch + 35), 0xBB);
    ASSERT_EQ(fk(sym::battle::combatant_setup_from_attributes).count(), 1u);
    EXPECT_EQ(fk(sym::battle::combatant_setup_from_attributes).call().a[0], sym::combatant_a);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_setup);
    EXPECT_EQ(get8(sym::battle_phase), 1);
}

TEST_F(PrepareTest, BattlesStartedCountsOutsideVersusModeTenAndUncountedSeries) {
    struct Case {
        uint16_t before;
        uint32_t input_source;
        uint8_t series_mode, series_flag;
        uint16_t game_mode;
        uint16_t after;
    };
    for (const Case& c :
         {Case{3, 0, 0, 0, 4, 4}, Case{3, 2, 0, 0, 4, 3}, Case{3, 0, 1, 0, 4, 3}, Case{3, 0, 1, 1, 4, 4},
          Case{3, 0, 0, 0, 10, 3}, Case{3, 0, 0, 0, 11, 4}, Case{0xFFFF, 0, 0, 0, 4, 0xFFFF}}) {
        SCOPED_TRACE(testing::Message() << c.before << " " << c.input_source << " " << int(c.series_mode) << " "
                                        << int(c.series_flag) << " " << c.game_mode);
        put16(kSeries + ctl::kBattlesStarted, c.before);
        input_source = c.input_source;
        put8(kSeries + ctl::kSeriesMode, c.series_mode);
        put8(kSeries + ctl::kSeriesFlag, c.series_flag);
        mode(c.game_mode);
        step(sym::battle::battle_control_prepare);
        EXPECT_EQ(get16(kSeries + ctl::kBattlesStarted), c.after);
    }
}

class SetupTest : public BattleStartTest {
protected:
    void SetUp() override {
        BattleStartTest::SetUp();
        fk(sym::resource_load_gated).does([this](uint8_t*, MipsContext* x) { x->r2 = loaded; });
        fk(sym::battle::battle_flag_1a_get).does([this](uint8_t*, MipsContext* x) { x->r2 = flag_1a; });
        fk(sym::input_source_get).does([this](uint8_t*, MipsContext* x) { x->r2 = input_source; });
        fk(sym::process_create_child).does([this](uint8_t*, MipsContext* x) { x->r2 = child; });
        fk(sym::battle::combatant_pulse_value).does([](uint8_t*, MipsContext* x) {
            x->r2 = static_cast<uint32_t>(x->r4) == sym::combatant_a ? 0x1111 : static_cast<int32_t>(0xFFFFF222);
        });
        for (const uint32_t f : {sym::battle::combatant_setup_from_attributes, sym::battle_addon::addon_battle_setup,
                                 sym::battle::combatant_choose_style, sym::battle::combatant_copy_a_to_b,
                                 sym::battle::battle_setup_combatant, sym::battle::battle_apply_bonus_to_player}) {
            fk(f);
        }
        put32(ctl::kLivePtr, kLive);
        put32(ctl::kOpponentFighterPtr, kOpponent);
        put8(kLive + ctl::kFighterReady, 1);
        put8(kOpponent + ctl::kFighterReady, 1);
        put8(kProcess + ctl::kSetupStep, 3);
    }
    uint32_t loaded = 0, flag_1a = 0, input_source = 0, child = kHud;

    // The calls of the record set-up, in order, as (address, a0).
    std::vector<std::pair<uint32_t, uint32_t>> setup_calls() {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        size_t seen[8] = {};
        const uint32_t fns[] = {
            sym::battle::combatant_setup_from_attributes, sym::battle_addon::addon_battle_setup,
            sym::battle::combatant_choose_style,          sym::battle::combatant_copy_a_to_b,
            sym::battle::battle_setup_combatant,          sym::battle::battle_apply_bonus_to_player};
        for (const uint32_t addr : call_log()) {
            for (size_t i = 0; i < 6; i++) {
                if (addr == fns[i]) out.push_back({addr, fk(addr).call(seen[i]++).a[0]});
            }
        }
        return out;
    }
};

TEST_F(SetupTest, ArenaFileSubStatesByGameMode) {
    struct Case {
        uint16_t game_mode;
        uint8_t state;
        uint32_t loaded, flag_1a;
        uint8_t next;
        int file;  // file asked for, -1 none
    };
    for (const Case& c : {Case{4, 0, 1, 0, 1, 271}, Case{10, 0, 1, 0, 1, 273}, Case{11, 0, 0, 0, 0, 273},
                          Case{4, 1, 0, 0, 3, -1}, Case{4, 1, 0, 1, 1, 272}, Case{4, 1, 1, 1, 3, 272},
                          Case{10, 1, 0, 0, 1, 272}, Case{11, 1, 1, 0, 3, 272}, Case{4, 2, 1, 1, 2, -1}}) {
        SCOPED_TRACE(testing::Message() << c.game_mode << " " << int(c.state) << " " << c.loaded << " " << c.flag_1a);
        auto& load = fk(sym::resource_load_gated);
        const size_t loads = load.count();
        mode(c.game_mode);
        put8(kProcess + ctl::kSetupStep, c.state);
        loaded = c.loaded;
        flag_1a = c.flag_1a;
        step(sym::battle::battle_control_setup);
        EXPECT_EQ(get8(kProcess + ctl::kSetupStep), c.next);
        if (c.file < 0) {
            EXPECT_EQ(load.count(), loads);
        } else {
            ASSERT_EQ(load.count(), loads + 1);
            EXPECT_EQ(load.call(loads).a[1], static_cast<uint32_t>(c.file));
            EXPECT_EQ(load.call(loads).a[2], 0u);
        }
        EXPECT_EQ(gotos(), 0u);
    }
}

TEST_F(SetupTest, RecordsWaitForBothFighters) {
    for (const uint32_t fighter : {kLive, kOpponent}) {
        put8(fighter + ctl::kFighterReady, 0);
        step(sym::battle::battle_control_setup);
        put8(fighter + ctl::kFighterReady, 1);
    }
    put32(ctl::kOpponentFighterPtr, 0);  // side B not linked yet
    step(sym::battle::battle_control_setup);
    EXPECT_EQ(fk(sym::process_create_child).count(), 0u);
    EXPECT_EQ(gotos(), 0u);
    EXPECT_EQ(get8(kProcess + ctl::kSetupStep), 3);
}

TEST_F(SetupTest, StoryModeSetsUpSideBFromTheOpponentAndMovesToTheAssets) {
    mode(4);
    put8(sym::battle::battle_asset_step, 9);
    step(sym::battle::battle_control_setup);
    ASSERT_EQ(fk(sym::process_create_child).count(), 1u);
    EXPECT_EQ(fk(sym::process_create_child).call().a[0], kProcess);
    EXPECT_EQ(fk(sym::process_create_child).call().a[1], sym::battle::battle_hud_descriptor);
    EXPECT_EQ(get32(kProcess + ctl::kHudProcess), kHud);
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{sym::battle::combatant_choose_style, kLive},
                                                                 {sym::battle::combatant_copy_a_to_b, 0},
                                                                 {sym::battle::battle_setup_combatant, kOpponent},
                                                                 {sym::battle::battle_apply_bonus_to_player, 0}};
    auto calls = setup_calls();
    // copy_a_to_b and the bonus take no arguments.
    calls[1].second = calls[3].second = 0;
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(get16(sym::combatant_a + rec::kPulseValue), 0x1111);
    EXPECT_EQ(get16(sym::combatant_b + rec::kPulseValue), 0xF222);
    EXPECT_EQ(get8(kProcess + ctl::kSetupStep), 0);
    EXPECT_EQ(get8(sym::battle::battle_asset_step), 0);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_load_assets);
    EXPECT_EQ(get8(sym::battle_phase), 2);
}

TEST_F(SetupTest, VersusModeSetsUpBothSidesFromTheAttributesAndTheAddOn) {
    mode(11);
    step(sym::battle::battle_control_setup);
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {sym::battle::combatant_setup_from_attributes, sym::combatant_b},
        {sym::battle_addon::addon_battle_setup, sym::combatant_a},
        {sym::battle_addon::addon_battle_setup, sym::combatant_b},
        {sym::battle::combatant_choose_style, kLive},
        {sym::battle::combatant_choose_style, kOpponent}};
    EXPECT_EQ(setup_calls(), expected);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_load_assets);
}

// Without a free process for the HUD nothing is written and nothing set up;
// the next frame tries again.
TEST_F(SetupTest, MissingHudProcessWaitsAndTriesAgain) {
    mode(4);
    child = 0;
    put32(kProcess + ctl::kHudProcess, 0x80305000);
    step(sym::battle::battle_control_setup);
    EXPECT_EQ(get32(kProcess + ctl::kHudProcess), 0x80305000u);
    EXPECT_TRUE(setup_calls().empty());
    EXPECT_EQ(gotos(), 0u);
    EXPECT_EQ(get8(kProcess + ctl::kSetupStep), 3);
    child = kHud;
    step(sym::battle::battle_control_setup);
    EXPECT_EQ(get32(kProcess + ctl::kHudProcess), kHud);
    EXPECT_EQ(setup_calls().size(), 4u);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_load_assets);
}

TEST_F(SetupTest, OpeningSideAndInputSourceRefillTheGauges) {
    struct Case {
        uint8_t opening;
        uint32_t input_source;
        bool b_hp, a_power;
        size_t source_reads;
    };
    for (const Case& c : {Case{0, 0, false, false, 1}, Case{1, 0, true, false, 1}, Case{1, 2, true, true, 1},
                          Case{2, 2, false, true, 0}, Case{0, 2, false, true, 1}}) {
        SCOPED_TRACE(testing::Message() << int(c.opening) << " " << c.input_source);
        put8(kProcess + ctl::kSetupStep, 3);
        put8(sym::battle_opening_side, c.opening);
        input_source = c.input_source;
        put16(sym::combatant_b + rec::kHpMax, 500);
        put16(sym::combatant_b + rec::kHp, 10);
        put16(sym::combatant_a + rec::kPowerMax, 400);
        put16(sym::combatant_a + rec::kPower, 20);
        const size_t reads = fk(sym::input_source_get).count();
        step(sym::battle::battle_control_setup);
        EXPECT_EQ(get16(sym::combatant_b + rec::kHp), c.b_hp ? 500 : 10);
        EXPECT_EQ(get16(sym::combatant_a + rec::kPower), c.a_power ? 400 : 20);
        EXPECT_EQ(fk(sym::input_source_get).count() - reads, c.source_reads);
    }
}

TEST_F(BattleStartTest, GeometryIsTheOffsetDistancesAndAxisBetweenTheModels) {
    const uint32_t player_object = 0x80306000, player_model = 0x80306100;
    const uint32_t node = 0x80307000, opponent_object = 0x80307100, opponent_model = 0x80307200;
    put32(ctl::kPlayerObjectPtr, player_object);
    put32(player_object + 0x2C, player_model);
    put32(sym::opponent_actor_ref, node);
    put32(node, kOpponent);
    put32(kOpponent + 0x24, opponent_object);
    put32(opponent_object + 0x2C, opponent_model);
    putf(player_model + 0x04, 1.0f);
    putf(player_model + 0x08, 2.0f);
    putf(player_model + 0x0C, 3.0f);
    putf(opponent_model + 0x04, 4.0f);
    putf(opponent_model + 0x08, 14.0f);
    putf(opponent_model + 0x0C, -1.0f);
    auto& root = fk(sym::math_sqrtf).does([](uint8_t*, MipsContext* x) { x->f0.fl = std::sqrt(x->f12.fl); });
    auto& atan = fk(sym::angle_atan2).returns(0x1ABC);

    call(sym::battle::battle_geometry_update);

    EXPECT_EQ(getf(sym::battle_delta), 3.0f);
    EXPECT_EQ(getf(sym::battle_delta + 4), 12.0f);
    EXPECT_EQ(getf(sym::battle_delta + 8), -4.0f);
    EXPECT_EQ(getf(sym::battle_distance_xz), 5.0f);
    EXPECT_EQ(getf(sym::battle_distance), 13.0f);
    ASSERT_EQ(root.count(), 2u);
    EXPECT_EQ(root.call(0).f12, 25.0f);
    EXPECT_EQ(root.call(1).f12, 169.0f);
    ASSERT_EQ(atan.count(), 1u);
    EXPECT_EQ(atan.call().f12, 3.0f);
    EXPECT_EQ(atan.call().f14, -4.0f);
    EXPECT_EQ(get16(sym::battle_axis), 0x1ABC);

    // Before side B has linked its node nothing is read through it.
    put32(sym::opponent_actor_ref, 0);
    putf(sym::battle_delta, 99.0f);
    call(sym::battle::battle_geometry_update);
    EXPECT_EQ(getf(sym::battle_delta), 99.0f);
    EXPECT_EQ(root.count(), 2u);
}

class AssetsTest : public BattleStartTest {
protected:
    void SetUp() override {
        BattleStartTest::SetUp();
        fk(sym::resource_load_gated).does([this](uint8_t*, MipsContext* x) {
            x->r2 = 1;
            if (!answers.empty()) {
                x->r2 = answers.front();
                answers.pop_front();
            }
        });
        fk(sym::battle::func_8022AF94_10F4EB4);
        fk(sym::battle::battle_geometry_update);
        put32(ctl::kOpponentFighterPtr, kOpponent);
    }
    // The loader's next answers (1 loaded, 0 refused); it loads once they run out.
    std::deque<uint32_t> answers;

    std::vector<uint32_t> files() {
        std::vector<uint32_t> out;
        for (const auto& c : fk(sym::resource_load_gated).calls()) out.push_back(c.a[1]);
        return out;
    }
};

TEST_F(AssetsTest, SeveralFilesLoadInOneFrameAndARefusedOneIsRetried) {
    mode(10);
    answers = {1, 1, 0};
    step(sym::battle::battle_control_load_assets);
    EXPECT_EQ(files(), (std::vector<uint32_t>{426, 427, 428}));
    EXPECT_EQ(get8(sym::battle::battle_asset_step), 2);
    EXPECT_EQ(gotos(), 0u);

    step(sym::battle::battle_control_load_assets);
    const std::vector<uint32_t> all = {426, 427, 428, 428, 429, 431, 432, 433, 434,
                                       435, 436, 437, 438, 439, 440, 293, 295};
    EXPECT_EQ(files(), all);
    EXPECT_EQ(fk(sym::battle::func_8022AF94_10F4EB4).count(), 0u);  // no module in versus battles
    EXPECT_EQ(get8(sym::battle::battle_asset_step), 17);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_intro_wait);
    EXPECT_EQ(get8(sym::battle_phase), 3);
    EXPECT_EQ(fk(sym::battle::battle_geometry_update).count(), 1u);
}

TEST_F(AssetsTest, EnemyModuleWaitsForAFreeLoaderAndMemory) {
    struct Case {
        uint16_t game_mode;
        uint32_t owner;
        uint8_t pending;
        uint32_t free_memory;
        bool loaded;
        uint8_t pending_after;
    };
    for (const Case& c : {Case{4, 0, 0, 0x2000, true, 1}, Case{5, 0, 0, 0, true, 1}, Case{15, 0, 0, 0x100, true, 1},
                          Case{4, kProcess, 0, 0, false, 0}, Case{4, 0, 1, 0, false, 1},
                          Case{4, 0, 0, 0x2001, false, 1}, Case{6, 0, 0, 0x9000, false, 0}}) {
        SCOPED_TRACE(testing::Message() << c.game_mode << " " << c.owner << " " << int(c.pending) << " "
                                        << c.free_memory);
        auto& module = fk(sym::battle::func_8022AF94_10F4EB4);
        const size_t modules = module.count(), moves = gotos();
        mode(c.game_mode);
        put32(ctl::kLoadOwner, c.owner);
        put8(ctl::kLoadPending, c.pending);
        put32(ctl::kFreeMemoryWord, c.free_memory);
        put8(sym::battle::battle_asset_step, 16);
        step(sym::battle::battle_control_load_assets);
        EXPECT_EQ(module.count() - modules, c.loaded ? 1u : 0u);
        if (c.loaded) {
            EXPECT_EQ(module.call(modules).a[0], kOpponent);
        }
        const bool done = c.loaded || c.game_mode == 6;
        EXPECT_EQ(get8(sym::battle::battle_asset_step), done ? 17 : 16);
        EXPECT_EQ(gotos() - moves, done ? 1u : 0u);
        EXPECT_EQ(get8(ctl::kLoadPending), c.pending_after);
        EXPECT_TRUE(files().empty());
    }
}

class IntroWaitTest : public BattleStartTest {
protected:
    void SetUp() override {
        BattleStartTest::SetUp();
        fk(sym::osGetTime).does([this](uint8_t*, MipsContext* x) {
            x->r2 = static_cast<int32_t>(static_cast<uint32_t>(now >> 32));
            x->r3 = static_cast<int32_t>(static_cast<uint32_t>(now));
        });
        fk(sym::input_source_get).does([this](uint8_t*, MipsContext* x) { x->r2 = input_source; });
        fk(sym::battle::battle_play_theme);
        fk(sym::battle::battle_geometry_update);
        put32(sym::battle::battle_start_time, 0x1);
        put32(sym::battle::battle_start_time + 4, 0xFFFFFF00u);
        putd(sym::battle::battle_intro_wait_divisor, 1000.0);
    }
    uint64_t start() const { return 0x1FFFFFF00ull; }
    // OS ticks after the start that make the given microseconds.
    static uint64_t ticks_for_micros(uint64_t us) { return (us * 3000 + 63) / 64; }
    uint64_t now = 0;
    uint32_t input_source = 0;
};

TEST_F(IntroWaitTest, WaitsThirtyOneUnitsOfTheDivisorThenStartsTheTheme) {
    struct Case {
        uint64_t micros;
        bool passes;
    };
    for (const Case& c :
         {Case{30999, false}, Case{31000, true}, Case{0, false}, Case{1000ull * 0x100000000ull, true}}) {
        SCOPED_TRACE(c.micros);
        const size_t moves = gotos(), themes = fk(sym::battle::battle_play_theme).count();
        now = start() + ticks_for_micros(c.micros);
        step(sym::battle::battle_control_intro_wait);
        EXPECT_EQ(gotos() - moves, c.passes ? 1u : 0u);
        EXPECT_EQ(fk(sym::battle::battle_play_theme).count() - themes, c.passes ? 1u : 0u);
    }
    EXPECT_EQ(next_handler(), sym::battle::battle_control_wait_ready);
    EXPECT_EQ(fk(sym::battle::battle_geometry_update).count(), 4u);
}

TEST_F(IntroWaitTest, PendingLoadsHoldTheOpeningAndInputSourceTwoSkipsTheTheme) {
    now = start() + ticks_for_micros(40000);
    for (const uint32_t pending : {ctl::kLoadPending, ctl::kLoadPendingLast}) {
        put8(pending, 1);
        step(sym::battle::battle_control_intro_wait);
        put8(pending, 0);
    }
    EXPECT_EQ(gotos(), 0u);
    input_source = 2;
    step(sym::battle::battle_control_intro_wait);
    EXPECT_EQ(fk(sym::battle::battle_play_theme).count(), 0u);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_wait_ready);
}

TEST_F(BattleStartTest, WaitReadyMovesOnOnceTheFightersArePlaced) {
    auto& geometry = fk(sym::battle::battle_geometry_update);
    put8(kProcess + ctl::kSetupStep, 7);
    put8(sym::battle_phase, 3);
    step(sym::battle::battle_control_wait_ready);
    EXPECT_EQ(gotos(), 0u);
    EXPECT_EQ(get8(sym::battle_phase), 3);
    put8(ctl::kFightersPlaced, 1);
    step(sym::battle::battle_control_wait_ready);
    EXPECT_EQ(geometry.count(), 2u);
    EXPECT_EQ(get8(kProcess + ctl::kSetupStep), 0);
    EXPECT_EQ(get8(sym::battle_phase), 4);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_spawn_actors);
}

class SpawnTest : public BattleStartTest {
protected:
    void SetUp() override {
        BattleStartTest::SetUp();
        fk(sym::process_create_child).does([this](uint8_t*, MipsContext* x) {
            if (fail_next) {
                fail_next = false;
                x->r2 = 0;
                return;
            }
            x->r2 = next_child;
            next_child += 0x100;
        });
        fk(sym::battle::func_80229524_10F3444);
        put32(kProcess + ctl::kHudProcess, kHud);
        put8(kHud + ctl::kHudReady, 1);
        put32(ctl::kLivePtr, kLive);
        put32(ctl::kOpponentFighterPtr, kOpponent);
    }
    uint32_t next_child = 0x80310000;
    bool fail_next = false;

    struct Made {
        uint32_t descriptor, child;
    };
    std::vector<Made> made() {
        std::vector<Made> out;
        uint32_t c = 0x80310000;
        for (const auto& call : fk(sym::process_create_child).calls()) {
            EXPECT_EQ(call.a[0], kProcess);
            out.push_back({call.a[1], c});
            c += 0x100;
        }
        return out;
    }
};

TEST_F(SpawnTest, WaitsForTheHud) {
    put8(kHud + ctl::kHudReady, 0);
    step(sym::battle::battle_control_spawn_actors);
    EXPECT_EQ(fk(sym::process_create_child).count(), 0u);
    EXPECT_EQ(fk(sym::battle::func_80229524_10F3444).count(), 0u);
    EXPECT_EQ(gotos(), 0u);
}

TEST_F(SpawnTest, AHudThatEndedAfterAFailedSetUpCountsAsReady) {
    // The HUD cleared the word before it ended; its old record is not read.
    put32(kProcess + ctl::kHudProcess, 0);
    mode(4);
    step(sym::battle::battle_control_spawn_actors);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_frame);
    EXPECT_EQ(get8(sym::battle_phase), ctl::kPhaseFighting);
}

struct SpawnCase {
    uint16_t game_mode;
    std::vector<uint32_t> behaviours;  // fighters given enemy behaviour processes
    bool versus;
};

class SpawnByModeTest : public SpawnTest, public testing::WithParamInterface<SpawnCase> {};

TEST_P(SpawnByModeTest, CreatesTheCoreProcessesOfBothSides) {
    const SpawnCase& c = GetParam();
    mode(c.game_mode);
    put8(sym::battle_phase, 4);
    put8(kProcess + ctl::kSetupStep, 0);
    for (uint32_t a = 0x80310000; a < 0x80310800; a += 4) put32(a, 0xEEEEEEEEu);
    step(sym::battle::battle_control_spawn_actors);

    auto& behaviour = fk(sym::battle::func_80229524_10F3444);
    ASSERT_EQ(behaviour.count(), c.behaviours.size());
    for (size_t i = 0; i < c.behaviours.size(); i++) EXPECT_EQ(behaviour.call(i).a[0], c.behaviours[i]);

    const auto children = made();
    std::vector<uint32_t> descriptors;
    for (const Made& m : children) descriptors.push_back(m.descriptor);
    std::vector<uint32_t> expected = {sym::battle_core::battle_core_side_descriptor};
    if (c.versus) expected.push_back(sym::battle_core::battle_core_side_descriptor);
    for (const uint32_t d :
         {sym::battle_core::battle_core_record_descriptor, sym::battle_core::battle_core_record_descriptor,
          sym::battle_core::battle_core_watch_descriptor, sym::battle_core::battle_core_watch_descriptor}) {
        expected.push_back(d);
    }
    ASSERT_EQ(descriptors, expected);
    size_t k = 0;
    EXPECT_EQ(get8(children[k++].child + 0xA8), 0);
    if (c.versus) {
        EXPECT_EQ(get8(children[k++].child + 0xA8), 1);
    }
    EXPECT_EQ(get32(children[k++].child + 0x94), sym::combatant_a);
    EXPECT_EQ(get32(children[k++].child + 0x94), sym::combatant_b);
    EXPECT_EQ(get8(children[k++].child + 0xA8), 0);
    EXPECT_EQ(get8(children[k++].child + 0xA8), 1);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_frame);
    EXPECT_EQ(get8(sym::battle_phase), 5);
    EXPECT_EQ(get8(kProcess + ctl::kSetupStep), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, SpawnByModeTest,
                         testing::Values(SpawnCase{4, {kOpponent}, false}, SpawnCase{5, {kOpponent}, false},
                                         SpawnCase{15, {kOpponent, kLive}, false}, SpawnCase{10, {}, true},
                                         SpawnCase{11, {}, true}));

// A child that cannot be created is not written through; the next frame
// creates it and the rest, without creating the earlier ones again.
TEST_F(SpawnTest, MissingChildWaitsAndTheRestFollowOnALaterFrame) {
    mode(4);
    put8(sym::battle_phase, 4);
    // The second creation (side A's record process) finds no free process.
    fk(sym::process_create_child).does([this](uint8_t*, MipsContext* x) {
        const bool fail = fail_next && fk(sym::process_create_child).count() == 2;
        x->r2 = fail ? 0 : next_child;
        if (!fail) next_child += 0x100;
    });
    fail_next = true;
    const auto before = snapshot();
    step(sym::battle::battle_control_spawn_actors);
    EXPECT_EQ(fk(sym::process_create_child).count(), 2u);
    EXPECT_EQ(gotos(), 0u);
    expect_only_changed(before, {{0x80310000, 0x80310100}, {kProcess + 0x90, kProcess + 0x98}});

    fail_next = false;
    step(sym::battle::battle_control_spawn_actors);
    EXPECT_EQ(fk(sym::battle::func_80229524_10F3444).count(), 1u);
    const auto& calls = fk(sym::process_create_child).calls();
    ASSERT_EQ(calls.size(), 6u);
    const std::vector<uint32_t> expected = {
        sym::battle_core::battle_core_side_descriptor,   sym::battle_core::battle_core_record_descriptor,
        sym::battle_core::battle_core_record_descriptor, sym::battle_core::battle_core_record_descriptor,
        sym::battle_core::battle_core_watch_descriptor,  sym::battle_core::battle_core_watch_descriptor};
    for (size_t i = 0; i < calls.size(); i++) EXPECT_EQ(calls[i].a[1], expected[i]) << i;
    // The records went to the two children that were created.
    EXPECT_EQ(get32(0x80310100 + 0x94), sym::combatant_a);
    EXPECT_EQ(get32(0x80310200 + 0x94), sym::combatant_b);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_frame);
    EXPECT_EQ(get8(sym::battle_phase), 5);
}

}  // namespace
