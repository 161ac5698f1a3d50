// Leaving a battle: the exit countdown, the scene after the battle, the
// release process on the way back to the field and the save screen after a
// defeat in the second series mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/control/battle_control.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace ctl = game::battle::control;

constexpr uint32_t kProcess = 0x80300000;
constexpr uint32_t kRelease = 0x80301000;
constexpr uint32_t kOpponent = 0x80302000;
constexpr uint32_t kSeries = sym::battle_series_block;

class BattleLeaveTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fakes_.clear();
        for (uint32_t a : {sym::process_goto,
                           sym::process_destroy,
                           sym::process_create_child,
                           sym::process_spawn,
                           sym::func_8012FE50_1028620,
                           sym::alarm_silence,
                           sym::pad_reset_auto_repeat_all,
                           sym::encounter_end,
                           sym::start_location_choose,
                           sym::start_location_scene,
                           sym::resource_release,
                           sym::resource_free_shared_block,
                           sym::resource_alloc_shared_block,
                           sym::resource_load_gated,
                           sym::sound_channels_restore,
                           sym::battle_flag_set,
                           sym::field::field_proximity_flag_set,
                           sym::message_windows_reset,
                           sym::save_screen_reset,
                           sym::save_screen_open,
                           sym::text_window_set_params,
                           sym::sound_play}) {
            fakes_.push_back({a, &fake(a)});
        }
        fk(sym::process_spawn).records_stack(3);
        fk(sym::func_8012FE50_1028620).records_stack(1);
        fk(sym::text_window_set_params).records_stack(11);
    }

    // A fresh guest memory and fresh fakes for the next case of a table.
    void fresh() {
        TearDown();
        SetUp();
    }

    testkit::Fake& fk(uint32_t vram) {
        for (auto& [addr, f] : fakes_) {
            if (addr == vram) return *f;
        }
        ADD_FAILURE() << "no fake for " << std::hex << vram;
        return *fakes_.front().second;
    }

    uint32_t next_handler(uint32_t process = kProcess) {
        uint32_t h = 0;
        for (const auto& c : fk(sym::process_goto).calls()) {
            if (c.a[0] == process) h = c.a[1];
        }
        return h;
    }

    // The one scene request made: kind, scene, fade in, fade out, fifth byte.
    std::vector<uint32_t> request() {
        auto& f = fk(sym::func_8012FE50_1028620);
        EXPECT_EQ(f.count(), 1u);
        if (f.count() != 1) return {};
        const auto& c = f.call();
        return {c.a[0], c.a[1], c.a[2], c.a[3], c.stack[0]};
    }

    void step(uint32_t handler, uint32_t process = kProcess) { call(handler, {process, 0}); }

    std::vector<std::pair<uint32_t, testkit::Fake*>> fakes_;
};

TEST_F(BattleLeaveTest, ExitWaitCountsThirtyCallsThenLeavesByTransitionInTheSceneModes) {
    for (uint16_t mode : {5, 10, 11, 15}) {
        SCOPED_TRACE(mode);
        fresh();
        put16(ctl::kGameMode, mode);
        put16(sym::engine_core_word, 0x1234);
        put16(kProcess + ctl::kEndCounter, 30);
        for (int i = 0; i < 30; i++) {
            put8(sym::battle_phase, 0);
            step(sym::battle::battle_control_exit_wait);
            ASSERT_EQ(get8(sym::battle_phase), ctl::kPhaseLeaving);
        }
        EXPECT_EQ(get16(kProcess + ctl::kEndCounter), 0u);
        EXPECT_EQ(fk(sym::process_goto).count(), 0u);
        step(sym::battle::battle_control_exit_wait);
        EXPECT_EQ(next_handler(), sym::battle::battle_control_exit_scene);
        EXPECT_EQ(get16(kProcess + ctl::kEndCounter), 0u);
        EXPECT_EQ(get16(sym::engine_core_word), 0u);
        EXPECT_EQ(fk(sym::alarm_silence).count(), 1u);
        EXPECT_EQ(fk(sym::pad_reset_auto_repeat_all).count(), 1u);
        EXPECT_EQ(fk(sym::process_destroy).count(), 0u);
        EXPECT_EQ(fk(sym::process_spawn).count(), 0u);
    }
}

TEST_F(BattleLeaveTest, ExitWaitBackToTheFieldSpawnsTheReleaseProcess) {
    put16(ctl::kGameMode, ctl::kModeEnemy);
    put16(sym::engine_core_word, 0x1234);
    for (uint32_t i = 0; i < 5; i++) put32(sym::battle::battle_release_descriptor + 4 * i, 0x11110000 + i);
    put16(kRelease + ctl::kEndCounter, 0x5555);
    fk(sym::process_spawn).returns(kRelease);
    put16(kProcess + ctl::kEndCounter, 0);
    step(sym::battle::battle_control_exit_wait);

    ASSERT_EQ(fk(sym::encounter_end).count(), 1u);
    ASSERT_EQ(fk(sym::process_destroy).count(), 1u);
    EXPECT_EQ(fk(sym::process_destroy).call().a[0], kProcess);
    ASSERT_EQ(fk(sym::process_spawn).count(), 1u);
    const auto& s = fk(sym::process_spawn).call();
    EXPECT_EQ((std::vector<uint32_t>{s.a[1], s.a[2], s.a[3], s.stack[0], s.stack[1], s.stack[2]}),
              (std::vector<uint32_t>{0x11110000, 0x11110001, 0x11110002, 0x11110003, 0x11110004, 3}));
    EXPECT_EQ(get16(kRelease + ctl::kEndCounter), 0u);
    EXPECT_EQ(get16(sym::engine_core_word), 0x1234u);
    EXPECT_EQ(fk(sym::process_goto).count(), 0u);
    // The player is handed back before the control process ends.
    const auto& log = call_log();
    auto at = [&](uint32_t a) { return std::find(log.begin(), log.end(), a) - log.begin(); };
    EXPECT_LT(at(sym::encounter_end), at(sym::process_destroy));
    EXPECT_LT(at(sym::process_destroy), at(sym::process_spawn));
}

TEST_F(BattleLeaveTest, ExitWaitWritesNothingWhenNoReleaseProcessCanBeSpawned) {
    put16(ctl::kGameMode, ctl::kModeEnemy);
    put16(kProcess + ctl::kEndCounter, 0);
    fk(sym::process_spawn).returns(0);
    const auto before = snapshot();
    step(sym::battle::battle_control_exit_wait);
    EXPECT_EQ(fk(sym::process_spawn).count(), 1u);
    expect_only_changed(before, {{sym::battle_phase, sym::battle_phase + 1},
                                 {kProcess + ctl::kEndCounter, kProcess + ctl::kEndCounter + 2}});
}

TEST_F(BattleLeaveTest, ExitSceneRequestsTheSceneThatFollowsTheBattle) {
    struct Case {
        const char* name;
        uint8_t series_mode, series_flag, index;
        uint16_t length, last_kind, opponent_kind;
        std::vector<uint32_t> request;
        uint8_t index_after;
        bool next_opponent;
    };
    const Case cases[] = {
        {"series, next fight", 1, 0, 1, 5, 0, 0, {32, 0x1AB, 5, 5, 0}, 2, true},
        {"series ends, index reaches the length", 1, 0, 4, 5, 0, 0, {32, 195, 1, 1, 0}, 5, false},
        {"unending series", 2, 1, 254, 0xFFFF, 283, 0, {32, 0x1AB, 5, 5, 0}, 255, true},
        {"index wraps in 8 bits", 2, 1, 255, 0xFFFF, 283, 0, {32, 0x1AB, 5, 5, 0}, 0, true},
        {"finale of mode 2", 2, 1, 3, 4, 283, 0, {32, 194, 1, 1, 0}, 4, false},
        {"mode 2 without the flag", 2, 0, 3, 4, 283, 0, {32, 195, 1, 1, 0}, 4, false},
        {"mode 1 with kind 283", 1, 1, 3, 4, 283, 0, {32, 195, 1, 1, 0}, 4, false},
        {"mode 2, other last kind", 2, 1, 3, 4, 284, 0, {32, 195, 1, 1, 0}, 4, false},
        {"kind 49", 0, 0, 7, 0, 0, 49, {32, 241, 4, 4, 0}, 7, false},
        {"kind 328", 0, 0, 7, 0, 0, 328, {32, 259, 4, 4, 0}, 7, false},
        {"kind 285", 0, 0, 7, 0, 0, 285, {32, 246, 4, 4, 0}, 7, false},
        {"kind 286", 0, 0, 7, 0, 0, 286, {32, 247, 4, 4, 0}, 7, false},
        {"kind 283", 0, 0, 7, 0, 0, 283, {32, 254, 4, 4, 0}, 7, false},
        {"any other kind", 0, 0, 7, 0, 0, 50, {14, 115, 1, 1, 0}, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        fk(sym::start_location_scene).returns(0xFFFF01AB);
        put8(kSeries + ctl::kSeriesMode, c.series_mode);
        put8(kSeries + ctl::kSeriesFlag, c.series_flag);
        put8(kSeries + ctl::kSeriesIndex, c.index);
        put16(kSeries + ctl::kSeriesLength, c.length);
        put16(kSeries + ctl::kSeriesOpponentKind, c.last_kind);
        put32(ctl::kOpponentFighterPtr, kOpponent);
        put16(kOpponent + 0x36, c.opponent_kind);
        step(sym::battle::battle_control_exit_scene);
        EXPECT_EQ(request(), c.request);
        EXPECT_EQ(get8(kSeries + ctl::kSeriesIndex), c.index_after);
        EXPECT_EQ(fk(sym::start_location_choose).count(), c.next_opponent ? 1u : 0u);
        ASSERT_EQ(fk(sym::process_destroy).count(), 1u);
        EXPECT_EQ(fk(sym::process_destroy).call().a[0], kProcess);
    }
}

TEST_F(BattleLeaveTest, ExitSceneWithoutAnOpponentProcessGoesBackToScene115) {
    put32(ctl::kOpponentFighterPtr, 0);
    step(sym::battle::battle_control_exit_scene);
    EXPECT_EQ(request(), (std::vector<uint32_t>{14, 115, 1, 1, 0}));
}

TEST_F(BattleLeaveTest, ReleaseProcessFreesTheFilesOnTheSeventhCallThenReloadsTheCompanion) {
    put16(kRelease + ctl::kEndCounter, 0);
    for (int i = 0; i < 6; i++) step(sym::battle::battle_release_resources, kRelease);
    EXPECT_EQ(fk(sym::resource_release).count(), 0u);
    EXPECT_EQ(get16(kRelease + ctl::kEndCounter), 6u);
    step(sym::battle::battle_release_resources, kRelease);
    std::vector<uint32_t> files;
    for (const auto& c : fk(sym::resource_release).calls()) files.push_back(c.a[0]);
    EXPECT_EQ(files, (std::vector<uint32_t>{272, 295, 297, 271, 273, 426, 427, 428, 429, 431, 432, 433, 434, 435, 436,
                                            437, 438, 439, 440}));
    EXPECT_EQ(next_handler(kRelease), sym::battle::battle_release_alloc_block);

    step(sym::battle::battle_release_alloc_block, kRelease);
    EXPECT_EQ(fk(sym::resource_free_shared_block).count(), 1u);
    ASSERT_EQ(fk(sym::resource_alloc_shared_block).count(), 1u);
    EXPECT_EQ(fk(sym::resource_alloc_shared_block).call().a[0], 0x1A000u);
    EXPECT_EQ(next_handler(kRelease), sym::battle::battle_release_load_companion);

    fk(sym::resource_load_gated).returns(0);
    step(sym::battle::battle_release_load_companion, kRelease);
    EXPECT_EQ(next_handler(kRelease), sym::battle::battle_release_load_companion);
    fk(sym::resource_load_gated).returns(1);
    step(sym::battle::battle_release_load_companion, kRelease);
    const auto& load = fk(sym::resource_load_gated).call(1);
    EXPECT_EQ((std::vector<uint32_t>{load.a[0], load.a[1], load.a[2]}), (std::vector<uint32_t>{kRelease, 56, 1}));
    EXPECT_EQ(next_handler(kRelease), sym::battle::battle_release_finish);
}

TEST_F(BattleLeaveTest, ReleaseFinishWaitsForTheLoaderAndLowMemory) {
    struct Case {
        const char* name;
        uint32_t owner;
        uint8_t pending;
        uint32_t free_memory;
        uint8_t pending_after;
        bool finished;
    };
    for (const Case& c :
         {Case{"load slot owned", kOpponent, 0, 0, 0, false}, Case{"load pending", 0, 1, 0, 1, false},
          Case{"memory above the limit", 0, 0, 0x2001, 1, false}, Case{"memory at the limit", 0, 0, 0x2000, 1, true}}) {
        SCOPED_TRACE(c.name);
        fresh();
        put32(ctl::kLoadOwner, c.owner);
        put8(ctl::kLoadPending, c.pending);
        put32(ctl::kFreeMemoryWord, c.free_memory);
        step(sym::battle::battle_release_finish, kRelease);
        EXPECT_EQ(get8(ctl::kLoadPending), c.pending_after);
        const size_t n = c.finished ? 1 : 0;
        EXPECT_EQ(fk(sym::sound_channels_restore).count(), n);
        EXPECT_EQ(fk(sym::alarm_silence).count(), n);
        EXPECT_EQ(fk(sym::process_destroy).count(), n);
        ASSERT_EQ(fk(sym::battle_flag_set).count(), n);
        ASSERT_EQ(fk(sym::field::field_proximity_flag_set).count(), n);
        if (c.finished) {
            EXPECT_EQ(fk(sym::battle_flag_set).call().a[0], 0u);
            EXPECT_EQ(fk(sym::field::field_proximity_flag_set).call().a[0], 0u);
            EXPECT_EQ(fk(sym::process_destroy).call().a[0], kRelease);
        }
    }
}

TEST_F(BattleLeaveTest, DefeatSaveOpensTheSaveScreenThenClearsTheSeriesAndLeaves) {
    step(sym::battle::battle_control_defeat_save_start);
    ASSERT_EQ(fk(sym::process_create_child).count(), 1u);
    EXPECT_EQ(fk(sym::process_create_child).call().a[0], kProcess);
    EXPECT_EQ(fk(sym::process_create_child).call().a[1], sym::engine_child_descriptor_d);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_defeat_save_window);

    step(sym::battle::battle_control_defeat_save_window);
    EXPECT_EQ(fk(sym::message_windows_reset).count(), 1u);
    EXPECT_EQ(fk(sym::save_screen_reset).count(), 1u);
    ASSERT_EQ(fk(sym::text_window_set_params).count(), 1u);
    const auto& w = fk(sym::text_window_set_params).call();
    std::vector<uint32_t> params = {w.a[0], w.a[1], w.a[2], w.a[3]};
    params.insert(params.end(), w.stack.begin(), w.stack.end());
    EXPECT_EQ(params, (std::vector<uint32_t>{8, sym::battle::battle_save_window_keys, 8, 8, 304, 224, 8, 0, 0, 0, 128,
                                             0, 0, 0, 128}));
    EXPECT_EQ(get8(sym::game_state), 1u);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_defeat_save_screen);

    fk(sym::save_screen_open).returns(0);
    step(sym::battle::battle_control_defeat_save_screen);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_defeat_save_screen);
    EXPECT_EQ(fk(sym::message_windows_reset).count(), 1u);
    fk(sym::save_screen_open).returns(1);
    step(sym::battle::battle_control_defeat_save_screen);
    EXPECT_EQ(fk(sym::message_windows_reset).count(), 2u);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_defeat_save_exit);

    for (uint32_t i = 0; i < 0x30; i++) put8(kSeries + i, 0xA0 + i);
    step(sym::battle::battle_control_defeat_save_exit);
    for (uint32_t i = 0; i < 40; i++) ASSERT_EQ(get8(kSeries + i), 0u) << i;
    // The count of battles after the block keeps its value.
    EXPECT_EQ(get16(kSeries + ctl::kBattlesStarted), 0xCCCDu);
    EXPECT_EQ(request(), (std::vector<uint32_t>{14, 115, 1, 1, 0}));
    ASSERT_EQ(fk(sym::sound_play).count(), 1u);
    EXPECT_EQ(fk(sym::sound_play).call().a[0], 1u);
    EXPECT_EQ(fk(sym::process_destroy).call().a[0], kProcess);
}

}  // namespace
