// The hit reaction: frame events, the push of light hits by the attacker's
// action state, the quarter turn of side hits, which levels test the walls,
// and the six ends of a reaction; the wall test's contact kinds, body point,
// probe, placement against the wall, turn, sequence choice and feedback; and
// the wall impact's sequence switch, frame events, turn and ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "after_reaction_fixture.h"

namespace {

using namespace after_reaction_test;

inline constexpr uint32_t kKnockedOut = sym::battle::battle_fighter_down_wait;
inline constexpr uint32_t kActionFinish = sym::battle_core::strike_return_neutral;
inline constexpr uint32_t kWallTest = sym::battle_core::func_80365410_13200E0;
inline constexpr uint32_t kPoints = 0x80331000;  // 12 bytes per model point index

class HitReactionTest : public AfterReactionFixture {
protected:
    void SetUp() override {
        AfterReactionFixture::SetUp();
        frame_event = &fake(sym::battle_core::animation_frame_event);
        hit_sound = &fake(sym::battle_core::fighter_hit_sound_and_rumble);
        push = &fake(sym::battle_core::battle_core_react_hold_step);
        rotate = &fake(sym::battle::battle_actor_rotate_boxes);
        rumble_stop = &fake(sym::battle::battle_actor_rumble_stop);
        hold1 = &fake(sym::battle_core::fighter_start_hold_1);
        hold4 = &fake(sym::battle_core::fighter_start_hold_4);
        start_down = &fake(sym::battle_core::fighter_start_down);
        sound = &fake(sym::battle::battle_actor_sound_at);
        rumble = &fake(sym::battle::battle_actor_rumble_pulse);
        floor = &fake(sym::common::ground_flag_b_get);
        burst = &fake(sym::common::directed_burst_spawn).records_stack(3);
        atan = &fake(sym::angle_atan2).returns(0x0345);
        probe = &fake(sym::collision_probe_excl1).records_stack(2);
        points = &fake(sym::model_get_point_position).does([](uint8_t* rdram, MipsContext* c) {
            const game::Guest g(rdram, c);
            for (uint32_t i = 0; i < 3; i++) g.w32(g.a0() + 4 * i, g.u32(kPoints + 12 * g.a3() + 4 * i));
        });
        putd(sym::battle_core::wall_probe_scale_x, 2.0);
        putd(sym::battle_core::wall_probe_scale_z, 3.0);
        putd(sym::battle_core::wall_vector_min_length, 0.01);
        putd(sym::battle_core::wall_offset_scale_side, 0.5);
        putd(sym::battle_core::wall_offset_scale_back, 0.25);
    }
    void set_point(uint32_t index, float x, float y, float z) {
        putf(kPoints + 12 * index, x);
        putf(kPoints + 12 * index + 4, y);
        putf(kPoints + 12 * index + 8, z);
    }
    void attacker(uint8_t state, uint8_t move = 0) {
        put8(B + cb::kActionState, state);
        put8(B + cb::kMoveIndex, move);
    }

    testkit::Fake *frame_event, *hit_sound, *push, *rotate, *rumble_stop, *hold1, *hold4, *start_down, *sound, *rumble,
        *floor, *burst, *atan, *probe, *points;
};

TEST_F(HitReactionTest, FrameEventsPlayTheHitSoundAndTheHandlerMarksTheFighter) {
    put8(A + 0x392, 4);
    run_handler(sym::battle_core::fighter_hit_reaction_handler);
    ASSERT_EQ(frame_event->count(), 1u);
    EXPECT_EQ(frame_event->call().a[0], kModel + 0x1C);
    EXPECT_EQ(hit_sound->count(), 0u);
    EXPECT_EQ(prepare->count(), 1u);
    EXPECT_EQ(get32(A + cb::kFlags), 0x01000000u);
    EXPECT_EQ(get8(A + 0x392), 0);
    ASSERT_EQ(sequence->count(), 1u);
    EXPECT_EQ(sequence->call().a[2], 0u);

    frame_event->returns(3);
    run_handler(sym::battle_core::fighter_hit_reaction_handler);
    ASSERT_EQ(hit_sound->count(), 1u);
    EXPECT_EQ(hit_sound->call().a[0], kFighter);
    EXPECT_EQ(hit_sound->call().a[1], kList);
    EXPECT_EQ(hit_sound->call().a[2], 3u);

    // Frozen: nothing at all.
    fresh();
    put8(kPhase, 15);
    run_handler(sym::battle_core::fighter_hit_reaction_handler);
    EXPECT_EQ(frame_event->count() + prepare->count() + sequence->count(), 0u);
}

TEST_F(HitReactionTest, LightHitsArePushedAndHeavyOnesTestTheWalls) {
    auto& wall = fake(kWallTest);
    const struct {
        uint8_t state, move, level;
        bool pushed, wall_tested;
    } cases[] = {
        {12, 0, 1, true, false},  {0, 0, 2, true, false},  {1, 0, 2, true, false},  {19, 4, 1, true, false},
        {19, 5, 1, false, false}, {9, 0, 1, false, false}, {12, 0, 6, true, false}, {12, 0, 3, false, true},
        {0, 0, 4, false, true},   {0, 0, 5, false, true},  {13, 0, 3, false, true},
    };
    for (const auto& c : cases) {
        const size_t pushes = push->count(), tests = wall.count();
        attacker(c.state, c.move);
        put8(A + cb::kHitLevel, c.level);
        run_handler(sym::battle_core::fighter_hit_reaction_handler);
        EXPECT_EQ(push->count() - pushes, c.pushed ? 1u : 0u) << int(c.state) << " " << int(c.level);
        EXPECT_EQ(wall.count() - tests, c.wall_tested ? 1u : 0u) << int(c.state) << " " << int(c.level);
    }
    EXPECT_EQ(push->call().a[0], kFighter);
    EXPECT_EQ(push->call().a[1], kList);

    // A wall contact ends the frame at once; none clears the contact byte.
    for (uint32_t contact : {0u, 2u}) {
        wall.returns(contact);
        put8(A + cb::kHitLevel, 4);
        put8(A + 0x392, 7);
        run_handler(sym::battle_core::fighter_hit_reaction_handler);
        EXPECT_EQ(get8(A + 0x392), contact ? 7u : 0u);
    }
}

TEST_F(HitReactionTest, SideHitsTurnAQuarterOnlyWhileTheSequenceStarts) {
    const struct {
        uint8_t direction, zone;
        bool mirrored_stance;
        uint16_t seq_state;
        int32_t turn;  // 0: none
    } cases[] = {
        {1, 3, false, 2, 0x800}, {3, 3, false, 2, 0x800}, {1, 0, false, 2, -0x800}, {3, 3, true, 2, -0x800},
        {1, 1, true, 2, 0x800},  {1, 3, false, 0, 0},     {0, 3, false, 2, 0},      {2, 3, false, 2, 0},
    };
    for (const auto& c : cases) {
        fresh();
        put8(A + cb::kHitDirection, c.direction);
        put8(A + cb::kHitZone, c.zone);
        if (c.mirrored_stance) put32(A + cb::kFlags, 3u << kStanceShift);
        put16(kModel + 0x80, c.seq_state);
        put16(kRoot + 0x12, 0x1C00);
        run_handler(sym::battle_core::fighter_hit_reaction_handler);
        if (c.turn == 0) {
            EXPECT_EQ(rotate->count(), 0u);
            EXPECT_EQ(get16(kRoot + 0x12), 0x1C00u);
            continue;
        }
        EXPECT_EQ(get16(kRoot + 0x12), static_cast<uint32_t>(0x1C00 + c.turn) & 0x1FFF) << int(c.direction);
        ASSERT_EQ(rotate->count(), 1u);
        EXPECT_EQ(rotate->call().a[0], kFighter);
        EXPECT_EQ(static_cast<int32_t>(rotate->call().a[1]), c.turn);
    }
}

TEST_F(HitReactionTest, TheEndedReactionChoosesTheNextStateFromTurnedStateDownBitsAndHolds) {
    enum Next { kDownStart, kHold1, kHold4, kFinish, kStartDown, kOut };
    const struct {
        uint32_t turned_state, down_bits;
        int16_t hp;
        uint32_t hold_mode, hold_byte;
        Next next;
    } cases[] = {
        {0, 1, 100, 0, 0, kDownStart},
        {0, 0, 100, 1, 0, kHold1},
        {0, 0, 100, 4, 0, kHold4},
        {0, 0, 100, 0, 2, kHold4},
        {0, 0, 100, 0, 0, kFinish},
        {0, 0, 100, 2, 0, kFinish},
        {1, 0, 100, 0, 0, kStartDown},
        {3, 0, 100, 1, 0, kStartDown},
        {2, 2, 100, 0, 0, kOut},
        // gauge out during the reaction: down, never a hold
        {0, 0, 0, 1, 0, kDownStart},
        {0, 0, -5, 4, 1, kDownStart},
        {1, 0, 0, 1, 0, kOut},
    };
    for (const auto& c : cases) {
        fresh();
        sequence->returns(1);
        turned(c.turned_state);
        down(c.down_bits);
        put16(A + cb::kHp, static_cast<uint16_t>(c.hp));
        hold(c.hold_mode);
        put8(A + 0x396, c.hold_byte);
        put8(A + 0x392, 4);
        run_handler(sym::battle_core::fighter_hit_reaction_handler);
        EXPECT_EQ(down_start->count(), c.next == kDownStart ? 1u : 0u);
        EXPECT_EQ(hold1->count(), c.next == kHold1 ? 1u : 0u);
        EXPECT_EQ(hold4->count(), c.next == kHold4 ? 1u : 0u);
        EXPECT_EQ(start_down->count(), c.next == kStartDown ? 1u : 0u);
        EXPECT_EQ(sent_to(), c.next == kFinish ? kActionFinish : c.next == kOut ? kKnockedOut : 0u);
        for (auto* called : {down_start, hold1, hold4, start_down})
            if (called->count() != 0) {
                EXPECT_EQ(called->call().a[0], kFighter);
                EXPECT_EQ(called->call().a[1], kList);
            }
        if (c.hp < 1 && c.down_bits == 0) EXPECT_EQ((get32(A + cb::kFlags) >> 29) & 3, 1u);
        EXPECT_EQ(get8(A + 0x392), 0);
    }

    // The rumble stops unless an item or a technique struck.
    for (uint8_t state : {0, 12, 19, 3}) {
        fresh();
        sequence->returns(1);
        attacker(state);
        run_handler(sym::battle_core::fighter_hit_reaction_handler);
        EXPECT_EQ(rumble_stop->count(), state == 12 || state == 19 ? 0u : 1u);
    }
}

TEST_F(HitReactionTest, WallTestAppliesOnlyToWallAnimationsOutsideTheSequenceStart) {
    const struct {
        uint32_t offset;
        uint32_t kind;
    } cases[] = {{0, 1},  {1, 2},  {7, 2},  {8, 1},  {9, 0},  {16, 0}, {17, 1}, {18, 2},
                 {24, 2}, {25, 0}, {32, 0}, {33, 2}, {34, 1}, {36, 1}, {37, 0}, {0xFFFFFFFF, 0}};
    for (const auto& c : cases) {
        fresh();
        put32(kModel + 0x1C, 0x01900045 + c.offset);
        probe->returns(1);
        args({kFighter, kList});
        run_at(kWallTest);
        EXPECT_EQ(static_cast<uint32_t>(ctx()->r2), c.kind) << c.offset;
        EXPECT_EQ(probe->count(), c.kind ? 1u : 0u) << c.offset;
        EXPECT_EQ(get32(A + cb::kFlags) & 0x01000000u, 0x01000000u);
    }
    fresh();
    put32(kModel + 0x1C, 0x01900045);
    put16(kModel + 0x80, 2);
    probe->returns(1);
    args({kFighter, kList});
    run_at(kWallTest);
    EXPECT_EQ(ctx()->r2, 0);
    EXPECT_EQ(probe->count(), 0u);
}

TEST_F(HitReactionTest, WallTestProbesPastTheBodyPointAndKeepsItAsThePushVectorWithoutContact) {
    putf(kModel + 0xA4, 1.0f);
    putf(kModel + 0xAC, 2.0f);
    putf(kRoot + 0x04, 10.0f);
    putf(kRoot + 0x0C, 20.0f);
    set_point(28, 2.0f, 5.0f, 2.0f);
    set_point(29, 4.0f, 7.0f, 4.0f);
    set_point(30, 1.0f, 9.0f, 6.0f);  // midpoint of 30 and 31: (1, 10, 5): 3 from the reference
    set_point(31, 1.0f, 11.0f, 4.0f);
    const struct {
        uint8_t zone;
        float px, pz;  // point 32 on the ground plane
        float bx, by, bz;
    } cases[] = {
        {2, 0, 0, 3.0f, 6.0f, 3.0f},         // the low pair's midpoint
        {0, 1.0f, 4.0f, 1.0f, 10.0f, 5.0f},  // the midpoint is farther
        {1, 4.0f, 2.0f, 4.0f, 12.0f, 2.0f},  // equally far: point 32
        {0, 1.0f, 7.0f, 1.0f, 12.0f, 7.0f},  // point 32 is farther
    };
    for (const auto& c : cases) {
        put32(kModel + 0x1C, 0x01900046);
        put8(A + cb::kHitZone, c.zone);
        set_point(32, c.px, 12.0f, c.pz);
        const size_t n = probe->count();
        args({kFighter, kList});
        run_at(kWallTest);
        EXPECT_EQ(ctx()->r2, 0);
        ASSERT_EQ(probe->count(), n + 1);
        const auto& call = probe->call(n);
        EXPECT_EQ(call.f12, 1.0f);
        EXPECT_EQ(call.f14, c.by);
        EXPECT_EQ(call.a[2], f32_bits(2.0f));
        EXPECT_EQ(bits_f32(call.a[3]), 10.0f + (c.bx - 1.0f) * 2.0f);
        EXPECT_EQ(bits_f32(call.stack[0]), c.by);
        EXPECT_EQ(bits_f32(call.stack[1]), 20.0f + (c.bz - 2.0f) * 3.0f);
        EXPECT_EQ(getf(A + cb::kPushVector), c.bx);
        EXPECT_EQ(getf(A + cb::kPushVector + 4), c.by);
        EXPECT_EQ(getf(A + cb::kPushVector + 8), c.bz);
        EXPECT_EQ(sent_to(), 0u);
    }
    for (const auto& c : points->calls()) {
        EXPECT_EQ(c.a[1], kList);
        EXPECT_EQ(c.a[2], kModel);
    }
}

TEST_F(HitReactionTest, WallContactPlacesTurnsAndStartsTheWallImpact) {
    const uint32_t contact = sym::game_state + 0x380, surface = sym::game_state + 0x35C;
    const struct {
        uint32_t offset;  // animation past 0x01900045
        uint8_t zone;
        float vx, vz;
        float x, z;  // expected position
    } cases[] = {
        {1, 2, 3.0f, 4.0f, 5.0f - 1.0f * 2.0f, 6.0f - 1.0f * 3.0f},                  // low zone: back off the probe
        {1, 0, 3.0f, 4.0f, 5.0f + 0.6f * 8.0f * 0.5f, 6.0f + 0.8f * 8.0f * 0.5f},    // side: 0x6C
        {0, 0, 3.0f, 4.0f, 5.0f + 0.6f * 4.0f * 0.25f, 6.0f + 0.8f * 4.0f * 0.25f},  // back: 0x70
        {0, 1, 0.001f, 0.002f, 5.0f + 0.001f * 4.0f * 0.25f, 6.0f + 0.002f * 4.0f * 0.25f},  // short: length 1
    };
    for (const auto& c : cases) {
        fresh();
        putf(kModel + 0x6C, 8.0f);
        putf(kModel + 0x70, 4.0f);
        set_point(28, 1.0f, 2.0f, 1.0f);  // the low zone's body point lies at (1, 1) from the reference
        set_point(29, 1.0f, 2.0f, 1.0f);
        probe->returns(1);
        put32(kModel + 0x1C, 0x01900045 + c.offset);
        put8(A + cb::kHitZone, c.zone);
        putf(contact, 5.0f);
        putf(contact + 4, 7.0f);
        putf(contact + 8, 6.0f);
        putf(surface, c.vx);
        putf(surface + 4, 0.5f);
        putf(surface + 8, c.vz);
        put16(kModel + 0x82, 10);
        args({kFighter, kList});
        run_at(kWallTest);
        const uint32_t kind = c.offset == 1 ? 2u : 1u;
        EXPECT_EQ(static_cast<uint32_t>(ctx()->r2), kind);
        EXPECT_NEAR(getf(kRoot + 0x04), c.x, 1e-5) << c.offset << int(c.zone);
        EXPECT_NEAR(getf(kRoot + 0x0C), c.z, 1e-5) << c.offset << int(c.zone);
        EXPECT_EQ(get8(A + 0x2FA), 2u);
        ASSERT_EQ(atan->count(), 1u);
        EXPECT_EQ(atan->call().f12, c.vx);
        EXPECT_EQ(atan->call().f14, c.vz);
        EXPECT_EQ(get16(kRoot + 0x12), kind == 2 ? 0x1345u : 0x0345u);
        ASSERT_EQ(burst->count(), 1u);
        EXPECT_EQ(burst->call().a[0], kFighter);
        EXPECT_EQ(bits_f32(burst->call().a[1]), 5.0f);
        EXPECT_EQ(bits_f32(burst->call().a[2]), 7.0f);
        EXPECT_EQ(bits_f32(burst->call().a[3]), 6.0f);
        EXPECT_EQ(bits_f32(burst->call().stack[0]), c.vx);
        EXPECT_EQ(bits_f32(burst->call().stack[1]), 0.5f);
        EXPECT_EQ(bits_f32(burst->call().stack[2]), c.vz);
        EXPECT_EQ(get16(kModel + 0x80), 2u);
        EXPECT_EQ(get16(kModel + 0x82), 0u);
        ASSERT_EQ(sound->count(), 1u);
        EXPECT_EQ(sound->call().a[1], 783u);
        EXPECT_EQ(sound->call().a[2], f32_bits(1.2f));
        ASSERT_EQ(rumble->count(), 1u);
        EXPECT_EQ(rumble->call().a[1], 10u);
        EXPECT_EQ(rumble->call().a[2], 4u);
        EXPECT_EQ(sequence->count(), 1u);
        EXPECT_EQ(sent_to(), sym::battle_core::fighter_wall_impact_handler);
        if (kind == 2) {
            EXPECT_EQ(get32(kModel + 0x7C), sym::battle_core::wall_sequence_side);
            EXPECT_EQ(turned_of(), 2u);
        }
    }
}

TEST_F(HitReactionTest, BackWallContactEndsTheActionOnlyForAFreeFighterWithGaugeLeft) {
    const struct {
        int16_t lying, hp;
        uint32_t hold_mode, down_bits;
        bool ends;
    } cases[] = {
        {0, 100, 0, 0, true}, {3, 100, 0, 0, false}, {0, 100, 4, 0, false}, {0, 0, 0, 0, false}, {0, 100, 0, 1, false},
    };
    for (const auto& c : cases) {
        fresh();
        probe->returns(1);
        put32(kModel + 0x1C, 0x01900045);
        put16(A + 0x312, static_cast<uint16_t>(c.lying));
        put16(A + cb::kHp, static_cast<uint16_t>(c.hp));
        hold(c.hold_mode);
        down(c.down_bits);
        turned(3);
        args({kFighter, kList});
        run_at(kWallTest);
        EXPECT_EQ(get32(kModel + 0x7C),
                  c.ends ? sym::battle_core::wall_sequence_action_end : sym::battle_core::wall_sequence_turned);
        EXPECT_EQ(turned_of(), c.ends ? 0u : 1u);
    }
}

TEST_F(HitReactionTest, WallImpactKeepsTheEndingSequenceOnlyForAFighterWithGaugeAndNoHold) {
    const struct {
        int16_t hp;
        uint32_t hold_mode;
        bool kept;
    } cases[] = {{100, 0, true}, {100, 2, true}, {0, 0, false}, {100, 1, false}, {100, 4, false}};
    for (const auto& c : cases) {
        fresh();
        put32(kModel + 0x7C, sym::battle_core::wall_sequence_action_end);
        put16(A + cb::kHp, static_cast<uint16_t>(c.hp));
        hold(c.hold_mode);
        run_handler(sym::battle_core::fighter_wall_impact_handler);
        EXPECT_EQ(get32(kModel + 0x7C),
                  c.kept ? sym::battle_core::wall_sequence_action_end : sym::battle_core::wall_sequence_turned);
        EXPECT_EQ(turned_of(), c.kept ? 0u : 1u);
        EXPECT_EQ(get32(A + cb::kFlags) & 0x01000000u, 0x01000000u);
        EXPECT_EQ(get8(A + 0x392), 1u);
    }
}

TEST_F(HitReactionTest, WallImpactFrameEventsTurnAndEnds) {
    const struct {
        uint32_t animation;
        uint16_t frame;
        uint32_t floor_kind;
        int sound;  // -1 none
        bool impact;
    } events[] = {
        {0x0190006B, 9, 1, 781, false}, {0x0190006C, 9, 0, 780, false}, {0x0190006B, 8, 1, -1, false},
        {0x0190006E, 7, 0, -1, true},   {0x0190006E, 21, 0, -1, true},  {0x0190006E, 9, 0, -1, false},
        {0x0190006C, 30, 0, -1, true},  {0x0190006B, 30, 0, -1, false},
    };
    for (const auto& c : events) {
        fresh();
        put32(kModel + 0x1C, c.animation);
        put16(kModel + 0x20, c.frame);
        floor->returns(c.floor_kind);
        run_handler(sym::battle_core::fighter_wall_impact_handler);
        ASSERT_EQ(sound->count(), c.sound < 0 ? 0u : 1u) << std::hex << c.animation << " " << c.frame;
        if (c.sound >= 0) {
            EXPECT_EQ(sound->call().a[1], static_cast<uint32_t>(c.sound));
            EXPECT_EQ(sound->call().a[2], f32_bits(1.0f));
        }
        ASSERT_EQ(hit_sound->count(), c.impact ? 1u : 0u) << std::hex << c.animation << " " << c.frame;
        if (c.impact) EXPECT_EQ(hit_sound->call().a[2], 0u);
    }
    // Frames scale with the model's speed, truncated.
    fresh();
    putf(kModel + 0x24, 1.5f);
    put32(kModel + 0x1C, 0x0190006E);
    put16(kModel + 0x20, 10);  // 7 x 1.5 = 10.5
    run_handler(sym::battle_core::fighter_wall_impact_handler);
    EXPECT_EQ(hit_sound->count(), 1u);

    // The side-turn sequence turns three quarters (one when mirrored), unwrapped.
    for (bool mirrored_stance : {false, true}) {
        fresh();
        put32(kModel + 0x7C, sym::battle_core::reaction_sequence_side_turn);
        put16(kModel + 0x80, 2);
        put16(kRoot + 0x12, 0x1000);
        if (mirrored_stance) put32(A + cb::kFlags, 3u << kStanceShift);
        run_handler(sym::battle_core::fighter_wall_impact_handler);
        const uint32_t turn = mirrored_stance ? 0x800 : 0x1800;
        EXPECT_EQ(get16(kRoot + 0x12), 0x1000u + turn);
        ASSERT_EQ(rotate->count(), 1u);
        EXPECT_EQ(rotate->call().a[1], turn);
    }
    fresh();
    put32(kModel + 0x7C, sym::battle_core::reaction_sequence_side_turn);
    run_handler(sym::battle_core::fighter_wall_impact_handler);
    EXPECT_EQ(rotate->count(), 0u);

    // The ends.
    enum Next { kNone, kOutState, kFinish, kDown };
    const struct {
        bool ended;
        int16_t hp;
        uint32_t down_bits, turned_state;
        Next next;
    } ends[] = {
        {false, 100, 0, 1, kNone},  {true, 100, 1, 0, kOutState}, {true, 0, 0, 0, kOutState},
        {true, 100, 0, 0, kFinish}, {true, 100, 0, 2, kDown},
    };
    for (const auto& c : ends) {
        fresh();
        sequence->returns(c.ended ? 1 : 0);
        put16(A + cb::kHp, static_cast<uint16_t>(c.hp));
        down(c.down_bits);
        turned(c.turned_state);
        run_handler(sym::battle_core::fighter_wall_impact_handler);
        EXPECT_EQ(rumble_stop->count(), c.ended ? 1u : 0u);
        EXPECT_EQ(sent_to(), c.next == kOutState ? kKnockedOut : c.next == kFinish ? kActionFinish : 0u);
        EXPECT_EQ(start_down->count(), c.next == kDown ? 1u : 0u);
        EXPECT_EQ(get8(A + 0x392), 1u);
    }
    fresh();
    put8(kPhase, 15);
    run_handler(sym::battle_core::fighter_wall_impact_handler);
    EXPECT_EQ(sequence->count(), 0u);
    EXPECT_EQ(get32(A + cb::kFlags), 0x01000000u);
}

}  // namespace
