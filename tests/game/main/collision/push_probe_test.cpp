// The moving-mesh push probe: a point that a moving front face swept through
// is put 0.25 units in front of it; meshes that did not move, that are far
// from the point or that move away leave it alone; each carrier keeps the
// placement the probe saw; the result block describes the last carrier hit.
#include "walk_fixture.h"

namespace collision_test {
namespace {

using game::main::collision::gs;

class PushProbeTest : public WalkTest {
protected:
    uint32_t probe(V3 p) {
        ctx()->f12.fl = p.x;
        ctx()->f14.fl = p.y;
        args({0, 0, game::f32_bits(p.z)});
        run_at(sym::collision_probe_b);
        return v0();
    }

    // Mesh i: a floor at local height y with its front toward +y, over x and
    // z from 0 to 100, and a wall across x = 20 in front of it when asked.
    void floor_mesh(int i, uint8_t attribute, int16_t y = 0) {
        put_triangle(mesh(i), attribute, {0, y, 0, 0, y, 100, 100, y, 0});
        put8(mesh(i) + 20, 0xFF);
    }

    // Carrier i at `now`, remembered at `before`.
    uint32_t carrier_moved(int i, V3 before, V3 now, int16_t rz_before = 0, int16_t rz_now = 0) {
        const uint32_t p = add_carrier(i, now, 0, 0, rz_now);
        putv(p + 0x78, before);
        put16(p + 0x88, static_cast<uint16_t>(rz_before));
        return p;
    }

    void expect_v(uint32_t a, V3 v) {
        EXPECT_EQ(getf(a), v.x);
        EXPECT_EQ(getf(a + 4), v.y);
        EXPECT_EQ(getf(a + 8), v.z);
    }

    void expect_result_clear() {
        for (uint32_t a = gs(0x35A); a < gs(0x390); a++) EXPECT_EQ(get8(a), 0u) << std::hex << a;
    }
};

// A floor that rises by 1 through a point 0.5 above it.
TEST_F(PushProbeTest, RisingFloorLiftsThePointInFrontOfIt) {
    floor_mesh(0, 0x47);
    const uint32_t c = carrier_moved(0, {0, 0, 0}, {0, 1, 0});
    ASSERT_EQ(probe({10, 0.5f, 10}), 1u);
    expect_v(gs(0x374), {10, 1.25f, 10});
    expect_v(gs(0x368), {0, 0.75f, 0});
    expect_v(gs(0x380), {10, 1.25f, 10});
    expect_v(gs(0x35C), {0, 10000, 0});
    EXPECT_EQ(get8(gs(0x35A)), 0x07);
    EXPECT_EQ(get8(gs(0x35B)), 1);
    EXPECT_EQ(get32(gs(0x38C)), c);
    expect_v(c + 0x78, {0, 1, 0});  // the placement seen is kept

    // The same placement at the next call: not moved, not tested.
    const size_t sines = sin_->count();
    EXPECT_EQ(probe({10, 0.5f, 10}), 0u);
    expect_result_clear();
    EXPECT_EQ(sin_->count(), sines);
    EXPECT_EQ(asked_.size(), 1u);
}

TEST_F(PushProbeTest, StillFarOrRecedingMeshesLeaveThePointAlone) {
    struct Case {
        const char* name;
        V3 before, now, point;
    };
    const Case cases[] = {
        {"moves +1 on x and -1 on y", {0, 1, 0}, {-1, 2, 0}, {10, 1.5f, 10}},
        {"50 away on x", {0, 0, 0}, {0, 1, 0}, {50, 0.5f, 10}},
        {"50 away on z", {0, 0, 0}, {0, 1, 0}, {10, 0.5f, -50}},
        {"stops short", {0, 0, 0}, {0, 1, 0}, {10, 1.5f, 10}},
        {"moves away", {0, 0, 0}, {0, -1, 0}, {10, 0.5f, 10}},
        {"slides along", {0, 0, 0}, {5, 0, 0}, {10, 0, 10}},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put32(kParent + 0x08, 0);  // a fresh carrier each time
        floor_mesh(i, 1);
        const uint32_t p = carrier_moved(i++, c.before, c.now);
        EXPECT_EQ(probe(c.point), 0u);
        expect_result_clear();
        expect_v(p + 0x78, c.now);
    }
}

TEST_F(PushProbeTest, TurningMeshIsFollowedInItsOwnFrame) {
    // Turned a quarter about z, the floor is a wall in the plane x = 0 facing
    // -x over y and z from 0 to 100; it moves by 1 toward -x past the point.
    floor_mesh(0, 1);
    const uint32_t c = carrier_moved(0, {0, 0, 0}, {-1, 0, 0}, 0x800, 0x800);
    ASSERT_EQ(probe({-0.5f, 10, 10}), 1u);
    expect_v(gs(0x374), {-1.25f, 10, 10});
    expect_v(gs(0x35C), {-10000, 0, 0});
    EXPECT_EQ(get16(c + 0x88), 0x800);
    EXPECT_EQ(sin_->count(), 12u);  // before, now both ways, and back after the hit
}

TEST_F(PushProbeTest, SlideIntoASecondFaceStopsAtTheFirst) {
    // A floor moving up by 1 and back by 4 on x past the point, so that the
    // point's motion in the mesh runs from (10, 0.5) to (14, -0.5) over x and
    // y; a wall across x = 13 facing -x stands in the way of the slide.
    put_triangle(mesh(0), 0x01, {0, 0, 0, 0, 0, 100, 100, 0, 0});
    put_triangle(mesh(0) + 20, 0x02, {13, -10, 0, 13, -10, 100, 13, 10, 0});
    put8(mesh(0) + 40, 0xFF);
    carrier_moved(0, {0, 0, 0}, {-4, 1, 0});
    ASSERT_EQ(probe({10, 0.5f, 10}), 1u);
    // The wall's kind and normal, at the floor's contact point.
    EXPECT_EQ(get8(gs(0x35A)), 0x02);
    expect_v(gs(0x35C), {-2000, 0, 0});
    expect_v(gs(0x374), getv(gs(0x380)));
    EXPECT_NEAR(getf(gs(0x374)), -4.0f + 12.0f - 0.2425356f, 1e-5f);
    EXPECT_NEAR(getf(gs(0x378)), 1.0f + 0.0606339f, 1e-5f);
    EXPECT_EQ(getf(gs(0x37C)), 10.0f);
}

TEST_F(PushProbeTest, LastCarrierHitFillsTheResultAndOthersAreNotWritten) {
    floor_mesh(0, 0x01);
    floor_mesh(1, 0x02);
    const uint32_t skipped = carrier(5);
    put32(skipped + 0x24, kObjects);  // no mesh: not a carrier
    putf(skipped + 0x78, 7.0f);
    link(skipped);
    carrier_moved(0, {0, 0, 0}, {0, 1, 0});
    const uint32_t second = carrier_moved(1, {0, 0, 0}, {0, 2, 0});
    ASSERT_EQ(probe({10, 0.5f, 10}), 1u);
    EXPECT_EQ(get32(gs(0x38C)), second);
    EXPECT_EQ(get8(gs(0x35A)), 0x02);
    expect_v(gs(0x374), {10, 2.25f, 10});
    EXPECT_EQ(getf(skipped + 0x78), 7.0f);
}

}  // namespace
}  // namespace collision_test
