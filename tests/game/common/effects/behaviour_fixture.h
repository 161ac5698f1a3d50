// An effect process under an owner under a top process, its objects made at
// once by the object builder into the shared object list, and fakes of the
// process switch, the object removal and the random draws.
#pragma once

#include <gtest/gtest.h>

#include <deque>

#include "game/kit.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace behaviour_test {

using game::bits_f32;
using game::f32_bits;

class BehaviourTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kTop = 0x80228000, kOwner = 0x80230000, kEffect = 0x80232000;
    static constexpr uint32_t kFirstObject = 0x80240000, kObjectStride = 0x100, kSlotAt = 0x80;
    static constexpr uint32_t kList = sym::process_object_list;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kEffect + 0x0C, kOwner);
        put32(kOwner + 0x0C, kTop);
        create_ = &fake(sym::common::effect_create_objects).does([this](uint8_t*, MipsContext* c) {
            if (fail_) {
                c->r2 = 1;
                return;
            }
            list_own_objects();
            for (uint32_t i = 0; i < get8(kEffect + 0x94); i++) put8(object(i) + 0x22, 1);  // made shown
            c->r2 = 0;
        });
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::common::effect_destroy_objects);
        random_ = &fake(sym::random_below).does([this](uint8_t*, MipsContext* c) {
            uint32_t r = 0;
            if (!draws_.empty()) {
                r = draws_.front();
                draws_.pop_front();
            }
            c->r2 = r;
        });
    }

    static uint32_t object(uint32_t i) { return kFirstObject + kObjectStride * i; }
    static uint32_t slot(uint32_t i) { return object(i) + kSlotAt; }

    // The effect's objects, as the run loop lists them.
    void list_own_objects() {
        for (uint32_t i = 0; i < get8(kEffect + 0x94); i++) {
            put32(kList + 4 * i, object(i));
            put32(object(i) + 0x30, slot(i));
        }
    }

    // The handler the effect was last sent to (0 when none).
    uint32_t last_goto() const { return goto_->count() == 0 ? 0 : goto_->call(goto_->count() - 1).a[1]; }

    // Runs a main handler frame by frame until it switches; the frames run.
    uint32_t frames_until_goto(uint32_t handler, uint32_t limit = 200) {
        const size_t before = goto_->count();
        for (uint32_t frame = 1; frame <= limit; frame++) {
            call(handler, {kEffect, kList});
            if (goto_->count() > before) return frame;
        }
        return 0;
    }

    bool fail_ = false;
    std::deque<uint32_t> draws_;
    testkit::Fake* create_ = nullptr;
    testkit::Fake* goto_ = nullptr;
    testkit::Fake* destroy_ = nullptr;
    testkit::Fake* random_ = nullptr;
};

}  // namespace behaviour_test
