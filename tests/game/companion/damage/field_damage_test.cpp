// The field damage request, the hit entry's classes and held-pose path, and
// the damage step's gauge, knock-back and amount process.
#include <gtest/gtest.h>

#include "damage_fixture.h"

namespace damage_test {
namespace {

constexpr uint32_t kVector = sym::companion::field_knockback_vector;
constexpr uint32_t kAmount = sym::companion::field_damage_amount;

class RequestTest : public DamageTest {
protected:
    uint32_t request(uint32_t angle, float vertical, float horizontal, uint32_t amount) {
        return call(sym::companion::field_damage_request,
                    {angle, game::f32_bits(vertical), game::f32_bits(horizontal), amount});
    }
    uint32_t request_vec(float x, float y, float z, uint32_t amount) {
        ctx()->f12.fl = x;
        ctx()->f14.fl = y;
        args({0, 0, game::f32_bits(z), amount});
        run_at(sym::companion::field_damage_request_vec);
        return v0();
    }
};

TEST_F(RequestTest, RecordsThePushSplitAlongTheAngle) {
    put16(kStatus, 0x0080);
    EXPECT_EQ(request(0xFFFF1F00, 3.0f, 8.0f, 0xFFFF0019), 1u);
    EXPECT_EQ(get16(kStatus), 0x1080u);
    ASSERT_EQ(sin_->count(), 1u);
    EXPECT_EQ(sin_->call().a[0], 0x1F00u);  // the angle's low 16 bits, sign-extended
    EXPECT_EQ(getf(kVector), 4.0f);
    EXPECT_EQ(getf(kVector + 4), 3.0f);  // the vertical speed unchanged
    EXPECT_EQ(getf(kVector + 8), -2.0f);
    EXPECT_EQ(get16(kAmount), 0x19u);

    put16(kStatus, 0);
    EXPECT_EQ(request_vec(1.5f, -2.5f, 0.125f, 7), 1u);
    EXPECT_EQ(get16(kStatus), 0x1000u);
    EXPECT_EQ(getf(kVector), 1.5f);
    EXPECT_EQ(getf(kVector + 4), -2.5f);
    EXPECT_EQ(getf(kVector + 8), 0.125f);
    EXPECT_EQ(get16(kAmount), 7u);
}

TEST_F(RequestTest, RefusedWhileHitPendingTakeoverOrPause) {
    for (uint16_t flags : {0x1000, 0x0040, 0x0010, 0x1050}) {
        SCOPED_TRACE(flags);
        put16(kStatus, flags);
        const auto before = snapshot();
        EXPECT_EQ(request(0x400, 1.0f, 2.0f, 9), 0u);
        EXPECT_EQ(request_vec(1.0f, 2.0f, 3.0f, 9), 0u);
        expect_only_changed(before, {});
    }
}

TEST_F(RequestTest, FirstOfTwoRequestsInAFrameWins) {
    EXPECT_EQ(request(0, 3.0f, 8.0f, 25), 1u);
    EXPECT_EQ(request(0x800, 9.0f, 40.0f, 80), 0u);
    EXPECT_EQ(request_vec(7.0f, 7.0f, 7.0f, 70), 0u);
    EXPECT_EQ(getf(kVector), 4.0f);
    EXPECT_EQ(getf(kVector + 4), 3.0f);
    EXPECT_EQ(getf(kVector + 8), -2.0f);
    EXPECT_EQ(get16(kAmount), 25u);
}

class HitEntryTest : public DamageTest {
protected:
    void pending(float x, float z, int16_t amount) {
        putf(kVector, x);
        putf(kVector + 8, z);
        put16(kAmount, static_cast<uint16_t>(amount));
    }
};

TEST_F(HitEntryTest, SoundKindFollowsTheAmount) {
    // Gauge 60 of 100, heavy above 25.
    struct Case {
        int16_t amount;
        uint32_t kind;
    } cases[] = {{60, 5}, {200, 5}, {59, 4}, {26, 4}, {25, 3}, {-5, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        pending(2.0f, 0.0f, c.amount);
        const size_t n = hit_sound_->count();
        step(kHitEntry);
        ASSERT_EQ(hit_sound_->count(), n + 1);
        EXPECT_EQ(hit_sound_->calls().back().a[0], kProcess);
        EXPECT_EQ(hit_sound_->calls().back().a[1], c.kind);
    }
}

TEST_F(HitEntryTest, ClassifiesTheBlowAndBlendsIntoItsReaction) {
    // d = (yaw - (push + 0x1000)) & 0x1FFF; a push below 1.0 adds 4.
    struct Case {
        uint16_t yaw;
        uint32_t push;
        float x, z;
        uint8_t hit_class;
        uint32_t rumble_strength, rumble_length;
    } cases[] = {
        {0x1000, 0x0000, 2.0f, 0.0f, 0, 7, 8},  // d 0
        {0x13FF, 0x0000, 0.0f, 3.0f, 0, 7, 8},  // d 0x3FF
        {0x0C00, 0x0000, 2.0f, 0.0f, 0, 7, 8},  // d 0x1C00
        {0x1400, 0x0000, 2.0f, 0.0f, 3, 7, 8},  // d 0x400
        {0x0000, 0x0400, 2.0f, 0.0f, 1, 7, 8},  // d 0xC00
        {0x1FFF, 0x1C00, 2.0f, 0.0f, 1, 7, 8},  // d 0x13FF
        {0x0400, 0x0000, 2.0f, 0.0f, 2, 7, 8},  // d 0x1400
        {0x0BFF, 0x0000, 2.0f, 0.0f, 2, 7, 8},  // d 0x1BFF
        {0x0400, 0x0000, 0.5f, 0.5f, 6, 3, 5},  // weak side
        {0x1000, 0x0000, 0.0f, 0.0f, 4, 3, 5},  // no push at all: weak front
        {0x0000, 0x0400, 0.6f, 0.8f, 1, 7, 8},  // 0.36 + 0.64 is not below 1.0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yaw << " " << c.push);
        const size_t rumbles = rumble_->count(), blends = blend_->count();
        put16(kModel + 0x12, c.yaw);
        push_ = c.push;
        pending(c.x, c.z, 10);
        put16(kStatus, 0x1101);
        put32(kProcess + 0x2C, 0x85);
        put8(gs(0x230), 0);
        set_current(0x1680041, 3);
        step(kHitEntry);
        EXPECT_EQ(hit_class(), c.hit_class);
        ASSERT_EQ(rumble_->count(), rumbles + 1);
        EXPECT_EQ(rumble_->calls().back().a[1], c.rumble_strength);
        EXPECT_EQ(rumble_->calls().back().a[2], c.rumble_length);
        ASSERT_EQ(blend_->count(), blends + 1);
        const auto& b = blend_->calls().back();
        EXPECT_EQ(b.a[2], 0x1800000u + c.hit_class);  // the class's reaction record
        EXPECT_EQ(b.stack[1], 2u);
        EXPECT_EQ(went_to(), kDamageStep);
        EXPECT_EQ(get16(kStatus), 0x1001u);
        EXPECT_EQ(get32(kProcess + 0x2C), 0x65u);
        EXPECT_EQ(get32(kProcess + 0x54), 31u);
        EXPECT_EQ(get8(gs(0x230)), 1u);
        EXPECT_EQ(get8(sym::companion::field_hit_saved_flag), 0u);
    }
    EXPECT_EQ(stance_->count(), std::size(cases));
    EXPECT_EQ(restart_->count(), std::size(cases));
    EXPECT_EQ(camera_mode_->count(), 0u);
    put8(sym::common::camera_control_block, 2);
    step(kHitEntry);
    ASSERT_EQ(camera_mode_->count(), 1u);
    EXPECT_EQ(camera_mode_->call().a[0], 13u);
}

TEST_F(HitEntryTest, HeldPoseTakesTheShortPath) {
    struct Case {
        uint32_t id;
        uint16_t frame, flags;
        uint8_t pose_flag;
    } cases[] = {
        {0x1680015, 14, 0x10, 1}, {0x1680015, 15, 0x10, 0}, {0x1680015, 15, 0x00, 1},
        {0x1680015, 14, 0x00, 0}, {0x1680017, 40, 0x10, 1}, {0x1680017, 0, 0x00, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.frame << " " << c.flags);
        put8(sym::companion::field_hit_pose_flag, 7);
        put16(kStatus, 0x1100);
        put8(gs(0x230), 3);
        set_current(c.id, c.frame, c.flags);
        pending(2.0f, 0.0f, 60);
        step(kHitEntry);
        EXPECT_EQ(get8(sym::companion::field_hit_pose_flag), c.pose_flag);
        EXPECT_EQ(went_to(), sym::companion::field_pose_hit_react);
        EXPECT_EQ(get16(kStatus), 0x1100u);  // bit 0x0100 stays
        EXPECT_EQ(get8(sym::companion::field_hit_saved_flag), 3u);
        EXPECT_EQ(get8(gs(0x230)), 1u);
        EXPECT_EQ(release_->calls().back().a[1], kAnimation + 0x22);
        EXPECT_EQ(hit_sound_->calls().back().a[1], 5u);
    }
    EXPECT_EQ(rumble_->count(), 0u);
    EXPECT_EQ(blend_->count(), 0u);
    EXPECT_EQ(stance_->count(), 0u);
    EXPECT_EQ(restart_->count(), std::size(cases));
}

class DamageStepTest : public DamageTest {
protected:
    void pending(uint8_t hit_class, int16_t amount) {
        put8(sym::companion::field_hit_direction, hit_class);
        put16(kAmount, static_cast<uint16_t>(amount));
        putf(kVector, 1.5f);
        putf(kVector + 4, 6.0f);
        putf(kVector + 8, -2.0f);
        put32(kProcess + 0x2C, 0xE0);
        set_current(0x1680041, 9, 0x11);
    }
};

TEST_F(DamageStepTest, TakesTheAmountAndThrowsThePlayer) {
    struct Case {
        uint8_t hit_class;
        int16_t amount;
        uint16_t gauge;
        uint32_t id;
    } cases[] = {
        {0, 59, 1, 0x1900045},  {1, 60, 0, 0x1900046}, {2, 300, 0, 0x1900048}, {3, 0, 60, 0x1900047},
        {4, -5, 65, 0x1900049}, {5, 1, 59, 0x190004A}, {6, 10, 50, 0x190004C}, {7, 10, 50, 0x190004B},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.hit_class});
        put16(kGaugeNow, 60);
        pending(c.hit_class, c.amount);
        put32(kChild + 0x94, 0xFFFFFFFF);
        const size_t blends = blend_->count();
        step(kDamageStep);
        EXPECT_EQ(get16(kGaugeNow), c.gauge);
        EXPECT_EQ(current(), (Record{c.id, 0, 0, 1.0f}));
        ASSERT_EQ(blend_->count(), blends + 1);
        EXPECT_EQ(blend_->calls().back().a[2], 0x1800000u + c.hit_class);
        ASSERT_FALSE(parts_->calls().empty());
        const auto& p = parts_->calls().back();
        EXPECT_EQ(p.a[0], kList);
        EXPECT_EQ(p.a[1], c.id);
        EXPECT_EQ(p.a[2], 0u);
        EXPECT_EQ(p.a[3], game::f32_bits(1.0f));
        EXPECT_EQ(child_->calls().back().a[1], sym::field::hit_amount_descriptor);
        EXPECT_EQ(get16(kChild + 0x94), static_cast<uint16_t>(c.amount));
        EXPECT_EQ(get16(kChild + 0x96), 0u);
        EXPECT_EQ(get32(kProcess + 0x2C), 0x60u);
        EXPECT_EQ(vel(0), 1.5f);
        EXPECT_EQ(vel(1), 6.0f);
        EXPECT_EQ(vel(2), -2.0f);
        EXPECT_EQ(went_to(), sym::companion::field_hit_knockback);
    }
}

TEST_F(DamageStepTest, NoFreeProcessStillTakesTheAmount) {
    child_->returns(0);
    pending(2, 25);
    step(kDamageStep);
    EXPECT_EQ(get16(kGaugeNow), 35u);
    EXPECT_EQ(went_to(), sym::companion::field_hit_knockback);
}

TEST_F(DamageStepTest, PortHookZeroingTheAmountKeepsTheGaugeButPlaysTheHit) {
    // The port's damage-cancelling hook: amount 0 for the call, the old value
    // put back afterwards.
    fake(kDamageStep).does([](uint8_t* rdram, MipsContext* ctx) {
        const uint16_t kept = dirura::mem_u16(rdram, kAmount);
        dirura::mem_w16(rdram, kAmount, 0);
        game::companion::damage::func_80379F04_1303514(rdram, ctx);
        dirura::mem_w16(rdram, kAmount, kept);
    });
    put16(kStatus, 0);
    put16(kModel + 0x12, 0);
    push_ = 0;
    ASSERT_EQ(call(sym::companion::field_damage_request, {0, game::f32_bits(5.0f), game::f32_bits(8.0f), 60}), 1u);
    set_current(0x1680041, 4);
    step(kHitEntry);
    EXPECT_EQ(hit_sound_->call().a[1], 5u);  // chosen on the real amount
    ASSERT_EQ(went_to(), kDamageStep);
    step(went_to());
    EXPECT_EQ(get16(kGaugeNow), 60u);
    EXPECT_EQ(get16(kChild + 0x94), 0u);
    EXPECT_EQ(get16(kAmount), 60u);
    EXPECT_EQ(current().id, 0x1900046u);  // class 1: the blow came from behind
    EXPECT_EQ(vel(0), 4.0f);
    EXPECT_EQ(vel(1), 5.0f);
    EXPECT_EQ(vel(2), -2.0f);
    EXPECT_EQ(went_to(), sym::companion::field_hit_knockback);
}

}  // namespace
}  // namespace damage_test
