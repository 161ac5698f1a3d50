// Bursts: the spawn's work area and mode push, refused kinds and an empty
// pool, the set-up's slot, a set-up that waits for a free display object, and
// the animation frames shown over the burst's duration until it ends.
#include <gtest/gtest.h>

#include <vector>

#include "effect_fixture.h"

namespace {

using namespace effect_test;
using game::f32_bits;

struct Burst {
    uint32_t kind = 0;
    float x = 6.0f, y = 9.0f, z = 45.0f;
    uint32_t rot_x = 0, yaw = 194, rot_z = 328;
    float scale_x = 1.5f, scale_y = 1.5f;
    uint8_t c1[3] = {255, 255, 112}, c2[3] = {216, 32, 0};
    uint32_t duration = 20;
};

class BurstTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        push_ = &fake(lib::camera_path_push);
        for (uint32_t i = 0; i < 20; i++) put32(ss::fx_burst_frame_table + 4 * i, 500 + i);
        put32(ss::fx_burst_priority_table, 0x80000100);
        put32(ss::fx_burst_priority_table + 4, 0x80000200);
    }
    uint32_t spawn(const Burst& b) {
        return call(ss::fx_burst_spawn,
                    {b.kind, f32_bits(b.x), f32_bits(b.y), f32_bits(b.z), b.rot_x, b.yaw, b.rot_z, f32_bits(b.scale_x),
                     f32_bits(b.scale_y), b.c1[0], b.c1[1], b.c1[2], b.c2[0], b.c2[1], b.c2[2], b.duration});
    }
    // A spawned burst, set up and ready for its frames.
    uint32_t ready(const Burst& b) {
        EXPECT_EQ(spawn(b), 1u);
        const uint32_t p = child(children - 1);
        put32(p + kHandler, ss::fx_burst_setup);
        frame(p);
        EXPECT_EQ(handler(p), ss::fx_burst_update);
        return p;
    }
    testkit::Fake* push_ = nullptr;
};

TEST_F(BurstTest, SpawnFillsTheWorkAreaUnderTheChannel3OwnerAndPushesMode2) {
    Burst b;
    b.kind = 1;
    b.rot_x = 90;
    b.duration = 0x1234;
    b.scale_y = 0.25f;
    ASSERT_EQ(spawn(b), 1u);
    ASSERT_EQ(child_->count(), 1u);
    EXPECT_EQ(child_->call().a[0], kOwner);
    EXPECT_EQ(child_->call().a[1], ss::fx_burst_process_descriptor);
    const uint32_t p = child(0);
    EXPECT_EQ(getf(p + 0x90), 6.0f);
    EXPECT_EQ(getf(p + 0x94), 9.0f);
    EXPECT_EQ(getf(p + 0x98), 45.0f);
    EXPECT_EQ(get16(p + 0x9E), 90u);
    EXPECT_EQ(get16(p + 0xAC), 194u);
    EXPECT_EQ(get16(p + 0x9C), 328u);
    EXPECT_EQ(get_bytes(p + 0xA0, 8), (std::vector<uint8_t>{255, 255, 112, 24, 216, 32, 0, 4}));
    EXPECT_EQ(get16(p + 0xA8), 0x1234u);
    EXPECT_EQ(get16(p + 0xB0), 0u);
    EXPECT_EQ(get16(p + 0xB2), 1u);
    ASSERT_EQ(push_->count(), 1u);
    EXPECT_EQ(push_->call().a[0], 2u);
    EXPECT_EQ(push_->call().a[1], 0u);
}

TEST_F(BurstTest, ScaleFactorsKeepTheLowByteOfTheirSixteenths) {
    const struct {
        float factor;
        uint8_t byte;
    } cases[] = {{1.5f, 24}, {15.99f, 255}, {16.0f, 0},    {17.0f, 16},
                 {0.03f, 0}, {-0.05f, 0},   {-1.0f, 0xFF}, {-3.0f, 0xFF}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        Burst b;
        b.scale_x = c.factor;
        ASSERT_EQ(spawn(b), 1u);
        EXPECT_EQ(get8(child(0) + 0xA3), c.byte) << c.factor;
    }
}

TEST_F(BurstTest, AnEmptyPoolOrAKindWithoutPriorityCreatesNothing) {
    for (uint32_t kind : {0u, 2u, 7u, 0xFFFFu}) {
        TearDown();
        SetUp();
        pool_empty = kind == 0;
        Burst b;
        b.kind = kind;
        const auto before = snapshot();
        EXPECT_EQ(spawn(b), 0u) << kind;
        EXPECT_EQ(push_->count(), 0u);
        expect_only_changed(before, {});
        if (kind != 0) {
            EXPECT_EQ(child_->count(), 0u) << "kind " << kind << " must not take a process";
        }
    }
}

TEST_F(BurstTest, SetupFillsTheSlotAndTakesThePriorityOfItsKind) {
    Burst b;
    b.kind = 1;
    b.rot_x = 90;
    const uint32_t p = ready(b);
    EXPECT_EQ(get32(ss::fx_burst_object_descriptor + 4), 0x80000200u);
    ASSERT_EQ(object_->count(), 1u);
    EXPECT_EQ(object_->call().a[1], ss::fx_burst_object_descriptor);
    ASSERT_EQ(model_->count(), 1u);
    EXPECT_EQ(model_->call().a[0], p);
    EXPECT_EQ(model_->call().a[1], 0u);
    EXPECT_EQ(model_->call().a[2], 167u);
    EXPECT_EQ(model_->call().a[3], 0u);
    const uint32_t s = slot_of(p);
    ASSERT_EQ(texture_->count(), 1u);
    EXPECT_EQ(texture_->call().a[1], s + 0x40);
    EXPECT_EQ(textures()[0], (std::pair<uint32_t, uint32_t>{733, 0}));
    EXPECT_EQ(getf(s + 0x04), 6.0f);
    EXPECT_EQ(getf(s + 0x08), 9.0f);
    EXPECT_EQ(getf(s + 0x0C), 45.0f);
    EXPECT_EQ(get16(s + 0x10), 2048u);  // 90 degrees
    EXPECT_EQ(get16(s + 0x12), 4414u);  // 194 degrees
    EXPECT_EQ(get16(s + 0x14), 7463u);  // 328 degrees
    EXPECT_EQ(get_bytes(s + 0x48, 8), (std::vector<uint8_t>{255, 255, 112, 255, 216, 32, 0, 255}));
    EXPECT_EQ(get32(s + 0x24), 0x300u | kSlotFlagsPreset);
    EXPECT_EQ(getf(s + 0x18), 2.25f);
    EXPECT_EQ(getf(s + 0x1C), 2.25f);
    EXPECT_EQ(getf(s + 0x20), 1.0f);
    EXPECT_EQ(get32(s + 0x30), ss::fx_variant_material_list | 0x40000000u);

    // The next burst of kind 0 takes the first priority.
    b.kind = 0;
    ready(b);
    EXPECT_EQ(get32(ss::fx_burst_object_descriptor + 4), 0x80000100u);
}

TEST_F(BurstTest, SetupWithoutAFreeDisplayObjectWritesNothingAndTriesAgain) {
    ASSERT_EQ(spawn(Burst{}), 1u);
    const uint32_t p = child(0);
    put32(p + kHandler, ss::fx_burst_setup);
    objects_free = false;
    put32(kList, 0);
    const auto before = snapshot();
    frame(p);
    frame(p);
    expect_only_changed(before, {{ss::fx_burst_object_descriptor, ss::fx_burst_object_descriptor + 8}});
    EXPECT_EQ(handler(p), ss::fx_burst_setup);
    EXPECT_EQ(list_->count(), 0u);
    EXPECT_EQ(model_->count(), 0u);
    EXPECT_EQ(texture_->count(), 0u);
    objects_free = true;
    frame(p);
    EXPECT_EQ(handler(p), ss::fx_burst_update);
    EXPECT_EQ(getf(slot_of(p) + 0x18), 2.25f);
}

TEST_F(BurstTest, FramesStepThroughTheTableOverTheDurationAndTheBurstEndsOnItsLastRun) {
    auto frames = [](std::initializer_list<uint32_t> runs) {
        std::vector<uint32_t> out;
        uint32_t i = 0;
        for (uint32_t n : runs) {
            for (uint32_t k = 0; k < n; k++) out.push_back(500 + i);
            i++;
        }
        return out;
    };
    std::vector<uint32_t> all20, all40;
    for (uint32_t i = 0; i < 20; i++) {
        all20.push_back(500 + i);
        all40.insert(all40.end(), {500 + i, 500 + i});
    }
    const struct {
        uint32_t duration;
        std::vector<uint32_t> shown;
    } cases[] = {
        {1, {500}},
        {20, all20},
        {40, all40},
        {3, {500, 506, 513}},
        {0, {519}},  // no time to step through: the last frame, once
        {25, frames({2, 1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1})},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        Burst b;
        b.duration = c.duration;
        const uint32_t p = ready(b);
        texture_ = &fake(sym::model_table_resolve_entry);
        std::vector<uint32_t> shown;
        for (uint32_t run = 0; run < 100 && !gone(p); run++) {
            frame(p);
            shown.push_back(textures().back().second);
            EXPECT_EQ(texture_->calls().back().a[1], slot_of(p) + 0x40);
            EXPECT_EQ(textures().back().first, 733u);
        }
        EXPECT_EQ(shown, c.shown) << "duration " << c.duration;
        EXPECT_EQ(destroyed.size(), 1u);
    }
}

}  // namespace
