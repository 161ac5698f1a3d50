// One of the player's step routines run over fakes of the model routines: the
// requests put on the parts and the blends asked for are recorded with their
// 12 bytes, the sine and cosine answer fixed values, and the probes answer in
// turn (nothing hit when nothing is scripted).
#pragma once

#include <cmath>
#include <deque>
#include <utility>

#include "free_control_fixture.h"

namespace free_control_test {

class PlayerStepTest : public FreeControlTest {
protected:
    struct Request {
        uint32_t id, frame, flags;
        float rate;
        bool operator==(const Request& o) const {
            return id == o.id && frame == o.frame && flags == o.flags && rate == o.rate;
        }
    };
    struct Probe {
        float x0, y0, z0, x1, y1, z1;
    };

    void SetUp() override {
        FreeControlTest::SetUp();
        place(10.0f, 20.0f, 30.0f);
        put16(kModel + 0x12, 0x0400);
        request(0x1680041, 0, 0, 1.0f);
        apply_ = &fake(sym::model_set_parts_vec3_18);
        blend_ = &fake(sym::model_animate_ex).records_stack(2).does([this](uint8_t*, MipsContext* ctx) {
            ctx->r2 = blend_result_;
        });
        animate_ = &fake(sym::model_animate);
        live_word_ = &fake(sym::field::live_word54_apply);
        rumble_ = &fake(sym::rumble_timed);
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* ctx) { ctx->f0.fl = std::sqrt(ctx->f12.fl); });
        probe_ =
            &fake(sym::common::collision_probe_excl1_hit).records_stack(2).does([this](uint8_t*, MipsContext* ctx) {
                std::pair<uint32_t, uint8_t> answer{0, 0};
                if (!probe_answers_.empty()) {
                    answer = probe_answers_.front();
                    probe_answers_.pop_front();
                }
                put8(gs(0x35A), answer.second);
                ctx->r2 = answer.first;
            });
        trig(0.5f, 0.75f);
    }

    // A fresh fixture, for the next case of a table.
    void fresh() {
        TearDown();
        SetUp();
    }

    void request(uint32_t id, uint16_t frame, uint16_t flags, float rate) {
        put32(kAnimation + 0x1C, id);
        put16(kAnimation + 0x20, frame);
        put16(kAnimation + 0x22, flags);
        putf(kAnimation + 0x24, rate);
    }
    Request current() const {
        return {get32(kAnimation + 0x1C), get16(kAnimation + 0x20), get16(kAnimation + 0x22), getf(kAnimation + 0x24)};
    }
    // The request that call i of model_set_parts_vec3_18 put on the parts; it
    // must also be the one left in the record when it was the last.
    Request applied(size_t i = 0) const {
        const auto& c = apply_->call(i);
        EXPECT_EQ(c.a[0], kList);
        return {c.a[1], c.a[2] >> 16, c.a[2] & 0xFFFF, bits_f32(c.a[3])};
    }
    // The 12-byte request at `addr` and the frame count of blend call i.
    void expect_blend(uint32_t addr, uint32_t frames, size_t i = 0) const {
        ASSERT_GT(blend_->count(), i);
        const auto& c = blend_->call(i);
        EXPECT_EQ(c.a[0], kList);
        EXPECT_EQ(c.a[1], kAnimation);
        EXPECT_EQ(c.a[2], get32(addr));
        EXPECT_EQ(c.a[3], get32(addr + 4));
        EXPECT_EQ(c.stack[0], get32(addr + 8));
        EXPECT_EQ(c.stack[1], frames);
    }
    // Distinct words in the 12-byte request at `addr`.
    void blend_request(uint32_t addr, uint32_t seed) {
        put32(addr, 0x01680000 | seed);
        put32(addr + 4, 0x00010000 | seed);
        put32(addr + 8, 0x3F800000);
    }
    Probe probed(size_t i) const {
        const auto& c = probe_->call(i);
        return {c.f12, c.f14, bits_f32(c.a[2]), bits_f32(c.a[3]), bits_f32(c.stack[0]), bits_f32(c.stack[1])};
    }

    // Probe call i ran on the segment `want`.
    void expect_probe(size_t i, Probe want) const {
        ASSERT_GT(probe_->count(), i);
        const Probe p = probed(i);
        EXPECT_EQ(p.x0, want.x0);
        EXPECT_EQ(p.y0, want.y0);
        EXPECT_EQ(p.z0, want.z0);
        EXPECT_EQ(p.x1, want.x1);
        EXPECT_EQ(p.y1, want.y1);
        EXPECT_EQ(p.z1, want.z1);
    }

    void run_step(uint32_t routine, uint32_t result) {
        args({kLive, kList, kAnimation, result});
        run_at(routine);
    }
    void run_step(uint32_t routine, uint32_t result, uint32_t fifth) {
        args({kLive, kList, kAnimation, result, fifth});
        run_at(routine);
    }
    void level(float l) { putf(sym::field::stick_magnitude_sq, l); }
    uint32_t work() const { return get32(kLive + 0x2C); }
    float vx() const { return getf(kLive + 0x40); }
    float vy() const { return getf(kLive + 0x44); }
    float vz() const { return getf(kLive + 0x48); }

    testkit::Fake* apply_ = nullptr;
    testkit::Fake* blend_ = nullptr;
    testkit::Fake* animate_ = nullptr;
    testkit::Fake* live_word_ = nullptr;
    testkit::Fake* rumble_ = nullptr;
    testkit::Fake* probe_ = nullptr;
    uint32_t blend_result_ = 0;
    std::deque<std::pair<uint32_t, uint8_t>> probe_answers_;
};

}  // namespace free_control_test
