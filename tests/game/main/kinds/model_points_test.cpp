// Part animation states by mask, and point positions from the parts' matrices.
#include <gtest/gtest.h>

#include <array>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kList = 0x80400000, kObjects = 0x80410000, kModels = 0x80420000, kProcess = 0x80430000;
constexpr uint32_t kMatrices = 0x80440000, kModelHeader = 0x80450000, kPointers = 0x80450100;
constexpr uint32_t kFile = 0x80460000, kOut = 0x80470000;
constexpr uint32_t kKind = 0x31;
constexpr uint32_t kRecord = sym::actor_slot_records + 224 * 3;

uint32_t object(uint32_t i) { return kObjects + 0x40 * i; }
uint32_t model(uint32_t i) { return kModels + 0x80 * i; }
uint32_t matrix(uint32_t i) { return kMatrices + 0x40 * i; }

class ModelPointsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (uint32_t i = 0; i < 32; i++) {
            put32(kList + 4 * i, object(i));
            put32(object(i) + 0x18, kProcess);
            put32(object(i) + 0x2C, model(i));
        }
        put32(kProcess + 0x5C, kRecord);
        // The conversion copies the test's float matrices as they are.
        fake(sym::mtxf_from_fixed).does([](uint8_t* rdram, MipsContext* c) {
            for (uint32_t i = 0; i < 64; i += 4)
                dirura::mem_w32(rdram, static_cast<uint32_t>(c->r5) + i,
                                dirura::mem_u32(rdram, static_cast<uint32_t>(c->r4) + i));
        });
        resource_ = &fake(sym::resource_pointer).does([](uint8_t*, MipsContext* c) {
            c->r2 = static_cast<int32_t>(kFile + (static_cast<uint32_t>(c->r5) & 0xFFFFFF));
        });
    }
    void set_parts(uint32_t routine, uint32_t parts, std::array<uint32_t, 3> s, uint32_t mask) {
        put16(kRecord + 0x0C, parts);
        game::GuestCall c(rdram(), ctx());
        c.a(0, kList).a(1, s[0]).a(2, s[1]).a(3, s[2]).stack(4, mask).call(routine);
    }
    bool part_has(uint32_t i, std::array<uint32_t, 3> s) {
        return get32(model(i) + 0x5C) == s[0] && get32(model(i) + 0x60) == s[1] && get32(model(i) + 0x64) == s[2];
    }
    void draw(uint32_t i, std::array<float, 16> m) {
        put32(object(i) + 0x1C, matrix(i));
        for (uint32_t k = 0; k < 16; k++) putf(matrix(i) + 4 * k, m[k]);
    }
    std::array<float, 3> point(uint32_t index) {
        EXPECT_EQ(call(sym::model_get_point_position, {kOut, kList, kRecord, 0xFFFF0000 | index}), kOut);
        return {getf(kOut), getf(kOut + 4), getf(kOut + 8)};
    }
    testkit::Fake* resource_;
};

TEST_F(ModelPointsTest, MaskSelectsPartsUpToTheModelsCount) {
    const std::array<uint32_t, 3> s = {0x01910005, 0x00070001, 0x3F800000};
    struct Case {
        uint32_t routine, parts, mask;
        uint32_t selected;  // bit i: part i gets the state
        bool record;
    };
    const Case cases[] = {
        {sym::model_set_parts_vec3, 25, 0x0, 0, false},
        {sym::model_set_parts_vec3, 25, 0x1, 0x3, true},
        {sym::model_set_parts_vec3, 25, 0x2, 0x4, false},
        {sym::model_set_parts_vec3, 1, 0xFFFFFFFF, 0x1, true},  // one part: only the root
        {sym::model_set_parts_vec3, 5, 0xFFFF, 0x1F, true},     // bits past the count are ignored
        {sym::model_set_parts_vec3, 25, 0xE00000, 0x1C00000, false},
        {sym::model_set_parts_vec3, 0x119, 0x1000, 0x2000, false},  // the count's low byte: 25
        {sym::model_set_parts_vec3_18, 25, 0, 0x7FFFF, true},
        {sym::model_set_parts_vec3_24, 25, 0, 0x1FFFFFF, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "parts " << c.parts << " mask " << c.mask);
        for (uint32_t i = 0; i < 32; i++)
            for (uint32_t w = 0; w < 12; w += 4) put32(model(i) + 0x5C + w, 0xEEEEEEEE);
        for (uint32_t w = 0; w < 12; w += 4) put32(kRecord + 0x1C + w, 0xEEEEEEEE);
        put8(kRecord + 0x76, 0);
        put16(kRecord + 0x0C, c.parts);
        const auto before = snapshot();
        set_parts(c.routine, c.parts, s, c.mask);
        std::vector<std::pair<uint32_t, uint32_t>> changed;
        for (uint32_t i = 0; i < 32; i++) {
            const bool want = (c.selected >> i) & 1;
            EXPECT_EQ(part_has(i, s), want) << "part " << i;
            if (want) changed.push_back({model(i) + 0x5C, model(i) + 0x68});
        }
        if (c.record) {
            EXPECT_EQ(get8(kRecord + 0x76), 1u);
            EXPECT_EQ(get32(kRecord + 0x1C), s[0]);
            EXPECT_EQ(get32(kRecord + 0x20), s[1]);
            EXPECT_EQ(get32(kRecord + 0x24), s[2]);
            changed.push_back({kRecord + 0x1C, kRecord + 0x28});
            changed.push_back({kRecord + 0x76, kRecord + 0x77});
        }
        expect_only_changed(before, changed);
    }
}

TEST_F(ModelPointsTest, PartsAndPointsFollowTheMatricesOfTheLastDraw) {
    putf(sym::point_position_default, -1.5f);
    putf(sym::point_position_default + 4, 2.5f);
    putf(sym::point_position_default + 8, -3.5f);
    const std::array<float, 3> fallback = {-1.5f, 2.5f, -3.5f};
    putf(model(0) + 0x04, 10.0f);
    putf(model(0) + 0x08, 20.0f);
    putf(model(0) + 0x0C, 30.0f);

    // The offset array: entry 7 of the kind's model, point 30 hangs from part 4.
    put32(sym::model_table + 4 * (kKind - 1), kModelHeader);
    put32(kModelHeader, kModelHeader + 0x40);
    put16(kModelHeader + 0x40, 0x2A);
    put32(kModelHeader + 4, kPointers);
    put32(kPointers + 4 * 7, 0x04001000);
    put16(kRecord + 0x0E, 0x4000 | kKind);
    put32(kRecord + 0x10, 7);
    put16(sym::part_parent_table + 2 * 30, 4);
    putf(kFile + 0x1000 + 29 * 12, 2.0f);
    putf(kFile + 0x1000 + 29 * 12 + 4, 3.0f);
    putf(kFile + 0x1000 + 29 * 12 + 8, 5.0f);

    // Nothing drawn: every index gives the default, even the root.
    for (uint32_t i : {0u, 3u, 30u}) EXPECT_EQ(point(i), fallback) << i;

    draw(0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 99, 98, 97, 1});
    EXPECT_EQ(point(0), (std::array<float, 3>{10.0f, 20.0f, 30.0f}));  // the root's own position
    EXPECT_EQ(point(3), fallback);                                     // part 3 not drawn
    EXPECT_EQ(point(30), fallback);                                    // its parent not drawn

    draw(3, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 8, 9, 1});
    EXPECT_EQ(point(3), (std::array<float, 3>{7.0f, 8.0f, 9.0f}));

    // A row vector times the parent's matrix: out = (x, y, z, 1) M.
    draw(4, {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 10, 0, 100, 200, 300, 1});
    EXPECT_EQ(point(30), (std::array<float, 3>{2 + 12 + 35 + 100.0f, 4 + 15 + 40 + 200.0f, 6 + 18 + 50 + 300.0f}));
    ASSERT_GE(resource_->count(), 1u);
    EXPECT_EQ(resource_->calls().back().a[0], 0x2Au);
    EXPECT_EQ(resource_->calls().back().a[1], 0x04001000u);
}

}  // namespace
