// The eye kept clear along its look-at line: the pull in front of a wall, the
// vertical correction, and the back and side corrections with their order.
#include "scenery_fixture.h"

namespace scenery_test {
namespace {

class ClearanceTest : public SceneryTest {
protected:
    // The eye's and the look-at point's coordinates, each at its own address.
    static constexpr uint32_t kAx = 0x80400000, kAy = 0x80400010, kAz = 0x80400020;
    static constexpr uint32_t kBx = 0x80400100, kBy = 0x80400108, kBz = 0x80400110;

    void SetUp() override {
        SceneryTest::SetUp();
        putd(sym::keep_clear_back_x, 4.0);
        putd(sym::keep_clear_back_y, 9.0);  // multiplies the sine of 0
        putd(sym::keep_clear_back_z, 4.0);
    }

    V3 keep(uint16_t yaw, uint16_t pitch, V3 a, V3 b) {
        const uint32_t as[3] = {kAx, kAy, kAz}, bs[3] = {kBx, kBy, kBz};
        for (int k = 0; k < 3; k++) {
            putf(as[k], coord(a, k));
            putf(bs[k], coord(b, k));
        }
        probes_.clear();
        game::GuestCall c(rdram(), ctx());
        c.a(0, 0xABCD0000u | yaw).a(1, pitch).a(2, kAx).a(3, kAy).stack(4, kAz);
        c.stack(5, kBx).stack(6, kBy).stack(7, kBz).call(sym::camera_keep_clear_c);
        EXPECT_EQ(getf(kBx), b.x);
        EXPECT_EQ(getf(kBy), b.y);
        EXPECT_EQ(getf(kBz), b.z);
        return {getf(kAx), getf(kAy), getf(kAz)};
    }
};

TEST_F(ClearanceTest, OpenSceneLeavesTheEyeAfterSixProbes) {
    const V3 a{1.0f, 2.0f, 3.0f}, b{11.0f, 2.0f, 3.0f};
    expect_near3(keep(0, 0x300, a, b), a, 0.0f);
    const Probe want[] = {
        {b, a},                    // line of sight
        {a, {1.0f, 7.0f, 3.0f}},   // up 5
        {a, {1.0f, 1.0f, 3.0f}},   // down 1
        {a, {-3.0f, 2.0f, 3.0f}},  // back: the y length meets the sine of 0
        {a, {1.0f, 2.0f, -2.0f}},  // side at yaw - 0x800
        {a, {1.0f, 2.0f, 8.0f}},   // side at yaw + 0x800
    };
    ASSERT_EQ(probes_.size(), std::size(want));
    for (size_t i = 0; i < probes_.size(); i++) {
        SCOPED_TRACE(i);
        expect_near3(probes_[i].from, want[i].from, 0.0f);
        expect_near3(probes_[i].to, want[i].to, 0.0f);
    }
}

TEST_F(ClearanceTest, WallBetweenPullsTheEyeToItBeforeTheOtherProbes) {
    walls_ = {wall(0, 5.0f)};
    expect_near3(keep(0, 0, {0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}), {5.0f, 0.0f, 0.0f});
    ASSERT_GE(probes_.size(), 2u);
    for (size_t i = 1; i < probes_.size(); i++) expect_near3(probes_[i].from, {5.0f, 0.0f, 0.0f}, 0.0f);
}

TEST_F(ClearanceTest, VerticalCorrectionTakesTheDownContactFirst) {
    const Wall ceiling = wall(1, 3.0f, {-1.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 1.0f});
    const Wall floor = wall(1, -0.5f);
    // A wall that the up probe from beside the look-at point meets.
    const Wall high = wall(0, 5.0f, {0.0f, 4.0f, -1.0f}, {0.0f, 6.0f, 1.0f});
    struct Case {
        const char* name;
        std::vector<Wall> walls;
        V3 eye;
    };
    const Case cases[] = {
        {"ceiling", {ceiling}, {0.0f, -2.0f, 0.0f}},
        {"floor and ceiling", {ceiling, floor}, {0.0f, 0.5f, 0.0f}},
        {"ceiling, then a wall from beside the look-at", {ceiling, high}, {5.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        walls_ = c.walls;
        expect_near3(keep(0, 0, {0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}), c.eye);
    }
}

TEST_F(ClearanceTest, OneSideOrTheBackCorrectsTheEye) {
    // A corner beside the eye at either side: a short wall across the side
    // probe and a wall at x that the probe from the look-at side meets.
    auto corner = [](float side, float x) {
        return std::vector<Wall>{wall(2, 4.0f * side, {-1.0f, -1e6f, -1e6f}, {2.0f, 1e6f, 1e6f}),
                                 side > 0 ? wall(0, x, {0.0f, -1e6f, 4.0f}, {0.0f, 1e6f, 10.0f})
                                          : wall(0, x, {0.0f, -1e6f, -10.0f}, {0.0f, 1e6f, -4.0f})};
    };
    auto join = [](std::vector<Wall> a, const std::vector<Wall>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<Wall> back = {wall(0, -2.0f)};
    // Along the whole line at the side: the probe from the look-at side runs
    // along it, 4 out instead of 5, and passes under a wall that begins at 4.5.
    const std::vector<Wall> long_side = {wall(2, 4.0f, {-1.0f, -1e6f, -1e6f}, {11.0f, 1e6f, 1e6f}),
                                         wall(0, 2.0f, {0.0f, -1e6f, 4.5f}, {0.0f, 1e6f, 10.0f})};
    struct Case {
        const char* name;
        std::vector<Wall> walls;
        float x;
    };
    const Case cases[] = {
        {"side at yaw + 0x800", corner(1.0f, 2.0f), 2.0f},
        {"side contact 2 from the look-at side stops 3 from it", corner(1.0f, 8.0f), 7.0f},
        {"both sides: yaw - 0x800 wins", join(corner(1.0f, 2.0f), corner(-1.0f, 3.0f)), 3.0f},
        {"side over back", join(corner(1.0f, 1.0f), back), 1.0f},
        {"back alone", back, 2.0f},
        {"side without the crossing contact leaves the back", join({corner(1.0f, 2.0f)[0]}, back), 2.0f},
        {"side shortened to the free length beside the look-at point", long_side, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        walls_ = c.walls;
        for (uint16_t pitch : {0, 0x300}) {
            expect_near3(keep(0, pitch, {0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}), {c.x, 0.0f, 0.0f});
        }
    }
}

TEST_F(ClearanceTest, SideWithEyeOnTheLookAtPointGivesNoCorrection) {
    // Both side points fall together beside the one point: no line to step
    // back along, so the back correction applies and the eye stays finite.
    walls_ = {wall(2, 4.0f, {-1.0f, -1e6f, -1e6f}, {1.0f, 1e6f, 1e6f}), wall(0, -2.0f)};
    expect_near3(keep(0, 0, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}), {2.0f, 0.0f, 0.0f});
    ASSERT_EQ(probes_.size(), 8u);  // the crossing probe of the side was made
}

}  // namespace
}  // namespace scenery_test
