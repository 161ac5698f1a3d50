// What the fixtures of the engine's effect processes share: the process
// record a state runs for, the run loop's object list, the values the display
// object type leaves in a new slot record, fakes of the process calls, and the
// checks of a state's hand-over and of a set-up state that finds no display
// object free.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace effect_process_test {

inline constexpr uint32_t kProcess = 0x80600000;
inline constexpr uint32_t kList = sym::process_object_list;
inline constexpr uint32_t kHandler = 0x1C;  // process: current handler
// What the object type leaves in the slot record before the set-up state runs.
inline constexpr uint32_t kTypeFlags = 0x13, kTypeList = 0x06001230, kTypeTexture = 0x0BADF00D;

class EffectProcessTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }

    // process_goto as the process system does it: the new state becomes the
    // process's current handler.
    testkit::Fake& fake_goto_into_record() {
        return fake(sym::process_goto).does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r4) + kHandler, static_cast<uint32_t>(c->r5));
        });
    }

    // Calls a spawn or start routine: words 0 to 3 in a0 to a3, the rest on
    // the stack from sp + 16; f12 and f14 as given. Answers v0.
    uint32_t spawn(uint32_t routine, std::initializer_list<uint32_t> words, float f12 = 0.0f, float f14 = 0.0f) {
        args(words);
        ctx()->f12.fl = f12;
        ctx()->f14.fl = f14;
        run_at(routine);
        return v0();
    }
    static uint32_t bits(float f) { return game::f32_bits(f); }

    // One turn of a process handler.
    void turn(uint32_t handler) { call(handler, {kProcess, kList}); }

    // The handler went on to `next` exactly once.
    void expect_goto(uint32_t next) {
        ASSERT_EQ(goto_->count(), 1u);
        EXPECT_EQ(goto_->call().a[0], kProcess);
        EXPECT_EQ(goto_->call().a[1], next);
    }

    // Empties the display-object pool (`dry`) or frees objects again.
    virtual void pool_dry(bool dry) = 0;

    // A set-up state with no display object free writes nothing at all and
    // stays; with an object free next turn it goes on.
    void expect_retry_when_pool_empty(uint32_t handler, uint32_t next) {
        pool_dry(true);
        const auto before = snapshot();
        turn(handler);
        expect_only_changed(before, {});
        EXPECT_EQ(goto_->count(), 0u);
        EXPECT_EQ(destroy_->count(), 0u);
        pool_dry(false);
        turn(handler);
        expect_goto(next);
    }

    testkit::Fake* goto_ = nullptr;
    testkit::Fake* destroy_ = nullptr;
};

}  // namespace effect_process_test
