// Hit reception: the attacker's connect state (its wait, the combination's
// next blow, the struck hand-over and the way on), the struck fighter's frame
// (zone, hit effect, struck sound, reaction start) and the reaction start
// (levels, directions, zones, the turning and special reactions, rumbles,
// turned state, special-action bits and the contact point).
#include <gtest/gtest.h>

#include <vector>

#include "struck_fixture.h"

namespace {

using namespace struck_test;

constexpr uint32_t kTurnedMask = 0x00180000u, kDownMask = 0x60000000u, kHoldShift = 25;
constexpr uint32_t kBit24 = 0x01000000u, kBit23 = 0x00800000u, kStepBits = 0x0000E000u;
constexpr uint32_t kMirrored = 3u << 21;
constexpr uint32_t turned_of(uint32_t flags) { return (flags & kTurnedMask) >> 19; }
// A sequence word of the reaction tables: zone, row and direction readable.
constexpr uint32_t table_word(uint32_t zone, uint32_t row, uint32_t dir) {
    return 0x0A000000 | zone << 8 | row << 4 | dir;
}

class ConnectTest : public StruckFixture {
protected:
    void SetUp() override {
        StruckFixture::SetUp();
        advance = &fake(sym::chain_advance);
        costs = &fake(sym::battle::battle_set_pending_costs);
        next = &fake(sym::battle_core::fighter_attack_end);
        reset = &fake(sym::battle_core::strike_fields_reset);
        meshes = &fake(sym::fighter_part_meshes_set);
        swing = &fake(sym::battle_core::fighter_swing_sound);
        put32(A + cb::kFlags, kBit24 | kBit23);
    }
    void run_connect() {
        args({kFighterA, kList});
        run_at(sym::battle_core::func_80364174_131EE44);
    }
    testkit::Fake *advance, *costs, *next, *reset, *meshes, *swing;
};

TEST_F(ConnectTest, WaitsForBit24WithTheModeBitsClear) {
    for (const uint32_t flags : {0u, kBit24 | (1u << 16), kBit24 | (5u << 16), kBit23}) {
        put32(A + cb::kFlags, flags);
        run_connect();
    }
    EXPECT_TRUE(call_log().empty());
}

TEST_F(ConnectTest, UnfinishedCombinationStartsItsNextBlow) {
    put8(A + cb::kComboPosition, 1);
    put8(A + cb::kComboLength, 3);
    run_connect();
    const std::vector<uint32_t> expected = {sym::chain_advance, sym::battle::battle_set_pending_costs,
                                            sym::battle_core::fighter_attack_end};
    EXPECT_EQ(call_log(), expected);
    EXPECT_EQ(advance->call().a[0], A);
    EXPECT_EQ(costs->call().a[0], A);
    EXPECT_EQ(next->call().a[0], kFighterA);
    EXPECT_EQ(next->call().a[1], kList);
    EXPECT_EQ(get32(A + cb::kFlags), kBit24);
}

TEST_F(ConnectTest, StrikeEndsOrOpponentIsStruckThenRecoveryOrActionEnd) {
    struct Case {
        uint8_t seq_result, opp_state, opp_hold;
        uint16_t seq_state;
        bool struck;
        uint32_t self;
        size_t resets;
    };
    const uint32_t recover = sym::battle_core::strike_follow_through, finish = sym::battle_core::strike_return_neutral;
    const Case cases[] = {
        {0, 0, 0, 0, true, finish, 0},   {0, 13, 0, 0, true, finish, 0}, {0, 13, 1, 0, false, finish, 0},
        {0, 12, 1, 2, true, recover, 1}, {2, 0, 0, 0, false, finish, 1}, {2, 0, 0, 2, false, recover, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.seq_result) << " " << int(c.opp_state) << " " << int(c.opp_hold) << " "
                                        << c.seq_state);
        TearDown();
        SetUp();
        put8(kModelA + 0x84, c.seq_result);
        put16(kModelA + 0x80, c.seq_state);
        put8(B + cb::kActionState, c.opp_state);
        put8(B + cb::kExchangeMark, c.opp_hold);
        putf(A + cb::kGrabWindow, 2.5f);
        run_connect();
        EXPECT_EQ(sent_to(kFighterB), c.struck ? sym::battle_core::func_80364D2C_131F9FC : 0u);
        EXPECT_EQ(sent_to(kFighterA), c.self);
        EXPECT_EQ(reset->count(), c.resets);
        for (const auto& r : reset->calls()) EXPECT_EQ(r.a[2], A);
        EXPECT_EQ(swing->count(), c.seq_result == 2 ? 1u : 0u);
        EXPECT_EQ(meshes->count(), c.seq_result == 2 ? 1u : 0u);
        EXPECT_EQ(get32(A + cb::kGrabWindow), c.seq_result == 2 ? 0u : dirura::f32_bits(2.5f));
        EXPECT_EQ(advance->count(), 0u);
    }
}

class StruckTest : public StruckFixture {
protected:
    void SetUp() override {
        StruckFixture::SetUp();
        zone = &fake(sym::battle_core::fighter_opponent_strike_zone).returns(1);
        point = &fake(sym::battle_core::fighter_strike_point).does([this](uint8_t*, MipsContext* c) {
            const uint32_t out = static_cast<uint32_t>(c->r4);
            putf(out, 1.5f);
            putf(out + 4, 2.5f);
            putf(out + 8, 3.5f);
        });
        effect = &fake(sym::battle_core::hit_effect_spawn).records_stack(1);
        sound = &fake(sym::sound_play);
        react = &fake(sym::battle_core::fighter_hit_reaction_start);
        for (uint32_t i = 0; i < 9; i++) put16(sym::battle_core::struck_sound_table + 2 * i, 900 + i);
        put8(A + cb::kHitLevel, 2);
        put8(A + cb::kHitDirection, 3);
    }
    void run_struck() {
        args({kFighterA, kList});
        run_at(sym::battle_core::func_80364D2C_131F9FC);
    }
    testkit::Fake *zone, *point, *effect, *sound, *react;
};

TEST_F(StruckTest, WaitsWhileTheHitLevelIsZero) {
    put8(A + cb::kHitLevel, 0);
    run_struck();
    EXPECT_TRUE(call_log().empty());
}

TEST_F(StruckTest, MeasuresSpawnsSoundsAndStartsTheReaction) {
    run_struck();
    const std::vector<uint32_t> expected = {sym::battle_core::fighter_opponent_strike_zone,
                                            sym::process_list_objects,
                                            sym::battle_core::fighter_strike_point,
                                            sym::process_list_objects,
                                            sym::battle_core::hit_effect_spawn,
                                            sym::sound_play,
                                            sym::battle_core::fighter_hit_reaction_start};
    EXPECT_EQ(call_log(), expected);
    EXPECT_EQ(lists->call(0).a[0], kFighterB);
    EXPECT_EQ(lists->call(1).a[0], kFighterA);
    EXPECT_EQ(point->call().a[1], kFighterB);
    EXPECT_EQ(point->call().a[2], sym::process_object_list);
    const auto& e = effect->call();
    EXPECT_EQ(e.a[0], kFighterA);
    EXPECT_EQ(farg(e, 1), 1.5f);
    EXPECT_EQ(farg(e, 2), 2.5f);
    EXPECT_EQ(farg(e, 3), 3.5f);
    EXPECT_EQ(e.stack.at(0) & 0xFF, 2u);
    const auto& r = react->call();
    EXPECT_EQ(r.a[0], kFighterA);
    EXPECT_EQ(r.a[1], kList);
    EXPECT_EQ(r.a[2] & 0xFF, 3u);
    EXPECT_EQ(r.a[3] & 0xFF, 1u);
}

TEST_F(StruckTest, FinishedCombinationHitsAtLevel4) {
    struct Case {
        uint8_t state, position, length, level;
    };
    for (const Case c : {Case{9, 3, 3, 4}, Case{10, 4, 3, 4}, Case{9, 1, 3, 1}, Case{8, 3, 3, 1}}) {
        put8(A + cb::kHitLevel, 1);
        put8(B + cb::kActionState, c.state);
        put8(B + cb::kComboPosition, c.position);
        put8(B + cb::kComboLength, c.length);
        run_struck();
        EXPECT_EQ(get8(A + cb::kHitLevel), c.level);
        EXPECT_EQ(effect->calls().back().stack.at(0) & 0xFF, c.level);
    }
}

TEST_F(StruckTest, StruckSoundByKindsMoveAndLevel) {
    struct Case {
        uint16_t attacker_kind, own_kind;
        uint8_t move, level;
        uint32_t sound;
    };
    const Case cases[] = {
        {1, 1, 13, 1, 900},   {1, 1, 13, 2, 901},  {1, 1, 13, 3, 902},     {1, 1, 13, 4, 902},
        {1, 1, 13, 5, 902},   {1, 1, 13, 6, 900},  {1, 1, 14, 2, 904},     {1, 245, 2, 3, 908},
        {1, 246, 40, 6, 906}, {244, 1, 2, 2, 553}, {246, 245, 40, 3, 553},
    };
    for (const Case& c : cases) {
        put16(kFighterB + 0x36, c.attacker_kind);
        put16(kFighterA + 0x36, c.own_kind);
        put8(B + cb::kMoveIndex, c.move);
        put8(A + cb::kHitLevel, c.level);
        run_struck();
        EXPECT_EQ(sound->calls().back().a[0] & 0xFFFF, c.sound)
            << c.attacker_kind << " " << c.own_kind << " " << int(c.move) << " " << int(c.level);
    }
    // A level-6 hit hands its level to the hit effect, which makes no effect of it.
    EXPECT_EQ(effect->call(5).stack.at(0) & 0xFF, 6u);
}

class ReactionTest : public StruckFixture {
protected:
    void SetUp() override {
        StruckFixture::SetUp();
        reset = &fake(sym::model_blend_reset);
        clear1 = &fake(sym::model_flags_clear_0001);
        k285 = &fake(sym::battle_core::fighter285_start_hit_reaction);
        drop = &fake(sym::battle_core::fighter_grab_drop_start);
        side = &fake(sym::battle::battle_side_flag_store);
        prepare = &fake(sym::battle_core::fighter_parts_clear_mark);
        meshes = &fake(sym::fighter_part_meshes_set);
        vec3 = &fake(sym::kind_set_part_vec3);
        rumble = &fake(sym::battle::battle_actor_rumble_pulse);
        detach = &fake(sym::battle_core::fighter87_detach_part);
        contact = &fake(sym::model_get_point_position);
        variant = &fake(sym::kind_set_part19_fixed_with_sound);
        for (uint32_t zone = 0; zone < 3; zone++)
            for (uint32_t row = 0; row < 4; row++)
                for (uint32_t dir = 0; dir < 4; dir++)
                    put32(sym::battle_core::reaction_sequence_tables + 0x40 * zone + 4 * (row * 4 + dir),
                          table_word(zone, row, dir));
        put8(A + cb::kHitLevel, 1);
    }
    void start(uint32_t direction, uint32_t zone) {
        args({kFighterA, kList, 0xFF00 | direction, 0xFF00 | zone});
        run_at(sym::battle_core::fighter_hit_reaction_start);
    }
    uint32_t flags() const { return get32(A + cb::kFlags); }
    uint32_t sequence() const { return get32(kModelA + 0x7C); }

    testkit::Fake *reset, *clear1, *k285, *drop, *side, *prepare, *meshes, *vec3, *rumble, *detach, *contact, *variant;
};

TEST_F(ReactionTest, FrozenPhaseOrNoLevelStartsNothing) {
    put8(sym::battle_phase, 15);
    put8(kModelA + 0x9C, 2);
    start(0, 0);
    EXPECT_TRUE(call_log().empty());
    EXPECT_EQ(get8(kModelA + 0x9C), 2u);

    put8(sym::battle_phase, 0);
    put8(A + cb::kHitLevel, 0);
    start(0, 0);
    EXPECT_TRUE(call_log().empty());
    EXPECT_EQ(get8(kModelA + 0x9C), 3u);
}

TEST_F(ReactionTest, LevelDirectionAndZonePickTheSequenceTurnRumbleAndVariant) {
    struct Case {
        const char* name;
        uint8_t level;
        uint32_t dir, zone;
        uint32_t hold = 0;
        uint8_t attacker_move = 0, attacker_state = 0, position = 0, length = 0;
        int16_t hp = 100;
        bool mirrored = false;
        // Expected.
        uint8_t stored_level;
        uint32_t row, table_dir, turned, rumble_a, rumble_b;
        bool down = false;
    };
    const Case cases[] = {
        {.name = "light front",
         .level = 1,
         .dir = 0,
         .zone = 0,
         .stored_level = 1,
         .row = 0,
         .table_dir = 0,
         .turned = 0,
         .rumble_a = 0,
         .rumble_b = 1},
        {.name = "medium left",
         .level = 2,
         .dir = 3,
         .zone = 1,
         .stored_level = 2,
         .row = 1,
         .table_dir = 3,
         .turned = 0,
         .rumble_a = 7,
         .rumble_b = 2},
        {.name = "heavy low back",
         .level = 3,
         .dir = 2,
         .zone = 2,
         .stored_level = 3,
         .row = 2,
         .table_dir = 2,
         .turned = 3,
         .rumble_a = 14,
         .rumble_b = 3},
        {.name = "heavy low front",
         .level = 3,
         .dir = 0,
         .zone = 2,
         .stored_level = 3,
         .row = 2,
         .table_dir = 0,
         .turned = 1,
         .rumble_a = 14,
         .rumble_b = 3},
        {.name = "heavy high right",
         .level = 4,
         .dir = 1,
         .zone = 0,
         .stored_level = 4,
         .row = 3,
         .table_dir = 1,
         .turned = 3,
         .rumble_a = 21,
         .rumble_b = 4},
        {.name = "heavy high back",
         .level = 4,
         .dir = 2,
         .zone = 1,
         .stored_level = 4,
         .row = 3,
         .table_dir = 2,
         .turned = 1,
         .rumble_a = 21,
         .rumble_b = 4},
        {.name = "level 5 as 4",
         .level = 5,
         .dir = 0,
         .zone = 0,
         .stored_level = 4,
         .row = 3,
         .table_dir = 0,
         .turned = 3,
         .rumble_a = 21,
         .rumble_b = 4},
        {.name = "level 6 in hold 1",
         .level = 6,
         .dir = 2,
         .zone = 0,
         .hold = 1,
         .stored_level = 1,
         .row = 0,
         .table_dir = 2,
         .turned = 0,
         .rumble_a = 0,
         .rumble_b = 1},
        {.name = "level 6 in hold 4",
         .level = 6,
         .dir = 1,
         .zone = 1,
         .hold = 4,
         .stored_level = 1,
         .row = 0,
         .table_dir = 1,
         .turned = 0,
         .rumble_a = 0,
         .rumble_b = 1},
        {.name = "move 36 makes level 3",
         .level = 1,
         .dir = 0,
         .zone = 0,
         .attacker_move = 36,
         .stored_level = 3,
         .row = 2,
         .table_dir = 0,
         .turned = 3,
         .rumble_a = 14,
         .rumble_b = 3},
        {.name = "mirrored right looks up left",
         .level = 1,
         .dir = 1,
         .zone = 0,
         .mirrored = true,
         .stored_level = 1,
         .row = 0,
         .table_dir = 3,
         .turned = 0,
         .rumble_a = 0,
         .rumble_b = 1},
        {.name = "mirrored heavy left is right",
         .level = 3,
         .dir = 3,
         .zone = 0,
         .mirrored = true,
         .stored_level = 3,
         .row = 2,
         .table_dir = 1,
         .turned = 3,
         .rumble_a = 14,
         .rumble_b = 3},
        {.name = "unfinished combo blow at 3 as 2",
         .level = 3,
         .dir = 0,
         .zone = 0,
         .attacker_state = 9,
         .position = 1,
         .length = 3,
         .stored_level = 2,
         .row = 1,
         .table_dir = 0,
         .turned = 0,
         .rumble_a = 7,
         .rumble_b = 2},
        {.name = "unfinished combo blow of move 36",
         .level = 4,
         .dir = 0,
         .zone = 0,
         .attacker_move = 36,
         .attacker_state = 10,
         .position = 1,
         .length = 3,
         .stored_level = 3,
         .row = 2,
         .table_dir = 0,
         .turned = 3,
         .rumble_a = 14,
         .rumble_b = 3},
        {.name = "finished combo hits at 4",
         .level = 1,
         .dir = 2,
         .zone = 0,
         .attacker_state = 10,
         .position = 3,
         .length = 3,
         .stored_level = 4,
         .row = 3,
         .table_dir = 2,
         .turned = 1,
         .rumble_a = 21,
         .rumble_b = 4},
        {.name = "gauge out",
         .level = 2,
         .dir = 0,
         .zone = 0,
         .hp = 0,
         .stored_level = 2,
         .row = 1,
         .table_dir = 0,
         .turned = 0,
         .rumble_a = 30,
         .rumble_b = 7,
         .down = true},
        {.name = "gauge out heavy",
         .level = 4,
         .dir = 0,
         .zone = 0,
         .hp = -5,
         .stored_level = 4,
         .row = 3,
         .table_dir = 0,
         .turned = 3,
         .rumble_a = 30,
         .rumble_b = 7,
         .down = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        put8(A + cb::kHitLevel, c.level);
        put16(A + cb::kHp, static_cast<uint16_t>(c.hp));
        put32(A + cb::kFlags, (c.hold << kHoldShift) | (c.mirrored ? kMirrored : 0) | kStepBits);
        put8(B + cb::kMoveIndex, c.attacker_move);
        put8(B + cb::kActionState, c.attacker_state);
        put8(B + cb::kComboPosition, c.position);
        put8(B + cb::kComboLength, c.length);
        start(c.dir, c.zone);
        EXPECT_EQ(get8(A + cb::kHitLevel), c.stored_level);
        EXPECT_EQ(sequence(), table_word(c.zone, c.row, c.table_dir));
        EXPECT_EQ(get16(kModelA + 0x80), 3u);
        EXPECT_EQ(get16(kModelA + 0x82), 3u);
        EXPECT_EQ(turned_of(flags()), c.turned);
        EXPECT_EQ((flags() & kDownMask) >> 29, c.down ? 1u : 0u);
        EXPECT_EQ(flags() & (kBit24 | kStepBits), kBit24);
        // The stored direction keeps the unmirrored value.
        EXPECT_EQ(get8(A + cb::kHitDirection), c.dir);
        EXPECT_EQ(get8(A + cb::kHitZone), c.zone);
        ASSERT_EQ(rumble->count(), 1u);
        EXPECT_EQ(rumble->call().a[0], kFighterA);
        EXPECT_EQ(rumble->call().a[1], c.rumble_a);
        EXPECT_EQ(rumble->call().a[2], c.rumble_b);
        const bool heavy = c.row >= 2;
        EXPECT_EQ(vec3->count(), heavy ? 1u : 0u);
        if (heavy || c.down) {
            ASSERT_EQ(variant->count(), 1u);
            EXPECT_EQ(variant->call().a[2] & 0xFFFF, 5u);
        } else {
            EXPECT_EQ(variant->count(), 0u);
        }
        EXPECT_EQ(side->call().a[1], 1u);
        EXPECT_EQ(meshes->call().a[2], 0u);
        EXPECT_EQ(prepare->count(), 1u);
        EXPECT_EQ(sent_to(kFighterA), sym::battle_core::fighter_hit_reaction_handler);
        // The attacker's grab fields are reset.
        EXPECT_EQ(get8(B + cb::kGripState), 0u);
        EXPECT_EQ(getf(B + cb::kGrabSpeed), 1.0f);
    }
}

TEST_F(ReactionTest, DownedTargetOfAnUnfinishedComboBlowEndsTheCombination) {
    put16(A + cb::kHp, 0);
    put8(A + cb::kHitLevel, 1);
    put8(B + cb::kActionState, 9);
    put8(B + cb::kComboPosition, 1);
    put8(B + cb::kComboLength, 4);
    put32(kModelA + 0x1C, 0x03200061);
    start(0, 0);
    EXPECT_EQ(get8(B + cb::kComboLength), 1u);
    // No longer a combination's blow: the turning reaction plays.
    EXPECT_EQ(sequence(), sym::battle_core::reaction_sequence_turning);

    // In state 10 the combination goes on, and so no turning reaction.
    TearDown();
    SetUp();
    put16(A + cb::kHp, 0);
    put8(B + cb::kActionState, 10);
    put8(B + cb::kComboPosition, 1);
    put8(B + cb::kComboLength, 4);
    put32(kModelA + 0x1C, 0x03200061);
    start(0, 0);
    EXPECT_EQ(get8(B + cb::kComboLength), 4u);
    EXPECT_EQ(sequence(), table_word(0, 0, 0));
}

TEST_F(ReactionTest, SpecialStrikeOfACombinationStateIsNoCombinationBlow) {
    put32(B + cb::kFlags, 2u << 3);
    put8(B + cb::kSpecialAction, 1);
    put8(B + cb::kActionState, 9);
    put8(B + cb::kComboPosition, 1);
    put8(B + cb::kComboLength, 3);
    put8(A + cb::kHitLevel, 3);
    start(0, 0);
    EXPECT_EQ(get8(A + cb::kHitLevel), 3u);
    EXPECT_EQ(sequence(), table_word(0, 2, 0));
    // Finished, it does not force level 4 either.
    put8(B + cb::kComboPosition, 3);
    put8(A + cb::kHitLevel, 1);
    put32(A + cb::kFlags, 0);
    start(0, 0);
    EXPECT_EQ(get8(A + cb::kHitLevel), 1u);
}

TEST_F(ReactionTest, AttackItemOrTechniqueGivesALivingTargetNoRumble) {
    for (const uint8_t state : {12, 19}) {
        put8(B + cb::kActionState, state);
        start(0, 0);
    }
    EXPECT_EQ(rumble->count(), 0u);
    put16(A + cb::kHp, 0);
    start(0, 0);
    EXPECT_EQ(rumble->count(), 1u);
}

TEST_F(ReactionTest, Level6OutsideAHoldPlaysTheLevel6Reaction) {
    put8(A + cb::kHitLevel, 6);
    put8(A + cb::kHitDirection, 3);
    put32(A + cb::kFlags, 2u << kHoldShift);
    start(2, 1);
    EXPECT_EQ(sequence(), sym::battle_core::reaction_sequence_level6);
    EXPECT_EQ(get8(A + cb::kHitDirection), 0u);
    EXPECT_EQ(get8(A + cb::kHitLevel), 6u);
    EXPECT_EQ(sent_to(kFighterA), sym::battle_core::fighter_hit_reaction_handler);
    EXPECT_EQ(side->count(), 0u);
    EXPECT_EQ(rumble->count(), 0u);
    EXPECT_EQ(flags(), 2u << kHoldShift);
}

TEST_F(ReactionTest, Kind285AndTurnedFightersLeaveForTheirOwnStates) {
    put16(kFighterA + 0x36, 285);
    put32(A + cb::kFlags, 1u << 19);
    start(3, 0);
    ASSERT_EQ(k285->count(), 1u);
    EXPECT_EQ(k285->call().a[0], kFighterA);
    EXPECT_EQ(k285->call().a[1], kList);
    EXPECT_EQ(k285->call().a[2] & 0xFF, 3u);
    EXPECT_EQ(drop->count(), 0u);
    EXPECT_EQ(go->count(), 0u);
    EXPECT_EQ(reset->count(), 1u);

    put16(kFighterA + 0x36, 1);
    start(3, 0);
    ASSERT_EQ(drop->count(), 1u);
    EXPECT_EQ(drop->call().a[0], kFighterA);
    EXPECT_EQ(go->count(), 0u);
    EXPECT_EQ(side->count(), 0u);

    // An attacker's special strike reaches a turned fighter too.
    put32(B + cb::kFlags, 1u << 3);
    put8(B + cb::kSpecialAction, 1);
    start(3, 0);
    EXPECT_EQ(drop->count(), 1u);
    EXPECT_EQ(sent_to(kFighterA), sym::battle_core::fighter_hit_reaction_handler);
}

TEST_F(ReactionTest, TurningReactionTurnsTheYawByDirection) {
    struct Case {
        uint32_t dir;
        bool mirrored;
        uint16_t yaw;
    };
    const Case cases[] = {{0, false, 0x0F00 + 0x1000},
                          {1, false, 0x0F00 + 0x0800},
                          {2, false, 0x0F00},
                          {3, false, (0x0F00 + 0x1800) & 0x1FFF},
                          {1, true, (0x0F00 + 0x1800) & 0x1FFF}};
    for (const Case& c : cases) {
        put16(kRootA + 0x12, 0x0F00);
        put32(kModelA + 0x1C, c.dir == 2 ? 0x03200062 : 0x03200061);
        put32(A + cb::kFlags, c.mirrored ? kMirrored : 0);
        start(c.dir, 0);
        EXPECT_EQ(get16(kRootA + 0x12), c.yaw) << c.dir;
        EXPECT_EQ(sequence(), sym::battle_core::reaction_sequence_turning);
        EXPECT_EQ(get8(A + cb::kHitDirection), 2u);
        EXPECT_EQ(get8(A + cb::kHitZone), 2u);
        EXPECT_EQ(turned_of(flags()), 1u);
        // Its contact point is the one of the zone the hit came in.
        EXPECT_EQ(contact->calls().back().a[3], 32u);
    }
}

TEST_F(ReactionTest, SpecialReactionOfMoves4_5_12_84AndKind87sPart) {
    struct Case {
        uint8_t move, level;
        uint32_t dir;
        bool special;
    };
    const Case cases[] = {{4, 3, 1, true},   {5, 4, 2, true},   {12, 3, 3, true}, {84, 4, 1, true},
                          {12, 3, 0, false}, {12, 2, 1, false}, {6, 3, 1, false}};
    for (const Case& c : cases) {
        put8(B + cb::kMoveIndex, c.move);
        put8(A + cb::kHitLevel, c.level);
        put32(A + cb::kFlags, 0);
        start(c.dir, 0);
        if (c.special) {
            EXPECT_EQ(sequence(), sym::battle_core::reaction_sequence_special) << int(c.move);
            EXPECT_EQ(get8(A + cb::kHitZone), 4u);
            EXPECT_EQ(get8(A + cb::kHitDirection), 2u);
            EXPECT_EQ(turned_of(flags()), 1u);
        } else {
            EXPECT_NE(sequence(), sym::battle_core::reaction_sequence_special) << int(c.move);
            EXPECT_EQ(get8(A + cb::kHitDirection), c.dir);
        }
    }
    EXPECT_EQ(detach->count(), 0u);

    // Kind 87 loses its twentieth part once.
    put16(kFighterA + 0x36, 87);
    put8(B + cb::kMoveIndex, 4);
    put8(A + cb::kHitLevel, 3);
    put32(A + cb::kFlags, 0);
    start(1, 0);
    EXPECT_EQ(get8(object(19) + 0x22), 0u);
    EXPECT_EQ(get8(object(18) + 0x22), 1u);
    EXPECT_EQ(get16(kModelA + 0x0C), 19u);
    ASSERT_EQ(detach->count(), 1u);
    EXPECT_EQ(detach->call().a[0], kFighterA);
    EXPECT_EQ(detach->call().a[1], kList);
    put8(object(19) + 0x22, 1);
    put32(A + cb::kFlags, 0);
    start(1, 0);
    EXPECT_EQ(detach->count(), 1u);
    EXPECT_EQ(get8(object(19) + 0x22), 1u);
    EXPECT_EQ(get16(kModelA + 0x0C), 19u);
}

TEST_F(ReactionTest, SpecialActionBitsOfTheStruckFighter) {
    struct Case {
        uint32_t bits;
        uint8_t action;
        uint32_t bits_after;
        uint8_t action_after;
    };
    for (const Case c : {Case{1, 1, 2, 1}, Case{3, 1, 2, 1}, Case{2, 2, 0, 0}, Case{1, 3, 0, 0}, Case{0, 2, 0, 2}}) {
        put32(A + cb::kFlags, c.bits << 3);
        put8(A + cb::kSpecialAction, c.action);
        start(0, 0);
        EXPECT_EQ((flags() >> 3) & 3, c.bits_after) << c.bits << " " << int(c.action);
        EXPECT_EQ(get8(A + cb::kSpecialAction), c.action_after);
    }
}

TEST_F(ReactionTest, ContactPointByZoneIntoThePushVectorAndFlagsAndModelState) {
    put8(kModelA + 0x9C, 1);
    put8(A + cb::kPushFrames, 9);
    put16(kModelA + 0x22, 0x0011);
    start(0, 2);
    EXPECT_EQ(get8(kModelA + 0x9C), 3u);
    EXPECT_EQ(get8(A + cb::kPushFrames), 0u);
    const auto& c = contact->call();
    EXPECT_EQ(c.a[0], A + cb::kPushVector);
    EXPECT_EQ(c.a[1], kList);
    EXPECT_EQ(c.a[2], kModelA);
    EXPECT_EQ(c.a[3], 28u);
    // The animation flag copy is cleared before the sequence and again after it
    // while its bit 0 is still set.
    ASSERT_EQ(clear1->count(), 2u);
    EXPECT_EQ(clear1->call().a[1], kModelA + 0x22);
    EXPECT_EQ(reset->call().a[0], kList);
    EXPECT_EQ(reset->call().a[1], kModelA);
    put16(kModelA + 0x22, 0);
    put8(kModelA + 0x9C, 4);
    start(0, 1);
    EXPECT_EQ(clear1->count(), 3u);
    EXPECT_EQ(contact->call(1).a[3], 32u);
    EXPECT_EQ(get8(kModelA + 0x9C), 4u);

    // Side B struck: its own record and the live fighter as the attacker.
    put8(B + cb::kHitLevel, 2);
    put8(A + cb::kGripState, 7);
    args({kFighterB, kList, 1, 0});
    run_at(sym::battle_core::fighter_hit_reaction_start);
    EXPECT_EQ(get8(B + cb::kHitDirection), 1u);
    EXPECT_EQ(get8(A + cb::kGripState), 0u);
    EXPECT_EQ(get32(kModelB + 0x7C), table_word(0, 1, 1));
}

}  // namespace
