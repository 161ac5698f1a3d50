// The conventions every mesh walker shares: which children carry meshes, how
// a mesh is placed, the face normal in wrapping 32-bit integers and the
// integer query box.
#include <cmath>
#include <limits>
#include <vector>

#include "collision_fixture.h"

namespace collision_test {
namespace {

using namespace game::main::collision;

class CollisionMeshTest : public CollisionTest {};

TEST_F(CollisionMeshTest, CarriersAreWalkedInSiblingOrderSkippingOtherChildren) {
    add_carrier(0);
    const uint32_t no_object = add_carrier(1);
    put32(no_object + 0x24, 0);
    const uint32_t no_mesh = add_carrier(2);
    put32(no_mesh + 0x74, 0);
    const uint32_t no_flag = add_carrier(3);
    put32(no_flag + 0x2C, 0xFFFFF7FF);
    add_carrier(4);

    game::Guest g(rdram(), ctx());
    std::vector<uint32_t> seen;
    for (uint32_t c = first_carrier(g); c != 0; c = next_carrier(g, c)) seen.push_back(c);
    EXPECT_EQ(seen, (std::vector<uint32_t>{carrier(0), carrier(4)}));

    put32(gs(0x50), 0);
    EXPECT_EQ(first_carrier(g), 0u);
}

TEST_F(CollisionMeshTest, AlternativePlacementRecordWinsOverTheModelRecord) {
    const uint32_t c = add_carrier(0, {1, 2, 3}, 0, 0x100, 0);
    game::Guest g(rdram(), ctx());
    EXPECT_EQ(placement_of(g, c).pos.x, 1.0f);

    const uint32_t slot = 0x80328000;
    put32(get32(c + 0x24) + 0x30, slot);
    putf(slot + 0x04, 7.0f);
    putf(slot + 0x08, 8.0f);
    putf(slot + 0x0C, 9.0f);
    put16(slot + 0x14, 0x1234);
    const Placement p = placement_of(g, c);
    EXPECT_EQ(p.pos.x, 7.0f);
    EXPECT_EQ(p.pos.z, 9.0f);
    EXPECT_EQ(p.ry, 0);
    EXPECT_EQ(p.rz, 0x1234);
}

TEST_F(CollisionMeshTest, UnrotatedMeshOnlyMovesTheOriginAndFetchesNoAngles) {
    const Placement at{{10.5f, -3.0f, 0.1f}, 0, 0, 0};
    const ToLocal local = to_local(rdram(), ctx(), at);
    const ToWorld world = to_world(rdram(), ctx(), at);
    const Vec3 l = local({1.0f, 2.0f, 3.0f});
    EXPECT_EQ(l.x, 1.0f - 10.5f);
    EXPECT_EQ(l.y, 5.0f);
    EXPECT_EQ(l.z, 3.0f - 0.1f);
    const Vec3 w = world.point({1.0f, 2.0f, 3.0f});
    EXPECT_EQ(w.z, 3.0f + 0.1f);
    EXPECT_EQ(world.direction({4, 5, 6}).y, 5.0f);
    EXPECT_EQ(sin_->count() + cos_->count(), 0u);
}

TEST_F(CollisionMeshTest, RotatedMeshTakesNegatedAnglesIntoTheMeshAndPositiveOnesBack) {
    // A quarter turn about y: local +x lies along world -z... and back.
    const Placement at{{100.0f, 0.0f, 50.0f}, 0, 0x800, 0};
    const ToLocal local = to_local(rdram(), ctx(), at);
    ASSERT_EQ(sin_->count(), 3u);
    EXPECT_EQ(static_cast<int32_t>(sin_->call(1).a[0]), -0x800);  // sin(-ry) second
    EXPECT_EQ(call_log()[0], sym::angle_sin);
    EXPECT_EQ(call_log()[1], sym::angle_cos);

    // Ry(t) maps (z, x) to (z cos t - x sin t, z sin t + x cos t): local (1, 0, 0)
    // goes to world (0, 0, -1) + pos.
    const Vec3 l = local({100.0f, 7.0f, 49.0f});
    EXPECT_EQ(l.x, 1.0f);
    EXPECT_EQ(l.y, 7.0f);
    EXPECT_EQ(l.z, 0.0f);

    const ToWorld world = to_world(rdram(), ctx(), at);
    EXPECT_EQ(static_cast<int32_t>(sin_->call(4).a[0]), 0x800);
    const Vec3 w = world.point({1.0f, 7.0f, 0.0f});
    EXPECT_EQ(w.x, 100.0f);
    EXPECT_EQ(w.y, 7.0f);
    EXPECT_EQ(w.z, 49.0f);
    const Vec3 n = world.direction({0.0f, 0.0f, 3.0f});
    EXPECT_EQ(n.x, 3.0f);
    EXPECT_EQ(n.z, 0.0f);
}

TEST_F(CollisionMeshTest, AnglesReachTheSineAsSixteenBitValues) {
    // 0x8000 negated is 0x8000 again as an s16.
    to_local(rdram(), ctx(), Placement{{0, 0, 0}, static_cast<int16_t>(0x8000), 0, 0});
    EXPECT_EQ(static_cast<uint32_t>(sin_->call(0).a[0]), 0xFFFF8000u);
}

TEST_F(CollisionMeshTest, GeneralRotationRoundTripsThroughBothMatrices) {
    const Placement at{{3.0f, -4.0f, 5.0f}, 0x123, 0x456, 0x789};
    const ToLocal local = to_local(rdram(), ctx(), at);
    const ToWorld world = to_world(rdram(), ctx(), at);
    const Vec3 p{12.0f, 34.0f, -56.0f};
    const Vec3 back = world.point(local(p));
    EXPECT_NEAR(back.x, p.x, 1e-3);
    EXPECT_NEAR(back.y, p.y, 1e-3);
    EXPECT_NEAR(back.z, p.z, 1e-3);
}

// The normal in 64-bit arithmetic, cut to its low 32 bits as the console's
// integer unit leaves it.
float wrapped(int64_t v) { return static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(v))); }

TEST_F(CollisionMeshTest, TriangleNormalsWrapAtThirtyTwoBits) {
    struct Case {
        int16_t v[9];
    };
    const Case cases[] = {
        {{0, 0, 0, 100, 0, 0, 0, 0, 100}},
        {{-32768, -32768, -32768, 32767, 32767, -32768, -32768, 32767, 32767}},
        {{-32768, 32767, -32768, 32767, -32768, 32767, 32767, 32767, -32768}},
        {{1, 2, 3, 4, 5, 6, 7, 8, 10}},
        {{5, 5, 5, 10, 10, 10, 20, 20, 20}},  // collinear: no normal
    };
    game::Guest g(rdram(), ctx());
    const uint32_t tri = mesh(0);
    for (const Case& c : cases) {
        put_triangle(tri, 0, {c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.v[6], c.v[7], c.v[8]});
        int64_t e1[3], e2[3];
        for (int j = 0; j < 3; j++) {
            e1[j] = int64_t{c.v[3 + j]} - c.v[j];
            e2[j] = int64_t{c.v[6 + j]} - c.v[j];
        }
        const Vec3 n = triangle_normal(g, tri);
        EXPECT_EQ(n.x, wrapped(e1[1] * e2[2] - e1[2] * e2[1]));
        EXPECT_EQ(n.y, wrapped(e1[2] * e2[0] - e1[0] * e2[2]));
        EXPECT_EQ(n.z, wrapped(e1[0] * e2[1] - e1[1] * e2[0]));
    }
    // The second case's products leave the 32-bit range: 65535 * 65535
    // wraps to -131071.
    put_triangle(tri, 0, {-32768, -32768, -32768, 32767, 32767, -32768, -32768, 32767, 32767});
    EXPECT_EQ(triangle_normal(g, tri).x, -131071.0f);
    put_triangle(tri, 0, {0, 0, 0, 100, 0, 0, 0, 0, 100});
    EXPECT_EQ(triangle_normal(g, tri).y, -10000.0f);
}

TEST_F(CollisionMeshTest, QueryBoxTruncatesTowardZeroAndWrapsToSixteenBits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float s, e;
        int16_t min, max;
    };
    const Case cases[] = {
        {2.9f, -1.7f, -1, 2},                                        // ends in either order, toward zero
        {-0.5f, 0.5f, 0, 0},         {40000.0f, 10.0f, 10, -25536},  // beyond s16: the low 16 bits
        {-40000.0f, 0.0f, 25536, 0}, {3.0e9f, 0.0f, 0, -1},          // beyond the 32-bit range: 0x7FFFFFFF
        {-3.0e9f, 0.0f, -1, 0},      {2147483648.0f, 0.0f, 0, -1},
        {nan, 5.0f, 5, -1},  // unordered: the start counts as the larger
    };
    for (const Case& c : cases) {
        const QueryBox q = query_box({c.s, 0, 0}, {c.e, 0, 0});
        EXPECT_EQ(q.min[0], c.min) << c.s << " " << c.e;
        EXPECT_EQ(q.max[0], c.max) << c.s << " " << c.e;
        const QueryBox qz = query_box({0, 0, c.s}, {0, 0, c.e});
        EXPECT_EQ(qz.min[2], c.min);
        EXPECT_EQ(qz.max[2], c.max);
    }
}

TEST_F(CollisionMeshTest, BoxesAndTriangleBoxesThatOnlyTouchTheQueryOverlap) {
    game::Guest g(rdram(), ctx());
    const uint32_t box = mesh(0);
    put_bytes(box, {0xFE, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 10, 0, 10});
    EXPECT_FALSE(box_missed(g, box, query_box({10, 10, 10}, {20, 20, 20})));
    EXPECT_FALSE(box_missed(g, box, query_box({-5, 0, 0}, {0, 0, 0})));
    EXPECT_TRUE(box_missed(g, box, query_box({11, 5, 5}, {20, 5, 5})));
    EXPECT_TRUE(box_missed(g, box, query_box({5, 5, -3}, {5, 5, -1})));
    EXPECT_EQ(box_triangles(g, box, box), box + 60);

    const uint32_t tri = mesh(1);
    put_triangle(tri, 0, {0, 0, 0, 100, 0, 0, 0, 0, 100});
    EXPECT_FALSE(triangle_box_missed(g, tri, {100, 0, 0}, {150, 0, 0}));
    EXPECT_FALSE(triangle_box_missed(g, tri, {10, -5, 10}, {10, 0, 10}));
    EXPECT_TRUE(triangle_box_missed(g, tri, {10, -5, 10}, {10, -0.5f, 10}));
    EXPECT_TRUE(triangle_box_missed(g, tri, {100.5f, 0, 0}, {150, 0, 0}));
}

}  // namespace
}  // namespace collision_test
