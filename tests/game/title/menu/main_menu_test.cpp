// The title main menu: the cursor and its wrap, the rows' screens, the idle
// timer and the attract demo it starts, the hidden text, and the states that
// open the menu after the intro.
#include <gtest/gtest.h>

#include "menu_fixture.h"

namespace menu_test {
namespace {

namespace T = sym::title;

constexpr uint16_t kA = 0x8000, kB = 0x4000, kZ = 0x2000, kStart = 0x1000, kUp = 0x0800, kDown = 0x0400;
constexpr uint32_t kCentre = 2000;

class MainMenuTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        demo_ = &fake(T::title_demo_start);
        reset_ = &fake(sym::pad_reset_auto_repeat);
        start(T::func_801C1DB8_11BB888);
        timer(500);
    }
    uint8_t cursor() const { return get8(T::title_menu_cursor); }

    testkit::Fake *demo_ = nullptr, *reset_ = nullptr;
};

TEST_F(MainMenuTest, StickMovesTheCursorRoundFiveRowsAndRestartsTheIdleTimer) {
    struct Case {
        uint8_t from;
        uint16_t stick;
        uint8_t to;
        uint16_t timer_after;
    };
    const Case cases[] = {
        {0, kUp, 4, 899},         {4, kDown, 0, 899},       {2, kUp, 1, 899},    {2, kDown, 3, 899},
        {3, kUp | kDown, 3, 899}, {0, kUp | kDown, 0, 899}, {1, 0x0100, 1, 499}, {1, 0, 1, 499},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << int(c.from) << " stick " << c.stick);
        put8(T::title_menu_cursor, c.from);
        stick(c.stick);
        timer(500);
        const size_t before = compose_->count();
        frame();
        EXPECT_EQ(cursor(), c.to);
        EXPECT_EQ(timer(), c.timer_after);
        expect_composes({text(0, kCentre, 118 + 10 * c.to, T::title_menu_cursor_text)}, before);
        EXPECT_EQ(handler(), T::func_801C1DB8_11BB888);
    }
}

TEST_F(MainMenuTest, ConfirmOpensTheScreenOfTheRow) {
    struct Case {
        uint8_t row;
        uint16_t expansion;
        uint16_t buttons;
        uint32_t to;  // 0: the menu stays
        size_t sounds;
        uint8_t cursor_after;
    };
    const Case cases[] = {
        {0, 0, kA, T::title_newgame_menu_open, 0, 0},
        {1, 0, kZ, T::func_801C3CDC, 1, 1},
        {2, 0, kStart, T::title_battle_menu_open, 0, 2},
        {3, 0, kA | kB, T::title_option_open, 0, 3},
        {4, 1, kA, T::title_display_open, 0, 4},
        {4, 0, kA, 0, 0, 4},  // no memory expansion: row 4 does nothing
        {4, 2, kA, 0, 0, 4},
        {7, 0, kA, 0, 0, 0},  // a cursor beyond the rows goes back to row 0
        {0, 0, kB, 0, 0, 0},  // Back does nothing on the main menu
        {2, 0, 0x000F, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << int(c.row) << " buttons " << c.buttons);
        start(T::func_801C1DB8_11BB888);
        put8(T::title_menu_cursor, c.row);
        put16(sym::memory_expanded_at_boot_flag, c.expansion);
        put8(kGs + 0x1D, 2);
        press(c.buttons);
        timer(500);
        const size_t sounds = sound_->count(), resets = reset_->count();
        frame();
        EXPECT_EQ(handler(), c.to ? c.to : T::func_801C1DB8_11BB888);
        EXPECT_EQ(sound_->count() - sounds, c.sounds);
        if (c.sounds) {
            EXPECT_EQ(sound_->calls().back().a[0], 8u);
        }
        EXPECT_EQ(reset_->count() - resets, c.sounds);
        if (c.sounds) {
            EXPECT_EQ(reset_->calls().back().a[0], 0u);
        }
        EXPECT_EQ(get8(kGs + 0x1D), c.to == T::title_newgame_menu_open ? 0 : 2);
        EXPECT_EQ(cursor(), c.cursor_after);
        EXPECT_EQ(timer(), 499);  // presses leave the idle timer running
    }
    EXPECT_EQ(demo_->count(), 0u);
}

TEST_F(MainMenuTest, IdleTimerStartsADemoAndParksTheProcess) {
    timer(1);
    frame();
    EXPECT_EQ(timer(), 0);
    EXPECT_EQ(demo_->count(), 0u);
    frame();
    EXPECT_EQ(demo_->count(), 1u);
    ASSERT_EQ(sound_->count(), 1u);
    EXPECT_EQ(sound_->call().a[0], 8u);
    EXPECT_EQ(handler(), T::title_empty_handler);

    // Confirm in the frame the timer runs out: the row's screen is installed,
    // then replaced by the parking handler.
    start(T::func_801C1DB8_11BB888);
    put8(T::title_menu_cursor, 2);
    press(kA);
    timer(0);
    frame();
    ASSERT_GE(goto_->count(), 2u);
    EXPECT_EQ(goto_->calls()[goto_->count() - 2].a[1], T::title_battle_menu_open);
    EXPECT_EQ(handler(), T::title_empty_handler);
    EXPECT_EQ(demo_->count(), 2u);

    // A stick move in that frame restarts the timer instead.
    start(T::func_801C1DB8_11BB888);
    press(0);
    stick(kDown);
    timer(0);
    frame();
    EXPECT_EQ(timer(), 899);
    EXPECT_EQ(demo_->count(), 2u);
}

TEST_F(MainMenuTest, FadeInProgressFreezesTheMenu) {
    put8(kGs + 0x164, 1);
    put8(T::title_menu_cursor, 1);
    stick(kUp);
    press(kA);
    timer(0);
    frame();
    EXPECT_TRUE(call_log().empty());
    EXPECT_EQ(timer(), 0);
    EXPECT_EQ(cursor(), 1);
}

TEST_F(MainMenuTest, HiddenTextWhileThreeControllersHoldTheCButtons) {
    for (uint32_t pad = 0; pad < 3; pad++) put16(sym::pad_record + 32 * pad + 2, 0x800F);
    put8(T::title_menu_cursor, 0);
    stick(kDown);
    frame();
    expect_composes({text(10, 20, 20, T::title_hidden_text), text(0, kCentre, 128, T::title_menu_cursor_text)});

    put16(sym::pad_record + 64 + 2, 0x0007);  // controller 2 lets go of C-up
    stick(0);
    frame();
    expect_composes({text(0, kCentre, 128, T::title_menu_cursor_text)}, 2);
}

using DemoStartTest = MenuTest;

TEST_F(DemoStartTest, DemosPlayInTurnFromTheTable) {
    // Row i: kind 10 + i, scene 100 + i, fade-in 3 + i, fifth argument 0x200 + i.
    for (uint32_t i = 0; i < 4; i++) {
        const uint32_t row = T::title_demo_table + 8 * i;
        put_bytes(row, {0xEE, uint8_t(10 + i), 0, uint8_t(100 + i), 0xEE, uint8_t(3 + i), 2, uint8_t(i)});
    }
    for (uint32_t f : {sym::event_flags_b_clear_all, sym::event_flags_c_clear_all, sym::event_flags_clear_all,
                       T::title_settings_reset, sym::player_template_load, sym::pad_reset_auto_repeat_all}) {
        fake(f);
    }
    put16(kGs + 0x178, 0);
    const uint32_t order[] = {0, 1, 2, 3, 0};
    for (uint32_t n = 0; n < 5; n++) {
        const uint32_t i = order[n];
        call(T::title_demo_start);
        ASSERT_EQ(requests().size(), n + 1);
        EXPECT_EQ(requests().back(), (std::array<uint32_t, 5>{10 + i, 100 + i, 3 + i, 1, 0x200 + i})) << n;
        EXPECT_EQ(get16(kGs + 0x04), 100 + i);
        EXPECT_EQ(get16(kGs + 0x178), i + 1);
    }
    const std::vector<uint32_t> tail(call_log().end() - 7, call_log().end());
    EXPECT_EQ(tail,
              (std::vector<uint32_t>{sym::func_8012FE50_1028620, sym::event_flags_b_clear_all,
                                     sym::event_flags_c_clear_all, sym::event_flags_clear_all, T::title_settings_reset,
                                     sym::player_template_load, sym::pad_reset_auto_repeat_all}));

    put16(kGs + 0x178, 9);  // out of range: demo 0
    call(T::title_demo_start);
    EXPECT_EQ(requests().back()[1], 100u);
    EXPECT_EQ(get16(kGs + 0x178), 1);
}

// The menu's six texts of a composer: cursor on `row`, rows 0-3, row 4.
std::vector<Compose> menu_texts(uint32_t set, uint32_t row, bool expanded) {
    std::vector<Compose> v{text(0, kCentre, 118 + 10 * row, set)};
    for (uint32_t r = 0; r < 4; r++) v.push_back(text(1 + r, kCentre, 118 + 10 * r, set + 16 * (1 + r)));
    v.push_back(expanded ? text(5, kCentre, 158, set + 80) : text(5, kCentre, 158, set + 96, {6}));
    return v;
}

TEST_F(MainMenuTest, PressStartOpensTheMenuAfterThirtyFrames) {
    start(T::title_menu_delayed_open);
    put8(T::title_menu_cursor, 3);
    timer(30);
    for (int f = 0; f < 30; f++) frame();
    EXPECT_EQ(compose_->count(), 0u);
    EXPECT_EQ(handler(), T::title_menu_delayed_open);
    frame();
    expect_composes(menu_texts(T::title_menu_texts_first, 3, false));
    EXPECT_EQ(timer(), 900);
    EXPECT_EQ(handler(), T::func_801C1DB8_11BB888);

    // A submenu's way back composes the third set, the cursor on its row.
    put16(sym::memory_expanded_at_boot_flag, 1);
    put8(T::title_menu_cursor, 4);
    start(T::title_menu_reopen);
    timer(7);
    frame();
    expect_composes(menu_texts(T::title_menu_texts_third, 4, true), 6);
    EXPECT_EQ(timer(), 900);
    EXPECT_EQ(handler(), T::func_801C1DB8_11BB888);
}

TEST_F(MainMenuTest, SkippedIntroSetsTheMenuUpBehindTheFader) {
    constexpr uint32_t kFader = 0x80301000, kLettering = 0x80302000, kIntro = 0x80303000, kKept = 0x80304000;
    constexpr uint32_t kChild = 0x80305000, kRowFirst = 0x80306000;
    auto& spawn = fake(T::title_veil_spawn).returns(1);
    auto& shot = fake(sym::camera_set_shot).records_stack(13);
    auto& child = fake(sym::process_create_child).returns(kChild);
    auto& destroy = fake(sym::process_destroy);
    auto& alpha = fake(T::sprite_alpha_set_chain);
    auto& reverse = fake(T::title_veil_fade_out).returns(1);

    // With a fader: it is sped up to step 100 and sent to its fade-in.
    put32(T::title_veil_process, kFader);
    start(T::title_menu_skip_intro);
    frame();
    EXPECT_EQ(get8(kFader + 0x90), 100);
    EXPECT_EQ(handler(kFader), T::title_fader_fade_in);
    EXPECT_EQ(spawn.count(), 0u);
    EXPECT_EQ(handler(), T::title_menu_await_fade);
    // Without one, a fader is started with step 100.
    put32(T::title_veil_process, 0);
    start(T::title_menu_skip_intro);
    frame();
    ASSERT_EQ(spawn.count(), 1u);
    EXPECT_EQ(spawn.call().a[0], 100u);

    // Nothing until the fader has closed.
    put8(T::D_801CC8CC, 1);
    frame();
    EXPECT_EQ(shot.count(), 0u);
    EXPECT_EQ(handler(), T::title_menu_await_fade);

    put8(T::D_801CC8CC, 2);
    put32(T::title_menu_backdrops + 4, kKept);
    put32(T::title_child_slots, kIntro);
    put32(T::title_sprite_panel_process, kLettering);
    put32(T::title_sprite_row_first, kRowFirst);
    frame();
    ASSERT_EQ(shot.count(), 1u);
    const testkit::FakeCall& s = shot.call();
    EXPECT_EQ((std::array<uint32_t, 4>{s.a[0], s.a[1], s.a[2], s.a[3]}),
              (std::array<uint32_t, 4>{T::title_menu_shot, 640, kProcess, 0}));
    const float floats[] = {3.0f, 0.0f, 120.0f, -22.0f, 3.0f, 0.0f, 42.5f, 0.0f, 0.0f, 30.0f};
    EXPECT_EQ(s.stack[0], 1u);
    for (int i = 0; i < 10; i++) EXPECT_EQ(dirura::bits_f32(s.stack[1 + i]), floats[i]) << i;
    EXPECT_EQ(s.stack[11], 0xFFFFFFFFu);
    EXPECT_EQ(s.stack[12], 0xFFFFFFFFu);
    // Only the missing backdrop is made; only the intro process held is destroyed.
    ASSERT_EQ(child.count(), 1u);
    EXPECT_EQ(child.call().a[0], kProcess);
    EXPECT_EQ(child.call().a[1], T::title_second_shot_a_descriptor);
    EXPECT_EQ(get32(T::title_menu_backdrops), kChild);
    EXPECT_EQ(get32(T::title_menu_backdrops + 4), kKept);
    ASSERT_EQ(destroy.count(), 1u);
    EXPECT_EQ(destroy.call().a[0], kIntro);
    EXPECT_EQ(handler(), T::title_menu_arrange);

    put16(T::title_menu_delay, 77);
    frame();
    EXPECT_EQ(handler(kLettering), T::title_logo_layout);
    ASSERT_EQ(alpha.count(), 1u);
    EXPECT_EQ((std::array<uint32_t, 3>{alpha.call().a[0], alpha.call().a[1], alpha.call().a[2]}),
              (std::array<uint32_t, 3>{kRowFirst, 255, 5}));
    ASSERT_EQ(reverse.count(), 1u);
    EXPECT_EQ(reverse.call().a[0], static_cast<uint32_t>(-100));
    EXPECT_EQ(handler(), T::title_menu_compose_after_delay);

    // The menu is composed (second set) on the 30th frame of the delay.
    for (int f = 0; f < 29; f++) frame();
    EXPECT_EQ(compose_->count(), 0u);
    frame();
    expect_composes(menu_texts(T::title_menu_texts_second, 0, false));
    EXPECT_EQ(handler(), T::title_menu_await_fader_gone);

    // It runs once the fader is gone, with a full idle timer.
    put8(T::D_801CC8CC, 1);
    frame();
    EXPECT_EQ(handler(), T::title_menu_await_fader_gone);
    put8(T::D_801CC8CC, 0);
    timer(3);
    frame();
    EXPECT_EQ(timer(), 900);
    EXPECT_EQ(handler(), T::func_801C1DB8_11BB888);
}

}  // namespace
}  // namespace menu_test
