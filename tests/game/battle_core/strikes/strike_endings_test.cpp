// The strike endings: the stopped strike held until its animation ends, the
// stagger's 10-frame blend, the hand-back to the battle overlay with the
// current step's hold flag, the combination's one-frame pause and the order
// of the tests that decide whether its next hit follows.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../../battle/request_fakes.h"
#include "strike_fixture.h"

namespace {

using namespace strike_test;

inline constexpr uint32_t kStep = 0x80300B00;

class StrikeEndingsTest : public StrikeFixture {
protected:
    void SetUp() override {
        StrikeFixture::SetUp();
        animate = &fake(sym::model_animate);
        blend = &fake(sym::model_animate_ex).records_stack(2);
        fill = &fake(sym::battle::battle_fill_state_request).does([](uint8_t* rdram, MipsContext* c) {
            battle_test::fill_request(game::Guest(rdram, c), c->r6, 0x10);
        });
        hand_back = &fake(sym::battle::battle_fighter_settle_to_stand);
        aux = &fake(sym::battle::battle_aux_process_start);
        next_move = &fake(sym::chain_advance);
        snapshot_rules = &fake(sym::battle::battle_set_pending_costs);
        attack_end = &fake(sym::battle_core::fighter_attack_end);
    }

    testkit::Fake *animate, *blend, *fill, *hand_back, *aux, *next_move, *snapshot_rules, *attack_end;
};

TEST_F(StrikeEndingsTest, StoppedStrikeHoldsThenStaggersAndHandsBack) {
    put8(A + 0x392, 4);
    run_handler(sym::battle_core::strike_stopped);
    ASSERT_EQ(stop_flag->count(), 1u);
    EXPECT_EQ(stop_flag->call().a[0], kList);
    EXPECT_EQ(stop_flag->call().a[1], kNode + 0x22);
    ASSERT_EQ(animate->count(), 1u);
    EXPECT_EQ(animate->call().a[1], kNode);
    EXPECT_EQ(sent_to(kFighter), 0u);  // the animation runs on
    EXPECT_EQ(get8(A + 0x392), 0);

    animate->returns(1);
    run_handler(sym::battle_core::strike_stopped);
    EXPECT_EQ(sent_to(kFighter), sym::battle_core::strike_stagger);

    // The stagger: its own animation, 10 frames of blend in any stance.
    for (uint32_t stance : {0u, 3u}) {
        fresh();
        put32(A + cb::kFlags, stance << 21);
        put8(A + 0x392, 4);
        run_handler(sym::battle_core::strike_stagger);
        ASSERT_EQ(fill->count(), 1u);
        EXPECT_EQ(fill->call().a[1], kFighter);
        EXPECT_EQ(fill->call().a[2], 0x01900157u);
        ASSERT_EQ(blend->count(), 1u);
        EXPECT_EQ(blend->call().a[2], 0x01900157u);
        EXPECT_EQ(blend->call().a[3], 0x10u);
        EXPECT_EQ(blend->call().stack[1], 10u);
        EXPECT_EQ(sent_to(kFighter), 0u);
        EXPECT_EQ(get8(A + 0x392), 0);
        blend->returns(1);
        run_handler(sym::battle_core::strike_stagger);
        EXPECT_EQ(sent_to(kFighter), sym::battle_core::strike_return_neutral);
    }
}

TEST_F(StrikeEndingsTest, ReturnNeutralClearsReadyAndExchangeAndPassesTheHoldFlag) {
    put32(A + cb::kFlags2, 0xFFFFFFFF);
    put32(kNode + 0x7C, kStep);
    put16(kStep + 0x06, 0x0102);
    put8(A + 0x392, 4);
    run_handler(sym::battle_core::strike_return_neutral);
    EXPECT_EQ(get32(A + cb::kFlags2), 0x1FFFFFFFu);
    ASSERT_EQ(side_flag->count(), 1u);
    EXPECT_EQ(side_flag->call().a[0], kFighter);
    EXPECT_EQ(side_flag->call().a[1], 0u);
    ASSERT_EQ(hand_back->count(), 1u);
    EXPECT_EQ(hand_back->call().a[0], kFighter);
    EXPECT_EQ(hand_back->call().a[1], kList);
    EXPECT_EQ(hand_back->call().a[2], 0x0102u);
    EXPECT_EQ(get8(A + 0x392), 4);  // left as it was
    EXPECT_EQ(go->count(), 0u);     // the overlay chooses the next state

    fresh();
    run_handler(sym::battle_core::combo_resume_delay);
    EXPECT_EQ(sent_to(kFighter), sym::battle_core::combo_resume);
}

TEST_F(StrikeEndingsTest, ComboResumeTestsInOrder) {
    enum Outcome { neutral, stay, aux_hand_over, next_hit };
    struct Case {
        const char* what;
        int16_t other_hp;
        uint32_t other_flags;
        uint8_t done, planned, other_state, own_state;
        Outcome out;
    };
    const uint32_t bit24 = 0x01000000;
    const Case cases[] = {
        {"planned count reached", 100, 0, 2, 2, 0, 10, neutral},
        {"planned count reached, opponent held", 100, bit24, 0, 0, 0, 10, neutral},
        {"opponent out", 0, 0, 1, 3, 0, 10, neutral},
        {"opponent down", 100, 0x20000000, 1, 3, 0, 10, neutral},
        {"first hit held by state 0", 100, bit24, 0, 3, 0, 10, stay},
        {"first hit held by state 1", 100, bit24, 0, 3, 1, 10, stay},
        {"first hit held by state 15", 100, bit24, 0, 3, 15, 9, stay},
        {"first hit, bit 24 clear", 100, 0, 0, 3, 0, 10, next_hit},
        {"first hit, other state", 100, bit24, 0, 3, 2, 10, next_hit},
        {"later hit, bit 24 set", 100, bit24, 1, 3, 0, 10, next_hit},
        {"state 9 hands over", 100, 0, 1, 3, 0, 9, aux_hand_over},
    };
    for (const Case& c : cases) {
        fresh();
        SCOPED_TRACE(c.what);
        put16(B + cb::kHp, static_cast<uint16_t>(c.other_hp));
        put32(B + cb::kFlags, c.other_flags);
        put8(A + 0x375, c.done);
        put8(A + 0x376, c.planned);
        put8(B + cb::kActionState, c.other_state);
        put8(A + cb::kActionState, c.own_state);
        put32(A + cb::kFlags, 0x00FF0000);
        run_handler(sym::battle_core::combo_resume);

        const uint32_t expected_goto = c.out == neutral         ? sym::battle_core::strike_return_neutral
                                       : c.out == aux_hand_over ? sym::battle_core::func_80364174_131EE44
                                                                : 0u;
        EXPECT_EQ(sent_to(kFighter), expected_goto);
        EXPECT_EQ(aux->count(), c.out == aux_hand_over ? 1u : 0u);
        EXPECT_EQ(next_move->count(), c.out == next_hit ? 1u : 0u);
        EXPECT_EQ(attack_end->count(), c.out == next_hit ? 1u : 0u);
        if (c.out == aux_hand_over) {
            EXPECT_EQ(aux->call().a[0], kFighter);
            EXPECT_EQ(get32(A + cb::kFlags), 0x00FA0000u);  // hand-over code 2
            EXPECT_EQ(get32(B + cb::kFlags), c.other_flags | 0x80000000u);
        } else {
            EXPECT_EQ(get32(A + cb::kFlags), 0x00FF0000u);
            EXPECT_EQ(get32(B + cb::kFlags), c.other_flags);
        }
        if (c.out == next_hit) {
            // The next move, the acting snapshot, then the attack end that starts it.
            EXPECT_EQ(next_move->call().a[0], A);
            EXPECT_EQ(attack_end->call().a[0], kFighter);
            EXPECT_EQ(attack_end->call().a[1], kList);
            std::vector<uint32_t> order;
            for (size_t i = log_mark; i < call_log().size(); i++) order.push_back(call_log()[i]);
            EXPECT_EQ(order, (std::vector<uint32_t>{sym::chain_advance, sym::battle::battle_set_pending_costs,
                                                    sym::battle_core::fighter_attack_end}));
        }
    }
}

}  // namespace
