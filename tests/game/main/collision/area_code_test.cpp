// The area code from the area's main mesh and the location number, and the
// probe that counts only hits on that mesh.
#include "collision_fixture.h"

namespace collision_test {
namespace {

class AreaCodeTest : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        load_registered_functions();
        // The location routine is free to use the argument registers.
        location_ = &fake(sym::location_number_get).does([this](uint8_t*, MipsContext* c) {
            c->r2 = static_cast<int32_t>(location_value_);
            c->f12.fl = -99.0f;
            c->f14.fl = -99.0f;
            c->r6 = c->r7 = 0xDEAD;
        });
    }

    uint32_t area_code() { return call(sym::current_area_code); }

    uint32_t location_value_ = 0;
    testkit::Fake* location_ = nullptr;
};

TEST_F(AreaCodeTest, CodeSplitsTheLocationIntoTensAndUnitsWhileTheSceneIsBelow100) {
    const uint32_t c = add_carrier(0);
    put8(mesh(0), 0xFD);
    struct Case {
        uint32_t location, scene, code;
    };
    const Case cases[] = {
        {23, 23, 0x0304}, {9, 1, 0x010A},  {0, 0, 0x0101},       {99, 99, 0x0A0A},
        {23, 100, 0},     {23, 0xFFFF, 0}, {0x10017, 5, 0x030A},  // the tens from the low half, the units from the
                                                                  // whole word
    };
    for (const Case& k : cases) {
        location_value_ = k.location;
        put16(gs(0x04), static_cast<uint16_t>(k.scene));
        put32(sym::area_mesh_process, 0x12345678);
        EXPECT_EQ(area_code(), k.code) << k.location << " " << k.scene;
        EXPECT_EQ(get32(sym::area_mesh_process), c);
    }
}

TEST_F(AreaCodeTest, OnlyCarriersWithAHeaderMeshCountAndTheLastOneIsKept) {
    location_value_ = 12;
    put32(sym::area_mesh_process, 0x12345678);
    add_carrier(0);
    put8(mesh(0), 0xFE);
    const uint32_t not_carrier = add_carrier(1);
    put8(mesh(1), 0xFD);
    put32(not_carrier + 0x2C, 0);
    EXPECT_EQ(area_code(), 0u);
    EXPECT_EQ(get32(sym::area_mesh_process), 0u);
    EXPECT_EQ(location_->count(), 0u);

    add_carrier(2);
    put8(mesh(2), 0xFD);
    const uint32_t later = add_carrier(3);
    put8(mesh(3), 0xFD);
    EXPECT_EQ(area_code(), 0x0203u);
    EXPECT_EQ(get32(sym::area_mesh_process), later);
    EXPECT_EQ(location_->count(), 4u);  // asked twice for each header mesh
}

class AreaMeshProbeTest : public AreaCodeTest {
protected:
    void SetUp() override {
        AreaCodeTest::SetUp();
        probe_ = &fake(sym::collision_probe).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            filter_seen_ = get32(sym::collision_filter_ptr);
            put32(gs(0x38C), hit_carrier_);
            c->r2 = hit_carrier_ != 0 ? 1 : 0;
        });
    }

    uint32_t probe() {
        ctx()->f12.fl = 1.0f;
        ctx()->f14.fl = 2.0f;
        args({0, 0, game::f32_bits(3.0f), game::f32_bits(4.0f)});
        const uint32_t sp = static_cast<uint32_t>(ctx()->r29);
        putf(sp + 0x10, 5.0f);
        putf(sp + 0x14, 6.0f);
        run_at(sym::collision_probe_area_mesh);
        return v0();
    }

    testkit::Fake* probe_ = nullptr;
    uint32_t hit_carrier_ = 0, filter_seen_ = 0;
};

TEST_F(AreaMeshProbeTest, OnlyAHitOnTheMainMeshCounts) {
    const uint32_t area = add_carrier(0);
    put8(mesh(0), 0xFD);
    const uint32_t other = add_carrier(1);
    put32(sym::collision_filter_ptr, sym::collision_filter_excl3);

    hit_carrier_ = area;
    EXPECT_EQ(probe(), 1u);
    ASSERT_EQ(probe_->count(), 1u);
    const testkit::FakeCall& c = probe_->call();
    EXPECT_EQ(c.f12, 1.0f);
    EXPECT_EQ(c.f14, 2.0f);
    EXPECT_EQ(c.a[2], game::f32_bits(3.0f));
    EXPECT_EQ(c.a[3], game::f32_bits(4.0f));
    EXPECT_EQ(c.stack, (std::vector<uint32_t>{game::f32_bits(5.0f), game::f32_bits(6.0f)}));
    EXPECT_EQ(filter_seen_, sym::collision_filter_any);
    EXPECT_EQ(location_->count(), 2u);  // the area code is refreshed first

    // Another carrier hit first: 0, with the probe's result left as it is.
    hit_carrier_ = other;
    EXPECT_EQ(probe(), 0u);
    EXPECT_EQ(get32(gs(0x38C)), other);
}

TEST_F(AreaMeshProbeTest, NoAreaMeshAndNoHitAnswersZero) {
    add_carrier(0);
    hit_carrier_ = 0;
    EXPECT_EQ(probe(), 0u);
    EXPECT_EQ(get32(sym::area_mesh_process), 0u);
    EXPECT_EQ(probe_->count(), 1u);
}

}  // namespace
}  // namespace collision_test
