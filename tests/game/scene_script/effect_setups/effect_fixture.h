// An effect process of the scene engine in its first turns: the process
// record, a display object whose slot record starts with the object type's
// values, and fakes of the object, model-table and process calls. The object
// list is the run loop's list, which process_list_objects fills.
#pragma once

#include <gtest/gtest.h>

#include "../effect_process_fixture.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "sym/script_library.h"
#include "testkit/guest.h"

namespace effect_test {

using effect_process_test::kList;
using effect_process_test::kProcess;
using effect_process_test::kTypeFlags;
using effect_process_test::kTypeList;
using effect_process_test::kTypeTexture;
inline constexpr uint32_t kObject = 0x80601000, kSlot = 0x80601100;

class EffectTest : public effect_process_test::EffectProcessTest {
protected:
    void SetUp() override {
        EffectProcessTest::SetUp();
        free_objects = 1;
        put32(kObject + 0x30, kSlot);
        create_ = &fake(sym::object_create).does([this](uint8_t*, MipsContext* c) {
            c->r2 = 0;
            if (free_objects == 0) return;
            free_objects--;
            put32(kObject + 0x30, kSlot);
            put32(kSlot + 0x24, kTypeFlags);
            put32(kSlot + 0x28, kTypeList);
            put32(kSlot + 0x40, kTypeTexture);
            c->r2 = static_cast<int32_t>(kObject);
        });
        list_ = &fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            put32(kList, kObject);
            c->r2 = 1;
        });
        entry_ = &fake(sym::object_set_model_entry);
        resolve_ = &fake(sym::model_table_resolve_entry);
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::process_destroy);
    }

    // The texture asked for: model table and entry into the slot's texture word.
    void expect_texture(uint32_t table, uint32_t entry, size_t i = 0) {
        ASSERT_GT(resolve_->count(), i);
        EXPECT_EQ(resolve_->call(i).a[0], kProcess);
        EXPECT_EQ(resolve_->call(i).a[1], kSlot + 0x40);
        EXPECT_EQ(resolve_->call(i).a[2], table);
        EXPECT_EQ(resolve_->call(i).a[3], entry);
    }

    // No display object free, and nothing to reach through the object list
    // either; or one object free.
    void pool_dry(bool dry) override {
        free_objects = dry ? 0 : 1;
        if (dry) put32(kList, 0);
    }

    // A set-up state with no display object free writes nothing (not through
    // the object list either), goes nowhere and ends its process.
    void expect_end_when_pool_empty(uint32_t handler) {
        pool_dry(true);
        const auto before = snapshot();
        turn(handler);
        expect_only_changed(before, {});
        EXPECT_EQ(goto_->count(), 0u);
        ASSERT_EQ(destroy_->count(), 1u);
        EXPECT_EQ(destroy_->call().a[0], kProcess);
    }

    unsigned free_objects = 1;
    testkit::Fake* create_ = nullptr;
    testkit::Fake* list_ = nullptr;
    testkit::Fake* entry_ = nullptr;
    testkit::Fake* resolve_ = nullptr;
};

}  // namespace effect_test
