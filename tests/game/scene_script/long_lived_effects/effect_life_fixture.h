// Effects from their spawn on, over the small process system of the effect
// tests (processes under the effect host, display objects with slot records,
// a run loop): spawn calls with float registers and stack words, the
// camera's view for the sprites that face it, the effects' random numbers
// from a list, and the image tables filled with entries that name their
// frame.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <initializer_list>
#include <vector>

#include "../burst_tint/effect_fixture.h"

namespace effect_life_test {

using namespace effect_test;

inline constexpr uint32_t kCamera = 0x80640000, kCameraRecord = 0x80640100;
// The view's heading and elevation that the angle fake answers.
inline constexpr uint32_t kHeading = 0x0123, kElevation = 0x1F00;
// What an image table's entry i holds.
constexpr uint32_t entry_of(uint32_t i) { return 0x300 + i; }

class EffectLifeTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        randoms.clear();
        atan_calls = 0;
        put32(sym::game_state + 0xE8, kCamera);
        put32(kCamera + 0x2C, kCameraRecord);
        // Heading first, then elevation, for every facing.
        atan_ = &fake(sym::angle_atan2).does([this](uint8_t*, MipsContext* c) {
            c->r2 = static_cast<int32_t>(atan_calls++ % 2 == 0 ? kHeading : kElevation);
        });
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        random_ = &fake(ss::scene_random_unit).does([this](uint8_t*, MipsContext* c) {
            ASSERT_FALSE(randoms.empty()) << "more random numbers drawn than expected";
            c->f0.fl = randoms.front();
            randoms.pop_front();
        });
        path_ = &fake(lib::camera_path_push);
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

    // An image table of `n` entries: entry i holds entry_of(i).
    void fill_images(uint32_t table, uint32_t n) {
        for (uint32_t i = 0; i < n; i++) put32(table + 4 * i, entry_of(i));
    }
    // The frames shown from the `from`th image bound on (all of model table
    // `model`), from the entries bound.
    std::vector<uint32_t> frames_shown(uint32_t model, size_t from = 0) const {
        std::vector<uint32_t> out;
        const auto bound = textures();
        for (size_t i = from; i < bound.size(); i++) {
            EXPECT_EQ(bound[i].first, model);
            out.push_back(bound[i].second - entry_of(0));
        }
        return out;
    }

    // The slot record's yaw and pitch are the view's, turned to face the eye.
    void expect_facing(uint32_t slot) const {
        EXPECT_EQ(get16(slot + 0x12), (kHeading + 0x1000) & 0x1FFF);
        EXPECT_EQ(get16(slot + 0x10), kElevation);
    }

    std::deque<float> randoms;
    unsigned atan_calls = 0;
    testkit::Fake *atan_ = nullptr, *random_ = nullptr, *path_ = nullptr;
};

}  // namespace effect_life_test
