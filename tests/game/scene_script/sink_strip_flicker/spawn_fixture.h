// An effect process from its spawn routine on: the effect host's process and
// a process pool that can run dry, on top of the set-up states' fixture (one
// display object and its slot record, fakes of the object, model-table and
// process calls, and calls with float registers and stack words).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "../effect_setups/effect_fixture.h"

namespace spawn_test {

using namespace effect_test;
namespace ss = sym::scene_script;

inline constexpr uint32_t kHost = 0x80500000;

class SpawnTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        pool_empty = false;
        put32(sym::script_library::scene_channel3_owner_process, kHost);
        put32(kList, kObject);
        child_ = &fake(sym::process_create_child).does([this](uint8_t*, MipsContext* c) {
            c->r2 = pool_empty ? 0 : static_cast<int32_t>(kProcess);
        });
    }

    // One process was asked for, under the host, from the descriptor.
    void expect_spawned_from(uint32_t descriptor) {
        ASSERT_EQ(child_->count(), 1u);
        EXPECT_EQ(child_->call().a[0], kHost);
        EXPECT_EQ(child_->call().a[1], descriptor);
    }

    // With the process pool empty the spawn routine answers 0 and writes nothing.
    void expect_refused_when_pool_empty(uint32_t routine, std::initializer_list<uint32_t> words) {
        pool_empty = true;
        const auto before = snapshot();
        EXPECT_EQ(spawn(routine, words), 0u);
        expect_only_changed(before, {});
        EXPECT_EQ(child_->count(), 1u);
    }

    bool pool_empty = false;
    testkit::Fake* child_ = nullptr;
};

}  // namespace spawn_test
