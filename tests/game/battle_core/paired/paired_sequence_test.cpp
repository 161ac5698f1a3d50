// The paired sequence's frame handler: the follower's main hit by the
// driver's move (before the per-animation events, which it shadows), the
// per-animation events at other frames, the follower held back by its
// sequence state, the driver's model variant and marked body points, and the
// end of both roles (the driver's turn, the stance flip of move 54 and the
// hand-over of each).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "../fighter/pair_fixture.h"
#include "sym/common.h"

namespace {

using namespace pair_test;
using namespace game::combatant;
using game::f32_bits;

using Events = std::vector<std::string>;

constexpr uint32_t kEntry = 0x80320000;

class PairedSequenceTest : public PairTest {
protected:
    void SetUp() override {
        PairTest::SetUp();
        refake(false);
        put8(kEntry + 0x01, 0);
        put16(kEntry + 0x02, 900);  // variant frame
        put16(kEntry + 0x04, 999);  // main-hit frame
        put16(kEntry + 0x06, 0x0300);
        set_stance(kA.record, 2);
        set_stance(kB.record, 2);
    }
    // Fresh fakes; the sequence step answers whether the sequence ended.
    void refake(bool ended) {
        fake_all({sym::battle::battle_side_flag_store, sym::battle_core::paired_move_entry_find,
                  sym::kind_set_part19_fixed_with_sound, sym::battle_core::fighter_impact_at_point,
                  sym::battle_core::fighter_impact_at_point_fixed, sym::battle_core::reaction_repeat_step,
                  sym::battle_core::fighter_hit_sound_and_rumble, sym::battle::battle_actor_rumble_pulse,
                  sym::battle_core::spark_effect_spawn, sym::model_get_point_position,
                  sym::battle_core::hit_effect_spawn, sym::battle::func_802264D0_10F03F0,
                  sym::common::fighter_sequence_step, sym::battle::battle_actor_rotate_boxes, sym::process_goto});
        faked(sym::battle_core::paired_move_entry_find).returns(kEntry);
        faked(sym::common::fighter_sequence_step).returns(ended ? 1 : 0);
    }
    void follower(bool on) {
        const uint32_t w = get32(kA.record + kFlags);
        put32(kA.record + kFlags, on ? w | kFlagFollower : w & ~kFlagFollower);
    }
    void playing(uint32_t anim, uint32_t frame) {
        put32(kA.node + 0x1C, anim);
        put16(kA.node + 0x20, static_cast<uint16_t>(frame));
    }
    void run() { call(sym::battle_core::func_80368374_1323044, {kA.process, kA.list}); }

    // The frame events in order, in a short form; a call on the wrong
    // fighter or list is marked with "!".
    Events events() {
        const std::vector<uint32_t> kinds = {sym::kind_set_part19_fixed_with_sound,
                                             sym::battle_core::fighter_impact_at_point,
                                             sym::battle_core::fighter_impact_at_point_fixed,
                                             sym::battle_core::reaction_repeat_step,
                                             sym::battle_core::fighter_hit_sound_and_rumble,
                                             sym::battle::battle_actor_rumble_pulse,
                                             sym::battle_core::spark_effect_spawn,
                                             sym::model_get_point_position,
                                             sym::battle_core::hit_effect_spawn,
                                             sym::battle::func_802264D0_10F03F0};
        std::map<uint32_t, size_t> next;
        Events out;
        for (uint32_t v : calls_among({kinds[0], kinds[1], kinds[2], kinds[3], kinds[4], kinds[5], kinds[6], kinds[7],
                                       kinds[8], kinds[9]})) {
            const testkit::FakeCall& c = faked(v).call(next[v]++);
            std::ostringstream s;
            bool ok = true;
            if (v == sym::kind_set_part19_fixed_with_sound) {
                s << "variant " << c.a[2];
                ok = c.a[0] == kA.process && c.a[1] == kA.list;
            } else if (v == sym::battle_core::fighter_impact_at_point) {
                s << "impact " << c.stack[0] << " " << c.stack[1];
                ok = c.a[0] == kA.process && c.a[1] == kA.list && c.a[2] == kA.node && c.a[3] == kA.record;
            } else if (v == sym::battle_core::fighter_impact_at_point_fixed) {
                s << "fixed " << c.stack[0];
                ok = c.a[0] == kA.process && c.a[1] == kA.list && c.a[2] == kA.node && c.a[3] == kA.record;
            } else if (v == sym::battle_core::reaction_repeat_step) {
                s << "repeat";
                ok = c.a[0] == kA.process && c.a[1] == kA.list;
            } else if (v == sym::battle_core::fighter_hit_sound_and_rumble) {
                s << "sound " << c.a[2];
                ok = c.a[0] == kA.process && c.a[1] == kA.list;
            } else if (v == sym::battle::battle_actor_rumble_pulse) {
                s << "rumble " << c.a[1] << " " << c.a[2];
                ok = c.a[0] == kA.process;
            } else if (v == sym::battle_core::spark_effect_spawn) {
                s << "spark";
                ok = c.a[0] == kA.process && c.a[1] == kA.list;
            } else if (v == sym::model_get_point_position) {
                s << "mark " << c.a[3];
                ok = c.a[0] == kA.record + kReferencePoint && c.a[1] == kA.list && c.a[2] == kA.node;
            } else if (v == sym::battle_core::hit_effect_spawn) {
                s << "hit " << c.stack[0];
                ok = c.a[0] == kA.process && c.a[1] == f32_bits(1.5f) && c.a[2] == f32_bits(2.5f) &&
                     c.a[3] == f32_bits(3.5f);
            } else {
                s << "opponent sound " << c.a[1];
                ok = c.a[0] == kB.process;
            }
            if (!ok) s << " !";
            out.push_back(s.str());
        }
        return out;
    }
};

// ---- follower ----

TEST_F(PairedSequenceTest, FollowerMainHitActsByTheDriversMove) {
    struct Case {
        const char* name;
        uint8_t move;
        uint32_t anim, driver_anim;
        uint32_t stance;
        Events events;
        uint8_t impact_byte;
    };
    const Case cases[] = {
        {"45 on its animation", 45, 0x019001CB, 0, 2, {"fixed 10", "repeat"}, 0},
        {"45 mirrored", 45, 0x019001CB, 0, 3, {"fixed 7", "repeat"}, 0},
        {"45 on another animation: nothing", 45, 0x019001CC, 0, 2, {}, 0},
        {"48", 48, 0x01900001, 0, 2, {"impact 27 956", "variant 2"}, 0},
        {"49", 49, 0x01900001, 0, 2, {"impact 27 956", "variant 2"}, 0},
        {"55", 55, 0x019001D6, 0, 2, {"impact 32 635", "repeat"}, 0},
        {"55 on another animation: nothing", 55, 0x019001D7, 0, 2, {}, 0},
        {"56 mirrored", 56, 0x0190014E, 0, 3, {"fixed 17", "repeat"}, 0},
        {"56", 56, 0x0190014E, 0, 2, {"fixed 14", "repeat"}, 0},
        {"61", 61, 0x01900115, 0, 2, {"fixed 6", "repeat"}, 0},
        {"77, driver on 0x8D: repeat",
         77,
         0x01900001,
         0x0190008D,
         2,
         {"hit 2", "opponent sound 948", "rumble 10 6", "repeat"},
         1},
        {"77, driver on 0x8E: no repeat",
         77,
         0x01900001,
         0x0190008E,
         2,
         {"hit 2", "opponent sound 948", "rumble 10 6"},
         1},
        {"77 needs the driver's animation, not the own", 77, 0x0190008D, 0x01900001, 2, {}, 0},
        {"79", 79, 0x01900001, 0, 2, {"hit 3", "opponent sound 952", "rumble 10 7", "variant 2"}, 1},
        {"unlisted move inside 45..79", 50, 0x01900001, 0, 2, {"spark", "sound 1", "rumble 30 5", "variant 2"}, 1},
        {"move outside 45..79", 30, 0x01900001, 0, 2, {"spark", "sound 1", "rumble 30 5", "variant 2"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refake(false);
        follower(true);
        set_stance(kA.record, c.stance);
        put8(kA.record + kImpactByte, 0);
        put8(kB.record + kMoveIndex, c.move);
        put8(kA.record + kMoveIndex, 3);
        putf(kB.record + kReferencePoint, 1.5f);
        putf(kB.record + kReferencePoint + 4, 2.5f);
        putf(kB.record + kReferencePoint + 8, 3.5f);
        put32(kB.node + 0x1C, c.driver_anim);
        put16(kEntry + 0x04, 12);
        playing(c.anim, 12);
        run();
        EXPECT_EQ(events(), c.events);
        EXPECT_EQ(get8(kA.record + kImpactByte), c.impact_byte);
        // The entry is the driver's.
        EXPECT_EQ(faked(sym::battle_core::paired_move_entry_find).call().a[0], c.move);
    }
}

TEST_F(PairedSequenceTest, FollowerEventsByAnimationAndFrame) {
    struct Case {
        uint32_t anim, frame;
        uint8_t move;
        Events events;
    };
    const Events strong = {"spark", "sound 0", "rumble 20 3", "variant 5"};
    const Case cases[] = {
        {0x01900091, 34, 40, strong},
        {0x01900091, 33, 40, {}},
        {0x01900001, 36, 79, strong},
        {0x01900001, 36, 78, {}},
        {0x01900116, 25, 40, {"fixed 6", "variant 5"}},
        {0x019001CC, 20, 40, {"fixed 10", "variant 5"}},
        {0x0190014F, 15, 40, {"fixed 14", "variant 5"}},
        {0x019001D7, 22, 40, {"impact 32 635", "variant 5"}},
        {0x019001D7, 36, 40, {"sound 0"}},
        {0x019001D1, 140, 40, {"sound 0"}},
        {0x019001CF, 132, 40, {"sound 0"}},
        {0x019001CA, 41, 40, {"sound 1"}},
        {0x0190014D, 50, 40, {"sound 1"}},
        {0x0190014D, 51, 40, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.anim << std::dec << " frame " << c.frame);
        refake(false);
        follower(true);
        put8(kA.record + kHitLevel, 0);
        put8(kB.record + kMoveIndex, c.move);
        playing(c.anim, c.frame);
        run();
        EXPECT_EQ(events(), c.events);
        EXPECT_EQ(get8(kA.record + kHitLevel), c.events == strong ? 1 : 0);
    }
}

TEST_F(PairedSequenceTest, FollowerMainHitFrameShadowsTheAnimationEvents) {
    follower(true);
    put8(kB.record + kMoveIndex, 48);
    put16(kEntry + 0x04, 34);
    playing(0x01900091, 34);
    run();
    EXPECT_EQ(events(), (Events{"impact 27 956", "variant 2"}));
    EXPECT_EQ(get8(kA.record + kHitLevel), 0);
}

TEST_F(PairedSequenceTest, FollowerHeldBackBySequenceStateStillPlaysAndEnds) {
    refake(true);
    follower(true);
    put8(kB.record + kMoveIndex, 48);
    put16(kEntry + 0x04, 12);
    put16(kA.node + 0x80, 1);
    playing(0x01900091, 12);
    const uint32_t yaw = 0x0123;
    put16(kA.model + 0x12, yaw);
    run();
    EXPECT_TRUE(events().empty());
    ASSERT_EQ(calls_of(sym::common::fighter_sequence_step), 1u);
    EXPECT_EQ(faked(sym::common::fighter_sequence_step).call().a[2], 0u);
    ASSERT_EQ(calls_of(sym::process_goto), 1u);
    EXPECT_EQ(faked(sym::process_goto).call().a[1], sym::battle_core::fighter_turn_reaction_by_opponent_move);
    EXPECT_EQ(get16(kA.model + 0x12), yaw);
    EXPECT_EQ(calls_of(sym::battle::battle_actor_rotate_boxes), 0u);
}

// ---- driver ----

TEST_F(PairedSequenceTest, DriverChangesVariantAndMarksItsPoint) {
    struct Case {
        const char* name;
        uint8_t move, kinds;
        uint32_t anim, frame, seq_state, stance;
        Events events;
    };
    // Variant frame 900 in the entry.
    const Case cases[] = {
        {"kind 1 gives variant 6", 40, 1 << 3, 0x01900001, 900, 0, 2, {"variant 6"}},
        {"kind 2 gives variant 1", 40, 2 << 3, 0x01900001, 900, 0, 2, {"variant 1"}},
        {"kind 3 gives variant 4", 40, 3 << 3 | 0xC0, 0x01900001, 900, 0, 2, {"variant 4"}},
        {"kind 0: none", 40, 0, 0x01900001, 900, 0, 2, {}},
        {"kind 5: none", 40, 5 << 3, 0x01900001, 900, 0, 2, {}},
        {"another frame: none", 40, 1 << 3, 0x01900001, 899, 0, 2, {}},
        {"sequence state set: none", 40, 1 << 3, 0x01900001, 900, 2, 2, {}},
        {"move 45 has no variant change", 45, 1 << 3, 0x01900001, 900, 0, 2, {}},
        {"move 77 marks point 14", 77, 1 << 3, 0x01900001, 900, 0, 2, {"mark 14"}},
        {"move 77 mirrored marks point 17", 77, 0, 0x01900001, 5, 0, 3, {"mark 17"}},
        {"move 77 on 0x8E at frame 2", 77, 0, 0x0190008E, 2, 0, 2, {"mark 14", "variant 1"}},
        {"move 79 marks point 11, variant 4 at the entry's frame",
         79,
         1 << 3,
         0x01900001,
         900,
         0,
         2,
         {"mark 11", "variant 4"}},
        {"move 79 mirrored, variant 4 even with the sequence state",
         79,
         0,
         0x01900001,
         900,
         2,
         3,
         {"mark 8", "variant 4"}},
        {"move 56 at 0x149 frame 38", 56, 0, 0x01900149, 38, 0, 2, {"variant 1"}},
        {"move 61 at 0x111 frame 33", 61, 0, 0x01900111, 33, 0, 2, {"sound 0"}},
        {"move 61 another frame", 61, 0, 0x01900111, 34, 0, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refake(false);
        follower(false);
        set_stance(kA.record, c.stance);
        put8(kA.record + kMoveIndex, c.move);
        put8(kB.record + kMoveIndex, 3);
        put8(kEntry + 0x01, c.kinds);
        put16(kA.node + 0x80, static_cast<uint16_t>(c.seq_state));
        playing(c.anim, c.frame);
        run();
        EXPECT_EQ(events(), c.events);
        EXPECT_EQ(faked(sym::battle_core::paired_move_entry_find).call().a[0], c.move);
    }
}

TEST_F(PairedSequenceTest, DriverEndTurnsAndEndsTheAction) {
    struct Case {
        const char* name;
        uint8_t move;
        uint32_t stance, yaw_in;
        int16_t turn;
        uint32_t yaw_out, stance_out;
    };
    const Case cases[] = {
        {"turn wraps", 40, 2, 0x1F00, 0x0300, 0x0200, 2},
        {"mirrored turn is negated", 40, 3, 0x0100, 0x0300, 0x1E00, 3},
        {"move 54 flips plain to mirrored", 54, 2, 0x0400, -0x0100, 0x0300, 3},
        {"move 54 flips mirrored to plain", 54, 3, 0x0400, -0x0100, 0x0500, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refake(true);
        follower(false);
        set_stance(kA.record, c.stance);
        put32(kA.record + kFlags, get32(kA.record + kFlags) | 0x80000000u);
        put32(kA.record + kFlags2, 0xF0001234);
        put8(kA.record + kBlowRepeat, 3);
        put8(kA.record + kMoveIndex, c.move);
        put16(kEntry + 0x06, static_cast<uint16_t>(c.turn));
        put16(kA.model + 0x12, static_cast<uint16_t>(c.yaw_in));
        run();

        EXPECT_EQ(get16(kA.model + 0x12), c.yaw_out);
        ASSERT_EQ(calls_of(sym::battle::battle_actor_rotate_boxes), 1u);
        const int32_t a = c.stance == 3 ? -c.turn : c.turn;
        EXPECT_EQ(faked(sym::battle::battle_actor_rotate_boxes).call().a[0], kA.process);
        EXPECT_EQ(faked(sym::battle::battle_actor_rotate_boxes).call().a[1], static_cast<uint32_t>(a));
        EXPECT_EQ((get32(kA.record + kFlags) & kFlagStanceMask) >> kFlagStanceShift, c.stance_out);
        EXPECT_EQ(get32(kA.record + kFlags) & 0x80000000u, 0x80000000u);
        EXPECT_EQ(get32(kA.record + kFlags2), 0x00001234u);
        EXPECT_EQ(get8(kA.record + kBlowRepeat), 0);
        const auto& flags = faked(sym::battle::battle_side_flag_store).calls();
        ASSERT_EQ(flags.size(), 2u);
        EXPECT_EQ(flags[0].a[1], 1u);
        EXPECT_EQ(flags[1].a[1], 0u);
        ASSERT_EQ(calls_of(sym::process_goto), 1u);
        EXPECT_EQ(faked(sym::process_goto).call().a[0], kA.process);
        EXPECT_EQ(faked(sym::process_goto).call().a[1], sym::battle_core::strike_return_neutral);
    }
}

TEST_F(PairedSequenceTest, NothingEndsWhileTheSequencePlays) {
    for (bool is_follower : {false, true}) {
        SCOPED_TRACE(is_follower);
        refake(false);
        follower(is_follower);
        put8(kA.record + kMoveIndex, 40);
        put8(kA.record + kBlowRepeat, 3);
        put32(kA.record + kFlags2, 0xF0000000);
        put16(kA.model + 0x12, 0x0100);
        run();
        EXPECT_EQ(calls_of(sym::process_goto), 0u);
        EXPECT_EQ(calls_of(sym::battle::battle_side_flag_store), 1u);
        EXPECT_EQ(get8(kA.record + kBlowRepeat), 3);
        EXPECT_EQ(get32(kA.record + kFlags2), 0xF0000000u);
        EXPECT_EQ(get16(kA.model + 0x12), 0x0100);
    }
}

}  // namespace
