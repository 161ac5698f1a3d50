// The footstep and step sounds chosen by the ground.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/common.h"
#include "testkit/guest.h"

namespace {

using game::bits_f32;

constexpr uint32_t kProcess = 0x80240000, kObject = 0x80240100, kModel = 0x80240200, kAnimation = 0x80240300;
constexpr uint32_t kPlayerObject = 0x80241000, kPlayerModel = 0x80241100;
constexpr uint32_t kScene = 0x0123, kClass = 2;
constexpr uint32_t kStepVolume = 0x3F400000;  // 0.75

class FootstepTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kProcess + 0x24, kObject);
        put32(kObject + 0x2C, kModel);
        put32(kProcess + 0x5C, kAnimation);
        model(kModel, 1.0f, 2.0f, 3.0f);
        put32(sym::game_state + 0xE0, kPlayerObject);
        put32(kPlayerObject + 0x2C, kPlayerModel);
        model(kPlayerModel, 10.0f, 20.0f, 30.0f);
        put16(sym::game_state + 0x04, kScene);
        put8(sym::common::scene_footstep_class + kScene, kClass);
        put32(sym::common::step_sound_volume, kStepVolume);
        for (uint32_t step = 0; step < 7; step++) {
            for (uint32_t wet = 0; wet < 2; wet++) {
                put16(sym::common::step_sounds_default + 4 * step + 2 * wet, 0x100 + 2 * step + wet);
                put16(sym::common::step_sounds_kind29 + 4 * step + 2 * wet, 0x200 + 2 * step + wet);
                put16(sym::common::step_sounds_kind50 + 4 * step + 2 * wet, 0x300 + 2 * step + wet);
            }
        }
        fresh_fakes();
    }
    void model(uint32_t m, float x, float y, float z) {
        putf(m + 4, x);
        putf(m + 8, y);
        putf(m + 12, z);
    }
    // The ground under the probe gives footstep id `id`.
    void ground(uint16_t id, uint8_t material = 3) {
        hit_ = true;
        material_ = material;
        put16(sym::common::footstep_id_table + 16 * kClass + 2 * material, id);
    }
    // The probe and the sound, with their calls forgotten.
    void fresh_fakes() {
        probe_ =
            &fake(sym::common::collision_probe_excl1_hit).records_stack(2).does([this](uint8_t*, MipsContext* ctx) {
                put8(sym::game_state + 0x35B, hit_ ? material_ : 0);
                ctx->r2 = hit_ ? 1 : 0;
            });
        play_ = &fake(sym::common::sound_play_at).records_stack(1);
    }
    // One sound played at the process's model: its id and volume factor.
    std::pair<uint32_t, float> played() const {
        EXPECT_EQ(play_->count(), 1u);
        if (play_->count() != 1) return {0, 0.0f};
        const auto& c = play_->call();
        EXPECT_EQ(bits_f32(c.a[0]), 1.0f);
        EXPECT_EQ(bits_f32(c.a[1]), 2.0f);
        EXPECT_EQ(bits_f32(c.a[2]), 3.0f);
        return {c.a[3], bits_f32(c.stack[0])};
    }

    bool hit_ = false;
    uint8_t material_ = 0;
    testkit::Fake* probe_ = nullptr;
    testkit::Fake* play_ = nullptr;
};

TEST_F(FootstepTest, OwnKindPlaysWithoutLookingAtTheGround) {
    EXPECT_EQ(call(sym::common::footstep_sound_play, {kProcess, 0x302}), 0u);
    EXPECT_EQ(probe_->count(), 0u);
    EXPECT_EQ(played(), (std::pair<uint32_t, float>{0x30F, 1.0f}));
}

TEST_F(FootstepTest, FootstepByGroupAndKindProbedUnderThePlayer) {
    const struct {
        uint16_t id;
        uint32_t kind, sound;
    } cases[] = {{0x661, 0, 0x308}, {0x679, 1, 0x30C}, {0x672, 0, 0x30A}, {0x675, 1, 0x30E},
                 {0x67A, 0, 0x309}, {0x000, 1, 0x30D}, {0x676, 0, 0x308}, {0x671, 0, 0x308}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id << " " << c.kind);
        fresh_fakes();
        ground(c.id, static_cast<uint8_t>(c.kind + 1));
        EXPECT_EQ(call(sym::common::footstep_sound_play, {kProcess, c.kind}), 1u);
        ASSERT_EQ(probe_->count(), 1u);
        const auto& p = probe_->call();
        EXPECT_EQ(p.f12, 10.0f);
        EXPECT_EQ(p.f14, 20.0f);
        EXPECT_EQ(bits_f32(p.a[2]), 30.0f);
        EXPECT_EQ(bits_f32(p.a[3]), 10.0f);
        EXPECT_EQ(bits_f32(p.stack[0]), 15.0f);
        EXPECT_EQ(bits_f32(p.stack[1]), 30.0f);
        EXPECT_EQ(played(), (std::pair<uint32_t, float>{c.sound, 1.0f}));
    }
}

TEST_F(FootstepTest, NoGroundUnderThePlayerPlaysNothing) {
    EXPECT_EQ(call(sym::common::footstep_sound_play, {kProcess, 0}), 0u);
    EXPECT_EQ(play_->count(), 0u);
}

TEST_F(FootstepTest, MaterialFlagsAndTheirGetters) {
    constexpr uint32_t kFlags = 0x80250000;
    const struct {
        uint16_t id;
        bool hit;
        uint8_t a, b;
    } cases[] = {{0x67B, true, 1, 1}, {0x67C, true, 0, 1}, {0x672, true, 1, 0}, {0x661, true, 1, 0},
                 {0x67F, true, 1, 1}, {0x000, true, 0, 0}, {0x67B, false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id << " " << c.hit);
        fresh_fakes();
        ground(c.id);
        hit_ = c.hit;
        put8(kFlags, 0xAA);
        put8(kFlags + 1, 0xAA);
        call(sym::common::ground_material_flags, {kProcess, kFlags, kFlags + 1});
        EXPECT_EQ(get8(kFlags), c.a);
        EXPECT_EQ(get8(kFlags + 1), c.b);
        const auto& p = probe_->call();
        EXPECT_EQ(p.f12, 1.0f) << "probed under the process itself";
        EXPECT_EQ(p.f14, 4.0f);
        EXPECT_EQ(bits_f32(p.stack[0]), -3.0f);
        EXPECT_EQ(call(sym::common::ground_is_marked_floor, {kProcess}), c.a);
        EXPECT_EQ(call(sym::common::ground_flag_b_get, {kProcess}), c.b);
    }
}

class StepSoundTest : public FootstepTest {
protected:
    void SetUp() override {
        FootstepTest::SetUp();
        wet_ = &fake(sym::common::ground_is_marked_floor);
        rain_ = &fake(sym::sound_is_playing);
    }
    void step(uint32_t index) { call(sym::common::actor_step_sound_play, {kProcess, index}); }
    testkit::Fake* wet_ = nullptr;
    testkit::Fake* rain_ = nullptr;
};

TEST_F(StepSoundTest, TableByKindAndColumnByTheWetGround) {
    const struct {
        uint16_t kind;
        uint32_t wet, step, sound;
    } cases[] = {
        {0x29, 0, 0, 0x200}, {0x2C, 1, 5, 0x20B}, {0x50, 1, 2, 0x305}, {0x4057, 0, 3, 0x106}, {0x0129, 1, 1, 0x103}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.kind << " " << c.step);
        fresh_fakes();
        wet_ = &fake(sym::common::ground_is_marked_floor).returns(c.wet);
        put16(kAnimation + 0x0E, c.kind);
        step(c.step);
        ASSERT_EQ(wet_->count(), 1u);
        EXPECT_EQ(wet_->call().a[0], kProcess);
        EXPECT_EQ(played(), (std::pair<uint32_t, float>{c.sound, 0.75f}));
    }
}

TEST_F(StepSoundTest, LastStepIsWetByTheSceneNotTheGround) {
    const struct {
        uint16_t scene;
        uint32_t playing, sound;
        bool asks;
    } cases[] = {{0x29, 0, 0x10D, false}, {0x38, 0, 0x10C, true}, {0x38, 5, 0x10D, true}, {0x39, 1, 0x10C, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        fresh_fakes();
        wet_ = &fake(sym::common::ground_is_marked_floor).returns(1);
        rain_ = &fake(sym::sound_is_playing).returns(c.playing);
        put16(sym::game_state + 0x04, c.scene);
        step(6);
        EXPECT_EQ(wet_->count(), 0u);
        EXPECT_EQ(probe_->count(), 0u);
        ASSERT_EQ(rain_->count(), c.asks ? 1u : 0u);
        if (c.asks) EXPECT_EQ(rain_->call().a[0], 0x238u);
        EXPECT_EQ(played(), (std::pair<uint32_t, float>{c.sound, 1.5f}));
    }
}

TEST_F(StepSoundTest, StepPastTheTableRowsPlaysNothing) {
    for (uint32_t index : {7u, 0xFFu}) {
        step(index);
        EXPECT_EQ(play_->count(), 0u) << index;
        EXPECT_EQ(wet_->count(), 0u);
    }
    step(0x106);  // only the low byte is the step
    EXPECT_EQ(play_->count(), 1u);
}

}  // namespace
