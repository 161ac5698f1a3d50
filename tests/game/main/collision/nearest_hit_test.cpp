// The nearest-hit walk of one mesh: front faces met between the segment's
// ends, the nearest kept (the first on a tie), headers and boxes walked, and
// the stop and slide points 0.25 units in front of the recorded plane; the
// squared distance to the first face of a box the segment crosses.
#include <cmath>

#include "walk_fixture.h"

namespace collision_test {
namespace {

class NearestHitTest : public WalkTest {
protected:
    uint32_t rec(int i) const { return mesh(0) + 20 * static_cast<uint32_t>(i); }

    uint32_t mesh_hit(V3 s, V3 e, uint32_t cursor = 0) {
        set_query(cursor ? cursor : mesh(0), s, e);
        return call(sym::collision_mesh_hit, {kQuery});
    }

    V3 corrected(uint32_t routine) {
        constexpr uint32_t kOut = 0x80351000;
        call(routine, {kQuery, kOut, kOut + 8, kOut + 4});  // y and z swapped on purpose
        return {getf(kOut), getf(kOut + 8), getf(kOut + 4)};
    }

    float box_distance(V3 s, V3 e) {
        set_query(rec(0), s, e);
        call(sym::collision_box_entry_distance, {kQuery});
        return ctx()->f0.fl;
    }
};

// The worked example: a floor met half-way along a segment of length 10.
TEST_F(NearestHitTest, HitLeavesCorrectedPointsAQuarterInFrontOfTheFace) {
    put_floor(rec(0), 0x47);
    put8(rec(1), 0xFF);
    const auto before = snapshot();
    ASSERT_EQ(mesh_hit({10, -5, 10}, {10, 5, 10}), 1u);
    expect_only_changed(before, {{kQuery, kQuery + 0x34}});
    EXPECT_EQ(getf(kQuery + 0x20), 25.0f);
    EXPECT_EQ(get8(kQuery + 0x1C), 0x47);
    EXPECT_EQ(getf(kQuery + 0x24), 0.0f);
    EXPECT_EQ(getf(kQuery + 0x28), -10000.0f);
    EXPECT_EQ(getf(kQuery + 0x2C), 0.0f);
    EXPECT_EQ(getf(kQuery + 0x30), 0.0f);

    for (uint32_t routine : {sym::collision_hit_stop_point, sym::collision_hit_slide_point}) {
        const V3 p = corrected(routine);
        EXPECT_EQ(p.x, 10.0f);
        EXPECT_EQ(p.y, -0.25f);
        EXPECT_EQ(p.z, 10.0f);
    }

    // The same segment reversed meets the face from behind.
    EXPECT_EQ(mesh_hit({10, 5, 10}, {10, -5, 10}), 0u);
}

TEST_F(NearestHitTest, StopPointFollowsTheSegmentAndSlidePointTheNormal) {
    put_floor(rec(0), 1);
    put8(rec(1), 0xFF);
    // Slanting into the floor: the line meets y = 0 at x = 22.5, and the end
    // lies 3 below it.
    ASSERT_EQ(mesh_hit({10, -5, 20}, {30, 3, 20}), 1u);
    const V3 stop = corrected(sym::collision_hit_stop_point);
    const float back = std::sqrt((stop.x - 22.5f) * (stop.x - 22.5f) + stop.y * stop.y);
    EXPECT_NEAR(back, 0.25f, 1e-5f);
    EXPECT_LT(stop.x, 22.5f);
    EXPECT_LT(stop.y, 0.0f);
    EXPECT_EQ(stop.z, 20.0f);
    const V3 slide = corrected(sym::collision_hit_slide_point);
    EXPECT_EQ(slide.x, 30.0f);
    EXPECT_NEAR(slide.y, -0.25f, 1e-6f);  // the plane gap 3e-4 is not exact in binary
    EXPECT_EQ(slide.z, 20.0f);
}

// One triangle A (0,0,0), B (100,0,0), C (0,0,100), front toward -y.
TEST_F(NearestHitTest, FrontFacesAreMetBetweenTheEndsInsideTheTriangle) {
    struct Case {
        const char* name;
        V3 s, e;
        bool hit;
        float distance2;
    };
    const Case cases[] = {
        {"through the face", {10, -5, 10}, {10, 5, 10}, true, 25.0f},
        {"start on the plane", {10, 0, 10}, {10, 5, 10}, true, 0.0f},
        {"end on the plane", {10, -5, 10}, {10, 0, 10}, true, 25.0f},
        {"through an edge", {50, -5, 0}, {50, 5, 0}, true, 25.0f},
        {"through the slanted edge", {50, -5, 50}, {50, 5, 50}, true, 25.0f},
        {"through a vertex", {100, -5, 0}, {100, 5, 0}, true, 25.0f},
        {"beside an edge", {50, -5, -0.5f}, {50, 5, -0.5f}, false, 0},
        {"from behind", {10, 5, 10}, {10, -5, 10}, false, 0},
        {"stops short", {10, -5, 10}, {10, -1, 10}, false, 0},
        {"in the plane", {10, 0, 10}, {20, 0, 20}, false, 0},
        {"zero length", {10, 0, 10}, {10, 0, 10}, false, 0},
        {"too far to record", {10, -50000, 10}, {10, 5, 10}, false, 0},
    };
    put_floor(rec(0), 1);
    put8(rec(1), 0xFF);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mesh_hit(c.s, c.e), c.hit ? 1u : 0u);
        if (c.hit) {
            EXPECT_EQ(getf(kQuery + 0x20), c.distance2);
        }
    }
}

TEST_F(NearestHitTest, ZeroAreaTrianglesAreNeverHit) {
    put_triangle(rec(0), 1, {0, 0, 0, 50, 0, 50, 100, 0, 100});
    put8(rec(1), 0xFF);
    EXPECT_EQ(mesh_hit({50, -5, 50}, {50, 5, 50}), 0u);
}

TEST_F(NearestHitTest, NearestFaceIsKeptAndTheFirstOnATie) {
    // Floors at y = 0 and y = -4, in either order: the one at -4 is met first.
    for (int order = 0; order < 2; order++) {
        put_floor(rec(order), 0x10, 0);
        put_floor(rec(1 - order), 0x20, -4);
        put8(rec(2), 0xFF);
        ASSERT_EQ(mesh_hit({10, -8, 10}, {10, 8, 10}), 1u);
        EXPECT_EQ(get8(kQuery + 0x1C), 0x20);
        EXPECT_EQ(getf(kQuery + 0x20), 16.0f);
        EXPECT_EQ(getf(kQuery + 0x30), -40000.0f);  // n.p + D = 0 at y = -4
    }
    // Two faces in one plane: the first stays recorded.
    put_floor(rec(0), 0x11);
    put_floor(rec(1), 0x22);
    ASSERT_EQ(mesh_hit({10, -5, 10}, {10, 5, 10}), 1u);
    EXPECT_EQ(get8(kQuery + 0x1C), 0x11);
}

TEST_F(NearestHitTest, FilterIsAskedOnlyWithinTheSegmentBoxAndCanRejectAFace) {
    put_floor(rec(0), 0x05);
    put_floor(rec(1), 0x06, 50);  // out of the segment's reach
    put_floor(rec(2), 0x07, 2);
    put8(rec(3), 0xFF);
    rejected_ = {0x05};
    ASSERT_EQ(mesh_hit({10, -5, 10}, {10, 5, 10}), 1u);
    EXPECT_EQ(asked_, (std::vector<uint32_t>{0x05, 0x07}));
    EXPECT_EQ(get8(kQuery + 0x1C), 0x07);
    rejected_ = {0x05, 0x07};
    EXPECT_EQ(mesh_hit({10, -5, 10}, {10, 5, 10}), 0u);
}

TEST_F(NearestHitTest, LeadingHeadersAreSkippedAndAnEmptyListMisses) {
    put8(rec(0), 0xFD);
    put8(rec(1), 0xFD);
    put_floor(rec(2), 1);
    put8(rec(3), 0xFF);
    ASSERT_EQ(mesh_hit({10, -5, 10}, {10, 5, 10}), 1u);
    EXPECT_EQ(get32(kQuery), rec(2));

    put8(rec(2), 0xFF);
    EXPECT_EQ(mesh_hit({10, -5, 10}, {10, 5, 10}), 0u);
    EXPECT_EQ(get32(kQuery), rec(2));
}

// A box list of three boxes over the lists at records 4, 6 and 8, each list
// one floor.
TEST_F(NearestHitTest, BoxesTheSegmentTouchesAreAllWalkedAndTheNearestFaceWins) {
    const V3 s{10, -8, 10}, e{10, 8, 10};
    for (int order = 0; order < 2; order++) {
        SCOPED_TRACE(order);
        put_box(rec(0), 0xFE, order == 0 ? 4 : 6, {0, -10, 0}, {100, 10, 100});
        put_box(rec(1), 0x00, order == 0 ? 6 : 4, {0, -10, 0}, {100, 10, 100});
        put_box(rec(2), 0x00, 8, {0, 9, 0}, {100, 10, 100});  // beyond the segment's top
        put8(rec(3), 0xFF);
        put_floor(rec(4), 0x01, 0);
        put8(rec(5), 0xFF);
        put_floor(rec(6), 0x02, -4);
        put8(rec(7), 0xFF);
        put_floor(rec(8), 0x03, 9);
        put8(rec(9), 0xFF);
        asked_.clear();
        ASSERT_EQ(mesh_hit(s, e), 1u);
        EXPECT_EQ(get8(kQuery + 0x1C), 0x02);
        EXPECT_EQ(getf(kQuery + 0x20), 16.0f);
        EXPECT_EQ(asked_.size(), 2u);  // the third box's list is never read
    }
    // A box touching the query box along a face is visited.
    put_box(rec(2), 0x00, 8, {0, 8, 0}, {100, 10, 100});
    put_floor(rec(8), 0x03, 8);
    asked_.clear();
    mesh_hit(s, e);
    EXPECT_EQ(asked_.size(), 3u);
}

TEST_F(NearestHitTest, BoxEntryDistanceIsTheNearestFaceCrossing) {
    put_box(rec(0), 0xFE, 0, {0, 0, 0}, {10, 10, 10});
    struct Case {
        const char* name;
        V3 s, e;
        float distance2;
    };
    const Case cases[] = {
        {"entering through x = 0", {-5, 5, 5}, {15, 5, 5}, 25.0f},
        {"entering through x = 10", {15, 5, 5}, {-5, 5, 5}, 25.0f},
        {"entering through y = 10", {5, 12, 5}, {5, -4, 5}, 4.0f},
        {"start inside", {5, 5, 5}, {50, 5, 5}, 0.0f},
        {"start on a corner", {10, 10, 0}, {50, 5, 5}, 0.0f},
        {"passing beside", {-5, 15, 5}, {15, 15, 5}, -1.0f},
        {"stopping short", {-5, 5, 5}, {-1, 5, 5}, -1.0f},
        {"diagonal through an edge", {-5, -5, 5}, {5, 5, 5}, 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(box_distance(c.s, c.e), c.distance2);
    }
}

}  // namespace
}  // namespace collision_test
