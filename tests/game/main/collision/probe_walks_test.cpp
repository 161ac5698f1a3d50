// The probe entry points over the real mesh walks: a mover's segment through
// the floor of the worked example ends 0.25 in front of it, the nearer of two
// meshes gives the result, a rotated mesh answers in world axes, and an
// excluded surface kind lets the mover through.
#include "collision_fixture.h"

namespace collision_test {
namespace {

class ProbeWalksTest : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        load_registered_functions();
        put8(sym::collision_exclusion_list1, 0xFF);
    }

    // A (0,0,0), B (100,0,0), C (0,0,100) raised by y: front toward -y.
    void put_floor(uint32_t at, uint8_t attribute, int16_t y = 0) {
        put_triangle(at, attribute, {0, y, 0, 100, y, 0, 0, y, 100});
        put8(at + 20, 0xFF);
    }

    uint32_t probe(uint32_t entry, V3 s, V3 e) {
        ctx()->f12.fl = s.x;
        ctx()->f14.fl = s.y;
        args({0, 0, game::f32_bits(s.z), game::f32_bits(e.x)});
        const uint32_t sp = static_cast<uint32_t>(ctx()->r29);
        putf(sp + 0x10, e.y);
        putf(sp + 0x14, e.z);
        run_at(entry);
        return v0();
    }

    void expect_v(uint32_t a, V3 v) {
        EXPECT_EQ(getf(a), v.x) << std::hex << a;
        EXPECT_EQ(getf(a + 4), v.y) << std::hex << a;
        EXPECT_EQ(getf(a + 8), v.z) << std::hex << a;
    }
};

TEST_F(ProbeWalksTest, MoverThroughAFloorEndsAQuarterUnitInFrontOfIt) {
    const uint32_t c = add_carrier(0, {1000.0f, 20.0f, -30.0f});
    put_floor(mesh(0), 0x87);
    ASSERT_EQ(probe(sym::collision_probe_any, {1010, 15, -20}, {1010, 25, -20}), 1u);
    // Hit at t = 0.5: the slid end and the contact point both lie 0.25 in front.
    expect_v(gs(0x374), {1010, 19.75f, -20});
    expect_v(gs(0x380), {1010, 19.75f, -20});
    expect_v(gs(0x368), {0, 19.75f - 25.0f, 0});
    expect_v(gs(0x35C), {0, -10000.0f, 0});
    EXPECT_EQ(get8(gs(0x35A)), 0x07u);
    EXPECT_EQ(get8(gs(0x35B)), 2u);
    EXPECT_EQ(get32(gs(0x38C)), c);

    // From behind the face: no hit.
    EXPECT_EQ(probe(sym::collision_probe_any, {1010, 25, -20}, {1010, 15, -20}), 0u);
    EXPECT_EQ(get32(gs(0x38C)), 0u);
}

TEST_F(ProbeWalksTest, NearerOfTwoMeshesGivesTheResult) {
    add_carrier(0);
    put_floor(mesh(0), 0x01);
    const uint32_t nearer = add_carrier(1);
    put_floor(mesh(1), 0x02, -3);
    ASSERT_EQ(probe(sym::collision_probe_any, {10, -5, 10}, {10, 5, 10}), 1u);
    EXPECT_EQ(get32(gs(0x38C)), nearer);
    EXPECT_EQ(get8(gs(0x35A)), 2u);
    expect_v(gs(0x380), {10, -3.25f, 10});
    expect_v(gs(0x374), {10, -3.25f, 10});
}

TEST_F(ProbeWalksTest, RotatedMeshIsHitInItsFrameAndAnswersInWorldAxes) {
    // A quarter turn about z stands the floor up as a wall facing +x.
    add_carrier(0, {200.0f, 50.0f, 0.0f}, 0, 0, 0x800);
    put_floor(mesh(0), 0x05);
    ASSERT_EQ(probe(sym::collision_probe_any, {205, 60, 10}, {195, 60, 10}), 1u);
    expect_v(gs(0x35C), {10000.0f, 0, 0});
    expect_v(gs(0x380), {200.25f, 60, 10});
    expect_v(gs(0x374), {200.25f, 60, 10});
}

TEST_F(ProbeWalksTest, ExcludedSurfaceKindLetsTheMoverThrough) {
    add_carrier(0);
    put_floor(mesh(0), 0xC9);  // kind 9, class 3
    put_bytes(sym::collision_exclusion_list1, {0x09, 0xFF});
    EXPECT_EQ(probe(sym::collision_probe_excl1, {10, -5, 10}, {10, 5, 10}), 0u);
    for (uint32_t a = gs(0x35A); a < gs(0x390); a++) EXPECT_EQ(get8(a), 0u);
    EXPECT_EQ(probe(sym::collision_probe_excl2, {10, -5, 10}, {10, 5, 10}), 1u);
}

}  // namespace
}  // namespace collision_test
