// The close sequence (countdown, release routines, hand-over), the two
// closing handlers, and the window resources: the stepwise loader and the
// release routines behind the release table.
#include "menu_window_fixture.h"

namespace menu_test {
namespace {

class WindowCloseTest : public WindowTest {};

TEST_F(WindowCloseTest, ReleasesRunAndTheNextHandlerFollowsOnTheFifthFrame) {
    struct Case {
        uint8_t first, second;
        std::vector<uint32_t> released;
    };
    const Case cases[] = {
        {1, 0, {275}},
        {2, 1, {276, 277, 278, 279, 280, 281, 282, 283, 284, 285, 289, 286, 287, 288, 275}},
        {0, 0, {}},
        {3, 5, {290, 292}},
    };
    constexpr uint32_t kNext = 0x80123450;
    fake(kNext);  // the next handler, should a wrong frame run it
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.first) << "," << int(c.second));
        releases_.clear();
        put32(kWindow + 0x1C, 0);
        call(sym::window_close_then, {kWindow, kNext, c.first, c.second});
        EXPECT_EQ(get32(kWindow + 0x1C), sym::window_close_wait);
        for (int i = 1; i <= 4; i++) {
            frame();
            EXPECT_EQ(get32(kWindow + 0x1C), sym::window_close_wait) << "frame " << i;
            EXPECT_TRUE(releases_.empty());
        }
        frame();
        EXPECT_EQ(get32(kWindow + 0x1C), kNext);
        EXPECT_EQ(releases_, c.released);
    }
}

TEST_F(WindowCloseTest, ClosedReturnClearsTheWindowStateByContext) {
    struct Case {
        uint32_t battle;
        uint16_t mode;
        bool repeat_reset, gauge;
    };
    const Case cases[] = {{0, 3, true, true}, {1, 3, false, true}, {0, 17, true, false}, {1, 17, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.battle << " mode " << c.mode);
        battle_ = c.battle;
        put16(kGameMode, c.mode);
        put8(kItemUseState, 3);
        put16(kStatusFlags, 0xFFFF);
        put16(kModelViewMode, 2);
        const size_t resets = reset_repeat_->count(), gauges = gauge_on_->count(), destroys = process_destroy_->count();
        const size_t sounds_before = sound_->count();
        args({kWindow, kList});
        run_at(sym::window_closed_return);
        EXPECT_EQ(get8(kItemUseState), 0u);
        EXPECT_EQ(get16(kStatusFlags), 0xFFEFu);
        EXPECT_EQ(get16(kModelViewMode), 0u);
        EXPECT_EQ(reset_repeat_->count() - resets, c.repeat_reset ? 1u : 0u);
        EXPECT_EQ(gauge_on_->count() - gauges, c.gauge ? 1u : 0u);
        ASSERT_EQ(sound_->count() - sounds_before, 1u);
        EXPECT_EQ(sound_->calls().back().a[0], 4u);
        ASSERT_EQ(process_destroy_->count() - destroys, 1u);
        EXPECT_EQ(process_destroy_->calls().back().a[0], kWindow);
    }
    EXPECT_EQ(clear_->call().a[0], 28u);
}

TEST_F(WindowCloseTest, ClosedAfterUseWaitsForTheItemEffect) {
    battle_ = 1;
    put8(kItemUseState, 2);
    put16(kModelViewMode, 2);
    args({kWindow, kList});
    run_at(sym::window_closed_after_use);
    EXPECT_EQ(process_destroy_->count(), 0u);
    EXPECT_EQ(menu_resume_->count(), 0u);
    EXPECT_EQ(get16(kModelViewMode), 2u);

    put8(kItemUseState, 0);
    put16(kStatusFlags, 0x0011);
    args({kWindow, kList});
    run_at(sym::window_closed_after_use);
    EXPECT_EQ(menu_resume_->count(), 1u);
    EXPECT_EQ(get16(kModelViewMode), 0u);
    EXPECT_EQ(get16(kStatusFlags), 0x0001u);
    EXPECT_EQ(pause_off_->count(), 1u);
    ASSERT_EQ(process_destroy_->count(), 1u);

    battle_ = 0;
    args({kWindow, kList});
    run_at(sym::window_closed_after_use);
    EXPECT_EQ(menu_resume_->count(), 1u);  // only in a battle
}

TEST_F(WindowCloseTest, TextWindowCloseBlanksTextsAndDestroysObjects) {
    make(kWindow, 13, 0);
    make(kWindow, 13, 0);
    call(sym::text_window_close, {kWindow});
    EXPECT_EQ(clear_->call().a[0], 28u);
    EXPECT_TRUE(chain(kWindow).empty());
    put16(kGameMode, 17);
    EXPECT_EQ(call(sym::is_game_mode_17), 1u);
    put16(kGameMode, 0x0111);
    EXPECT_EQ(call(sym::is_game_mode_17), 0u);
}

class WindowResourcesTest : public WindowTest {};

TEST_F(WindowResourcesTest, LoadStepTakesEveryReadyResourceInOneCall) {
    struct Case {
        uint32_t battle, count;
    };
    for (const Case& c : {Case{0, 14}, Case{1, 11}}) {
        SCOPED_TRACE(c.battle);
        loads_.clear();
        battle_ = c.battle;
        put8(sym::item_window_ready, 0);
        EXPECT_EQ(call(sym::item_window_load_step, {kWindow}), 1u);
        ASSERT_EQ(loads_.size(), c.count);
        for (uint32_t i = 0; i < c.count; i++) EXPECT_EQ(loads_[i], get16(sym::item_window_resource_ids + 2 * i));
        EXPECT_EQ(get8(kLoadStep), 0u);
        EXPECT_EQ(get8(sym::item_window_ready), 1u);
        EXPECT_EQ(call(sym::item_window_not_ready), 0u);
    }
}

TEST_F(WindowResourcesTest, RefusedLoadKeepsTheStepAndResumesLater) {
    // A half-done build resumes from the step it reached.
    put8(kLoadStep, 5);
    refuse_loads_ = true;
    EXPECT_EQ(call(sym::item_window_load_step, {kWindow}), 0u);
    EXPECT_EQ(call(sym::item_window_load_step, {kWindow}), 0u);
    EXPECT_EQ(get8(kLoadStep), 5u);
    EXPECT_EQ(get8(sym::item_window_ready), 0u);
    EXPECT_EQ(call(sym::item_window_not_ready), 1u);
    refuse_loads_ = false;
    EXPECT_EQ(call(sym::item_window_load_step, {kWindow}), 1u);
    ASSERT_EQ(loads_.size(), 9u);
    EXPECT_EQ(loads_.front(), 281u);
}

TEST_F(WindowResourcesTest, ItemWindowReleaseReportsWhetherEveryIdWasHeld) {
    struct Case {
        uint32_t battle;
        std::vector<uint32_t> held;
        uint32_t result;
        size_t released;
    };
    const std::vector<uint32_t> all = {276, 277, 278, 279, 280, 281, 282, 283, 284, 285, 286, 287, 288, 289};
    const std::vector<uint32_t> battle_ids = {276, 277, 278, 279, 280, 281, 282, 283, 284, 285, 289};
    const Case cases[] = {
        {0, all, 1, 14},
        {1, battle_ids, 1, 11},
        {0, battle_ids, 0, 14},
        {1, {276}, 0, 11},
    };
    for (const Case& c : cases) {
        held_ = std::set<uint32_t>(c.held.begin(), c.held.end());
        releases_.clear();
        battle_ = c.battle;
        put8(sym::item_window_ready, 1);
        EXPECT_EQ(call(sym::item_window_release, {kWindow}), c.result);
        EXPECT_EQ(releases_.size(), c.released);
        EXPECT_EQ(get8(sym::item_window_ready), 0u);
    }
}

TEST_F(WindowResourcesTest, BattleWindowReleaseTakesTheModesIds) {
    struct Case {
        uint16_t mode;
        uint32_t flag_1a;
        std::vector<uint32_t> ids;
    };
    const Case cases[] = {
        {10, 1, {293, 295, 273, 272}},
        {4, 1, {293, 295, 271, 272}},
        {4, 0, {293, 295, 271}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        put16(kGameMode, c.mode);
        flag_1a_ = c.flag_1a;
        held_ = std::set<uint32_t>(c.ids.begin(), c.ids.end());
        releases_.clear();
        EXPECT_EQ(call(sym::battle_window_release, {kWindow}), 1u);
        EXPECT_EQ(releases_, c.ids);
        EXPECT_EQ(call(sym::battle_window_release, {kWindow}), 0u);  // nothing held any more
    }
}

TEST_F(WindowResourcesTest, SingleReleasesAndTheItemResources) {
    const std::pair<uint32_t, uint32_t> singles[] = {{sym::field_menu_release, 275},
                                                     {sym::window_release_290, 290},
                                                     {sym::window_release_291, 291},
                                                     {sym::window_release_292, 292}};
    for (const auto& [routine, id] : singles) {
        held_ = {id};
        EXPECT_EQ(call(routine, {kWindow}), 1u);
        EXPECT_EQ(call(routine, {kWindow}), 0u);
        EXPECT_EQ(releases_.back(), id);
    }
    EXPECT_EQ(call(sym::item_resource_id, {0x100 | 45}), 345u);
    EXPECT_EQ(call(sym::item_resource_load, {7}), 1u);
    EXPECT_EQ(loads_.back(), 307u);
    refuse_loads_ = true;
    EXPECT_EQ(call(sym::item_resource_load, {7}), 0u);
}

}  // namespace
}  // namespace menu_test
