// Distances and lengths, the screen-change test and the display-mode tests.
#include <gtest/gtest.h>

#include "object_api_fixture.h"

namespace {

using game::f32_bits;
using object_api_test::ObjectApiTest;

class ModeTestsTest : public ObjectApiTest {
protected:
    float distance(float x1, float y1, float z1, float x2, float y2, float z2) {
        game::GuestCall c(rdram(), ctx());
        c.f12(x1).f14(y1).a(2, f32_bits(z1)).a(3, f32_bits(x2)).stackf(4, y2).stackf(5, z2);
        return c.call(sym::point_distance).f0();
    }
    float length(float x, float y, float z) {
        game::GuestCall c(rdram(), ctx());
        return c.f12(x).f14(y).a(2, f32_bits(z)).call(sym::vec3_length).f0();
    }
};

TEST_F(ModeTestsTest, DistancesAndLengths) {
    EXPECT_EQ(distance(0, 0, 0, 3, 4, 12), 13.0f);
    EXPECT_EQ(distance(3, 4, 12, 0, 0, 0), 13.0f);
    EXPECT_EQ(distance(1, -2, 7, 1, -2, 7), 0.0f);
    EXPECT_EQ(distance(1, 2, 3, 2, 4, 7), std::sqrt(21.0f));
    EXPECT_EQ(length(0, 0, 0), 0.0f);
    EXPECT_EQ(length(-3, 4, 12), 13.0f);
}

TEST_F(ModeTestsTest, ScreenChangeBusyWhileAFadeRunsOrThePictureIsHeld) {
    struct Case {
        uint8_t fade_mode;
        uint16_t draw_mode;
        uint32_t busy;
    };
    for (const Case c : {Case{0x80, 0, 1}, Case{0x7F, 0, 0}, Case{0, 2, 1}, Case{0, 0x8000, 1}, Case{0, 0, 0}}) {
        put8(sym::game_state + 0x15D, c.fade_mode);
        put16(sym::frame_hold_word, c.draw_mode);
        EXPECT_EQ(call(sym::screen_change_busy), c.busy) << int(c.fade_mode) << " " << c.draw_mode;
    }
}

TEST_F(ModeTestsTest, DisplayModeTestsNeedExpandedMemory) {
    auto& expanded = fake(sym::memory_is_expanded).returns(0);
    struct Case {
        uint32_t expanded, mode, lowres, hires;
    };
    const Case cases[] = {{0, 0, 0, 0}, {0, 1, 0, 0}, {7, 0, 1, 0}, {7, 1, 0, 1}, {7, 2, 0, 0}, {7, 0x102, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "expanded " << c.expanded << " mode " << c.mode);
        expanded.returns(c.expanded);
        call(sym::display_mode_set, {c.mode});
        EXPECT_EQ(get8(sym::display_mode), c.mode & 0xFF);
        EXPECT_EQ(call(sym::is_memory_expanded), c.expanded ? 1u : 0u);
        EXPECT_EQ(call(sym::is_expanded_lowres_mode), c.lowres);
        EXPECT_EQ(call(sym::is_hires_mode), c.hires);
    }
}

}  // namespace
