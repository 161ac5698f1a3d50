// The display set-ups of the field object kinds: the objects each makes and
// their priorities, model entries, slot fields and work-area fields, and that
// an object the pools could not make is never written.
#include "object_pool_fixture.h"

#include <cmath>
#include <vector>

#include "boot/process/display_object.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using pool_fixture::kList;
using pool_fixture::kObjects;
using pool_fixture::kProcess;
using pool_fixture::kStale;
using pool_fixture::kStaleSlot;
using pool_fixture::kTypeFlags;
constexpr uint32_t kEntryAddress = 0x80640040;
constexpr uint32_t kFogMaterial = 0xC017AF90, kKindFog = sym::tinted_slot_display_list;
constexpr uint8_t kFog[4] = {10, 20, 30, 40};

class DisplaySetupTest : public pool_fixture::PoolTest {
protected:
    void SetUp() override {
        PoolTest::SetUp();
        load_registered_functions();
        create_ = &fake_pool();
        entry_ = &fake(sym::object_set_model_entry);
        resolve_ = &fake(sym::model_table_resolve_entry);
        address_ = &fake(sym::model_table_entry_address).returns(kEntryAddress);
        animate_ = &fake(sym::model_sequence_start_on).records_stack(2);
        fake(sym::random_below).does([this](uint8_t*, MipsContext* c) { c->r2 = random % c->r4; });
        fake(sym::func_8000C3B0_CFB0).does([this](uint8_t*, MipsContext* c) {
            const uint32_t slot = get32(static_cast<uint32_t>(c->r4) + 0x30);
            put32(slot + 0x24, get32(slot + 0x24) | 0x400);
            c->r2 = kKindFog;
        });
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = static_cast<float>(std::sin((c->r4 & 0x1FFF) * 2.0 * M_PI / 8192.0));
        });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = static_cast<float>(std::cos((c->r4 & 0x1FFF) * 2.0 * M_PI / 8192.0));
        });
        for (uint32_t i = 0; i < 16; i += 4) put32(sym::spawn_slot_object_descriptor + i, 0x11110000 + i);
        for (uint32_t i = 0; i < 4; i++) put8(sym::game_state + 0xF32 + i, kFog[i]);
        // Constants: every single float a distinct value by its address.
        for (uint32_t a = sym::field::field_setup_cluster_fog_scale_a; a <= sym::field::field_setup_d0_scale_z;
             a += 4) {
            putf(a, 1.0f + static_cast<float>(a & 0xFF) / 256.0f);
        }
        putd(sym::field::field_setup_drift_speed_x, 1.5);
        putd(sym::field::field_setup_drift_speed_z, 2.5);
        putd(sym::field::field_setup_animated_scale_divisor, 100.0);
        putd(sym::field::field_setup_animated_scale_base, 0.75);
        putf(sym::field::field_setup_cluster_fog_scale_a, 3.0f);
        putf(sym::field::field_setup_cluster_halo_scale, 4.0f);
        // Stale list entries past any count point at an object that must stay.
        fill_stale_list();
        // Work area: place, angles, spawn flags, parameter.
        putf(kProcess + 0x94, 11.0f);
        putf(kProcess + 0x98, -12.0f);
        putf(kProcess + 0x9C, 13.0f);
        put16(kProcess + 0xA0, 0x0111);
        put16(kProcess + 0xA2, 0x0222);
        put16(kProcess + 0xA4, 0x0333);
        put32(kProcess + 0x2C, 0x1);
        putf(kProcess + 0x40, 9.0f);
    }
    void expect_fog(uint32_t i) const {
        EXPECT_EQ(get32(slot(i) + 0x24) & 0x400, 0x400u) << i;
        EXPECT_EQ(env(i), std::vector<uint8_t>(kFog, kFog + 4)) << i;
    }
    void expect_uniform(uint32_t i, uint32_t at) const {
        for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(slot(i) + 0x18 + 4 * k), getf(at)) << i << " axis " << k;
    }
    void expect_placed(uint32_t i) const {
        EXPECT_EQ(getf(slot(i) + 0x04), 11.0f);
        EXPECT_EQ(getf(slot(i) + 0x08), -12.0f);
        EXPECT_EQ(getf(slot(i) + 0x0C), 13.0f);
    }
    std::vector<uint32_t> model_call(size_t n) const {
        const auto& c = entry_->call(entry_base + n);
        return {c.a[0], c.a[1], c.a[2], c.a[3]};
    }

    uint32_t random = 0;
    size_t entry_base = 0;
    testkit::Fake *create_, *entry_, *resolve_, *address_, *animate_;
};

TEST_F(DisplaySetupTest, FogClusterObjectsFollowTheSpawnFlags) {
    struct Case {
        uint8_t flags;
        uint32_t objects;
        uint8_t tinted_visible;
    };
    for (const Case& c : {Case{0x00, 3, 1}, Case{0x20, 4, 1}, Case{0x40, 3, 0}, Case{0x60, 4, 0}}) {
        SCOPED_TRACE(c.flags);
        made = 0;
        priorities.clear();
        entry_base = entry_->count();
        put8(kProcess + 0xAC, c.flags);
        random = 49;
        run(sym::field::field_setup_fog_cluster);
        ASSERT_EQ(made, c.objects);
        std::vector<uint32_t> expected = {0x80000900, 0x80000900, 0x80000600};
        if (c.objects == 4) expected.push_back(0x80000900);
        EXPECT_EQ(priorities, expected);
        ASSERT_EQ(entry_->count() - entry_base, c.objects);
        EXPECT_EQ(model_call(0), (std::vector<uint32_t>{kProcess, 0, 0xCF, 0}));
        EXPECT_EQ(model_call(1), (std::vector<uint32_t>{kProcess, 1, 0xCF, 1}));
        EXPECT_EQ(model_call(2), (std::vector<uint32_t>{kProcess, 2, 0xCF, 5}));
        if (c.objects == 4) {
            EXPECT_EQ(model_call(3), (std::vector<uint32_t>{kProcess, 3, 0xE2, 0}));
            expect_fog(3);
            EXPECT_EQ(get32(slot(3) + 0x24), kTypeFlags | 0x400);
            EXPECT_EQ(get32(slot(3) + 0x30), kFogMaterial);
            expect_uniform(3, sym::field::field_setup_cluster_halo_scale);
        }
        EXPECT_EQ(get8(kObjects + 0x40 * 2 + 0x22), c.tinted_visible);
        // Objects 0 and 1: material kind 19 with the draw's fog material.
        for (uint32_t i = 0; i < 2; i++) {
            EXPECT_EQ(get32(slot(i) + 0x24), 0x413u);
            EXPECT_EQ(get32(slot(i) + 0x30), kKindFog);
            expect_fog(i);
        }
        expect_uniform(0, sym::field::field_setup_cluster_fog_scale_a);
        expect_uniform(1, sym::field::field_setup_cluster_fog_scale_b);
        EXPECT_EQ(get32(slot(2) + 0x24), kTypeFlags | 0x100);
        EXPECT_EQ(get32(slot(2) + 0x30), 0xC017B5A8u);
        EXPECT_EQ(prim(2), (std::vector<uint8_t>{255, 96, 32, 128}));
        EXPECT_EQ(getf(slot(2) + 0x18), getf(sym::field::field_setup_cluster_tint_scale_xy));
        EXPECT_EQ(getf(slot(2) + 0x1C), getf(sym::field::field_setup_cluster_tint_scale_xy));
        EXPECT_EQ(getf(slot(2) + 0x20), getf(sym::field::field_setup_cluster_tint_scale_z));
        EXPECT_EQ(get16(kProcess + 0x3C), 69u);
        EXPECT_EQ(get16(kProcess + 0xA0), 0x1C7u);
        for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(get32(kProcess + 0x40 + 4 * k), 0u);
    }
}

TEST_F(DisplaySetupTest, ObjectsThePoolCouldNotMakeAreNeverWritten) {
    const auto stale_before = get_bytes(kStale, 0x40);
    const auto stale_slot_before = get_bytes(kStaleSlot, 0x50);
    room = 1;
    put8(kProcess + 0xAC, 0x60);
    run(sym::field::field_setup_fog_cluster);
    EXPECT_EQ(priorities.size(), 4u);
    ASSERT_EQ(entry_->count(), 1u);
    EXPECT_EQ(get_bytes(kStale, 0x40), stale_before);
    EXPECT_EQ(get_bytes(kStaleSlot, 0x50), stale_slot_before);
    EXPECT_EQ(get16(kProcess + 0xA0), 0x1C7u);  // work-area fields still set

    // No object at all: no model, no segment 9 entry, but the home is kept.
    made = 0;
    room = 0;
    entry_base = entry_->count();
    run(sym::field::field_setup_fog_pair_homed_d2);
    EXPECT_EQ(entry_->count() - entry_base, 0u);
    EXPECT_EQ(resolve_->count(), 0u);
    EXPECT_EQ(get32(kProcess + 0x74), kEntryAddress);
    EXPECT_EQ(get_bytes(kStale, 0x40), stale_before);
    EXPECT_EQ(get_bytes(kStaleSlot, 0x50), stale_slot_before);

    made = 0;
    run(sym::field::field_setup_animated_single);
    EXPECT_EQ(animate_->count(), 0u);
    EXPECT_EQ(get_bytes(kStaleSlot, 0x50), stale_slot_before);
}

TEST_F(DisplaySetupTest, FogPairDriftMovesAlongItsYaw) {
    random = 59;
    put16(kProcess + 0xA2, 0x800);  // a quarter turn
    run(sym::field::field_setup_fog_pair_drift);
    ASSERT_EQ(made, 2u);
    EXPECT_EQ(model_call(1), (std::vector<uint32_t>{kProcess, 1, 0xCF, 3}));
    expect_fog(0);
    expect_fog(1);
    expect_uniform(1, sym::field::field_setup_drift_scale_b);
    EXPECT_EQ(get16(kProcess + 0x3C), 69u);
    const float s = static_cast<float>(std::sin(M_PI / 2)), c = static_cast<float>(std::cos(M_PI / 2));
    EXPECT_EQ(getf(kProcess + 0x40), static_cast<float>(static_cast<double>(s) * 1.5));
    EXPECT_EQ(getf(kProcess + 0x44), 0.0f);
    EXPECT_EQ(getf(kProcess + 0x48), static_cast<float>(static_cast<double>(c) * 2.5));
}

TEST_F(DisplaySetupTest, HomedSetupsRecordTheirCollisionModel) {
    run(sym::field::field_setup_fog_pair_homed_d2);
    ASSERT_EQ(resolve_->count(), 1u);
    EXPECT_EQ(resolve_->call().a[1], slot(0) + 0x40);
    EXPECT_EQ(resolve_->call().a[2], 0xD2u);
    EXPECT_EQ(resolve_->call().a[3], 3u);
    EXPECT_EQ(address_->call().a[0], 0xD2u);
    EXPECT_EQ(address_->call().a[1], 2u);
    for (uint32_t i = 0; i < 2; i++) {
        expect_fog(i);
        EXPECT_EQ(get32(slot(i) + 0x30), kFogMaterial);
        expect_placed(i);
        EXPECT_EQ(get16(slot(i) + 0x12), 0x222u);
    }
    EXPECT_EQ(get32(kProcess + 0x2C), 0x801u);
    EXPECT_EQ(getf(kProcess + 0x7C), -12.0f);
    EXPECT_EQ(get16(kProcess + 0x86), 0x222u);
    EXPECT_EQ(get16(kProcess + 0x84), 0u);

    made = 0;
    random = 59;
    put16(sym::field::field_shared_countdown, 77);
    run(sym::field::field_setup_tinted_homed_d4);
    EXPECT_EQ(get16(sym::field::field_shared_countdown), 0u);
    EXPECT_EQ(get16(kProcess + 0x92), 89u);
    EXPECT_EQ(address_->call(1).a[0], 0xD4u);
    EXPECT_EQ(get32(slot(0) + 0x24), kTypeFlags | 0x300);
    EXPECT_EQ(get32(slot(0) + 0x30), sym::field::field_setup_tint_material);
    EXPECT_EQ(prim(0), (std::vector<uint8_t>{255, 255, 200, 0}));
    EXPECT_EQ(env(0), (std::vector<uint8_t>{255, 255, 255, 255}));
}

TEST_F(DisplaySetupTest, TintsByKindAndByParameter) {
    struct Case {
        uint8_t kind, flags;
        std::vector<uint8_t> prim;
    };
    for (const Case& c : {Case{0x11, 0x01, {255, 255, 0, 255}}, Case{0x11, 0x00, {0, 255, 0, 255}},
                          Case{0x12, 0x01, {128, 128, 255, 255}}}) {
        made = 0;
        put8(kProcess + 0x91, c.kind);
        put8(kProcess + 0xAC, c.flags);
        run(sym::field::field_setup_fog_pair_kind_tint);
        EXPECT_EQ(prim(1), c.prim) << int(c.kind) << " " << int(c.flags);
        expect_fog(0);
        EXPECT_EQ(get32(slot(1) + 0x30), 0xC0217B60u);
    }
    EXPECT_EQ(priorities,
              (std::vector<uint32_t>{0x80000900, 0x80000600, 0x80000900, 0x80000600, 0x80000900, 0x80000600}));
    for (uint32_t param : {0u, 1u, 0x10000u}) {
        made = 0;
        put32(kProcess + 0xA8, param);
        run(sym::field::field_setup_param_tint_single);
        const std::vector<uint8_t> want =
            param ? std::vector<uint8_t>{255, 0, 0, 192} : std::vector<uint8_t>{0, 255, 0, 192};
        EXPECT_EQ(prim(0), want);
        expect_placed(0);
        EXPECT_EQ(get16(slot(0) + 0x14), 0x333u);
    }
}

TEST_F(DisplaySetupTest, AnimatedSingleStartsItsAnimationAndPicksAScale) {
    random = 37;
    run(sym::field::field_setup_animated_single);
    ASSERT_EQ(animate_->count(), 1u);
    const auto& a = animate_->call();
    EXPECT_EQ(a.a[1], 1u);
    EXPECT_EQ(a.a[2], 3u);
    EXPECT_EQ(a.a[3], 0x40000000u);  // 2.0
    EXPECT_EQ(a.stack, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(priorities, (std::vector<uint32_t>{game::boot::draw_priority(0x300)}));
    EXPECT_EQ(get32(slot(0) + 0x24), 0x60300u);
    EXPECT_EQ(get32(slot(0) + 0x30), 0xC0217B00u);
    const float v = static_cast<float>(37.0 / 100.0 + 0.75);
    for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(slot(0) + 0x18 + 4 * k), v);
    expect_placed(0);
    EXPECT_EQ(prim(0), (std::vector<uint8_t>{255, 230, 0, 0}));
    EXPECT_EQ(get_bytes(slot(0) + 0x4C, 3), (std::vector<uint8_t>{255, 0, 0}));
}

TEST_F(DisplaySetupTest, SingleObjectMembers) {
    struct Case {
        uint32_t setup, priority, id, entry, flags, material;
        bool placed;
        std::vector<uint8_t> prim;
    };
    const Case cases[] = {
        {sym::field::field_setup_prim_single_cf,
         0x80000600,
         0xCF,
         7,
         kTypeFlags | 0x100,
         0xC017B5A8,
         false,
         {255, 0, 0, 255}},
        {sym::field::field_setup_prim_seg9_single,
         0x80000600,
         3,
         2,
         kTypeFlags | 0x100,
         0xC017B5A8,
         false,
         {255, 0, 0, 255}},
        {sym::field::field_setup_prim_seg9_placed,
         0x80000600,
         3,
         2,
         kTypeFlags | 0x100,
         0xC017B5A8,
         true,
         {255, 100, 0, 255}},
        {sym::field::field_setup_tinted_single_d0,
         0x80000600,
         0xD0,
         0,
         kTypeFlags | 0x300,
         0xC0217B00,
         true,
         {255, 255, 255, 200}},
        {sym::field::field_setup_fog_single_da, 0x80000900, 0xDA, 0, 0x413, kFogMaterial, false, {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        made = 0;
        priorities.clear();
        entry_base = entry_->count();
        put32(slot(0) + 0x04, 0);
        put32(slot(0) + 0x48, 0x000000FF);
        run(c.setup);
        EXPECT_EQ(priorities, std::vector<uint32_t>{c.priority});
        EXPECT_EQ(model_call(0), (std::vector<uint32_t>{kProcess, 0, c.id, c.entry}));
        EXPECT_EQ(get32(slot(0) + 0x24), c.flags);
        EXPECT_EQ(get32(slot(0) + 0x30), c.material);
        EXPECT_EQ(prim(0), c.prim);
        EXPECT_EQ(getf(slot(0) + 0x04), c.placed ? 11.0f : 0.0f);
    }
    EXPECT_EQ(resolve_->count(), 2u);
    EXPECT_EQ(resolve_->call(0).a[2], 1u);
    EXPECT_EQ(resolve_->call(1).a[2], 0xC8u);
    expect_fog(0);
    EXPECT_EQ(get_bytes(slot(0) + 0x4C, 3), (std::vector<uint8_t>{kFog[0], kFog[1], kFog[2]}));
}

}  // namespace
