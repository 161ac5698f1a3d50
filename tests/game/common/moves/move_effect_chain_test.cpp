// The move-effect process: the wait for the effect phase, the first and
// second waves of the plain and the coloured moves, and its end.
#include <gtest/gtest.h>

#include <array>

#include "moves_fixture.h"

namespace {

using moves_test::bits_f32;
using moves_test::f32_bits;
using moves_test::MovesTest;

using Rgba = std::array<uint32_t, 4>;

struct Place {
    float x, y, z;
};

class MoveEffectChainTest : public MovesTest {
protected:
    static constexpr uint32_t kPhase = sym::game_state + 0x1035;
    static constexpr uint16_t kBaseDuration = 40;

    void SetUp() override {
        MovesTest::SetUp();
        place_model(1.5f, 2.5f, -3.0f);
        putf(sym::common::move_first_wave_scale, 1.25f);
        putf(sym::common::move_ring_scale_y_alt, 2.5f);
        putf(sym::common::move_ring_scale_z_alt, 2.75f);
        putf(sym::common::move_ring_scale_z, 3.0f);
        putf(sym::common::move_ring_scale_y, 3.25f);
        putf(sym::common::move_ring_scale_x, 3.5f);
        putf(sym::common::move_spark_scale, 4.0f);
        putf(sym::common::move_spark_raised_scale, 4.5f);
        putf(sym::common::move_colour_burst_scale, 5.0f);
        putf(sym::common::move_finale_glow_scale, 5.5f);
        putf(sym::common::move_finale_spark_scale, 6.0f);
        put16(sym::common::move_effect_base_duration, kBaseDuration);
        list_ = &fake(sym::process_list_objects);
        point_ = &fake(sym::model_get_point_position).does([this](uint8_t*, MipsContext* c) {
            const Place p = point(static_cast<uint32_t>(c->r7));
            putf(static_cast<uint32_t>(c->r4), p.x);
            putf(static_cast<uint32_t>(c->r4) + 4, p.y);
            putf(static_cast<uint32_t>(c->r4) + 8, p.z);
        });
        const auto spawned = [this](uint8_t*, MipsContext* c) { c->r2 = spawn_fails_ ? 0 : 0x80236000; };
        spawn_ = &fake(sym::common::effect_spawn).records_stack(24).does(spawned);
        spawn_at_ = &fake(sym::common::effect_spawn_at).records_stack(13).does(spawned);
        spawn_ext_ = &fake(sym::common::effect_spawn_at_ext).records_stack(13).does(spawned);
        sound_ = &fake(sym::sound_play);
        release_ = &fake(sym::resource_release);
        destroy_ = &fake(sym::process_destroy);
    }

    void place_model(float x, float y, float z) {
        putf(model(0) + 4, x);
        putf(model(0) + 8, y);
        putf(model(0) + 12, z);
    }
    // The world position the fake gives each point of the fighter's model.
    static Place point(uint32_t index) {
        return {static_cast<float>(index) + 0.25f, 20.3f, -static_cast<float>(index)};
    }

    void start(uint8_t move) {
        put8(kEffects + 0x30, move);
        put8(kPhase, 1);
    }

    // Checks the call of an effect_spawn_at or effect_spawn_at_ext.
    void expect_short_spawn(const testkit::FakeCall& c, uint32_t type, Place at, Rgba first, Rgba second,
                            uint32_t count, uint32_t duration, float scale, uint32_t flags) {
        EXPECT_EQ(c.a[0], kEffects);
        EXPECT_EQ(c.a[1], type);
        EXPECT_EQ(bits_f32(c.a[2]), at.x);
        EXPECT_EQ(bits_f32(c.a[3]), at.y);
        EXPECT_EQ(bits_f32(c.stack[0]), at.z);
        for (uint32_t i = 0; i < 4; i++) {
            EXPECT_EQ(c.stack[1 + i], first[i]) << "first colour " << i;
            EXPECT_EQ(c.stack[5 + i], second[i]) << "second colour " << i;
        }
        EXPECT_EQ(c.stack[9], count);
        EXPECT_EQ(c.stack[10] & 0xFFFF, duration & 0xFFFF);
        EXPECT_EQ(bits_f32(c.stack[11]), scale);
        EXPECT_EQ(c.stack[12], flags);
    }

    // Runs the chain from a handler, following its state changes, for a
    // number of frames; answers the handler it stands in.
    uint32_t run_chain(uint32_t handler, uint32_t frames) {
        for (uint32_t i = 0; i < frames; i++) {
            const size_t before = goto_->count();
            call(handler, {kEffects, kList});
            if (goto_->count() > before) handler = last_goto();
        }
        return handler;
    }

    bool spawn_fails_ = false;
    testkit::Fake* list_ = nullptr;
    testkit::Fake* point_ = nullptr;
    testkit::Fake* spawn_ = nullptr;
    testkit::Fake* spawn_at_ = nullptr;
    testkit::Fake* spawn_ext_ = nullptr;
    testkit::Fake* sound_ = nullptr;
    testkit::Fake* release_ = nullptr;
    testkit::Fake* destroy_ = nullptr;
};

TEST_F(MoveEffectChainTest, WaitsForTheEffectPhaseWithItsCountsCleared) {
    put8(kEffects + 0x30, 16);
    put16(kEffects + 0x4C, 5);
    put16(kEffects + 0x4E, 7);
    put8(kPhase, 2);
    const auto before = snapshot();
    call(sym::common::func_801CBEF8_1096A48, {kEffects, kList});
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(get16(kEffects + 0x4C), 0);
    expect_only_changed(before, {{kEffects + 0x4C, kEffects + 0x50}});
}

TEST_F(MoveEffectChainTest, TheMoveIndexPicksTheColourAndTheFirstState) {
    struct Case {
        uint8_t move;
        Rgba rgb;
        uint32_t next;
        uint16_t stage;
    };
    const uint32_t plain = sym::common::func_801CC078_1096BC8, second = sym::common::func_801CC260_1096DB0;
    const uint32_t burst = sym::common::move_effect_colour_burst, finale = sym::common::move_effect_colour_finale;
    const Case cases[] = {
        {0, {255, 255, 255}, plain, 0},  {4, {255, 255, 255}, plain, 0},  {5, {255, 255, 255}, second, 2},
        {8, {255, 255, 255}, second, 2}, {9, {255, 255, 255}, plain, 0},  {15, {255, 255, 255}, plain, 0},
        {16, {255, 64, 0}, burst, 0},    {17, {0, 128, 255}, burst, 0},   {18, {255, 255, 0}, burst, 0},
        {19, {255, 255, 255}, plain, 0}, {30, {255, 64, 0}, finale, 2},   {31, {0, 128, 255}, finale, 2},
        {32, {255, 255, 0}, finale, 2},  {33, {255, 255, 255}, plain, 0}, {255, {255, 255, 255}, plain, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.move));
        start(c.move);
        put16(kEffects + 0x4C, 9);
        call(sym::common::func_801CBEF8_1096A48, {kEffects, kList});
        for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(get8(kEffects + 0x34 + i), c.rgb[i]);
        EXPECT_EQ(get16(kEffects + 0x4C), c.stage);
        EXPECT_EQ(last_goto(), c.next);
        EXPECT_EQ(goto_->calls().back().a[0], kEffects);
    }
    EXPECT_EQ(spawn_at_->count() + spawn_->count() + spawn_ext_->count(), 0u);
}

TEST_F(MoveEffectChainTest, FirstWaveBurstsAtTheChest) {
    struct Case {
        uint8_t move;
        uint32_t battle;
        uint16_t status;
        Rgba end;
        uint32_t count, point;
    };
    const Case cases[] = {
        {0, 0, 0, {0, 160, 255, 255}, 5, 3},      {2, 0, 0x100, {0, 160, 255, 255}, 10, 6},
        {3, 0, 0x0FF, {0, 160, 255, 255}, 15, 3}, {4, 1, 0, {0, 160, 255, 255}, 20, 3},
        {9, 0, 0, {255, 192, 0, 255}, 5, 3},      {10, 1, 0x100, {255, 192, 0, 255}, 10, 3},
        {11, 0, 0, {255, 192, 0, 255}, 15, 3},    {12, 0, 0, {255, 192, 0, 255}, 20, 3},
        {13, 0, 0, {0, 160, 255, 255}, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.move));
        battle_ = c.battle;
        put16(sym::player_status_flags, c.status);
        start(c.move);
        const size_t lists = list_->count();
        call(sym::common::func_801CC078_1096BC8, {kEffects, kList});
        ASSERT_EQ(list_->count(), lists + 2);
        EXPECT_EQ(list_->call(lists).a[0], kFighter);
        EXPECT_EQ(list_->call(lists + 1).a[0], kEffects);
        EXPECT_EQ(point_->calls().back().a[1], kList);
        EXPECT_EQ(point_->calls().back().a[2], kAnimation);
        EXPECT_EQ(point_->calls().back().a[3], c.point);
        expect_short_spawn(spawn_at_->calls().back(), 0, point(c.point), {255, 255, 255, 255}, c.end, c.count, 30,
                           1.25f, 8);
        EXPECT_EQ(get16(kEffects + 0x4C), 1);
        EXPECT_EQ(sound_->calls().back().a[0], 0x10Cu);
        EXPECT_EQ(last_goto(), sym::common::func_801CC260_1096DB0);
    }
    // A burst that could not be spawned leaves nothing to wait for.
    spawn_fails_ = true;
    const size_t sounds = sound_->count();
    call(sym::common::func_801CC078_1096BC8, {kEffects, kList});
    EXPECT_EQ(get16(kEffects + 0x4C), 2);
    EXPECT_EQ(sound_->count(), sounds);
    EXPECT_EQ(last_goto(), sym::common::func_801CC260_1096DB0);
}

TEST_F(MoveEffectChainTest, SecondWaveWaitsForTheFirstThenSpawnsARingAndTwoSparkSprays) {
    start(1);
    put16(kEffects + 0x4C, 1);
    put16(kEffects + 0x4E, 1);
    call(sym::common::func_801CC260_1096DB0, {kEffects, kList});
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(get16(kEffects + 0x4E), 1);

    struct Case {
        uint8_t move;
        uint32_t battle;
        uint16_t status;
        Rgba start, end, spark;
        uint32_t count, duration;
        float scale_y, scale_z;
    };
    constexpr uint32_t D = kBaseDuration + 60;
    const Case cases[] = {
        {1, 0, 0x100, {80, 255, 255}, {80, 255, 255}, {0, 160, 255}, 5, D, 2.5f, 2.75f},
        {4, 0, 0, {255, 255, 255}, {80, 255, 255}, {0, 160, 255}, 20, D, 3.25f, 3.0f},
        {5, 0, 0, {255, 128, 0}, {255, 128, 0}, {255, 0, 0}, 5, D + 30, 3.25f, 3.0f},
        {6, 1, 0x100, {255, 128, 0}, {255, 128, 0}, {255, 0, 0}, 10, D + 30, 3.25f, 3.0f},
        {8, 0, 0, {255, 255, 255}, {255, 128, 0}, {255, 0, 0}, 20, D + 30, 3.25f, 3.0f},
        {10, 0, 0, {255, 160, 0}, {255, 160, 0}, {255, 224, 0}, 10, D, 3.25f, 3.0f},
        {12, 0, 0, {255, 255, 255}, {255, 160, 0}, {255, 224, 0}, 20, D, 3.25f, 3.0f},
        {13, 0, 0, {255, 255, 255}, {80, 255, 255}, {0, 160, 255}, 20, D, 3.25f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.move));
        battle_ = c.battle;
        put16(sym::player_status_flags, c.status);
        start(c.move);
        put16(kEffects + 0x4C, 2);
        put16(kEffects + 0x4E, 1);
        const size_t log_before = call_log().size();
        call(sym::common::func_801CC260_1096DB0, {kEffects, kList});
        EXPECT_EQ(get16(kEffects + 0x4E), 0);

        const testkit::FakeCall& ring = spawn_->calls().back();
        EXPECT_EQ(ring.a[0], kEffects);
        EXPECT_EQ(ring.a[1], 1u);
        EXPECT_EQ(bits_f32(ring.a[2]), 1.5f);
        EXPECT_EQ(bits_f32(ring.a[3]), 2.5f);
        EXPECT_EQ(bits_f32(ring.stack[0]), -3.0f);
        for (uint32_t i = 0; i < 3; i++) {
            EXPECT_EQ(ring.stack[1 + i], c.start[i]);
            EXPECT_EQ(ring.stack[5 + i], c.end[i]);
        }
        EXPECT_EQ(ring.stack[4], 255u);
        EXPECT_EQ(ring.stack[8], 0u);
        for (uint32_t i = 9; i < 17; i++) EXPECT_EQ(ring.stack[i], 0u) << "colour 2 word " << i;
        EXPECT_EQ(ring.stack[17], 1u);
        EXPECT_EQ(ring.stack[18], c.duration);
        EXPECT_EQ(bits_f32(ring.stack[19]), 3.5f);
        EXPECT_EQ(bits_f32(ring.stack[20]), c.scale_y);
        EXPECT_EQ(bits_f32(ring.stack[21]), c.scale_z);
        EXPECT_EQ(ring.stack[22], 0u);
        EXPECT_EQ(ring.stack[23], 12u);

        const Rgba spark = {c.spark[0], c.spark[1], c.spark[2], 0};
        ASSERT_GE(spawn_at_->count(), 2u);
        const size_t n = spawn_at_->count();
        expect_short_spawn(spawn_at_->call(n - 2), 2, point(27), {255, 255, 255, 255}, spark, c.count, c.duration - 20,
                           4.0f, 9);
        const Place raised = {point(27).x, static_cast<float>(static_cast<double>(point(27).y) + 2.0), point(27).z};
        expect_short_spawn(spawn_at_->call(n - 1), 3, raised, {255, 255, 255, 255}, spark, c.count, c.duration - 10,
                           4.5f, 8);
        // The ring, its sound, then the sparks at the hand.
        const std::vector<uint32_t> log(call_log().begin() + log_before, call_log().end());
        const std::vector<uint32_t> order = {
            sym::battle_flag_get,         sym::common::effect_spawn,     sym::sound_play,
            sym::process_list_objects,    sym::model_get_point_position, sym::process_list_objects,
            sym::common::effect_spawn_at, sym::common::effect_spawn_at,  sym::process_goto};
        EXPECT_EQ(log, order);
        EXPECT_EQ(sound_->calls().back().a[0], 0x10Du);
        EXPECT_EQ(last_goto(), sym::common::move_effect_finish);
    }
}

TEST_F(MoveEffectChainTest, MoveFiveSkipsTheFirstWave) {
    start(5);
    EXPECT_EQ(run_chain(sym::common::func_801CBEF8_1096A48, 2), sym::common::move_effect_finish);
    EXPECT_EQ(spawn_ext_->count(), 0u);
    ASSERT_EQ(spawn_->count(), 1u);
    EXPECT_EQ(spawn_->call().a[1], 1u);
    ASSERT_EQ(spawn_at_->count(), 2u);
    EXPECT_EQ(spawn_at_->call(0).a[1], 2u);
    EXPECT_EQ(spawn_->call().stack[18], kBaseDuration + 90u);
}

TEST_F(MoveEffectChainTest, APlainMoveWaitsForItsFirstWaveToEnd) {
    start(2);
    EXPECT_EQ(run_chain(sym::common::func_801CBEF8_1096A48, 5), sym::common::func_801CC260_1096DB0);
    EXPECT_EQ(spawn_at_->count(), 1u);
    put16(kEffects + 0x4C, get16(kEffects + 0x4C) + 1);  // the burst ends
    EXPECT_EQ(run_chain(sym::common::func_801CC260_1096DB0, 1), sym::common::move_effect_finish);
    EXPECT_EQ(spawn_at_->count(), 3u);
    EXPECT_EQ(spawn_->count(), 1u);
}

TEST_F(MoveEffectChainTest, ColouredMovesBurstAndEndInTheirColour) {
    start(16);
    put8(kEffects + 0x34, 0);
    EXPECT_EQ(run_chain(sym::common::func_801CBEF8_1096A48, 3), sym::common::move_effect_colour_finale);
    ASSERT_EQ(spawn_ext_->count(), 1u);
    expect_short_spawn(spawn_ext_->call(), 0, point(3), {255, 255, 255, 255}, {255, 64, 0, 255}, 10, 30, 5.0f, 8);
    EXPECT_EQ(get16(kEffects + 0x4C), 1);
    EXPECT_EQ(sound_->call().a[0], 0x10Cu);
    EXPECT_EQ(spawn_at_->count(), 0u);

    put16(kEffects + 0x4C, 2);
    put16(kEffects + 0x4E, 1);
    EXPECT_EQ(run_chain(sym::common::move_effect_colour_finale, 1), sym::common::move_effect_finish);
    EXPECT_EQ(get16(kEffects + 0x4E), 0);
    ASSERT_EQ(spawn_at_->count(), 2u);
    expect_short_spawn(spawn_at_->call(0), 7, {1.5f, 2.5f, -3.0f}, {255, 64, 0, 255}, {255, 64, 0, 0}, 1, 60, 5.5f, 12);
    expect_short_spawn(spawn_at_->call(1), 2, point(27), {255, 64, 0, 255}, {255, 64, 0, 0}, 30, 60, 6.0f, 9);
    EXPECT_EQ(sound_->calls().back().a[0], 0x10Au);

    // A burst that could not be spawned: the finale follows at once.
    spawn_fails_ = true;
    start(18);
    put16(sym::player_status_flags, 0x100);
    EXPECT_EQ(run_chain(sym::common::func_801CBEF8_1096A48, 2), sym::common::move_effect_colour_finale);
    EXPECT_EQ(get16(kEffects + 0x4C), 2);
    EXPECT_EQ(point_->calls().back().a[3], 6u);
    EXPECT_EQ(spawn_ext_->calls().back().stack[5], 255u);
    EXPECT_EQ(spawn_ext_->calls().back().stack[6], 255u);
    EXPECT_EQ(spawn_ext_->calls().back().stack[7], 0u);
}

TEST_F(MoveEffectChainTest, MovesFromThirtyGoStraightToTheFinale) {
    start(31);
    EXPECT_EQ(run_chain(sym::common::func_801CBEF8_1096A48, 2), sym::common::move_effect_finish);
    EXPECT_EQ(spawn_ext_->count(), 0u);
    ASSERT_EQ(spawn_at_->count(), 2u);
    expect_short_spawn(spawn_at_->call(1), 2, point(27), {0, 128, 255, 255}, {0, 128, 255, 0}, 30, 60, 6.0f, 9);
}

TEST_F(MoveEffectChainTest, FinishWaitsForTheEndRequestAndEveryEffect) {
    struct Case {
        uint16_t ended, spawned;
        bool ends;
    };
    const Case cases[] = {
        {0x8002, 0, true}, {0x8001, 0, false}, {0x0002, 0, false}, {0x8004, 3, false},
        {0x8005, 3, true}, {0x8006, 3, true},  {0x0005, 3, false}, {0xFFFF, 0x7FFD, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ended);
        put32(sym::common::move_effect_ptr, kEffects);
        put16(kEffects + 0x4C, c.ended);
        put16(kEffects + 0x4E, c.spawned);
        const size_t destroyed = destroy_->count();
        call(sym::common::move_effect_finish, {kEffects, kList});
        EXPECT_EQ(destroy_->count(), destroyed + (c.ends ? 1 : 0));
        EXPECT_EQ(get32(sym::common::move_effect_ptr), c.ends ? 0u : kEffects);
    }
}

TEST_F(MoveEffectChainTest, FinishReleasesTheMoveFilesOnlyOutsideBattles) {
    for (uint32_t battle : {0u, 1u, 2u}) {
        SCOPED_TRACE(battle);
        battle_ = battle;
        put32(sym::common::move_effect_ptr, kEffects);
        put16(kEffects + 0x4C, 0x8002);
        put16(kEffects + 0x4E, 0);
        const size_t released = release_->count();
        call(sym::common::move_effect_finish, {kEffects, kList});
        EXPECT_EQ(destroy_->calls().back().a[0], kEffects);
        if (battle == 1) {
            EXPECT_EQ(release_->count(), released);
            continue;
        }
        const uint32_t files[] = {0x1AA, 0x1AB, 0x1AC, 0x1AD, 0x1AF};
        ASSERT_EQ(release_->count(), released + 5);
        for (uint32_t i = 0; i < 5; i++) EXPECT_EQ(release_->call(released + i).a[0], files[i]);
    }
}

}  // namespace
