// Fighter body extents and wall probes: the extent bytes from the animation
// node, the probes that push a fighter off a wall along the contact vector,
// the side on which a probe touched, and the contact boxes turned with the
// fighter.
#include <array>

#include "body_fixture.h"

namespace body_test {
namespace {

constexpr uint32_t kUx = game::battle::control::gs(0x35C), kUz = game::battle::control::gs(0x364);

class BodyExtentsTest : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        for (uint32_t d : {sym::battle::battle_extent_base_b, sym::battle::battle_extent_base_a,
                           sym::battle::battle_extent_side_offset, sym::battle::battle_extent_blend_f,
                           sym::battle::battle_extent_blend_g, sym::battle::battle_extent_box_side,
                           sym::battle::battle_extent_box_front})
            putd(d, 0.0);
        place(kA, 100.0f, 200.0f);
        putf(kUx, 0.0f);
        putf(kUz, 1.0f);
    }
    // Base from width A (the greater), reach F and the reach total G + F.
    void node(uint8_t side, float width_a, float reach_f, float reach_total) {
        put8(kA.node + actor::kNodeSide, side);
        putf(kA.node + 0x68, width_a);
        putf(kA.node + 0x6C, 0.0f);
        putf(kA.node + 0x60, reach_f);
        putf(kA.node + 0x50, reach_total);
    }
    uint32_t blend(float t) { return call(sym::battle::battle_actor_extent_blend, {kA.process, dirura::f32_bits(t)}); }
    // Only probes whose segment starts on the minus side of the model touch.
    void walls_on_minus_side() {
        probe_excl_->does([this](uint8_t*, MipsContext* c) {
            const float x0 = c->f12.fl, z0 = dirura::bits_f32(static_cast<uint32_t>(c->r6));
            c->r2 = (x0 < x(kA) - 0.5f || z0 < z(kA) - 0.5f) ? 1 : 0;
        });
    }
};

TEST_F(BodyExtentsTest, ExtentBytesAndTheBlend) {
    putd(sym::battle::battle_extent_base_a, 0.5);
    putd(sym::battle::battle_extent_blend_f, 0.25);
    node(1, 9.6f, 20.0f, 25.0f);  // base byte(10.1) = 10, v = byte(20.25) = 20
    struct Case {
        float t;
        uint32_t extent;
    };
    for (const Case& c : {Case{0.5f, 15}, Case{0.0f, 10}, Case{-1.0f, 10}, Case{1.0f, 20}, Case{7.0f, 20}}) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(blend(c.t), c.extent);
    }
    // Without a side byte the base is 3 (v still comes from the reach).
    node(0, 9.6f, 20.0f, 25.0f);
    EXPECT_EQ(call(sym::battle::battle_actor_extent_base, {kA.process}), 3u);
    EXPECT_EQ(call(sym::battle::battle_actor_extent_side, {kA.process}), 3u);
    EXPECT_EQ(blend(0.5f), 11u);  // 3 + 17 x 0.5 = 11.5
    // A value below zero becomes 255; the width B wins when greater.
    node(1, -4.0f, -30.0f, -40.0f);
    putf(kA.node + 0x6C, -10.0f);
    EXPECT_EQ(call(sym::battle::battle_actor_extent_base, {kA.process}), 255u);
    EXPECT_EQ(call(sym::battle::battle_actor_extent_side, {kA.process}), 255u);
    EXPECT_EQ(blend(1.0f), 255u);
    putf(kA.node + 0x6C, 300.0f);
    EXPECT_EQ(call(sym::battle::battle_actor_extent_base, {kA.process}), 300u & 0xFF);
}

TEST_F(BodyExtentsTest, ProjectionOnTheContactVector) {
    const uint32_t px = 0x80320000, pz = 0x80320004;
    struct Case {
        float ux, uz, x, z, ex, ez;
    };
    for (const Case& c : {Case{3, 4, 2, 0, 0.72f, 0.96f}, Case{3, 4, -2, 0, 0.72f, 0.96f}, Case{0, 0, 5, 7, 0, 0}}) {
        putf(kUx, c.ux);
        putf(kUz, c.uz);
        putf(px, c.x);
        putf(pz, c.z);
        call(sym::battle::battle_project_on_contact, {px, pz});
        EXPECT_NEAR(getf(px), c.ex, 1e-6);
        EXPECT_NEAR(getf(pz), c.ez, 1e-6);
    }
}

TEST_F(BodyExtentsTest, FrontProbePushesBackAlongTheContactVector) {
    putf(kA.model + actor::kModelY, 5.0f);
    putf(kUz, -1.0f);
    probe_excl_->returns(1);
    EXPECT_EQ(call(sym::battle::battle_probe_front, {kA.model, 10, 4}), 1u);
    const auto& p = probe_excl_->call();
    EXPECT_FLOAT_EQ(p.f12, 100.0f);
    EXPECT_FLOAT_EQ(p.f14, 15.0f);
    EXPECT_FLOAT_EQ(dirura::bits_f32(p.a[2]), 210.0f);
    EXPECT_FLOAT_EQ(dirura::bits_f32(p.a[3]), 100.0f);
    EXPECT_FLOAT_EQ(dirura::bits_f32(p.stack[0]), 15.0f);
    EXPECT_FLOAT_EQ(dirura::bits_f32(p.stack[1]), 204.0f);
    EXPECT_FLOAT_EQ(z(kA), 194.0f);  // 6 along -z
    EXPECT_NEAR(x(kA), 100.0f, 1e-4);

    probe_excl_->returns(0);
    EXPECT_EQ(call(sym::battle::battle_probe_side, {kA.model, 0xFFF6, 0xFFFC}), 0u);
    EXPECT_FLOAT_EQ(dirura::bits_f32(probe_excl_->call(1).a[3]), 96.0f);  // the side runs along +x at yaw 0
    EXPECT_FLOAT_EQ(z(kA), 194.0f);
}

TEST_F(BodyExtentsTest, ResultsOfAMinusSideContact) {
    walls_on_minus_side();
    node(1, 9.6f, 20.0f, 25.0f);
    putd(sym::battle::battle_extent_base_a, 0.5);
    putf(kUz, 0.0f);  // contacts report no push so the model stays put
    put8(kA.process + actor::kFrontExtent, 4);
    put8(kA.process + actor::kSideExtent, 4);
    EXPECT_EQ(call(sym::battle::battle_actor_update_extents_front, {kA.process, dirura::f32_bits(1.0f)}), 1u);
    EXPECT_EQ(get8(kA.process + actor::kFrontExtent), 20u);
    EXPECT_EQ(get8(kA.process + actor::kSideExtent), 9u);
    EXPECT_EQ(call(sym::battle::battle_actor_update_extents_side, {kA.process, dirura::f32_bits(0.0f)}), 2u);
    EXPECT_EQ(get8(kA.process + actor::kSideExtent), 10u);
    EXPECT_EQ(get8(kA.process + actor::kFrontExtent), 9u);
    EXPECT_EQ(call(sym::battle::battle_actor_swap_extents, {kA.process}), 2u);
    EXPECT_EQ(get8(kA.process + actor::kSideExtent), 9u);
    EXPECT_EQ(get8(kA.process + actor::kFrontExtent), 10u);
    // No wall at all.
    probe_excl_->does({}).returns(0);
    EXPECT_EQ(call(sym::battle::battle_actor_swap_extents, {kA.process}), 0u);
    EXPECT_EQ(probe_excl_->count(), 2u + 2u + 2u + 4u);
}

TEST_F(BodyExtentsTest, ExtentsFromTheFirstBox) {
    auto& flag = fake(sym::battle_flag_get).returns(0);
    const uint32_t p1 = kA.node + actor::kNodeBox1;
    putf(p1, 6.0f);
    putf(p1 + 8, 9.0f);
    putf(p1 + 12, -6.0f);
    putf(p1 + 20, -9.0f);
    put8(kA.process + actor::kSideExtent, 2);
    put8(kA.process + actor::kFrontExtent, 2);
    const auto before = snapshot();
    EXPECT_EQ(call(sym::battle::battle_actor_extents_from_box, {kA.process, kA.list}), 0u);
    expect_only_changed(before, {});
    EXPECT_EQ(probe_excl_->count(), 0u);

    flag.returns(1);
    put16(kA.node + actor::kNodePartCount, 0);  // no last object to check
    EXPECT_EQ(call(sym::battle::battle_actor_extents_from_box, {kA.process, kA.list}), 0u);
    put16(kA.node + actor::kNodePartCount, 2);  // the last object is missing
    EXPECT_EQ(call(sym::battle::battle_actor_extents_from_box, {kA.process, kA.list}), 0u);
    put16(kA.node + actor::kNodePartCount, 1);

    walls_on_minus_side();
    putf(kUz, 0.0f);
    EXPECT_EQ(call(sym::battle::battle_actor_extents_from_box, {kA.process, kA.list}), 1u | 4u);
    EXPECT_EQ(get8(kA.process + actor::kSideExtent), 6u);
    EXPECT_EQ(get8(kA.process + actor::kFrontExtent), 9u);
    probe_excl_->does({}).returns(1);
    EXPECT_EQ(call(sym::battle::battle_actor_extents_from_box, {kA.process, kA.list}), 15u);
}

TEST_F(BodyExtentsTest, RotatingTheBoxes) {
    const uint32_t n = kA.node;
    auto corner = [&](int i) { return n + actor::kNodeBox1 + 12 * i; };
    auto set = [&] {
        for (int i = 0; i < 4; i++) {
            putf(corner(i), 1.0f + i);
            putf(corner(i) + 4, 50.0f + i);
            putf(corner(i) + 8, 10.0f + i);
        }
    };
    auto at = [&](int i) { return std::array<float, 3>{getf(corner(i)), getf(corner(i) + 4), getf(corner(i) + 8)}; };
    set();
    call(sym::battle::battle_actor_rotate_boxes, {kA.process, 0x3000});  // a half turn, wrapped
    EXPECT_EQ(at(0), (std::array<float, 3>{1, 50, 10}));
    EXPECT_EQ(at(2), (std::array<float, 3>{-4, 52, -13}));
    EXPECT_EQ(at(3), (std::array<float, 3>{-3, 53, -12}));
    call(sym::battle::battle_actor_rotate_boxes, {kA.process, 0x1000});
    EXPECT_EQ(at(2), (std::array<float, 3>{3, 52, 12}));
    EXPECT_EQ(at(3), (std::array<float, 3>{4, 53, 13}));
    EXPECT_EQ(probe_excl_->count(), 0u);

    put8(kA.process + actor::kSideExtent, 3);
    put8(kA.process + actor::kFrontExtent, 7);
    call(sym::battle::battle_actor_rotate_boxes, {kA.process, 0x800});
    EXPECT_EQ(at(1), (std::array<float, 3>{11, 51, 2}));
    EXPECT_EQ(get8(kA.process + actor::kSideExtent), 7u);
    EXPECT_EQ(get8(kA.process + actor::kFrontExtent), 3u);

    set();
    call(sym::battle::battle_actor_rotate_boxes, {kA.process, 0x1800});
    EXPECT_EQ(at(0), (std::array<float, 3>{-11, 50, -2}));
    EXPECT_EQ(at(1), (std::array<float, 3>{-10, 51, -1}));
    EXPECT_EQ(at(2), (std::array<float, 3>{-13, 52, -4}));
    EXPECT_EQ(at(3), (std::array<float, 3>{-12, 53, -3}));
    EXPECT_EQ(get8(kA.process + actor::kSideExtent), 3u);

    set();
    const auto before = snapshot();
    call(sym::battle::battle_actor_rotate_boxes, {kA.process, 0x400});
    expect_only_changed(before, {});
}

}  // namespace
}  // namespace body_test
