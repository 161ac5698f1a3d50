// The roaming chaser's frame routine: noticing the player, the burst under
// the player, hits and defeat, the finish, the sway and the fall-out.
#include <gtest/gtest.h>

#include <cmath>

#include "game/kit.h"
#include "player_model_fixture.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using game::bits_f32;
using game::f32_bits;

constexpr uint32_t kProcess = 0x80600000, kList = 0x80600400;
constexpr uint32_t kObject0 = 0x80600100, kObject1 = 0x80600200, kSlot0 = 0x80600500, kSlot1 = 0x80600600;
constexpr uint32_t kAlertSound0 = 0x201, kBurstSound0 = 0x301;

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

class RoamingChaserTest : public player_model_fixture::PlayerModelTest {
protected:
    void SetUp() override {
        PlayerModelTest::SetUp();
        load_registered_functions();
        put32(kList, kObject0);
        put32(kList + 4, kObject1);
        put32(kObject0 + 0x30, kSlot0);
        put32(kObject1 + 0x30, kSlot1);
        put8(kObject0 + 0x22, 1);
        put_player();
        for (uint32_t i = 0; i < 3; i++) {
            put16(sym::field::field_chaser_alert_sounds + 2 * i, kAlertSound0 + i);
            put16(sym::field::field_chaser_burst_sounds + 2 * i, kBurstSound0 + i);
        }
        putd(sym::field::field_chaser_top_height, 2.5);
        putf(sym::field::field_chaser_knock_back, 3.0f);
        put_bytes(gs(0xF32), {10, 20, 30, 40});
        fake(sym::angle_atan2).does([](uint8_t*, MipsContext* c) {
            const double a = std::atan2(static_cast<double>(c->f12.fl), static_cast<double>(c->f14.fl));
            c->r2 = static_cast<uint32_t>(static_cast<int32_t>(std::lround(a * 4096.0 / M_PI))) & 0x1FFF;
        });
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        fake(sym::angle_sin).returns_f(0.0f);
        fake(sym::angle_cos).returns_f(1.0f);
        for (uint32_t f :
             {sym::collision_probe_any, sym::collision_probe_excl5, sym::common::player_within_radius,
              sym::field::angle_within, sym::field::field_object_offset_point, sym::field::field_object_get_serial,
              sym::field::field_actor_register, sym::field::field_release_listed_object,
              sym::field::field_damage_on_contact, sym::object_set_model_entry, sym::object_set_priority,
              sym::func_8000C3B0_CFB0, sym::state_flag_bc025, sym::random_below, sym::field::angle_lerp_shortest}) {
            fake(f);
        }
        fake(sym::field::field_object_assign_serial).does([this](uint8_t*, MipsContext* c) {
            put8(static_cast<uint32_t>(c->r4) + 0xAD, next_serial_++);
        });
        sounds_ = &fake(sym::field::field_play_positional_sound).records_stack(1);
        effects_ = &fake(sym::companion::field_spawn_effect).records_stack(3);
    }

    void chaser(uint32_t state, float x, float y, float z, uint32_t facing = 0, uint32_t timer = 0) {
        put8(kProcess + 0x90, static_cast<uint8_t>(state));
        putf(kProcess + 0x94, x);
        putf(kProcess + 0x98, y);
        putf(kProcess + 0x9C, z);
        put16(kProcess + 0xA2, static_cast<uint16_t>(facing));
        put16(kProcess + 0x3C, static_cast<uint16_t>(timer));
    }
    void player_at(float x, float y, float z, uint16_t yaw = 0) {
        player(x, y, z);
        put16(kPlayerModel + 0x12, yaw);
    }
    uint32_t frame() {
        args({kProcess, kList});
        run_at(sym::field::func_8020A7D4_10D4894);
        return v0();
    }
    uint32_t state() const { return dirura::mem_u8(rdram(), kProcess + 0x90); }
    uint32_t timer() const { return dirura::mem_u16(rdram(), kProcess + 0x3C); }
    uint32_t sound(size_t i) const { return sounds_->call(i).stack.at(0); }
    uint32_t effect_kind(size_t i) const { return effects_->call(i).stack.at(2); }

    uint8_t next_serial_ = 4;
    testkit::Fake* sounds_ = nullptr;
    testkit::Fake* effects_ = nullptr;
};

TEST_F(RoamingChaserTest, NoticesThePlayerOnTheEdgesOfItsReach) {
    struct Case {
        float px, py, pz;
        bool within_cone, noticed;
    };
    const Case cases[] = {
        {0.0f, 99.0f, 30.0f, true, true},     // exactly 30.0 away, exactly 1.0 below
        {18.0f, 104.0f, 24.0f, true, true},   // exactly 30.0 away, exactly 4.0 above
        {0.0f, 100.0f, 30.01f, true, false},  // just out of reach
        {0.0f, 98.99f, 10.0f, true, false},   // too low
        {0.0f, 104.01f, 10.0f, true, false},  // too high
        {0.0f, 100.0f, 10.0f, false, false},  // outside the facing cone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.py << "," << c.pz);
        auto& within = fake(sym::field::angle_within).returns(c.within_cone ? 1 : 0);
        chaser(3, 0.0f, 100.0f, 0.0f, 0, 5);
        put16(kProcess + 0x92, 0);
        putf(kProcess + 0x40, 0.5f);
        player_at(c.px, c.py, c.pz);
        const size_t sounds_before = sounds_->count();
        EXPECT_EQ(frame(), 1u);
        EXPECT_EQ(state(), c.noticed ? 7u : 3u);
        if (!c.noticed) continue;
        ASSERT_GE(within.count(), 1u);
        EXPECT_EQ(within.call(within.count() - 1).a[2], 0xAAAu);
        EXPECT_EQ(timer(), 0u);
        EXPECT_EQ(getf(kProcess + 0x40), 0.0f);
        ASSERT_EQ(sounds_->count(), sounds_before + 1);
        const uint32_t serial = dirura::mem_u8(rdram(), kProcess + 0xAD);
        EXPECT_EQ(sound(sounds_before), kAlertSound0 + serial % 3);
    }
}

TEST_F(RoamingChaserTest, PlayerRightUnderItBurstsAtOnceWithScaledDamage) {
    fake(sym::common::player_within_radius).returns(1);
    fake(sym::location_number_get).returns(57);
    fake(sym::field::field_value_for_difficulty).returns_f(1.5f);
    fake(sym::field::field_object_get_serial).returns(5);
    auto& damage = fake(sym::field::field_damage_on_contact).records_stack(4).returns(1);
    auto& reg = fake(sym::field::field_actor_register);

    chaser(2, 1.0f, 50.0f, 2.0f, 0, 40);
    put8(kProcess + 0xAC, 0x02);
    player_at(1.0f, 35.0f, 2.0f, 0x1800);  // exactly 15.0 below
    EXPECT_EQ(frame(), 1u);
    EXPECT_EQ(state(), 7u);
    EXPECT_EQ(timer(), 31u);
    ASSERT_EQ(damage.count(), 1u);
    EXPECT_EQ(damage.call(0).stack.at(0), 0x0800u);  // opposite the player's facing
    EXPECT_EQ(bits_f32(damage.call(0).stack.at(1)), 2.0f);
    EXPECT_EQ(bits_f32(damage.call(0).stack.at(2)), 3.0f);
    EXPECT_EQ(damage.call(0).stack.at(3), 90u);  // 60 * 1.5
    ASSERT_EQ(effects_->count(), 2u);
    EXPECT_EQ(effect_kind(0), 0u);
    EXPECT_EQ(effect_kind(1), 2u);
    EXPECT_EQ(sound(0), kBurstSound0 + 5 % 3);
    EXPECT_EQ(reg.count(), 1u);

    // Level with the object's y + 1.0 the player is not under it.
    chaser(2, 1.0f, 50.0f, 2.0f, 0, 40);
    player_at(1.0f, 51.0f, 2.0f);
    fake(sym::field::angle_within).returns(0);
    frame();
    EXPECT_EQ(state(), 2u);
    EXPECT_EQ(damage.count(), 1u);
}

TEST_F(RoamingChaserTest, HitsWobbleTheLastDefeatsAndTheFinishLeavesItInert) {
    player_at(500.0f, 0.0f, 500.0f);
    auto& point = fake(sym::field::field_object_offset_point).returns(0x80650000);
    auto& release = fake(sym::field::field_release_listed_object);

    struct Case {
        uint8_t hits, left;
        uint32_t state;
        size_t sounds;
    };
    for (const Case& c : {Case{2, 1, 10, 1}, Case{0, 255, 10, 1}, Case{1, 0, 8, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.hits));
        const size_t s0 = sounds_->count(), e0 = effects_->count();
        chaser(3, 0.0f, 10.0f, 0.0f, 0, 2);
        put8(kProcess + 0xB0, c.hits);
        frame();
        EXPECT_EQ(dirura::mem_u8(rdram(), kProcess + 0xB0), c.left);
        EXPECT_EQ(state(), c.state);
        EXPECT_EQ(timer(), 0u);
        EXPECT_EQ(sounds_->count() - s0, c.sounds);
        if (c.sounds == 1) {
            EXPECT_EQ(sound(s0), 0x3A9u);
            EXPECT_EQ(effect_kind(e0), 0x10u);
            EXPECT_EQ(effects_->call(e0).f14, 13.0f);  // 3.0 above the object
        }
        EXPECT_EQ(release.call(release.count() - 1).a[0], 0x80650000u);
    }

    // Defeated: ignores hits, sound and effect on its first frame, finishes
    // on its fifth.
    const size_t hits_before = point.count();
    for (int i = 0; i < 4; i++) frame();
    EXPECT_EQ(state(), 8u);
    EXPECT_EQ(point.count(), hits_before);
    EXPECT_EQ(sound(sounds_->count() - 1), 0x116u);
    auto& model = fake(sym::object_set_model_entry);
    auto& priority = fake(sym::object_set_priority);
    EXPECT_EQ(frame(), 1u);
    EXPECT_EQ(state(), 0u);
    EXPECT_EQ(dirura::mem_u8(rdram(), kObject0 + 0x22), 0u);
    ASSERT_EQ(model.count(), 1u);
    EXPECT_EQ(model.call(0).a[1], 1u);
    EXPECT_EQ(model.call(0).a[2], 0xCFu);
    EXPECT_EQ(model.call(0).a[3], 4u);
    EXPECT_EQ(get32(kSlot1 + 0x30), 0xC017B710u);
    EXPECT_EQ(get32(kSlot1 + 0x48), 0x000000B4u);
    EXPECT_EQ(get32(kSlot1 + 0x4C), 0x0A141E28u);
    EXPECT_EQ(getf(kSlot1 + 0x1C), 1.0f);
    ASSERT_EQ(priority.count(), 1u);
    EXPECT_EQ(priority.call(0).a[0], kObject1);
    EXPECT_EQ(priority.call(0).a[1], 0x80000A00u);
    EXPECT_EQ(point.count(), hits_before);  // no hit in the finishing frame

    // Inert: the routine returns at once.
    player_at(0.0f, 10.0f, 0.0f);
    fake(sym::common::player_within_radius).returns(1);
    EXPECT_EQ(frame(), 1u);
    EXPECT_EQ(state(), 0u);
    EXPECT_EQ(point.count(), hits_before);
}

TEST_F(RoamingChaserTest, SwaySinksAndClimbsBackThenTurns) {
    player_at(500.0f, 0.0f, 500.0f);
    chaser(3, 0.0f, 10.0f, 0.0f);
    put16(kProcess + 0x92, 0);
    put16(kProcess + 0xA0, 0);
    int min = 0;
    for (int i = 0; i < 21; i++) {
        frame();
        min = std::min<int>(min, static_cast<int16_t>(dirura::mem_u16(rdram(), kProcess + 0xA0)));
        EXPECT_EQ(state(), 3u);
    }
    EXPECT_EQ(min, -11 * 0x5B);
    fake(sym::random_below).does([](uint8_t*, MipsContext* c) { c->r2 = c->r4 == 20 ? 7 : 1; });
    frame();  // the 22nd frame
    EXPECT_EQ(state(), 4u);
    EXPECT_EQ(dirura::mem_u16(rdram(), kProcess + 0xA0), 0u);
    EXPECT_EQ(timer(), 17u);
    EXPECT_EQ(static_cast<int16_t>(dirura::mem_u16(rdram(), kProcess + 0x92)), -0x5B);
}

TEST_F(RoamingChaserTest, BelowTheFloorOfTheWorldItEndsWithoutTouchingItsLook) {
    player_at(500.0f, 0.0f, 500.0f);
    auto& point = fake(sym::field::field_object_offset_point).returns(0x80650000);
    chaser(3, 5.0f, -2000.5f, 5.0f);
    putf(kSlot1 + 4, 77.0f);
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(point.count(), 0u);
    EXPECT_EQ(getf(kSlot1 + 4), 77.0f);
    chaser(3, 5.0f, -2000.0f, 5.0f);
    fake(sym::field::field_object_offset_point);
    EXPECT_EQ(frame(), 1u);
    EXPECT_EQ(getf(kSlot1 + 4), 5.0f);
    EXPECT_EQ(getf(kSlot0 + 8), -1997.5f);
}

}  // namespace
