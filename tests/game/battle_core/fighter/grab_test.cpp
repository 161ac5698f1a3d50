// The grab: the gates of its single and paired states, the reach's facing,
// speed and stance, the contact window and the contact decision, the take-over
// of the opponent (pair fields, stance sharing, rear grab), the miss and its
// recovery, the hold of both fighters and the release into the neutral state
// or the linked action's follow-up.
#include <gtest/gtest.h>

#include "pair_fixture.h"

namespace {

using namespace pair_test;
using namespace game::combatant;
using game::bits_f32;
using game::f32_bits;

constexpr uint32_t kOne = 0x3F800000;
constexpr uint32_t kReachFront = 0x019000AF, kReachRear = 0x019000C1;
constexpr uint32_t kStandId = 0x01900154;
constexpr uint32_t kParts = 14;  // list entries 0..13, each with a part record
constexpr uint32_t kMark = 0x200;

class GrabTest : public PairTest {
protected:
    void SetUp() override {
        PairTest::SetUp();
        // Part lists of both sides: entry i is an object whose part record
        // follows it.
        for (const Side& s : {kA, kB}) {
            for (uint32_t i = 1; i < kParts; i++) {
                const uint32_t object = s.process + 0x1000 + 0x100 * i;
                put32(s.list + 4 * i, object);
                put32(object + 0x2C, object + 0x80);
            }
        }
        fake_all({sym::battle::battle_fighter_fall, sym::battle::battle_fighter_end_pose,
                  sym::battle::battle_fighter_link_join, sym::battle::battle_side_flag_store, sym::model_animate,
                  sym::model_animate_ex, sym::model_blend_reset, sym::model_flags_clear_0001,
                  sym::model_set_parts_vec3_18, sym::process_list_objects, sym::process_goto,
                  sym::battle::battle_grab_allowed, sym::battle::func_802264D0_10F03F0,
                  sym::battle::battle_actor_rumble_pulse, sym::battle::battle_actor_rumble_stop,
                  sym::battle_core::func_803711E8_132BEB8, sym::battle_core::fighter_keep_spacing,
                  sym::battle_core::func_80367914_13225E4});
        // The game's blocks: the reach {id, frame 0 / flags 0x11, speed}, the
        // hold of the grabbing and of the grabbed fighter, the stand.
        put_block(sym::battle_core::grab_reach_block, {0x01900001, 0x00000011, 0x40000000});
        put_block(sym::battle_core::grab_hold_block, {0x01900002, 0x00020004, 0x3FC00000});
        put_block(sym::battle_core::grab_held_block, {0x01900003, 0x00050001, 0x40400000});
        put_block(sym::battle_core::fighter_stand_block, {kStandId, 0x00000001, kOne});
        put16(sym::battle_axis, 0);
        put16(kB.model + 0x12, 0x1000);  // B faces A: a front grab for A
    }
    void put_block(uint32_t a, std::vector<uint32_t> w) {
        for (uint32_t i = 0; i < 3; i++) put32(a + 4 * i, w[i]);
    }
    std::vector<uint32_t> block_at(uint32_t a) const { return {get32(a), get32(a + 4), get32(a + 8)}; }
    uint32_t part(const Side& s, uint32_t i) const { return get32(get32(s.list + 4 * i) + 0x2C); }
    void mark_all_parts(const Side& s) {
        for (uint32_t i = 1; i < kParts; i++) put16(part(s, i) + 0x6C, 0x1200);
    }
    // The handlers installed by process_goto, as (process, handler) pairs.
    std::vector<std::pair<uint32_t, uint32_t>> gotos() {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const auto& c : faked(sym::process_goto).calls()) out.push_back({c.a[0], c.a[1]});
        return out;
    }
    // model_animate_ex answers in turn from the list (0 when it runs out).
    void animate_ex_answers(std::vector<uint32_t> answers) {
        auto n = std::make_shared<size_t>(0);
        faked(sym::model_animate_ex).does([answers, n](uint8_t*, MipsContext* ctx) {
            ctx->r2 = *n < answers.size() ? answers[(*n)++] : 0;
        });
    }
    void animate_answers(std::vector<uint32_t> answers) {
        auto n = std::make_shared<size_t>(0);
        faked(sym::model_animate).does([answers, n](uint8_t*, MipsContext* ctx) {
            ctx->r2 = *n < answers.size() ? answers[(*n)++] : 0;
        });
    }
    void set_down(uint32_t record, int16_t hp, uint32_t fall) {
        put16(record + kHp, static_cast<uint16_t>(hp));
        put32(record + kFlags, (get32(record + kFlags) & ~kFlagDownMask) | (fall << 29));
    }
    uint32_t stance_of(uint32_t record) const { return (get32(record + kFlags) >> 21) & 3; }
};

// ---- the gate of the single-fighter states ----

TEST_F(GrabTest, SingleStatesFallResumeFreezeOrHandOverBeforeActing) {
    enum Outcome { kFall, kNothing, kResume, kHandOver, kActs };
    struct Case {
        int16_t hp;
        uint32_t fall;
        uint8_t phase;
        uint32_t hand_over;
        Outcome out;
    };
    const Case cases[] = {
        {0, 0, 5, 0, kFall},      {-1, 0, 15, 5, kFall},    {100, 2, 3, 0, kFall},     {100, 0, 15, 5, kNothing},
        {100, 0, 10, 5, kResume}, {100, 0, 14, 0, kResume}, {100, 0, 200, 0, kResume}, {100, 0, 9, 5, kHandOver},
        {100, 0, 0, 4, kActs},    {100, 0, 9, 0, kActs},    {1, 0, 7, 0, kActs},
    };
    const struct {
        uint32_t handler;
        uint8_t mark;
    } states[] = {{sym::battle_core::fighter_grab_reach, 4},
                  {sym::battle_core::fighter_grab_contact, 4},
                  {sym::battle_core::fighter_grab_miss, 0}};
    for (const auto& st : states) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << st.handler << std::dec << " hp " << c.hp << " fall "
                                            << c.fall << " phase " << int(c.phase) << " hand-over " << c.hand_over);
            fake_all({sym::battle::battle_fighter_fall, sym::battle::battle_fighter_end_pose,
                      sym::battle::battle_fighter_link_join, sym::battle::battle_side_flag_store, sym::model_animate,
                      sym::model_animate_ex});
            set_down(kB.record, c.hp, c.fall);
            set_field(kB.record, pair::kHandOver, c.hand_over);
            put8(sym::battle_phase, c.phase);
            put8(kB.record + kBodyContactCode, 9);
            call(st.handler, {kB.process, kB.list});
            const std::vector<uint32_t> seen =
                calls_among({sym::battle::battle_fighter_fall, sym::battle::battle_fighter_end_pose,
                             sym::battle::battle_fighter_link_join, sym::model_animate, sym::model_animate_ex});
            switch (c.out) {
                case kFall:
                    EXPECT_EQ(seen, std::vector<uint32_t>{sym::battle::battle_fighter_fall});
                    EXPECT_EQ(faked(sym::battle::battle_fighter_fall).call().a[1], kB.list);
                    break;
                case kNothing: EXPECT_TRUE(seen.empty()); break;
                case kResume:
                    EXPECT_EQ(seen, std::vector<uint32_t>{sym::battle::battle_fighter_end_pose});
                    EXPECT_EQ(faked(sym::battle::battle_fighter_end_pose).call().a[1], kB.list);
                    break;
                case kHandOver:
                    EXPECT_EQ(seen, std::vector<uint32_t>{sym::battle::battle_fighter_link_join});
                    EXPECT_EQ(faked(sym::battle::battle_fighter_link_join).call().a[0], kB.process);
                    EXPECT_EQ(faked(sym::battle::battle_fighter_link_join).call().a[1], 1u);
                    break;
                case kActs:
                    ASSERT_EQ(seen.size(), 1u);  // the state's animation
                    EXPECT_NE(seen[0], sym::battle::battle_fighter_fall);
                    break;
            }
            if (c.out != kActs) {
                EXPECT_EQ(calls_of(sym::battle::battle_side_flag_store), 0u);
                EXPECT_EQ(get8(kB.record + kBodyContactCode), 9u);
            } else {
                EXPECT_EQ(faked(sym::battle::battle_side_flag_store).call().a[0], kB.process);
                EXPECT_EQ(faked(sym::battle::battle_side_flag_store).call().a[1], 1u);
                EXPECT_EQ(get8(kB.record + kBodyContactCode), st.mark);
            }
        }
    }
}

// ---- fighter_grab_begin and fighter_grab_reach ----

TEST_F(GrabTest, BeginRewindsThePartsAndStartsTheReach) {
    call(sym::battle_core::fighter_grab_begin, {kA.process, kA.list});
    ASSERT_EQ(calls_of(sym::model_blend_reset), 1u);
    EXPECT_EQ(faked(sym::model_blend_reset).call().a[0], kA.list);
    EXPECT_EQ(faked(sym::model_blend_reset).call().a[1], kA.node);
    EXPECT_EQ(gotos(),
              (std::vector<std::pair<uint32_t, uint32_t>>{{kA.process, sym::battle_core::fighter_grab_reach}}));
}

TEST_F(GrabTest, ReachFromTheRearWhenTheOpponentFacesAwayWithinAQuarterTurn) {
    struct Case {
        const Side& s;
        uint16_t axis, other_yaw;
        uint32_t id;
    };
    const Case cases[] = {
        {kA, 0x0000, 0x1000, kReachFront},                                    // face to face
        {kA, 0x0000, 0x0000, kReachRear},                                     // same facing
        {kA, 0x0000, 0x0800, kReachRear},                                     // a quarter turn: still rear
        {kA, 0x0000, 0x0801, kReachFront}, {kA, 0x0000, 0x1800, kReachRear},  // a quarter turn the other way
        {kA, 0x0000, 0x17FF, kReachFront}, {kA, 0x1F00, 0x0100, kReachRear},  // across the wrap
        {kB, 0x0000, 0x1000, kReachRear},                                     // B faces the axis + a half turn
        {kB, 0x0000, 0x0000, kReachFront}, {kB, 0xF000, 0x0000, kReachRear},  // a negative axis
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.axis << " " << c.other_yaw);
        fake_all({sym::model_animate_ex});
        put16(sym::battle_axis, c.axis);
        const Side& other = c.s.process == kA.process ? kB : kA;
        put16(other.model + 0x12, c.other_yaw);
        call(sym::battle_core::fighter_grab_reach, {c.s.process, c.s.list});
        ASSERT_EQ(calls_of(sym::model_animate_ex), 1u);
        EXPECT_EQ(faked(sym::model_animate_ex).call().a[2], c.id);
    }
}

TEST_F(GrabTest, ReachSpeedStanceAndPairCodes) {
    struct Case {
        uint8_t speed_percent;
        uint32_t stance, base;
        float speed;
        uint32_t stance_after, flags;
    };
    const Case cases[] = {
        {0, 1, 0, 1.0f, 1, 0x11},                               // 0 plays at 1.0
        {150, 2, 0, static_cast<float>(150 / 100.0), 2, 0x11},  //
        {1, 3, 0, static_cast<float>(1 / 100.0), 3, 0x01},      // mirrored: 0x10 flipped
        {100, 0, 1, 1.0f, 3, 0x01},                             // stance 0 from the base: 3
        {100, 0, 2, 1.0f, 0, 0x11},                             // (2 + 2) & 3 = 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.speed_percent) << " " << c.stance << " " << c.base);
        fake_all({sym::model_animate_ex, sym::battle::battle_side_flag_store});
        put32(kA.record + kFlags, 0x00000000);
        put32(kA.record + kFlags2, 0x00000000);
        set_stance(kA.record, c.stance);
        put8(kA.record + kStanceBase, static_cast<uint8_t>(c.base));
        put8(kA.record + 0x384, c.speed_percent);
        call(sym::battle_core::fighter_grab_reach, {kA.process, kA.list});
        const auto& ex = faked(sym::model_animate_ex).call();
        EXPECT_EQ(ex.a[0], kA.list);
        EXPECT_EQ(ex.a[1], kA.node);
        EXPECT_EQ(ex.a[2], kReachFront);
        EXPECT_EQ(ex.a[3], c.flags);
        EXPECT_EQ(bits_f32(ex.stack[0]), c.speed);
        EXPECT_EQ(ex.stack[1], 3u);
        EXPECT_EQ(stance_of(kA.record), c.stance_after);
        EXPECT_EQ(field(kA.record, pair::kExchange), 1u);
        EXPECT_EQ(field(kA.record, pair::kActivity), 1u);
        EXPECT_EQ(calls_of(sym::battle::battle_side_flag_store), 2u);
        EXPECT_TRUE(gotos().empty());
    }
}

TEST_F(GrabTest, ReachEndMarksTheHandsAndOpensTheContact) {
    for (float level : {0.0f, 1.5f}) {
        SCOPED_TRACE(level);
        fake_all({sym::model_animate_ex, sym::process_goto});
        faked(sym::model_animate_ex).returns(1);
        for (uint32_t i = 1; i < kParts; i++) put16(part(kA, i) + 0x6C, 0x0001);
        putf(kA.record + kLevelFactor, level);
        putf(kA.record + kActionFactor, 7.0f);
        put8(kA.record + kContactState, 3);
        call(sym::battle_core::fighter_grab_reach, {kA.process, kA.list});
        for (uint32_t i = 1; i < kParts; i++)
            EXPECT_EQ(get16(part(kA, i) + 0x6C), (i >= 7 && i <= 12) ? 0x0201u : 0x0001u) << i;
        const float expected = level == 0.0f ? 1.0f : level;
        EXPECT_EQ(getf(kA.record + kLevelFactor), expected);
        EXPECT_EQ(getf(kA.record + kActionFactor), expected);
        EXPECT_EQ(get8(kA.record + kContactState), 0u);
        EXPECT_EQ(gotos(),
                  (std::vector<std::pair<uint32_t, uint32_t>>{{kA.process, sym::battle_core::fighter_grab_contact}}));
    }
}

// ---- fighter_grab_contact ----

TEST_F(GrabTest, ContactWindowOpensAtFrameTwoAndTheStateWaitsForTheEnd) {
    for (uint16_t frame : {1, 2, 3}) {
        SCOPED_TRACE(frame);
        fake_all({sym::model_animate, sym::process_goto, sym::battle::battle_grab_allowed});
        put16(kA.node + 0x20, frame);
        put8(kA.record + kContactActive, 0);
        put8(kA.record + kContactState, 2);
        call(sym::battle_core::fighter_grab_contact, {kA.process, kA.list});
        EXPECT_EQ(get8(kA.record + kContactActive), frame == 2 ? 1u : 0u);
        EXPECT_EQ(get8(kA.record + kContactState), 2u);
        EXPECT_EQ(get8(kA.record + kBodyContactCode), 4u);
        EXPECT_EQ(calls_of(sym::battle::battle_grab_allowed), 0u);
        EXPECT_TRUE(gotos().empty());
    }
}

TEST_F(GrabTest, ContactGrabsOnStageTwoOrThreeWhenTheRulesAllowIt) {
    struct Case {
        uint8_t stage;
        uint32_t allowed;
        bool asked, grabs;
    };
    const Case cases[] = {
        {0, 1, false, false}, {1, 1, false, false}, {2, 1, true, true},
        {3, 1, true, true},   {2, 0, true, false},  {3, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.stage) << " " << c.allowed);
        fake_all({sym::model_animate, sym::process_goto, sym::battle::battle_grab_allowed});
        faked(sym::model_animate).returns(1);
        faked(sym::battle::battle_grab_allowed).returns(c.allowed);
        put8(kA.record + kContactState, c.stage);
        put8(kA.record + kContactActive, 1);
        call(sym::battle_core::fighter_grab_contact, {kA.process, kA.list});
        EXPECT_EQ(calls_of(sym::battle::battle_grab_allowed), c.asked ? 1u : 0u);
        ASSERT_FALSE(gotos().empty());
        EXPECT_EQ(gotos()[0].second,
                  c.grabs ? sym::battle_core::fighter_grab_hold : sym::battle_core::fighter_grab_miss);
        EXPECT_EQ(get8(kA.record + kContactState), 0u);
        EXPECT_EQ(get8(kA.record + kContactActive), 0u);
        EXPECT_EQ(get8(kA.record + kBodyContactCode), 4u);
    }
}

TEST_F(GrabTest, AGrabTakesTheOpponentOver) {
    struct Case {
        uint16_t other_yaw;
        uint32_t action_code, action_after;
        bool rear;
    };
    for (const Case& c : {Case{0x1000, 3, 0, false}, Case{0x0100, 2, 2, true}}) {
        SCOPED_TRACE(c.rear);
        fake_all({sym::model_animate, sym::process_goto, sym::battle::battle_grab_allowed,
                  sym::battle::func_802264D0_10F03F0, sym::battle::battle_actor_rumble_pulse,
                  sym::battle_core::func_803711E8_132BEB8, sym::model_blend_reset, sym::model_flags_clear_0001,
                  sym::process_list_objects});
        faked(sym::model_animate).returns(1);
        faked(sym::battle::battle_grab_allowed).returns(1);
        put8(kA.record + kContactState, 2);
        put16(kB.model + 0x12, c.other_yaw);
        put32(kA.record + kFlags, 0x00404000);                               // stance 2, pair activity 2
        put32(kA.record + kFlags2, 0x03800000 | (c.rear ? 0 : 0x10000000));  // a step class, rear mode the opposite
        put32(kB.record + kFlags, 0x00400081 | (c.action_code << 25));
        put32(kB.record + kFlags2, 0x02000000 | (c.rear ? 0 : 0x10000000));
        put16(kB.record + 0x44, 30);
        put16(kA.record + 0x44, 50);
        mark_all_parts(kA);
        call(sym::battle_core::fighter_grab_contact, {kA.process, kA.list});

        // Sound, rumbles (other then own), the point child of kind 0.
        EXPECT_EQ(
            calls_among({sym::battle::func_802264D0_10F03F0, sym::battle::battle_actor_rumble_pulse,
                         sym::battle_core::func_803711E8_132BEB8}),
            (std::vector<uint32_t>{sym::battle::func_802264D0_10F03F0, sym::battle::battle_actor_rumble_pulse,
                                   sym::battle::battle_actor_rumble_pulse, sym::battle_core::func_803711E8_132BEB8}));
        EXPECT_EQ(faked(sym::battle::func_802264D0_10F03F0).call().a[0], kA.process);
        EXPECT_EQ(faked(sym::battle::func_802264D0_10F03F0).call().a[1], 957u);
        const auto& rumble = faked(sym::battle::battle_actor_rumble_pulse);
        EXPECT_EQ(std::vector<uint32_t>({rumble.call(0).a[0], rumble.call(0).a[1], rumble.call(0).a[2]}),
                  std::vector<uint32_t>({kB.process, 20, 5}));
        EXPECT_EQ(std::vector<uint32_t>({rumble.call(1).a[0], rumble.call(1).a[1], rumble.call(1).a[2]}),
                  std::vector<uint32_t>({kA.process, 5, 7}));
        const auto& point = faked(sym::battle_core::func_803711E8_132BEB8).call();
        EXPECT_EQ(std::vector<uint32_t>({point.a[0], point.a[1], point.a[2]}),
                  std::vector<uint32_t>({kA.process, kA.list, 0}));

        // The other's flag word: bit 7 cleared, action code 3 cleared; the
        // stance shared from side A; both pair words.
        const uint32_t rear_bit = c.rear ? 0x10000000u : 0;
        EXPECT_EQ(get32(kB.record + kFlags), 0x00402001u | (c.action_after << 25));
        EXPECT_EQ(get32(kA.record + kFlags), 0x00402000u);
        EXPECT_EQ(get32(kA.record + kFlags2), 0xA4000000u | rear_bit);
        EXPECT_EQ(get32(kB.record + kFlags2), 0xA8000000u | rear_bit);
        EXPECT_EQ(get16(kB.record + 0x44), 40u);
        EXPECT_EQ(get16(kA.record + 0x44), 50u);

        // Both models rewound, the other's pose refreshed on its listed parts.
        const auto& rewind = faked(sym::model_blend_reset);
        ASSERT_EQ(rewind.count(), 2u);
        EXPECT_EQ(rewind.call(0).a[0], kA.list);
        EXPECT_EQ(rewind.call(0).a[1], kA.node);
        EXPECT_EQ(rewind.call(1).a[0], sym::process_object_list);
        EXPECT_EQ(rewind.call(1).a[1], kB.node);
        EXPECT_EQ(faked(sym::model_flags_clear_0001).call().a[0], sym::process_object_list);
        EXPECT_EQ(faked(sym::model_flags_clear_0001).call().a[1], kB.node + 0x22);
        const auto& listed = faked(sym::process_list_objects);
        ASSERT_EQ(listed.count(), 2u);
        EXPECT_EQ(listed.call(0).a[0], kB.process);
        EXPECT_EQ(listed.call(1).a[0], kA.process);
        EXPECT_EQ(gotos(),
                  (std::vector<std::pair<uint32_t, uint32_t>>{{kA.process, sym::battle_core::fighter_grab_hold},
                                                              {kB.process, sym::battle_core::func_8035DF74_1318C44}}));
        // The hands are unmarked.
        for (uint32_t i = 1; i < kParts; i++)
            EXPECT_EQ(get16(part(kA, i) + 0x6C), (i >= 7 && i <= 12) ? 0x1000u : 0x1200u) << i;
    }
}

TEST_F(GrabTest, TheGrabSharesTheStance) {
    struct Case {
        const char* name;
        uint16_t mode;
        const Side& own;
        uint32_t stance_a, stance_b, base_a;
        uint32_t a_after, b_after;
    };
    const Case cases[] = {
        {"A grabs", 0, kA, 1, 2, 0, 1, 1},
        {"B grabs: B takes A's", 0, kB, 1, 2, 0, 1, 1},
        {"A without a stance", 0, kB, 0, 3, 1, 3, 3},
        {"mode 10: the other takes the own", 10, kB, 1, 2, 0, 2, 2},
        {"mode 11", 11, kA, 3, 0, 0, 3, 3},
        {"mode 10 keeps a zero", 10, kB, 2, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_all({sym::model_animate, sym::process_goto, sym::battle::battle_grab_allowed});
        faked(sym::model_animate).returns(1);
        faked(sym::battle::battle_grab_allowed).returns(1);
        put16(kGameMode, c.mode);
        put8(c.own.record + kContactState, 2);
        put32(kA.record + kFlags, c.stance_a << 21);
        put32(kB.record + kFlags, c.stance_b << 21);
        put8(kA.record + kStanceBase, static_cast<uint8_t>(c.base_a));
        call(sym::battle_core::fighter_grab_contact, {c.own.process, c.own.list});
        EXPECT_EQ(stance_of(kA.record), c.a_after);
        EXPECT_EQ(stance_of(kB.record), c.b_after);
    }
}

TEST_F(GrabTest, AMissPlaysTheRecoveryAndTogglesTheStance) {
    struct Case {
        const char* name;
        uint8_t phase, action_state;
        uint32_t current, stance;
        uint32_t id, flags, stance_after;
        bool whiff;
    };
    const Case cases[] = {
        {"front", 5, 2, kReachFront, 2, 0x019000B4, 0x00, 3, false},
        {"rear mirrored", 5, 2, kReachRear, 3, 0x019000C4, 0x10, 2, false},
        {"other animation", 7, 1, 0x01900001, 0, 0x019000C4, 0x00, 1, false},
        {"linked grab", 7, 2, kReachFront, 1, 0x019000B4, 0x00, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_all({sym::model_animate, sym::process_goto, sym::model_set_parts_vec3_18});
        faked(sym::model_animate).returns(1);
        put8(sym::battle_phase, c.phase);
        put8(kA.record + kActionState, c.action_state);
        put8(kA.record + kContactState, 1);
        put8(kA.record + 0x394, 0);
        put32(kA.node + 0x1C, c.current);
        put32(kA.node + 0x20, 0x00170003);
        put32(kA.record + kFlags, 0x01002000 | (c.stance << 21));
        put32(kA.record + kFlags2, 0xA0000000);
        call(sym::battle_core::fighter_grab_contact, {kA.process, kA.list});
        EXPECT_EQ(block_at(kA.node + 0x1C), (std::vector<uint32_t>{c.id, c.flags, kOne}));
        const auto& set = faked(sym::model_set_parts_vec3_18).call();
        EXPECT_EQ(std::vector<uint32_t>({set.a[0], set.a[1], set.a[2], set.a[3]}),
                  std::vector<uint32_t>({kA.list, c.id, c.flags, kOne}));
        EXPECT_EQ(stance_of(kA.record), c.stance_after);
        EXPECT_EQ(get32(kA.record + kFlags) & 0x01000000u, c.whiff ? 0u : 0x01000000u);
        EXPECT_EQ(get8(kA.record + 0x394), c.whiff ? 1u : 0u);
        EXPECT_EQ(get32(kA.record + kFlags2), 0x80000000u);  // exchange code cleared
        EXPECT_EQ(gotos(),
                  (std::vector<std::pair<uint32_t, uint32_t>>{{kA.process, sym::battle_core::fighter_grab_miss}}));
    }
}

// ---- the paired states ----

TEST_F(GrabTest, PairedStatesHandTheFallenOneToItsFallAndResumeTheOther) {
    struct Case {
        const char* name;
        int16_t own_hp, other_hp;
        uint32_t own_fall, other_fall;
        uint8_t phase;
    };
    const Case cases[] = {
        {"own out", 0, 100, 0, 0, 15},    {"own falling", 100, 0, 1, 0, 5},  // own first, even when both
        {"other out", 100, -5, 0, 0, 15}, {"other falling", 100, 100, 0, 3, 5},
        {"frozen", 100, 100, 0, 0, 15},   {"acts in phase 20", 100, 100, 0, 0, 20},
    };
    for (uint32_t handler : {sym::battle_core::fighter_grab_hold, sym::battle_core::fighter_paired_finish}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << handler << " " << c.name);
            fake_all({sym::battle::battle_fighter_fall, sym::battle::battle_fighter_end_pose, sym::process_list_objects,
                      sym::model_animate, sym::model_animate_ex, sym::battle_core::fighter_keep_spacing});
            set_down(kB.record, c.own_hp, c.own_fall);
            set_down(kA.record, c.other_hp, c.other_fall);
            put8(sym::battle_phase, c.phase);
            call(handler, {kB.process, kB.list});
            const auto seen = calls_among({sym::battle::battle_fighter_fall, sym::battle::battle_fighter_end_pose,
                                           sym::process_list_objects, sym::model_animate, sym::model_animate_ex});
            const auto& fall = faked(sym::battle::battle_fighter_fall);
            const auto& resume = faked(sym::battle::battle_fighter_end_pose);
            const auto& listed = faked(sym::process_list_objects);
            const bool own_down = c.own_hp < 1 || c.own_fall != 0;
            const bool other_down = c.other_hp < 1 || c.other_fall != 0;
            if (own_down) {
                EXPECT_EQ(seen,
                          (std::vector<uint32_t>{sym::battle::battle_fighter_fall, sym::process_list_objects,
                                                 sym::battle::battle_fighter_end_pose, sym::process_list_objects}));
                EXPECT_EQ(fall.call().a[0], kB.process);
                EXPECT_EQ(fall.call().a[1], kB.list);
                EXPECT_EQ(resume.call().a[0], kA.process);
                EXPECT_EQ(resume.call().a[1], sym::process_object_list);
                EXPECT_EQ(listed.call(0).a[0], kA.process);
                EXPECT_EQ(listed.call(1).a[0], kB.process);
            } else if (other_down) {
                EXPECT_EQ(seen,
                          (std::vector<uint32_t>{sym::process_list_objects, sym::battle::battle_fighter_fall,
                                                 sym::process_list_objects, sym::battle::battle_fighter_end_pose}));
                EXPECT_EQ(fall.call().a[0], kA.process);
                EXPECT_EQ(fall.call().a[1], sym::process_object_list);
                EXPECT_EQ(resume.call().a[0], kB.process);
                EXPECT_EQ(resume.call().a[1], kB.list);
            } else if (c.phase == 15) {
                EXPECT_TRUE(seen.empty());
            } else {
                EXPECT_EQ(fall.count() + resume.count(), 0u);
                EXPECT_EQ(calls_of(sym::battle_core::fighter_keep_spacing), 1u);
            }
        }
    }
}

TEST_F(GrabTest, HoldPlaysBothSidesAndEndsWhenBothHaveEnded) {
    struct Case {
        const char* name;
        bool rear;
        uint32_t stance;
        std::vector<uint32_t> answers;
        uint32_t own_id, other_id, own_word1, other_word1;
        bool ends;
    };
    const Case cases[] = {
        {"front", false, 0, {1, 1}, 0x019000B1, 0x019000B0, 0x00020004, 0x00050001, true},
        {"rear", true, 2, {1, 0}, 0x019000C2, 0x019000C3, 0x00020004, 0x00050001, false},
        {"mirrored: both from the other's flags",
         false,
         3,
         {0, 1},
         0x019000B1,
         0x019000B0,
         0x00020011,
         0x00050011,
         false},
        {"other end value counted once", true, 3, {1, 5}, 0x019000C2, 0x019000C3, 0x00020011, 0x00050011, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_all({sym::model_animate_ex, sym::process_list_objects, sym::battle_core::fighter_keep_spacing,
                  sym::process_goto});
        animate_ex_answers(c.answers);
        set_rear(kA.record, c.rear);
        set_stance(kA.record, c.stance);
        call(sym::battle_core::fighter_grab_hold, {kA.process, kA.list});
        const auto& ex = faked(sym::model_animate_ex);
        ASSERT_EQ(ex.count(), 2u);
        EXPECT_EQ(std::vector<uint32_t>({ex.call(0).a[0], ex.call(0).a[1], ex.call(0).a[2], ex.call(0).a[3],
                                         ex.call(0).stack[0], ex.call(0).stack[1]}),
                  std::vector<uint32_t>({kA.list, kA.node, c.own_id, c.own_word1, 0x3FC00000, 3}));
        EXPECT_EQ(std::vector<uint32_t>({ex.call(1).a[0], ex.call(1).a[1], ex.call(1).a[2], ex.call(1).a[3],
                                         ex.call(1).stack[0], ex.call(1).stack[1]}),
                  std::vector<uint32_t>({sym::process_object_list, kB.node, c.other_id, c.other_word1, 0x40400000, 3}));
        EXPECT_EQ(
            calls_among({sym::model_animate_ex, sym::process_list_objects, sym::battle_core::fighter_keep_spacing}),
            (std::vector<uint32_t>{sym::model_animate_ex, sym::process_list_objects, sym::model_animate_ex,
                                   sym::battle_core::fighter_keep_spacing, sym::process_list_objects}));
        EXPECT_EQ(faked(sym::battle_core::fighter_keep_spacing).call().a[0], kA.process);
        EXPECT_EQ(faked(sym::battle_core::fighter_keep_spacing).call().a[1], 1u);
        if (c.ends) {
            EXPECT_EQ(
                gotos(),
                (std::vector<std::pair<uint32_t, uint32_t>>{{kA.process, sym::battle_core::fighter_paired_finish}}));
        } else {
            EXPECT_TRUE(gotos().empty());
        }
    }
}

TEST_F(GrabTest, PairedFinishReleasesBothIntoTheNeutralStateOrTheFollowUp) {
    struct Case {
        const char* name;
        bool rear;
        uint32_t stance;
        uint8_t phase, action_state;
        std::vector<uint32_t> own_block, other_block;
        bool follow_up;
    };
    const Case cases[] = {
        {"front", false, 1, 5, 2, {kStandId, 1, kOne}, {kStandId, 1, kOne}, false},
        {"rear", true, 0, 7, 1, {0x019000C9, 1, kOne}, {0x019000CA, 1, kOne}, false},
        {"rear mirrored", true, 3, 5, 2, {0x019000C9, 0x11, kOne}, {0x019000CA, 0x11, kOne}, false},
        {"linked grab", false, 2, 7, 2, {kStandId, 1, kOne}, {kStandId, 1, kOne}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_all({sym::model_animate, sym::process_list_objects, sym::battle_core::fighter_keep_spacing,
                  sym::process_goto, sym::model_set_parts_vec3_18, sym::battle::battle_actor_rumble_stop,
                  sym::battle_core::func_80367914_13225E4});
        faked(sym::model_animate).returns(1);
        put8(sym::battle_phase, c.phase);
        put8(kA.record + kActionState, c.action_state);
        put8(kA.record + kHitMark, 0);
        set_rear(kA.record, c.rear);
        set_stance(kA.record, c.stance);
        for (const Side& s : {kA, kB}) {
            set_field(s.record, pair::kExchange, 1);
            set_field(s.record, pair::kActivity, 1);
            set_field(s.record, pair::kRole, s.process == kA.process ? 1 : 2);
        }
        call(sym::battle_core::fighter_paired_finish, {kA.process, kA.list});
        EXPECT_EQ(faked(sym::battle::battle_actor_rumble_stop).call().a[0], kB.process);
        for (const Side& s : {kA, kB}) {
            EXPECT_EQ(field(s.record, pair::kExchange), 0u);
            EXPECT_EQ(field(s.record, pair::kActivity), 0u);
            EXPECT_EQ(field(s.record, pair::kRole), s.process == kA.process ? 1u : 2u);
        }
        EXPECT_EQ(block_at(kA.node + 0x1C), c.own_block);
        EXPECT_EQ(block_at(kB.node + 0x1C), c.other_block);
        const auto& set = faked(sym::model_set_parts_vec3_18);
        ASSERT_EQ(set.count(), 2u);
        EXPECT_EQ(set.call(0).a[0], kA.list);
        EXPECT_EQ(set.call(0).a[1], c.own_block[0]);
        EXPECT_EQ(set.call(1).a[0], sym::process_object_list);
        EXPECT_EQ(set.call(1).a[1], c.other_block[0]);
        const auto& follow = faked(sym::battle_core::func_80367914_13225E4);
        if (c.follow_up) {
            ASSERT_EQ(follow.count(), 1u);
            EXPECT_EQ(follow.call().a[0], kA.process);
            EXPECT_EQ(follow.call().a[1], kA.list);
            EXPECT_EQ(get8(kA.record + kHitMark), 1u);
            EXPECT_TRUE(gotos().empty());
        } else {
            EXPECT_EQ(follow.count(), 0u);
            EXPECT_EQ(get8(kA.record + kHitMark), 0u);
            EXPECT_EQ(gotos(), (std::vector<std::pair<uint32_t, uint32_t>>{
                                   {kA.process, sym::battle_core::fighter_neutral_state},
                                   {kB.process, sym::battle_core::fighter_neutral_state}}));
        }
    }
}

TEST_F(GrabTest, PairedFinishWaitsForBothAnimations) {
    for (auto answers : {std::vector<uint32_t>{1, 0}, std::vector<uint32_t>{0, 1}, std::vector<uint32_t>{0, 0}}) {
        fake_all({sym::model_animate, sym::process_goto, sym::battle::battle_actor_rumble_stop});
        animate_answers(answers);
        set_field(kA.record, pair::kExchange, 1);
        call(sym::battle_core::fighter_paired_finish, {kA.process, kA.list});
        const auto& an = faked(sym::model_animate);
        ASSERT_EQ(an.count(), 2u);
        EXPECT_EQ(an.call(1).a[0], sym::process_object_list);
        EXPECT_EQ(an.call(1).a[1], kB.node);
        EXPECT_EQ(calls_of(sym::battle::battle_actor_rumble_stop), 0u);
        EXPECT_EQ(field(kA.record, pair::kExchange), 1u);
        EXPECT_TRUE(gotos().empty());
    }
}

// ---- fighter_grab_miss ----

TEST_F(GrabTest, MissRecoveryEndsInTheBattleFlow) {
    for (bool ended : {false, true}) {
        for (uint32_t stance : {0u, 1u, 3u}) {
            SCOPED_TRACE(testing::Message() << ended << " " << stance);
            fake_all({sym::model_animate, sym::process_goto});
            faked(sym::model_animate).returns(ended ? 1 : 0);
            put32(kA.record + kFlags, 0x0000E001 | (stance << 21));
            put32(kA.record + kFlags2, 0xFC800000);
            put8(kA.record + kBodyContactCode, 4);
            call(sym::battle_core::fighter_grab_miss, {kA.process, kA.list});
            EXPECT_EQ(get8(kA.record + kBodyContactCode), 0u);
            if (ended) {
                EXPECT_EQ(stance_of(kA.record), stance | 2u);
                EXPECT_EQ(get32(kA.record + kFlags) & ~kFlagStanceMask, 0x00000001u);
                EXPECT_EQ(get32(kA.record + kFlags2), 0x0C800000u);
                EXPECT_EQ(
                    gotos(),
                    (std::vector<std::pair<uint32_t, uint32_t>>{{kA.process, sym::battle::battle_fighter_stand}}));
            } else {
                EXPECT_EQ(get32(kA.record + kFlags), 0x0000E001u | (stance << 21));
                EXPECT_TRUE(gotos().empty());
            }
        }
    }
}

TEST_F(GrabTest, UnmarkClearsOnlyTheHandParts) {
    mark_all_parts(kB);
    call(sym::battle_core::fighter_grab_parts_unmark, {kB.list});
    for (uint32_t i = 1; i < kParts; i++)
        EXPECT_EQ(get16(part(kB, i) + 0x6C), (i >= 7 && i <= 12) ? 0x1000u : 0x1200u) << i;
}

TEST_F(GrabTest, TheEmptyHandlerTouchesNothing) {
    const auto before = snapshot();
    call(sym::battle_core::func_8035DF74_1318C44, {kB.process, kB.list});
    expect_only_changed(before, {});
    EXPECT_TRUE(call_log().empty());
}

}  // namespace
