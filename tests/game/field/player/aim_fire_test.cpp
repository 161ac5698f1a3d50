// The aiming mode's shot.
#include <gtest/gtest.h>

#include "free_control_fixture.h"

namespace free_control_test {
namespace {

constexpr uint32_t kFire = sym::field::player_aim_fire;
constexpr uint32_t kRow = sym::game_state + 0xF7, kSide = sym::game_state + 0xF4;

// The sine fake answers the 13-bit angle, the cosine its negative, so that
// every product names the angle it was taken of.
float fake_sin(uint32_t a) { return static_cast<float>(a & 0x1FFF); }
float fake_cos(uint32_t a) { return -static_cast<float>(a & 0x1FFF); }

class AimFireTest : public FreeControlTest {
protected:
    void SetUp() override {
        FreeControlTest::SetUp();
        place(100.0f, 50.0f, -20.0f);
        put16(kModel + 0x12, 0x1000);
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* ctx) {
            ctx->f0.fl = fake_sin(static_cast<uint32_t>(ctx->r4));
        });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* ctx) {
            ctx->f0.fl = fake_cos(static_cast<uint32_t>(ctx->r4));
        });
        rumble_ = &fake(sym::rumble_timed);
        spawn_ = &fake(sym::field::field_shot_fire).records_stack(2);
        putf(sym::field::aim_muzzle_distance, 2.0f);
        for (uint32_t r = 0; r < 4; r++) {
            for (uint32_t k = 0; k < 3; k++) {
                putf(sym::field::aim_muzzle_heights_shown + r * 12 + k * 4, static_cast<float>(10 * r + k));
                putf(sym::field::aim_muzzle_heights_hidden + r * 12 + k * 4, -static_cast<float>(10 * r + k + 1));
            }
        }
    }
    void fire(uint32_t pose) {
        args({pose});
        run_at(kFire);
    }
    testkit::Fake* rumble_ = nullptr;
    testkit::Fake* spawn_ = nullptr;
};

TEST_F(AimFireTest, MuzzleAndDirectionByPoseAndShownModel) {
    const struct {
        uint32_t pose;
        uint8_t shown, side, row;
        float distance;
        uint32_t muzzle, heading, elevation;
        float height;
    } cases[] = {
        {0, 0, 0, 0, 2.0f, 0x1018, 0x1040, 0, -1.0f},         {1, 0, 1, 2, 5.0f, 0x1018, 0x1040, 0x2AA, -22.0f},
        {2, 1, 0, 3, 7.5f, 0x0F90, 0x1000, 0x1E39, 32.0f},    {1, 1, 1, 1, 5.0f, 0x0F50, 0x1000, 0x2AA, 11.0f},
        {0x102, 1, 0, 0, 7.5f, 0x0F90, 0x1000, 0x1E39, 2.0f},  // only the low byte is the pose
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pose);
        spawn_ = &fake(sym::field::field_shot_fire).records_stack(2);
        put8(kObject + 0x22, c.shown);
        put8(kSide, c.side);
        put8(kRow, c.row);
        fire(c.pose);
        ASSERT_EQ(spawn_->count(), 1u);
        const auto& s = spawn_->call();
        EXPECT_EQ(s.f12, 100.0f + c.distance * fake_sin(c.muzzle));
        EXPECT_EQ(s.f14, 50.0f + c.height);
        EXPECT_EQ(bits_f32(s.a[2]), -20.0f + c.distance * fake_cos(c.muzzle));
        EXPECT_EQ(bits_f32(s.a[3]), c.distance * fake_sin(c.heading));
        EXPECT_EQ(bits_f32(s.stack[0]), c.distance * fake_sin(c.elevation));
        EXPECT_EQ(bits_f32(s.stack[1]), c.distance * fake_cos(c.heading));
    }
    ASSERT_EQ(rumble_->count(), 5u);
    EXPECT_EQ(rumble_->call().a[0], 0u);
    EXPECT_EQ(rumble_->call().a[1], 7u);
    EXPECT_EQ(rumble_->call().a[2], 3u);
}

TEST_F(AimFireTest, RowFourOrAboveIsResetToRowZero) {
    put8(kObject + 0x22, 1);
    for (uint8_t row : {4, 0xFF}) {
        spawn_ = &fake(sym::field::field_shot_fire).records_stack(2);
        put8(kRow, row);
        fire(1);
        EXPECT_EQ(get8(kRow), 0u);
        EXPECT_EQ(spawn_->call().f14, 51.0f);
    }
}

}  // namespace
}  // namespace free_control_test
