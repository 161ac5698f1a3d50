// The roaming enemies: the set-up by behaviour byte and the shared animation
// records; the contact test, pacifying, the hold of the appearance flash and
// the running animation change; roaming, chasing with its roar draw, the
// territory and guard states, the lurker and the roars.
#include <gtest/gtest.h>

#include "encounter_fixture.h"

namespace encounter_test {
namespace {

class EnemyTest : public EncounterTest {
protected:
    void SetUp() override {
        EncounterTest::SetUp();
        kind_anim_ = &fake(sym::common::actor_variant_word_get).does([](uint8_t*, MipsContext* ctx) {
            ctx->r2 = 0x06000000 + static_cast<uint32_t>(ctx->r5);
        });
        parts_ = &fake(sym::model_set_parts_vec3).records_stack(1);
        animate_ = &fake(sym::model_animate);
        reset_ = &fake(sym::field::field_roam_target_reset);
        goto_ = &fake(sym::process_goto);
        pacified_ = &fake(sym::field::field_object_pacified).returns(0);
        not_appearing_ = &fake(sym::field::field_object_not_appearing).returns(1);
        control_ = &fake(sym::common::player_control_state_get).returns(0);
        near_ = &fake(sym::field::field_player_near_level).returns(0);
        relation_ = &fake(sym::field::field_object_facing_relation).returns(1);
        take_over_ = &fake(sym::field::field_take_over_player);
        while_active_ = &fake(sym::model_animate_while_active).returns(0).records_stack(2);
        alert_ = &fake(sym::field::field_object_update_alert);
        roam_update_ = &fake(sym::field::field_roam_target_update);
        turn_ = &fake(sym::field::field_object_turn_toward_point);
        random_ = &fake(sym::random_below).returns(0);
        sound_ = &fake(sym::field::field_object_play_anim_sound);
        sees_ = &fake(sym::field::field_object_sees_player).returns(0);
        near_spawn_ = &fake(sym::field::field_player_near_spawn).returns(0);
        in_square_ = &fake(sym::field::field_player_in_spawn_square).returns(0);
        face_player_ = &fake(sym::process_turn_toward_player);
        place(kPlayerModel, 12.5f, 0.0f, -7.25f);
        put16(kProcess + 0x90, 100);
        put8(kProcess + 0xAE, 20);
        put8(kProcess + 0x9C, 40);
        put16(kProcess + 0x9A, 40);
        put16(kProcess + 0x94, static_cast<uint16_t>(-30));
        put16(kProcess + 0x96, 45);
        for (uint32_t r : {sym::field::field_enemy_anim_a, sym::field::field_enemy_anim_b,
                           sym::field::field_enemy_anim_c, sym::field::field_enemy_pacified_anim}) {
            put32(r, r & 0xFFFF);
        }
    }

    // The turns made: (rate, x, z).
    struct Turn {
        int32_t rate;
        float x, z;
        bool operator==(const Turn& o) const { return rate == o.rate && x == o.x && z == o.z; }
    };
    std::vector<Turn> turns() const {
        std::vector<Turn> out;
        for (const auto& c : turn_->calls())
            out.push_back({static_cast<int32_t>(c.a[1]), bits_f32(c.a[2]), bits_f32(c.a[3])});
        return out;
    }
    Turn toward_player(int32_t rate) const { return {rate, 12.5f, -7.25f}; }
    Turn toward_target(int32_t rate) const { return {rate, -30.0f, 45.0f}; }
    // The animation records of the model_animate_while_active calls (their
    // first word) with their counts.
    std::vector<std::pair<uint32_t, uint32_t>> changes() const {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const auto& c : while_active_->calls()) out.emplace_back(c.a[2], c.stack.at(1));
        return out;
    }
    static std::pair<uint32_t, uint32_t> change_of(uint32_t record, uint32_t count) { return {record & 0xFFFF, count}; }

    testkit::Fake *kind_anim_, *parts_, *animate_, *reset_, *goto_, *pacified_, *not_appearing_, *control_;
    testkit::Fake *near_, *relation_, *take_over_, *while_active_, *alert_, *roam_update_, *turn_, *random_;
    testkit::Fake *sound_, *sees_, *near_spawn_, *in_square_, *face_player_;
};

TEST_F(EnemyTest, SetUpByBehaviour) {
    struct Case {
        uint8_t behaviour;
        uint32_t state;
        uint16_t rate;
        uint16_t timer;
        bool reset;
    };
    const Case cases[] = {
        {0, sym::field::field_enemy_roam, 100, 0, false},
        {1, sym::field::field_enemy_roam, 100, 0, false},
        {2, sym::field::field_enemy_roam, 300, 0, false},
        {3, sym::field::field_enemy_chase, 300, 0, false},
        {4, sym::field::field_enemy_roam, 100, 0, false},
        {5, sym::field::field_enemy_lurk, 100, 40, false},
        {6, sym::field::field_enemy_lurk, 100, 5, false},
        {7, sym::field::field_enemy_stand, 100, 0, false},
        {8, sym::field::field_enemy_territory, 200, 0, true},
        {9, sym::field::field_enemy_territory, 300, 0, true},
        {10, sym::field::field_enemy_guard_circle, 100, 0, true},
        {11, sym::field::field_enemy_guard_square, 100, 0, true},
        {12, sym::field::field_enemy_roam, 100, 0, false},
        {255, sym::field::field_enemy_roam, 100, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.behaviour));
        put8(kSpawn + 0x19, c.behaviour);
        put8(kProcess + 0x93, 1);
        put16(kProcess + 0x3C, 9);
        put8(kProcess + 0x92, 9);
        const size_t resets = reset_->count();
        handler(sym::field::func_801F4D30_10BEDF0);
        EXPECT_EQ(get32(kProcess + 0xB0), c.state);
        EXPECT_EQ(get16(kProcess + 0x90), c.rate);
        EXPECT_EQ(get16(kProcess + 0x3C), c.timer);
        EXPECT_EQ(get8(kProcess + 0x92), 0u);
        EXPECT_EQ(reset_->count(), resets + (c.reset ? 1 : 0));
        const bool lurk_or_stand = c.behaviour >= 5 && c.behaviour <= 7;
        EXPECT_EQ(get8(kProcess + 0x93), lurk_or_stand ? 0u : 1u);
    }
    // Only the standing enemy sets its parts and animates at set-up.
    ASSERT_EQ(parts_->count(), 1u);
    EXPECT_EQ(parts_->call().a[0], kList);
    EXPECT_EQ(parts_->call().stack.at(0), 0x1FFFFFu);
    EXPECT_EQ(animate_->count(), 1u);
}

TEST_F(EnemyTest, SetUpWorkFieldsAndDefaults) {
    put32(kProcess + 0x2C, 0x8000);
    put8(kProcess + 0xAE, 0);
    put8(kSpawn + 0x1A, 0);
    handler(sym::field::func_801F4D30_10BEDF0);
    EXPECT_EQ(get32(kProcess + 0x2C), 0x8B00u);
    EXPECT_EQ(get_bytes(kProcess + 0x4C, 5), (std::vector<uint8_t>{5, 18, 5, 0, 0}));
    EXPECT_EQ(get32(kProcess + 0x54), 0xE0u);
    EXPECT_EQ(get8(kProcess + 0xAE), 20u);
    EXPECT_EQ(get16(kProcess + 0x9A), 40u);
    EXPECT_EQ(get8(kProcess + 0x9C), 40u);
    EXPECT_EQ(change_word(), 1u);

    put8(kProcess + 0xAE, 33);
    put8(kSpawn + 0x1A, 7);
    handler(sym::field::func_801F4D30_10BEDF0);
    EXPECT_EQ(get8(kProcess + 0xAE), 33u);
    EXPECT_EQ(get16(kProcess + 0x9A), 7u);
    EXPECT_EQ(get8(kProcess + 0x9C), 7u);
}

TEST_F(EnemyTest, SetUpFillsTheSharedAnimationRecords) {
    const auto put_record = [this](uint32_t at, uint32_t w0, uint32_t w1, float w2) {
        put32(at, w0);
        put32(at + 4, w1);
        putf(at + 8, w2);
    };
    put_record(sym::field::field_enemy_anim_a_source, 0xA0, 0xA1, 1.0f);
    put_record(sym::field::field_enemy_anim_b_source, 0xB0, 0xB1, 2.0f);
    put_record(sym::field::field_enemy_roar_anim_special, 0xC0, 0xC1, 3.0f);
    put_record(sym::field::field_enemy_anim_c, 0xD0, 0xD1, 4.0f);
    putf(sym::field::field_enemy_anim_a_fast_rate, 1.25f);
    putf(sym::field::field_enemy_anim_b_chase_rate, 1.5f);
    putf(sym::field::field_enemy_anim_a_territory_rate, 1.75f);
    const auto record = [this](uint32_t at) { return std::vector<uint32_t>{get32(at), get32(at + 4), get32(at + 8)}; };

    put16(kSpawn + 0x02, 86);
    handler(sym::field::func_801F4D30_10BEDF0);
    EXPECT_EQ(record(sym::field::field_enemy_anim_a), (std::vector<uint32_t>{0x06000002, 0xA1, f32_bits(1.0f)}));
    EXPECT_EQ(record(sym::field::field_enemy_anim_b), (std::vector<uint32_t>{0x06000001, 0xB1, f32_bits(2.0f)}));
    EXPECT_EQ(record(sym::field::field_enemy_anim_c), (std::vector<uint32_t>{0xD0, 0xD1, f32_bits(4.0f)}));

    // The roar of actor kinds 87 to 89 comes from its own record.
    for (const uint16_t kind : {87, 88, 89}) {
        put_record(sym::field::field_enemy_anim_c, 0xD0, 0xD1, 4.0f);
        put16(kSpawn + 0x02, kind);
        handler(sym::field::func_801F4D30_10BEDF0);
        EXPECT_EQ(record(sym::field::field_enemy_anim_c), (std::vector<uint32_t>{0xC0, 0xC1, f32_bits(3.0f)}));
    }

    struct Case {
        uint8_t behaviour;
        float a_rate, b_rate;
    };
    for (const Case c : {Case{2, 1.25f, 2.0f}, Case{3, 1.0f, 1.5f}, Case{9, 1.75f, 2.0f}, Case{8, 1.0f, 2.0f}}) {
        put8(kSpawn + 0x19, c.behaviour);
        handler(sym::field::func_801F4D30_10BEDF0);
        EXPECT_EQ(getf(sym::field::field_enemy_anim_a + 8), c.a_rate) << int{c.behaviour};
        EXPECT_EQ(getf(sym::field::field_enemy_anim_b + 8), c.b_rate) << int{c.behaviour};
    }
}

// Every state but the pacified one starts the encounter when the free player
// comes within reach; nothing after the contact runs that frame.
TEST_F(EnemyTest, ContactStartsTheEncounterFromEveryState) {
    const uint32_t states[] = {
        sym::field::field_enemy_stand,        sym::field::field_enemy_roam,
        sym::field::field_enemy_chase,        sym::field::field_enemy_territory,
        sym::field::field_enemy_guard_circle, sym::field::field_enemy_guard_square,
        sym::field::field_enemy_lurk,         sym::field::field_enemy_lurk_chase,
        sym::field::field_enemy_roam_roar,    sym::field::field_enemy_territory_roar,
        sym::field::field_enemy_lurk_roar,
    };
    near_->returns(1);
    relation_->returns(2);
    put8(kProcess + 0xAE, 27);
    for (const uint32_t state : states) {
        SCOPED_TRACE(state);
        put8(kProcess + 0xAF, 0);
        const size_t takes = take_over_->count(), turns_before = turn_->count(), faces = face_player_->count();
        const size_t changes_before = while_active_->count();
        handler(state);
        EXPECT_EQ(bits_f32(near_->calls().back().a[1]), 27.0f);
        EXPECT_EQ(get8(kProcess + 0xAF), 2u);
        EXPECT_EQ(take_over_->count(), takes + 1);
        EXPECT_EQ(goto_->calls().back().a[1], sym::field::field_encounter_camera_in);
        EXPECT_EQ(turn_->count(), turns_before);
        EXPECT_EQ(face_player_->count(), faces);
        EXPECT_EQ(while_active_->count(), changes_before);
    }
    // Only the standing enemy animated, before its contact test.
    EXPECT_EQ(animate_->count(), 1u);

    // A player already taken over is not met.
    control_->returns(1);
    const size_t takes = take_over_->count();
    handler(sym::field::field_enemy_roam);
    EXPECT_EQ(take_over_->count(), takes);
}

TEST_F(EnemyTest, PacifiedEnemiesTurnPassiveOnceTheyHaveAppeared) {
    pacified_->returns(1);
    for (const uint32_t state : {sym::field::field_enemy_roam, sym::field::field_enemy_chase,
                                 sym::field::field_enemy_lurk, sym::field::field_enemy_lurk_chase}) {
        put16(kAnimation + 0x78, 0);
        handler(state);
        EXPECT_EQ(goto_->calls().back().a[1], sym::field::field_enemy_pacified) << state;
        EXPECT_EQ(change_word(), 1u);
    }
    EXPECT_EQ(near_->count(), 0u);
    EXPECT_EQ(animate_->count(), 0u);

    // The territorial enemy is never pacified; during the flash nobody is.
    const size_t gotos_before = goto_->count();
    handler(sym::field::field_enemy_territory);
    not_appearing_->returns(0);
    handler(sym::field::field_enemy_roam);
    EXPECT_EQ(goto_->count(), gotos_before);

    // The pacified state plays its record once, with count 60.
    handler(sym::field::field_enemy_pacified);
    EXPECT_EQ(changes().back(), change_of(sym::field::field_enemy_pacified_anim, 60));
    EXPECT_EQ(animate_->count(), 1u);  // the territorial enemy's frame
}

TEST_F(EnemyTest, TheAppearanceFlashAndARunningChangeHoldTheEnemy) {
    // During the flash the contact test runs, but nothing turns or animates.
    not_appearing_->returns(0);
    for (const uint32_t state : {sym::field::field_enemy_roam, sym::field::field_enemy_chase,
                                 sym::field::field_enemy_territory, sym::field::field_enemy_guard_circle}) {
        handler(state);
    }
    EXPECT_EQ(near_->count(), 4u);
    EXPECT_EQ(while_active_->count(), 0u);
    EXPECT_EQ(turn_->count(), 0u);
    EXPECT_EQ(animate_->count(), 0u);

    // The standing enemy has no hold and animates from the start.
    handler(sym::field::field_enemy_stand);
    EXPECT_EQ(animate_->count(), 1u);

    // A running change ends the frame before any turn.
    not_appearing_->returns(1);
    while_active_->returns(1);
    handler(sym::field::field_enemy_roam);
    handler(sym::field::field_enemy_chase);
    EXPECT_EQ(changes(), (std::vector<std::pair<uint32_t, uint32_t>>{change_of(sym::field::field_enemy_anim_a, 10),
                                                                     change_of(sym::field::field_enemy_anim_b, 10)}));
    EXPECT_EQ(alert_->count(), 0u);
    EXPECT_EQ(turn_->count(), 0u);
    EXPECT_EQ(animate_->count(), 1u);
}

TEST_F(EnemyTest, StandingEnemyStartsRoamingWhenItSeesThePlayer) {
    handler(sym::field::field_enemy_stand);
    EXPECT_EQ(sees_->call().a[1], 10u);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(change_word(), 0u);
    sees_->returns(1);
    handler(sym::field::field_enemy_stand);
    EXPECT_EQ(gotos(*goto_), (std::vector<uint32_t>{sym::field::field_enemy_roam}));
    EXPECT_EQ(change_word(), 1u);
    EXPECT_EQ(animate_->count(), 2u);
    EXPECT_LT(log_index(sym::model_animate), log_index(sym::field::field_object_sees_player));
}

TEST_F(EnemyTest, RoamingEnemyWandersAndChasesWhenAlerted) {
    handler(sym::field::field_enemy_roam);
    EXPECT_EQ(roam_update_->call().a[1], 40u);
    EXPECT_EQ(turns(), (std::vector<Turn>{toward_target(100)}));
    EXPECT_EQ(random_->count(), 0u);
    EXPECT_EQ(animate_->count(), 1u);

    // Alerted: chases and draws for a roar on count 0, 60, 120, ...
    put8(kProcess + 0x93, 1);
    put16(kProcess + 0x3C, 0);
    random_->returns(2);
    handler(sym::field::field_enemy_roam);
    EXPECT_EQ(turns().back(), toward_player(100));
    EXPECT_EQ(random_->call().a[0], 3u);
    EXPECT_EQ(get16(kProcess + 0x3C), 1u);
    EXPECT_EQ(goto_->count(), 0u);
    handler(sym::field::field_enemy_roam);
    EXPECT_EQ(random_->count(), 1u);
    EXPECT_EQ(get16(kProcess + 0x3C), 2u);

    put16(kProcess + 0x3C, 60);
    random_->returns(1);
    handler(sym::field::field_enemy_roam);
    EXPECT_EQ(gotos(*goto_), (std::vector<uint32_t>{sym::field::field_enemy_roam_roar}));
    EXPECT_EQ(sound_->count(), 1u);
    EXPECT_EQ(change_word(), 1u);
    EXPECT_EQ(get16(kProcess + 0x3C), 61u);
    // The frame goes on to animate.
    EXPECT_EQ(animate_->count(), 4u);
}

TEST_F(EnemyTest, ChasingEnemyTurnsTowardThePlayer) {
    put16(kProcess + 0x90, 300);
    handler(sym::field::field_enemy_chase);
    EXPECT_EQ(turns(), (std::vector<Turn>{toward_player(300)}));
    EXPECT_EQ(animate_->count(), 1u);
}

TEST_F(EnemyTest, TerritorialEnemyChasesInsideItsCircleOnly) {
    put8(kProcess + 0x9C, 55);
    put16(kProcess + 0x3C, 17);
    handler(sym::field::field_enemy_territory);
    EXPECT_EQ(bits_f32(near_spawn_->call().a[1]), 55.0f);
    EXPECT_EQ(get16(kProcess + 0x3C), 0u);
    EXPECT_EQ(turns(), (std::vector<Turn>{toward_target(100)}));

    near_spawn_->returns(1);
    random_->returns(0);
    handler(sym::field::field_enemy_territory);
    EXPECT_EQ(turns().back(), toward_player(100));
    EXPECT_EQ(gotos(*goto_), (std::vector<uint32_t>{sym::field::field_enemy_territory_roar}));
    EXPECT_EQ(get16(kProcess + 0x3C), 1u);
    EXPECT_EQ(animate_->count(), 2u);
}

TEST_F(EnemyTest, GuardsChaseFasterInsideAndSwitchModeAfterTheChange) {
    struct Case {
        uint32_t state;
        testkit::Fake* test;
    };
    for (const Case c : {Case{sym::field::field_enemy_guard_circle, near_spawn_},
                         Case{sym::field::field_enemy_guard_square, in_square_}}) {
        SCOPED_TRACE(c.state);
        const size_t turns_before = turn_->count(), sounds = sound_->count();
        put8(kProcess + 0x9D, 0);
        put16(kAnimation + 0x78, 0);
        c.test->returns(1);
        // The change is still running: the mode stays, the change is asked again.
        while_active_->returns(1);
        handler(c.state);
        EXPECT_EQ(bits_f32(c.test->calls().back().a[1]), 40.0f);
        EXPECT_EQ(get8(kProcess + 0x9D), 0u);
        EXPECT_EQ(change_word(), 1u);
        EXPECT_EQ(sound_->count(), sounds + 1);
        EXPECT_EQ(changes().back(), change_of(sym::field::field_enemy_anim_b, 10));
        EXPECT_EQ(turn_->count(), turns_before);

        while_active_->returns(0);
        handler(c.state);
        EXPECT_EQ(get8(kProcess + 0x9D), 1u);
        EXPECT_EQ(turns().back(), toward_player(300));
        handler(c.state);
        EXPECT_EQ(sound_->count(), sounds + 2);

        // Outside: back to roaming at the plain rate.
        c.test->returns(0);
        put16(kAnimation + 0x78, 0);
        handler(c.state);
        EXPECT_EQ(change_word(), 1u);
        EXPECT_EQ(changes().back(), change_of(sym::field::field_enemy_anim_a, 10));
        EXPECT_EQ(turns().back(), toward_target(100));
        EXPECT_EQ(get8(kProcess + 0x9D), 0u);
    }
    // The triple rate is truncated to 16 bits.
    put16(kProcess + 0x90, 20000);
    near_spawn_->returns(1);
    handler(sym::field::field_enemy_guard_circle);
    EXPECT_EQ(turns().back().rate, static_cast<int16_t>(60000));
}

TEST_F(EnemyTest, LurkerWaitsThenRoarsOrChases) {
    // Alerted during its appearance: straight to the chase.
    not_appearing_->returns(0);
    put8(kProcess + 0x93, 1);
    handler(sym::field::field_enemy_lurk);
    EXPECT_EQ(gotos(*goto_), (std::vector<uint32_t>{sym::field::field_enemy_lurk_chase}));
    EXPECT_EQ(alert_->count(), 1u);
    EXPECT_EQ(near_->count(), 0u);

    // Appeared, waiting: the delay counts down without a turn.
    not_appearing_->returns(1);
    put16(kProcess + 0x3C, 2);
    handler(sym::field::field_enemy_lurk);
    EXPECT_EQ(changes().back(), change_of(sym::field::field_enemy_anim_a, 5));
    EXPECT_EQ(roam_update_->call().a[1], 40u);
    EXPECT_EQ(get16(kProcess + 0x3C), 1u);
    EXPECT_EQ(turn_->count(), 0u);
    EXPECT_EQ(goto_->count(), 1u);

    // Delay over and alerted: roars and still turns toward its roam target.
    put16(kProcess + 0x3C, 0);
    handler(sym::field::field_enemy_lurk);
    EXPECT_EQ(goto_->calls().back().a[1], sym::field::field_enemy_lurk_roar);
    EXPECT_EQ(sound_->count(), 1u);
    EXPECT_EQ(turns(), (std::vector<Turn>{toward_target(100)}));

    put8(kProcess + 0x93, 0);
    handler(sym::field::field_enemy_lurk);
    EXPECT_EQ(goto_->count(), 2u);
    EXPECT_EQ(turns().size(), 2u);
    EXPECT_EQ(animate_->count(), 3u);
}

TEST_F(EnemyTest, LurkersChaseAtTwiceTheRateUntilTheAlertEnds) {
    put8(kProcess + 0x93, 1);
    handler(sym::field::field_enemy_lurk_chase);
    EXPECT_EQ(changes().back(), change_of(sym::field::field_enemy_anim_b, 10));
    EXPECT_EQ(turns(), (std::vector<Turn>{toward_player(200)}));
    EXPECT_EQ(goto_->count(), 0u);

    put8(kProcess + 0x93, 0);
    handler(sym::field::field_enemy_lurk_chase);
    EXPECT_EQ(gotos(*goto_), (std::vector<uint32_t>{sym::field::field_enemy_lurk}));
    EXPECT_EQ(change_word(), 1u);
    EXPECT_EQ(turns().size(), 2u);
    EXPECT_EQ(animate_->count(), 2u);
}

TEST_F(EnemyTest, RoarsFaceThePlayerAndGoOnAtTheirEnd) {
    struct Case {
        uint32_t roar, next;
    };
    const Case cases[] = {
        {sym::field::field_enemy_roam_roar, sym::field::field_enemy_roam},
        {sym::field::field_enemy_territory_roar, sym::field::field_enemy_territory},
        {sym::field::field_enemy_lurk_roar, sym::field::field_enemy_lurk_chase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roar);
        const size_t gotos_before = goto_->count();
        while_active_->returns(1);
        handler(c.roar);
        EXPECT_EQ(face_player_->calls().back().a[1], 256u);
        EXPECT_EQ(changes().back(), change_of(sym::field::field_enemy_anim_c, 10));
        EXPECT_EQ(goto_->count(), gotos_before);

        while_active_->returns(0);
        put16(kAnimation + 0x78, 0);
        handler(c.roar);
        EXPECT_EQ(goto_->calls().back().a[1], c.next);
        EXPECT_EQ(change_word(), 1u);
    }
    EXPECT_EQ(animate_->count(), 0u);
}

}  // namespace
}  // namespace encounter_test
