// The gameplay extras hooks over stand-ins of the hooked game functions and
// synthetic guest state: the Ostrel mode, the infinite gauges, the advantage,
// the vibration probe, the player-template load and the point cycle's jumps.
#include "extras_fixture.h"

namespace {

using extras_test::ExtrasTest;
using extras_test::g_stand_ins;

constexpr uint32_t kPowerMax = sym::combatant_a + 0x04;
constexpr uint32_t kPower = sym::combatant_a + 0x06;
constexpr uint32_t kStaminaMax = sym::combatant_a + 0x08;
constexpr uint32_t kStamina = sym::combatant_a + 0x0A;
constexpr uint32_t kAdvantage = sym::battle_opening_side;
constexpr uint32_t kProgress = sym::game_state + 0x04;
// The Code Key (item 38): its count in the item records that follow the table head.
constexpr uint32_t kCodeKeyCount = sym::item_table + 8 + 8 * qv::kCodeKeyItem + 4;
constexpr uint32_t kHpLevel = sym::player_attributes + 0x04;

using ExtrasHooksTest = ExtrasTest;

TEST_F(ExtrasHooksTest, InstallHandsTheSevenHooksToTheirRows) {
    qv::reset_port_hooks_for_tests();
    qv::install_extras_hooks();
    const std::pair<uint32_t, dirura::GuestFn*> rows[] = {
        {sym::pad_read, qv::extras::hook_pad_read_cycle},
        {sym::battle::combatant_apply_damage, qv::extras::hook_combatant_apply_damage},
        {sym::companion::func_80379F04_1303514, qv::extras::hook_field_damage},
        {sym::item_add_count, qv::extras::hook_item_add_count},
        {sym::attributes_unpack, qv::extras::hook_attributes_unpack},
        {sym::player_template_load, qv::extras::hook_player_template_load},
        {sym::func_80002BE0_37E0, qv::extras::hook_accessory_probe},
    };
    for (const auto& [address, hook] : rows) EXPECT_EQ(qv::port_hook(address), hook) << std::hex << address;
    qv::reset_port_hooks_for_tests();
}

TEST_F(ExtrasHooksTest, OstrelModeZeroesDamageToThePlayerOnly) {
    struct Case {
        bool ostrel;
        uint32_t target;
        uint32_t amount, seen;
    };
    const Case cases[] = {
        {true, sym::combatant_a, 40, 0},
        {true, sym::combatant_a + 0x39C, 40, 40},  // the opponent
        {false, sym::combatant_a, 40, 40},
    };
    for (const Case& c : cases) {
        qv::set_ostrel_mode(c.ostrel);
        g_stand_ins.calls.clear();
        args({c.target, c.amount});
        run(qv::extras::hook_combatant_apply_damage);
        ASSERT_EQ(g_stand_ins.calls.size(), 1u);
        EXPECT_EQ(g_stand_ins.calls[0].a[0], c.target);
        EXPECT_EQ(g_stand_ins.calls[0].a[1], c.seen) << c.ostrel << " " << std::hex << c.target;
    }
}

TEST_F(ExtrasHooksTest, OstrelModeKeepsItemCountsFromGoingDown) {
    struct Case {
        bool ostrel;
        uint32_t amount, seen;
    };
    const Case cases[] = {{true, 0xFF, 0}, {true, 0xFFFFFFFE, 0}, {true, 3, 3}, {false, 0xFF, 0xFF}};
    for (const Case& c : cases) {
        qv::set_ostrel_mode(c.ostrel);
        g_stand_ins.calls.clear();
        args({5, c.amount});
        run(qv::extras::hook_item_add_count);
        ASSERT_EQ(g_stand_ins.calls.size(), 1u);
        EXPECT_EQ(g_stand_ins.calls[0].a[1], c.seen) << std::hex << c.amount;
    }
}

TEST_F(ExtrasHooksTest, OstrelModeHidesPendingFieldDamageAndKeepsItPending) {
    put16(sym::companion::field_damage_amount, 12);
    run(qv::extras::hook_field_damage);
    EXPECT_EQ(g_stand_ins.calls.back().field_damage, 12u);  // the mode is off: the game sees it

    qv::set_ostrel_mode(1);
    run(qv::extras::hook_field_damage);
    run(qv::extras::hook_field_damage);
    EXPECT_EQ(g_stand_ins.calls.back().field_damage, 0u);
    EXPECT_EQ(get16(sym::companion::field_damage_amount), 12u);
    EXPECT_EQ(g_stand_ins.calls.size(), 3u);
}

// The gauges and the advantage after one game frame, for each flag.
TEST_F(ExtrasHooksTest, FrameRefillsGaugesWithPlausibleMaximaAndRaisesTheAdvantage) {
    struct Case {
        const char* name;
        uint8_t ostrel, power, stamina, advantage;
        uint16_t max, current;
        uint8_t advantage_before;
        uint16_t power_after, stamina_after;
        uint8_t advantage_after;
    };
    const Case cases[] = {
        {"power", 0, 1, 0, 0, 500, 100, 0, 500, 100, 0},
        {"stamina", 0, 0, 1, 0, 500, 100, 0, 100, 500, 0},
        {"ostrel fills both", 1, 0, 0, 0, 500, 100, 0, 500, 500, 0},
        {"maximum 0", 0, 1, 1, 0, 0, 100, 0, 100, 100, 0},
        {"maximum 10000", 0, 1, 1, 0, 10000, 100, 0, 100, 100, 0},
        {"maximum 9999", 0, 1, 0, 0, 9999, 100, 0, 9999, 100, 0},
        {"nothing on", 0, 0, 0, 0, 500, 100, 1, 100, 100, 1},
        {"advantage", 0, 0, 0, 1, 500, 100, 1, 100, 100, 2},
        {"advantage above 2 stays", 0, 0, 0, 1, 500, 100, 3, 100, 100, 3},
    };
    for (const Case& c : cases) {
        qv::set_ostrel_mode(c.ostrel);
        qv::set_infinite_power(c.power);
        qv::set_infinite_stamina(c.stamina);
        qv::set_advantage(c.advantage);
        put16(kPowerMax, c.max);
        put16(kPower, c.current);
        put16(kStaminaMax, c.max);
        put16(kStamina, c.current);
        put8(kAdvantage, c.advantage_before);
        run(qv::extras::hook_pad_read_cycle);
        EXPECT_EQ(get16(kPower), c.power_after) << c.name;
        EXPECT_EQ(get16(kStamina), c.stamina_after) << c.name;
        EXPECT_EQ(get8(kAdvantage), c.advantage_after) << c.name;
    }
    EXPECT_EQ(g_stand_ins.of(sym::pad_read).size(), std::size(cases));  // the game's read ran each frame
}

TEST_F(ExtrasHooksTest, NoInfiniteGaugesSwitchLeavesGaugesAlone) {
    setenv("QV_NO_INF_GAUGES", "1", 1);
    qv::reset_extras_for_tests();
    qv::set_ostrel_mode(1);
    put16(kPowerMax, 500);
    put16(kPower, 100);
    run(qv::extras::hook_pad_read_cycle);
    EXPECT_EQ(get16(kPower), 100u);
    unsetenv("QV_NO_INF_GAUGES");
}

TEST_F(ExtrasHooksTest, VibrationHidesTheRumblePaksAnswer) {
    struct Case {
        bool vibration;
        uint32_t answer, seen;
    };
    const Case cases[] = {{true, 7, 0}, {true, 0x107, 0}, {true, 3, 3}, {false, 7, 7}};
    for (const Case& c : cases) {
        qv::input_set_vibration(c.vibration);
        g_stand_ins.probe_answer = c.answer;
        args({0});
        run(qv::extras::hook_accessory_probe);
        EXPECT_EQ(v0(), c.seen) << c.vibration << " " << c.answer;
    }
}

TEST_F(ExtrasHooksTest, OstrelModeMaximisesAttributesAfterAnUnpack) {
    put8(kHpLevel, 10);
    run(qv::extras::hook_attributes_unpack);
    EXPECT_EQ(get8(kHpLevel), 10u);
    qv::set_ostrel_mode(1);
    run(qv::extras::hook_attributes_unpack);
    EXPECT_EQ(get8(kHpLevel), 99u);
    EXPECT_EQ(g_stand_ins.of(sym::attributes_unpack).size(), 2u);
}

TEST_F(ExtrasHooksTest, TemplateLoadMarksTheGameTakesThePendingWarpAndRemovesTheCodeKeyOfAFreshGame) {
    qv::set_title_active_flag(true);
    put8(kCodeKeyCount, 1);
    put16(kProgress, 0);
    qv::request_level_warp(75);
    run(qv::extras::hook_player_template_load);

    EXPECT_TRUE(qv::game_loaded());
    EXPECT_FALSE(qv::title_active_flag());
    EXPECT_EQ(qv::take_level_warp(), -1);
    EXPECT_EQ(transitions(), (std::vector<std::vector<uint32_t>>{{15, 75, 1, 6, 0}}));
    EXPECT_EQ(get8(kCodeKeyCount), 0u);
    EXPECT_EQ(get8(kHpLevel), 0u);  // no Ostrel mode

    // A game with progress keeps its Code Key; nothing pending, no warp.
    put8(kCodeKeyCount, 1);
    put16(kProgress, 20);
    qv::set_ostrel_mode(1);
    run(qv::extras::hook_player_template_load);
    EXPECT_EQ(get8(kCodeKeyCount), 1u);
    EXPECT_EQ(transitions().size(), 1u);
    EXPECT_EQ(get8(kHpLevel), 99u);
}

// The point cycle's jump happens on the frame after the index changed.
TEST_F(ExtrasHooksTest, PointCycleJumpsWithALoadedGameUnlessTheIndexIsSkipped) {
    qv::set_game_loaded(1);
    qv::point_cycle_reset();
    qv::point_cycle_step(1, 10);
    qv::point_cycle_step(1, 10);
    qv::point_cycle_step(1, 10);
    for (int i = 0; i < 7; i++) qv::point_cycle_step(1, 1);
    ASSERT_EQ(qv::point_cycle_index(), 37);
    run(qv::extras::hook_pad_read_cycle);
    run(qv::extras::hook_pad_read_cycle);  // no change since: no second jump
    EXPECT_EQ(transitions(), (std::vector<std::vector<uint32_t>>{{15, 37, 1, 6, 0}}));

    qv::point_cycle_reset();  // index 0, which the skip file below names
    testkit::write_text(folder_.path() / "saves" / "skip_indices.txt", "0, 5 # hangs\n");
    qv::load_skip_list(true);
    run(qv::extras::hook_pad_read_cycle);
    EXPECT_EQ(transitions().size(), 1u);
}

TEST_F(ExtrasHooksTest, PointCycleWithoutAGamePreparesAFreeSlotAndTakesTheContinueRow) {
    save_test::Note note;
    note.title().seal_header();
    game_word(note, 0, 0x566, 20);  // slot 0 holds a game with progress
    write_note(note);
    std::vector<uint8_t> tmpl(0xD00, 0);
    tmpl[0x10] = 0x5A;
    write_template(tmpl);

    qv::point_cycle_reset();
    qv::point_cycle_step(1, 10);
    qv::point_cycle_step(1, 10);  // 20
    run(qv::extras::hook_pad_read_cycle);

    EXPECT_TRUE(transitions().empty());
    EXPECT_EQ(get8(sym::title::title_menu_cursor), 1u);
    EXPECT_TRUE(qv::inject_accept());
    const std::vector<uint8_t> file = pak();
    EXPECT_EQ(save_test::slot_byte(file, 0, 0x567), 20u);       // the saved game stays
    EXPECT_EQ(file.at(qv::kSlotsOffset + 0xD00 + 0x10), 0x5A);  // the template went to slot 1

    // The game then loads the prepared slot: the warp follows.
    run(qv::extras::hook_player_template_load);
    EXPECT_EQ(transitions(), (std::vector<std::vector<uint32_t>>{{15, 20, 1, 6, 0}}));
}

}  // namespace
