// The strike handlers: the progress through the hit window, the window start,
// the one registration of a contact per strike with each handler's order of
// actions, blocked and clean hits, the early stop of a weak strike, the strike
// camera, the follow-throughs and the hand-over between combination hits.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "strike_fixture.h"

namespace {

using namespace strike_test;

class StrikeTest : public StrikeFixture {
protected:
    float progress_at(uint32_t step, uint16_t frame) {
        playing(step, frame);
        args({kFighter});
        run_at(sym::battle_core::strike_progress);
        EXPECT_EQ(getf(A + 0x2F4), ctx()->f0.fl);
        return ctx()->f0.fl;
    }
    void open_window() {
        args({kFighter, kList, kRow, A});
        const uint32_t sp = static_cast<uint32_t>(ctx()->r29);
        put32(sp + 16, B);
        run_at(sym::battle_core::strike_window_open);
    }
    // The calls of the contact's actions, in order.
    std::vector<uint32_t> contact_actions() const {
        std::vector<uint32_t> out;
        for (size_t i = log_mark; i < call_log().size(); i++) {
            const uint32_t a = call_log()[i];
            if (a == clear_mark->vram() || a == quadrant->vram() || a == rumble->vram() || a == meshes->vram() ||
                a == stub->vram())
                out.push_back(a);
        }
        return out;
    }
};

TEST_F(StrikeTest, ProgressThroughTheHitWindow) {
    struct Case {
        uint16_t first, last;
        float speed;
        uint32_t step;
        uint16_t frame;
        float expected;
    };
    const Case cases[] = {
        {10, 14, 1.0f, kStrikeStep, 8, 0.0f},   // before the window
        {10, 14, 1.0f, kStrikeStep, 10, 0.0f},  // its first frame
        {10, 14, 1.0f, kStrikeStep, 12, 0.5f},  // (f - a) / d
        {10, 14, 1.0f, kStrikeStep, 13, 0.75f},
        {10, 14, 1.0f, kStrikeStep, 14, 1.0f},  // its last frame on
        {10, 14, 1.0f, kStrikeStep, 30, 1.0f},
        {10, 14, 2.0f, kStrikeStep, 24, 0.5f},  // frames scaled by the speed
        {10, 10, 1.0f, kStrikeStep, 9, 0.5f},   // a window of no length
        {10, 10, 1.0f, kStrikeStep, 10, 1.0f},
        {10, 14, 1.0f, kWhiffStep, 0, static_cast<float>(1.0 - 1.0 / 3.0)},
        {10, 14, 1.0f, kWhiffStep, 1, static_cast<float>(1.0 - 2.0 / 3.0)},
        {10, 14, 1.0f, kWhiffStep, 2, 0.0f},
        {10, 14, 1.0f, kFollowStep, 12, 0.0f},  // another animation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " x" << c.speed << " step " << std::hex
                                        << c.step << std::dec << " frame " << c.frame);
        window(c.first, c.last);
        putf(kNode + 0x24, c.speed);
        putf(A + 0x2F4, 9.0f);
        EXPECT_EQ(progress_at(c.step, c.frame), c.expected);
    }
}

TEST_F(StrikeTest, RulesTakeTheSecondHalfsProgressInActionState8) {
    auto& second = fake(sym::battle_core::grab_active_window).returns_f(0.25f);
    auto& own = fake(sym::battle_core::strike_progress).returns_f(0.75f);
    put8(A + cb::kActionState, 8);
    args({kFighter, 11, 22, 33});
    run_at(sym::battle_core::strike_progress_for_rules);
    ASSERT_EQ(second.count(), 1u);
    EXPECT_EQ(second.call().a[0], kFighter);
    EXPECT_EQ(second.call().a[3], 33u);
    EXPECT_EQ(ctx()->f0.fl, 0.25f);

    put8(A + cb::kActionState, 2);
    args({kFighter, 11, 22, 33});
    run_at(sym::battle_core::strike_progress_for_rules);
    EXPECT_EQ(own.count(), 1u);
    EXPECT_EQ(ctx()->f0.fl, 0.75f);
}

TEST_F(StrikeTest, WindowStartResetsTheHitFieldsOnItsFirstFrameOnly) {
    const auto stale = [&] {
        put8(A + cb::kContactActive, 0);
        put8(A + cb::kContactState, 2);
        put8(A + 0x32C, 1);
        put8(A + 0x394, 1);
        putf(A + 0x2F4, 0.5f);
        put8(B + 0x2F8, 3);
    };
    // Not the first frame, another step, or the sequencer busy: nothing.
    for (int k = 0; k < 3; k++) {
        stale();
        playing(k == 1 ? kFollowStep : kStrikeStep, k == 0 ? 11 : 10);
        if (k == 2) put16(kNode + 0x80, 3);
        const auto before = snapshot();
        open_window();
        expect_only_changed(before, {});
        EXPECT_EQ(meshes->count(), 0u);
    }
    stale();
    playing(kStrikeStep, 10);
    open_window();
    EXPECT_EQ(get8(A + cb::kContactActive), 1);
    EXPECT_EQ(get8(A + cb::kContactState), 0);
    EXPECT_EQ(get8(A + 0x32C), 0);
    EXPECT_EQ(get8(A + 0x394), 0);
    EXPECT_EQ(getf(A + 0x2F4), 0.0f);
    EXPECT_EQ(get8(B + 0x2F8), 0);
    ASSERT_EQ(meshes->count(), 1u);
    EXPECT_EQ(meshes->call().a[2], 1u);

    // A downed opponent keeps its reaction level.
    stale();
    put32(B + cb::kFlags, 0x20000000);
    open_window();
    EXPECT_EQ(get8(B + 0x2F8), 3);
}

TEST_F(StrikeTest, WindowStartMeshCode) {
    putd(sym::battle_core::strike_stamina_ratio, 0.8);
    struct Case {
        uint8_t state, done, planned;
        uint16_t power;
        int16_t stamina_max;
        uint16_t stamina_at_link;
        uint32_t code;  // 0: none set
    };
    const Case cases[] = {
        {9, 1, 3, 0, 0, 0, 1},                                // a combination hit with more to come
        {10, 3, 3, 0, 0, 0, 4},                               // its last hit
        {2, 0, 0, 100, 50, 50, 4},                            // full power, full stamina
        {2, 0, 0, 100, 50, 40, 1},                            // 50 x 0.8 <= 40
        {2, 0, 0, 100, 50, 39, 0}, {2, 0, 0, 99, 50, 50, 0},  // below full power
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << int(c.state) << " power " << c.power << " stamina "
                                        << c.stamina_max << "/" << c.stamina_at_link);
        put8(A + cb::kActionState, c.state);
        put8(A + 0x375, c.done);
        put8(A + 0x376, c.planned);
        put16(A + cb::kPowerAtLink, c.power);
        put16(A + cb::kStaminaMax, static_cast<uint16_t>(c.stamina_max));
        put16(A + cb::kStaminaAtLink, c.stamina_at_link);
        playing(kStrikeStep, 10);
        const size_t before = mesh_code->count();
        open_window();
        if (c.code == 0) {
            EXPECT_EQ(mesh_code->count(), before);
        } else {
            ASSERT_EQ(mesh_code->count(), before + 1);
            EXPECT_EQ(mesh_code->calls().back().a[2], c.code);
        }
    }
}

TEST_F(StrikeTest, ContactRegistersOncePerStrike) {
    put16(A + cb::kPowerAtLink, 100);
    put8(A + 0x32C, 1);  // the latch of the previous strike
    // A contact stage raised before the window is discarded at its start.
    for (uint16_t frame = 8; frame <= 10; frame++) {
        contact_stage(2);
        playing(kStrikeStep, frame);
        run_handler(sym::battle_core::strike_run);
    }
    EXPECT_EQ(rumble->count(), 0u);
    EXPECT_EQ(get8(A + cb::kContactState), 0);
    // The contact on frame 11 registers; the frames after it do not again,
    // whatever the contact stage says (the rules raise it to 3).
    for (uint16_t frame = 11; frame <= 13; frame++) {
        contact_stage(frame == 11 ? 2 : 3);
        playing(kStrikeStep, frame);
        run_handler(sym::battle_core::strike_run);
    }
    ASSERT_EQ(rumble->count(), 1u);
    EXPECT_EQ(rumble->call().a[0], kFighter);
    EXPECT_EQ(rumble->call().a[1], 5u);
    EXPECT_EQ(rumble->call().a[2], 1u);  // trunc(0.25 x 7)
    EXPECT_EQ(get8(B + 0x320), 3);
    EXPECT_EQ(get8(A + cb::kContactActive), 0);
    EXPECT_EQ(getf(A + cb::kActionFactor), 1.0f);
    ASSERT_EQ(knock_back->count(), 1u);
    EXPECT_EQ(knock_back->call().a[2], 15u);
    EXPECT_EQ(sent_to(kOpponent), sym::battle_core::func_80364D2C_131F9FC);
    EXPECT_EQ(get8(A + 0x392), 4);
    EXPECT_EQ(get8(sym::battle_acting_side), 0);
}

TEST_F(StrikeTest, ContactActionsInEachHandlersOrder) {
    const uint32_t reset = clear_mark->vram(), quarter = quadrant->vram(), rumble_at = rumble->vram(),
                   mesh = meshes->vram(), stub_at = stub->vram();
    struct Case {
        uint32_t handler;
        std::vector<uint32_t> order;
        size_t knock_backs;
    };
    const Case cases[] = {
        {sym::battle_core::strike_run, {reset, quarter, rumble_at, stub_at}, 1},
        {sym::battle_core::strike_follow_through, {reset, rumble_at, mesh, stub_at, quarter}, 1},
        {sym::battle_core::combo_follow_through, {reset, rumble_at, mesh, stub_at, quarter}, 1},
        {sym::battle_core::combo_strike_run, {reset, rumble_at, stub_at, quarter}, 0},
        // Its reset and mesh come at the end of every frame.
        {sym::battle_core::combo_quick_hit, {rumble_at, stub_at, quarter, reset, mesh}, 1},
    };
    for (const Case& c : cases) {
        fresh();
        SCOPED_TRACE(testing::Message() << std::hex << c.handler);
        put16(A + cb::kPowerAtLink, 100);
        playing(kStrikeStep, 12);
        put8(kNode + 0x84, 2);
        contact_stage(2);
        run_handler(c.handler);
        EXPECT_EQ(contact_actions(), c.order);
        EXPECT_EQ(knock_back->count(), c.knock_backs);
        EXPECT_EQ(sent_to(kOpponent), sym::battle_core::func_80364D2C_131F9FC);
        EXPECT_EQ(get8(A + 0x32C), 1);
    }
}

TEST_F(StrikeTest, StrikeEndQueuesFollowThroughBlockedRecoilOrWhiff) {
    struct Case {
        uint8_t contact, other_state, guard;
        uint8_t kind;
        uint32_t step;
        bool opponent_reacts;
    };
    const Case cases[] = {
        {2, 0, 0, 1, kFollowStep, true},     // a clean hit
        {2, 13, 1, 4, kBlockedStep, false},  // against a held guard
        {2, 13, 0, 1, kFollowStep, true},    // state 13 without the guard hold
        {1, 0, 0, 2, kWhiffStep, false},     // no contact: the whiff recovery
    };
    for (const Case& c : cases) {
        fresh();
        SCOPED_TRACE(testing::Message() << "contact " << int(c.contact) << " state " << int(c.other_state) << " guard "
                                        << int(c.guard));
        put16(A + cb::kPowerAtLink, 100);
        put8(B + cb::kActionState, c.other_state);
        put8(B + 0x2DB, c.guard);
        playing(kStrikeStep, 16);
        contact_stage(c.contact);
        anim_step->returns(1);
        run_handler(sym::battle_core::strike_run);
        EXPECT_EQ(get8(kNode + 0x84), c.kind);
        EXPECT_EQ(get32(kNode + 0x7C), c.step);
        EXPECT_EQ(get16(kNode + 0x80), 2);
        EXPECT_EQ(sent_to(kFighter), sym::battle_core::strike_follow_through);
        EXPECT_EQ(sent_to(kOpponent) != 0, c.opponent_reacts);
        EXPECT_EQ(blocked->count(), c.guard && c.other_state == 13 ? 1u : 0u);
        if (c.guard) EXPECT_EQ(blocked->call().a[2], 10u);
    }
}

TEST_F(StrikeTest, WeakStrikeConnectingBeforeTheWindowsEndStops) {
    struct Case {
        uint16_t power, frame;
        bool stops;
    };
    const Case cases[] = {{99, 12, true}, {99, 14, false}, {100, 12, false}};
    for (const Case& c : cases) {
        fresh();
        SCOPED_TRACE(testing::Message() << "power " << c.power << " frame " << c.frame);
        put16(A + cb::kPowerAtLink, c.power);
        playing(kStrikeStep, c.frame);
        contact_stage(2);
        run_handler(sym::battle_core::strike_run);
        EXPECT_EQ(sent_to(kFighter) == sym::battle_core::strike_stopped, c.stops);
        EXPECT_EQ(stop_flag->count(), c.stops ? 1u : 0u);
        if (c.stops) EXPECT_EQ(stop_flag->call().a[1], kNode + 0x22);
        // The opponent reacts either way.
        EXPECT_EQ(sent_to(kOpponent), sym::battle_core::func_80364D2C_131F9FC);
    }
}

TEST_F(StrikeTest, StrikeCameraOnTheSecondFrameOfAFullPowerStrike) {
    struct Case {
        uint8_t allowed, side;
        uint32_t random, band;
        uint16_t frame, power, held;
        uint32_t handler;
        bool starts;
    };
    const uint32_t run = sym::battle_core::strike_run, combo = sym::battle_core::combo_strike_run;
    const Case cases[] = {
        {1, 0, 1, 2, 1, 100, 0, run, true},
        {1, 2, 0, 2, 1, 100, 0, run, true},  // side 2: one chance in three
        {1, 2, 1, 2, 1, 100, 0, run, false},
        {1, 1, 1, 0, 1, 100, 0, run, false},  // out of reach
        {0, 0, 1, 2, 1, 100, 0, run, false},  // no strike camera at all
        {1, 0, 1, 2, 2, 100, 0, run, false},  // not the second frame
        {1, 0, 1, 2, 1, 99, 0, run, false},
        {1, 2, 1, 0, 1, 100, 0, combo, true},        // no side, chance or reach test
        {1, 2, 1, 0, 1, 100, 0x8000, combo, false},  // button A held
    };
    for (const Case& c : cases) {
        fresh();
        SCOPED_TRACE(testing::Message() << "allowed " << int(c.allowed) << " side " << int(c.side) << " band " << c.band
                                        << " frame " << c.frame << " power " << c.power << " held " << c.held
                                        << (c.handler == combo ? " combo" : ""));
        put8(sym::game_state + 0x1B, c.allowed);
        put8(kNode + 0x74, c.side);
        put16(kPad + 0x02, c.held);
        random->returns(c.random);
        band->returns(c.band);
        camera->does([this](uint8_t*, MipsContext*) { put32(sym::game_state + 0x1118, kCamera); });
        put16(A + cb::kPowerAtLink, c.power);
        putf(kNode + 0x24, 1.5f);
        playing(kStrikeStep, c.frame);
        run_handler(c.handler);
        ASSERT_EQ(camera->count(), c.starts ? 1u : 0u);
        if (c.starts) {
            EXPECT_EQ(camera->call().a[1], 0x3F800000u);
            EXPECT_EQ(get16(kCamera + 0x5C), 26);  // trunc(14 x 1.5 + 5)
        }
        // The side flag is stored whenever a test of the camera fails before
        // the side, chance and reach tests.
        const bool early_fail = !c.allowed || c.frame != 1 || c.power < 100 || c.held != 0;
        EXPECT_EQ(side_flag->count(), early_fail ? 1u : 0u);
    }
}

TEST_F(StrikeTest, StrikeSpeedAndMirroring) {
    struct Case {
        uint8_t move;
        float first, second, factor;
        uint32_t flags;
        float speed;
        uint32_t mirrored;
    };
    const Case cases[] = {
        {13, 1.25f, 2.0f, 3.0f, 0, 1.25f, 0},
        {14, 1.25f, 2.0f, 3.0f, 0x00600000, 2.0f, 1},
        {14, 1.25f, 0.0f, 3.0f, 0x00400000, 3.0f, 0},
    };
    for (const Case& c : cases) {
        fresh();
        put8(A + cb::kMoveIndex, c.move);
        putf(A + cb::kEffectRate, c.first);
        putf(A + cb::kStartRate, c.second);
        putf(A + cb::kMotionRate, c.factor);
        put32(A + cb::kFlags, c.flags);
        playing(kStrikeStep, 3);
        run_handler(sym::battle_core::strike_run);
        ASSERT_EQ(anim_step->count(), 1u);
        EXPECT_EQ(game::bits_f32(anim_step->call().a[2]), c.speed);
        EXPECT_EQ(anim_step->call().a[3], c.mirrored);
    }
}

TEST_F(StrikeTest, FollowThroughEnd) {
    struct Case {
        uint32_t handler;
        uint8_t kind, flip_mask;
        bool opponent_up;
        uint32_t next;
        uint8_t whiff_mark;
        uint32_t stance_after;
    };
    const uint32_t single = sym::battle_core::strike_follow_through, combo = sym::battle_core::combo_follow_through;
    const uint32_t neutral = sym::battle_core::strike_return_neutral, delay = sym::battle_core::combo_resume_delay;
    const Case cases[] = {
        {single, 1, 0, true, neutral, 0, 2}, {single, 2, 0, true, neutral, 1, 2},
        {single, 4, 4, true, neutral, 0, 3},  // the row flips the stance after a blocked recoil
        {single, 1, 6, true, neutral, 0, 2}, {combo, 1, 1, true, delay, 0, 3},
        {combo, 2, 0, false, neutral, 1, 2},
    };
    for (const Case& c : cases) {
        fresh();
        SCOPED_TRACE(testing::Message() << std::hex << c.handler << std::dec << " kind " << int(c.kind) << " mask "
                                        << int(c.flip_mask) << " up " << c.opponent_up);
        put32(A + cb::kFlags, 0x80400000);  // stance 2
        put8(kRow + 0x02, c.flip_mask);
        put8(kNode + 0x84, c.kind);
        if (!c.opponent_up) put16(B + cb::kHp, 0);
        playing(kFollowStep, 20);
        sequence_step->returns(1);
        run_handler(c.handler);
        EXPECT_EQ(sequence_step->call().a[2], 1u);
        EXPECT_EQ(sent_to(kFighter), c.next);
        EXPECT_EQ(get8(A + 0x394), c.whiff_mark);
        EXPECT_EQ(get32(A + cb::kFlags), 0x80000000u | (c.stance_after << 21));
    }
}

TEST_F(StrikeTest, WhiffAgainstACombinationLetsTheOpponentCounter) {
    for (uint32_t handler : {sym::battle_core::strike_follow_through, sym::battle_core::combo_follow_through}) {
        fresh();
        const bool single = handler == sym::battle_core::strike_follow_through;
        put8(B + cb::kActionState, 9);
        put8(A + cb::kActionState, 2);
        put8(kNode + 0x84, 2);
        putf(A + 0x2F4, 0.5f);
        contact_stage(1);
        playing(kWhiffStep, 2);
        run_handler(handler);
        EXPECT_EQ(swing->count(), 1u);
        EXPECT_EQ(clear_mark->count(), 1u);
        EXPECT_EQ(getf(A + 0x2F4), 0.0f);
        EXPECT_EQ(get8(A + cb::kActionState), single ? 15 : 2);
        EXPECT_EQ(get8(sym::battle_acting_side), single ? 1 : 0);
        // Another frame of the recovery does nothing of that.
        playing(kWhiffStep, 1);
        run_handler(handler);
        EXPECT_EQ(swing->count(), 1u);
    }
}

TEST_F(StrikeTest, CombinationHitEndGoesOnOrFollowsThrough) {
    struct Case {
        uint8_t contact, done, planned;
        int16_t opponent_hp;
        uint32_t next;
    };
    const Case cases[] = {
        {2, 1, 3, 50, sym::battle_core::combo_quick_hit},  // through the dispatch, this frame
        {2, 3, 3, 50, sym::battle_core::strike_follow_through},
        {2, 1, 3, 0, sym::battle_core::strike_follow_through},
        {1, 1, 3, 50, sym::battle_core::combo_quick_hit},
    };
    for (const Case& c : cases) {
        fresh();
        SCOPED_TRACE(testing::Message() << "contact " << int(c.contact) << " " << int(c.done) << "/" << int(c.planned)
                                        << " hp " << c.opponent_hp);
        put8(A + cb::kActionState, 9);
        put8(A + 0x375, c.done);
        put8(A + 0x376, c.planned);
        put16(B + cb::kHp, static_cast<uint16_t>(c.opponent_hp));
        put8(A + 0x32C, 1);
        contact_stage(c.contact);
        playing(kStrikeStep, 20);
        anim_step->returns(1);
        run_handler(sym::battle_core::combo_strike_run);
        EXPECT_EQ(sent_to(kFighter), c.next);
        if (c.contact < 2) {
            EXPECT_EQ(swing->count(), 1u);
            EXPECT_EQ(get8(kNode + 0x84), 2);
            EXPECT_EQ(get32(kNode + 0x7C), kWhiffStep);
            EXPECT_EQ(rumble->count(), 0u);
        } else {
            EXPECT_EQ(rumble->count(), 1u);  // the second rumble of a hit
            EXPECT_EQ(get8(kNode + 0x84), 1);
        }
    }
}

TEST_F(StrikeTest, NextCombinationHitHandler) {
    struct Case {
        uint8_t kind, done, other_state, move;
        uint32_t next;
    };
    const uint32_t follow = sym::battle_core::combo_follow_through, quick = sym::battle_core::combo_quick_hit;
    const Case cases[] = {
        {2, 0, 15, 0, follow}, {2, 0, 0, 0, follow},  {2, 0, 1, 0, follow}, {2, 0, 2, 0, quick},
        {2, 1, 0, 0, quick},   {1, 0, 0, 0, quick},   {1, 2, 2, 6, follow}, {1, 2, 2, 7, follow},
        {1, 2, 2, 32, follow}, {1, 2, 2, 33, follow}, {1, 2, 2, 8, quick},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " done " << int(c.done) << " state "
                                        << int(c.other_state) << " move " << int(c.move));
        put8(kNode + 0x84, c.kind);
        put8(A + 0x375, c.done);
        put8(B + cb::kActionState, c.other_state);
        put8(A + cb::kMoveIndex, c.move);
        call(sym::battle_core::combo_next_dispatch, {kFighter});
        EXPECT_EQ(sent_to(kFighter), c.next);
    }
}

TEST_F(StrikeTest, QuickHitAlwaysPausesBeforeTheNextHit) {
    // A registered contact queues the follow-through from the row looked up then.
    put8(kNode + 0x84, 1);
    contact_stage(2);
    run_handler(sym::battle_core::combo_quick_hit);
    EXPECT_EQ(move_row->count(), 2u);  // the rumble's progress and the queue
    EXPECT_EQ(get32(kNode + 0x7C), kFollowStep);
    EXPECT_EQ(sent_to(kFighter), sym::battle_core::combo_resume_delay);
    EXPECT_EQ(swing->count(), 0u);
    // Already registered: a miss while the whiff recovery is queued.
    put8(kNode + 0x84, 2);
    putf(A + 0x2F4, 0.5f);
    run_handler(sym::battle_core::combo_quick_hit);
    EXPECT_EQ(swing->count(), 1u);
    EXPECT_EQ(rumble->count(), 1u);
    EXPECT_EQ(getf(A + 0x2F4), 0.0f);
    EXPECT_EQ(move_row->count(), 2u);
    EXPECT_EQ(go->count(), 3u);  // the opponent once, the fighter twice
    EXPECT_EQ(get8(A + 0x392), 4);
}

TEST_F(StrikeTest, FollowThroughQueueAndFieldReset) {
    put8(B + cb::kActionState, 13);
    put8(B + 0x2DB, 1);
    call(sym::battle_core::strike_queue_follow_through, {B, kNode, kRow});
    EXPECT_EQ(get8(kNode + 0x84), 4);
    EXPECT_EQ(get32(kNode + 0x7C), kBlockedStep);
    EXPECT_EQ(get16(kNode + 0x80), 2);

    put8(A + cb::kContactActive, 1);
    putf(A + cb::kActionFactor, 1.5f);
    call(sym::battle_core::strike_fields_reset, {kFighter, kList, A});
    EXPECT_EQ(get8(A + cb::kContactActive), 0);
    EXPECT_EQ(getf(A + cb::kActionFactor), 1.0f);
    ASSERT_EQ(clear_mark->count(), 1u);
    EXPECT_EQ(clear_mark->call().a[1], kList);
}

}  // namespace
