// The kind-actor model build: part descriptors and object list, the created
// parts' records, the control mode and side words, the body measures and the
// size bytes.
#include <gtest/gtest.h>

#include <cmath>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kProcess = 0x80300000, kFirstObject = 0x80300400;
constexpr uint32_t kObjects = 0x80410000, kModels = 0x80420000;
constexpr uint32_t kHeader = 0x80450000, kPointers = 0x80450100, kHeader40 = 0x80451000, kPointers40 = 0x80451100;
constexpr uint32_t kFile = 0x80460000, kWords = 0x80470000, kBody = 0x80480000, kExtra = 0x80480100;
constexpr uint32_t kRecord = sym::actor_slot_records + 224 * 2;
constexpr uint32_t kOffsets = 0x1000, kValues = 0x2000;  // inside the model's file
constexpr uint32_t kGs = sym::game_state;

uint32_t desc(uint32_t i) { return sym::part_build_descs + 64 * i; }
uint32_t object(uint32_t i) { return kObjects + 0x40 * i; }
uint32_t model(uint32_t i) { return kModels + 0x80 * i; }

class ModelBuildTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fake(sym::resource_pointer).does([](uint8_t*, MipsContext* c) {
            c->r2 = static_cast<int32_t>(kFile + (static_cast<uint32_t>(c->r5) & 0xFFFFFF));
        });
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        // Track t's pose: angles t, t + 1, t + 2 and scales t + 0.5, t + 0.25, t + 0.125.
        fake(sym::anim_fetch_part_key).does([](uint8_t* rdram, MipsContext* c) {
            const uint32_t t = static_cast<uint32_t>(c->r7);
            const uint32_t out = dirura::mem_u32(rdram, static_cast<uint32_t>(c->r29) + 16);
            for (uint32_t k = 0; k < 3; k++) dirura::mem_w16(rdram, out + 2 * k, static_cast<uint16_t>(t + k));
            dirura::mem_wf32(rdram, out + 8, t + 0.5f);
            dirura::mem_wf32(rdram, out + 12, t + 0.25f);
            dirura::mem_wf32(rdram, out + 16, t + 0.125f);
        });
        tree_ = &fake(sym::object_tree_create).returns(0);
        fake(sym::process_list_objects).does([](uint8_t* rdram, MipsContext*) {
            for (uint32_t i = 0; i < 32; i++) dirura::mem_w32(rdram, sym::process_object_list + 4 * i, object(i));
        });
        battle_ = &fake(sym::battle_flag_get).returns(0);

        for (uint32_t i = 0; i < 32; i++) {
            put32(object(i) + 0x2C, model(i));
            put32(kWords + 4 * i, i);  // part i's mesh is pointer-table entry i
            put32(kPointers + 4 * i, 0x06000000 + 0x100 * i);
            put32(kPointers40 + 4 * i, 0x0D000000 + 0x100 * i);
            put8(sym::part_aux_table + i, 0x10 + i);
            put16(sym::part_parent_table + 2 * i, i == 0 ? 0 : i - 1);
        }
        put32(kPointers + 4 * 7, kOffsets);
        put32(kPointers + 4 * 8, kValues);
        put_model(0x33, kHeader, kPointers, 0x30, 0x31);
        put_model(41, kHeader, kPointers, 0x30, 0x31);
        put_model(40, kHeader40, kPointers40, 0x40, 0x41);
        for (uint32_t i = 1; i <= 32; i++) {
            putf(kFile + kOffsets + (i - 1) * 12, 1.0f * i);
            putf(kFile + kOffsets + (i - 1) * 12 + 4, 2.0f * i);
            putf(kFile + kOffsets + (i - 1) * 12 + 8, 3.0f * i);
            putf(kFile + kValues + 4 * (i - 1), 0.5f * i);
        }
        putf(sym::kind_root_scale, 0.75f);
        putd(sym::kind_size_rounding, 0.5);
        put32(kProcess + 0x24, kFirstObject);
        put_bytes(kGs + 0xF32, {0x11, 0x22, 0x33, 0x44});

        put16(kRecord + 0x0C, 25);
        put16(kRecord + 0x0E, 0x4033);
        put32(kRecord + 0x04, kWords);
        put32(kRecord + 0x10, 7);
        put32(kRecord + 0x14, 8);
        put32(kRecord + 0x1C, 0x01910002);
        put32(kRecord + 0x20, 0x00030000);
        for (uint32_t k = 0x28; k < 0x34; k += 4) put32(kRecord + k, 0xEEEEEEEE);
    }
    void put_model(uint32_t id, uint32_t header, uint32_t pointers, uint16_t id0, uint16_t id1) {
        put32(sym::model_table + 4 * (id - 1), header);
        put32(header, header + 0x80);
        put16(header + 0x80, id0);
        put16(header + 0x82, id1);
        put32(header + 4, pointers);
    }
    uint32_t build(uint32_t extra = 0, uint32_t display = 0x2345) {
        return call(sym::func_80139894_1032064, {kProcess, kRecord, extra, 0xFFFF0000 | display});
    }
    testkit::Fake *tree_, *battle_;
};

TEST_F(ModelBuildTest, PartsAreDescribedPosedAndCreated) {
    put32(kWords + 4 * 5, 0xFFFFFFFF);  // part 5 has no mesh
    call(sym::part_build_flags_clear);
    call(sym::part_build_flag_set, {0x106});  // part 6, by the low byte
    put8(kRecord + 0x74, 0);
    ASSERT_EQ(build(), 0u);

    // The root.
    EXPECT_EQ(get32(kProcess + 0x5C), kRecord);
    EXPECT_EQ(get32(desc(0) + 0x14), 0x10008u);
    EXPECT_EQ(get32(desc(0) + 0x1C), sym::part_empty_mesh);
    EXPECT_EQ(get16(desc(0) + 0x18), 0u);
    EXPECT_EQ(get8(desc(0) + 0x3C), 0xFFu);
    for (uint32_t k = 0; k < 12; k += 4) {
        EXPECT_EQ(getf(desc(0) + k), 1.0f);
        EXPECT_EQ(getf(desc(0) + 0x30 + k), 1.0f);
    }
    EXPECT_EQ(get16(desc(0) + 0x0C), 0u);

    // Mesh parts: the mesh entry of their word, the offset as position, the
    // pose of track i - 1, the flag word by the part flags.
    struct Case {
        uint32_t part, flags, resource, mesh, second;
    };
    const Case cases[] = {
        {1, 0x40015, 0x30, 0x06000100, 0x31},
        {5, 0x50008, 0, sym::part_empty_mesh, 0},
        {6, 0x40013, 0x30, 0x06000600, 0x31},
        {24, 0x40015, 0x30, 0x06001800, 0x31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        const uint32_t d = desc(c.part);
        EXPECT_EQ(get32(d + 0x14), c.flags);
        EXPECT_EQ(get16(d + 0x18), c.resource);
        EXPECT_EQ(get32(d + 0x1C), c.mesh);
        EXPECT_EQ(get16(d + 0x20), c.second);
        EXPECT_EQ(getf(d + 0x00), 1.0f * c.part);
        EXPECT_EQ(getf(d + 0x04), 2.0f * c.part);
        EXPECT_EQ(getf(d + 0x08), 3.0f * c.part);
        EXPECT_EQ(get16(d + 0x0C), c.part - 1);
        EXPECT_EQ(get16(d + 0x10), c.part + 1);
        EXPECT_EQ(getf(d + 0x30), c.part - 0.5f);
        EXPECT_EQ(getf(d + 0x38), c.part - 0.875f);
        EXPECT_EQ(get8(d + 0x3C), c.part - 1);
        EXPECT_EQ(get8(d + 0x3D), 0x10 + c.part - 1);
        EXPECT_EQ(get32(d + 0x24), 0x01910002u);
        EXPECT_EQ(getf(d + 0x2C), 1.0f);

        const uint32_t od = sym::part_object_descs + 16 * c.part;
        EXPECT_EQ(get32(od + 0x04), 0x80000900u);
        EXPECT_EQ(get16(od + 0x08), 0x2345u);
        EXPECT_EQ(get16(od + 0x0A), 6u);
        EXPECT_EQ(get32(od + 0x0C), d);
        EXPECT_EQ(get16(sym::part_object_list + 8 * c.part), c.part - 1);
        EXPECT_EQ(get32(sym::part_object_list + 8 * c.part + 4), od);

        // The created part: its value from the per-part array, the colour
        // bytes for a part with a mesh only.
        EXPECT_EQ(getf(model(c.part) + 0x70), 0.5f * (c.part + 1));
        const bool mesh = c.part != 5;
        EXPECT_EQ(get32(model(c.part) + 0x48), mesh ? 0xFFFFFFFFu : 0u);
        EXPECT_EQ(get32(model(c.part) + 0x4C), mesh ? 0x11223344u : 0u);
    }
    EXPECT_EQ(get16(sym::part_object_list), 25u);  // the list's count
    EXPECT_EQ(get32(sym::part_object_descs + 16 * 25 + 0x0C), 0u);
    ASSERT_EQ(tree_->count(), 1u);
    EXPECT_EQ(tree_->call().a[0], kProcess);
    EXPECT_EQ(tree_->call().a[1], sym::part_object_list);

    // The record and the side words.
    EXPECT_EQ(get32(kRecord + 0x00), kProcess);
    for (uint32_t k = 0x28; k < 0x34; k += 4) EXPECT_EQ(get32(kRecord + k), 0u);
    EXPECT_EQ(getf(kRecord + 0x34), 2.0f);
    EXPECT_EQ(get32(kGs + 0xDC), kProcess);
    EXPECT_EQ(get32(kGs + 0x444), kRecord);
    EXPECT_EQ(get32(kGs + 0xE0), kFirstObject);
    EXPECT_EQ(get32(kGs + 0xEC), 0u);
    EXPECT_EQ(get32(model(1) + 0x30), 0x40000000u);
    EXPECT_EQ(getf(model(0) + 0x18), 0.75f);
    EXPECT_EQ(getf(model(0) + 0x20), 0.75f);
}

TEST_F(ModelBuildTest, SplitKindsTakePartSixFromModelForty) {
    put16(kRecord + 0x0E, 41);
    ASSERT_EQ(build(), 0u);
    EXPECT_EQ(get32(desc(6) + 0x1C), 0x0D000600u);
    EXPECT_EQ(get16(desc(6) + 0x18), 0x31u);  // the kind's second id
    EXPECT_EQ(get32(desc(9) + 0x1C), 0x06000900u);
    EXPECT_EQ(get16(desc(9) + 0x18), 0x30u);
}

TEST_F(ModelBuildTest, ExtraStateTakesPartsNineteenAndUp) {
    put32(kExtra, 0x01920004);
    putf(kExtra + 8, 3.0f);
    putf(kRecord + 0x24, 2.0f);
    ASSERT_EQ(build(kExtra), 0u);
    EXPECT_EQ(getf(kRecord + 0x24), 1.0f);
    EXPECT_EQ(getf(kExtra + 8), 1.0f);
    for (uint32_t i : {0u, 18u}) EXPECT_EQ(get32(desc(i) + 0x24), 0x01910002u) << i;
    for (uint32_t i : {19u, 24u}) EXPECT_EQ(get32(desc(i) + 0x24), 0x01920004u) << i;
    ASSERT_EQ(build(0), 0u);
    EXPECT_EQ(get32(desc(24) + 0x24), 0x01910002u);
}

TEST_F(ModelBuildTest, ControlModeAndRoles) {
    struct Case {
        uint32_t mode, battle, control;
    };
    const Case cases[] = {{2, 1, 0x3000}, {5, 0, 0x1000}, {15, 0, 0x1000}, {3, 1, 0x1000}, {3, 0, 0}, {3, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " battle " << c.battle);
        put16(kGs + 0x2C, c.mode);
        battle_->returns(c.battle);
        ASSERT_EQ(build(), 0u);
        EXPECT_EQ(get16(kRecord + 0x18), c.control);
    }
    for (uint32_t role : {3u, 7u}) {
        SCOPED_TRACE(role);
        for (uint32_t w : {0xDCu, 0xE0u, 0xECu, 0xF0u, 0x444u, 0x448u}) put32(kGs + w, 0);
        put8(kRecord + 0x74, role);
        ASSERT_EQ(build(), 0u);
        const bool b = role == 3;
        EXPECT_EQ(get32(kGs + 0xEC), b ? kProcess : 0u);
        EXPECT_EQ(get32(kGs + 0x448), b ? kRecord : 0u);
        EXPECT_EQ(get32(kGs + 0xF0), b ? kFirstObject : 0u);
        EXPECT_EQ(get32(kGs + 0xDC), 0u);
    }
}

TEST_F(ModelBuildTest, WithoutValuesEveryPartGetsZero) {
    put32(kRecord + 0x14, 0xFFFF);
    for (uint32_t i = 0; i < 25; i++) putf(model(i) + 0x70, 9.0f);
    ASSERT_EQ(build(), 0u);
    for (uint32_t i = 0; i < 25; i++) EXPECT_EQ(getf(model(i) + 0x70), 0.0f) << i;
}

TEST_F(ModelBuildTest, FailedObjectTreeReturnsOneAfterTheDescriptors) {
    tree_->returns(1);
    auto& list = fake(sym::process_list_objects);
    EXPECT_EQ(build(), 1u);
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(get32(kRecord), kProcess);
    EXPECT_EQ(get32(desc(3) + 0x1C), 0x06000300u);
    EXPECT_EQ(get8(kProcess + 0x4C), 0u);  // no size bytes
}

TEST_F(ModelBuildTest, BodyMeasuresAndSizeBytes) {
    // Offsets chosen so that lengths and sums are exact.
    const auto off = [&](uint32_t k, float x, float y, float z) {
        putf(kFile + kOffsets + (k - 1) * 12, x);
        putf(kFile + kOffsets + (k - 1) * 12 + 4, y);
        putf(kFile + kOffsets + (k - 1) * 12 + 8, z);
    };
    for (uint32_t k = 1; k <= 32; k++) off(k, 0, 0, 0);
    off(1, 0, 150, 0);
    off(2, 40, 0, 0);
    off(3, 90, 0, 0);
    off(6, 25, 0, 0);
    off(12, 3, 4, 0);
    off(11, 0, 0, 6);
    off(29, 0, 8, 6);
    off(9, 1, 0, 0);
    off(8, 0, 2, 0);
    off(28, 0, 0, 4);
    off(32, 0, -700, 0);
    off(23, 30, 40, 0);
    off(22, 5, 12, 0);
    off(24, 0, 0, 7);
    off(10, 0, 2570, 0);
    off(26, 0, -3000, 0);
    off(27, 0, -10, 0);
    ASSERT_EQ(build(), 0u);
    EXPECT_EQ(getf(kRecord + 0x54), 75.0f / 100.0f);
    EXPECT_EQ(getf(kRecord + 0x58), 21.0f / 100.0f);
    EXPECT_EQ(getf(kRecord + 0x5C), 7.0f / 100.0f);
    EXPECT_EQ(getf(kRecord + 0x60), 150.0f / 100.0f);
    EXPECT_EQ(getf(kRecord + 0x50), 700.0f / 100.0f + 75.0f / 100.0f + 150.0f / 100.0f);
    EXPECT_EQ(getf(kRecord + 0x64), 70.0f / 100.0f);
    EXPECT_EQ(getf(kRecord + 0x68), 2570.0f / 100.0f);
    EXPECT_EQ(getf(kRecord + 0x6C), 3000.0f / 100.0f);
    EXPECT_EQ(getf(kRecord + 0x70), 10.0f / 100.0f);
    EXPECT_EQ(get8(kProcess + 0x4C), 26u);  // 25.7 + 0.5
    EXPECT_EQ(get8(kProcess + 0x4D), 9u);   // 9.25 + 0.5
    EXPECT_EQ(get8(kProcess + 0x4E), 30u);  // the depth, greater than the width

    // Depth no greater than the width: C repeats A; a width of 300 keeps its
    // low 8 bits; a negative height gives 0xFF.
    off(26, 0, 100, 0);
    off(10, 0, 30000, 0);
    off(32, 0, 2000, 0);
    ASSERT_EQ(build(), 0u);
    EXPECT_EQ(get8(kProcess + 0x4C), 300u & 0xFF);
    EXPECT_EQ(get8(kProcess + 0x4D), 0xFFu);
    EXPECT_EQ(get8(kProcess + 0x4E), 300u & 0xFF);
}

TEST_F(ModelBuildTest, FlagRoutinesAndStandardBuild) {
    call(sym::part_build_flags_set_all);
    for (uint32_t i = 0; i < 32; i++) EXPECT_EQ(get8(sym::part_build_flags + i), 1u);
    call(sym::part_build_flag_clear, {0x213});
    EXPECT_EQ(get8(sym::part_build_flags + 0x13), 0u);
    call(sym::part_build_flags_clear);
    for (uint32_t i = 0; i < 32; i++) EXPECT_EQ(get8(sym::part_build_flags + i), 0u);

    EXPECT_EQ(call(sym::kind_model_build_std, {kProcess, kRecord, 0}), 0u);
    EXPECT_EQ(get16(sym::part_object_descs + 8), 0x1000u);
}

}  // namespace
