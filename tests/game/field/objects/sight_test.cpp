// The field objects' sight and facing tests: bearings, turning, the two cones,
// the side test, the alert hold and the facing relation.
#include <gtest/gtest.h>

#include "object_kit_fixture.h"

namespace object_kit_test {
namespace {

class SightTest : public ObjectKitTest {
protected:
    void SetUp() override {
        ObjectKitTest::SetUp();
        place(kModel, 1.0f, 50.0f, 1.0f);
        place(kPlayerModel, 4.0f, 50.0f, 5.0f);
        atan2_ = &heading(0);
        // vec3_scale scales the vector in place.
        scale_ = &fake(sym::vec3_scale).does([this](uint8_t*, MipsContext* c) {
            const uint32_t v = static_cast<uint32_t>(c->r4);
            const float f = bits_f32(static_cast<uint32_t>(c->r5));
            for (uint32_t i = 0; i < 12; i += 4) putf(v + i, getf(v + i) * f);
        });
    }
    // The object's yaw that makes the bearing from atan2 (0) relative `d`.
    void object_relative(uint32_t d) { put16(kModel + 0x12, (0x2000 - d) & 0x1FFF); }
    void player_relative(uint32_t d) { put16(kPlayerModel + 0x12, (0x2000 - d) & 0x1FFF); }
    testkit::Fake* atan2_ = nullptr;
    testkit::Fake* scale_ = nullptr;
};

TEST_F(SightTest, HeadingVectorTakesSineThenCosineOfTheSignedAngle) {
    auto& sin = fake(sym::angle_sin).returns_f(0.5f);
    auto& cos = fake(sym::angle_cos).returns_f(-0.25f);
    put32(kOut + 4, 0xDEADBEEF);
    call(sym::field::field_heading_vector20, {0x1F800, kOut});
    EXPECT_EQ(getf(kOut), 10.0f);
    EXPECT_EQ(getf(kOut + 4), 0.0f);
    EXPECT_EQ(getf(kOut + 8), -5.0f);
    ASSERT_EQ(sin.count(), 1u);
    EXPECT_EQ(sin.call().a[0], 0xFFFFF800u);
    EXPECT_EQ(cos.call().a[0], 0xFFFFF800u);
    EXPECT_EQ(call_log(), (std::vector<uint32_t>{sym::angle_sin, sym::angle_cos}));
}

TEST_F(SightTest, BearingIsTheHeadingOfThePointLessTheYawIn13Bits) {
    auto& atan2 = heading(0x0100);
    put16(kModel + 0x12, 0xE123);
    game::GuestCall c(rdram(), ctx());
    c.a(0, kProcess).a(1, kOut).a(2, kOut + 2).a(3, f32_bits(-2.0f)).stackf(4, 9.0f);
    c.call(sym::field::field_object_bearing_to_point);
    EXPECT_EQ(get16(kOut), 0x0123);
    EXPECT_EQ(get16(kOut + 2), 0x1FDD);
    const auto& a = atan2.call();
    EXPECT_EQ(a.f12, -3.0f);
    EXPECT_EQ(a.f14, 8.0f);
}

TEST_F(SightTest, TurnsByARandomStepTowardTheSideOfThePoint) {
    const std::pair<uint32_t, int> cases[] = {{0, 0}, {99, 0}, {100, 1}, {4096, 1}, {4097, -1}, {8092, -1}, {8191, -1}};
    for (const auto& [relative, direction] : cases) {
        SCOPED_TRACE(relative);
        object_relative(relative);
        const uint32_t facing = get16(kModel + 0x12);
        auto& random = randoms({7});
        call(sym::field::field_object_turn_toward_point, {kProcess, 0x1FFE0, f32_bits(2.0f), f32_bits(3.0f)});
        ASSERT_EQ(random.count(), 1u);
        EXPECT_EQ(random.call().a[0], 0xFFFFFFE0u);
        EXPECT_EQ(get16(kModel + 0x12), (facing + direction * 7) & 0x1FFF);
    }
    // The new yaw wraps within the 13 bits.
    put16(kModel + 0x12, 0x0003);
    heading(0x1F00);
    randoms({7});
    call(sym::field::field_object_turn_toward_point, {kProcess, 16, f32_bits(2.0f), f32_bits(3.0f)});
    EXPECT_EQ(get16(kModel + 0x12), 0x1FFC);
}

TEST_F(SightTest, ConesHoldBelow2503EachSide) {
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 1},    {2502, 1}, {2503, 0}, {4096, 0},
                                                   {5689, 0}, {5690, 1}, {8191, 1}};
    for (const auto& [relative, inside] : cases) {
        SCOPED_TRACE(relative);
        object_relative(relative);
        player_relative(relative);
        EXPECT_EQ(call(sym::field::field_object_sees_player, {kProcess, 10}), inside);
        EXPECT_EQ(call(sym::field::field_player_faces_object, {kProcess}), inside);
    }
    // The player's cone looks along the vector from the player to the object.
    const auto& last = atan2_->call(atan2_->count() - 1);
    EXPECT_EQ(last.f12, -3.0f);
    EXPECT_EQ(last.f14, -4.0f);
    EXPECT_EQ(bits_f32(scale_->call().a[1]), -1.0f);
}

TEST_F(SightTest, SightHeightToleranceIsStrictAndAByte) {
    object_relative(0);
    const std::tuple<float, uint32_t, uint32_t> cases[] = {
        {60.0f, 10, 0}, {59.99f, 10, 1}, {40.0f, 10, 0}, {59.0f, 0x10A, 1}, {50.0f, 0x100, 0},
    };
    for (const auto& [player_y, tolerance, seen] : cases) {
        SCOPED_TRACE(testing::Message() << player_y << " " << tolerance);
        putf(kPlayerModel + 8, player_y);
        EXPECT_EQ(call(sym::field::field_object_sees_player, {kProcess, tolerance}), seen);
    }
}

TEST_F(SightTest, SideIsBit12OfTheRelativeBearing) {
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 0}, {0x0FFF, 0}, {0x1000, 1}, {0x1FFF, 1}};
    for (const auto& [relative, side] : cases) {
        object_relative(relative);
        EXPECT_EQ(call(sym::field::field_player_side_of_object, {kProcess}), side) << relative;
    }
}

TEST_F(SightTest, AlertHoldsFor61FramesAfterTheLastSight) {
    bool seen = true;
    auto& sees = fake(sym::field::field_object_sees_player).does([&](uint8_t*, MipsContext* c) { c->r2 = seen; });
    call(sym::field::field_object_update_alert, {kProcess});
    EXPECT_EQ(get8(kProcess + 0x92), 60);
    EXPECT_EQ(get8(kProcess + 0x93), 1);
    EXPECT_EQ(sees.call().a[0], kProcess);
    EXPECT_EQ(sees.call().a[1], 10u);
    seen = false;
    int frames = 0;
    while (get8(kProcess + 0x93) == 1 && frames < 100) {
        call(sym::field::field_object_update_alert, {kProcess});
        frames++;
    }
    EXPECT_EQ(frames, 61);
    EXPECT_EQ(get8(kProcess + 0x92), 0);
    // Unseen at 0 stays cleared.
    call(sym::field::field_object_update_alert, {kProcess});
    EXPECT_EQ(get8(kProcess + 0x93), 0);
}

TEST_F(SightTest, FacingRelationAsksTheObjectFirst) {
    struct Case {
        uint32_t sees, faces, relation;
    };
    const Case cases[] = {{1, 0, 1}, {0, 1, 2}, {1, 1, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sees << c.faces);
        auto& sees = fake(sym::field::field_object_sees_player).returns(c.sees);
        auto& faces = fake(sym::field::field_player_faces_object).returns(c.faces);
        EXPECT_EQ(call(sym::field::field_object_facing_relation, {kProcess}), c.relation);
        ASSERT_EQ(sees.count(), 1u);
        EXPECT_EQ(sees.call().a[1], 30u);
        EXPECT_EQ(faces.call().a[0], kProcess);
    }
    const auto& log = call_log();
    const std::vector<uint32_t> tail(log.end() - 2, log.end());
    EXPECT_EQ(tail,
              (std::vector<uint32_t>{sym::field::field_object_sees_player, sym::field::field_player_faces_object}));
}

}  // namespace
}  // namespace object_kit_test
