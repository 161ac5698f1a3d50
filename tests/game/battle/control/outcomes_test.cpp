// The battle control process after the fight: the end countdowns, the results
// with the settlement, and the versus result with its choice and exit.
#include "fight_fixture.h"

namespace {

using namespace fight_fixture;

class OutcomesTest : public ControlTest {
protected:
    void fighters_finished() {
        put8(kProcess + ctl::kEndFlag, 1);
        put8(kProcess + ctl::kCoreBusyAF, 0);
        put8(kProcess + ctl::kCoreBusy9B, 0);
    }
};

// The countdown starts at 5, so it ends on the sixth frame; it keeps its value
// while the fighters are not finished or the battle core is busy.
TEST_F(OutcomesTest, EndCountdownsRunOnlyOnceTheFightersAreDone) {
    struct Case {
        uint32_t handler, next;
        uint8_t phase;  // on the last frame
    };
    for (const Case& c :
         {Case{sym::battle::battle_control_special_end_wait, sym::battle::battle_control_exit_wait, 14},
          Case{sym::battle::battle_control_victory_wait, sym::battle::battle_control_results_load, 10}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.handler);
        put8(sym::battle_phase, c.phase == 14 ? 13 : 10);
        put16(kProcess + ctl::kEndCounter, 5);
        const size_t releases = count(sym::resource_release);
        for (const uint32_t off : {ctl::kEndFlag, ctl::kCoreBusyAF, ctl::kCoreBusy9B}) {
            fighters_finished();
            put8(kProcess + off, off == ctl::kEndFlag ? 0 : 1);
            step(c.handler);
            EXPECT_EQ(get16(kProcess + ctl::kEndCounter), 5) << off;
        }
        fighters_finished();
        for (int i = 0; i < 5; i++) step(c.handler);
        EXPECT_EQ(count(sym::resource_release), releases);
        step(c.handler);
        ASSERT_EQ(count(sym::resource_release) - releases, 1u);
        EXPECT_EQ(fk(sym::resource_release).calls().back().a[0], 293u);
        EXPECT_EQ(next_handler(), c.next);
        EXPECT_EQ(phase(), c.phase);
    }
    EXPECT_EQ(get16(kProcess + ctl::kEndCounter), 0xFFFF);  // the victory leaves the count as it ran out
    EXPECT_EQ(count(sym::sound_play), 1u);                  // the special ending's end sound
}

TEST_F(OutcomesTest, SpecialEndingSetsTheExitCount) {
    fighters_finished();
    put16(kProcess + ctl::kEndCounter, 0);
    step(sym::battle::battle_control_special_end_wait);
    EXPECT_EQ(get16(kProcess + ctl::kEndCounter), 30);
    EXPECT_EQ(fk(sym::sound_play).call().a[0], 7u);
}

TEST_F(OutcomesTest, ResultsLoadIsRetriedThenStartsTheResultsProcess) {
    uint32_t loaded = 0;
    fk(sym::resource_load_gated).does([&](uint8_t*, MipsContext* x) { x->r2 = loaded; });
    put8(kProcess + ctl::kLinkHitFrames, 3);
    step(sym::battle::battle_control_results_load);
    EXPECT_EQ(next_handler(), 0u);
    EXPECT_TRUE(children().empty());
    loaded = 1;
    step(sym::battle::battle_control_results_load);
    const auto& load = fk(sym::resource_load_gated).calls().back();
    EXPECT_EQ(load.a[0], kProcess);
    EXPECT_EQ(load.a[1], 297u);
    EXPECT_EQ(load.a[2], 0u);
    EXPECT_EQ(children(), std::vector<uint32_t>{sym::battle_core::battle_results_descriptor});
    EXPECT_EQ(get32(kProcess + ctl::kHudProcess), kChild);
    EXPECT_EQ(get8(kProcess + ctl::kLinkHitFrames), 0);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_results);
}

TEST_F(OutcomesTest, ResultsWaitForTheOpponentAndTheResultsProcess) {
    struct Case {
        uint32_t flags;
        uint8_t done;
    };
    for (const Case& c : {Case{0x20000000u, 1}, Case{0x40000000u, 1}, Case{0x60000000u, 0}}) {
        put16(sym::player_status_flags, 0x0001);
        put32(kB + rec::kFlags, c.flags);
        put8(kProcess + ctl::kLinkHitFrames, c.done);
        step(sym::battle::battle_control_results);
        EXPECT_EQ(get16(sym::player_status_flags), 0x0011);
        EXPECT_EQ(next_handler(), 0u);
        EXPECT_EQ(count(sym::battle::battle_store_player_record), 0u);
    }
}

TEST_F(OutcomesTest, ResultsAwardTheItemAndSettleInOrder) {
    fk(sym::battle::battle_award_item).records_stack(1);
    putf(kProcess + 0xA0, 12.5f);
    putf(kProcess + 0xA4, -3.0f);
    putf(kProcess + 0xA8, 7.25f);
    put16(kProcess + 0xAC, static_cast<uint16_t>(-40));
    put32(kB + rec::kFlags, 0x60000000u);
    put8(kProcess + ctl::kLinkHitFrames, 1);
    step(sym::battle::battle_control_results);
    const auto& award = fk(sym::battle::battle_award_item);
    ASSERT_EQ(award.count(), 1u);
    EXPECT_EQ(award.call().f12, 12.5f);
    EXPECT_EQ(award.call().f14, -3.0f);
    EXPECT_EQ(award.call().a[2], 0x40E80000u);  // the bits of 7.25
    EXPECT_EQ(award.call().a[3], 0xFFFFFFD8u);
    ASSERT_EQ(award.call().stack.size(), 1u);
    EXPECT_EQ(award.call().stack[0], 1u);
    std::vector<uint32_t> settled;
    for (const uint32_t f : call_log()) {
        if (f == sym::battle::battle_award_item || f == sym::battle_core::player_overall_level_update ||
            f == sym::battle::player_update_level_tier || f == sym::battle::battle_store_player_record ||
            f == sym::field::field_flag_counter_take) {
            settled.push_back(f);
        }
    }
    EXPECT_EQ(settled,
              (std::vector<uint32_t>{sym::battle::battle_award_item, sym::battle_core::player_overall_level_update,
                                     sym::battle::player_update_level_tier, sym::battle::battle_store_player_record,
                                     sym::field::field_flag_counter_take}));
    EXPECT_EQ(phase(), 14);
    EXPECT_EQ(get16(kProcess + ctl::kEndCounter), 30);
    EXPECT_EQ(next_handler(), sym::battle::battle_control_exit_wait);

    // Game mode 5 awards no item.
    mode(5);
    step(sym::battle::battle_control_results);
    EXPECT_EQ(award.count(), 1u);
    EXPECT_EQ(count(sym::battle::battle_store_player_record), 2u);
}

TEST_F(OutcomesTest, VersusResultCountsTheWinnerUpTo99) {
    struct Case {
        int16_t b_gauge;
        uint8_t wins_before, wins_after, side;
    };
    for (const Case& c :
         {Case{0, 3, 4, 0}, Case{-2, 98, 99, 0}, Case{0, 99, 99, 0}, Case{40, 5, 6, 1}, Case{40, 99, 99, 1}}) {
        SCOPED_TRACE(testing::Message() << c.b_gauge << " " << int(c.wins_before));
        put16(kB + rec::kHp, static_cast<uint16_t>(c.b_gauge));
        const uint32_t wins = kSeries + (c.side == 0 ? ctl::kSeriesWinsA : ctl::kSeriesWinsB);
        const uint32_t other = kSeries + (c.side == 0 ? ctl::kSeriesWinsB : ctl::kSeriesWinsA);
        put8(wins, c.wins_before);
        put8(other, 7);
        put8(kProcess + ctl::kVersusStep, 0);
        put8(kChild + 0xA8, 0xEE);
        put16(kProcess + ctl::kVersusChoice, 0x1234);
        fighters_finished();
        const size_t kids = children().size();
        step(sym::battle::battle_control_versus_result);
        step(sym::battle::battle_control_versus_result);  // the children are created once
        EXPECT_EQ(get8(wins), c.wins_after);
        EXPECT_EQ(get8(other), 7);
        EXPECT_EQ(get8(kChild + 0xA8), c.side);
        const std::vector<uint32_t> all = children();
        EXPECT_EQ(std::vector<uint32_t>(all.begin() + static_cast<long>(kids), all.end()),
                  (std::vector<uint32_t>{sym::battle_core::battle_versus_result_descriptor,
                                         sym::battle_core::battle_versus_choice_descriptor}));
        EXPECT_EQ(get16(kProcess + ctl::kVersusChoice), 0);
        EXPECT_EQ(get8(kProcess + ctl::kVersusStep), 1);
        EXPECT_EQ(next_handler(), 0u);
    }
}

TEST_F(OutcomesTest, VersusResultWaitsForTheFightersAndSurvivesAMissingChild) {
    put16(sym::player_status_flags, 0);
    step(sym::battle::battle_control_versus_result);
    EXPECT_EQ(get16(sym::player_status_flags), 0x10);
    EXPECT_TRUE(children().empty());
    child = 0;
    put16(kB + rec::kHp, 0);
    fighters_finished();
    step(sym::battle::battle_control_versus_result);
    EXPECT_EQ(get8(0xA8), 0);  // nothing written at the field of a null child
    EXPECT_EQ(get8(kSeries + ctl::kSeriesWinsA), 1);
}

TEST_F(OutcomesTest, VersusChoiceIsAppliedAndTheExitWaits31Frames) {
    struct Case {
        uint16_t choice;
        uint32_t kind, scene, fade;
        uint8_t wins_after, bytes_after;
    };
    for (const Case& c : {Case{0x80, 11, 207, 5, 9, 4}, Case{0x81, 14, 192, 1, 9, 0}, Case{0x82, 14, 115, 1, 0, 4},
                          Case{0x85, 14, 115, 1, 0, 4}}) {
        SCOPED_TRACE(c.choice);
        put16(sym::game_state + 0x04, 207);
        put8(kSeries + ctl::kSeriesWinsA, 9);
        put8(kSeries + ctl::kSeriesWinsB, 9);
        put8(kSeries + 0x0E, 4);
        put8(kSeries + 0x0F, 4);
        put16(sym::frame_hold_word + 2, 0x55);
        put8(kProcess + ctl::kVersusStep, 1);
        put16(kProcess + ctl::kEndCounter, 77);
        fighters_finished();
        put16(kProcess + ctl::kVersusChoice, c.choice & 0x7F);  // not chosen yet
        const size_t gotos = count(sym::process_goto);
        step(sym::battle::battle_control_versus_result);
        EXPECT_EQ(count(sym::process_goto), gotos);
        put16(kProcess + ctl::kVersusChoice, c.choice);
        const size_t resets = count(sym::pad_reset_auto_repeat_all);
        step(sym::battle::battle_control_versus_result);
        EXPECT_EQ(count(sym::pad_reset_auto_repeat_all) - resets, 1u);
        EXPECT_EQ(get16(sym::frame_hold_word + 2), 0);
        EXPECT_EQ(get8(kSeries + ctl::kSeriesWinsA), c.wins_after);
        EXPECT_EQ(get8(kSeries + ctl::kSeriesWinsB), c.wins_after);
        EXPECT_EQ(get8(kSeries + 0x0E), c.bytes_after);
        EXPECT_EQ(get8(kSeries + 0x0F), c.bytes_after);
        EXPECT_EQ(phase(), 14);
        EXPECT_EQ(next_handler(), sym::battle::battle_control_versus_exit);
        EXPECT_EQ(get16(kProcess + ctl::kEndCounter), 0);

        const size_t requests = count(sym::func_8012FE50_1028620);
        fk(sym::func_8012FE50_1028620).records_stack(1);
        for (int i = 0; i < 30; i++) step(sym::battle::battle_control_versus_exit);
        EXPECT_EQ(count(sym::func_8012FE50_1028620), requests);
        step(sym::battle::battle_control_versus_exit);
        ASSERT_EQ(count(sym::func_8012FE50_1028620) - requests, 1u);
        const auto& r = fk(sym::func_8012FE50_1028620).calls().back();
        EXPECT_EQ(r.a[0], c.kind);
        EXPECT_EQ(r.a[1], c.scene);
        EXPECT_EQ(r.a[2], c.fade);
        EXPECT_EQ(r.a[3], c.fade);
        ASSERT_EQ(r.stack.size(), 1u);
        EXPECT_EQ(r.stack[0], 0u);
        EXPECT_EQ(fk(sym::process_destroy).calls().back().a[0], kProcess);
    }
}

}  // namespace
