// The screen veil's spawn and fade-out, and the alpha routines of 2D objects:
// the clamp rule, the chain walks and the veil's timing at its usual steps.
#include "attract_fixture.h"

namespace {

using attract_test::AttractTest;

class VeilTest : public AttractTest {
protected:
    static constexpr uint32_t kObjects = 0x80400000;  // 52-byte objects, slot records from +0x1000

    // A chain of n objects, each with a slot record of alpha a.
    uint32_t chain(uint32_t n, uint8_t a) {
        for (uint32_t i = 0; i < n; i++) {
            const uint32_t o = kObjects + 0x40 * i;
            put32(o + attract_test::kSlot, kObjects + 0x1000 + 0x60 * i);
            put32(o + attract_test::kNext, i + 1 < n ? o + 0x40 : 0);
            put8(alpha_at(i), a);
        }
        return kObjects;
    }
    uint32_t alpha_at(uint32_t i) const { return kObjects + 0x1000 + 0x60 * i + 0x0B; }
    uint32_t step_once(int8_t step) {
        return call(sym::title::sprite_alpha_step, {kObjects, static_cast<uint32_t>(static_cast<int32_t>(step))});
    }
};

TEST_F(VeilTest, AlphaStepClampsOnlyWhenTheSumLeavesTheRange) {
    struct Case {
        uint8_t alpha;
        int8_t step;
        uint8_t after;
        uint32_t clamped;
    } cases[] = {{0, 100, 100, 0}, {200, 100, 255, 1}, {252, 3, 255, 0},  {255, 3, 255, 1},    {3, -3, 0, 0},
                 {0, -3, 0, 1},    {127, 127, 254, 0}, {128, -128, 0, 0}, {255, -128, 127, 0}, {10, -128, 0, 1}};
    for (const Case& c : cases) {
        chain(1, c.alpha);
        EXPECT_EQ(step_once(c.step), c.clamped) << int(c.alpha) << " " << int(c.step);
        EXPECT_EQ(get8(alpha_at(0)), c.after) << int(c.alpha) << " " << int(c.step);
    }
}

TEST_F(VeilTest, VeilStepsReachTheirClampOnTheExpectedFrame) {
    struct Case {
        uint8_t from;
        int8_t step;
        int frames;  // the frame whose step reports the clamp
    } cases[] = {{255, -3, 86}, {0, 100, 3}, {0, 3, 86}, {255, -20, 13}};
    for (const Case& c : cases) {
        chain(1, c.from);
        int frame = 1;
        while (step_once(c.step) == 0 && frame < 1000) frame++;
        EXPECT_EQ(frame, c.frames) << int(c.from) << " " << int(c.step);
    }
}

TEST_F(VeilTest, ChainRoutinesFollowTheProcessChain) {
    const uint32_t first = chain(4, 9);
    // A negative alpha is stored as its byte; the result is the object after
    // the last one written.
    EXPECT_EQ(call(sym::title::sprite_alpha_set_chain, {first, 0xFFFFFFFF, 3}), first + 0xC0);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(get8(alpha_at(i)), 255u);
    EXPECT_EQ(get8(alpha_at(3)), 9u);
    // A count of 0 or less writes nothing and answers the object itself.
    EXPECT_EQ(call(sym::title::sprite_alpha_set_chain, {first, 7, 0}), first);
    EXPECT_EQ(call(sym::title::sprite_alpha_set_chain, {first, 7, 0xFFFFFFFF}), first);
    EXPECT_EQ(get8(alpha_at(0)), 255u);
    // A count past the chain's end stops at the end.
    EXPECT_EQ(call(sym::title::sprite_alpha_set_chain, {first, 5, 9}), 0u);
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(get8(alpha_at(i)), 5u);

    // The step chain answers the last object's result only.
    put8(alpha_at(0), 254);
    EXPECT_EQ(call(sym::title::sprite_alpha_step_chain, {first, 2, 3}), 0u);
    EXPECT_EQ(get8(alpha_at(0)), 255u);
    EXPECT_EQ(get8(alpha_at(1)), 8u);
    put8(alpha_at(1), 254);
    EXPECT_EQ(call(sym::title::sprite_alpha_step_chain, {first, 2, 3}), 1u);
    EXPECT_EQ(get8(alpha_at(2)), 5u);
    EXPECT_EQ(call(sym::title::sprite_alpha_step_chain, {first, 0, 3}), 0u);
    EXPECT_EQ(get8(alpha_at(0)), 255u);
}

TEST_F(VeilTest, SpawnMakesOneVeilUnderTheSceneRootAtLayerThree) {
    constexpr uint32_t kRoot = 0x80310000, kVeil = 0x80320000;
    put32(sym::game_state + 0x3C, kRoot);
    for (uint32_t i = 0; i < 5; i++) put32(sym::title::title_veil_descriptor + 4 * i, 0x11110000 + i);
    auto& spawn = fake(sym::process_spawn).returns(kVeil).records_stack(3);

    EXPECT_EQ(call(sym::title::title_veil_spawn, {100}), 1u);
    ASSERT_EQ(spawn.count(), 1u);
    const auto& c = spawn.call();
    EXPECT_EQ(c.a[0], kRoot);
    EXPECT_EQ(c.a[1], 0x11110000u);
    EXPECT_EQ(c.a[2], 0x11110001u);
    EXPECT_EQ(c.a[3], 0x11110002u);
    EXPECT_EQ(c.stack, (std::vector<uint32_t>{0x11110003, 0x11110004, 3}));
    EXPECT_EQ(get32(sym::title::title_veil_process), kVeil);
    EXPECT_EQ(get8(kVeil + 0x90), 100u);

    // While the veil exists a second spawn changes nothing.
    const auto before = snapshot();
    EXPECT_EQ(call(sym::title::title_veil_spawn, {3}), 0u);
    EXPECT_EQ(spawn.count(), 1u);
    expect_only_changed(before, {});

    // A refused spawn leaves no veil.
    put32(sym::title::title_veil_process, 0);
    spawn.returns(0);
    EXPECT_EQ(call(sym::title::title_veil_spawn, {3}), 0u);
    EXPECT_EQ(get32(sym::title::title_veil_process), 0u);
}

TEST_F(VeilTest, FadeOutSendsAnExistingVeilToItsFadeOutState) {
    constexpr uint32_t kVeil = 0x80320000;
    EXPECT_EQ(call(sym::title::title_veil_fade_out, {0xFFFFFFFD}), 0u);
    EXPECT_EQ(goto_->count(), 0u);

    put32(sym::title::title_veil_process, kVeil);
    put8(kVeil + 0x90, 100);
    EXPECT_EQ(call(sym::title::title_veil_fade_out, {0xFFFFFFFD}), 1u);
    EXPECT_EQ(static_cast<int8_t>(get8(kVeil + 0x90)), -3);
    EXPECT_EQ(handler(kVeil), sym::title::title_fader_fade_out);
}

}  // namespace
