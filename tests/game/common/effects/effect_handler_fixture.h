// An effect with an owner and up to 32 listed objects, each with its slot
// record: the objects are made at once by the faked builder (or not at all),
// random draws come from a script, and the angle services answer exact values
// on the quarter turns.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "game/kit.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace effect_handler_test {

using game::bits_f32;
using game::f32_bits;

class EffectHandlerTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kOwner = 0x80230000, kEffect = 0x80232000;
    static constexpr uint32_t kFirstObject = 0x80240000, kObjectStride = 0x100, kSlotAt = 0x80;
    static constexpr uint32_t kList = sym::process_object_list;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kEffect + 0x0C, kOwner);
        put16(kOwner + 0x4C, 0);
        create_ = &fake(sym::common::effect_create_objects).does([this](uint8_t*, MipsContext* c) {
            EXPECT_EQ(get8(static_cast<uint32_t>(c->r5)), 0);  // a fresh count byte
            c->r2 = fail_ ? 1 : 0;
            if (!fail_) make_objects();
        });
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::object_destroy);
        random_ = &fake(sym::random_below).does([this](uint8_t*, MipsContext* c) {
            draws_.push_back(static_cast<uint32_t>(c->r4));
            uint32_t r = 0;
            if (!script_.empty()) {
                r = script_.front();
                script_.pop_front();
            }
            c->r2 = r;
        });
        sin_ =
            &fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = sine(static_cast<int32_t>(c->r4)); });
        cos_ = &fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = sine(static_cast<int32_t>(c->r4) + 0x800);
        });
    }

    // sin of a 13-bit angle, exact on the quarter turns.
    static float sine(int32_t angle) {
        const int32_t a = angle & 0x1FFF;
        if (a == 0 || a == 0x1000) return 0.0f;
        if (a == 0x800) return 1.0f;
        if (a == 0x1800) return -1.0f;
        return static_cast<float>(std::sin(a * (2.0 * M_PI / 8192.0)));
    }

    static uint32_t object(uint32_t i) { return kFirstObject + kObjectStride * i; }
    static uint32_t slot(uint32_t i) { return object(i) + kSlotAt; }

    // Lists object_count objects with their slot records.
    void make_objects() {
        for (uint32_t i = 0; i < get8(kEffect + 0x94); i++) {
            put32(kList + 4 * i, object(i));
            put32(object(i) + 0x30, slot(i));
        }
    }

    // A listed effect of n objects at (x, y, z) whose slot records all sit
    // there, with scale 1.0.
    void effect_with(uint8_t n, uint16_t duration, float x = 0.0f, float y = 0.0f, float z = 0.0f) {
        put8(kEffect + 0x94, n);
        put16(kEffect + 0x90, duration);
        put16(kEffect + 0x92, 0);
        putf(kEffect + 0x6C, x);
        putf(kEffect + 0x70, y);
        putf(kEffect + 0x74, z);
        make_objects();
        for (uint32_t i = 0; i < n; i++) {
            put_pos(i, x, y, z);
            for (uint32_t k = 0; k < 3; k++) putf(slot(i) + 0x18 + 4 * k, 1.0f);
        }
    }

    void put_pos(uint32_t i, float x, float y, float z) {
        putf(slot(i) + 0x04, x);
        putf(slot(i) + 0x08, y);
        putf(slot(i) + 0x0C, z);
    }

    // The handler the init switched to (it must switch exactly once).
    uint32_t switched_to(size_t before = 0) {
        EXPECT_EQ(goto_->count(), before + 1);
        if (goto_->count() != before + 1) return 0;
        EXPECT_EQ(goto_->call(before).a[0], kEffect);
        return goto_->call(before).a[1];
    }

    // Runs a main handler until it ends the effect; answers the frames run.
    uint32_t frames_until_end(uint32_t handler, uint32_t limit = 200) {
        const size_t before = goto_->count();
        for (uint32_t frame = 1; frame <= limit; frame++) {
            call(handler, {kEffect, kList});
            if (goto_->count() > before) {
                EXPECT_EQ(goto_->call(before).a[1], sym::common::effect_end);
                return frame;
            }
        }
        return 0;
    }

    void script(std::initializer_list<uint32_t> draws) { script_.insert(script_.end(), draws); }

    bool fail_ = false;
    std::deque<uint32_t> script_;
    std::vector<uint32_t> draws_;  // the n of every random draw, in order
    testkit::Fake* create_ = nullptr;
    testkit::Fake* goto_ = nullptr;
    testkit::Fake* destroy_ = nullptr;
    testkit::Fake* random_ = nullptr;
    testkit::Fake* sin_ = nullptr;
    testkit::Fake* cos_ = nullptr;
};

}  // namespace effect_handler_test
