// The two-player screen's lights: the spawner fills every free slot with a
// light of random speed and colour, and each light starts at its place.
#include "panels_fixture.h"

namespace {

using panels_test::PanelsTest;

class TwoPlayerLightsTest : public PanelsTest {
protected:
    static constexpr uint32_t kLights = 0x80350000, kLightStride = 0x100;

    void SetUp() override {
        PanelsTest::SetUp();
        child_ = &fake(sym::process_create_child).does([this](uint8_t*, MipsContext* c) {
            const uint32_t n = static_cast<uint32_t>(child_->count()) - 1;
            c->r2 = sext32(n == empty_at_ ? 0u : kLights + kLightStride * n);
        });
        random_ = &fake(sym::random_below).does([this](uint8_t*, MipsContext* c) {
            // Returns n - 1 - (calls so far): distinct values in range.
            c->r2 = sext32(static_cast<uint32_t>(c->r4) - static_cast<uint32_t>(random_->count()));
        });
    }
    uint32_t empty_at_ = 99;
    testkit::Fake *child_ = nullptr, *random_ = nullptr;
};

TEST_F(TwoPlayerLightsTest, AllSlotsClearMakesFourLightsFromSixteenDraws) {
    call(sym::title::two_player_light_spawner, {kProcess});
    ASSERT_EQ(child_->count(), 4u);
    ASSERT_EQ(random_->count(), 16u);
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(child_->call(i).a[0], kProcess);
        EXPECT_EQ(child_->call(i).a[1], sym::title::two_player_light_descriptor);
        // Speed, red, green, blue, in this order.
        EXPECT_EQ(random_->call(4 * i).a[0], 40u);
        for (uint32_t c = 1; c < 4; c++) EXPECT_EQ(random_->call(4 * i + c).a[0], 255u);
        const uint32_t light = kLights + kLightStride * i;
        EXPECT_EQ(get8(light + 0x90), i);
        EXPECT_EQ(get8(light + 0x91), 40u - (4 * i + 1) + 10);
        for (uint32_t c = 0; c < 3; c++) EXPECT_EQ(get16(light + 0x94 + 2 * c), 255u - (4 * i + 2 + c));
        EXPECT_EQ(get8(sym::title::two_player_light_flags + i), 1u);
    }
}

TEST_F(TwoPlayerLightsTest, TakenSlotsAreSkippedAndAnEmptyPoolStillMarksTheSlot) {
    put8(sym::title::two_player_light_flags + 1, 1);
    empty_at_ = 1;  // the second light asked for (slot 2) finds no process
    call(sym::title::two_player_light_spawner, {kProcess});
    EXPECT_EQ(child_->count(), 3u);
    EXPECT_EQ(random_->count(), 8u);
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(get8(sym::title::two_player_light_flags + i), 1u);
    EXPECT_EQ(get8(kLights + 0x90), 0u);
    EXPECT_EQ(get8(kLights + 2 * kLightStride + 0x90), 3u);
    EXPECT_EQ(get8(kLights + kLightStride + 0x91), 0u);

    // With every slot taken nothing more is made.
    call(sym::title::two_player_light_spawner, {kProcess});
    EXPECT_EQ(child_->count(), 3u);
}

TEST_F(TwoPlayerLightsTest, LightStartsFarRightAtItsHeight) {
    for (uint32_t i : {0u, 3u}) {
        put8(kProcess + 0x90, i);
        run_handler(sym::title::two_player_light_init);
        expect_vec3(sym::title::two_player_light_points + 12 * i, 1000.0f, 10.0f * i, -700.0f);
        expect_vec3(sym::title::two_player_light_steps + 12 * i, -1.0f, 0.0f, 1.0f);
    }
    EXPECT_EQ(getf(sym::title::two_player_light_points + 12), 0.0f);
    ASSERT_EQ(goto_->count(), 2u);
    EXPECT_EQ(goto_->call(1).a[1], sym::title::versus_light_sweep);
}

}  // namespace
