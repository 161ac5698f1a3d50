// The disengage and circle exchanges: the start on both records and models,
// the guard of the exchange handlers, the other fighter's leaving point (frame
// 30 x speed, or the rules' answer at frame 13 x speed in rear mode), the
// settle blend, the end with the rear follower's turn, the interrupted
// disengage, the circle's side from the flick's quarter, and its end in rear
// mode.
#include <gtest/gtest.h>

#include <memory>

#include "pair_fixture.h"

namespace {

using namespace pair_test;
using namespace game::combatant;
using game::bits_f32;
using game::f32_bits;

constexpr uint32_t kOne = 0x3F800000;
constexpr uint32_t kStandId = 0x01900154;
using Gotos = std::vector<std::pair<uint32_t, uint32_t>>;

class DisengageTest : public PairTest {
protected:
    void SetUp() override {
        PairTest::SetUp();
        refake();
        put_block(sym::battle_core::fighter_stand_block, {kStandId, 0x00000001, 0x40000000});
        put_block(sym::battle_core::disengage_settle_block, {0x01900099, 0x00030001, 0x3FC00000});
        put32(sym::battle_core::circle_ids_own, 0x01900170);
        put32(sym::battle_core::circle_ids_own + 4, 0x01900171);
        put32(sym::battle_core::circle_ids_other, 0x01900180);
        put32(sym::battle_core::circle_ids_other + 4, 0x01900181);
        putf(kA.node + 0x24, 1.0f);
        putf(kB.node + 0x24, 1.0f);
    }
    // Fresh fakes of every routine the exchanges call.
    void refake() {
        fake_all({sym::battle::battle_fighter_fall, sym::battle::battle_fighter_link_join,
                  sym::battle::battle_side_flag_store, sym::battle::func_802264D0_10F03F0,
                  sym::battle::battle_actor_rumble_pulse, sym::battle::func_802320DC_10FBFFC,
                  sym::battle_core::func_803711E8_132BEB8, sym::battle_core::fighter_neutral_stick, sym::model_animate,
                  sym::model_animate_ex, sym::model_set_parts_vec3_18, sym::model_flags_set_0002,
                  sym::process_list_objects, sym::process_goto, sym::frame_count_scale});
        faked(sym::battle::func_802320DC_10FBFFC).returns(1);
        faked(sym::frame_count_scale).does([](uint8_t*, MipsContext* ctx) { ctx->r2 = ctx->r4 & 0xFFFF; });
    }
    void put_block(uint32_t a, std::vector<uint32_t> w) {
        for (uint32_t i = 0; i < 3; i++) put32(a + 4 * i, w[i]);
    }
    std::vector<uint32_t> block_at(uint32_t a) const { return {get32(a), get32(a + 4), get32(a + 8)}; }
    Gotos gotos() {
        Gotos out;
        for (const auto& c : faked(sym::process_goto).calls()) out.push_back({c.a[0], c.a[1]});
        return out;
    }
    void run(uint32_t handler, const Side& s) { call(handler, {s.process, s.list}); }
    std::vector<uint32_t> set_call(size_t i) {
        const auto& c = faked(sym::model_set_parts_vec3_18).call(i);
        return {c.a[0], c.a[1], c.a[2], c.a[3]};
    }
};

// ---- fighter_disengage_start ----

TEST_F(DisengageTest, StartTakesBothRecordsIntoTheDisengageAndStartsBothModels) {
    struct Case {
        const char* name;
        bool rear;
        uint32_t own_stance, other_stance;
        std::vector<uint32_t> own_block, other_block;
    };
    const Case cases[] = {
        {"plain", false, 0, 3, {0x0190007E, 0x00, kOne}, {0x0190007F, 0x10, kOne}},
        {"rear mirrored", true, 3, 2, {0x019000C8, 0x10, kOne}, {0x019000C7, 0x00, kOne}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refake();
        put32(kA.record + kFlags2, 0x8C000000 | (c.rear ? pair::kRearMode : 0));  // ready, role 3
        put32(kB.record + kFlags2, 0x80800000);                                   // ready, step 1
        put32(kA.record + kFlags, 0x00004000);
        put32(kB.record + kFlags, 0x00000000);
        set_stance(kA.record, c.own_stance);
        set_stance(kB.record, c.other_stance);
        run(sym::battle_core::fighter_disengage_start, kA);

        const auto& point = faked(sym::battle_core::func_803711E8_132BEB8).call();
        EXPECT_EQ(std::vector<uint32_t>({point.a[0], point.a[1], point.a[2]}),
                  std::vector<uint32_t>({kA.process, kA.list, 1}));
        EXPECT_EQ(faked(sym::battle::func_802264D0_10F03F0).call().a[0], kA.process);
        EXPECT_EQ(faked(sym::battle::func_802264D0_10F03F0).call().a[1], 939u);
        const uint32_t rear = c.rear ? pair::kRearMode : 0;
        EXPECT_EQ(get32(kA.record + kFlags2), 0x4C000000u | rear);  // ready cleared, exchange 2
        EXPECT_EQ(get32(kB.record + kFlags2), 0x40800000u);
        EXPECT_EQ(field(kA.record, pair::kActivity), 1u);
        EXPECT_EQ(field(kB.record, pair::kActivity), 1u);
        ASSERT_EQ(calls_of(sym::battle::battle_side_flag_store), 1u);
        EXPECT_EQ(faked(sym::battle::battle_side_flag_store).call().a[0], kA.process);
        EXPECT_EQ(faked(sym::battle::battle_side_flag_store).call().a[1], 1u);

        EXPECT_EQ(block_at(kA.node + 0x1C), c.own_block);
        EXPECT_EQ(block_at(kB.node + 0x1C), c.other_block);
        ASSERT_EQ(calls_of(sym::model_set_parts_vec3_18), 2u);
        EXPECT_EQ(set_call(0), (std::vector<uint32_t>{kA.list, c.own_block[0], c.own_block[1], kOne}));
        EXPECT_EQ(set_call(1),
                  (std::vector<uint32_t>{sym::process_object_list, c.other_block[0], c.other_block[1], kOne}));
        const auto& listed = faked(sym::process_list_objects);
        ASSERT_EQ(listed.count(), 2u);
        EXPECT_EQ(listed.call(0).a[0], kB.process);
        EXPECT_EQ(listed.call(1).a[0], kA.process);
        EXPECT_EQ(gotos(), (Gotos{{kA.process, sym::battle_core::fighter_disengage_end},
                                  {kB.process, sym::battle_core::fighter_disengage_partner}}));
    }
}

// ---- the guard ----

TEST_F(DisengageTest, GuardedHandlersFallOrFreezeBeforeAnything) {
    struct Case {
        int16_t hp;
        uint32_t fall;
        uint8_t phase;
    };
    const uint32_t handlers[] = {sym::battle_core::fighter_disengage_partner,
                                 sym::battle_core::fighter_disengage_settle, sym::battle_core::fighter_disengage_end,
                                 sym::battle_core::fighter_circle_end};
    for (uint32_t handler : handlers) {
        for (const Case& c : {Case{0, 0, 5}, Case{-4, 0, 15}, Case{100, 1, 15}, Case{100, 0, 15}}) {
            SCOPED_TRACE(testing::Message()
                         << std::hex << handler << std::dec << " " << c.hp << " " << c.fall << " " << int(c.phase));
            fake_all({sym::battle::battle_fighter_fall});
            put16(kB.record + kHp, static_cast<uint16_t>(c.hp));
            put32(kB.record + kFlags, (c.fall << 29) | 0x00050000);  // the hand-over code 5 comes after the guard
            put32(kB.record + kFlags2, 0);
            put8(kB.record + kBodyContactCode, 4);
            put8(sym::battle_phase, c.phase);
            run(handler, kB);
            const bool falls = c.hp <= 0 || c.fall != 0;
            EXPECT_EQ(calls_among({sym::battle::battle_fighter_fall, sym::battle::battle_side_flag_store,
                                   sym::battle::battle_fighter_link_join, sym::model_animate, sym::model_animate_ex,
                                   sym::frame_count_scale}),
                      falls ? std::vector<uint32_t>{sym::battle::battle_fighter_fall} : std::vector<uint32_t>{});
            if (falls) {
                EXPECT_EQ(faked(sym::battle::battle_fighter_fall).call().a[0], kB.process);
                EXPECT_EQ(faked(sym::battle::battle_fighter_fall).call().a[1], kB.list);
            }
            EXPECT_EQ(get32(kB.record + kFlags2), 0u);
            // The settle and the end clear the handler mark before the guard.
            const bool clears = handler == sym::battle_core::fighter_disengage_settle ||
                                handler == sym::battle_core::fighter_disengage_end;
            EXPECT_EQ(get8(kB.record + kBodyContactCode), clears ? 0u : 4u);
        }
    }
}

// ---- fighter_disengage_partner ----

TEST_F(DisengageTest, PartnerLeavesForTheSettleOnceItsFramePasses30TimesSpeed) {
    struct Case {
        float speed;
        uint16_t frame;
        uint32_t allowed, ended;
        uint32_t mark;
        const char* out;  // "wait", "settle" or "interrupt"
    };
    const Case cases[] = {
        {1.0f, 30, 1, 0, 30, "wait"}, {1.0f, 31, 1, 0, 30, "settle"}, {1.0f, 31, 0, 0, 30, "interrupt"},
        {1.5f, 45, 1, 1, 45, "wait"}, {1.5f, 46, 1, 0, 45, "settle"}, {0.99f, 30, 1, 0, 29, "settle"},
        {1.0f, 10, 1, 1, 30, "wait"},  // the animation's end does not count outside rear mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.frame << " " << c.allowed);
        refake();
        fake_all({sym::battle_core::fighter_disengage_interrupt});
        faked(sym::battle::func_802320DC_10FBFFC).returns(c.allowed);
        faked(sym::model_animate).returns(c.ended);
        putf(kB.node + 0x24, c.speed);
        put16(kB.node + 0x20, c.frame);
        put32(kB.record + kFlags2, 0x08000000);
        run(sym::battle_core::fighter_disengage_partner, kB);
        EXPECT_EQ(field(kB.record, pair::kExchange), 2u);
        EXPECT_EQ(field(kB.record, pair::kRole), 2u);
        EXPECT_EQ(faked(sym::frame_count_scale).call().a[0], c.mark);
        EXPECT_EQ(faked(sym::battle::battle_side_flag_store).call().a[1], 1u);
        const std::string out = c.out;
        EXPECT_EQ(calls_of(sym::battle::func_802320DC_10FBFFC), out == "wait" ? 0u : 1u);
        EXPECT_EQ(gotos(),
                  (out == "settle" ? Gotos{{kB.process, sym::battle_core::fighter_disengage_settle}} : Gotos{}));
        ASSERT_EQ(calls_of(sym::battle_core::fighter_disengage_interrupt), out == "interrupt" ? 1u : 0u);
        if (out == "interrupt") {
            EXPECT_EQ(faked(sym::battle_core::fighter_disengage_interrupt).call().a[0], kB.process);
            EXPECT_EQ(faked(sym::battle_core::fighter_disengage_interrupt).call().a[1], kB.list);
        }
    }
}

TEST_F(DisengageTest, PartnerInRearModeAsksAtFrame13TimesSpeedAndPlaysToTheEnd) {
    struct Case {
        uint16_t frame;
        uint32_t allowed, ended;
        bool asked, interrupted, ends;
    };
    const Case cases[] = {
        {13, 0, 1, true, true, false},  {13, 1, 0, true, false, false},  {13, 1, 1, true, false, true},
        {14, 0, 1, false, false, true}, {12, 0, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << " " << c.allowed << " " << c.ended);
        refake();
        fake_all({sym::battle_core::fighter_disengage_interrupt});
        faked(sym::battle::func_802320DC_10FBFFC).returns(c.allowed);
        faked(sym::model_animate).returns(c.ended);
        put16(kA.node + 0x20, c.frame);
        set_rear(kA.record, true);
        run(sym::battle_core::fighter_disengage_partner, kA);
        EXPECT_EQ(faked(sym::frame_count_scale).call().a[0], 13u);
        EXPECT_EQ(calls_of(sym::battle::func_802320DC_10FBFFC), c.asked ? 1u : 0u);
        EXPECT_EQ(calls_of(sym::battle_core::fighter_disengage_interrupt), c.interrupted ? 1u : 0u);
        EXPECT_EQ(gotos(), (c.ends ? Gotos{{kA.process, sym::battle_core::fighter_disengage_end}} : Gotos{}));
    }
}

// ---- fighter_disengage_settle ----

TEST_F(DisengageTest, SettleBlendsIntoTheSettleBlockOrIsHandedOver) {
    struct Case {
        const char* name;
        uint32_t hand_over, stance, blended;
        uint32_t flags;
    };
    const Case cases[] = {
        {"blending", 0, 2, 0, 0x00030001},
        {"blended, mirrored", 4, 3, 1, 0x00030011},
        {"taken over", 5, 3, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refake();
        faked(sym::model_animate_ex).returns(c.blended);
        put32(kB.record + kFlags, (c.hand_over << 16) | (c.stance << 21));
        put32(kB.record + kFlags2, 0x24000000);  // exchange 1, role 1
        put8(kB.record + kBodyContactCode, 4);
        run(sym::battle_core::fighter_disengage_settle, kB);
        EXPECT_EQ(get8(kB.record + kBodyContactCode), 0u);
        EXPECT_EQ(faked(sym::battle::battle_side_flag_store).call().a[1], 1u);
        if (c.hand_over == 5) {
            EXPECT_EQ(get32(kB.record + kFlags2), 0x04000000u);
            ASSERT_EQ(calls_of(sym::battle::battle_fighter_link_join), 1u);
            EXPECT_EQ(faked(sym::battle::battle_fighter_link_join).call().a[0], kB.process);
            EXPECT_EQ(faked(sym::battle::battle_fighter_link_join).call().a[1], 1u);
            EXPECT_EQ(calls_of(sym::model_animate_ex), 0u);
            EXPECT_TRUE(gotos().empty());
            continue;
        }
        EXPECT_EQ(get32(kB.record + kFlags2), 0x44000000u);
        const auto& ex = faked(sym::model_animate_ex).call();
        EXPECT_EQ(std::vector<uint32_t>({ex.a[0], ex.a[1], ex.a[2], ex.a[3], ex.stack[0], ex.stack[1]}),
                  std::vector<uint32_t>({kB.list, kB.node, 0x01900099, c.flags, 0x3FC00000, 6}));
        EXPECT_EQ(gotos(), (c.blended ? Gotos{{kB.process, sym::battle_core::fighter_disengage_end}} : Gotos{}));
    }
}

// ---- fighter_disengage_end ----

TEST_F(DisengageTest, EndLeavesTheExchangeAndOnlyTheRewoundRearFollowerTurnsRound) {
    struct Case {
        const char* name;
        float part_time;
        bool rear;
        uint32_t role, stance;
        bool turns;
    };
    const Case cases[] = {
        {"rear follower", 0.0f, true, 2, 0, true},
        {"rear follower mirrored", 0.0f, true, 2, 3, true},
        {"part time not rewound", 0.5f, true, 2, 0, false},
        {"rear leader", 0.0f, true, 1, 0, false},
        {"follower outside rear mode", 0.0f, false, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refake();
        faked(sym::model_animate).returns(1);
        putf(kB.model + 0x50, c.part_time);
        put16(kB.model + 0x12, 0x1800);
        put32(kB.record + kFlags, 0x0000C000 | (c.stance << 21));
        put32(kB.record + kFlags2, 0xC0800000 | (c.rear ? pair::kRearMode : 0) | (c.role << 26));
        put32(kB.node + 0x1C, 0x0190007F);
        run(sym::battle_core::fighter_disengage_end, kB);
        EXPECT_EQ(get32(kB.record + kFlags2), 0x00800000u | (c.role << 26));  // role and step kept
        EXPECT_EQ(get32(kB.record + kFlags), c.stance << 21);
        EXPECT_EQ(gotos(), (Gotos{{kB.process, sym::battle::battle_fighter_stand}}));
        if (c.turns) {
            EXPECT_EQ(block_at(kB.node + 0x1C), (std::vector<uint32_t>{0x019000CB, c.stance == 3 ? 0x10u : 0u, kOne}));
            EXPECT_EQ(calls_of(sym::model_set_parts_vec3_18), 1u);
            EXPECT_EQ(calls_of(sym::model_animate), 2u);
            EXPECT_EQ(get16(kB.model + 0x12), 0x0800u);
        } else {
            EXPECT_EQ(get32(kB.node + 0x1C), 0x0190007Fu);
            EXPECT_EQ(calls_of(sym::model_set_parts_vec3_18), 0u);
            EXPECT_EQ(calls_of(sym::model_animate), 1u);
            EXPECT_EQ(get16(kB.model + 0x12), 0x1800u);
        }
    }
}

TEST_F(DisengageTest, EndWaitsForTheAnimationOrIsHandedOver) {
    for (uint32_t hand_over : {0u, 5u}) {
        SCOPED_TRACE(hand_over);
        refake();
        put32(kA.record + kFlags, 0x00002000 | (hand_over << 16));
        put32(kA.record + kFlags2, 0x80000000);
        run(sym::battle_core::fighter_disengage_end, kA);
        EXPECT_TRUE(gotos().empty());
        if (hand_over == 5) {
            EXPECT_EQ(get32(kA.record + kFlags), 0x00050000u);  // activity cleared
            EXPECT_EQ(get32(kA.record + kFlags2), 0x80000000u);
            EXPECT_EQ(calls_of(sym::battle::battle_fighter_link_join), 1u);
            EXPECT_EQ(calls_of(sym::model_animate), 0u);
        } else {
            EXPECT_EQ(get32(kA.record + kFlags), 0x00002000u);
            EXPECT_EQ(get32(kA.record + kFlags2), 0xC0000000u);  // exchange 2 while it plays
            EXPECT_EQ(calls_of(sym::model_animate), 1u);
        }
    }
}

// ---- fighter_disengage_interrupt ----

TEST_F(DisengageTest, InterruptKeepsBothPosesAndParksTheOther) {
    run(sym::battle_core::fighter_disengage_interrupt, kB);
    const auto& rumble = faked(sym::battle::battle_actor_rumble_pulse).call();
    EXPECT_EQ(std::vector<uint32_t>({rumble.a[0], rumble.a[1], rumble.a[2]}),
              std::vector<uint32_t>({kA.process, 20, 2}));
    const auto& flags = faked(sym::model_flags_set_0002);
    ASSERT_EQ(flags.count(), 2u);
    EXPECT_EQ(flags.call(0).a[0], kB.list);
    EXPECT_EQ(flags.call(0).a[1], kB.node + 0x22);
    EXPECT_EQ(flags.call(1).a[0], sym::process_object_list);
    EXPECT_EQ(flags.call(1).a[1], kA.node + 0x22);
    EXPECT_EQ(calls_among({sym::model_flags_set_0002, sym::process_list_objects}),
              (std::vector<uint32_t>{sym::model_flags_set_0002, sym::process_list_objects, sym::model_flags_set_0002,
                                     sym::process_list_objects}));
    EXPECT_EQ(faked(sym::process_list_objects).call(0).a[0], kA.process);
    EXPECT_EQ(faked(sym::process_list_objects).call(1).a[0], kB.process);
    EXPECT_EQ(gotos(), (Gotos{{kB.process, sym::battle_core::fighter_paired_finish},
                              {kA.process, sym::battle_core::func_8035DF74_1318C44}}));
}

// ---- fighter_circle_start ----

TEST_F(DisengageTest, CircleSideComesFromTheFlickQuarterAgainstTheAxis) {
    struct Case {
        const char* name;
        const Side& s;
        int16_t flick, view_yaw, axis;
        uint32_t stance;
        int index;  // -1: no circle
    };
    // view = (0x2800 - view_yaw) & 0x1FFF; with view_yaw 0x0800 it is 0 (0x2000 - a full turn).
    const Case cases[] = {
        {"front", kA, 0x0000, 0x0800, 0, 0, -1},
        {"front edge", kA, 0x03FF, 0x0800, 0, 0, -1},
        {"quarter 1", kA, 0x0400, 0x0800, 0, 0, 0},
        {"back", kA, 0x1000, 0x0800, 0, 0, -1},
        {"quarter 3", kA, 0x1400, 0x0800, 0, 0, 1},
        {"quarter 3 edge", kA, 0x1BFF, 0x0800, 0, 0, 1},
        {"wraps to front", kA, 0x1C00, 0x0800, 0, 0, -1},
        {"mirrored quarter 1", kA, 0x0800, 0x0800, 0, 3, 1},
        {"mirrored quarter 3", kA, 0x1800, 0x0800, 0, 3, 0},
        {"the view turns the flick to quarter 1", kA, 0x0000, 0x0000, 0, 0, 0},  // view 0x0800
        {"flick and view make a full turn", kA, 0x0800, 0x1000, 0, 0, -1},       // view 0x1800
        {"side B faces the other way", kB, 0x0800, 0x0800, 0, 0, 1},             // axis + 0x1000
        {"axis", kB, 0x0800, 0x0800, 0x1000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refake();
        const Side& other = c.s.process == kA.process ? kB : kA;
        put16(sym::camera_view_yaw, static_cast<uint16_t>(c.view_yaw));
        put16(sym::battle_axis, static_cast<uint16_t>(c.axis));
        put16(c.s.record + kGestureAngle, static_cast<uint16_t>(c.flick));
        put8(c.s.record + kGestureState, 3);
        put32(c.s.record + kFlags, c.stance << 21);
        put32(other.record + kFlags, 0);
        put32(c.s.record + kFlags2, 0);
        put32(other.record + kFlags2, 0x80000000);
        put16(c.s.record + 0x44, 25);
        run(sym::battle_core::fighter_circle_start, c.s);
        if (c.index < 0) {
            EXPECT_EQ(get8(c.s.record + kGestureState), 0u);
            ASSERT_EQ(calls_of(sym::battle_core::fighter_neutral_stick), 1u);
            EXPECT_EQ(faked(sym::battle_core::fighter_neutral_stick).call().a[0], c.s.process);
            EXPECT_EQ(faked(sym::battle_core::fighter_neutral_stick).call().a[1], c.s.list);
            EXPECT_TRUE(gotos().empty());
            EXPECT_EQ(get16(c.s.record + 0x44), 25u);
            continue;
        }
        EXPECT_EQ(calls_of(sym::battle_core::fighter_neutral_stick), 0u);
        const uint32_t i = static_cast<uint32_t>(c.index);
        const uint32_t own_flags = c.stance == 3 ? 0x10u : 0u;
        EXPECT_EQ(block_at(c.s.node + 0x1C), (std::vector<uint32_t>{0x01900170 + i, own_flags, kOne}));
        EXPECT_EQ(block_at(other.node + 0x1C), (std::vector<uint32_t>{0x01900180 + i, 0, kOne}));
        EXPECT_EQ(set_call(1), (std::vector<uint32_t>{sym::process_object_list, 0x01900180 + i, 0, kOne}));
        EXPECT_EQ(get32(c.s.record + kFlags), (c.stance << 21) | 0x00006000u);  // activity 3
        EXPECT_EQ(get32(c.s.record + kFlags2), 0x24000000u);                    // exchange 1, leader
        EXPECT_EQ(get32(other.record + kFlags2), 0xA8000000u);                  // exchange 1, follower
        EXPECT_EQ(get8(c.s.record + kGestureState), 4u);
        EXPECT_EQ(get16(c.s.record + 0x44), 35u);
        const auto& side = faked(sym::battle::battle_side_flag_store);
        ASSERT_EQ(side.count(), 2u);
        EXPECT_EQ(side.call(0).a[0], c.s.process);
        EXPECT_EQ(side.call(1).a[0], other.process);
        EXPECT_EQ(gotos(), (Gotos{{c.s.process, sym::battle_core::fighter_circle_end},
                                  {other.process, sym::battle_core::fighter_circle_end}}));
    }
}

TEST_F(DisengageTest, CircleFollowerTakesItsOwnStanceMirrorAndLosesItsActivity) {
    put32(kA.record + kFlags, 0x00000000);
    put32(kB.record + kFlags, 0x0060A000);  // stance 3, activity 5
    put16(kA.record + kGestureAngle, 0x0400);
    put16(sym::camera_view_yaw, 0x0800);
    run(sym::battle_core::fighter_circle_start, kA);
    EXPECT_EQ(block_at(kB.node + 0x1C), (std::vector<uint32_t>{0x01900180, 0x10, kOne}));
    EXPECT_EQ(get32(kB.record + kFlags), 0x00600000u);
}

// ---- fighter_circle_end ----

TEST_F(DisengageTest, CircleEndSetsRearModeWithTheRoleStand) {
    struct Case {
        const char* name;
        uint32_t role, stance;
        uint32_t id, flags;
        uint16_t yaw_after;
    };
    const Case cases[] = {
        {"leader turns round", 1, 0, 0x019000C9, 0x01, 0x0F00},
        {"follower", 2, 3, 0x019000CA, 0x11, 0x1F00},
        {"no role stands as the follower", 0, 0, 0x019000CA, 0x01, 0x1F00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refake();
        faked(sym::model_animate).returns(1);
        put16(kA.model + 0x12, 0x1F00);
        put32(kA.record + kFlags, 0x00006000 | (c.stance << 21));
        put32(kA.record + kFlags2, 0x80000000 | (c.role << 26));
        put8(kA.record + kGestureState, 4);
        run(sym::battle_core::fighter_circle_end, kA);
        EXPECT_EQ(get8(kA.record + kGestureState), 0u);
        EXPECT_EQ(get32(kA.record + kFlags), c.stance << 21);
        EXPECT_EQ(get32(kA.record + kFlags2), 0xB0000000u | (c.role << 26));  // exchange 1, rear mode
        EXPECT_EQ(block_at(kA.node + 0x1C), (std::vector<uint32_t>{c.id, c.flags, kOne}));
        EXPECT_EQ(set_call(0), (std::vector<uint32_t>{kA.list, c.id, c.flags, kOne}));
        EXPECT_EQ(calls_of(sym::model_animate), 2u);
        EXPECT_EQ(get16(kA.model + 0x12), c.yaw_after);
        EXPECT_EQ(gotos(), (Gotos{{kA.process, sym::battle_core::fighter_neutral_state}}));
    }
}

TEST_F(DisengageTest, CircleEndStoresTheExchangeCodeBeforeTheSideFlagAndWaits) {
    auto exchange_at_flag = std::make_shared<uint32_t>(99);
    faked(sym::battle::battle_side_flag_store).does([this, exchange_at_flag](uint8_t*, MipsContext*) {
        *exchange_at_flag = field(kB.record, pair::kExchange);
    });
    put32(kB.record + kFlags2, 0x40000000);
    put8(kB.record + kGestureState, 4);
    run(sym::battle_core::fighter_circle_end, kB);
    EXPECT_EQ(*exchange_at_flag, 1u);
    EXPECT_EQ(get32(kB.record + kFlags2), 0x20000000u);
    EXPECT_EQ(get8(kB.record + kGestureState), 4u);
    EXPECT_TRUE(gotos().empty());
}

}  // namespace
