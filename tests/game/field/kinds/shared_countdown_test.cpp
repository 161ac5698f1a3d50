// The emitter kind sharing one countdown: emission while idle, the object the
// player's action names starting the countdown, marked objects counting it
// down, and the flash of the first display object.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/common.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using game::bits_f32;

constexpr uint32_t kProcess = 0x80600000, kOther = 0x80600100, kList = 0x80600200, kObject = 0x80600400;
constexpr uint32_t kSlot = 0x80600800, kPlayerObject = 0x80600A00, kPlayerModel = 0x80600B00;
constexpr uint32_t kTimer = 0x3C, kState = 0x90, kDelay = 0x92, kPos = 0x94, kFlags = 0xAC, kEnv = 0x4C;
constexpr uint32_t kCountdown = sym::field::field_shared_countdown;

class SharedCountdownTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kList, kObject);
        put32(kObject + 0x30, kSlot);
        for (uint32_t p : {kProcess, kOther}) {
            put8(p + kState, 2);
            putf(p + kPos, 10.0f);
            putf(p + kPos + 4, 20.0f);
            putf(p + kPos + 8, 30.0f);
        }
        put32(sym::game_state + 0xE0, kPlayerObject);
        put32(kPlayerObject + 0x2C, kPlayerModel);
        put16(kPlayerModel + 0x12, 0x1800);
        putf(sym::field::field_emitter_knock_back, 2.5f);
        putf(sym::field::field_emitter_effect_size, 0.75f);
        putd(sym::field::field_emitter_flash_factor, 0.25);
        action_ = &fake(sym::common::player_action_param2_get).returns(0);
        put_ = &fake(sym::common::player_action_param2_put);
        damage_ = &fake(sym::field::field_damage_on_contact).records_stack(4);
        effect_ = &fake(sym::spawn_positioned_process).records_stack(14);
        fake(sym::random_below).does([this](uint8_t*, MipsContext* c) {
            c->r2 = draws_.empty() ? 0 : draws_.front();
            if (!draws_.empty()) draws_.erase(draws_.begin());
        });
    }
    uint32_t run(uint32_t process) {
        call(sym::field::field_shared_countdown_emitter, {process, kList});
        return v0();
    }
    std::vector<uint32_t> draws_;
    testkit::Fake *action_, *put_, *damage_, *effect_;
};

TEST_F(SharedCountdownTest, EmitsWhenDueAndDrawsTheNextDelay) {
    draws_ = {150, 399, 7};
    EXPECT_EQ(run(kProcess), 1u);
    ASSERT_EQ(effect_->calls().size(), 1u);
    const auto& e = effect_->calls()[0];
    EXPECT_EQ(e.f12, static_cast<float>(10.0 + (150 - 200) / 100.0));
    EXPECT_EQ(e.f14, 25.0f);
    EXPECT_EQ(bits_f32(e.a[2]), static_cast<float>(30.0 + (399 - 200) / 100.0));
    const std::vector<uint32_t> bytes(e.stack.begin() + 3, e.stack.begin() + 10);
    EXPECT_EQ(bytes, (std::vector<uint32_t>{255, 255, 128, 128, 128, 0, 160}));
    EXPECT_EQ(static_cast<int8_t>(e.stack[10]), -6);
    EXPECT_EQ(bits_f32(e.stack[11]), 0.75f);
    EXPECT_EQ(e.stack[12], 18u);
    EXPECT_EQ(get16(kProcess + kDelay), 37u);
    EXPECT_TRUE(damage_->calls().empty());
    // Countdown idle on an even frame: grey 192 in every byte.
    EXPECT_EQ(get_bytes(kSlot + kEnv, 4), (std::vector<uint8_t>{192, 192, 192, 192}));

    // Not due: only the delay drops; the odd frame flashes white.
    EXPECT_EQ(run(kProcess), 1u);
    EXPECT_EQ(effect_->calls().size(), 1u);
    EXPECT_EQ(get16(kProcess + kDelay), 36u);
    EXPECT_EQ(get_bytes(kSlot + kEnv, 4), (std::vector<uint8_t>{255, 255, 255, 255}));
}

TEST_F(SharedCountdownTest, NamedObjectStartsTheCountdownHurtsOnceAndMarkedOnesCountItDown) {
    put16(kProcess + kDelay, 50);
    put16(kOther + kDelay, 50);
    action_->returns(kProcess);
    EXPECT_EQ(run(kProcess), 1u);
    EXPECT_EQ(put_->calls().size(), 1u);
    EXPECT_EQ(put_->calls()[0].a[0], 0u);
    EXPECT_EQ(get16(kCountdown), 239u);
    EXPECT_EQ(get8(kProcess + kFlags) & 1, 1u);
    EXPECT_EQ(get8(kProcess + kState), 2u);  // enters waiting on the next frame
    ASSERT_EQ(damage_->calls().size(), 1u);
    const auto& d = damage_->calls()[0];
    EXPECT_EQ(d.f12, 10.0f);
    EXPECT_EQ(bits_f32(d.a[3]), 15.0f);
    EXPECT_EQ(d.stack[0], 0x0800u);  // (0x1800 + 0x1000) & 0x1FFF
    EXPECT_EQ(bits_f32(d.stack[1]), 3.0f);
    EXPECT_EQ(bits_f32(d.stack[2]), 2.5f);
    EXPECT_EQ(d.stack[3], 15u);
    // Even frame with n = 239: trunc(239 * 0.25 + 192) = 251.
    EXPECT_EQ(get8(kSlot + kEnv), 251u);

    action_->returns(0);
    run(kOther);  // unmarked: stops emitting, does not count
    EXPECT_EQ(get8(kOther + kState), 4u);
    EXPECT_EQ(get16(kCountdown), 239u);
    run(kProcess);
    EXPECT_EQ(get8(kProcess + kState), 4u);
    EXPECT_EQ(get16(kCountdown), 239u);
    EXPECT_EQ(get16(kProcess + kTimer), 1u);
    for (int i = 0; i < 238; i++) run(kProcess), run(kOther);
    EXPECT_EQ(get16(kCountdown), 1u);
    run(kOther);
    EXPECT_EQ(get16(kCountdown), 1u);
    run(kProcess);
    EXPECT_EQ(get16(kCountdown), 0u);
    run(kOther);
    run(kProcess);
    EXPECT_EQ(get8(kOther + kState), 2u);
    EXPECT_EQ(get8(kProcess + kState), 2u);
    EXPECT_EQ(get16(kProcess + kTimer), 1u);
    EXPECT_EQ(damage_->calls().size(), 1u);
    EXPECT_TRUE(effect_->calls().empty());
}

TEST_F(SharedCountdownTest, OtherStatesOnlyFlash) {
    put8(kProcess + kState, 0);
    put16(kCountdown, 10);
    action_->returns(kProcess);
    EXPECT_EQ(run(kProcess), 1u);
    EXPECT_EQ(get16(kCountdown), 10u);
    EXPECT_TRUE(put_->calls().empty());
    EXPECT_TRUE(effect_->calls().empty());
    EXPECT_EQ(get8(kSlot + kEnv + 3), 194u);  // trunc(10 * 0.25 + 192)
}

}  // namespace
