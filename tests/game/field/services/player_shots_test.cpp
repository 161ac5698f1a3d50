// The player's shots: the fire into a free entry of the shots in flight (at
// most four), the start with its effect and sound, and the flight that ends at
// the range or one frame after crossing the collision.
#include <gtest/gtest.h>

#include <cmath>

#include "game/kit.h"
#include "math_fakes.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using game::bits_f32;
using game::f32_bits;

constexpr uint32_t kShotList = sym::game_state + 0x20C;
constexpr uint32_t kShot = 0x80600000, kDescriptorWords = 0x80610000, kRoot = 0x80620000;

class PlayerShotsTest : public field_test::MathFakedTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fake_angle_math();
        for (uint32_t i = 0; i < 5; i++) put32(sym::field::field_shot_descriptor + 4 * i, kDescriptorWords + i);
        put32(sym::game_state + 0x3C, kRoot);
        spawn_ = &fake(sym::process_spawn).records_stack(3).returns(kShot);
        destroy_ = &fake(sym::process_destroy);
        goto_ = &fake(sym::process_goto);
    }
    uint32_t fire(float x, float y, float z, float dx, float dy, float dz) {
        game::GuestCall c(rdram(), ctx());
        c.f12(x).f14(y).a(2, f32_bits(z)).a(3, f32_bits(dx)).stackf(4, dy).stackf(5, dz);
        return c.call(sym::field::field_shot_fire).v0();
    }
    testkit::Fake *spawn_, *destroy_, *goto_;
};

TEST_F(PlayerShotsTest, FireListsTheShotWithItsVelocityAndTail) {
    put32(kShotList, 0x80700000);  // the first entry is taken
    EXPECT_EQ(fire(10.0f, 5.0f, -2.0f, 0.0f, 0.0f, -0.5f), kShot);
    EXPECT_EQ(get32(kShotList + 4), kShot);
    ASSERT_EQ(spawn_->count(), 1u);
    const auto& s = spawn_->call();
    EXPECT_EQ(s.a[0], kRoot);
    EXPECT_EQ(s.a[1], kDescriptorWords);
    EXPECT_EQ(s.stack, (std::vector<uint32_t>{kDescriptorWords + 3, kDescriptorWords + 4, 3}));
    EXPECT_EQ(getf(kShot + 0x90), 10.0f);
    EXPECT_EQ(getf(kShot + 0x94), 5.0f);
    EXPECT_EQ(getf(kShot + 0x98), -2.0f);
    EXPECT_EQ(getf(kShot + 0x40), 0.0f);
    EXPECT_EQ(getf(kShot + 0x44), 0.0f);
    EXPECT_EQ(getf(kShot + 0x48), -15.0f);
    EXPECT_EQ(getf(kShot + 0x9C), 15.0f);
    // Heading -z: the tail is 3.0 further along +z, at the start's height.
    EXPECT_NEAR(getf(kShot + 0xA4), 10.0f, 1e-5);
    EXPECT_EQ(getf(kShot + 0xA8), 5.0f);
    EXPECT_EQ(getf(kShot + 0xAC), 1.0f);

    // A slanted direction keeps its length 15.
    fire(0.0f, 0.0f, 0.0f, 3.0f, 4.0f, 0.0f);
    EXPECT_EQ(getf(kShot + 0x40), 9.0f);
    EXPECT_EQ(getf(kShot + 0x44), 12.0f);
}

TEST_F(PlayerShotsTest, AFifthShotIsRefused) {
    for (uint32_t i = 0; i < 4; i++) {
        spawn_->returns(kShot + 0x1000 * i);
        EXPECT_EQ(fire(0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f), kShot + 0x1000 * i);
    }
    EXPECT_EQ(fire(0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f), 0u);
    EXPECT_EQ(spawn_->count(), 4u);
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(get32(kShotList + 4 * i), kShot + 0x1000 * i);
}

TEST_F(PlayerShotsTest, EachFreeEntryIsTriedOnce) {
    put32(kShotList + 4, 0x80700000);
    put32(kShotList + 12, 0x80700000);
    spawn_->returns(0);
    EXPECT_EQ(fire(0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f), 0u);
    EXPECT_EQ(spawn_->count(), 2u);
    EXPECT_EQ(get32(kShotList), 0u);
    EXPECT_EQ(get32(kShotList + 8), 0u);
}

TEST_F(PlayerShotsTest, StartMakesTheEffectAndSoundThenFlies) {
    putf(kShot + 0x90, 1.0f);
    putf(kShot + 0x94, 2.0f);
    putf(kShot + 0x98, 3.0f);
    putf(kShot + 0xA0, 99.0f);
    put16(kShot + 0x3C, 77);
    putf(sym::field::field_shot_effect_scale, 0.75f);
    auto& effect = fake(sym::spawn_positioned_process).records_stack(14);
    auto& sound = fake(sym::field::field_play_positional_sound).records_stack(1);
    call(sym::field::field_shot_start, {kShot});
    ASSERT_EQ(effect.count(), 1u);
    const auto& e = effect.call();
    EXPECT_EQ(e.f12, 1.0f);
    EXPECT_EQ(e.f14, 2.0f);
    EXPECT_EQ(bits_f32(e.a[2]), 3.0f);
    EXPECT_EQ(e.a[3], 0u);
    EXPECT_EQ(e.stack,
              (std::vector<uint32_t>{0, 0, 0, 255, 255, 255, 0, 255, 0, 180, 0xFFFFFFFC, f32_bits(0.75f), 20, 0}));
    ASSERT_EQ(sound.count(), 1u);
    EXPECT_EQ(sound.call().f14, 2.0f);
    EXPECT_EQ(bits_f32(sound.call().a[3]), 150.0f);
    EXPECT_EQ(sound.call().stack[0], 936u);
    EXPECT_EQ(get16(kShot + 0x3C), 0);
    EXPECT_EQ(getf(kShot + 0xA0), 0.0f);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::field::field_shot_fly);
}

TEST_F(PlayerShotsTest, FlightEndsAtTheRangeOrAfterCrossingTheCollision) {
    auto& probe = fake(sym::collision_probe_excl5).records_stack(2).returns(0);
    EXPECT_EQ(fire(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f), kShot);
    putf(kShot + 0xA0, 0.0f);
    for (int frame = 1; frame <= 9; frame++) call(sym::field::field_shot_fly, {kShot});
    EXPECT_EQ(destroy_->count(), 0u);
    EXPECT_EQ(getf(kShot + 0x90), 135.0f);
    // The ninth frame tested the stretch flown in the eighth.
    const auto& p = probe.calls().back();
    EXPECT_EQ(p.f12, 105.0f);
    EXPECT_EQ(p.f14, 1.0f);
    EXPECT_EQ(bits_f32(p.a[3]), 120.0f);
    EXPECT_EQ(bits_f32(p.stack[0]), 1.0f);
    call(sym::field::field_shot_fly, {kShot});  // the tenth: range flown
    EXPECT_EQ(probe.count(), 9u);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kShot);
    EXPECT_EQ(get32(kShotList), 0u);

    // A probe that meets the collision releases the shot at once.
    EXPECT_EQ(fire(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f), kShot);
    putf(kShot + 0xA0, 0.0f);
    probe.returns(1);
    call(sym::field::field_shot_fly, {kShot});
    EXPECT_EQ(destroy_->count(), 2u);
    EXPECT_EQ(get32(kShotList), 0u);
}

}  // namespace
