// The probe distance readout: the two probes' end points, the distances to
// their contact points printed as units and tenths, and the directions that
// do not exist.
#include "look_fixture.h"

namespace {

class ProbeReadoutTest : public camera_test::LookTest {
protected:
    void readout(std::array<float, 3> p, std::array<float, 3> q) {
        GuestCall c(rdram(), ctx());
        c.f12(p[0]).f14(p[1]).a(2, game::f32_bits(p[2])).a(3, game::f32_bits(q[0]));
        c.stackf(4, q[1]).stackf(5, q[2]).call(sym::probe_distance_print);
    }
    // The four printed values, after checking the slot, place and format.
    std::array<uint32_t, 4> printed() const {
        EXPECT_EQ(printf_->count(), 1u);
        const testkit::FakeCall& c = printf_->calls().back();
        EXPECT_EQ(c.a[0], 9u);
        EXPECT_EQ(c.a[1], 20u);
        EXPECT_EQ(c.a[2], 120u);
        EXPECT_EQ(c.a[3], sym::probe_distance_format);
        return {c.stack[0], c.stack[1], c.stack[2], c.stack[3]};
    }
    using GuestCall = game::GuestCall;
};

TEST_F(ProbeReadoutTest, ProbesAHundredUnitsTowardQAndHorizontally) {
    // Q up and ahead of P: the first probe follows P->Q, the second stays at
    // P's height.
    readout({1.0f, 2.0f, 3.0f}, {1.0f, 5.0f, 7.0f});
    ASSERT_EQ(probe_->count(), 2u);
    const std::array<float, 6> first = probe_points(probe_->call(0));
    const std::array<float, 6> second = probe_points(probe_->call(1));
    const std::array<float, 6> want_first = {1.0f, 2.0f, 3.0f, 1.0f, 2.0f + 0.6f * 100.0f, 3.0f + 0.8f * 100.0f};
    const std::array<float, 6> want_second = {1.0f, 2.0f, 3.0f, 1.0f, 2.0f, 3.0f + 100.0f};
    EXPECT_EQ(first, want_first);
    EXPECT_EQ(second, want_second);
    const std::array<uint32_t, 4> zeros = {0, 0, 0, 0};
    EXPECT_EQ(printed(), zeros);
}

TEST_F(ProbeReadoutTest, PrintsEachContactDistanceWithOneDecimal) {
    struct Case {
        const char* what;
        bool first_hit, second_hit;
        std::array<uint32_t, 4> values;
    };
    const Case cases[] = {
        {"both hit", true, true, {12, 3, 12, 3}},
        {"only the first", true, false, {12, 3, 0, 0}},
        {"only the second", false, true, {0, 0, 12, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        printf_ = &fake(sym::text_slot_printf).records_stack(4);
        // P and Q at one height: a wall ahead along +x whose contact points
        // lie 12.34 from P.
        if (c.first_hit) {
            hit_at(12.34f, 5.0f, 0.0f);
        } else {
            miss();
        }
        if (c.second_hit) {
            hit_at(12.34f, 5.0f, 0.0f);
        } else {
            miss();
        }
        readout({0.0f, 5.0f, 0.0f}, {20.0f, 5.0f, 0.0f});
        EXPECT_EQ(printed(), c.values);
    }
}

TEST_F(ProbeReadoutTest, DirectionsWithoutALengthAreNotProbedAndPrintZero) {
    // Q straight above P: the first probe goes up, the horizontal one has no
    // direction.
    hit_at(0.0f, 47.5f, 0.0f);
    readout({0.0f, 0.0f, 0.0f}, {0.0f, 10.0f, 0.0f});
    ASSERT_EQ(probe_->count(), 1u);
    const std::array<float, 6> up = {0.0f, 0.0f, 0.0f, 0.0f, 100.0f, 0.0f};
    EXPECT_EQ(probe_points(probe_->call(0)), up);
    const std::array<uint32_t, 4> above = {47, 5, 0, 0};
    EXPECT_EQ(printed(), above);

    // Q at P: neither direction exists.
    printf_ = &fake(sym::text_slot_printf).records_stack(4);
    readout({3.0f, 4.0f, 5.0f}, {3.0f, 4.0f, 5.0f});
    EXPECT_EQ(probe_->count(), 1u);
    const std::array<uint32_t, 4> zeros = {0, 0, 0, 0};
    EXPECT_EQ(printed(), zeros);
}

}  // namespace
