// The fire hazard: the gate on its resource, the flames built once the flag
// allows (sizes and places from the random draws in their order), and the
// burning frames with the sound level, the contact damage with its hit effect
// and the smoke of every second frame.
#include <gtest/gtest.h>

#include "placed_fixture.h"
#include "sym/companion.h"
#include "sym/field.h"

namespace placed_test {
namespace {

constexpr uint16_t kFlag = 77;
constexpr uint32_t kPlayer = 0x80250000, kPlayerModel = 0x80250100;

class FireHazardTest : public PlacedTest {
protected:
    void SetUp() override {
        PlacedTest::SetUp();
        gated_ = &fake(sym::process_resource_load_gated).returns(0);
        create_ = &fake(sym::object_create_forward).does([this](uint8_t* r, MipsContext* c) {
            descriptors_.push_back(dirura::mem_u32(r, static_cast<uint32_t>(c->r5)));
            descriptors_.push_back(dirura::mem_u32(r, static_cast<uint32_t>(c->r5) + 4));
        });
        list_ = &fake(sym::process_list_objects);
        entry_ = &fake(sym::object_set_model_entry);
        sequence_ = &fake(sym::model_sequence_start_on).records_stack(2);
        sound_ = &fake(sym::sound_play);
        level_ = &fake(sym::field::field_sound_volume_by_distance).records_stack(1);
        atan_ = &fake(sym::angle_atan2).returns(0x123);
        damage_ = &fake(sym::field::field_damage_on_contact).records_stack(4).does([this](uint8_t*, MipsContext* c) {
            c->r2 = hit_ ? 1 : 0;
        });
        effect_ = &fake(sym::companion::field_spawn_effect).records_stack(3);
        particle_ = &fake(sym::spawn_positioned_process).records_stack(14).returns(1);

        put_spawn_position(123, -50, 400);
        put32(sym::spawn_slot_object_descriptor, 0x00060000);
        put32(sym::spawn_slot_object_descriptor + 4, 0x80000C00);
        putf(sym::fire_centre_scale_xz, 1.5f);
        putf(sym::fire_centre_scale_y, 2.5f);
        putd(sym::fire_inner_scale_base, 0.5);
        putd(sym::fire_ring_scale_divisor, 100.0);
        putd(sym::fire_outer_scale_base, 0.25);
        putf(sym::fire_smoke_rise, 0.75f);
        putd(sym::fire_smoke_scale_divisor, 140.0);
        putd(sym::fire_smoke_scale_base, 0.3);
        put32(sym::game_state + 0xE0, kPlayer);
        put32(kPlayer + 0x2C, kPlayerModel);
        putf(kPlayerModel + 0x04, 2.25f);
        putf(kPlayerModel + 0x0C, 10.0f);
    }

    testkit::Fake *gated_, *create_, *list_, *entry_, *sequence_, *sound_, *level_, *atan_, *damage_, *effect_,
        *particle_;
    std::vector<uint32_t> descriptors_;
    bool hit_ = false;
};

TEST_F(FireHazardTest, WaitsForItsResourceThenForItsFlag) {
    put16(kSpawn + 0x14, kFlag);
    start(sym::fire_hazard_gate);
    frames(2);
    EXPECT_EQ(handler(), sym::fire_hazard_gate);
    EXPECT_EQ(gated_->call().a[0], kProcess);
    EXPECT_EQ(gated_->call().a[1], sym::process_release_deferred);
    gated_->returns(1);
    frames();
    EXPECT_EQ(handler(), sym::fire_hazard_setup);

    frames(3);  // the flag clear: no flames, no sound
    EXPECT_EQ(handler(), sym::fire_hazard_setup);
    EXPECT_EQ(flag_->call().a[0], kFlag);
    EXPECT_EQ(create_->count(), 0u);
    EXPECT_EQ(sound_->count(), 0u);
    flags_.insert(kFlag);
    frames();
    EXPECT_EQ(handler(), sym::fire_hazard_burn);
    EXPECT_EQ(create_->count(), 14u);
}

TEST_F(FireHazardTest, BuildsFourteenFlamesFromTheRandomDraws) {
    answers_ = {10, 0x800, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0x1000};
    start(sym::fire_hazard_setup);
    frames();

    EXPECT_EQ(flag_->count(), 0u);  // no flag named: built at once
    ASSERT_EQ(create_->count(), 14u);
    for (uint32_t i = 0; i < 14; i++) {
        EXPECT_EQ(descriptors_[2 * i], 0x00060000u);
        // symbol-scan: off
        EXPECT_EQ(descriptors_[2 * i + 1], 0x80000300u);  // the flames' priority
        // symbol-scan: on
    }
    EXPECT_EQ(get32(sym::spawn_slot_object_descriptor + 4), 0x80000C00u);
    EXPECT_EQ(list_->count(), 1u);
    ASSERT_EQ(entry_->count(), 14u);
    ASSERT_EQ(sequence_->count(), 14u);
    for (uint32_t i = 0; i < 14; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entry_->call(i).a[1], i);
        EXPECT_EQ(entry_->call(i).a[2], 0x4B2u);
        EXPECT_EQ(entry_->call(i).a[3], 0u);
        EXPECT_EQ(sequence_->call(i).a[1], 0x4B2u);
        EXPECT_EQ(sequence_->call(i).a[2], 1u);
        EXPECT_EQ(bits_f32(sequence_->call(i).a[3]), 1.0f);
        EXPECT_EQ(sequence_->call(i).stack, (std::vector<uint32_t>{1, i}));
        EXPECT_EQ(get32(slot(i) + 0x24), 0x60300u);
        EXPECT_EQ(get32(slot(i) + 0x30), 0xC017AC58u);
        EXPECT_EQ(get32(slot(i) + 0x48), 0xFFE600C8u);
        EXPECT_EQ(get_bytes(slot(i) + 0x4C, 3), (std::vector<uint8_t>{255, 0, 0}));
    }
    std::vector<uint32_t> expected_draws;
    for (int i = 0; i < 13; i++) expected_draws.insert(expected_draws.end(), {50, 0x2000});
    EXPECT_EQ(draws_, expected_draws);

    // The centre flame, one inner flame at a quarter turn and one outer flame
    // at half a turn.
    const float x = static_cast<float>(12.3), z = 40.0f;
    EXPECT_EQ(getf(slot(0) + 0x18), 1.5f);
    EXPECT_EQ(getf(slot(0) + 0x1C), 2.5f);
    EXPECT_EQ(getf(slot(0) + 0x20), 1.5f);
    EXPECT_EQ(getf(slot(0) + 0x04), x);
    EXPECT_EQ(getf(slot(0) + 0x08), 12.0f);
    EXPECT_EQ(getf(slot(0) + 0x0C), z);
    for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(slot(1) + 0x18 + 4 * k), static_cast<float>(0.1 + 0.5));
    EXPECT_EQ(getf(slot(1) + 0x04), static_cast<float>(12.3 + 10.0));
    EXPECT_EQ(getf(slot(1) + 0x08), 3.0f);
    EXPECT_EQ(getf(slot(1) + 0x0C), z);
    EXPECT_EQ(getf(slot(2) + 0x0C), static_cast<float>(40.0 + 10.0));  // angle 0: along +z
    for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(slot(6) + 0x18 + 4 * k), static_cast<float>(0.2 + 0.25));
    EXPECT_EQ(getf(slot(6) + 0x04), x);
    EXPECT_EQ(getf(slot(6) + 0x08), -2.0f);
    EXPECT_EQ(getf(slot(6) + 0x0C), 25.0f);
    EXPECT_EQ(getf(slot(13) + 0x0C), 55.0f);

    EXPECT_EQ(get16(kProcess + 0x3C), 0);
    EXPECT_EQ(getf(kProcess + 0x90), 14.0f);
    ASSERT_EQ(sound_->count(), 1u);
    EXPECT_EQ(sound_->call().a[0], 1511u);
    EXPECT_EQ(handler(), sym::fire_hazard_burn);
}

TEST_F(FireHazardTest, BurnsWithSoundDamageAndSmokeEverySecondFrame) {
    putf(kProcess + 0x90, 14.0f);
    answers_ = {0x800, 250, 35};
    start(sym::fire_hazard_burn);
    frames();
    hit_ = true;
    frames(3);

    const float x = static_cast<float>(12.3), y = -5.0f, z = 40.0f;
    ASSERT_EQ(level_->count(), 4u);
    EXPECT_EQ(level_->call().f12, x);
    EXPECT_EQ(level_->call().f14, y);
    EXPECT_EQ(bits_f32(level_->call().a[2]), z);
    EXPECT_EQ(bits_f32(level_->call().a[3]), 500.0f);
    EXPECT_EQ(level_->call().stack[0], 1511u);
    EXPECT_EQ(atan_->call().f12, static_cast<float>(12.3 - 2.25));
    EXPECT_EQ(atan_->call().f14, 30.0f);

    ASSERT_EQ(damage_->count(), 4u);
    EXPECT_EQ(damage_->call().f12, x);
    EXPECT_EQ(bits_f32(damage_->call().a[2]), z);
    EXPECT_EQ(bits_f32(damage_->call().a[3]), 14.0f);
    EXPECT_EQ(damage_->call().stack, (std::vector<uint32_t>{0x123, game::f32_bits(1.0f), game::f32_bits(1.0f), 20}));
    ASSERT_EQ(effect_->count(), 3u);  // one per frame with a hit
    EXPECT_EQ(effect_->call().f12, x);
    EXPECT_EQ(effect_->call().f14, y);
    EXPECT_EQ(effect_->call().a[3], 0u);
    EXPECT_EQ(effect_->call().stack, (std::vector<uint32_t>{0, 0, 2}));

    // Smoke on the first and third frames, drawn angle, distance, size.
    ASSERT_EQ(particle_->count(), 2u);
    EXPECT_EQ(draws_, (std::vector<uint32_t>{0x2000, 1000, 70, 0x2000, 1000, 70}));
    EXPECT_EQ(get16(kProcess + 0x3C), 4);
    const testkit::FakeCall& p = particle_->call();
    EXPECT_EQ(p.f12, static_cast<float>(12.3 + 2.5));
    EXPECT_EQ(p.f14, 13.0f);
    EXPECT_EQ(bits_f32(p.a[2]), z);
    EXPECT_EQ(p.a[3], 0u);
    const std::vector<uint32_t> rest = {game::f32_bits(0.75f),
                                        0,
                                        0,
                                        56,
                                        38,
                                        0,
                                        50,
                                        50,
                                        50,
                                        180,
                                        0xFFFFFFFC,
                                        game::f32_bits(static_cast<float>(35 / 140.0 + 0.3)),
                                        11,
                                        0};
    EXPECT_EQ(p.stack, rest);
    EXPECT_EQ(particle_->call(1).f12, x);  // draws of 0: no distance
    EXPECT_EQ(bits_f32(particle_->call(1).a[2]), static_cast<float>(40.0));
}

TEST_F(FireHazardTest, TheSmokelessVariantSendsNoSmoke) {
    put8(kSpawn + 0x10, 2);
    start(sym::fire_hazard_burn);
    frames(3);
    EXPECT_EQ(particle_->count(), 0u);
    EXPECT_EQ(get16(kProcess + 0x3C), 0);
    EXPECT_EQ(damage_->count(), 3u);
}

}  // namespace
}  // namespace placed_test
