// Planar rotation by minus an angle, and the split of a vector across and
// along a direction.
#include "scenery_fixture.h"

namespace scenery_test {
namespace {

class PlanarRotationTest : public SceneryTest {
protected:
    static constexpr uint32_t kOut = 0x80400000;

    std::pair<float, float> rotate(uint32_t angle, float x, float y) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, angle).a(1, game::f32_bits(x)).a(2, game::f32_bits(y)).a(3, kOut).stack(4, kOut + 0x10);
        c.call(sym::planar_rotate);
        return {getf(kOut), getf(kOut + 0x10)};
    }
    // The part across, then the part along.
    std::pair<std::pair<float, float>, std::pair<float, float>> split(uint32_t direction, float x, float y) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, direction).a(1, game::f32_bits(x)).a(2, game::f32_bits(y)).a(3, kOut).stack(4, kOut + 4);
        c.stack(5, kOut + 0x20).stack(6, kOut + 0x24).call(sym::planar_split);
        return {{getf(kOut), getf(kOut + 4)}, {getf(kOut + 0x20), getf(kOut + 0x24)}};
    }
};

TEST_F(PlanarRotationTest, RotateTurnsByMinusTheAngle) {
    struct Case {
        uint32_t angle;
        float x, y, out_x, out_y;
    };
    const Case cases[] = {
        {0x0000, 3.0f, 4.0f, 3.0f, 4.0f},   {0x0800, 1.0f, 0.0f, 0.0f, -1.0f},
        {0x1000, 3.0f, 4.0f, -3.0f, -4.0f}, {0xFFFFF800, 1.0f, 0.0f, 0.0f, 1.0f},  // -0x800
        {0x0800, 0.0f, 2.0f, 2.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const auto [ox, oy] = rotate(c.angle, c.x, c.y);
        EXPECT_EQ(ox, c.out_x);
        EXPECT_EQ(oy, c.out_y);
    }
    // Between the quarter turns, by the table's sine and cosine.
    const float s = wave(0x155, true), k = wave(0x155, false);
    const auto [ox, oy] = rotate(0x155, 2.0f, -5.0f);
    EXPECT_EQ(ox, k * 2.0f + -5.0f * s);
    EXPECT_EQ(oy, -5.0f * k + (-s) * 2.0f);
}

TEST_F(PlanarRotationTest, SplitGivesThePartsAcrossAndAlong) {
    // Direction 0x800 splits along +x, 0x1000 along +y.
    auto [across, along] = split(0x800, 3.0f, 0.0f);
    EXPECT_EQ(across, std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(along, std::make_pair(3.0f, 0.0f));
    std::tie(across, along) = split(0x1000, 2.0f, 5.0f);
    EXPECT_EQ(across, std::make_pair(2.0f, 0.0f));
    EXPECT_EQ(along, std::make_pair(0.0f, 5.0f));
    // Elsewhere the parts add up to the vector and stand at right angles.
    std::tie(across, along) = split(0x1A37, -3.0f, 7.0f);
    EXPECT_NEAR(across.first + along.first, -3.0f, 1e-5f);
    EXPECT_NEAR(across.second + along.second, 7.0f, 1e-5f);
    EXPECT_NEAR(across.first * along.first + across.second * along.second, 0.0f, 1e-4f);
}

}  // namespace
}  // namespace scenery_test
