// A placed object's process with its spawn record, display objects and slot
// records, handlers run frame by frame through the process's main handler,
// event flags held by the test, and the sine, cosine and random draws faked.
#pragma once

#include <cmath>
#include <deque>
#include <set>
#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace placed_test {

using game::bits_f32;
using game::f32_bits;

class PlacedTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kProcess = 0x80240000;
    static constexpr uint32_t kSpawn = 0x80241000;
    static constexpr uint32_t kObjects = 0x80242000;  // display objects, 0x40 apart
    static constexpr uint32_t kSlots = 0x80244000;    // their slot records, 0x80 apart
    static constexpr uint32_t kList = sym::process_object_list;
    static constexpr uint32_t kMainHandler = 0x1C;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        sin_ = &fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = wave(c->r4, 0); });
        cos_ = &fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = wave(c->r4, 0x800); });
        goto_ = &fake(sym::process_goto).does([](uint8_t* r, MipsContext* c) {
            dirura::mem_w32(r, static_cast<uint32_t>(c->r4) + kMainHandler, static_cast<uint32_t>(c->r5));
        });
        flag_ = &fake(sym::event_flag_test).does([this](uint8_t*, MipsContext* c) {
            c->r2 = flags_.count(static_cast<uint32_t>(c->r4) & 0xFFFF) != 0 ? 1 : 0;
        });
        random_ = &fake(sym::random_below).does([this](uint8_t*, MipsContext* c) {
            draws_.push_back(static_cast<uint32_t>(c->r4));
            uint32_t v = 0;
            if (!answers_.empty()) {
                v = answers_.front();
                answers_.pop_front();
            }
            c->r2 = v;
        });
        put32(kProcess + 0x38, kSpawn);
        put32(kProcess + 0x24, object(0));
        for (uint32_t i = 0; i < 16; i++) {
            put32(object(i) + 0x30, slot(i));
            put32(kList + 4 * i, object(i));
        }
    }

    // The sine of a 13-bit angle (offset by a quarter turn for the cosine),
    // exact at the quarter turns.
    static float wave(uint64_t angle, uint32_t offset) {
        const uint32_t a = (static_cast<uint32_t>(angle) + offset) & 0x1FFF;
        if ((a & 0x7FF) == 0) {
            const float q[4] = {0.0f, 1.0f, 0.0f, -1.0f};
            return q[a >> 11];
        }
        return static_cast<float>(std::sin(a * 6.283185307179586 / 8192.0));
    }

    static uint32_t object(uint32_t i) { return kObjects + 0x40 * i; }
    static uint32_t slot(uint32_t i) { return kSlots + 0x80 * i; }

    // Starts the process at a handler and runs it for a number of frames.
    void start(uint32_t handler) { put32(kProcess + kMainHandler, handler); }
    uint32_t handler() const { return get32(kProcess + kMainHandler); }
    void frames(int n = 1) {
        for (int i = 0; i < n; i++) {
            args({kProcess, kList});
            run_at(handler());
        }
    }

    void put_spawn_position(int16_t x, int16_t y, int16_t z) {
        put16(kSpawn + 0x06, static_cast<uint16_t>(x));
        put16(kSpawn + 0x08, static_cast<uint16_t>(y));
        put16(kSpawn + 0x0A, static_cast<uint16_t>(z));
    }

    testkit::Fake *sin_, *cos_, *goto_, *flag_, *random_;
    std::set<uint32_t> flags_;
    std::deque<uint32_t> answers_;  // the random draws' results, in order (0 after)
    std::vector<uint32_t> draws_;   // the bounds of the random draws, in order
};

}  // namespace placed_test
