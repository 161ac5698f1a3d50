// An effect under an owner under a top process, whose objects are made at
// once (each with its slot record), a process_goto that records the next
// handler in the effect's main-handler word, and a frame runner that calls
// whatever handler that word names. The colour routines are the real ones.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "effect_handler_fixture.h"
#include "sym/boot.h"

namespace sprite_effect_test {

using game::bits_f32;
using game::f32_bits;

class SpriteEffectTest : public effect_handler_test::EffectHandlerTest {
protected:
    static constexpr uint32_t kTop = 0x80228000;
    static constexpr uint32_t kHandlerWord = 0x1C;

    void SetUp() override {
        EffectHandlerTest::SetUp();
        put32(kOwner + 0x0C, kTop);
        create_->does([this](uint8_t*, MipsContext* c) {
            EXPECT_EQ(get8(static_cast<uint32_t>(c->r5)), 0);  // a fresh count byte
            if (fail_) {
                c->r2 = 1;
                return;
            }
            for (uint32_t i = 0; i < get8(kEffect + 0x94); i++) {
                put32(kList + 4 * i, object(i));
                put32(object(i) + 0x30, slot(i));
                put8(object(i) + 0x22, 1);
                for (uint32_t k = 0; k < 3; k++) {
                    putf(slot(i) + 0x04 + 4 * k, built_[k]);
                    putf(slot(i) + 0x18 + 4 * k, built_scale_);
                }
                for (uint32_t k = 0; k < 8; k++) put8(slot(i) + 0x48 + k, get8(kEffect + 0x78 + k));
            }
            c->r2 = 0;
        });
        goto_->does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r4) + kHandlerWord, static_cast<uint32_t>(c->r5));
        });
        destroy_ = &fake(sym::common::effect_destroy_objects);
        reset_ = &fake(sym::common::effect_lights_reset);
    }

    uint32_t state() const { return get32(kEffect + kHandlerWord); }
    bool shown(uint32_t i) const { return get8(object(i) + 0x22) != 0; }
    float scale(uint32_t i) const { return getf(slot(i) + 0x18); }

    // An effect of n objects, the given duration, size 2.0 and colour 1
    // fading from (10, 20, 30, 0) to (120, 130, 140, 220).
    void make_effect(uint8_t n, uint16_t duration) {
        put8(kEffect + 0x94, n);
        put16(kEffect + 0x90, duration);
        put16(kEffect + 0x92, 0);
        put16(kEffect + 0x4C, 0);
        put16(kEffect + 0x4E, 0);
        putf(kEffect + 0x60, 2.0f);
        putf(kEffect + 0x6C, 1.0f);
        putf(kEffect + 0x70, 5.0f);
        putf(kEffect + 0x74, -3.0f);
        const uint8_t start[4] = {10, 20, 30, 0}, end[4] = {120, 130, 140, 220};
        for (uint32_t i = 0; i < 4; i++) {
            put8(kEffect + 0x78 + i, start[i]);
            put8(kEffect + 0x7C + i, end[i]);
        }
        put32(kEffect + kHandlerWord, 0);
    }

    // Runs the init handler and then frames of whatever handler is current.
    void init(uint32_t handler) { call(handler, {kEffect, kList}); }
    void frame() { call(state(), {kEffect, kList}); }
    bool ended() const { return state() == sym::common::effect_end; }

    // angle_cos and angle_sin answer simple functions of the angle's 13
    // bits, so that positions show which angle was used.
    static float fake_cos(uint32_t a) { return static_cast<float>(a & 0x1FFF) / 8192.0f; }
    static float fake_sin(uint32_t a) { return -static_cast<float>(a & 0x1FFF) / 4096.0f; }
    void fake_trig() {
        cos_ = &fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = fake_cos(static_cast<uint32_t>(c->r4));
        });
        sin_ = &fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = fake_sin(static_cast<uint32_t>(c->r4));
        });
    }
    // random_below answers the listed numbers in turn (then 0).
    void fake_random(std::vector<uint32_t> answers) {
        answers_ = std::move(answers);
        next_answer_ = 0;
        random_ = &fake(sym::random_below).does([this](uint8_t*, MipsContext* c) {
            c->r2 = next_answer_ < answers_.size() ? answers_[next_answer_++] : 0;
        });
    }

    float built_[3] = {4.0f, 2.0f, -6.0f};
    float built_scale_ = 3.0f;
    std::vector<uint32_t> answers_;
    size_t next_answer_ = 0;
    testkit::Fake* reset_ = nullptr;
};

}  // namespace sprite_effect_test
