// The field menu and the item window run frame by frame: opening, building,
// the d-pad and buttons, the item window's grid and preview models, the use
// with its flight to the fighter, and the five-frame closes.
#include "menu_window_fixture.h"

namespace menu_test {
namespace {

class MenuWindowRunTest : public WindowTest {
protected:
    static constexpr uint32_t kPlayer = 0x80330000, kFoe = 0x80331000, kCamera = 0x80335000;

    void SetUp() override {
        WindowTest::SetUp();
        plain_table();
        entry(0, 0, 3, 11, 6, 2, 3);  // usable anywhere
        entry(0, 1, 2, 12, 7, 2, 3);  // battles only
        entry(0, 2, 3, 22, 8, 2, 3);  // class B
        counts_[{0, 11}] = 4;
        counts_[{0, 12}] = 2;
        counts_[{0, 22}] = 1;
        put32(kLivePtr, kPlayer);
        put32(kOpponent, kFoe);
        put32(kPlayer + 0x5C, 0x80336000);
        put32(kFoe + 0x5C, 0x80337000);
        put32(gs(0xE8), kCamera);
        put32(kCamera + 0x2C, 0x80338000);
        put32(kWindow + 0x1C, sym::field_menu_open);
        put32(kWindow + 0x98, 0);
        put8(kWindow + 0x92, 0);
    }

    void open_menu() {
        frame();  // open
        frame();  // build
        ASSERT_EQ(get32(kWindow + 0x1C), sym::field_menu_update);
    }

    // Opens the menu, picks the item entry and waits for the item window.
    void open_item_window() {
        open_menu();
        press(0x8000);
        frame();
        ASSERT_EQ(get32(kWindow + 0x1C), sym::item_window_build);
        press(0);
        frame();
        ASSERT_EQ(get32(kWindow + 0x1C), sym::item_window_update);
    }

    // The highlight of the four entries as (panel first colour, label colour).
    std::vector<std::pair<uint32_t, uint32_t>> highlight() const {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        const size_t n = palettes_->count(), m = palette_->count();
        for (size_t i = 0; i < 4; i++) {
            out.push_back({palettes_->call(n - 4 + i).a[1], palette_->call(m - 4 + i).a[1]});
        }
        return out;
    }

    uint32_t fly_runs(int limit) {
        for (int i = 1; i <= limit; i++) {
            frame();
            if (get32(kWindow + 0x1C) != sym::item_window_use_fly) return static_cast<uint32_t>(i);
        }
        return 0;
    }
};

TEST_F(MenuWindowRunTest, FieldMenuOpensTheItemWindowAndBothCloseInFiveFrames) {
    refuse_loads_ = true;
    frame();
    EXPECT_EQ(made_, 0u);
    EXPECT_EQ(get32(kWindow + 0x1C), sym::field_menu_open);
    EXPECT_EQ(sound_->count(), 0u);
    refuse_loads_ = false;

    frame();
    EXPECT_EQ(loads_, std::vector<uint32_t>{275});
    EXPECT_EQ(get8(kItemUseState), 3u);
    EXPECT_EQ(gauge_off_->count(), 1u);
    EXPECT_EQ(sounds(), std::vector<uint32_t>{3});
    ASSERT_EQ(kind_spawn_->count(), 3u);
    EXPECT_EQ(kind_spawn_->call(0).a[0], 512u);
    EXPECT_EQ(kind_spawn_->call(1).a[0], 16u);
    EXPECT_EQ(kind_spawn_->call(2).a[0], 2048u);
    const uint32_t dark = chain(kWindow).at(0);
    EXPECT_EQ(get16(dark + 0x28), 0x0800u);
    EXPECT_TRUE(sprite_of(dark)->panel);
    EXPECT_EQ(sprite_of(dark)->width, 320);
    EXPECT_EQ(sprite_of(dark)->alpha, 102u);
    EXPECT_EQ(get8(kWindow + 0x92), 1u);
    EXPECT_EQ(get8(kWindow + 0x93), 3u);
    EXPECT_EQ(get8(kWindow + 0xA2), 1u);
    EXPECT_EQ(get32(kWindow + 0x98), kCombatantA);
    EXPECT_EQ(get32(kWindow + 0xA4), kPad);

    frame();  // the build
    ASSERT_EQ(chain(kWindow).size(), 10u);
    const uint32_t panel0 = chain(kWindow)[1], label0 = chain(kWindow)[5];
    EXPECT_EQ(get32(sym::window_object_first), panel0);
    EXPECT_EQ(get32(sym::field_menu_label_first), label0);
    EXPECT_EQ(sprite_of(panel0)->x, 26);
    EXPECT_EQ(sprite_of(panel0)->flags, 102u);
    EXPECT_EQ(sprite_of(chain(kWindow)[2])->y, 92);
    EXPECT_EQ(sprite_of(label0)->frame, 2u);
    EXPECT_EQ(sprite_of(chain(kWindow)[9])->x, 149);
    EXPECT_EQ((highlight()), (std::vector<std::pair<uint32_t, uint32_t>>{{8, 2}, {6, 1}, {8, 2}, {8, 2}}));
    ASSERT_EQ(auto_repeat_->count(), 1u);
    EXPECT_EQ(auto_repeat_->call().a[0], 0x0F000F0Fu);
    ASSERT_EQ(texts_.size(), 3u);
    EXPECT_EQ(texts_[0].slot, 2u);
    EXPECT_EQ(texts_[0].x, 2000);
    EXPECT_EQ(texts_[0].y, 160);
    EXPECT_EQ(texts_[2].format, sym::field_menu_help_format_b);
    EXPECT_EQ(texts_[2].arg0, 1u);

    // A on the item entry: the menu's objects go, the dark panel stays.
    press(0x8000);
    frame();
    EXPECT_EQ(chain(kWindow), std::vector<uint32_t>{dark});
    EXPECT_EQ(get32(kWindow + 0x1C), sym::item_window_build);
    EXPECT_EQ(clear_from_->call().a[0], 2u);
    press(0);

    // The item window: its resources, 8 fixed objects, the grid, the preview.
    loads_.clear();
    frame();
    EXPECT_EQ(loads_.size(), 14u);
    EXPECT_EQ(get32(kWindow + 0x1C), sym::item_window_update);
    const std::vector<uint32_t> objects = chain(kWindow);
    ASSERT_EQ(objects.size(), 1u + 8u + 60u + 2u);
    EXPECT_EQ(get32(sym::window_object_first), objects[1]);
    EXPECT_EQ(get32(sym::item_cursor_object), objects[2]);
    EXPECT_EQ(get32(sym::item_page_marker_first), objects[3]);
    EXPECT_EQ(get32(sym::item_grid_first), objects[9]);
    EXPECT_EQ(get32(sym::item_preview_models), objects[69]);
    EXPECT_EQ(get32(sym::item_preview_models + 4), objects[70]);
    EXPECT_TRUE(visible(objects[3]));
    EXPECT_FALSE(visible(objects[4]));
    EXPECT_FALSE(visible(objects[5]));
    EXPECT_EQ(sprite_of(objects[1])->width, 128);
    EXPECT_EQ(sprite_of(objects[1])->height, 160);
    EXPECT_EQ(sprite_of(objects[8])->alpha, 80u);
    EXPECT_EQ(get16(kModelViewMode), 2u);
    EXPECT_EQ(get8(sym::item_window_ready), 1u);
    EXPECT_EQ(get8(kWindow + 0x90), 0u);
    // The first item's name is shown.
    EXPECT_EQ(texts_in(3).back().arg1, kNames + 11);

    // B in the field: every item window object goes at once, the menu comes
    // back after five frames with the item entry still selected.
    press(0x4000);
    frame();
    EXPECT_EQ(chain(kWindow), std::vector<uint32_t>{dark});
    press(0);
    for (int i = 0; i < 4; i++) frame();
    EXPECT_EQ(get32(kWindow + 0x1C), sym::window_close_wait);
    releases_.clear();
    frame();
    EXPECT_EQ(get32(kWindow + 0x1C), sym::field_menu_build);
    EXPECT_EQ(releases_.size(), 14u);
    EXPECT_EQ(get8(sym::item_window_ready), 0u);
    frame();
    EXPECT_EQ(chain(kWindow).size(), 10u);
    EXPECT_EQ((highlight()), (std::vector<std::pair<uint32_t, uint32_t>>{{8, 2}, {6, 1}, {8, 2}, {8, 2}}));

    // B in the menu: everything goes, resource 275 is released and the window
    // ends five frames later.
    press(0x4000);
    frame();
    EXPECT_TRUE(chain(kWindow).empty());
    press(0);
    releases_.clear();
    for (int i = 0; i < 5; i++) frame();
    EXPECT_EQ(releases_, std::vector<uint32_t>{275});
    EXPECT_EQ(get32(kWindow + 0x1C), sym::window_closed_return);
    frame();
    EXPECT_EQ(process_destroy_->count(), 1u);
    EXPECT_EQ(gauge_on_->count(), 1u);
    EXPECT_EQ(get8(kItemUseState), 0u);
}

TEST_F(MenuWindowRunTest, MenuSelectionByDirection) {
    open_menu();
    struct Step {
        uint16_t repeated;
        uint8_t entry;
        bool sound;
    };
    const Step steps[] = {{0x0100, 2, true}, {0x0100, 2, false}, {0x0A00, 1, true},
                          {0x0400, 3, true}, {0x0200, 0, true},  {0x0000, 0, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.repeated);
        const size_t before = sound_->count(), highlights = palettes_->count();
        press(0, s.repeated);
        frame();
        EXPECT_EQ(get8(kWindow + 0xA2), s.entry);
        EXPECT_EQ(sound_->count() - before, s.sound ? 1u : 0u);
        EXPECT_EQ(palettes_->count() - highlights, 4u);  // redrawn every frame
    }
    const uint32_t targets[] = {sym::companion::action_menu_open, sym::item_window_build,
                                sym::companion::status_screen_open, sym::companion::options_screen_open};
    for (uint8_t e = 0; e < 4; e++) {
        put8(kWindow + 0xA2, e);
        press(0x8000);
        frame();
        EXPECT_EQ(get32(kWindow + 0x1C), targets[e]);
        put32(kWindow + 0x1C, sym::field_menu_build);
        press(0);
        frame();
        frame();
    }
}

TEST_F(MenuWindowRunTest, GameMode17KeepsTheStatusGaugeAlone) {
    put16(kGameMode, 17);
    open_menu();
    press(0x1000);
    frame();
    press(0);
    for (int i = 0; i < 6; i++) frame();
    EXPECT_EQ(process_destroy_->count(), 1u);
    EXPECT_EQ(gauge_off_->count(), 0u);
    EXPECT_EQ(gauge_on_->count(), 0u);
}

TEST_F(MenuWindowRunTest, CursorMovesFirstDirectionWinsAndBlocksThePageTurn) {
    open_item_window();
    const uint32_t grid = get32(sym::item_grid_first);
    press(0x0010, 0x0A00);  // R with up and left
    frame();
    EXPECT_EQ(get8(kWindow + 0x95), 0u);
    EXPECT_EQ(get8(kWindow + 0x96), 4u);  // up from row 0 wraps
    EXPECT_EQ(get8(kWindow + 0x90), 16u);
    EXPECT_EQ(get8(kWindow + 0x91), 0u);
    EXPECT_EQ(get32(sym::item_grid_first), grid);
    const uint32_t cursor_slot = get32(get32(sym::item_cursor_object) + 0x30);
    EXPECT_EQ(get16(cursor_slot + 2), 172u);

    press(0x0010, 0);
    frame();
    EXPECT_EQ(get8(kWindow + 0x91), 1u);
    EXPECT_NE(get32(sym::item_grid_first), grid);
    EXPECT_EQ(get8(kWindow + 0x90), 16u);
    EXPECT_EQ(chain(kWindow).size(), 71u);
}

TEST_F(MenuWindowRunTest, FieldUseFliesTheModelsToThePlayerAndWaitsForTheEffect) {
    open_item_window();
    const uint32_t part1 = get32(sym::item_preview_models), part2 = get32(sym::item_preview_models + 4);
    screen_x_ = 325.0f;  // 100 pixels right of the preview, same height
    screen_y_ = 88.0f;
    const size_t sounds_before = sound_->count();
    press(0x8000);
    frame();
    ASSERT_EQ(add_count_->count(), 1u);
    EXPECT_EQ(add_count_->call().a[0], 11u);
    EXPECT_EQ(add_count_->call().a[1], 0xFFFFFFFFu);
    EXPECT_EQ(add_count_->call().a[2], 0u);
    ASSERT_EQ(apply_->count(), 1u);
    EXPECT_EQ(apply_->call().a[0], kPlayer);
    EXPECT_EQ(apply_->call().a[1], 11u);
    EXPECT_EQ(clear_pausable_->call().a[0], kPlayer);
    EXPECT_EQ(get8(kCombatantA + 0x2D9), 11u);
    EXPECT_EQ(target_check_->call().a[0], kCombatantA);
    EXPECT_EQ(get8(kItemUseState), 2u);
    EXPECT_EQ(sounds().size() - sounds_before, 2u);
    EXPECT_EQ(get32(kWindow + 0x1C), sym::item_window_use_start);
    press(0);

    frame();
    EXPECT_EQ(get32(kWindow + 0x1C), sym::item_window_use_fly);
    for (uint32_t o = get32(sym::window_object_first); o != 0; o = get32(o + 0x10)) {
        EXPECT_EQ(visible(o), o == part1 || o == part2);
    }

    EXPECT_EQ(fly_runs(30), 23u);
    EXPECT_EQ(point_process_, 0x80336000u);
    const uint32_t slot1 = get32(part1 + 0x30), slot2 = get32(part2 + 0x30);
    EXPECT_GT(getf(slot1 + 4), 225.0f + 90.0f);
    EXPECT_LT(getf(slot1 + 4), 225.0f + 92.0f);
    EXPECT_EQ(getf(slot1 + 8), 88.0f);
    EXPECT_EQ(getf(slot2 + 4), getf(slot1 + 4));
    EXPECT_LT(getf(slot1 + 24), 0.5f);  // shrinking toward the target scale
    EXPECT_EQ(getf(slot2 + 32), getf(slot1 + 24));
    EXPECT_EQ(get8(kItemUseState), 1u);
    EXPECT_EQ(chain(kWindow).size(), 1u);  // only the dark panel
    EXPECT_EQ(reset_repeat_->count(), 1u);

    for (int i = 0; i < 5; i++) frame();
    EXPECT_EQ(get32(kWindow + 0x1C), sym::window_closed_after_use);
    frame();
    EXPECT_EQ(process_destroy_->count(), 0u);  // the effect still runs
    put8(kItemUseState, 0);
    frame();
    EXPECT_EQ(process_destroy_->count(), 1u);
    EXPECT_EQ(get16(kModelViewMode), 0u);
}

TEST_F(MenuWindowRunTest, FlightTargetOffTopOrLeftIsClamped) {
    open_item_window();
    press(0x8000);
    frame();
    press(0);
    frame();
    const uint32_t slot1 = get32(get32(sym::item_preview_models) + 0x30);
    screen_x_ = -50.0f;
    screen_y_ = 400.0f;
    frame();
    EXPECT_EQ(getf(slot1 + 4), 225.0f - 22.5f);
    EXPECT_EQ(getf(slot1 + 8), 88.0f + 31.2f);
}

class BattleItemWindowTest : public MenuWindowRunTest {
protected:
    static constexpr uint32_t kBattlePad = 0x80339000, kOwner = 0x8033A000;

    void SetUp() override {
        MenuWindowRunTest::SetUp();
        battle_ = 1;
        put32(kParent + 0x94, kBattlePad);
        put32(kWindow + 0x98, kOwner);
        put32(kWindow + 0x9C, kCombatantA);
        put32(kWindow + 0x1C, sym::item_window_open_battle);
        counts_[{1, 11}] = 4;
        counts_[{1, 12}] = 2;
        counts_[{1, 22}] = 1;
        frame();
        EXPECT_EQ(get8(kItemUseState), 3u);
        EXPECT_EQ(get8(kWindow + 0x92), 2u);
        EXPECT_EQ(get8(kWindow + 0x93), 2u);
        EXPECT_EQ(get32(kWindow + 0xA4), kBattlePad);
        frame();
        EXPECT_EQ(loads_.size(), 11u);
        EXPECT_EQ(get32(kWindow + 0x1C), sym::item_window_update);
    }

    void battle_press(uint16_t pressed, uint16_t repeated = 0) {
        put16(kBattlePad + 4, pressed);
        put16(kBattlePad + 12, repeated);
    }
};

TEST_F(BattleItemWindowTest, FieldOnlyItemIsRefusedAndStartIsNoCloseKey) {
    entry(0, 0, 1, 11, 6, 2, 3);  // field only
    const size_t sounds_before = sound_->count();
    battle_press(0x9000);  // Start and A
    frame();
    EXPECT_EQ(get32(kWindow + 0x1C), sym::item_window_update);
    EXPECT_EQ(add_count_->count(), 0u);
    EXPECT_EQ(sound_->count(), sounds_before);

    // The battle-only item next to it: A works in the same frame as Start.
    battle_press(0, 0x0100);
    frame();
    battle_press(0x9000);
    frame();
    EXPECT_EQ(get32(kWindow + 0x1C), sym::item_window_use_start);
    EXPECT_EQ(add_count_->call().a[2], 1u);
    EXPECT_EQ(get8(kOwner + 0x2D9), 12u);
    EXPECT_EQ(get8(kParent + 0xAB), 1u);
    EXPECT_EQ(get8(kParent + 0xAA), 0u);
    EXPECT_EQ(apply_->count(), 0u);
}

TEST_F(BattleItemWindowTest, ClassBItemSkipsTheFlight) {
    battle_press(0, 0x0100);
    frame();
    battle_press(0, 0x0100);
    frame();
    EXPECT_EQ(get8(kWindow + 0x90), 2u);
    battle_press(0x8000);
    frame();
    battle_press(0);
    frame();
    EXPECT_TRUE(chain(kWindow).empty());
    for (int i = 0; i < 5; i++) frame();
    EXPECT_EQ(get32(kWindow + 0x1C), sym::window_closed_after_use);
    EXPECT_EQ(releases_.size(), 11u);
    put8(kItemUseState, 0);
    frame();
    EXPECT_EQ(process_destroy_->count(), 1u);
    EXPECT_EQ(menu_resume_->count(), 1u);
}

TEST_F(BattleItemWindowTest, ClassAItemFliesToTheFighterBySide) {
    struct Case {
        uint8_t code, side;
        uint32_t model;
    };
    for (const Case& c : {Case{19, 1, 0x80336000}, Case{19, 0, 0x80337000}, Case{11, 1, 0x80337000}}) {
        SCOPED_TRACE(testing::Message() << int(c.code) << " side " << int(c.side));
        put8(kOwner + 0x2D9, c.code);
        put8(kBattleSide, c.side);
        put32(kWindow + 0x1C, sym::item_window_use_fly);
        put32(sym::item_preview_models, make(kWindow, 12, 0));
        put32(sym::item_preview_models + 4, make(kWindow, 12, 0));
        frame();
        EXPECT_EQ(point_process_, c.model);
    }
}

TEST_F(BattleItemWindowTest, BInABattleClosesToTheReturnHandler) {
    battle_press(0x4000);
    frame();
    EXPECT_EQ(menu_resume_->count(), 1u);
    EXPECT_TRUE(chain(kWindow).empty());
    for (int i = 0; i < 5; i++) frame();
    EXPECT_EQ(get32(kWindow + 0x1C), sym::window_closed_return);
    EXPECT_EQ(releases_.size(), 11u);
    frame();
    EXPECT_EQ(reset_repeat_->count(), 0u);
}

}  // namespace
}  // namespace menu_test
