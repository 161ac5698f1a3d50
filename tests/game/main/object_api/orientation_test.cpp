// Orientation from a surface normal: the extraction variant by the normal's
// direction, the angles of axis-aligned and oblique normals, and the choice of
// the triple nearer to the previous angles.
#include <gtest/gtest.h>

#include "object_api_fixture.h"

namespace game::main {
void euler10_from_matrix_up(uint8_t* rdram, MipsContext* ctx);
void euler10_from_matrix_down(uint8_t* rdram, MipsContext* ctx);
void euler10_from_matrix_general(uint8_t* rdram, MipsContext* ctx);
}  // namespace game::main

namespace {

using object_api_test::ObjectApiTest;

constexpr uint32_t kOut = 0x80300000, kNormal = 0x80300010;

struct Triple {
    uint32_t x, y, z;
};

class OrientationTest : public ObjectApiTest {
protected:
    void SetUp() override {
        ObjectApiTest::SetUp();
        put_angle_tables();
        // The variants run as themselves, counted.
        up_ = &fake(sym::euler10_from_matrix_up).does(game::main::euler10_from_matrix_up);
        down_ = &fake(sym::euler10_from_matrix_down).does(game::main::euler10_from_matrix_down);
        general_ = &fake(sym::euler10_from_matrix_general).does(game::main::euler10_from_matrix_general);
    }
    void put_triple(uint32_t a, Triple t) { put16(a, t.x), put16(a + 2, t.y), put16(a + 4, t.z); }
    void expect_triple(uint32_t a, Triple t) {
        EXPECT_EQ(get16(a), t.x);
        EXPECT_EQ(get16(a + 2), t.y);
        EXPECT_EQ(get16(a + 4), t.z);
    }
    void orient(float nx, float ny, float nz, Triple previous, uint32_t heading) {
        putf(kNormal, nx), putf(kNormal + 4, ny), putf(kNormal + 8, nz);
        put_triple(kOut, previous);
        game::GuestCall c(rdram(), ctx());
        c.a(0, kOut).a(1, kNormal).a(2, 0x10000).a(3, heading).stack(4, 0).call(sym::orientation_from_normal);
    }
    void pick(Triple now, Triple previous) {
        put_triple(kOut, now);
        game::GuestCall c(rdram(), ctx());
        c.a(0, kOut).a(1, kOut + 2).a(2, kOut + 4).a(3, 0xFFFF0000 | previous.x);
        c.stack(4, previous.y).stack(5, previous.z).call(sym::euler10_pick_nearest);
    }
    testkit::Fake *up_, *down_, *general_;
};

TEST_F(OrientationTest, NormalsPickTheirVariantAndAngles) {
    struct Case {
        const char* name;
        float n[3];
        uint32_t heading;
        Triple previous, expected;
        int variant;  // 0 up, 1 down, 2 general
    };
    const Case cases[] = {
        {"straight up +z", {0, 0, 1}, 0, {0x100, 0, 0}, {0x100, 0, 0}, 0},
        {"straight up +z, heading a quarter turn", {0, 0, 1}, 0x100, {0x100, 0, 0x100}, {0x100, 0, 0x100}, 0},
        {"straight down -z", {0, 0, -1}, 0, {0x300, 0, 0}, {0x300, 0, 0}, 1},
        {"along +x", {1, 0, 0}, 0, {0, 0, 0x300}, {0, 0, 0x300}, 2},
        {"oblique in the x-y plane", {0.6f, 0.8f, 0}, 0, {0, 0, 0x397}, {0, 0, 0x397}, 2},
        {"oblique, y below zero", {0, -0.6f, 0.8f}, 0, {0, 0, 0}, {361, 0, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testkit::Fake* variants[3] = {up_, down_, general_};
        size_t before[3];
        for (int v = 0; v < 3; v++) before[v] = variants[v]->count();
        orient(c.n[0], c.n[1], c.n[2], c.previous, c.heading);
        expect_triple(kOut, c.expected);
        for (int v = 0; v < 3; v++) EXPECT_EQ(variants[v]->count() - before[v], v == c.variant ? 1u : 0u) << v;
    }
    // The up variant gets R = sqrt(1 + 0) = 1 in a2.
    EXPECT_EQ(game::bits_f32(up_->call().a[2]), 1.0f);
}

TEST_F(OrientationTest, TheNearerOfTheTwoEquivalentTriplesIsKept) {
    // Straight down gives (0x300, 0, 0); its alternative is (0x100, 0x200, 0x200).
    orient(0, 0, -1, {0x100, 0x200, 0x1F0}, 0);
    expect_triple(kOut, {0x100, 0x200, 0x200});
    orient(0, 0, -1, {0x2F0, 0x3F0, 0x010}, 0);
    expect_triple(kOut, {0x300, 0, 0});
}

TEST_F(OrientationTest, PickNearestByCircularDistance) {
    struct Case {
        const char* name;
        Triple now, previous, expected;
    };
    const Case cases[] = {
        {"the alternative is nearer", {0, 0, 0}, {0x200, 0x200, 0x200}, {0x200, 0x200, 0x200}},
        {"equal sums take the alternative", {0x100, 0x100, 0x100}, {0x200, 0x100, 0x200}, {0x300, 0x100, 0x300}},
        {"the new triple is nearer", {0x10, 0x20, 0x30}, {0x10, 0x20, 0x30}, {0x10, 0x20, 0x30}},
        {"0x3F0 to 0x010 is 0x20", {0x3F0, 0x100, 0}, {0x010, 0x100, 0}, {0x3F0, 0x100, 0}},
        {"0x010 to 0x3F0 is 0x20", {0x010, 0x100, 0}, {0x3F0, 0x100, 0}, {0x010, 0x100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pick(c.now, c.previous);
        expect_triple(kOut, c.expected);
    }
    put_triple(kOut, {0, 0, 0});
    call(sym::euler10_alternate, {kOut, kOut + 2, kOut + 4});
    expect_triple(kOut, {0x200, 0x200, 0x200});
    put_triple(kOut, {0x123, 0x45, 0x3FF});
    call(sym::euler10_alternate, {kOut, kOut + 2, kOut + 4});
    call(sym::euler10_alternate, {kOut, kOut + 2, kOut + 4});
    expect_triple(kOut, {0x123, 0x45, 0x3FF});
}

}  // namespace
