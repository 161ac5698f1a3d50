// The screen tint: start, stop, retarget and the changing flag; the set-up's
// empty list; the display list rebuilt each frame with the colour moving
// from the start to the end colour and then held; the scissor and rectangle
// of each picture size; a stop and a retarget seen by the running process.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "effect_fixture.h"

namespace {

using namespace effect_test;

using Rgba = std::array<uint8_t, 4>;

class ScreenTintTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        expanded_ = &fake(sym::memory_is_expanded).returns(0);
        hires_ = &fake(sym::is_hires_mode).returns(0);
    }
    uint32_t start(Rgba from, Rgba to, uint32_t duration, uint32_t fn = ss::scene_screen_tint_start) {
        // The colour arguments are bytes: only their low 8 bits count.
        return call(fn, {0x100u | from[0], from[1], from[2], from[3], to[0], to[1], to[2], 0xFF00u | to[3], duration});
    }
    // A started tint through its set-up and load runs.
    uint32_t running(Rgba from, Rgba to, uint32_t duration) {
        EXPECT_EQ(start(from, to, duration), 1u);
        const uint32_t p = child(children - 1);
        put32(p + kHandler, ss::scene_screen_tint_setup);
        frame(p);
        EXPECT_EQ(handler(p), ss::scene_screen_tint_load);
        frame(p);
        EXPECT_EQ(handler(p), ss::scene_screen_tint_update);
        return p;
    }
    uint32_t dl(uint32_t i, uint32_t word) const { return get32(ss::scene_tint_dl + 8 * i + 4 * word); }
    Rgba colour() const {
        const uint32_t c = dl(9, 1);
        return {static_cast<uint8_t>(c >> 24), static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                static_cast<uint8_t>(c)};
    }
    uint32_t changing() { return call(ss::scene_screen_tint_changing); }
    testkit::Fake *expanded_ = nullptr, *hires_ = nullptr;
};

TEST_F(ScreenTintTest, StartWritesTheParametersAndFlags) {
    put32(ss::scene_tint_restart, 1);
    put32(ss::scene_tint_params + 8, 0xFFFF0000);
    ASSERT_EQ(start({1, 2, 3, 4}, {5, 6, 7, 8}, 300), 1u);
    ASSERT_EQ(child_->count(), 1u);
    EXPECT_EQ(child_->call().a[0], kOwner);
    EXPECT_EQ(child_->call().a[1], ss::scene_tint_process_descriptor);
    EXPECT_EQ(get_bytes(ss::scene_tint_params, 12), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 1, 44}));
    EXPECT_EQ(get32(ss::scene_tint_active), 1u);
    EXPECT_EQ(get32(ss::scene_tint_changing), 1u);
    EXPECT_EQ(get32(ss::scene_tint_restart), 0u);
    EXPECT_EQ(changing(), 1u);
}

TEST_F(ScreenTintTest, StartWithAnEmptyPoolAndRetargetWithoutATintChangeNothing) {
    pool_empty = true;
    auto before = snapshot();
    EXPECT_EQ(start({1, 2, 3, 4}, {5, 6, 7, 8}, 30), 0u);
    expect_only_changed(before, {});

    pool_empty = false;
    before = snapshot();
    EXPECT_EQ(start({1, 2, 3, 4}, {5, 6, 7, 8}, 30, ss::scene_screen_tint_retarget), 0u);
    expect_only_changed(before, {});
    EXPECT_EQ(child_->count(), 1u);  // only the refused start asked for a process
}

TEST_F(ScreenTintTest, SetupLeavesAnEmptyListAsTheObjectsMaterial) {
    const uint32_t p = running({0, 0, 0, 0}, {0, 0, 0, 255}, 30);
    ASSERT_EQ(object_->count(), 1u);
    EXPECT_EQ(object_->call().a[1], ss::scene_tint_object_descriptor);
    EXPECT_EQ(get32(slot_of(p) + 0x30), ss::scene_tint_dl | 0x40000000u);
    EXPECT_EQ(dl(0, 0), 0xDF000000u);
    EXPECT_EQ(dl(0, 1), 0u);
    EXPECT_EQ(get32(ss::scene_tint_dl_cursor), ss::scene_tint_dl + 8);
    EXPECT_EQ(get_bytes(p + 0x90, 8), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 255}));
    EXPECT_EQ(get16(p + 0x98), 0u);
    EXPECT_EQ(get16(p + 0x9C), 30u);
}

TEST_F(ScreenTintTest, SetupWithoutAFreeDisplayObjectWritesNothingAndTriesAgain) {
    ASSERT_EQ(start({0, 0, 0, 0}, {0, 0, 0, 255}, 30), 1u);
    const uint32_t p = child(0);
    put32(p + kHandler, ss::scene_screen_tint_setup);
    objects_free = false;
    const auto before = snapshot();
    frame(p);
    expect_only_changed(before, {});
    EXPECT_EQ(handler(p), ss::scene_screen_tint_setup);
    objects_free = true;
    frame(p);
    EXPECT_EQ(handler(p), ss::scene_screen_tint_load);
}

TEST_F(ScreenTintTest, EachFrameBuildsTheWholeList) {
    const uint32_t p = running({10, 20, 30, 40}, {110, 120, 130, 140}, 4);
    frame(p);
    const uint32_t expected[12][2] = {
        {0xE3000C00, 0x00000000}, {0xE3000F00, 0x00000000}, {0xE3001201, 0x00000000}, {0xE3001402, 0x00000C00},
        {0xE3001001, 0x00000000}, {0xED040020, 0x004C03A0}, {0xE7000000, 0x00000000}, {0xFCFFFFFF, 0xFFFDF6FB},
        {0xE200001C, 0x00504240}, {0xFA000000, 0x0A141E28}, {0xF65003C0, 0x00000000}, {0xDF000000, 0x00000000},
    };
    for (uint32_t i = 0; i < 12; i++) {
        EXPECT_EQ(dl(i, 0), expected[i][0]) << "command " << i;
        EXPECT_EQ(dl(i, 1), expected[i][1]) << "command " << i;
    }
    EXPECT_EQ(get32(ss::scene_tint_dl_cursor), ss::scene_tint_dl + 96);
    EXPECT_EQ(get16(p + 0x98), 1u);
    frame(p);
    EXPECT_EQ(colour(), (Rgba{35, 45, 55, 65}));
}

TEST_F(ScreenTintTest, ScissorAndRectangleFollowThePictureSize) {
    const struct {
        uint32_t expanded, hires, scissor0, scissor1, fill;
    } cases[] = {
        {0, 1, 0xED040020, 0x004C03A0, 0xF65003C0},
        {1, 0, 0xED080040, 0x00980740, 0xF6A00780},
        {1, 1, 0xED080168, 0x00980618, 0xF6A00780},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        expanded_->returns(c.expanded);
        hires_->returns(c.hires);
        frame(running({0, 0, 0, 0}, {0, 0, 0, 255}, 30));
        EXPECT_EQ(dl(5, 0), c.scissor0);
        EXPECT_EQ(dl(5, 1), c.scissor1);
        EXPECT_EQ(dl(10, 0), c.fill);
        EXPECT_EQ(expanded_->count(), 2u);
        EXPECT_EQ(hires_->count(), c.expanded);
    }
}

TEST_F(ScreenTintTest, TheColourMovesLinearlyAndTheEndColourIsHeld) {
    const uint32_t p = running({0, 0, 0, 0}, {0, 0, 0, 255}, 30);
    std::vector<uint32_t> alpha;
    for (uint32_t n = 0; n <= 30; n++) {
        frame(p);
        alpha.push_back(colour()[3]);
        EXPECT_EQ(changing(), 1u) << "run " << n;
    }
    for (uint32_t n = 0; n <= 30; n++) EXPECT_EQ(alpha[n], 255 * n / 30) << "run " << n;
    EXPECT_EQ(alpha[1], 8u);
    EXPECT_EQ(alpha[2], 17u);
    // The run after the end colour clears the flag and leaves the list.
    const auto before = snapshot();
    frame(p);
    EXPECT_EQ(changing(), 0u);
    frame(p);
    expect_only_changed(before, {{ss::scene_tint_changing, ss::scene_tint_changing + 4}});
    EXPECT_EQ(colour(), (Rgba{0, 0, 0, 255}));
    EXPECT_FALSE(gone(p));
}

TEST_F(ScreenTintTest, FallingComponentsAndShortDurations) {
    const struct {
        Rgba from, to;
        uint32_t duration;
        std::vector<Rgba> drawn;
    } cases[] = {
        {{200, 0, 90, 255},
         {100, 3, 90, 0},
         3,
         {{200, 0, 90, 255}, {166, 1, 90, 170}, {133, 2, 90, 85}, {100, 3, 90, 0}}},
        {{1, 2, 3, 4}, {250, 240, 230, 220}, 1, {{1, 2, 3, 4}, {250, 240, 230, 220}}},
        // No time to change: the end colour at once.
        {{1, 2, 3, 4}, {250, 240, 230, 220}, 0, {{250, 240, 230, 220}}},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        const uint32_t p = running(c.from, c.to, c.duration);
        std::vector<Rgba> drawn;
        for (size_t n = 0; n < c.drawn.size(); n++) {
            frame(p);
            drawn.push_back(colour());
        }
        EXPECT_EQ(drawn, c.drawn) << "duration " << c.duration;
        EXPECT_EQ(changing(), 1u);
        frame(p);
        EXPECT_EQ(changing(), 0u) << "duration " << c.duration;
        EXPECT_EQ(colour(), c.to);
    }
}

TEST_F(ScreenTintTest, AStopEndsTheProcessOnItsNextRun) {
    const uint32_t p = running({0, 0, 0, 0}, {0, 0, 0, 255}, 30);
    frame(p);
    put32(ss::scene_tint_restart, 1);
    call(ss::scene_screen_tint_stop);
    EXPECT_EQ(get32(ss::scene_tint_active), 0u);
    EXPECT_TRUE(destroyed.empty());
    const auto before = snapshot({{ss::scene_tint_dl, ss::scene_tint_dl + 96}});
    frame(p);
    EXPECT_EQ(destroyed, std::vector<uint32_t>{p});
    EXPECT_EQ(get32(ss::scene_tint_changing), 0u);
    EXPECT_EQ(get32(ss::scene_tint_restart), 0u);
    expect_only_changed(before, {});
}

TEST_F(ScreenTintTest, ARetargetRestartsTheChangeFromItsNewStartColour) {
    const uint32_t p = running({0, 0, 0, 0}, {0, 0, 0, 255}, 2);
    for (int i = 0; i < 4; i++) frame(p);
    ASSERT_EQ(changing(), 0u);
    ASSERT_EQ(start({50, 50, 50, 50}, {150, 150, 150, 150}, 2, ss::scene_screen_tint_retarget), 1u);
    EXPECT_EQ(get_bytes(ss::scene_tint_params, 12),
              (std::vector<uint8_t>{50, 50, 50, 50, 150, 150, 150, 150, 0, 0, 0, 2}));
    EXPECT_EQ(changing(), 1u);
    EXPECT_EQ(get32(ss::scene_tint_restart), 1u);
    // The run that finds the request and the load run rebuild nothing.
    frame(p);
    EXPECT_EQ(get32(ss::scene_tint_restart), 0u);
    EXPECT_EQ(handler(p), ss::scene_screen_tint_load);
    frame(p);
    EXPECT_EQ(handler(p), ss::scene_screen_tint_update);
    EXPECT_EQ(colour(), (Rgba{0, 0, 0, 255}));
    std::vector<Rgba> drawn;
    for (int i = 0; i < 3; i++) {
        frame(p);
        drawn.push_back(colour());
    }
    EXPECT_EQ(drawn, (std::vector<Rgba>{{50, 50, 50, 50}, {100, 100, 100, 100}, {150, 150, 150, 150}}));
    EXPECT_EQ(changing(), 1u);
    EXPECT_EQ(child_->count(), 1u);
}

}  // namespace
