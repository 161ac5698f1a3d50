// The appearance flash of a group's encounter object, run frame by frame from
// its start to the child's end.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "object_kit_fixture.h"

namespace {

class AppearFlashTest : public object_kit_test::ObjectKitTest {
protected:
    // The child process; the object is the fixture's process (its parent).
    static constexpr uint32_t kChild = 0x80604000, kPartner = 0x80604200;

    void SetUp() override {
        ObjectKitTest::SetUp();
        put32(kChild + 0x0C, kProcess);
        put32(kProcess + 0xA8, kPartner);
        place(kModel, 1.0f, 2.0f, 3.0f);
        putd(sym::field::field_appear_flash_alpha_scale, 200.0);
        putd(sym::field::field_appear_flash_red_factor, 0.75);
        putd(sym::field::field_appear_flash_blue_factor, 0.25);
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* ctx) {
            const int32_t a = static_cast<int16_t>(static_cast<uint16_t>(ctx->r4));
            ctx->f0.fl = static_cast<float>(std::sin(a * (2.0 * M_PI / 8192.0)));
        });
        fake(sym::process_goto).does([this](uint8_t*, MipsContext* ctx) { state_ = static_cast<uint32_t>(ctx->r5); });
        fake(sym::process_destroy).does([this](uint8_t*, MipsContext* ctx) {
            EXPECT_EQ(static_cast<uint32_t>(ctx->r4), kChild);
            state_ = 0;
        });
    }

    // Runs the child until it is destroyed; answers the handler of each frame.
    std::vector<uint32_t> run_flash() {
        std::vector<uint32_t> frames;
        state_ = sym::field::field_appear_flash_start;
        while (state_ != 0 && frames.size() < 1000) {
            frames.push_back(state_);
            args({kChild, 0});
            run_at(state_);
        }
        return frames;
    }
    static size_t count(const std::vector<uint32_t>& frames, uint32_t handler) {
        return static_cast<size_t>(std::count(frames.begin(), frames.end(), handler));
    }

    uint32_t state_ = 0;
};

TEST_F(AppearFlashTest, FlashRunsItsStatesWithThePartnerDelayAndRestoresTheObject) {
    struct Case {
        uint32_t delay_byte;
        size_t wait_frames;
    };
    for (const Case c : {Case{0, 1}, Case{2, 61}}) {
        auto& pausable = fake(sym::process_set_pausable);
        auto& save = fake(sym::process_models_save_kind);
        auto& priority = fake(sym::object_set_priority);
        auto& override_ = fake(sym::process_models_override);
        fake(sym::field::spawn_record_top_byte).returns(c.delay_byte);
        auto& pair = fake(sym::field::field_spawn_object_pair);
        auto& sound = fake(sym::sound_play);
        auto& pair_a = fake(sym::field::field_object_pair_goto_a).does([this](uint8_t*, MipsContext*) {
            EXPECT_EQ(get16(kChild + 0x3C), 42u) << "the 18th pulse frame";
        });
        auto& pair_b = fake(sym::field::field_object_pair_goto_b);
        auto& restore = fake(sym::process_models_restore).does([this](uint8_t*, MipsContext*) {
            EXPECT_EQ(get8(kProcess + 0xAD), 1u) << "held until restored";
        });
        auto& rgb = fake(sym::process_set_rgb).records_stack(1);
        auto& turn = fake(sym::process_turn_toward_player);
        auto& level = fake(sym::field::field_sound_volume_by_distance).records_stack(1);
        auto& pan = fake(sym::field::field_sound_pan_toward);
        std::vector<uint32_t> draws;
        for (int i = 0; i < 200; i++) draws.insert(draws.end(), {10, 20, 30});
        randoms(draws);
        put8(kObject + 0x22, 0);

        const std::vector<uint32_t> frames = run_flash();
        ASSERT_EQ(frames.size(), 1 + c.wait_frames + 60 + 20 + 1);
        EXPECT_EQ(count(frames, sym::field::field_appear_flash_wait), c.wait_frames);
        EXPECT_EQ(count(frames, sym::field::field_appear_flash_pulse), 60u);
        EXPECT_EQ(count(frames, sym::field::field_appear_flash_fade), 20u);

        EXPECT_EQ(pausable.call().a[0], kChild);
        EXPECT_EQ(save.call().a[0], kProcess);
        ASSERT_EQ(priority.count(), 2u);
        EXPECT_EQ(priority.call(0).a[0], kObject);
        EXPECT_EQ(priority.call(0).a[1], 0x800002FEu);
        EXPECT_EQ(priority.call(1).a[1], 0x80000900u);
        EXPECT_EQ(override_.call().a[1], 0x40000000u + sym::field::field_appear_flash_material);
        EXPECT_EQ(pair.call().a[0], kPartner);
        ASSERT_EQ(sound.count(), 1u);
        EXPECT_EQ(sound.call().a[0], 472u);
        EXPECT_EQ(pair_b.call().a[0], kPartner);
        EXPECT_EQ(restore.count(), 1u);
        EXPECT_EQ(get8(kProcess + 0xAD), 0u);
        EXPECT_EQ(get8(kObject + 0x22), 1u);

        // The pair switches once, on the 18th pulse frame.
        ASSERT_EQ(pair_a.count(), 1u);
        EXPECT_EQ(pair_a.call().a[0], kPartner);

        // Pulse: tint of the drawn numbers, alpha rising from 0 toward 200.
        ASSERT_EQ(rgb.count(), 80u);
        EXPECT_EQ(rgb.call(0).a[1], 10u);
        EXPECT_EQ(rgb.call(0).a[2], 20u);
        EXPECT_EQ(rgb.call(0).a[3], 30u);
        EXPECT_EQ(rgb.call(30).stack[0], 99u);  // phase -8: trunc(200 * 0.5 * (1 + sin))
        EXPECT_EQ(rgb.call(0).stack[0], 0u);
        for (size_t i = 1; i < 60; i++) EXPECT_GE(rgb.call(i).stack[0], rgb.call(i - 1).stack[0]);
        EXPECT_GT(rgb.call(59).stack[0], 190u);
        EXPECT_LT(rgb.call(59).stack[0], 200u);
        // Fade: green 4t, red 8t * 0.75, blue 8t * 0.25, opaque, for t = 20..1.
        for (uint32_t t = 20, i = 60; t >= 1; t--, i++) {
            const auto& call = rgb.call(i);
            EXPECT_EQ(call.a[1], 6 * t);
            EXPECT_EQ(call.a[2], 4 * t);
            EXPECT_EQ(call.a[3], 2 * t);
            EXPECT_EQ(call.stack[0], 255u);
        }
        EXPECT_EQ(turn.count(), 80u);
        EXPECT_EQ(turn.call().a[1], 256u);
        ASSERT_EQ(level.count(), 80u);
        EXPECT_EQ(level.call().f12, 1.0f);
        EXPECT_EQ(level.call().f14, 2.0f);
        EXPECT_EQ(object_kit_test::bits_f32(level.call().a[2]), 3.0f);
        EXPECT_EQ(object_kit_test::bits_f32(level.call().a[3]), 300.0f);
        EXPECT_EQ(level.call().stack[0], 472u);
        EXPECT_EQ(pan.call().a[3], 472u);
    }
}

}  // namespace
