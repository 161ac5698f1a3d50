// An owner process, a pool of effect records handed out by the process
// creation, and an effect type table of three rows.
#pragma once

#include <vector>

#include "game/kit.h"
#include "sym/common.h"
#include "testkit/guest.h"

namespace effect_test {

using game::bits_f32;
using game::f32_bits;

class EffectTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kOwner = 0x80230000;
    static constexpr uint32_t kFirstEffect = 0x80231000, kEffectStride = 0x100;
    static constexpr uint32_t kInitA = sym::common::effect_ring_spin_main, kInitB = sym::common::effect_tint_init;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        const uint32_t t = sym::common::effect_type_table;
        put32(t, kInitA);
        put_bytes(t + 4, {3, 5, 0xEE, 0xEE});
        put32(t + 8, kInitB);
        put_bytes(t + 12, {7, 0x22, 0, 0});
        put32(t + 16, sym::common::effect_tint_main);
        put_bytes(t + 20, {9, 5, 0, 0});  // a second row of key 5: never reached
        put32(t + 24, sym::common::effect_rising_sparks_init);
        put_bytes(t + 28, {1, 255, 0, 0});
        // The descriptor's other words come with the overlay.
        put32(sym::common::effect_process_descriptor + 0x0C, 0xDEADBEEF);
        fake(sym::process_create_child).does([this](uint8_t*, MipsContext*) {
            uint32_t p = 0;
            if (pool_left_ > 0) {
                p = kFirstEffect + kEffectStride * created_++;
                pool_left_--;
                put32(p + 0x0C, static_cast<uint32_t>(ctx()->r4));
                put32(p + 0x1C, get32(static_cast<uint32_t>(ctx()->r5) + 0x0C));
            }
            ctx()->r2 = sext32(p);
        });
    }

    // effect_spawn's full argument list: owner, type, x, y, then the stack words.
    std::vector<uint32_t> full_args(uint32_t type) const {
        std::vector<uint32_t> w = {kOwner, type, f32_bits(1.5f), f32_bits(-2.0f), f32_bits(3.25f)};
        for (uint32_t i = 0; i < 16; i++) w.push_back(0x300 + 0x10 * i + i);  // low bytes 0x00, 0x11, ...
        w.push_back(0x1240);                                                  // object count 0x40
        w.push_back(0xABCD0014);                                              // duration 20
        w.push_back(f32_bits(0.5f));
        w.push_back(f32_bits(0.75f));
        w.push_back(f32_bits(2.0f));
        w.push_back(f32_bits(9.5f));  // param
        w.push_back(0x10B);           // draw flags 0x0B
        return w;
    }

    uint32_t spawn_with(uint32_t vram, const std::vector<uint32_t>& w) {
        unsigned i = 0;
        for (uint32_t v : w) {
            if (i < 4) {
                ctx()->gprs()[4 + i] = sext32(v);
            } else {
                put32(static_cast<uint32_t>(ctx()->r29) + 4 * i, v);
            }
            i++;
        }
        run_at(vram);
        return v0();
    }

    int pool_left_ = 8;
    uint32_t created_ = 0;
};

}  // namespace effect_test
