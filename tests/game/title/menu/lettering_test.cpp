// The title lettering and the animating processes: group fade-ins after their
// delay, the flash and glow pulses, the slide up and the layout, the frame
// counter, the backdrop pulses, the drift and the fader's states.
#include <gtest/gtest.h>

#include "menu_fixture.h"

namespace menu_test {
namespace {

namespace T = sym::title;

class LetteringTest : public MenuTest {
protected:
    static constexpr uint32_t kObjects = 0x80400000, kRecords = 0x80500000;
    static constexpr uint32_t kObjectArray = 0x80310000;

    // n display objects chained through +0x10 from the i-th object of the pool,
    // each with its own slot record; answers the first.
    uint32_t chain(uint32_t from, uint32_t n) {
        for (uint32_t i = 0; i < n; i++) {
            const uint32_t o = object(from + i);
            put32(o + 0x10, i + 1 < n ? object(from + i + 1) : 0);
            put32(o + 0x30, record(from + i));
        }
        return object(from);
    }
    static uint32_t object(uint32_t i) { return kObjects + 0x40 * i; }
    static uint32_t record(uint32_t i) { return kRecords + 0x50 * i; }
    // The lettering: group A is objects 0-11, group B objects 12-20.
    void lettering() {
        put32(T::title_sprite_grid_first, chain(0, 12));
        put32(T::title_sprite_band_first, chain(12, 9));
    }
    void frame_with_array() { call(handler(), {kProcess, kObjectArray}); }
    // The display-object array of the process: objects 0 to n-1 of the pool.
    void object_array(uint32_t n) {
        chain(0, n);
        for (uint32_t i = 0; i < n; i++) put32(kObjectArray + 4 * i, object(i));
    }
    int16_t y_of(uint32_t i) const { return static_cast<int16_t>(get16(record(i) + 2)); }
    int16_t x_of(uint32_t i) const { return static_cast<int16_t>(get16(record(i))); }
};

TEST_F(LetteringTest, GroupsFadeInAfterTheirDelay) {
    struct Group {
        uint32_t handler, head, delay, count;
    };
    const Group groups[] = {{T::title_group_c_fade_in, T::title_sprite_row_first, 50, 5},
                            {T::title_group_b_fade_in, T::title_sprite_band_first, 180, 9}};
    for (const Group& grp : groups) {
        SCOPED_TRACE(grp.handler);
        auto& set = fake(T::sprite_alpha_set_chain);
        const uint32_t first = chain(0, grp.count);
        put32(grp.head, first);
        start(grp.handler);
        timer(grp.delay);
        frame();
        EXPECT_EQ(timer(), grp.delay + 1);
        EXPECT_EQ(set.count(), 0u);
        // From then on each frame writes the head's alpha + 3, at most 255.
        const std::pair<uint8_t, uint32_t> steps[] = {{0, 3}, {100, 103}, {252, 255}, {253, 255}, {255, 255}};
        for (auto [alpha, written] : steps) {
            put8(record(0) + 0x0B, alpha);
            frame();
            EXPECT_EQ(timer(), grp.delay + 1);
            const testkit::FakeCall& c = set.calls().back();
            EXPECT_EQ((std::array<uint32_t, 3>{c.a[0], c.a[1], c.a[2]}),
                      (std::array<uint32_t, 3>{first, written, grp.count}))
                << int(alpha);
        }
        EXPECT_EQ(set.count(), 5u);
    }
}

TEST_F(LetteringTest, FlashForSixteenFramesThenGlowForThirtyTwo) {
    lettering();
    auto& pulse = fake(sym::object_pulse_palette_colors).records_stack(3);
    auto& alpha = fake(T::sprite_alpha_step_chain);
    auto& phases = fake(sym::pulse_phases_set);
    // Each pulse call as (object, step, channel, four palette entries).
    auto pulses = [&](size_t from) {
        std::vector<std::array<uint32_t, 7>> v;
        for (size_t i = from; i < pulse.count(); i++) {
            const auto& c = pulse.call(i);
            v.push_back({c.a[0], c.a[1], c.a[2], c.a[3], c.stack[0], c.stack[1], c.stack[2]});
        }
        return v;
    };
    auto group = [](uint32_t from, uint32_t n, uint32_t step, uint32_t channel, std::array<uint32_t, 4> e) {
        std::vector<std::array<uint32_t, 7>> v;
        for (uint32_t i = 0; i < n; i++) v.push_back({object(from + i), i ? 0 : step, channel, e[0], e[1], e[2], e[3]});
        return v;
    };

    start(T::title_logo_flash);
    timer(0);
    frame();
    EXPECT_EQ(pulses(0), group(12, 9, 256, 0, {13, 1, 13, 1}));
    ASSERT_EQ(alpha.count(), 1u);
    EXPECT_EQ((std::array<uint32_t, 3>{alpha.call().a[0], alpha.call().a[1], alpha.call().a[2]}),
              (std::array<uint32_t, 3>{object(0), 12, 16}));
    for (int f = 1; f < 15; f++) frame();
    EXPECT_EQ(handler(), T::title_logo_flash);
    EXPECT_EQ(timer(), 15);
    frame();
    EXPECT_EQ(handler(), T::title_logo_glow);
    EXPECT_EQ(timer(), 0);
    ASSERT_EQ(phases.count(), 1u);
    EXPECT_EQ(phases.call().a[0], 6144u);

    const size_t before = pulse.count();
    frame();
    std::vector<std::array<uint32_t, 7>> expected = group(12, 9, 128, 0, {1, 29, 1, 30});
    const auto a = group(0, 12, 128, 1, {1, 31, 31, 13});
    expected.insert(expected.end(), a.begin(), a.end());
    EXPECT_EQ(pulses(before), expected);
    for (int f = 1; f < 31; f++) frame();
    EXPECT_EQ(handler(), T::title_logo_glow);
    frame();
    EXPECT_EQ(handler(), T::func_801C27D0_11BC2A0);
    EXPECT_EQ(alpha.count(), 16u);
    EXPECT_EQ(phases.count(), 1u);
}

TEST_F(LetteringTest, SlideUpStopsAtTwentyAndHandsOverToTheLayout) {
    lettering();
    struct Case {
        int16_t y;
        int16_t top;
        bool laid_out;
    };
    const Case cases[] = {{100, 96, false}, {24, 20, false}, {23, 19, false}, {21, 17, false},
                          {20, 20, true},   {17, 20, true},  {-40, 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        start(T::title_logo_slide_up);
        put16(record(0) + 2, static_cast<uint16_t>(c.y));
        frame();
        EXPECT_EQ(handler(), c.laid_out ? T::title_logo_layout : T::title_logo_slide_up);
        for (uint32_t i = 0; i < 12; i++) EXPECT_EQ(y_of(i), c.top + 32 * (i / 4)) << i;
        for (uint32_t i = 12; i < 21; i++) EXPECT_EQ(y_of(i), c.top + 16) << i;
    }
}

TEST_F(LetteringTest, LayoutPlacesAndColoursTheLettering) {
    lettering();
    auto& colours = fake(sym::object_set_palette_colors);
    start(T::title_logo_layout);
    frame();
    for (uint32_t i = 0; i < 12; i++) {
        EXPECT_EQ(x_of(i), 24 + 64 * (i % 4)) << i;
        EXPECT_EQ(y_of(i), 20 + 32 * (i / 4)) << i;
    }
    for (uint32_t k = 0; k < 9; k++) {
        EXPECT_EQ(x_of(12 + k), 24 + 32 * k) << k;
        EXPECT_EQ(y_of(12 + k), 36) << k;
    }
    ASSERT_EQ(colours.count(), 21u);
    for (uint32_t i = 0; i < 21; i++) {
        const bool band = i < 9;
        const auto& c = colours.call(i);
        EXPECT_EQ((std::array<uint32_t, 3>{c.a[0], c.a[1], c.a[2]}),
                  (std::array<uint32_t, 3>{object(band ? 12 + i : i - 9), band ? 29u : 31u, band ? 30u : 13u}))
            << i;
    }
    EXPECT_EQ(handler(), T::func_801C2A38_11BC508);
}

TEST_F(LetteringTest, ThirdObjectAdvancesItsImageFrameEveryThirdFrame) {
    object_array(3);
    start(T::title_object_frame_tick);
    timer(0);
    put8(record(2) + 77, 250);
    std::vector<uint32_t> frames;
    for (int f = 0; f < 7; f++) {
        frame_with_array();
        frames.push_back(get8(record(2) + 77));
    }
    EXPECT_EQ(frames, (std::vector<uint32_t>{250, 250, 251, 251, 251, 252, 252}));
    EXPECT_EQ(timer(), 7);
    EXPECT_EQ(get8(record(0) + 77) + get8(record(1) + 77), 0);
}

TEST_F(LetteringTest, BackdropPulsesColoursAndAlphas) {
    object_array(7);
    auto& pulse = fake(sym::object_pulse_palette_colors).records_stack(3);
    auto& alpha = fake(sym::object_pulse_alpha);
    start(T::title_backdrop_pulse);
    frame_with_array();
    ASSERT_EQ(pulse.count(), 1u);
    const auto& p = pulse.call();
    EXPECT_EQ((std::array<uint32_t, 7>{p.a[0], p.a[1], p.a[2], p.a[3], p.stack[0], p.stack[1], p.stack[2]}),
              (std::array<uint32_t, 7>{object(0), 416, 0, 3, 33, 34, 34}));
    const std::array<uint32_t, 2> expected[] = {{192, 1}, {160, 2}, {0, 2}, {128, 3}, {0, 3}, {0, 3}};
    ASSERT_EQ(alpha.count(), 6u);
    for (uint32_t i = 0; i < 6; i++) {
        const auto& c = alpha.call(i);
        EXPECT_EQ(c.a[0], object(1 + i));
        EXPECT_EQ((std::array<uint32_t, 2>{c.a[1], c.a[2]}), expected[i]) << i;
    }
}

TEST_F(LetteringTest, DriftWrapsAtOneHundredSeventyAndTurns) {
    object_array(4);
    struct Case {
        float x, after;
        int16_t turn, turned;
    };
    const Case cases[] = {{0.0f, 0.625f, 0, 16},
                          {169.375f, -310.0f, -16, 0},  // reaching 170 exactly wraps
                          {169.0f, 169.625f, 32760, -32760},
                          {-310.0f, -309.375f, -32768, -32752}};
    for (uint32_t i = 0; i < 3; i++) {
        putf(record(i) + 8, cases[i].x);
        put16(record(i) + 18, static_cast<uint16_t>(cases[i].turn));
    }
    putf(record(3) + 8, cases[3].x);
    start(T::title_backdrop_drift);
    frame_with_array();
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(getf(record(i) + 8), cases[i].after) << i;
        EXPECT_EQ(static_cast<int16_t>(get16(record(i) + 18)), cases[i].turned) << i;
    }
    EXPECT_EQ(getf(record(3) + 8), -310.0f);  // only three objects drift

    // A run from -310: 768 frames to reach 170, wrapping on that frame.
    putf(record(0) + 8, -310.0f);
    for (int f = 0; f < 767; f++) frame_with_array();
    EXPECT_EQ(getf(record(0) + 8), 169.375f);
    frame_with_array();
    EXPECT_EQ(getf(record(0) + 8), -310.0f);
}

TEST_F(LetteringTest, FaderStatesFollowTheAlphaStep) {
    object_array(1);
    bool clamped = false;
    auto& step = fake(T::sprite_alpha_step).does([&](uint8_t*, MipsContext* c) { c->r2 = clamped ? 1 : 0; });
    auto& destroy = fake(sym::process_destroy);
    put32(T::title_veil_process, kProcess);
    put8(kProcess + 0x90, 0x9C);  // step -100

    start(T::title_fader_fade_in);
    frame_with_array();
    EXPECT_EQ(get8(T::D_801CC8CC), 1);
    ASSERT_EQ(step.count(), 1u);
    EXPECT_EQ(step.call().a[0], object(0));
    EXPECT_EQ(step.call().a[1], static_cast<uint32_t>(-100));
    clamped = true;
    frame_with_array();
    EXPECT_EQ(get8(T::D_801CC8CC), 2);
    frame_with_array();  // the closed fader stays in its state
    EXPECT_EQ(get8(T::D_801CC8CC), 2);
    EXPECT_EQ(handler(), T::title_fader_fade_in);

    put8(kProcess + 0x90, 20);
    start(T::title_fader_fade_out);
    clamped = false;
    frame_with_array();
    EXPECT_EQ(get8(T::D_801CC8CC), 1);
    EXPECT_EQ(step.calls().back().a[1], 20u);
    EXPECT_EQ(destroy.count(), 0u);
    EXPECT_EQ(get32(T::title_veil_process), kProcess);
    clamped = true;
    frame_with_array();
    EXPECT_EQ(get8(T::D_801CC8CC), 0);
    EXPECT_EQ(get32(T::title_veil_process), 0u);
    ASSERT_EQ(destroy.count(), 1u);
    EXPECT_EQ(destroy.call().a[0], kProcess);
}

}  // namespace
}  // namespace menu_test
