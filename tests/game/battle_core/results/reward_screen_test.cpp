// The battle results' reward screen and the caption of the learned moves.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "results_fixture.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace {

using results_test::ResultsTest;

constexpr uint32_t P = sym::player_attributes;

class RewardScreenTest : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        panel_ = &fake(sym::ui_panel_create_bordered).records_stack(12);
        image_ = &fake(sym::battle_core::results_image_create).records_stack(4);
        // HP, stamina, offence, defence, speed, reflex before the reward.
        put16(P + 0x00, 500);
        put16(P + 0x08, 300);
        put16(P + 0x40, 41);
        put16(P + 0x42, 42);
        put16(P + 0x44, 44);
        put16(P + 0x46, 46);
    }
    // The reward raises every attribute by 1 and answers the mask.
    testkit::Fake& reward(uint32_t mask) {
        return fake(sym::battle_core::battle_stat_reward).does([this, mask](uint8_t*, MipsContext* ctx) {
            for (uint32_t f : {0x00u, 0x08u, 0x40u, 0x42u, 0x44u, 0x46u}) put16(P + f, get16(P + f) + 1);
            ctx->r2 = mask;
        });
    }
    void expect_kept_values() {
        const uint32_t kept[] = {500, 300, 41, 42, 46, 44};  // in the order of the mask's bits
        for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(get16(kProcess + 0x90 + 2 * i), kept[i]) << i;
    }
    testkit::Fake *panel_, *image_;
};

TEST_F(RewardScreenTest, WithNoLevelUpNoRewardWindowAppears) {
    auto& granted = reward(0);
    put16(kProcess + 0xB0, 7);
    put8(kProcess + 0xA9, 3);
    handle(sym::battle_core::battle_results_start);
    EXPECT_EQ(granted.count(), 1u);
    EXPECT_EQ(panel_->count(), 0u);
    EXPECT_EQ(image_->count(), 0u);
    EXPECT_EQ(get8(kProcess + 0xA0), 0u);
    EXPECT_EQ(get16(kProcess + 0xB0), 0u);
    EXPECT_EQ(next_handler(), sym::battle_core::reward_window_close);
    // The values before the reward are kept all the same.
    expect_kept_values();
}

TEST_F(RewardScreenTest, ALevelUpOpensTheWindowAfterTheRewardIsGrantedOnce) {
    auto& granted = reward(0x24);
    put8(kProcess + 0xA9, 3);
    handle(sym::battle_core::battle_results_start);
    EXPECT_EQ(granted.count(), 1u);
    expect_kept_values();
    EXPECT_EQ(get8(kProcess + 0xA0), 0x24u);
    EXPECT_EQ(get8(kProcess + 0xA9), 0u);

    ASSERT_EQ(panel_->count(), 1u);
    const testkit::FakeCall& p = panel_->call();
    EXPECT_EQ(p.a[0], kProcess);
    EXPECT_EQ(p.a[2], 36u);
    EXPECT_EQ(p.a[3], 86u);
    EXPECT_EQ(p.stack, (std::vector<uint32_t>{240, 100, 11, 32, 32, 32, 128, 2, 32, 32, 32, 64}));
    ASSERT_EQ(image_->count(), 2u);
    struct Image {
        uint32_t x, y, r, g, b, id;
    };
    const Image images[] = {{166, 88, 255, 255, 255, 24}, {115, 88, 192, 192, 192, 12}};
    for (size_t i = 0; i < 2; i++) {
        const testkit::FakeCall& c = image_->call(i);
        EXPECT_EQ(c.a[0], kProcess);
        EXPECT_EQ(c.a[1], images[i].x);
        EXPECT_EQ(c.a[2], images[i].y);
        EXPECT_EQ(c.a[3], images[i].r);
        EXPECT_EQ(c.stack[0], images[i].g);
        EXPECT_EQ(c.stack[1], images[i].b);
        EXPECT_EQ(c.stack[2], images[i].id);
        EXPECT_EQ(c.stack[3], p.a[1]);
    }
    EXPECT_EQ(get16(kProcess + 0xB0), 10u);
    EXPECT_EQ(next_handler(), sym::battle_core::reward_window_delay);
    // The reward comes before any window.
    EXPECT_EQ(call_log().front(), sym::battle_core::battle_stat_reward);
}

TEST_F(RewardScreenTest, TheMovesCaptionOpensOnlyWhenAMoveWasLearned) {
    put8(sym::battle::battle_hit_scratch + 0x20, 0);
    put8(kProcess + 0xA9, 4);
    put16(kProcess + 0xB0, 9);
    handle(sym::battle_core::result_moves_caption_start);
    EXPECT_EQ(image_->count(), 0u);
    EXPECT_EQ(get8(kProcess + 0xA9), 0u);
    EXPECT_EQ(get16(kProcess + 0xB0), 0u);
    EXPECT_EQ(next_handler(), sym::battle_core::result_moves_none);

    put8(sym::battle::battle_hit_scratch + 0x20, 2);
    put8(kProcess + 0xA9, 4);
    handle(sym::battle_core::result_moves_caption_start);
    ASSERT_EQ(image_->count(), 2u);
    EXPECT_EQ(image_->call(0).a[1], 0u);
    EXPECT_EQ(image_->call(0).a[2], 72u);
    EXPECT_EQ(image_->call(0).a[3], 160u);
    EXPECT_EQ(image_->call(0).stack, (std::vector<uint32_t>{160, 160, 23, image_->call(0).stack[3]}));
    EXPECT_EQ(image_->call(1).a[1], 46u);
    EXPECT_EQ(image_->call(1).a[2], 72u);
    EXPECT_EQ(image_->call(1).a[3], 255u);
    EXPECT_EQ(image_->call(1).stack, (std::vector<uint32_t>{255, 255, 25, image_->call(0).stack[3]}));
    EXPECT_EQ(get8(kProcess + 0xA9), 0u);
    EXPECT_EQ(get16(kProcess + 0xB0), 10u);
    EXPECT_EQ(next_handler(), sym::battle_core::result_moves_delay);
}

}  // namespace
