// The reaction handler chain of both fighters.
#include <vector>

#include "reaction_fixture.h"

namespace reaction_test {
namespace {

inline constexpr uint32_t kObjects = sym::process_object_list;

class ReactionChainTest : public ReactionTest {
protected:
    void SetUp() override {
        ReactionTest::SetUp();
        table({{65, 0, 0, 0, 0x80345000, 0x80345100},
               {66, 0, 0, 0, 0x80345200, 0x80345300},
               {68, 0, 0, 0, 0x80345400, 0x80345500},
               {71, 0, 0, 0, 0x80345600, 0x80345700},
               {73, 0, 0, 0, 0x80345800, 0x80345900},
               {74, 0, 0, 0, 0x80345A00, 0x80345B00}});
        go = &fake(sym::process_goto);
        lists = &fake(sym::process_list_objects);
        reset = &fake(sym::model_blend_reset);
        request = &fake(sym::battle::battle_actor_request_state).does(fill_request(0x01900000));
        fill = &fake(sym::battle::battle_fill_state_request).does(fill_request(0));
        blend = &fake(sym::model_animate_ex).records_stack(2);
        side = &fake(sym::battle::battle_side_flag_store);
        mirrored = &fake(sym::battle_core::reaction_side_mirrored).returns(0);
        counter = &fake(sym::battle_core::fighter_counter_start);
        evade = &fake(sym::battle_core::fighter_evade_start);
        zone = &fake(sym::battle_core::fighter_guard_zone_matches).returns(1);
        clear = &fake(sym::battle_core::fighter_side_clear).returns(1);
        camera = &fake(sym::battle_core::move_camera_start);
        mark_calls();
    }
    // A fake that fills the 12-byte request at a0 with {base + a2, 0x10, 1.0}.
    static std::function<void(uint8_t*, MipsContext*)> fill_request(uint32_t base) {
        return [base](uint8_t* rdram, MipsContext* c) {
            const uint32_t a = static_cast<uint32_t>(c->r4);
            dirura::mem_w32(rdram, a, base + static_cast<uint32_t>(c->r6));
            dirura::mem_w32(rdram, a + 4, 0x10);
            dirura::mem_wf32(rdram, a + 8, 1.0f);
        };
    }
    void run_on(uint32_t handler, uint32_t process) { run_with(handler, {process, kList}); }
    // The handler last installed for a process, 0 when none.
    uint32_t sent_to(uint32_t process) const { return last_handler(*go, process); }

    testkit::Fake *go = nullptr, *lists = nullptr, *reset = nullptr, *request = nullptr, *fill = nullptr,
                  *blend = nullptr, *side = nullptr, *mirrored = nullptr, *counter = nullptr, *evade = nullptr,
                  *zone = nullptr, *clear = nullptr, *camera = nullptr;
};

TEST_F(ReactionChainTest, StartChoosesTheReactionByTheOpponentsTurnAndAngle) {
    struct Case {
        uint8_t turned;
        int32_t d;  // F's axis direction minus O's yaw
        uint8_t state_before;
        uint8_t state, move;
        bool chosen;
    };
    const Case cases[] = {
        {1, 0x7FF, 0, 4, 66, true},  {1, -0x1000, 0, 4, 66, true},
        {1, 0x800, 0, 5, 74, true},                                // exactly a quarter turn: state 5
        {1, 0xFFF, 6, 5, 74, true},  {1, 0x000, 5, 5, 73, false},  // already 4 or 5: kept
        {1, 0x900, 4, 4, 73, false}, {0, 0x801, 0, 6, 68, true},
        {0, 0x800, 0, 7, 71, true},                                // exactly a quarter turn: state 7
        {2, -0x7FF, 4, 7, 71, true}, {3, 0xFFF, 7, 7, 73, false},  // already 6 or 7: kept
        {0, 0x000, 6, 6, 73, false},
    };
    for (const Case& c : cases) {
        fresh();
        put16(sym::battle_axis, 0x0100);
        yaw(kRootO, static_cast<uint16_t>((0x0100 - c.d) & 0x1FFF));
        turned(Q, c.turned);
        state(R, c.state_before, 73);
        put32(R + cb::kMoveRow, 0x12345678);
        put8(R + 0x374, 9);
        run_on(sym::battle_core::fighter_reaction_start, kF);
        const std::string where = std::to_string(c.turned) + " " + std::to_string(c.d);
        EXPECT_EQ(get8(R + cb::kActionState), c.state) << where;
        EXPECT_EQ(get8(R + cb::kMoveIndex), c.move) << where;
        EXPECT_EQ(get32(R + cb::kMoveRow), c.chosen ? cb::move_row(c.move) : 0x12345678u) << where;
        EXPECT_EQ(get8(R + 0x374), c.chosen ? 0 : 9) << where;
    }
}

TEST_F(ReactionChainTest, StartSetsTheRolesSequencesAndHandlersOfBoth) {
    turned(Q, 1);
    state(R, 4, 66);
    step_mode(R, 2);
    put32(R + cb::kFlags, get32(R + cb::kFlags) | kFollower);
    put8(R + cb::kImpactByte, 1);
    put8(Q + cb::kImpactByte, 1);
    run_on(sym::battle_core::fighter_reaction_start, kF);

    EXPECT_EQ(step_mode(R), 0u);
    EXPECT_EQ(get8(R + cb::kImpactByte), 0);
    EXPECT_EQ(get8(Q + cb::kImpactByte), 0);
    EXPECT_EQ(get32(R + cb::kFlags) & kFollower, 0u);
    EXPECT_EQ(get32(Q + cb::kFlags) & (kFollower | kBit24), kFollower | kBit24);
    EXPECT_EQ(get32(kM + 0x7C), 0x80345200u);  // the row of move 66
    EXPECT_EQ(get32(kN + 0x7C), 0x80345300u);
    for (uint32_t m : {kM, kN}) {
        EXPECT_EQ(get16(m + 0x82), 10);
        EXPECT_EQ(get16(m + 0x80), 3);
    }
    ASSERT_EQ(request->count(), 1u);
    EXPECT_EQ(request->call().a[1], kF);
    EXPECT_EQ(request->call().a[2], 0u);
    ASSERT_EQ(blend->count(), 1u);
    const auto& b = blend->call();
    EXPECT_EQ(b.a[0], kList);
    EXPECT_EQ(b.a[1], kM);
    EXPECT_EQ(b.a[2], 0x01900000u);
    EXPECT_EQ(b.a[3], 0x10u);
    EXPECT_EQ(b.stack[0], f32_bits(1.0f));
    EXPECT_EQ(b.stack[1], 1u);
    // F's parts reset, then O's with O's objects listed, and F's listed again.
    ASSERT_EQ(reset->count(), 2u);
    EXPECT_EQ(reset->call(0).a[0], kList);
    EXPECT_EQ(reset->call(0).a[1], kM);
    EXPECT_EQ(reset->call(1).a[0], kObjects);
    EXPECT_EQ(reset->call(1).a[1], kN);
    ASSERT_EQ(lists->count(), 2u);
    EXPECT_EQ(lists->call(0).a[0], kO);
    EXPECT_EQ(lists->call(1).a[0], kF);
    EXPECT_EQ(calls_among({sym::process_list_objects, sym::model_blend_reset}),
              (std::vector<uint32_t>{sym::model_blend_reset, sym::process_list_objects, sym::model_blend_reset,
                                     sym::process_list_objects}));
    ASSERT_EQ(go->count(), 2u);
    EXPECT_EQ(go->call(0).a[0], kF);
    EXPECT_EQ(go->call(0).a[1], sym::battle_core::fighter_reaction_approach_start);
    EXPECT_EQ(go->call(1).a[0], kO);
    EXPECT_EQ(go->call(1).a[1], sym::battle_core::fighter_reaction_partner_start);
}

TEST_F(ReactionChainTest, ApproachStartWaitsForTheStanceStep) {
    auto& settle = fake(sym::battle::battle_actor_axis_turn_step).returns(1);
    auto& turn_side = fake(sym::battle_core::opponent_turn_side).returns(2);
    auto& offset = fake(sym::battle_core::reaction_place_offset).does([](uint8_t* rdram, MipsContext* c) {
        const uint32_t a = static_cast<uint32_t>(c->r4);
        dirura::mem_wf32(rdram, a, 1.5f);
        dirura::mem_wf32(rdram, a + 4, 9.0f);
        dirura::mem_wf32(rdram, a + 8, -2.5f);
    });
    auto& start = fake(sym::battle_core::fighter_step_start);
    put8(sym::battle_core::reaction_side_last, 1);
    run_on(sym::battle_core::fighter_reaction_approach_start, kF);
    EXPECT_EQ(go->count(), 0u);
    EXPECT_EQ(start.count(), 0u);
    EXPECT_EQ(get8(sym::battle_core::reaction_side_last), 1);

    settle.returns(0x10000);  // only the low 16 bits count
    run_on(sym::battle_core::fighter_reaction_approach_start, kF);
    EXPECT_EQ(settle.call(1).a[0], kF);
    EXPECT_EQ(settle.call(1).a[1], kList);
    EXPECT_EQ(turn_side.call().a[0], kF);
    EXPECT_EQ(get8(sym::battle_core::reaction_side_last), 2);
    EXPECT_EQ(offset.call().a[1], kF);
    ASSERT_EQ(start.count(), 1u);
    EXPECT_EQ(start.call().a[0], kF);
    EXPECT_EQ(start.call().a[1], kList);
    EXPECT_EQ(bits_f32(start.call().a[2]), 1.5f);
    EXPECT_EQ(bits_f32(start.call().a[3]), -2.5f);
    EXPECT_EQ(sent_to(kF), sym::battle_core::fighter_reaction_approach);
}

TEST_F(ReactionChainTest, ApproachGoesOnToFaceOnArrival) {
    fake(sym::battle_core::reaction_place_offset).does([](uint8_t* rdram, MipsContext* c) {
        dirura::mem_wf32(rdram, static_cast<uint32_t>(c->r4), 4.0f);
        dirura::mem_wf32(rdram, static_cast<uint32_t>(c->r4) + 8, 5.0f);
    });
    auto& turn = fake(sym::battle::battle_actor_turn_to_axis);
    auto& update = fake(sym::battle_core::fighter_step_update);
    for (uint32_t result : {0u, 2u, 1u}) {
        update.returns(result);
        run_on(sym::battle_core::fighter_reaction_approach, kF);
        EXPECT_EQ(sent_to(kF), result == 1 ? sym::battle_core::fighter_reaction_face : 0u) << result;
    }
    EXPECT_EQ(turn.call().a[0], kF);
    EXPECT_EQ(turn.call().a[1], 0u);
    EXPECT_EQ(bits_f32(update.call().a[2]), 4.0f);
    EXPECT_EQ(bits_f32(update.call().a[3]), 5.0f);
}

TEST_F(ReactionChainTest, FaceTurnsByTheSpeedTowardTheOpponentsFacing) {
    struct Case {
        float speed;
        uint8_t state;
        uint16_t yaw, o_yaw;
        uint16_t yaw_after;
        bool aligned;
    };
    const Case cases[] = {
        {1.0f, 6, 0x0000, 0x0400, 0x0080, false},  // 128 a frame
        {1.0f, 6, 0x0400, 0x0000, 0x0380, false},
        {1.0f, 6, 0x1FC0, 0x0040, 0x0040, true},    // within a step across the wrap: taken
        {1.0f, 6, 0x0000, 0x0080, 0x0080, true},    // exactly a step
        {2.0f, 6, 0x0000, 0x1E00, 0x1F00, false},   // 256 a frame, the short way round
        {-1.0f, 6, 0x0000, 0x0400, 0x0080, false},  // the step's size only
        {0.0f, 6, 0x0000, 0x0001, 0x0000, false},   // speed 0: never turns
        {0.0f, 6, 0x0123, 0x0123, 0x0123, true},    // but aligns when equal
        {1.0f, 5, 0x1000, 0x0000, 0x1000, true},    // state 5: away from the opponent's facing
        {1.0f, 5, 0x0000, 0x0000, 0x0080, false},   // a half turn off: the positive way
    };
    for (const Case& c : cases) {
        fresh();
        putf(R + cb::kMotionRate, c.speed);
        state(R, c.state, 68);
        yaw(kRootF, c.yaw);
        yaw(kRootO, c.o_yaw);
        put8(sym::battle_core::reaction_impact_count, 4);
        run_on(sym::battle_core::fighter_reaction_face, kF);
        EXPECT_EQ(yaw(kRootF), c.yaw_after) << c.speed << " " << std::hex << c.yaw << " " << c.o_yaw;
        EXPECT_EQ(get8(sym::battle_core::reaction_impact_count), 0);
        ASSERT_GE(side->count(), 1u);
        EXPECT_EQ(side->call(0).a[0], kF);
        EXPECT_EQ(side->call(0).a[1], 1u);
        EXPECT_EQ(go->count() != 0, c.aligned) << c.speed << " " << std::hex << c.yaw << " " << c.o_yaw;
    }
}

TEST_F(ReactionChainTest, FaceSetsTheStanceOfBothOnceAligned) {
    for (uint32_t m : {0u, 1u}) {
        fresh();
        mirrored->returns(m);
        state(R, 6, 68);
        yaw(kRootO, 0x0765);
        yaw(kRootF, 0x0765);
        stance(R, 1);
        stance(Q, 0);
        step_mode(R, 1);
        run_on(sym::battle_core::fighter_reaction_face, kF);
        EXPECT_EQ(stance(R), m ? 3u : 2u);
        EXPECT_EQ(stance(Q), m ? 3u : 2u);
        EXPECT_EQ(step_mode(R), 0u);
        EXPECT_EQ(mirrored->call().a[0], kF);
        EXPECT_EQ(mirrored->call().a[1], 0x0765u);
    }
}

TEST_F(ReactionChainTest, FaceDecidesTheExchange) {
    enum Outcome { kCounter, kEvade, kCamera };
    struct Case {
        uint8_t other_state, other_takes;
        uint32_t zone, clear;
        Outcome outcome;
    };
    const Case cases[] = {
        {15, 1, 1, 1, kCounter}, {15, 0, 1, 1, kCamera}, {14, 1, 1, 1, kEvade},
        {14, 1, 1, 0, kCamera},  // no room beside the opponent: the exchange stays
        {14, 1, 0, 1, kCamera},  {14, 0, 1, 1, kCamera}, {0, 1, 1, 1, kCamera},
    };
    for (const Case& c : cases) {
        fresh();
        zone->returns(c.zone);
        clear->returns(c.clear);
        state(R, 6, 68);
        state(Q, c.other_state, 0);
        put8(Q + cb::kExchangeMark, c.other_takes);
        put8(R + cb::kHitMark, 7);
        run_on(sym::battle_core::fighter_reaction_face, kF);
        const std::string where = std::to_string(c.other_state) + " " + std::to_string(c.other_takes) + " " +
                                  std::to_string(c.zone) + " " + std::to_string(c.clear);
        switch (c.outcome) {
            case kCounter:
                EXPECT_EQ(get8(R + cb::kHitMark), 0) << where;
                EXPECT_EQ(get8(Q + cb::kExchangeMark), 1) << where;
                ASSERT_EQ(counter->count(), 1u) << where;
                EXPECT_EQ(counter->call().a[0], kO);
                EXPECT_EQ(counter->call().a[1], kObjects);
                EXPECT_EQ(calls_among({sym::process_list_objects, sym::battle_core::fighter_counter_start}),
                          (std::vector<uint32_t>{sym::process_list_objects, sym::battle_core::fighter_counter_start,
                                                 sym::process_list_objects}));
                EXPECT_EQ(lists->call(0).a[0], kO);
                EXPECT_EQ(lists->call(1).a[0], kF);
                EXPECT_EQ(sent_to(kF), sym::battle_core::func_8036B14C_1325E1C);
                EXPECT_EQ(sent_to(kO), 0u);
                EXPECT_EQ(camera->count(), 0u);
                break;
            case kEvade:
                EXPECT_EQ(get8(R + cb::kHitMark), 0) << where;
                EXPECT_EQ(get8(Q + cb::kExchangeMark), 1) << where;
                ASSERT_EQ(evade->count(), 1u) << where;
                EXPECT_EQ(evade->call().a[0], kO);
                EXPECT_EQ(evade->call().a[1], kObjects);
                EXPECT_EQ(lists->count(), 2u);
                EXPECT_EQ(zone->call().a[0], kO);
                EXPECT_EQ(clear->call().a[0], kO);
                EXPECT_EQ(sent_to(kF), sym::battle_core::fighter_reaction_sequence);
                EXPECT_EQ(sent_to(kO), 0u);
                EXPECT_EQ(camera->count(), 0u);
                break;
            case kCamera:
                EXPECT_EQ(get8(R + cb::kHitMark), 1) << where;
                EXPECT_EQ(get8(Q + cb::kExchangeMark), 0) << where;
                ASSERT_EQ(camera->count(), 1u) << where;
                EXPECT_EQ(camera->call().a[0], kF);
                EXPECT_EQ(camera->call().a[1], f32_bits(1.0f));
                EXPECT_EQ(counter->count() + evade->count(), 0u) << where;
                EXPECT_EQ(sent_to(kF), sym::battle_core::fighter_reaction_sequence);
                EXPECT_EQ(sent_to(kO), sym::battle_core::fighter_reaction_sequence);
                break;
        }
    }
}

TEST_F(ReactionChainTest, FaceAsksForRoomOnlyWhenTheGuardZoneMatches) {
    state(Q, 14, 0);
    put8(Q + cb::kExchangeMark, 1);
    zone->returns(0);
    run_on(sym::battle_core::fighter_reaction_face, kF);
    EXPECT_EQ(zone->count(), 1u);
    EXPECT_EQ(clear->count(), 0u);
}

TEST_F(ReactionChainTest, PartnerBlendsIntoItsHoldByTheReactionsSide) {
    auto& hold = fake(sym::model_animate_ex).records_stack(2);
    struct Case {
        uint8_t reacting_state;
        uint32_t id, turned_after;
    };
    const Case cases[] = {
        {6, 0x01900018, 2}, {7, 0x01900018, 2}, {4, 0x01900017, 1}, {5, 0x01900017, 1}, {0, 0x01900017, 1}};
    // The opponent runs the handler: its record is Q and the reacting fighter's R.
    for (const Case& c : cases) {
        state(R, c.reacting_state, 0);
        turned(Q, 3);
        const size_t n = hold.count();
        run_on(sym::battle_core::fighter_reaction_partner_start, kO);
        EXPECT_EQ(flag_field(Q, kTurnedMask, kTurnedShift), c.turned_after) << int(c.reacting_state);
        EXPECT_EQ(fill->calls().back().a[1], kO);
        EXPECT_EQ(fill->calls().back().a[2], c.id);
        ASSERT_EQ(hold.count(), n + 1);
        const auto& b = hold.calls().back();
        EXPECT_EQ(b.a[0], kList);
        EXPECT_EQ(b.a[1], kN);
        EXPECT_EQ(b.a[2], c.id);
        EXPECT_EQ(b.stack[1], 5u);
        EXPECT_EQ(go->count(), 0u);  // the blend has not ended
    }
    hold.returns(1);
    run_on(sym::battle_core::fighter_reaction_partner_start, kO);
    EXPECT_EQ(sent_to(kO), sym::battle_core::fighter_reaction_partner_hold);
}

TEST_F(ReactionChainTest, PartnerHoldLoopsItsAnimation) {
    auto& meshes = fake(sym::fighter_part_meshes_set);
    auto& loop = fake(sym::model_flags_set_0100);
    auto& animate = fake(sym::model_animate).returns(1);
    step_mode(Q, 2);
    run_on(sym::battle_core::fighter_reaction_partner_hold, kO);
    EXPECT_EQ(step_mode(Q), 0u);
    EXPECT_EQ(meshes.call().a[0], kO);
    EXPECT_EQ(meshes.call().a[1], kList);
    EXPECT_EQ(meshes.call().a[2], 0u);
    EXPECT_EQ(loop.call().a[0], kList);
    EXPECT_EQ(loop.call().a[1], kN + 0x22);
    EXPECT_EQ(animate.call().a[0], kList);
    EXPECT_EQ(animate.call().a[1], kN);
    EXPECT_EQ(go->count(), 0u);  // it stays until the reacting fighter moves it on
    EXPECT_EQ(calls_among({sym::fighter_part_meshes_set, sym::model_flags_set_0100, sym::model_animate}),
              (std::vector<uint32_t>{sym::fighter_part_meshes_set, sym::model_flags_set_0100, sym::model_animate}));
}

}  // namespace
}  // namespace reaction_test
