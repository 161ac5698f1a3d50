// The occlusion probe over the carriers: the segment taken into each mesh's
// frame, the mode choosing front faces, back faces or both, the first carrier
// crossed answering, and nothing written outside the probe's frame.
#include "walk_fixture.h"

namespace collision_test {
namespace {

class OcclusionProbeTest : public WalkTest {
protected:
    uint32_t probe(uint32_t mode, V3 s, V3 e) {
        const uint32_t sp = static_cast<uint32_t>(ctx()->r29);
        putf(sp + 0x10, e.x);
        putf(sp + 0x14, e.y);
        putf(sp + 0x18, e.z);
        args({mode, game::f32_bits(s.x), game::f32_bits(s.y), game::f32_bits(s.z)});
        run_at(sym::collision_probe_c);
        return v0();
    }

    // Mesh i: one floor A (0,0,0), B (100,0,0), C (0,0,100), front toward -y.
    void floor_mesh(int i, uint8_t attribute = 1) {
        put_floor(mesh(i), attribute);
        put8(mesh(i) + 20, 0xFF);
    }
};

TEST_F(OcclusionProbeTest, ModeChoosesWhichSideOfAFaceBlocks) {
    floor_mesh(0);
    add_carrier(0, {1000, 0, 1000});
    struct Case {
        uint32_t mode;
        uint32_t from_front, from_behind;
    };
    const Case cases[] = {
        {0x01, 1, 0}, {0x10, 0, 1}, {0x11, 1, 1}, {0x00, 0, 0}, {0x22, 0, 0}, {0x111, 1, 1}, {0x101, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto before = snapshot();
        EXPECT_EQ(probe(c.mode, {1010, -5, 1010}, {1010, 5, 1010}), c.from_front);
        EXPECT_EQ(probe(c.mode, {1010, 5, 1010}, {1010, -5, 1010}), c.from_behind);
        expect_only_changed(before, {});
    }
    // A segment ending on the face is blocked.
    EXPECT_EQ(probe(0x01, {1010, -5, 1010}, {1010, 0, 1010}), 1u);
}

TEST_F(OcclusionProbeTest, NoCarrierMeansNothingBlocks) {
    EXPECT_EQ(probe(0x11, {10, -5, 10}, {10, 5, 10}), 0u);
    // A child without the carrier flag is passed over.
    floor_mesh(0);
    const uint32_t p = add_carrier(0);
    put32(p + 0x2C, 0);
    EXPECT_EQ(probe(0x11, {10, -5, 10}, {10, 5, 10}), 0u);
    EXPECT_TRUE(asked_.empty());
}

TEST_F(OcclusionProbeTest, FirstCarrierCrossedAnswersAndLaterOnesAreNotWalked) {
    floor_mesh(0, 0x01);
    floor_mesh(1, 0x02);
    floor_mesh(2, 0x03);
    add_carrier(0, {500, 0, 0});  // away from the segment
    add_carrier(1, {0, 0, 0});
    add_carrier(2, {0, 1, 0});
    EXPECT_EQ(probe(0x01, {10, -5, 10}, {10, 5, 10}), 1u);
    EXPECT_EQ(asked_, (std::vector<uint32_t>{0x02}));
}

TEST_F(OcclusionProbeTest, MeshesArePlacedByTheirRecordAndRotation) {
    floor_mesh(0);
    const uint32_t p = add_carrier(0, {0, 0, 0}, 0, 0, 0x800);
    // Turned a quarter about z, the floor stands in the plane x = 0 with its
    // front toward +x, over y and z from 0 to 100.
    EXPECT_EQ(probe(0x01, {5, 10, 10}, {-5, 10, 10}), 1u);
    EXPECT_EQ(probe(0x01, {-5, 10, 10}, {5, 10, 10}), 0u);
    ASSERT_EQ(sin_->count(), 6u);  // the three negated angles, once per probe
    EXPECT_EQ(sin_->call(2).a[0], 0xFFFFF800u);

    // The alternative placement record, unturned at x = 300, takes over.
    const uint32_t other = kModels + 0x800;
    putf(other + 0x04, 300);
    put32(get32(p + 0x24) + 0x30, other);
    EXPECT_EQ(probe(0x01, {5, 10, 10}, {-5, 10, 10}), 0u);
    EXPECT_EQ(probe(0x01, {310, -5, 10}, {310, 5, 10}), 1u);
    EXPECT_EQ(sin_->count(), 6u);  // no rotation, no sines
}

}  // namespace
}  // namespace collision_test
