// The controls of the longer-lived effects: the flake field's record and its
// burst of sixty flakes, the screen pair's and the rig's start, stop and show
// words, the rig's poses and its keyframe animation over its named timer, the
// rising flipbook's spawn with its camera path, and the sign handles.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../sink_strip_flicker/spawn_fixture.h"

namespace {

using namespace spawn_test;

constexpr uint32_t kField = ss::fx_scatter_record;
constexpr uint32_t kTransforms = ss::fx_three_part_transforms;
constexpr uint32_t kPoseA = 0x80680000, kPoseB = 0x80680100;
constexpr uint32_t kHandleWord = 0x80690000;

class EffectControlsTest : public SpawnTest {
protected:
    void SetUp() override {
        SpawnTest::SetUp();
        children = 0;
        fail_child = 0;
        child_->does([this](uint8_t*, MipsContext* c) {
            ++children;
            c->r2 = (pool_empty || children == fail_child) ? 0 : static_cast<int32_t>(kProcess);
        });
    }

    unsigned children = 0;
    unsigned fail_child = 0;  // the n-th process asked for is refused (0: none)
};

// --- The flake field ---

struct Flake {
    float x, y, z;
    bool operator==(const Flake&) const = default;
};

class FlakeBurstTest : public EffectControlsTest {
protected:
    void SetUp() override {
        EffectControlsTest::SetUp();
        flake_ = &fake(ss::scene_fx_flake_spawn).returns(0);
    }

    // The burst with origin (10, 80), a = 50, b = 0.5, scale 0.25, step 0.125.
    void burst(float spread, float cell) {
        args({0, 0, game::f32_bits(80.0f), game::f32_bits(spread), game::f32_bits(cell), game::f32_bits(0.5f),
              game::f32_bits(0.25f), game::f32_bits(0.125f)});
        ctx()->f12.fl = 10.0f;
        ctx()->f14.fl = 50.0f;
        run_at(ss::scene_fx_flake_burst);
    }

    std::vector<Flake> flakes() const {
        std::vector<Flake> out;
        for (const auto& c : flake_->calls()) out.push_back({c.f12, c.f14, game::bits_f32(c.a[2])});
        return out;
    }

    testkit::Fake* flake_ = nullptr;
};

TEST_F(FlakeBurstTest, FillsTheFieldAndSpawnsTwoFlakesPerColumnFromTheRestartedSequence) {
    put32(ss::effect_random_seed, 0x0BADBEEF);
    call(ss::scene_fx_seed_reset_b);
    const auto before = snapshot();
    burst(70.0f, 1.0f);
    const std::vector<float> field = {10.0f, 50.0f, 80.0f, 1.0f, 0.5f, 0.25f, 0.125f};
    for (uint32_t i = 0; i < 7; i++) EXPECT_EQ(getf(kField + 4 * i), field[i]) << i;

    // The generator's values, drawn x, z, height, height for each column.
    uint32_t seed = 1;
    auto unit = [&seed] {
        seed = seed * 0x5D588B65u + 1;
        return static_cast<float>(seed >> 24) / 255.0f;
    };
    std::vector<Flake> expected;
    for (int column = 0; column < 30; column++) {
        const float u = unit() - 0.5f, w = unit() - 0.5f;
        for (int n = 0; n < 2; n++) {
            const float height = 25.0f * unit();
            expected.push_back({70.0f * u, height, 70.0f * w});
        }
    }
    // The first column from the first four values 93, 224, 47 and 166 (of 255).
    ASSERT_GE(expected.size(), 2u);
    EXPECT_EQ(expected[0],
              (Flake{70.0f * (93.0f / 255.0f - 0.5f), 25.0f * (47.0f / 255.0f), 70.0f * (224.0f / 255.0f - 0.5f)}));
    EXPECT_EQ(expected[1].y, 25.0f * (166.0f / 255.0f));
    // Every flake is asked for although the spawns are refused.
    EXPECT_EQ(flakes(), expected);
    EXPECT_EQ(get32(ss::effect_random_seed), seed);  // 120 values drawn
    expect_only_changed(before, {{kField, kField + 28}, {ss::effect_random_seed, ss::effect_random_seed + 4}});
}

TEST_F(FlakeBurstTest, FlakesSpanTheSpreadTimesTheCellAndHeightsUpToAB) {
    const struct {
        float unit, spread, cell;
        Flake flake;
    } cases[] = {
        {0.0f, 70.0f, 1.0f, {-35.0f, 0.0f, -35.0f}},
        {1.0f, 70.0f, 1.0f, {35.0f, 25.0f, 35.0f}},
        {1.0f, 10.0f, 4.0f, {20.0f, 25.0f, 20.0f}},
        {0.5f, 70.0f, 1.0f, {0.0f, 12.5f, 0.0f}},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        SCOPED_TRACE(c.unit);
        auto& random = fake(ss::scene_random_unit).returns_f(c.unit);
        burst(c.spread, c.cell);
        EXPECT_EQ(random.count(), 120u);
        EXPECT_EQ(flakes(), std::vector<Flake>(60, c.flake));
    }
}

TEST_F(EffectControlsTest, FlakeParametersReplaceTheFieldWithoutSpawning) {
    constexpr uint32_t kParams = 0x80680200;
    for (uint32_t i = 0; i < 8; i++) putf(kParams + 4 * i, 1.5f + static_cast<float>(i));
    auto& flake = fake(ss::scene_fx_flake_spawn);
    const auto before = snapshot();
    call(ss::scene_fx_flake_params_set, {kParams});
    for (uint32_t i = 0; i < 7; i++) EXPECT_EQ(getf(kField + 4 * i), 1.5f + static_cast<float>(i)) << i;
    expect_only_changed(before, {{kField, kField + 28}});
    EXPECT_EQ(flake.count(), 0u);
}

// --- The screen pair and the rig ---

TEST_F(EffectControlsTest, ScreenPairStartsBothScreensOrAnswers0) {
    const struct {
        const char* name;
        unsigned fail_child;
        uint32_t result;
        unsigned asked;
    } cases[] = {
        {"both made", 0, 1, 2},
        {"no screen A: B not tried", 1, 0, 1},
        {"no screen B: A stays", 2, 0, 2},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        SCOPED_TRACE(c.name);
        fail_child = c.fail_child;
        const auto before = snapshot();
        EXPECT_EQ(call(ss::scene_fx_screen_pair_start), c.result);
        ASSERT_EQ(child_->count(), c.asked);
        EXPECT_EQ(child_->call(0).a[0], kHost);
        EXPECT_EQ(child_->call(0).a[1], ss::scene_fx_screen_a_descriptor);
        if (c.asked == 2) {
            EXPECT_EQ(child_->call(1).a[0], kHost);
            EXPECT_EQ(child_->call(1).a[1], ss::scene_fx_screen_b_descriptor);
        }
        if (c.result == 0) {
            expect_only_changed(before, {});
            continue;
        }
        EXPECT_EQ(get32(ss::scene_fx_screen_pair_alive), 1u);
        EXPECT_EQ(get32(ss::scene_fx_screen_pair_visible), 1u);
    }
}

TEST_F(EffectControlsTest, RigStartsAliveAndShownOrAnswers0) {
    EXPECT_EQ(call(ss::scene_rig_start), 1u);
    expect_spawned_from(ss::scene_rig_descriptor);
    EXPECT_EQ(get32(ss::scene_rig_alive), 1u);
    EXPECT_EQ(get32(ss::scene_rig_visible), 1u);

    TearDown();
    SetUp();
    pool_empty = true;
    const auto before = snapshot();
    EXPECT_EQ(call(ss::scene_rig_start), 0u);
    expect_only_changed(before, {});
}

TEST_F(EffectControlsTest, StopAndShowWriteTheAliveAndVisibleWords) {
    const struct {
        const char* name;
        uint32_t routine, arg;
        uint32_t alive_word, visible_word;
        uint32_t alive, visible;  // the words after the call, from 7 and 7
    } cases[] = {
        {"pair stop", ss::scene_fx_screen_pair_stop, 0, ss::scene_fx_screen_pair_alive,
         ss::scene_fx_screen_pair_visible, 0, 7},
        {"pair hide", ss::scene_fx_screen_pair_show, 0, ss::scene_fx_screen_pair_alive,
         ss::scene_fx_screen_pair_visible, 7, 0},
        {"pair show", ss::scene_fx_screen_pair_show, 0x12345, ss::scene_fx_screen_pair_alive,
         ss::scene_fx_screen_pair_visible, 7, 0x12345},
        {"rig stop", ss::scene_rig_stop, 0, ss::scene_rig_alive, ss::scene_rig_visible, 0, 0},
        {"rig hide", ss::scene_rig_show, 0, ss::scene_rig_alive, ss::scene_rig_visible, 7, 0},
        {"rig show", ss::scene_rig_show, 1, ss::scene_rig_alive, ss::scene_rig_visible, 7, 1},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        SCOPED_TRACE(c.name);
        put32(c.alive_word, 7);
        put32(c.visible_word, 7);
        const auto before = snapshot();
        call(c.routine, {c.arg});
        EXPECT_EQ(get32(c.alive_word), c.alive);
        EXPECT_EQ(get32(c.visible_word), c.visible);
        expect_only_changed(before, {{c.alive_word, c.alive_word + 4}, {c.visible_word, c.visible_word + 4}});
        EXPECT_EQ(destroy_->count(), 0u);
    }
}

TEST_F(EffectControlsTest, APoseIsCopiedIntoTheThreeTransforms) {
    for (uint32_t i = 0; i < 27; i++) putf(kPoseA + 4 * i, 0.5f * static_cast<float>(i) - 3.0f);
    const auto before = snapshot();
    call(ss::scene_rig_transforms_set, {kPoseA});
    EXPECT_EQ(get_bytes(kTransforms, 108), get_bytes(kPoseA, 108));
    expect_only_changed(before, {{kTransforms, kTransforms + 108}});
}

class RigAnimateTest : public EffectControlsTest {
protected:
    void SetUp() override {
        EffectControlsTest::SetUp();
        now = 0.0;
        putd(ss::scene_rig_time_unit, 1000000.0);
        reached_ = &fake(ss::scene_timer_elapsed_at_least).does([this](uint8_t*, MipsContext* c) {
            c->r2 = static_cast<double>(game::bits_f32(static_cast<uint32_t>(c->r6))) <= now ? 1 : 0;
        });
        fake(ss::scene_timer_elapsed_us).does([this](uint8_t*, MipsContext* c) {
            const uint64_t us = static_cast<uint64_t>(now * 1000000.0);
            c->r2 = static_cast<int32_t>(us >> 32);
            c->r3 = static_cast<int32_t>(us & 0xFFFFFFFFu);
        });
        fake(sym::u64_to_double).does([](uint8_t*, MipsContext* c) {
            const uint64_t v =
                (static_cast<uint64_t>(static_cast<uint32_t>(c->r4)) << 32) | static_cast<uint32_t>(c->r5);
            c->f0.d = static_cast<double>(v);
        });
        stop_ = &fake(ss::scene_timer_stop);
        lerp_ = &fake(ss::scene_rig_transform_lerp);
    }

    uint32_t animate(float start, float end) {
        args({0, 0, kPoseA, kPoseB});
        ctx()->f12.fl = start;
        ctx()->f14.fl = end;
        run_at(ss::scene_rig_animate);
        return v0();
    }

    double now = 0.0;  // seconds on the rig's timer
    testkit::Fake *reached_ = nullptr, *stop_ = nullptr, *lerp_ = nullptr;
};

TEST_F(RigAnimateTest, TimerStartNamesTheRigClock) {
    auto& start = fake(ss::scene_timer_start);
    call(ss::scene_rig_timer_start);
    ASSERT_EQ(start.count(), 1u);
    EXPECT_EQ(start.call().a[0], 3u);
    EXPECT_EQ(start.call().a[1], 8433u);
}

TEST_F(RigAnimateTest, MovesFromPoseAToPoseBBetweenTheTimesAndEndsAfterTheEnd) {
    const struct {
        double now;
        float start, end;
        uint32_t result;
        float t;  // -1: no transform written
    } cases[] = {
        {0.5, 1.0f, 3.0f, 0, -1.0f},                               // before the start
        {1.0, 1.0f, 3.0f, 0, 0.0f},                                // at the start
        {2.0, 1.0f, 3.0f, 0, 0.5f},                                // the midpoint
        {2.5, 1.0f, 3.0f, 0, 0.75f}, {3.0, 1.0f, 3.0f, 1, -1.0f},  // the end: done
        {9.0, 1.0f, 3.0f, 1, -1.0f}, {1.0, 2.0f, 2.0f, 0, -1.0f},  // no span: before it nothing, at it done
        {2.0, 2.0f, 2.0f, 1, -1.0f},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        SCOPED_TRACE(c.now);
        SCOPED_TRACE(c.start);
        now = c.now;
        const auto before = snapshot();
        EXPECT_EQ(animate(c.start, c.end), c.result);
        // The end time is tested first, on the rig's timer (3, 8433).
        ASSERT_GE(reached_->count(), 1u);
        EXPECT_EQ(reached_->call(0).a[0], 3u);
        EXPECT_EQ(reached_->call(0).a[1], 8433u);
        EXPECT_EQ(game::bits_f32(reached_->call(0).a[2]), c.end);
        if (c.result == 1) {
            EXPECT_EQ(reached_->count(), 1u);
            ASSERT_EQ(stop_->count(), 1u);
            EXPECT_EQ(stop_->call().a[0], 3u);
            EXPECT_EQ(stop_->call().a[1], 8433u);
        } else {
            ASSERT_EQ(reached_->count(), 2u);
            EXPECT_EQ(game::bits_f32(reached_->call(1).a[2]), c.start);
            EXPECT_EQ(stop_->count(), 0u);
        }
        if (c.t < 0.0f) {
            EXPECT_EQ(lerp_->count(), 0u);
        } else {
            ASSERT_EQ(lerp_->count(), 3u);
            for (uint32_t k = 0; k < 3; k++) {
                EXPECT_EQ(lerp_->call(k).a[0], kTransforms + 36 * k);
                EXPECT_EQ(lerp_->call(k).a[1], kPoseA + 36 * k);
                EXPECT_EQ(lerp_->call(k).a[2], kPoseB + 36 * k);
                EXPECT_EQ(game::bits_f32(lerp_->call(k).a[3]), c.t);
            }
        }
        expect_only_changed(before, {});
    }
}

// --- The rising flipbook ---

TEST_F(EffectControlsTest, RisingFlipbookSpawnKeepsItsFloatsAndPushesCameraPath2) {
    auto& push = fake(sym::script_library::camera_path_push);
    for (uint32_t at = 0x90; at < 0xB4; at += 4) put32(kProcess + at, 0xEEEEEEEE);
    const auto before = snapshot();
    EXPECT_EQ(spawn(ss::scene_fx_rise20_spawn,
                    {0, 0, bits(35.0f), bits(338.0f), bits(122.0f), bits(22.0f), bits(3.0f), bits(2.5f), 0xFFFF0014},
                    -46.0f, -23.0f),
              1u);
    expect_spawned_from(ss::scene_fx_rise20_descriptor);
    const std::vector<float> floats = {-46.0f, -23.0f, 35.0f, 338.0f, 122.0f, 22.0f, 3.0f, 2.5f};
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(getf(kProcess + 0x90 + 4 * i), floats[i]) << i;
    EXPECT_EQ(get16(kProcess + 0xB0), 0u);
    EXPECT_EQ(get16(kProcess + 0xB2), 20u);
    expect_only_changed(before, {{kProcess + 0x90, kProcess + 0xB4}});
    ASSERT_EQ(push.count(), 1u);
    EXPECT_EQ(push.call().a[0], 2u);
    EXPECT_EQ(push.call().a[1], 0u);
    EXPECT_EQ(call_log().back(), push.vram());  // after the process was made

    TearDown();
    SetUp();
    auto& no_push = fake(sym::script_library::camera_path_push);
    expect_refused_when_pool_empty(ss::scene_fx_rise20_spawn, {0, 0, 0, 0, 0, 0, 0, 0, 20});
    EXPECT_EQ(no_push.count(), 0u);
}

// --- The signs ---

class SignTest : public EffectControlsTest {
protected:
    uint32_t sign(uint32_t sequence = 0x105, uint32_t variant = 0x201) {
        return spawn(ss::scene_fx_sign_spawn, {kHandleWord, bits(1.0f), bits(2.0f), bits(3.0f), bits(90.0f),
                                               bits(-45.0f), bits(30.0f), bits(1.5f), bits(0.75f), sequence, variant});
    }
    uint32_t stop(uint32_t handle) { return call(ss::scene_fx_sign_stop, {handle}); }
    uint32_t run(uint32_t handle) const { return get32(ss::scene_fx_sign_runs + 4 * handle); }
};

TEST_F(SignTest, ResetClearsEveryRunWordAndTheCount) {
    for (uint32_t i = 0; i < 33; i++) put32(ss::scene_fx_sign_runs + 4 * i, 0x11 + i);
    put32(ss::scene_fx_sign_count, 17);
    const auto before = snapshot();
    call(ss::scene_fx_sign_reset);
    for (uint32_t i = 0; i < 32; i++) EXPECT_EQ(run(i), 0u) << i;
    EXPECT_EQ(get32(ss::scene_fx_sign_count), 0u);
    expect_only_changed(before, {{ss::scene_fx_sign_runs, ss::scene_fx_sign_runs + 128},
                                 {ss::scene_fx_sign_count, ss::scene_fx_sign_count + 4}});
}

TEST_F(SignTest, SpawnsGetHandlesInOrderAndFillTheWorkArea) {
    call(ss::scene_fx_sign_reset);
    for (uint32_t handle = 0; handle < 3; handle++) {
        put32(kHandleWord, 0xEEEEEEEE);
        put8(kProcess + 0xB3, 0xEE);
        EXPECT_EQ(sign(), 1u);
        EXPECT_EQ(get32(kHandleWord), handle);
        EXPECT_EQ(get32(ss::scene_fx_sign_count), handle + 1);
        EXPECT_EQ(run(handle), 1u);
        EXPECT_EQ(get8(kProcess + 0xB0), handle);
        EXPECT_EQ(get8(kProcess + 0xB1), 0x05u);  // low bytes
        EXPECT_EQ(get8(kProcess + 0xB2), 0x01u);
        EXPECT_EQ(get8(kProcess + 0xB3), 0u);
    }
    EXPECT_EQ(run(3), 0u);
    const std::vector<float> floats = {1.0f, 2.0f, 3.0f, 90.0f, -45.0f, 30.0f, 1.5f, 0.75f};
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(getf(kProcess + 0x90 + 4 * i), floats[i]) << i;
    ASSERT_EQ(child_->count(), 3u);
    EXPECT_EQ(child_->call(2).a[0], kHost);
    EXPECT_EQ(child_->call(2).a[1], ss::scene_fx_sign_descriptor);
}

TEST_F(SignTest, StopEndsOnlyAGivenOutHandle) {
    call(ss::scene_fx_sign_reset);
    for (int i = 0; i < 3; i++) sign();
    const struct {
        uint32_t handle, result;
    } cases[] = {{1, 1}, {3, 0}, {32, 0}, {0xFFFFFFFF, 0}, {0x80000000, 0}, {1, 1}, {0, 1}};
    std::vector<uint32_t> runs = {1, 1, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handle);
        const auto before = snapshot();
        EXPECT_EQ(stop(c.handle), c.result);
        if (c.result == 0) expect_only_changed(before, {});
        if (c.result == 1) runs[c.handle] = 0;
        EXPECT_EQ((std::vector<uint32_t>{run(0), run(1), run(2)}), runs);
    }
}

TEST_F(SignTest, A33rdSpawnSinceTheResetIsRefusedAndTheTableKeepsItsBounds) {
    call(ss::scene_fx_sign_reset);
    for (uint32_t i = 0; i < 32; i++) ASSERT_EQ(sign(), 1u) << i;
    EXPECT_EQ(get32(kHandleWord), 31u);
    put32(kHandleWord, 0xEEEEEEEE);
    const auto before = snapshot();
    EXPECT_EQ(sign(), 0u);
    expect_only_changed(before, {});
    EXPECT_EQ(child_->count(), 32u);  // no process asked for
    EXPECT_EQ(stop(32), 0u);
    EXPECT_EQ(stop(31), 1u);
    // After a reset the handles start again at 0.
    call(ss::scene_fx_sign_reset);
    EXPECT_EQ(sign(), 1u);
    EXPECT_EQ(get32(kHandleWord), 0u);
}

TEST_F(SignTest, WithoutAProcessNoHandleIsTaken) {
    call(ss::scene_fx_sign_reset);
    sign();
    put32(kHandleWord, 0xEEEEEEEE);
    pool_empty = true;
    const auto before = snapshot();
    EXPECT_EQ(sign(), 0u);
    expect_only_changed(before, {});
    pool_empty = false;
    EXPECT_EQ(sign(), 1u);
    EXPECT_EQ(get32(kHandleWord), 1u);
}

}  // namespace
