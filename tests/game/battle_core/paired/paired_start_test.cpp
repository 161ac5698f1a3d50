// The paired move start: the table look-up (first row when absent), the move
// index made valid by move kind and by the table, both models given the row's
// sequences with the partner as follower, the opening animations that both
// models finish (reversed before half their length) against the direct shove
// start, and the sequence start's choice between the recoil and the paired
// sequence with the move camera.
#include <gtest/gtest.h>

#include "../fighter/pair_fixture.h"

namespace {

using namespace pair_test;
using namespace game::combatant;

using Gotos = std::vector<std::pair<uint32_t, uint32_t>>;

constexpr uint32_t kRowSize = 20;
constexpr uint32_t kMoverSeqBase = 0x80310000, kPartnerSeqBase = 0x80318000;

class PairedStartTest : public PairTest {
protected:
    void SetUp() override {
        PairTest::SetUp();
        refake();
        table({38, 40, 57, 59, 77});
    }
    void refake() {
        fake_all({sym::battle_core::fighter_pair_push_start, sym::battle_core::move_camera_start,
                  sym::model_blend_reset, sym::model_flags_clear_0300, sym::model_flags_set_0002, sym::anim_last_frame,
                  sym::process_list_objects, sym::process_goto});
    }
    // The paired move table: one row per key (sequences by row), then the end key.
    void table(std::vector<uint8_t> keys) {
        uint32_t row = sym::battle_core::paired_move_table;
        for (size_t i = 0; i < keys.size(); i++, row += kRowSize) {
            put8(row, keys[i]);
            put32(row + 0x0C, kMoverSeqBase + 0x10 * static_cast<uint32_t>(i));
            put32(row + 0x10, kPartnerSeqBase + 0x10 * static_cast<uint32_t>(i));
        }
        put8(row, 87);
    }
    uint32_t row_of(uint32_t i) const { return sym::battle_core::paired_move_table + kRowSize * i; }
    Gotos gotos() {
        Gotos out;
        for (const auto& c : faked(sym::process_goto).calls()) out.push_back({c.a[0], c.a[1]});
        return out;
    }
    void set_move_kind(uint32_t record, bool second) {
        const uint32_t w = get32(record + kFlags2);
        put32(record + kFlags2, second ? w | kFlags2MenuHalf : w & ~kFlags2MenuHalf);
    }
    void start() { call(sym::battle_core::func_80367914_13225E4, {kA.process, kA.list}); }
};

TEST_F(PairedStartTest, EntryFindReturnsTheMatchingRowOrTheFirst) {
    struct Case {
        uint32_t move, row;
    };
    // 0x128 has the low byte 40 but is compared in 16 bits; 87 is the end key.
    for (const Case& c : {Case{38, 0}, Case{57, 2}, Case{77, 4}, Case{41, 0}, Case{0x128, 0}, Case{87, 0}}) {
        SCOPED_TRACE(c.move);
        EXPECT_EQ(call(sym::battle_core::paired_move_entry_find, {c.move}), row_of(c.row));
    }
}

TEST_F(PairedStartTest, MoveIndexIsMadeValidForTheMoveKindAndTheTable) {
    struct Case {
        const char* name;
        bool second_kind;
        uint8_t move_in, move_out;
        uint32_t row;
    };
    const Case cases[] = {
        {"60 on the first kind becomes 38", false, 60, 38, 0},
        {"40 on the second kind becomes 57", true, 40, 57, 2},
        {"77 stays on the first kind", false, 77, 77, 4},
        {"59 stays on the second kind", true, 59, 59, 3},
        {"36 on the first kind becomes 38", false, 36, 38, 0},
        {"valid but absent 41 takes the first row's key", false, 41, 38, 0},
        {"valid but absent 61 takes the first row's key", true, 61, 38, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refake();
        set_move_kind(kA.record, c.second_kind);
        put8(kA.record + kMoveIndex, c.move_in);
        put32(kA.record + kMoveRow, 0);
        start();
        EXPECT_EQ(get8(kA.record + kMoveIndex), c.move_out);
        // A move index that stays keeps the record's row pointer.
        EXPECT_EQ(get32(kA.record + kMoveRow), c.move_in == c.move_out ? 0u : move_row(c.move_out));
        EXPECT_EQ(get32(kA.node + 0x7C), kMoverSeqBase + 0x10 * c.row);
        EXPECT_EQ(get32(kB.node + 0x7C), kPartnerSeqBase + 0x10 * c.row);
    }
}

TEST_F(PairedStartTest, BothModelsTakeTheSequencesWithThePartnerAsFollower) {
    put8(sym::battle_core::pair_probe_counter, 7);
    put8(kA.record + kMoveIndex, 40);
    put32(kA.record + kFlags, kFlagFollower | 0x00400000);
    put32(kB.record + kFlags, 0x00600000);
    put8(kA.record + kImpactByte, 1);
    put8(kB.record + kImpactByte, 1);
    for (const Side& s : {kA, kB}) {
        put16(s.node + 0x80, 0);
        put16(s.node + 0x82, 9);
    }
    put32(kA.node + 0x1C, 0x01900081);  // not an opening animation
    start();

    EXPECT_EQ(get8(sym::battle_core::pair_probe_counter), 0);
    EXPECT_EQ(get32(kA.record + kFlags), 0x00400000u);
    EXPECT_EQ(get32(kB.record + kFlags), 0x00600000u | kFlagFollower | kFlagPartnerBit);
    EXPECT_EQ(get8(kA.record + kImpactByte), 0);
    EXPECT_EQ(get8(kB.record + kImpactByte), 0);
    EXPECT_EQ(get32(kA.node + 0x7C), kMoverSeqBase + 0x10);
    EXPECT_EQ(get32(kB.node + 0x7C), kPartnerSeqBase + 0x10);
    for (const Side& s : {kA, kB}) {
        EXPECT_EQ(get16(s.node + 0x80), 2);
        EXPECT_EQ(get16(s.node + 0x82), 0);
    }
    ASSERT_EQ(calls_of(sym::model_blend_reset), 1u);
    EXPECT_EQ(faked(sym::model_blend_reset).call().a[0], kA.list);
    EXPECT_EQ(faked(sym::model_blend_reset).call().a[1], kA.node);
    ASSERT_EQ(calls_of(sym::battle_core::fighter_pair_push_start), 1u);
    EXPECT_EQ(faked(sym::battle_core::fighter_pair_push_start).call().a[0], kA.process);
    EXPECT_EQ(faked(sym::battle_core::fighter_pair_push_start).call().a[1], kA.list);
    EXPECT_TRUE(gotos().empty());
}

TEST_F(PairedStartTest, OpeningAnimationsAreFinishedOnBothModels) {
    struct Case {
        uint32_t id;
        bool opening;
    };
    const Case cases[] = {{0x01900082, true}, {0x01900089, true}, {0x0190008A, false}, {0x019000A1, false},
                          {0x019000A2, true}, {0x019000A5, true}, {0x019000A6, false}, {0x01900081, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        refake();
        put8(kA.record + kMoveIndex, 38);
        put32(kA.node + 0x1C, c.id);
        start();
        if (!c.opening) {
            EXPECT_EQ(calls_of(sym::battle_core::fighter_pair_push_start), 1u);
            EXPECT_EQ(calls_of(sym::model_flags_clear_0300), 0u);
            continue;
        }
        EXPECT_EQ(calls_of(sym::battle_core::fighter_pair_push_start), 0u);
        ASSERT_EQ(calls_of(sym::model_flags_clear_0300), 2u);
        EXPECT_EQ(faked(sym::model_flags_clear_0300).call(0).a[0], kA.list);
        EXPECT_EQ(faked(sym::model_flags_clear_0300).call(0).a[1], kA.node + 0x22);
        EXPECT_EQ(faked(sym::model_flags_clear_0300).call(1).a[0], sym::process_object_list);
        EXPECT_EQ(faked(sym::model_flags_clear_0300).call(1).a[1], kB.node + 0x22);
        EXPECT_EQ(gotos(), (Gotos{{kA.process, sym::battle_core::fighter_pair_push_update},
                                  {kB.process, sym::battle_core::process_idle_handler}}));
        // The own objects are listed last.
        const auto& lists = faked(sym::process_list_objects).calls();
        ASSERT_FALSE(lists.empty());
        EXPECT_EQ(lists.back().a[0], kA.process);
    }
}

TEST_F(PairedStartTest, OpeningIsReversedOnlyBeforeHalfItsLength) {
    struct Case {
        uint32_t length, frame;
        bool reversed;
    };
    // Half of 21 is 10 (toward zero): frame 10 is not before it.
    for (const Case& c : {Case{21, 9, true}, Case{21, 10, false}, Case{20, 9, true}, Case{20, 11, false}}) {
        SCOPED_TRACE(testing::Message() << c.length << " " << c.frame);
        refake();
        faked(sym::anim_last_frame).returns(c.length);
        put8(kA.record + kMoveIndex, 38);
        put32(kA.node + 0x1C, 0x01900084);
        put16(kA.node + 0x20, static_cast<uint16_t>(c.frame));
        start();
        EXPECT_EQ(faked(sym::anim_last_frame).call().a[0], kA.node + 0x1C);
        if (!c.reversed) {
            EXPECT_EQ(calls_of(sym::model_flags_set_0002), 0u);
            continue;
        }
        ASSERT_EQ(calls_of(sym::model_flags_set_0002), 2u);
        EXPECT_EQ(faked(sym::model_flags_set_0002).call(0).a[0], kA.list);
        EXPECT_EQ(faked(sym::model_flags_set_0002).call(0).a[1], kA.node + 0x22);
        EXPECT_EQ(faked(sym::model_flags_set_0002).call(1).a[0], sym::process_object_list);
        EXPECT_EQ(faked(sym::model_flags_set_0002).call(1).a[1], kB.node + 0x22);
    }
}

TEST_F(PairedStartTest, SequenceStartChoosesTheRecoilOrThePairedSequence) {
    struct Case {
        const char* name;
        uint8_t outcome, partner_state;
        bool sequence;
    };
    const Case cases[] = {
        {"no outcome: recoil", 0, 5, false},
        {"no outcome, partner in state 18: sequence", 0, 18, true},
        {"outcome: sequence", 1, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refake();
        put8(sym::battle_core::pair_probe_counter, 2);
        put32(kA.record + kFlags, 0x0000A000 | 0x00400000);
        put32(kB.record + kFlags, 0x00006000 | kFlagFollower);
        put8(kA.record + kHitMark, c.outcome);
        put8(kB.record + kActionState, c.partner_state);
        call(sym::battle_core::fighter_pair_sequence_start, {kA.process, kA.list});

        EXPECT_EQ(get8(sym::battle_core::pair_probe_counter), 0);
        EXPECT_EQ(get32(kA.record + kFlags), 0x00400000u);
        EXPECT_EQ(get32(kB.record + kFlags), kFlagFollower);
        const uint32_t next =
            c.sequence ? sym::battle_core::func_80368374_1323044 : sym::battle_core::fighter_recoil_wait;
        EXPECT_EQ(gotos(), (Gotos{{kA.process, next}, {kB.process, next}}));
        ASSERT_EQ(calls_of(sym::battle_core::move_camera_start), c.sequence ? 1u : 0u);
        if (c.sequence) {
            EXPECT_EQ(faked(sym::battle_core::move_camera_start).call().a[0], kA.process);
            EXPECT_EQ(faked(sym::battle_core::move_camera_start).call().a[1], 0x3F800000u);
        }
    }
}

}  // namespace
