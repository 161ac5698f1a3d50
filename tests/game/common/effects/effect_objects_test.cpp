// The effects' display objects: building by kind, the failure path, removal
// and the random placement.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using game::bits_f32;
using game::f32_bits;

class EffectObjectsTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kOwner = 0x80230000, kEffect = 0x80232000, kCount = 0x80233000;
    static constexpr uint32_t kFirstObject = 0x80240000, kObjectStride = 0x100, kSlotAt = 0x80;
    static constexpr uint32_t kModel = 0x80250000, kHeader = 0x80250100, kEntries = 0x80250200;
    static constexpr uint32_t kModelId = 3;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kEffect + 0x0C, kOwner);
        for (uint32_t i = 0; i < 3; i++) {
            putf(kEffect + 0x6C + 4 * i, 1.5f + static_cast<float>(i));       // position
            putf(kEffect + 0x60 + 4 * i, 0.25f * static_cast<float>(i + 1));  // scale
        }
        for (uint32_t i = 0; i < 8; i++) put8(kEffect + 0x78 + i, static_cast<uint8_t>(0x10 + i));
        put8(kEffect + 0x94, 1);
        for (uint32_t i = 0; i < 16; i += 4) put32(sym::common::effect_object_descriptor_template + i, 0xA0A0A000 + i);
        put32(sym::model_table - 4 + 4 * kModelId, kModel);
        put32(kModel, kHeader);
        put32(kModel + 4, kEntries);
        put16(kHeader, 0x11);
        put16(kHeader + 2, 0x22);
        for (uint32_t i = 0; i < 4; i++) put32(kEntries + 4 * i, 0xE0000000 + i);

        // Objects are made in order; the fail_at_-th creation (0-based) fails.
        fake(sym::object_create_counted).does([this](uint8_t*, MipsContext* c) {
            const uint32_t count_byte = static_cast<uint32_t>(c->r6);
            if (created_ == fail_at_) {
                c->r2 = 1;
                return;
            }
            descs_.push_back(static_cast<uint32_t>(c->r5));
            const uint32_t o = object(created_++);
            put32(o + 0x30, o + kSlotAt);
            put8(count_byte, static_cast<uint8_t>(get8(count_byte) + 1));
            if (created_ == 1) put32(kEffect + 0x24, o);
            c->r2 = 0;
        });
        fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            for (uint32_t i = 0; i < created_; i++) put32(sym::process_object_list + 4 * i, object(i));
            c->r2 = created_;
        });
        destroy_ = &fake(sym::object_destroy);
        goto_ = &fake(sym::process_goto);
        fake(sym::process_destroy);
        anim_ = &fake(sym::model_sequence_start_on).records_stack(2);
        resolve_ = &fake(sym::model_table_resolve_entry).does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r5), 0x5EED0000 | static_cast<uint32_t>(c->r7));
        });
    }

    static uint32_t object(uint32_t i) { return kFirstObject + kObjectStride * i; }
    static uint32_t slot(uint32_t i) { return object(i) + kSlotAt; }

    uint32_t create(uint8_t kind, uint8_t count, uint8_t flags = 0) {
        put8(kEffect + 0x97, kind);
        put8(kEffect + 0x94, count);
        put8(kEffect + 0x96, flags);
        put8(kCount, 0);
        return call(sym::common::effect_create_objects, {kEffect, kCount});
    }

    uint32_t created_ = 0;
    uint32_t fail_at_ = 0xFFFFFFFF;
    std::vector<uint32_t> descs_;
    testkit::Fake* destroy_ = nullptr;
    testkit::Fake* goto_ = nullptr;
    testkit::Fake* anim_ = nullptr;
    testkit::Fake* resolve_ = nullptr;
};

TEST_F(EffectObjectsTest, DrawFlagsChooseRenderWordDrawWordAndPass) {
    // Kind 0: model id 3, entry index 2.
    put16(sym::common::effect_kind_models_basic, kModelId);
    put16(sym::common::effect_kind_models_basic + 2, 2);
    struct Case {
        uint8_t flags;
        uint32_t render, draw;
        uint16_t pass;
    };
    const Case cases[] = {
        {0, 0x30F, 0xC01E0DA0, 0x1000}, {3, 0x8030F, 0xC01E0DA0, 0x1000}, {1, 0x6030F, 0xC01E0DA0, 0x1000},
        {4, 0x30F, 0xC01E0E00, 0x1000}, {8, 0x30F, 0xC01E0DA0, 0x40},     {0xF, 0x8030F, 0xC01E0E00, 0x40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flags));
        created_ = 0;
        descs_.clear();
        ASSERT_EQ(create(0, 2, c.flags), 0u);
        EXPECT_EQ(get8(kCount), 2);
        ASSERT_EQ(descs_.size(), 2u);
        for (uint32_t i = 0; i < 2; i++) {
            const uint32_t params = sym::common::effect_object_params + 64 * i;
            const uint32_t desc = sym::common::effect_object_descriptors + 16 * i;
            EXPECT_EQ(descs_[i], desc);
            EXPECT_EQ(get32(desc), 0xA0A0A000);
            EXPECT_EQ(get32(desc + 4), 0xA0A0A004);
            EXPECT_EQ(get16(desc + 8), c.pass);
            EXPECT_EQ(get16(desc + 10), 0xA008);
            EXPECT_EQ(get32(desc + 12), params);
            EXPECT_EQ(getf(params), 1.5f);
            EXPECT_EQ(getf(params + 8), 3.5f);
            EXPECT_EQ(get32(params + 0x14), c.render);
            EXPECT_EQ(get16(params + 0x18), 0x11);
            EXPECT_EQ(get32(params + 0x1C), 0xE0000002);
            EXPECT_EQ(get16(params + 0x20), 0x22);
            EXPECT_EQ(getf(params + 0x30), 0.25f);
            EXPECT_EQ(getf(params + 0x38), 0.75f);
            // The objects start in the effect's start colours.
            EXPECT_EQ(get32(slot(i) + 0x30), c.draw);
            for (uint32_t k = 0; k < 8; k++) EXPECT_EQ(get8(slot(i) + 0x48 + k), 0x10 + k);
        }
    }
    EXPECT_EQ(goto_->count(), 0u);
}

TEST_F(EffectObjectsTest, MoreThanThirtyTwoObjectsAreCutToThirtyTwo) {
    put16(sym::common::effect_kind_models_basic, kModelId);
    ASSERT_EQ(create(0, 40), 0u);
    EXPECT_EQ(created_, 32u);
    EXPECT_EQ(get8(kEffect + 0x94), 32);
    EXPECT_EQ(get8(kCount), 32);
    EXPECT_EQ(get32(slot(31) + 0x30), 0xC01E0DA0);
}

TEST_F(EffectObjectsTest, FailureDestroysTheObjectsMadeAndEndsTheEffect) {
    put16(sym::common::effect_kind_models_basic, kModelId);
    fail_at_ = 2;
    EXPECT_EQ(create(0, 5), 1u);
    const auto& destroyed = destroy_->calls();
    ASSERT_EQ(destroyed.size(), 2u);
    EXPECT_EQ(destroyed[0].a[0], object(0));
    EXPECT_EQ(destroyed[1].a[0], object(1));
    EXPECT_EQ(get8(kCount), 2);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kEffect);
    EXPECT_EQ(goto_->call().a[1], sym::common::effect_end);
    // The colours were never written: the build stopped.
    EXPECT_EQ(get32(slot(0) + 0x30), 0u);

    // The end state still counts the effect as ended for its owner.
    put16(kOwner + 0x4C, 4);
    call(sym::common::effect_end, {kEffect});
    EXPECT_EQ(get16(kOwner + 0x4C), 5);

    // A failure on the first object destroys nothing.
    created_ = 0;
    fail_at_ = 0;
    EXPECT_EQ(create(0, 3), 1u);
    EXPECT_EQ(destroy_->count(), 2u);
}

TEST_F(EffectObjectsTest, AnimatedKindsStartTheirAnimations) {
    put16(sym::common::effect_kind_models_basic + 4 * 5, kModelId);
    put32(sym::common::effect_model_words + 8, 0xC0DE0002);
    const uint32_t row16 = sym::common::effect_kind_models_animated + 6 * 3;
    const uint32_t row17 = sym::common::effect_kind_models_animated + 6 * 4;
    for (uint32_t row : {row16, row17}) {
        put16(row, kModelId);
        put16(row + 2, 7);
        put16(row + 4, 2);
    }
    struct Case {
        uint8_t kind;
        uint16_t duration;
        uint32_t id, entry;
        float speed;
        uint32_t mode;
    };
    const Case cases[] = {
        {5, 48, 0x371, 0, 1.0f, 1},
        {16, 48, kModelId, 7, 1.0f, 1},
        {17, 48, kModelId, 7, 2.0f, 2},
        {17, 36, kModelId, 7, 1.5f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        created_ = 0;
        const size_t before = anim_->count();
        put16(kEffect + 0x90, c.duration);
        ASSERT_EQ(create(c.kind, 3), 0u);
        ASSERT_EQ(anim_->count(), before + 3);
        for (uint32_t i = 0; i < 3; i++) {
            const testkit::FakeCall& call = anim_->call(before + i);
            EXPECT_EQ(call.a[0], kEffect);
            EXPECT_EQ(call.a[1], c.id);
            EXPECT_EQ(call.a[2], c.entry);
            EXPECT_EQ(bits_f32(call.a[3]), c.speed);
            EXPECT_EQ(call.stack[0], c.mode);
            EXPECT_EQ(call.stack[1], i);
        }
        if (c.kind != 5) EXPECT_EQ(get32(sym::common::effect_object_params + 0x1C), 0xC0DE0002u);
    }
}

TEST_F(EffectObjectsTest, BoundKindsShareTheEntryResolvedThroughTheFirstObject) {
    const uint32_t row = sym::common::effect_kind_models_bound + 6 * 2;  // kind 8
    put16(row, kModelId);
    put16(row + 2, 9);
    put16(row + 4, 1);
    put32(sym::common::effect_model_words + 4, 0xC0DE0001);
    ASSERT_EQ(create(8, 3), 0u);
    ASSERT_EQ(resolve_->count(), 1u);
    const auto& r = resolve_->call();
    EXPECT_EQ(r.a[0], kEffect);
    EXPECT_EQ(r.a[1], slot(0) + 0x40);
    EXPECT_EQ(r.a[2], kModelId);
    EXPECT_EQ(r.a[3], 9u);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(get32(slot(i) + 0x40), 0x5EED0009u) << i;
    EXPECT_EQ(get32(sym::common::effect_object_params + 0x1C), 0xC0DE0001u);

    // Without objects there is nothing to bind through.
    created_ = 0;
    put32(kEffect + 0x24, 0);
    EXPECT_EQ(create(8, 0), 0u);
    EXPECT_EQ(resolve_->count(), 1u);
}

TEST_F(EffectObjectsTest, DestroyRemovesTheCountedListEntries) {
    const uint32_t list = 0x80234000;
    for (uint32_t i = 0; i < 4; i++) put32(list + 4 * i, object(i));
    put8(kEffect + 0x94, 3);
    call(sym::common::effect_destroy_objects, {kEffect, list});
    const auto& calls = destroy_->calls();
    ASSERT_EQ(calls.size(), 3u);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(calls[i].a[0], object(i));
    EXPECT_EQ(get8(kEffect + 0x94), 3);
}

TEST_F(EffectObjectsTest, ScatterPlacesAroundThePosition) {
    putd(sym::common::effect_scatter_rise, 0.5);
    struct Case {
        uint32_t vram;
        uint32_t rx, ry, rz;
        float x, y, z;
    };
    const Case cases[] = {
        {sym::common::effect_scatter_position, 0, 19, 99, 1.5f - 5.0f, 2.5f + 9.5f,
         static_cast<float>(3.5 + 49 / 10.0)},
        {sym::common::effect_scatter_position, 53, 0, 50, static_cast<float>(1.5 + 3 / 10.0), 2.5f, 3.5f},
        {sym::common::effect_scatter_position_raised, 50, 2, 49, 1.5f, static_cast<float>(2.5 + 1.0) + 18.0f,
         static_cast<float>(3.5 - 1 / 10.0)},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> rolls = {c.rx, c.ry, c.rz};
        std::vector<uint32_t> ranges;
        fake(sym::random_below).does([&](uint8_t*, MipsContext* x) {
            ranges.push_back(static_cast<uint32_t>(x->r4));
            x->r2 = rolls[ranges.size() - 1];
        });
        const uint32_t s = 0x80235000;
        call(c.vram, {kEffect, s});
        EXPECT_EQ(ranges, (std::vector<uint32_t>{100, 20, 100}));
        EXPECT_EQ(getf(s + 4), c.x);
        EXPECT_EQ(getf(s + 8), c.y);
        EXPECT_EQ(getf(s + 12), c.z);
    }
}

}  // namespace
