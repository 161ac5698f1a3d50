// The hit zone of a point and of the opponent's striking point, the frame
// events of fixed animations, the push (its direction, the push of the
// opponent from a strike, the glancing hit) and the push's frame step.
#include <gtest/gtest.h>

#include <vector>

#include "struck_fixture.h"

namespace {

using namespace struck_test;

class HitGeometryTest : public StruckFixture {
protected:
    void SetUp() override {
        StruckFixture::SetUp();
        // Model points: 25 (the low zone's top) at y 10, 6 (the middle zone's top) at y 20.
        points = &fake(sym::model_get_point_position).does([this](uint8_t*, MipsContext* c) {
            const uint32_t out = static_cast<uint32_t>(c->r4);
            const uint32_t point = static_cast<uint32_t>(c->r7);
            putf(out, 0.0f);
            putf(out + 4, point == 25 ? 10.0f : point == 6 ? 20.0f : -1.0f);
            putf(out + 8, 0.0f);
        });
        strike = &fake(sym::battle_core::fighter_strike_point).does([this](uint8_t*, MipsContext* c) {
            const uint32_t out = static_cast<uint32_t>(c->r4);
            putf(out, strike_at[0]);
            putf(out + 4, strike_at[1]);
            putf(out + 8, strike_at[2]);
        });
    }
    uint32_t zone_of(uint32_t fighter, float y) {
        args({fighter, kList, f32_bits(0.0f), f32_bits(y)});
        run_at(sym::battle_core::fighter_point_height_zone);
        return v0();
    }

    float strike_at[3] = {5.0f, 6.0f, 7.0f};
    testkit::Fake *points = nullptr, *strike = nullptr;
};

TEST_F(HitGeometryTest, PointHeightZoneComparesStrictlyWithPoints25And6) {
    struct Case {
        float y;
        uint32_t zone;
    };
    for (const Case c : {Case{5.0f, 2}, Case{10.0f, 1}, Case{15.0f, 1}, Case{20.0f, 0}, Case{30.0f, 0}}) {
        EXPECT_EQ(zone_of(kFighterA, c.y), c.zone) << c.y;
    }
    ASSERT_EQ(points->count(), 10u);
    EXPECT_EQ(points->call(0).a[1], kList);
    EXPECT_EQ(points->call(0).a[2], kModelA);
    EXPECT_EQ(points->call(0).a[3], 25u);
    EXPECT_EQ(points->call(1).a[3], 6u);
    zone_of(kFighterB, 5.0f);
    EXPECT_EQ(points->call(10).a[2], kModelB);
}

TEST_F(HitGeometryTest, OpponentStrikeZoneListsTheOpponentThenItselfAgain) {
    struct Case {
        uint32_t fighter, opponent;
    };
    for (const Case c : {Case{kFighterA, kFighterB}, Case{kFighterB, kFighterA}}) {
        const size_t mark = call_log().size();
        strike_at[1] = 15.0f;
        args({c.fighter, kList});
        run_at(sym::battle_core::fighter_opponent_strike_zone);
        EXPECT_EQ(v0(), 1u);
        const std::vector<uint32_t> order(call_log().begin() + static_cast<long>(mark), call_log().end());
        const std::vector<uint32_t> expected = {sym::process_list_objects, sym::battle_core::fighter_strike_point,
                                                sym::process_list_objects, sym::model_get_point_position,
                                                sym::model_get_point_position};
        EXPECT_EQ(order, expected);
        const auto& l = lists->calls();
        EXPECT_EQ(l[l.size() - 2].a[0], c.opponent);
        EXPECT_EQ(l.back().a[0], c.fighter);
        EXPECT_EQ(strike->calls().back().a[1], c.opponent);
        EXPECT_EQ(strike->calls().back().a[2], sym::process_object_list);
        // The zone is measured on this fighter's own parts.
        EXPECT_EQ(points->calls().back().a[1], kList);
    }
    strike_at[1] = 9.0f;
    args({kFighterA, kList});
    run_at(sym::battle_core::fighter_opponent_strike_zone);
    EXPECT_EQ(v0(), 2u);
}

TEST_F(HitGeometryTest, FrameEventTakesTheFirstRowOfTheAnimationOnly) {
    constexpr uint32_t kAnimA = 0x03200010, kAnimB = 0x03200020, kRecord = 0x80322000;
    const uint32_t t = sym::battle_core::animation_event_table;
    auto row = [this](uint32_t at, uint32_t id, uint16_t frame, uint8_t event) {
        put32(at, id);
        put16(at + 4, frame);
        put8(at + 6, event);
    };
    row(t, kAnimA, 20, 7);
    row(t + 8, kAnimB, 15, 3);
    row(t + 16, kAnimA, 30, 9);
    row(t + 24, 0, 0, 0);
    auto& scale = fake(sym::frame_count_scale).does([](uint8_t*, MipsContext* c) { c->r2 = c->r4; });
    struct Case {
        uint32_t id;
        float speed;
        uint16_t frame;
        uint32_t event;
    };
    const Case cases[] = {
        {kAnimA, 1.0f, 20, 7},     {kAnimA, 1.0f, 19, 0}, {kAnimA, 1.0f, 30, 0},  // a later row is never examined
        {kAnimA, 0.5f, 10, 7},     {kAnimB, 0.5f, 7, 3},  {kAnimB, 0.5f, 8, 0},   // 7.5 truncates to 7
        {0x03200030, 1.0f, 20, 0},                                                // no row: the zero id ends the table
    };
    for (const Case& c : cases) {
        put32(kRecord, c.id);
        put16(kRecord + 4, c.frame);
        putf(kRecord + 8, c.speed);
        args({kRecord});
        run_at(sym::battle_core::animation_frame_event);
        EXPECT_EQ(v0(), c.event) << std::hex << c.id << std::dec << " " << c.speed << " " << c.frame;
    }
    EXPECT_EQ(scale.call(4).a[0], 7u);
    EXPECT_EQ(scale.count(), 6u);
}

TEST_F(HitGeometryTest, SetPushNormalisesOnTheGroundPlaneOrPushesStraightBack) {
    auto& sin = fake(sym::angle_sin).returns_f(0.25f);
    auto& cos = fake(sym::angle_cos).returns_f(-0.5f);
    auto push = [this](float x, float y, float z, uint32_t frames) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, kFighterB).a(1, B).a(2, f32_bits(x)).a(3, f32_bits(y)).stack(4, f32_bits(z)).stack(5, 0xFF00 | frames);
        c.call(sym::battle_core::hit_knock_back_set);
    };
    push(3.0f, 8.0f, 4.0f, 12);
    EXPECT_FLOAT_EQ(getf(B + cb::kPushVector), 0.6f);
    EXPECT_FLOAT_EQ(getf(B + cb::kPushVector + 4), 1.6f);
    EXPECT_FLOAT_EQ(getf(B + cb::kPushVector + 8), 0.8f);
    EXPECT_EQ(get8(B + cb::kPushFrames), 12u);
    EXPECT_EQ(sin.count(), 0u);

    put16(kRootB + 0x12, 0x0300);
    for (const float xz : {0.6f, 0.0f}) {
        push(xz, 5.0f, xz == 0.0f ? 0.0f : 0.8f, 4);
        EXPECT_FLOAT_EQ(getf(B + cb::kPushVector), 0.25f);
        EXPECT_FLOAT_EQ(getf(B + cb::kPushVector + 4), 0.0f);
        EXPECT_FLOAT_EQ(getf(B + cb::kPushVector + 8), -0.5f);
        EXPECT_EQ(get8(B + cb::kPushFrames), 4u);
        EXPECT_EQ(sin.calls().back().a[0] & 0x1FFF, 0x1300u);
        EXPECT_EQ(cos.calls().back().a[0] & 0x1FFF, 0x1300u);
    }
}

TEST_F(HitGeometryTest, StrikePushesTheOpponentFromTheAttackersReferencePoint) {
    auto& set = fake(sym::battle_core::hit_knock_back_set).records_stack(2);
    putf(A + cb::kReferencePoint, 1.0f);
    putf(A + cb::kReferencePoint + 4, 2.0f);
    putf(A + cb::kReferencePoint + 8, 4.0f);
    args({kFighterA, kList, 0x10F});
    run_at(sym::battle_core::strike_knock_back);
    ASSERT_EQ(set.count(), 1u);
    EXPECT_EQ(strike->call().a[1], kFighterA);
    EXPECT_EQ(strike->call().a[2], kList);
    const auto& c = set.call();
    EXPECT_EQ(c.a[0], kFighterB);
    EXPECT_EQ(c.a[1], B);
    EXPECT_EQ(farg(c, 2), 4.0f);
    EXPECT_EQ(farg(c, 3), 4.0f);
    EXPECT_EQ(farg(c, 4), 3.0f);
    EXPECT_EQ(c.stack.at(1) & 0xFF, 0x0Fu);

    // From side B the pushed record is side A's.
    args({kFighterB, kList, 5});
    run_at(sym::battle_core::strike_knock_back);
    EXPECT_EQ(set.call(1).a[0], kFighterA);
    EXPECT_EQ(set.call(1).a[1], A);
}

TEST_F(HitGeometryTest, ComboBlowAttackerPushesNobodyAndClearsItsOwnPush) {
    auto& set = fake(sym::battle_core::hit_knock_back_set);
    for (const uint8_t state : {9, 10}) {
        put8(A + cb::kActionState, state);
        put8(A + cb::kPushFrames, 6);
        for (uint32_t i = 0; i < 3; i++) {
            putf(A + cb::kPushVector + 4 * i, 1.0f);
            putf(B + cb::kPushVector + 4 * i, 2.0f);
        }
        put8(B + cb::kPushFrames, 3);
        const auto before = snapshot({{A, A + 0x3A0}, {B, B + 0x3A0}});
        args({kFighterA, kList, 8});
        run_at(sym::battle_core::strike_knock_back);
        expect_only_changed(before, {{A + cb::kPushFrames, A + cb::kPushFrames + 1},
                                     {A + cb::kPushVector, A + cb::kPushVector + 4},
                                     {A + cb::kPushVector + 8, A + cb::kPushVector + 12},
                                     {B + cb::kPushVector + 8, B + cb::kPushVector + 12}});
        EXPECT_EQ(get8(A + cb::kPushFrames), 0u);
        EXPECT_EQ(getf(A + cb::kPushVector), 0.0f);
        EXPECT_EQ(getf(A + cb::kPushVector + 4), 1.0f);
        EXPECT_EQ(getf(A + cb::kPushVector + 8), 0.0f);
        EXPECT_EQ(get32(B + cb::kPushVector + 8), 0u);
        EXPECT_EQ(get8(B + cb::kPushFrames), 3u);
    }
    EXPECT_EQ(set.count(), 0u);
    EXPECT_EQ(strike->count(), 0u);
}

TEST_F(HitGeometryTest, GlancingHitGivesEffectSoundRumbleAndPushInOrder) {
    auto& effect = fake(sym::battle_core::hit_effect_spawn).records_stack(1);
    auto& sound = fake(sym::sound_play);
    auto& rumble = fake(sym::battle::battle_actor_rumble_pulse);
    auto& push = fake(sym::battle_core::strike_knock_back);
    const size_t mark = call_log().size();
    args({kFighterB, kList, 0x20A});
    run_at(sym::battle_core::blocked_hit_react);
    const std::vector<uint32_t> order(call_log().begin() + static_cast<long>(mark), call_log().end());
    const std::vector<uint32_t> expected = {sym::battle_core::fighter_strike_point, sym::battle_core::hit_effect_spawn,
                                            sym::sound_play, sym::battle::battle_actor_rumble_pulse,
                                            sym::battle_core::strike_knock_back};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(strike->call().a[1], kFighterB);
    const auto& e = effect.call();
    EXPECT_EQ(e.a[0], kFighterA);
    EXPECT_EQ(farg(e, 1), 5.0f);
    EXPECT_EQ(farg(e, 2), 6.0f);
    EXPECT_EQ(farg(e, 3), 7.0f);
    EXPECT_EQ(e.stack.at(0) & 0xFF, 0u);
    EXPECT_EQ(sound.call().a[0] & 0xFFFF, 940u);
    EXPECT_EQ(rumble.call().a[0], kFighterA);
    EXPECT_EQ(rumble.call().a[1], 0x0Au);
    EXPECT_EQ(rumble.call().a[2], 2u);
    EXPECT_EQ(push.call().a[0], kFighterB);
    EXPECT_EQ(push.call().a[1], kList);
    EXPECT_EQ(push.call().a[2] & 0xFF, 0x0Au);
}

TEST_F(HitGeometryTest, PushStepSlidesByTheFramesLeftOverFifteen) {
    auto& slide = fake(sym::common::burst_once_spawn);
    putf(kRootB + 0x04, 10.0f);
    putf(kRootB + 0x08, 7.0f);
    putf(kRootB + 0x0C, 20.0f);
    putf(B + cb::kPushVector, 1.5f);
    putf(B + cb::kPushVector + 4, 9.0f);
    putf(B + cb::kPushVector + 8, -3.0f);
    put8(B + cb::kPushFrames, 3);
    float x = 10.0f, z = 20.0f;
    for (uint32_t n = 3; n >= 1; n--) {
        args({kFighterB, kList});
        run_at(sym::battle_core::battle_core_react_hold_step);
        const float t = static_cast<float>(n / 15.0);
        x = x + t * 1.5f;
        z = z + t * -3.0f;
        EXPECT_EQ(getf(kRootB + 0x04), x);
        EXPECT_EQ(getf(kRootB + 0x0C), z);
        EXPECT_EQ(get8(B + cb::kPushFrames), n - 1);
    }
    EXPECT_EQ(getf(kRootB + 0x08), 7.0f);
    EXPECT_NEAR(getf(kRootB + 0x04), 10.0f + 0.4f * 1.5f, 1e-5);
    ASSERT_EQ(slide.count(), 3u);
    EXPECT_EQ(slide.call().a[0], kFighterB);

    // No frames left: nothing moves and no slide effect.
    const auto before = snapshot({{kRootB, kRootB + 0x40}, {B, B + 0x3A0}});
    args({kFighterB, kList});
    run_at(sym::battle_core::battle_core_react_hold_step);
    expect_only_changed(before, {});
    EXPECT_EQ(slide.count(), 3u);
}

}  // namespace
