// The surface-kind filters and the probe entry points that put one in force.
#include <vector>

#include "collision_fixture.h"

namespace collision_test {
namespace {

class CollisionFiltersTest : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        load_registered_functions();
        for (uint32_t list : kLists) put8(list, 0xFF);
    }

    static constexpr uint32_t kLists[6] = {sym::collision_exclusion_list1, sym::collision_exclusion_list2,
                                           sym::collision_exclusion_list3, sym::collision_exclusion_list4,
                                           sym::collision_exclusion_list5, sym::collision_exclusion_list6};
    static constexpr uint32_t kFilters[6] = {sym::collision_filter_excl1, sym::collision_filter_excl2,
                                             sym::collision_filter_excl3, sym::collision_filter_excl4,
                                             sym::collision_filter_excl5, sym::collision_filter_excl6};
};

TEST_F(CollisionFiltersTest, ExclusionListsMatchTheSurfaceKindOnly) {
    put_bytes(sym::collision_exclusion_list1, {0x01, 0x05, 0x45, 0x3F, 0xFF, 0x07});
    struct Case {
        uint32_t attribute, answer;
    };
    const Case cases[] = {
        {0x01, 0}, {0x41, 0},  {0xC5, 0},  // the class bits are dropped
        {0x3F, 0}, {0x07, 1},              // bytes after the end are not read
        {0x02, 1}, {0x105, 0},             // only the low byte of a0
        {0x00, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(call(sym::collision_filter_excl1, {c.attribute}), c.answer) << c.attribute;

    // 0x45 can never be a surface kind.
    put_bytes(sym::collision_exclusion_list1, {0x45, 0xFF});
    EXPECT_EQ(call(sym::collision_filter_excl1, {0x45}), 1u);
    EXPECT_EQ(call(sym::collision_filter_excl1, {0x05}), 1u);
    // An empty list accepts everything, as does the open filter.
    put8(sym::collision_exclusion_list1, 0xFF);
    EXPECT_EQ(call(sym::collision_filter_excl1, {0x01}), 1u);
    EXPECT_EQ(call(sym::collision_filter_any, {0xFE}), 1u);
}

TEST_F(CollisionFiltersTest, EachFilterReadsItsOwnList) {
    for (int n = 0; n < 6; n++) {
        for (uint32_t list : kLists) put8(list, 0xFF);
        put_bytes(kLists[n], {0x07, 0xFF});
        for (int f = 0; f < 6; f++) {
            EXPECT_EQ(call(kFilters[f], {0x07}), f == n ? 0u : 1u) << "list " << n << " filter " << f;
        }
    }
}

TEST_F(CollisionFiltersTest, SegmentEntryPointsSetTheirFilterAndPassTheArgumentsOn) {
    struct Entry {
        uint32_t wrapper, filter;
    };
    const Entry entries[] = {
        {sym::collision_probe_any, sym::collision_filter_any},
        {sym::collision_probe_excl1, sym::collision_filter_excl1},
        {sym::collision_probe_excl2, sym::collision_filter_excl2},
        {sym::collision_probe_excl3, sym::collision_filter_excl3},
        {sym::collision_probe_excl4, sym::collision_filter_excl4},
        {sym::collision_probe_excl5, sym::collision_filter_excl5},
    };
    uint32_t filter_seen = 0;
    auto& probe = fake(sym::collision_probe).records_stack(2).does([&](uint8_t*, MipsContext* c) {
        filter_seen = get32(sym::collision_filter_ptr);
        c->r2 = 0x1234;
    });
    for (const Entry& e : entries) {
        ctx()->f12.fl = 1.5f;
        ctx()->f14.fl = -2.5f;
        args({0, 0, game::f32_bits(3.5f), game::f32_bits(4.5f)});
        const uint32_t sp = static_cast<uint32_t>(ctx()->r29);
        putf(sp + 0x10, 5.5f);
        putf(sp + 0x14, 6.5f);
        const size_t before = probe.count();
        run_at(e.wrapper);
        ASSERT_EQ(probe.count(), before + 1);
        const testkit::FakeCall& c = probe.call(before);
        EXPECT_EQ(filter_seen, e.filter);
        EXPECT_EQ(get32(sym::collision_filter_ptr), e.filter);  // kept afterwards
        EXPECT_EQ(c.f12, 1.5f);
        EXPECT_EQ(c.f14, -2.5f);
        EXPECT_EQ(c.a[2], game::f32_bits(3.5f));
        EXPECT_EQ(c.a[3], game::f32_bits(4.5f));
        EXPECT_EQ(c.stack, (std::vector<uint32_t>{game::f32_bits(5.5f), game::f32_bits(6.5f)}));
        EXPECT_EQ(v0(), 0x1234u);
    }
}

TEST_F(CollisionFiltersTest, OcclusionAndMovingMeshEntryPoints) {
    auto& occlusion = fake(sym::collision_probe_c).records_stack(3).returns(1);
    args({0x111, 0x11, 0x22, 0x33});
    const uint32_t sp = static_cast<uint32_t>(ctx()->r29);
    put32(sp + 0x10, 0x44);
    put32(sp + 0x14, 0x55);
    put32(sp + 0x18, 0x66);
    run_at(sym::collision_probe_c_excl6);
    ASSERT_EQ(occlusion.count(), 1u);
    EXPECT_EQ(occlusion.call().a[0], 0x11u);
    EXPECT_EQ(occlusion.call().a[1], 0x11u);
    EXPECT_EQ(occlusion.call().a[3], 0x33u);
    EXPECT_EQ(occlusion.call().stack, (std::vector<uint32_t>{0x44, 0x55, 0x66}));
    EXPECT_EQ(get32(sym::collision_filter_ptr), sym::collision_filter_excl6);
    EXPECT_EQ(v0(), 1u);

    auto& moving = fake(sym::collision_probe_b).returns(1);
    ctx()->f12.fl = 7.0f;
    ctx()->f14.fl = 8.0f;
    args({0, 0, game::f32_bits(9.0f)});
    run_at(sym::collision_probe_b_any);
    ASSERT_EQ(moving.count(), 1u);
    EXPECT_EQ(moving.call().f12, 7.0f);
    EXPECT_EQ(moving.call().f14, 8.0f);
    EXPECT_EQ(moving.call().a[2], game::f32_bits(9.0f));
    EXPECT_EQ(get32(sym::collision_filter_ptr), sym::collision_filter_any);
    EXPECT_EQ(v0(), 1u);
}

}  // namespace
}  // namespace collision_test
