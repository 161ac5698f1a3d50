// The grab's start, settle, approach and take: the opponent's held pose, the
// walk to the grab place, and the exchange (counter-strike, evasion or grip).
#include "grab_fixture.h"

namespace grab_test {
namespace {

class GrabTake : public GrabTest {
protected:
    void SetUp() override {
        GrabTest::SetUp();
        fake_all({sym::process_goto,
                  sym::process_list_objects,
                  sym::model_blend_reset,
                  sym::model_animate_ex,
                  sym::model_set_parts_vec3_18,
                  sym::battle::battle_actor_request_state,
                  sym::battle::battle_fill_state_request,
                  sym::battle_core::fighter_parts_clear_mark,
                  sym::battle_core::grab_place_offset,
                  sym::battle::battle_actor_axis_turn_step,
                  sym::battle::battle_actor_turn_to_axis,
                  sym::battle_core::fighter_step_start,
                  sym::battle_core::fighter_step_update,
                  sym::battle_core::reaction_side_mirrored,
                  sym::battle_core::fighter_counter_start,
                  sym::battle_core::func_803605E4_131B2B4,
                  sym::battle_core::grab_point_position,
                  sym::fighter_part_meshes_set,
                  sym::battle_core::fighter_guard_zone_matches,
                  sym::battle_core::fighter_side_clear,
                  sym::battle_core::fighter_evade_start});
        // The fill writes {id, 0, 1.0} into its request.
        faked(sym::battle::battle_fill_state_request).does([](uint8_t* rdram, MipsContext* c) {
            dirura::mem_w32(rdram, static_cast<uint32_t>(c->r4), static_cast<uint32_t>(c->r6));
            dirura::mem_w32(rdram, static_cast<uint32_t>(c->r4) + 4, 0);
            dirura::mem_w32(rdram, static_cast<uint32_t>(c->r4) + 8, f32_bits(1.0f));
        });
        faked(sym::battle::battle_actor_request_state).does([](uint8_t* rdram, MipsContext* c) {
            dirura::mem_w32(rdram, static_cast<uint32_t>(c->r4), 0x01900001);
            dirura::mem_w32(rdram, static_cast<uint32_t>(c->r4) + 4, 0x10);
            dirura::mem_w32(rdram, static_cast<uint32_t>(c->r4) + 8, f32_bits(2.0f));
        });
        // Each call of the grab place moves it on: x = 1, 2, ...; z = -x.
        faked(sym::battle_core::grab_place_offset).does([this](uint8_t* rdram, MipsContext* c) {
            const float n = static_cast<float>(++places_);
            dirura::mem_wf32(rdram, static_cast<uint32_t>(c->r4), n);
            dirura::mem_wf32(rdram, static_cast<uint32_t>(c->r4) + 4, 0.0f);
            dirura::mem_wf32(rdram, static_cast<uint32_t>(c->r4) + 8, -n);
        });
        faked(sym::battle_core::fighter_guard_zone_matches).returns(1);
        faked(sym::battle_core::fighter_side_clear).returns(1);
        put32(R + cb::kMoveRow, sym::battle_move_table + 28 * 63);
    }
    int places_ = 0;
};

TEST_F(GrabTake, StartResetsTheGrabAndHoldsTheOpponentByItsTurnedState) {
    struct Case {
        uint32_t turned, held;
    };
    for (const Case& k : {Case{0, 0x01900017}, Case{1, 0x01900017}, Case{2, 0x01900018}, Case{3, 0x01900019}}) {
        fresh();
        set_flag_field(Q, kTurnedMask, kTurnedShift, k.turned);
        put8(sym::battle_core::reaction_exchange_flag, 1);
        put8(R + cb::kGrabHitState, 3);
        put8(R + cb::kGripState, 1);
        put8(R + cb::kBlowDone, 1);
        putf(R + cb::kGrabSpeed, 2.5f);
        putf(R + cb::kGrabWindow, 1.0f);
        run_f(sym::battle_core::fighter_grab_start);

        EXPECT_EQ(get8(sym::battle_core::reaction_exchange_flag), 0u);
        EXPECT_EQ(get8(R + cb::kGrabHitState), 0u);
        EXPECT_EQ(get8(R + cb::kGripState), 0u);
        EXPECT_EQ(get8(R + cb::kBlowDone), 0u);
        EXPECT_EQ(getf(R + cb::kGrabSpeed), 1.0f);
        EXPECT_EQ(getf(R + cb::kGrabWindow), 0.0f);
        // The opening animation of entry 0, blended over one frame.
        auto& request = faked(sym::battle::battle_actor_request_state);
        ASSERT_EQ(request.count(), 1u);
        EXPECT_EQ(request.call().a[1], kF);
        EXPECT_EQ(request.call().a[2], 0u);
        auto& animate = faked(sym::model_animate_ex);
        ASSERT_EQ(animate.count(), 1u);
        EXPECT_EQ(animate.call().a[0], kList);
        EXPECT_EQ(animate.call().a[1], kM);
        EXPECT_EQ(animate.call().a[2], 0x01900001u);
        EXPECT_EQ(animate.call().a[3], 0x10u);
        EXPECT_EQ(animate.call().stack[0], f32_bits(2.0f));
        EXPECT_EQ(animate.call().stack[1], 1u);
        // The held pose on O's parts, with O's objects listed for it.
        auto& fill = faked(sym::battle::battle_fill_state_request);
        ASSERT_EQ(fill.count(), 1u);
        EXPECT_EQ(fill.call().a[1], kO);
        EXPECT_EQ(fill.call().a[2], k.held) << k.turned;
        auto& parts = faked(sym::model_set_parts_vec3_18);
        ASSERT_EQ(parts.count(), 1u);
        EXPECT_EQ(parts.call().a[0], sym::process_object_list);
        EXPECT_EQ(parts.call().a[1], k.held);
        auto& resets = faked(sym::model_blend_reset);
        ASSERT_EQ(resets.count(), 2u);
        EXPECT_EQ(resets.call(1).a[1], kN);
        auto& lists = faked(sym::process_list_objects);
        ASSERT_EQ(lists.count(), 2u);
        EXPECT_EQ(lists.call(0).a[0], kO);
        EXPECT_EQ(lists.call(1).a[0], kF);
        EXPECT_EQ(gotos(),
                  (std::vector<std::pair<uint32_t, uint32_t>>{{kF, sym::battle_core::fighter_grab_settle},
                                                              {kO, sym::battle_core::fighter_reaction_partner_hold}}));
    }
}

TEST_F(GrabTake, SettleWaitsForTheStanceThenStartsTheWalk) {
    faked(sym::battle::battle_actor_axis_turn_step).returns(0x10001);
    run_f(sym::battle_core::fighter_grab_settle);
    EXPECT_EQ(calls_of(sym::battle_core::grab_place_offset), 1u);
    EXPECT_EQ(calls_of(sym::battle_core::fighter_step_start), 0u);
    EXPECT_TRUE(gotos().empty());

    faked(sym::battle::battle_actor_axis_turn_step).returns(0x10000);  // low 16 bits settled
    run_f(sym::battle_core::fighter_grab_settle);
    auto& step = faked(sym::battle_core::fighter_step_start);
    ASSERT_EQ(step.count(), 1u);
    EXPECT_EQ(step.call().a[0], kF);
    EXPECT_EQ(step.call().a[1], kList);
    EXPECT_EQ(step.call().a[2], f32_bits(2.0f));
    EXPECT_EQ(step.call().a[3], f32_bits(-2.0f));
    EXPECT_EQ(gotos(), (std::vector<std::pair<uint32_t, uint32_t>>{{kF, sym::battle_core::fighter_grab_approach}}));
}

TEST_F(GrabTake, ApproachFollowsTheGrabPlaceEveryFrameUntilArrival) {
    run_f(sym::battle_core::fighter_grab_approach);
    run_f(sym::battle_core::fighter_grab_approach);
    EXPECT_TRUE(gotos().empty());
    faked(sym::battle_core::fighter_step_update).returns(1);
    run_f(sym::battle_core::fighter_grab_approach);
    auto& step = faked(sym::battle_core::fighter_step_update);
    ASSERT_EQ(step.count(), 3u);
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(step.call(i).a[2], f32_bits(static_cast<float>(i + 1)));
        EXPECT_EQ(step.call(i).a[3], f32_bits(-static_cast<float>(i + 1)));
    }
    auto& turn = faked(sym::battle::battle_actor_turn_to_axis);
    ASSERT_EQ(turn.count(), 3u);
    EXPECT_EQ(turn.call().a[1], 0u);
    EXPECT_EQ(gotos(), (std::vector<std::pair<uint32_t, uint32_t>>{{kF, sym::battle_core::fighter_grab_take}}));
}

TEST_F(GrabTake, TakeWaitsUntilTheGrabberFacesTheAxis) {
    faked(sym::battle::battle_actor_turn_to_axis).returns(0x20);
    const auto before = snapshot();
    run_f(sym::battle_core::fighter_grab_take);
    expect_only_changed(before, {});
    EXPECT_EQ(calls_of(sym::battle_core::reaction_side_mirrored), 0u);
}

TEST_F(GrabTake, GripStartsTheLoopingSequenceAndHoldsTheOpponent) {
    struct Case {
        uint32_t move, speed_word;
        float speed;
        uint32_t mirrored, stance;
    };
    for (const Case& k : {Case{63, 250, 2.5f, 1, 3}, Case{62, 0, 1.0f, 0, 2}}) {
        fresh();
        set_move(R, k.move);
        put32(R + cb::kMoveRow, sym::battle_move_table + 28 * k.move);
        put16(sym::battle_move_table + 28 * k.move + 0x12, k.speed_word);
        put8(Q + cb::kExchangeMark, 1);
        put8(R + cb::kGripState, 1);
        put16(kRootO + 0x12, 0x1F00);
        faked(sym::battle_core::reaction_side_mirrored).returns(k.mirrored);
        run_f(sym::battle_core::fighter_grab_take);

        const uint32_t seq = k.move == 63 ? kSeq63 : kSeq62;
        EXPECT_EQ(faked(sym::battle_core::reaction_side_mirrored).call().a[1], 0x1F00u);
        EXPECT_EQ(flag_field(Q, kStanceMask, kStanceShift), k.stance);
        auto& mark = faked(sym::battle_core::func_803605E4_131B2B4);
        ASSERT_EQ(mark.count(), 1u);
        EXPECT_EQ(mark.call().a[1], R);
        EXPECT_EQ(mark.call().a[2], get8(row_of(k.move) + 1));
        EXPECT_EQ(get32(kM + 0x7C), seq);
        // Row 63 continues from 7; row 62 restarts.
        EXPECT_EQ(get16(kM + 0x80), k.move == 63 ? 3u : 2u);
        EXPECT_EQ(get16(kM + 0x82), k.move == 63 ? 7u : 0u);
        EXPECT_EQ(get32(seq + 8), seq);
        auto& point = faked(sym::battle_core::grab_point_position);
        ASSERT_EQ(point.count(), 1u);
        EXPECT_EQ(point.call().a[0], R + 0x314);
        auto& meshes = faked(sym::fighter_part_meshes_set);
        ASSERT_EQ(meshes.count(), 1u);
        EXPECT_EQ(meshes.call().a[2], 0u);
        EXPECT_EQ(get8(R + cb::kGripState), 0u);
        EXPECT_EQ(getf(R + cb::kGrabSpeed), k.speed);
        EXPECT_EQ(get8(R + cb::kHitMark), 1u);
        EXPECT_EQ(get8(Q + cb::kExchangeMark), 0u);
        EXPECT_EQ(gotos(),
                  (std::vector<std::pair<uint32_t, uint32_t>>{{kF, sym::battle_core::fighter_grab_update},
                                                              {kO, sym::battle_core::fighter_reaction_partner_hold}}));
    }
}

TEST_F(GrabTake, CounterStrikeTakesPrecedenceOverTheGrip) {
    set_move(R, 63);
    put8(Q + cb::kActionState, 15);
    put8(Q + cb::kExchangeMark, 2);
    put8(R + cb::kHitMark, 1);
    run_f(sym::battle_core::fighter_grab_take);
    EXPECT_EQ(get8(R + cb::kHitMark), 0u);
    EXPECT_EQ(get8(Q + cb::kExchangeMark), 1u);
    auto& counter = faked(sym::battle_core::fighter_counter_start);
    ASSERT_EQ(counter.count(), 1u);
    EXPECT_EQ(counter.call().a[0], kO);
    EXPECT_EQ(counter.call().a[1], sym::process_object_list);
    EXPECT_EQ(calls_among({sym::process_list_objects, sym::battle_core::fighter_counter_start}),
              (std::vector<uint32_t>{sym::process_list_objects, sym::battle_core::fighter_counter_start,
                                     sym::process_list_objects}));
    EXPECT_EQ(faked(sym::process_list_objects).call(1).a[0], kF);
    EXPECT_EQ(calls_of(sym::battle_core::func_803605E4_131B2B4), 0u);
    EXPECT_EQ(get32(kM + 0x7C), 0u);
    EXPECT_EQ(gotos(), (std::vector<std::pair<uint32_t, uint32_t>>{{kF, sym::battle_core::func_8036B14C_1325E1C}}));
}

TEST_F(GrabTake, EvasionNeedsItsStateTheExchangeFlagAMatchingZoneAndAClearSide) {
    struct Case {
        uint32_t state, exchange, zone, clear;
        bool evades;
    };
    const Case cases[] = {
        {14, 1, 1, 1, true},  {14, 1, 1, 0, false}, {14, 1, 0, 1, false},
        {14, 0, 1, 1, false}, {13, 1, 1, 1, false}, {15, 0, 1, 1, false},  // state 15 without the flag grips too
    };
    for (const Case& k : cases) {
        fresh();
        set_move(R, 62);
        put32(R + cb::kMoveRow, sym::battle_move_table + 28 * 62);
        put8(Q + cb::kActionState, k.state);
        put8(Q + cb::kExchangeMark, k.exchange);
        faked(sym::battle_core::fighter_guard_zone_matches).returns(k.zone);
        faked(sym::battle_core::fighter_side_clear).returns(k.clear);
        run_f(sym::battle_core::fighter_grab_take);
        const std::string what = std::to_string(k.state) + "/" + std::to_string(k.exchange) + "/" +
                                 std::to_string(k.zone) + "/" + std::to_string(k.clear);
        // The grip happens either way.
        EXPECT_EQ(get32(kM + 0x7C), kSeq62) << what;
        EXPECT_EQ(calls_of(sym::battle_core::fighter_counter_start), 0u) << what;
        if (k.evades) {
            EXPECT_EQ(get8(R + cb::kHitMark), 0u);
            EXPECT_EQ(get8(Q + cb::kExchangeMark), 1u);
            auto& evade = faked(sym::battle_core::fighter_evade_start);
            ASSERT_EQ(evade.count(), 1u);
            EXPECT_EQ(evade.call().a[0], kO);
            EXPECT_EQ(evade.call().a[1], sym::process_object_list);
            auto& lists = faked(sym::process_list_objects);
            ASSERT_EQ(lists.count(), 2u);
            EXPECT_EQ(lists.call(1).a[0], kF);
            EXPECT_EQ(gotos(),
                      (std::vector<std::pair<uint32_t, uint32_t>>{{kF, sym::battle_core::fighter_grab_update}}));
        } else {
            EXPECT_EQ(get8(R + cb::kHitMark), 1u) << what;
            EXPECT_EQ(get8(Q + cb::kExchangeMark), 0u) << what;
            EXPECT_EQ(calls_of(sym::battle_core::fighter_evade_start), 0u) << what;
            EXPECT_EQ(gotos(), (std::vector<std::pair<uint32_t, uint32_t>>{
                                   {kF, sym::battle_core::fighter_grab_update},
                                   {kO, sym::battle_core::fighter_reaction_partner_hold}}))
                << what;
        }
    }
}

}  // namespace
}  // namespace grab_test
