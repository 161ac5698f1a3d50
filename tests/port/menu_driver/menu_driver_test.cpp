// The menu driver over the menu model and stand-ins of the game's title
// handlers: held directions and their repeat, presses in one frame, the first
// frame after a return, the title steered through its cursor bytes and one
// injected A press, the game's own CONTINUE and NEW GAME paths, the battle
// screens, the attract timer, and process_goto's bookkeeping.
#include <algorithm>
#include <cmath>

#include "driver_fixture.h"

namespace {

using namespace driver_test;

constexpr uint16_t A = 0x8000, B = 0x4000, UP = 0x0800, DOWN = 0x0400, LEFT = 0x0200;

// ---- the held-direction repeat ----

TEST(NavRepeat, HeldDirectionMovesAtOnceThenAfterPointFourThenFasterDownToThirtyMs) {
    qv::NavRepeat repeat;
    std::vector<double> moves;
    for (int k = 0; k <= 20000; k++) {  // 2 s in steps of 0.1 ms
        const double t = k * 1e-4;
        if (repeat.step(DOWN, t)) moves.push_back(t);
    }
    ASSERT_GE(moves.size(), 20u);
    EXPECT_EQ(moves[0], 0.0);
    EXPECT_NEAR(moves[1] - moves[0], 0.4, 2e-4);
    for (size_t n = 1; n + 1 < moves.size(); n++) {
        const double want = std::max(0.1 - 0.006 * static_cast<double>(n), 0.03);
        EXPECT_NEAR(moves[n + 1] - moves[n], want, 2e-4) << "repeat " << n;
    }
}

TEST(NavRepeat, NewDirectionOrReleaseStartsOver) {
    qv::NavRepeat repeat;
    EXPECT_TRUE(repeat.step(DOWN, 0.0));
    EXPECT_FALSE(repeat.step(DOWN, 0.2));
    EXPECT_TRUE(repeat.step(UP, 0.25));  // another set moves at once
    EXPECT_FALSE(repeat.step(UP, 0.5));
    EXPECT_FALSE(repeat.step(0, 0.55));
    EXPECT_TRUE(repeat.step(UP, 0.56));  // released and held again
}

// ---- one frame of the driver ----

TEST_F(DriverTest, HeldDirectionsMoveTheCursorUpFirst) {
    struct Case {
        uint16_t held;
        int want;
    };
    for (const Case c : {Case{UP, 0}, Case{DOWN, 2}, Case{UP | DOWN, 0}}) {
        qv::reset_menu_driver_for_tests();
        qv::set_menu_clock_for_tests([] { return g_seen.now; });
        g_seen.cues.clear();
        qv::menu_reset_to(qv::kSettingsScreen);
        qv::current_menu_screen()->cursor = 1;
        frame(qv::port_menu_frame, c.held);
        EXPECT_EQ(cursor(), c.want) << "held " << c.held;
        EXPECT_EQ(g_seen.cues, std::vector<int>{0});
    }
}

TEST_F(DriverTest, SideMoveStoresTheItemsSettingAtOnce) {
    qv::menu_reset_to(qv::kSoundScreen);
    point_at(qv::kSoundScreen, 58);  // VOLUME
    const int before = item(qv::kSoundScreen, 58).index;
    ASSERT_GT(before, 0);
    frame(qv::port_menu_frame, LEFT);
    EXPECT_EQ(item(qv::kSoundScreen, 58).index, before - 1);
    EXPECT_EQ(config_value("audio", "volumen"), std::to_string((before - 1) * 10));
    EXPECT_EQ(g_seen.cues, std::vector<int>{0});
}

TEST_F(DriverTest, SaveEditItemsLearnWhetherTheyWereChangedOrAccepted) {
    static std::vector<std::vector<int>> seen;
    seen.clear();
    services_.apply_save_edit_effect = [](const qv::MenuItem& it, int id, int result, uint8_t*, MipsContext*) {
        seen.push_back({static_cast<int>(it.code), id, result, it.index});
        return true;
    };
    qv::set_menu_driver_services(services_);
    qv::MenuScreen& edit = screen(qv::kSaveEditScreen);
    qv::MenuItem save;
    save.label = "SAVE";
    save.kind = qv::ItemKind::Choice;
    save.code = 39;
    save.options = {"NEW GAME", "PARTIDA 1", "PARTIDA 2"};
    edit.items = {save};
    qv::menu_reset_to(qv::kSaveEditScreen);
    frame(qv::port_menu_frame, LEFT);
    frame(qv::port_menu_frame, 0, A);
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{39, qv::kSaveEditScreen, 1, 2}, {39, qv::kSaveEditScreen, 2, 2}}));
}

TEST_F(DriverTest, AcceptAndBackInOneFrameEndWithBack) {
    qv::menu_reset_to(qv::kSettingsScreen);
    point_at(qv::kSettingsScreen, 13);  // LANGUAGE opens screen 6
    frame(qv::port_menu_frame, 0, A | B);
    EXPECT_EQ(screen_id(), qv::kSettingsScreen);
    EXPECT_EQ(qv::menu_depth(), 2);
    EXPECT_EQ(g_seen.cues, std::vector<int>{2});
}

TEST_F(DriverTest, RunningCaptureOrItsCooldownHoldsTheMenu) {
    qv::menu_reset_to(qv::kSettingsScreen);
    g_seen.capture_active = true;
    frame(qv::port_menu_frame, DOWN, A);
    EXPECT_EQ(g_seen.capture_polls, 1);
    EXPECT_EQ(cursor(), 0);
    EXPECT_EQ(qv::menu_depth(), 2);

    g_seen.capture_active = false;
    services_.binding_capture_cooldown = [] { return true; };
    qv::set_menu_driver_services(services_);
    frame(qv::port_menu_frame, DOWN, A);
    EXPECT_EQ(cursor(), 0);
    EXPECT_EQ(qv::menu_depth(), 2);
    EXPECT_TRUE(g_seen.cues.empty());
}

TEST_F(DriverTest, AcceptedBindingItemStartsItsCapture) {
    qv::menu_reset_to(qv::kControlsScreen);
    frame(qv::port_menu_frame, 0, A);
    ASSERT_EQ(g_seen.captures.size(), 1u);
    EXPECT_EQ(g_seen.captures[0], qv::current_menu_screen()->items[0].binding_key);
}

// ---- the title hooks ----

TEST_F(DriverTest, BattleModeSetsTheGamesCursorAndInjectsOneAPress) {
    // First frame on the title menu: A still held from before does nothing.
    frame(qv::hook_title_menu, 0, A, A);
    EXPECT_EQ(screen_id(), qv::kMainScreen);
    EXPECT_EQ(g_seen.latches, 1);
    EXPECT_EQ(g_seen.pad, std::vector<uint32_t>{0});  // the game's view is masked

    point_at(qv::kMainScreen, 4);  // BATTLE MODE
    frame(qv::hook_title_menu, 0, A, A);
    EXPECT_EQ(screen_id(), qv::kBattleScreen);
    EXPECT_EQ(get8(ti::title_menu_cursor), 2);
    EXPECT_EQ(g_seen.pad.back(), 0x8000u);
    EXPECT_FALSE(qv::inject_accept());

    frame(qv::hook_title_menu, 0, 0, A);
    EXPECT_EQ(g_seen.pad.back(), 0u);
    EXPECT_EQ(std::count(g_seen.pad.begin(), g_seen.pad.end(), 0x8000u), 1);
    EXPECT_EQ(g_seen.stick, std::vector<uint32_t>(3, 0));
    // Outside the hooked handlers the getters read the controller again.
    put16(kPressed, B);
    EXPECT_EQ(call(ti::title_pad_pressed) & 0xFFFF, B);
}

TEST_F(DriverTest, InputOnTheTitleRestartsTheIdleCountdown) {
    struct Case {
        uint16_t pressed, stick;
        uint16_t want;
    };
    for (const Case c : {Case{0, 0, 7}, Case{A, 0, 900}, Case{0, UP, 900}}) {
        put16(kProcess + 0x3C, 7);
        put16(sym::pad_record + 0x0C, c.stick);
        frame(qv::hook_title_menu, 0, 0, c.pressed);
        EXPECT_EQ(get16(kProcess + 0x3C), c.want) << c.pressed << " " << c.stick;
    }
}

TEST_F(DriverTest, ContinueSendsTheTitleToTheGamesPathAndStopsDrawing) {
    save_test::Note note;
    qv::SlotSummary s{};
    s.present = 1;
    s.area = 2;
    s.part = 1;
    note.summaries[3] = s;
    write_pak(save_test::pak_with(note.bytes()).bytes());
    qv::refresh_slot_screens_and_continue();
    ASSERT_TRUE(item(qv::kMainScreen, 1).enabled);
    auto& reset_repeat = fake(sym::pad_reset_auto_repeat);
    auto& sound = fake(sym::sound_play);

    frame(qv::hook_title_menu);  // the first frame only latches
    const uint64_t drawn = qv::menu_publish_count();
    EXPECT_EQ(drawn, 1u);
    point_at(qv::kMainScreen, 1);
    frame(qv::hook_title_menu, 0, A);
    ASSERT_EQ(g_seen.gotos.size(), 1u);
    EXPECT_EQ(g_seen.gotos[0], std::make_pair(kProcess, ti::func_801C3CDC));
    EXPECT_EQ(get32(kProcess + 0x1C), ti::func_801C3CDC);
    ASSERT_EQ(sound.count(), 1u);
    EXPECT_EQ(sound.call().a[0], 8u);
    ASSERT_EQ(reset_repeat.count(), 1u);
    EXPECT_EQ(reset_repeat.call().a[0], 0u);
    EXPECT_TRUE(qv::load_enter());
    EXPECT_EQ(g_seen.save_screen.back(), true);
    EXPECT_EQ(qv::menu_publish_count(), drawn);

    // Until the load screen runs the port menu neither moves nor draws.
    frame(qv::hook_title_menu, DOWN);
    EXPECT_EQ(cursor(), 0);
    EXPECT_EQ(qv::menu_publish_count(), drawn);
}

TEST_F(DriverTest, StartGameWritesTheDifficultyAndTakesTheGamesNewGamePath) {
    struct Case {
        int row;  // ULTIMATE, HARD, NORMAL
        uint8_t want;
    };
    for (const Case c : {Case{0, 2}, Case{1, 1}, Case{2, 0}}) {
        auto& child = fake(sym::process_create_child).returns(0x80240000);
        g_seen.gotos.clear();
        qv::MenuScreen& diff = screen(qv::kDifficultyScreen);
        for (size_t i = 0; i < diff.items.size(); i++) diff.items[i].selected = static_cast<int>(i) == c.row;
        qv::menu_reset_to(qv::kNewGameScreen);
        point_at(qv::kNewGameScreen, 3);
        put8(sym::game_state + 0x1D, 0xEE);
        frame(qv::port_menu_frame, 0, A);
        EXPECT_EQ(get8(sym::game_state + 0x1D), c.want) << "row " << c.row;
        ASSERT_EQ(child.count(), 1u);
        EXPECT_EQ(child.call().a[0], kProcess);
        EXPECT_EQ(child.call().a[1], sym::engine_child_descriptor_d);
        ASSERT_EQ(g_seen.gotos.size(), 1u);
        EXPECT_EQ(g_seen.gotos[0].second, ti::title_newgame_notice_open);
    }
}

TEST_F(DriverTest, BattleScreensDispatchToTheGamesSubmenus) {
    struct Case {
        const char* name;
        std::vector<int> stack;
        uint32_t code;  // the item under the cursor
        uint16_t press;
        int want_submenu;  // -1: unchanged
        int want_top;
        uint32_t want_goto;  // 0: none
    };
    const Case cases[] = {
        {"creature battle", {3}, 6, A, 1, qv::kCreatureBattleScreen, 0},
        {"back from battle", {3}, 6, B, 3, qv::kMainScreen, 0},
        {"survival", {3, 4}, 9, A, 1, qv::kCreatureBattleScreen, 0},
        {"back from creature battle", {3, 4}, 8, B, -1, qv::kMainScreen, ti::title_menu_reopen},
    };
    for (const Case& c : cases) {
        g_seen.gotos.clear();
        put8(ti::title_submenu_cursor, 0xEE);
        qv::set_inject_accept(false);
        qv::menu_reset_to(0);
        for (int id : c.stack) qv::menu_push(id);
        qv::MenuScreen& top = screen(c.stack.back());
        for (size_t i = 0; i < top.items.size(); i++)
            if (top.items[i].code == c.code) top.cursor = static_cast<int>(i);
        frame(qv::port_menu_frame, 0, c.press);
        EXPECT_EQ(screen_id(), c.want_top) << c.name;
        if (c.want_submenu >= 0) {
            EXPECT_EQ(get8(ti::title_submenu_cursor), c.want_submenu) << c.name;
            EXPECT_TRUE(qv::inject_accept()) << c.name;
        } else {
            EXPECT_EQ(get8(ti::title_submenu_cursor), 0xEE) << c.name;
        }
        if (c.want_goto != 0) {
            ASSERT_EQ(g_seen.gotos.size(), 1u) << c.name;
            EXPECT_EQ(g_seen.gotos[0].second, c.want_goto) << c.name;
        } else {
            EXPECT_TRUE(g_seen.gotos.empty()) << c.name;
        }
    }
}

TEST_F(DriverTest, SubmenuHookRunsTheMenuAroundTheGamesMaskedHandler) {
    qv::menu_reset_to(qv::kBattleScreen);
    point_at(qv::kBattleScreen, 6);
    frame(qv::hook_title_battle_menu, 0, A, A);
    EXPECT_EQ(g_seen.battle_menu, 1);
    EXPECT_EQ(get8(ti::title_submenu_cursor), 1);
    EXPECT_EQ(g_seen.pad, std::vector<uint32_t>{0x8000});  // the one injected press
    EXPECT_FALSE(qv::inject_accept());
    frame(qv::hook_title_series_menu, 0, 0, A);
    EXPECT_EQ(g_seen.series_menu, 1);
    EXPECT_EQ(g_seen.pad.back(), 0u);
    EXPECT_EQ(qv::menu_publish_count(), 2u);
}

TEST_F(DriverTest, ProcessGotoCountsClearsTheMenuListAndRunsTheGamesBody) {
    static std::vector<std::string> steps;
    static bool area_title = false;
    steps.clear();
    qv::MenuDriverServices& s = services_;
    s.area_title_goto = [](uint32_t t) { steps.push_back("area " + std::to_string(t)); };
    s.logo_goto = [](uint32_t t) { steps.push_back("logo " + std::to_string(t)); };
    s.battle_watch_goto = [](uint32_t p, uint32_t t, uint32_t) {
        steps.push_back("watch " + std::to_string(p) + " " + std::to_string(t));
    };
    s.area_title_active = [] { return area_title; };
    qv::set_menu_driver_services(s);

    struct Case {
        bool load_enter, area_title;
        bool cleared;
    };
    for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
        steps.clear();
        g_seen.gotos.clear();
        area_title = c.area_title;
        qv::set_load_enter(c.load_enter);
        qv::open_load_screen();
        qv::draw_port_menu(rdram());
        const int before = qv::screen_change_count();
        call(sym::process_goto, {kProcess, 0x80123450});
        EXPECT_EQ(qv::screen_change_count(), before + 1);
        EXPECT_EQ(qv::overlay_copy_shared_list().active, !c.cleared);
        EXPECT_EQ(qv::load_visit_open(), c.load_enter);  // the load visit ends unless entering it
        const std::string target = std::to_string(0x80123450u);
        EXPECT_EQ(steps, (std::vector<std::string>{"area " + target, "logo " + target,
                                                   "watch " + std::to_string(kProcess) + " " + target}));
        EXPECT_EQ(g_seen.gotos, (std::vector<std::pair<uint32_t, uint32_t>>{{kProcess, 0x80123450}}));
    }
}

}  // namespace
