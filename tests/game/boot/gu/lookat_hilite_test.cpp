// The look-at with highlights: its view matrix, LookAt directions and the
// highlight tile positions.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "boot/gu/gu.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "testkit/guest.h"

namespace {

using game::f32_bits;
using game::GuestCall;

constexpr uint32_t kMatrix = 0x80300000;
constexpr uint32_t kPlainMatrix = 0x80300100;
constexpr uint32_t kLookAt = 0x80300200;
constexpr uint32_t kHilite = 0x80300300;
constexpr uint32_t kSize = 32;

using V3 = std::array<float, 3>;

class LookAtHiliteTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
    void run(V3 eye, V3 target, V3 up, V3 light1, V3 light2, uint32_t width = kSize, uint32_t height = kSize) {
        GuestCall c(rdram(), ctx());
        c.a(0, kMatrix).a(1, kLookAt).a(2, kHilite);
        const V3 points[] = {eye, target, up, light1, light2};
        for (unsigned i = 0; i < 5; i++) {
            for (unsigned k = 0; k < 3; k++) c.a(3 + 3 * i + k, f32_bits(points[i][k]));
        }
        c.a(18, width).a(19, height).call(sym::mtx_lookat_hilite);
    }
    int32_t hilite(unsigned light, unsigned axis) const {
        return static_cast<int32_t>(get32(kHilite + 8 * light + 4 * axis));
    }
};

TEST_F(LookAtHiliteTest, MatrixMatchesPlainLookAt) {
    const V3 eye = {120.5f, -40.25f, 310.0f}, target = {-7.0f, 12.0f, 3.5f}, up = {0.1f, 1.0f, -0.2f};
    run(eye, target, up, {0, 0, 1}, {1, 0, 0});
    GuestCall c(rdram(), ctx());
    c.a(0, kPlainMatrix);
    const V3 points[] = {eye, target, up};
    for (unsigned i = 0; i < 3; i++) {
        for (unsigned k = 0; k < 3; k++) c.a(1 + 3 * i + k, f32_bits(points[i][k]));
    }
    c.call(sym::mtx_lookat);
    for (uint32_t i = 0; i < 64; i += 4) EXPECT_EQ(get32(kMatrix + i), get32(kPlainMatrix + i)) << i;
    EXPECT_NE(get32(kMatrix + 0x3C - 0x20), 0u);  // the translation row was written
}

TEST_F(LookAtHiliteTest, LookAtRecordsHoldRightAndUpAxes) {
    for (uint32_t i = 0; i < 32; i++) put8(kLookAt + i, 0xEE);
    // Looking down -z with y up: right = +x, up = +y. Then looking down +x.
    struct Case {
        V3 eye, up;
        std::array<int8_t, 3> right, upaxis;
    } cases[] = {{{0, 0, 10}, {0, 1, 0}, {127, 0, 0}, {0, 127, 0}},
                 {{-10, 0, 0}, {0, 0, 1}, {0, -127, 0}, {0, 0, 127}}};
    for (const Case& k : cases) {
        run(k.eye, {0, 0, 0}, k.up, {0, 0, 1}, {0, 0, 1});
        for (uint32_t rec = 0; rec < 2; rec++) {
            const uint32_t base = kLookAt + 16 * rec;
            const auto& want = rec == 0 ? k.right : k.upaxis;
            for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(static_cast<int8_t>(get8(base + 8 + i)), want[i]) << rec << i;
            for (uint32_t i : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 11u}) EXPECT_EQ(get8(base + i), 0u) << rec << i;
        }
    }
}

TEST_F(LookAtHiliteTest, HighlightCentredForLightAlongViewAndMovesWithIt) {
    // View down -z from +z: the view direction (target to eye) is +z.
    const V3 eye = {0, 0, 50}, target = {0, 0, 0}, up = {0, 1, 0};
    run(eye, target, up, {0, 0, 3}, {1, 0, 1}, 32, 16);
    EXPECT_EQ(hilite(0, 0), 32 * 2);  // centre: width / 2 texels in 10.2
    EXPECT_EQ(hilite(0, 1), 16 * 2);
    // Light 2 leans to +x: the half vector is 22.5 degrees right of the view.
    const int32_t x = hilite(1, 0);
    EXPECT_GT(x, 64);
    EXPECT_NEAR(x, (1.0 + std::sin(3.14159265358979 / 8)) * 32 * 2, 1.0);
    EXPECT_EQ(hilite(1, 1), 16 * 2);
    // Moving the light up moves the highlight up the texture; down moves it down.
    run(eye, target, up, {0, 1, 1}, {0, -1, 1}, 32, 16);
    EXPECT_EQ(hilite(0, 0), 64);
    EXPECT_GT(hilite(0, 1), 32);
    EXPECT_LT(hilite(1, 1), 32);
    EXPECT_NEAR(hilite(0, 1) - 32, 32 - hilite(1, 1), 1);  // mirrored, up to truncation
}

}  // namespace
