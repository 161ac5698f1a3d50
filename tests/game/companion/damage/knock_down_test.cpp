// The knock-down chain: the fall-out take-over, the throw and its fall
// branch, the slide, lying and rising, and the landings after a fall.
#include <gtest/gtest.h>

#include "damage_fixture.h"

namespace damage_test {
namespace {

namespace c = sym::companion;

class KnockDownTest : public DamageTest {
protected:
    void SetUp() override {
        DamageTest::SetUp();
        put16(gs(0x04), 12);
    }
    void at(uint8_t hit_class, uint32_t id, uint16_t frame, uint32_t motion = 0) {
        put8(c::field_hit_direction, hit_class);
        set_current(id, frame);
        put32(kProcess + 0x30, motion);
    }
    void velocity(float x, float y, float z) {
        putf(kProcess + 0x40, x);
        putf(kProcess + 0x44, y);
        putf(kProcess + 0x48, z);
    }
};

TEST_F(KnockDownTest, FallOutTakesOverEveryState) {
    const uint32_t states[] = {c::field_hit_knockback,       c::field_hit_slide,     c::field_hit_lie,
                               c::field_hit_rise_start,      c::field_hit_rise,      c::field_hit_fall,
                               c::field_hit_fall_land_front, c::field_hit_turn_over, c::field_hit_turn_over_wait,
                               c::field_hit_fall_land_back};
    put16(kStatus, 0x8000);
    put16(kGaugeNow, 0);
    ended_ = 1;
    for (uint32_t s : states) {
        SCOPED_TRACE(s);
        at(1, 0x1680041, 0, 0x0C);
        const size_t gotos = goto_->count();
        step(s);
        ASSERT_EQ(goto_->count(), gotos + 1);
        EXPECT_EQ(went_to(), c::field_fallout_start);
    }
    EXPECT_EQ(parts_->count(), 0u);
    EXPECT_EQ(sound_->count(), 0u);
    EXPECT_EQ(shot_->count(), std::size(states));
    EXPECT_EQ(word54_->call().a[0], 30u);

    // The shot looks on along the player's velocity.
    putf(kCamera + 0x30, 1.0f);
    putf(kCamera + 0x34, 2.0f);
    putf(kCamera + 0x38, 3.0f);
    putf(kCamera + 0x3C, 4.0f);
    putf(kCamera + 0x40, 5.0f);
    putf(kCamera + 0x44, 6.0f);
    velocity(0.5f, -1.0f, 2.0f);
    EXPECT_EQ(call(c::field_fallout_check, {kProcess}), 1u);
    const auto& shot = shot_->calls().back();
    EXPECT_EQ(shot.a[0], c::field_fallout_shot_tag);
    EXPECT_EQ(shot.a[1], 956u);
    EXPECT_EQ(shot.a[2], kProcess);
    EXPECT_EQ(shot.a[3], 0u);
    const float words[] = {10.0f, 1.0f, 2.0f, 3.0f, 10.0f, 4.5f, 4.0f, 8.0f, 0.0f, 35.0f};
    EXPECT_EQ(shot.stack[0], 1u);
    for (size_t i = 0; i < std::size(words); i++) EXPECT_EQ(shot.stack[1 + i], game::f32_bits(words[i])) << i;
    EXPECT_EQ(shot.stack[11], 0xFFFFFFFFu);
    EXPECT_EQ(shot.stack[12], 0xFFFFFFFFu);

    put16(kStatus, 0x7FFF);
    EXPECT_EQ(call(c::field_fallout_check, {kProcess}), 0u);
    EXPECT_EQ(shot_->count(), std::size(states) + 1);
}

TEST_F(KnockDownTest, ThrowLandsIntoTheSlideOfItsClass) {
    struct Case {
        uint8_t hit_class;
        uint32_t slide;
        uint32_t strength;
    } cases[] = {
        {0, 0x190006F, 7}, {1, 0x1900070, 7}, {2, 0x1900070, 7}, {3, 0x190006F, 7},
        {4, 0x1900071, 3}, {5, 0x1900072, 3}, {6, 0x1900072, 3}, {7, 0x1900071, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int{k.hit_class});
        const size_t gotos = goto_->count();
        // Still thrown, or ended where it may not land: nothing changes.
        at(k.hit_class, 0x1900045, 4, 0x00);
        ended_ = 0;
        step(c::field_hit_knockback);
        at(k.hit_class, 0x1900045, 4, 0x00);
        ended_ = 1;
        step(c::field_hit_knockback);
        EXPECT_EQ(goto_->count(), gotos);
        EXPECT_EQ(hit_class(), k.hit_class);

        at(k.hit_class, 0x1900045, 4, 0x04);
        step(c::field_hit_knockback);
        EXPECT_EQ(current().id, k.slide);
        EXPECT_EQ(started().back(), k.slide);
        EXPECT_EQ(rumble_->calls().back().a[1], k.strength);
        EXPECT_EQ(hit_class(), k.hit_class & 3);
        EXPECT_EQ(went_to(), c::field_hit_slide);
    }
    EXPECT_EQ(probe_->count(), 8u);  // only the impact rule probes: no ground test
    EXPECT_EQ(impact_->count(), 8u);
}

TEST_F(KnockDownTest, ThrowWithoutGroundFalls) {
    struct Case {
        uint8_t hit_class;
        uint32_t fall;
        uint32_t strength, length;
    } cases[] = {{0, 0x190006A, 7, 6}, {2, 0x190006D, 7, 6}, {4, 0x190006A, 3, 5},
                 {5, 0x190006D, 3, 5}, {6, 0x190006D, 3, 5}, {7, 0x190006A, 3, 5}};
    ground_ = false;
    for (const Case& k : cases) {
        SCOPED_TRACE(int{k.hit_class});
        at(k.hit_class, 0x1900045, 4, 0x08);
        step(c::field_hit_knockback);
        const auto& p = probe_->calls().back();
        EXPECT_EQ(p.f12, 10.0f);
        EXPECT_EQ(p.f14, 20.5f);
        EXPECT_EQ(p.a[2], game::f32_bits(30.0f));
        EXPECT_EQ(p.stack[0], game::f32_bits(14.0f));
        EXPECT_EQ(surface_->calls().back().a[1], 2u);
        EXPECT_EQ(rumble_->calls().back().a[1], k.strength);
        EXPECT_EQ(rumble_->calls().back().a[2], k.length);
        EXPECT_EQ(current().id, k.fall);
        EXPECT_EQ(hit_class(), k.hit_class & 3);
        EXPECT_EQ(went_to(), c::field_hit_fall);
    }
    // On ground the throw stops its horizontal motion and goes on.
    ground_ = true;
    at(1, 0x1900045, 4, 0x08);
    velocity(3.0f, 2.0f, 1.0f);
    ended_ = 0;
    const size_t gotos = goto_->count();
    step(c::field_hit_knockback);
    EXPECT_EQ(vel(0), 0.0f);
    EXPECT_EQ(vel(1), 2.0f);
    EXPECT_EQ(vel(2), 0.0f);
    EXPECT_EQ(goto_->count(), gotos);
}

TEST_F(KnockDownTest, ImpactMarkIsLeftOutOnSoftFloors) {
    struct Case {
        uint16_t scene;
        uint8_t surface;
        bool ground, spawned;
    } cases[] = {
        {81, 2, true, false}, {81, 3, true, true}, {77, 3, true, false}, {80, 2, true, false},
        {77, 1, true, true},  {12, 2, true, true}, {77, 3, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.scene << " " << int{k.surface} << " " << k.ground);
        put16(gs(0x04), k.scene);
        put8(gs(0x35B), k.surface);
        ground_ = k.ground;
        ended_ = 1;
        const size_t n = impact_->count();
        at(1, 0x1900045, 4, 0x04);
        step(c::field_hit_knockback);
        EXPECT_EQ(impact_->count(), n + (k.spawned ? 1 : 0));
        EXPECT_EQ(went_to(), c::field_hit_slide);
    }
    const auto& p = probe_->calls().back();
    EXPECT_EQ(p.f14, 20.5f);
    EXPECT_EQ(p.stack[0], game::f32_bits(19.0f));
}

TEST_F(KnockDownTest, WeakSidePushSlidesTurnsAndLies) {
    // Class 6 slides with 0x1900072 and lands as class 2.
    at(6, 0x190004C, 4, 0x04);
    ended_ = 1;
    step(c::field_hit_knockback);
    ASSERT_EQ(went_to(), c::field_hit_slide);
    EXPECT_EQ(current().id, 0x1900072u);
    EXPECT_EQ(hit_class(), 2u);

    put16(kModel + 0x12, 0x0300);
    velocity(4.0f, -2.0f, 1.0f);
    ended_ = 0;
    put16(kGaugeNow, 0);  // an empty gauge still slides on
    step(c::field_hit_slide);
    EXPECT_EQ(get16(kModel + 0x12), 0x1B00u);
    EXPECT_EQ(vel(0), 2.0f);
    EXPECT_EQ(vel(1), -1.0f);
    EXPECT_EQ(vel(2), 0.5f);
    EXPECT_EQ(surface_->calls().back().a[1], 0u);
    const size_t surfaces = surface_->count();

    // Later frames: no turn; a slide sound already playing is not started again.
    set_current(0x1900072, 3);
    put32(kProcess + 0x30, 0x04);
    playing_id_ = 777;
    step(c::field_hit_slide);
    EXPECT_EQ(get16(kModel + 0x12), 0x1B00u);
    EXPECT_EQ(surface_->count(), surfaces);

    // Ended off the ground: waits.
    ended_ = 1;
    ground_ = false;
    put16(kGaugeNow, 20);
    step(c::field_hit_slide);
    EXPECT_EQ(went_to(), c::field_hit_slide);

    ground_ = true;
    step(c::field_hit_slide);
    EXPECT_EQ(current().id, 0x1900074u);
    EXPECT_EQ(vel(0), 0.0f);
    EXPECT_EQ(vel(1), 0.0f);
    EXPECT_EQ(vel(2), 0.0f);
    EXPECT_EQ(went_to(), c::field_hit_lie);
    EXPECT_EQ(probe_->calls().back().stack[0], game::f32_bits(15.0f));
}

TEST_F(KnockDownTest, EmptyGaugeEndsInGameOverOnceLanded) {
    struct Case {
        uint32_t state;
        uint8_t hit_class;
    } cases[] = {{c::field_hit_slide, 0}, {c::field_hit_fall_land_front, 1}, {c::field_hit_fall_land_back, 0}};
    put16(kGaugeNow, 0);
    ended_ = 1;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.state);
        put8(c::field_game_over_timer, 9);
        at(k.hit_class, 0x1900070, 30);
        const size_t sounds = sound_->count(), starts = parts_->count();
        step(k.state);
        EXPECT_EQ(get8(c::field_game_over_timer), 0u);
        ASSERT_EQ(sound_->count(), sounds + 1);
        EXPECT_EQ(sound_->calls().back().a[0], 10u);
        EXPECT_EQ(parts_->count(), starts);
        EXPECT_EQ(went_to(), c::field_game_over);
    }
}

TEST_F(KnockDownTest, LieWaitsForGroundThenRisesToFreeControl) {
    at(3, 0x1900076, 5);
    ground_ = false;
    ended_ = 1;
    step(c::field_hit_lie);
    EXPECT_EQ(animate_->count(), 0u);
    EXPECT_EQ(probe_->call().f14, 21.0f);
    EXPECT_EQ(probe_->call().stack[0], game::f32_bits(13.0f));
    ground_ = true;
    step(c::field_hit_lie);
    EXPECT_EQ(current().id, 0x1900077u);
    EXPECT_EQ(went_to(), c::field_hit_rise_start);

    ended_ = 0;
    step(c::field_hit_rise_start);
    EXPECT_EQ(blend_->count(), 0u);
    ended_ = 1;
    step(c::field_hit_rise_start);
    ASSERT_EQ(blend_->count(), 1u);
    EXPECT_EQ(blend_->call().a[2], 0x1680041u);  // the standing pose
    EXPECT_EQ(blend_->call().stack[1], 5u);
    EXPECT_EQ(went_to(), c::field_hit_rise);

    put16(kStatus, 0x1140);
    put32(kProcess + 0x2C, 0x01);
    put32(gs(0xEFC), 0x1234);
    put8(c::field_hit_saved_flag, 0);
    put8(gs(0x230), 1);
    step(c::field_hit_rise);
    EXPECT_EQ(went_to(), c::field_hit_rise);
    EXPECT_EQ(get16(kStatus), 0x1140u);
    set_current(0x1680041, 0);
    step(c::field_hit_rise);
    EXPECT_EQ(blend_->count(), 3u);
    EXPECT_EQ(get32(kProcess + 0x54), 0x1234u);
    EXPECT_EQ(stance_->call().a[1], 0u);
    EXPECT_EQ(get32(kProcess + 0x2C), 0xE1u);
    EXPECT_EQ(get16(kStatus), 0x2080u);
    EXPECT_EQ(get16(sym::field::player_status_timer), 45u);
    EXPECT_EQ(get8(gs(0x230)), 0u);
    EXPECT_EQ(went_to(), sym::field::func_801E5010_10AF0D0);
}

TEST_F(KnockDownTest, FallDropsOnceAndLandsByClass) {
    struct Case {
        uint8_t hit_class;
        uint32_t land;
        uint32_t next;
        uint16_t yaw;
    } cases[] = {
        {0, 0x190006B, c::field_hit_fall_land_back, 0x0100},
        {1, 0x190006E, c::field_hit_fall_land_front, 0x0100},
        {2, 0x190006E, c::field_hit_fall_land_front, 0x1900},
        {3, 0x190006B, c::field_hit_fall_land_back, 0x1900},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int{k.hit_class});
        putf(kModel + 0x08, 20.0f);
        put16(kModel + 0x12, 0x0100);
        velocity(1.0f, 2.0f, 3.0f);
        at(k.hit_class, 0x190006A, 0, 0x00);
        ended_ = 0;
        const size_t gotos = goto_->count();
        step(c::field_hit_fall);
        EXPECT_EQ(getf(kModel + 0x08), 15.0f);
        EXPECT_EQ(get16(kModel + 0x12), k.yaw);
        EXPECT_EQ(vel(1), 0.0f);
        velocity(1.0f, 2.0f, 3.0f);
        set_current(0x190006A, 1);
        ended_ = 1;
        step(c::field_hit_fall);  // ended, but not yet allowed to land
        EXPECT_EQ(getf(kModel + 0x08), 15.0f);
        EXPECT_EQ(vel(1), 2.0f);
        EXPECT_EQ(goto_->count(), gotos);
        put32(kProcess + 0x30, 0x04);
        step(c::field_hit_fall);
        ASSERT_EQ(goto_->count(), gotos + 1);
        EXPECT_EQ(current().id, k.land);
        EXPECT_EQ(rumble_->calls().back().a[1], 7u);
        EXPECT_EQ(rumble_->calls().back().a[2], 6u);
        EXPECT_EQ(went_to(), k.next);
    }
}

TEST_F(KnockDownTest, LandingsRollTurnOverAndGetUp) {
    struct Case {
        uint32_t state;
        uint16_t quiet_frame;  // the last frame without the roll sound
        uint32_t sound, surface, next_id, next;
    } cases[] = {
        {c::field_hit_fall_land_front, 20, 776, 0, 0x190001A, c::field_hit_turn_over},
        {c::field_hit_fall_land_back, 9, 780, 1, 0x1900077, c::field_hit_rise_start},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.state);
        const size_t surfaces = surface_->count();
        at(1, 0x190006E, k.quiet_frame);
        step(k.state);
        EXPECT_EQ(surface_->count(), surfaces);
        set_current(0x190006E, k.quiet_frame + 1);
        playing_id_ = k.sound + 2;
        step(k.state);
        EXPECT_EQ(surface_->count(), surfaces);
        playing_id_ = 0;
        step(k.state);
        ASSERT_EQ(surface_->count(), surfaces + 1);
        EXPECT_EQ(surface_->calls().back().a[1], k.surface);
        ended_ = 1;
        step(k.state);
        ended_ = 0;
        EXPECT_EQ(current().id, k.next_id);
        EXPECT_EQ(went_to(), k.next);
    }

    // The turn-over: a quarter turn on its first frame, then the blend to
    // the lying pose until it stands as the get-up.
    put16(kModel + 0x12, 0x0100);
    set_current(0x190001A, 0);
    step(c::field_hit_turn_over);
    EXPECT_EQ(get16(kModel + 0x12), 0x1900u);
    set_current(0x190001A, 1);
    ended_ = 1;
    step(c::field_hit_turn_over);
    EXPECT_EQ(get16(kModel + 0x12), 0x1900u);
    ASSERT_EQ(blend_->count(), 1u);
    EXPECT_EQ(blend_->call().a[2], 0x1900075u);
    EXPECT_EQ(blend_->call().stack[1], 10u);
    EXPECT_EQ(went_to(), c::field_hit_turn_over_wait);
    step(c::field_hit_turn_over_wait);
    EXPECT_EQ(went_to(), c::field_hit_turn_over_wait);
    set_current(0x1900075, 0);
    step(c::field_hit_turn_over_wait);
    EXPECT_EQ(blend_->count(), 3u);
    EXPECT_EQ(went_to(), c::field_hit_rise_start);
}

}  // namespace
}  // namespace damage_test
