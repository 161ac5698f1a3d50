// Effects of the versus set-up screen: the vector step and the light aim, the
// rising sparkles and flicker pairs, and a light's sweep and fade with its
// colour by distance.
#include <gtest/gtest.h>

#include <cmath>

#include "game/kit.h"
#include "sym/main.h"
#include "sym/title.h"
#include "testkit/guest.h"

namespace {

class EffectsTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kProcess = 0x80300000, kObjects = 0x80301000;
    static constexpr uint32_t kObjectA = 0x80302000, kObjectB = 0x80302100;
    static constexpr uint32_t kSlotA = 0x80303000, kSlotB = 0x80303100;
    static constexpr uint32_t kLight1 = 0x80304000, kLight2 = 0x80304100;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kProcess + 0x24, kObjectA);
        put32(kObjects, kObjectA);
        put32(kObjects + 4, kObjectB);
        put32(kObjectA + 0x30, kSlotA);
        put32(kObjectB + 0x30, kSlotB);
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::process_destroy);
        // The main segment's vector routines, as plain arithmetic.
        fake(sym::vec3_scale).does([](uint8_t* r, MipsContext* c) {
            const uint32_t v = static_cast<uint32_t>(c->r4);
            const float k = dirura::bits_f32(static_cast<uint32_t>(c->r5));
            for (uint32_t i = 0; i < 3; i++) dirura::mem_wf32(r, v + 4 * i, dirura::mem_f32(r, v + 4 * i) * k);
        });
        fake(sym::vec3_add).does([](uint8_t* r, MipsContext* c) {
            const uint32_t a = static_cast<uint32_t>(c->r4), b = static_cast<uint32_t>(c->r5);
            const uint32_t out = static_cast<uint32_t>(c->r6);
            for (uint32_t i = 0; i < 3; i++)
                dirura::mem_wf32(r, out + 4 * i, dirura::mem_f32(r, a + 4 * i) + dirura::mem_f32(r, b + 4 * i));
        });
        fake(sym::vec3_set_length).does([](uint8_t* r, MipsContext* c) {
            const uint32_t v = static_cast<uint32_t>(c->r4);
            const float len = dirura::bits_f32(static_cast<uint32_t>(c->r5));
            float x[3], n = 0;
            for (uint32_t i = 0; i < 3; i++) x[i] = dirura::mem_f32(r, v + 4 * i), n += x[i] * x[i];
            n = std::sqrt(n);
            for (uint32_t i = 0; i < 3; i++) dirura::mem_wf32(r, v + 4 * i, x[i] / n * len);
        });
        fake(sym::vec3_distance_between).does([](uint8_t* r, MipsContext* c) {
            const uint32_t a = static_cast<uint32_t>(c->r4), b = static_cast<uint32_t>(c->r5);
            float n = 0;
            for (uint32_t i = 0; i < 3; i++) {
                const float d = dirura::mem_f32(r, a + 4 * i) - dirura::mem_f32(r, b + 4 * i);
                n += d * d;
            }
            c->f0.fl = std::sqrt(n);
        });
    }

    void put_vec(uint32_t a, float x, float y, float z) { putf(a, x), putf(a + 4, y), putf(a + 8, z); }
    void frame(uint32_t handler) { call(handler, {kProcess, kObjects}); }

    // Light i of the process, its base colour and speed, the lit point at the
    // origin, the light at (x, 0, 0) moving by (dx, 0, 0) per speed unit.
    void light(uint32_t i, int16_t r, int16_t g, int16_t b, uint8_t speed, float x, float dx) {
        put8(kProcess + 0x90, i);
        put8(kProcess + 0x91, speed);
        put16(kProcess + 0x94, static_cast<uint16_t>(r));
        put16(kProcess + 0x96, static_cast<uint16_t>(g));
        put16(kProcess + 0x98, static_cast<uint16_t>(b));
        put32(sym::title::versus_light_records + 8 * i, kLight1);
        put32(sym::title::versus_light_records + 8 * i + 4, kLight2);
        put_vec(sym::title::two_player_preview_point, 0, 0, 0);
        put_vec(sym::title::two_player_light_points + 12 * i, x, 0, 0);
        put_vec(sym::title::two_player_light_steps + 12 * i, dx, 0, 0);
    }
    std::vector<uint8_t> colour(uint32_t record) const { return get_bytes(record, 3); }

    testkit::Fake *goto_, *destroy_;
};

TEST_F(EffectsTest, VectorStepMovesThePositionAndKeepsTheDirection) {
    constexpr uint32_t kPos = 0x80305000, kDir = 0x80305100;
    put_vec(kPos, 1.0f, 2.0f, 3.0f);
    put_vec(kDir, -1.0f, 0.5f, 0.25f);
    call(sym::title::versus_vec3_step, {kPos, kDir, dirura::f32_bits(4.0f)});
    EXPECT_EQ(getf(kPos), -3.0f);
    EXPECT_EQ(getf(kPos + 4), 4.0f);
    EXPECT_EQ(getf(kPos + 8), 4.0f);
    EXPECT_EQ(getf(kDir), -1.0f);
    EXPECT_EQ(getf(kDir + 4), 0.5f);
}

TEST_F(EffectsTest, LightAimTakesTheIntegerPartsOfTheDirectionAtLength125) {
    constexpr uint32_t kFrom = 0x80305000, kTo = 0x80305100;
    put_vec(kFrom, 10.0f, 10.0f, 10.0f);
    put_vec(kTo, 10.0f + 3.0f, 10.0f - 4.0f, 10.0f);  // length 5: x 75, y -100
    put_vec(0x80305200, 0, 0, 0);
    call(sym::title::versus_light_aim, {kFrom, kTo, kLight1});
    EXPECT_EQ(get8(kLight1 + 8), 75);
    EXPECT_EQ(get8(kLight1 + 9), 0x9C);  // -100
    EXPECT_EQ(get8(kLight1 + 10), 0);

    auto& len = fake(sym::vec3_set_length).does([](uint8_t* r, MipsContext* c) {
        const uint32_t v = static_cast<uint32_t>(c->r4);
        dirura::mem_wf32(r, v, 10.9f), dirura::mem_wf32(r, v + 4, -3.9f), dirura::mem_wf32(r, v + 8, 0.5f);
    });
    call(sym::title::versus_light_aim, {kFrom, kTo, kLight1});
    EXPECT_EQ(dirura::bits_f32(len.call().a[1]), 125.0f);
    EXPECT_EQ(get_bytes(kLight1 + 8, 3), (std::vector<uint8_t>{10, 0xFD, 0}));  // truncated, not rounded
}

TEST_F(EffectsTest, SparkleRisesCyclesItsColourAndEndsAbove30) {
    putd(sym::title::versus_sparkle_rise, 0.1);
    // angle_sin answers by the angle: 100 -> 1, 150 -> -1, 200 -> 0.
    fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) {
        const uint32_t a = static_cast<uint32_t>(c->r4) & 0xFFFF;
        c->f0.fl = a == 100 ? 1.0f : a == 150 ? -1.0f : a == 200 ? 0.0f : 0.5f;
    });
    putf(kSlotA + 8, 29.85f);
    frame(sym::title::versus_sparkle_update);
    EXPECT_EQ(getf(kSlotA + 8), static_cast<float>(static_cast<double>(29.85f) + 0.1));
    EXPECT_EQ(get16(kProcess + 0x94), 100u);
    EXPECT_EQ(get16(kProcess + 0x96), 150u);
    EXPECT_EQ(get16(kProcess + 0x98), 200u);
    // 255, 0 and 127.5 rounded to the nearest even: 128.
    EXPECT_EQ(get_bytes(kSlotA + 0x48, 3), (std::vector<uint8_t>{255, 0, 128}));
    EXPECT_EQ(destroy_->count(), 0u);
    frame(sym::title::versus_sparkle_update);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
}

TEST_F(EffectsTest, FlickerPairRisesWithRandomColoursAndEndsAbove60) {
    putf(sym::title::versus_flicker_rise, 2.0f);
    uint32_t n = 0;
    auto& random = fake(sym::random_below).does([&n](uint8_t*, MipsContext* c) { c->r2 = 10 + n++; });
    putf(kSlotA + 8, 57.0f);
    putf(kSlotB + 8, 1.0f);
    frame(sym::title::versus_flicker_update);
    EXPECT_EQ(random.call().a[0], 256u);
    EXPECT_EQ(get_bytes(kSlotB + 0x48, 3), (std::vector<uint8_t>{10, 11, 12}));
    EXPECT_EQ(get_bytes(kSlotA + 0x48, 3), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(getf(kSlotA + 8), 59.0f);
    EXPECT_EQ(getf(kSlotB + 8), 3.0f);
    EXPECT_EQ(destroy_->count(), 0u);
    frame(sym::title::versus_flicker_update);
    EXPECT_EQ(destroy_->count(), 1u);
}

TEST_F(EffectsTest, LightColourFollowsItsDistanceFromTheLitPoint) {
    putd(sym::title::versus_light_fade_threshold, 0.25);
    struct Case {
        float x;  // distance after the step (speed 10, direction -1)
        int16_t r, g, b;
        std::vector<uint8_t> colour;
    };
    const Case cases[] = {
        {140.0f, 10, 200, 254, {10, 200, 254}},
        {70.0f, 10, 100, 150, {20, 200, 44}},  // 300 keeps its low byte
        {280.0f, 11, 13, 0, {6, 6, 0}},        // 5.5 and 6.5 round to even
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        light(2, c.r, c.g, c.b, 10, c.x + 10.0f, -1.0f);
        put_vec(sym::title::two_player_light_points + 12 * 2 + 12, 0, 0, 0);
        frame(sym::title::versus_light_sweep);
        EXPECT_EQ(getf(sym::title::two_player_light_points + 24), c.x);
        EXPECT_EQ(getf(kProcess + 0x9C), 140.0f / c.x);
        EXPECT_EQ(colour(kLight1), c.colour);
        EXPECT_EQ(colour(kLight2), c.colour);
    }
    EXPECT_EQ(goto_->count(), 0u);
}

TEST_F(EffectsTest, SecondLightRecordMirrorsTheFirstInX) {
    light(1, 1, 1, 1, 0, 0, 0);
    put_vec(sym::title::two_player_light_points + 12, 60.0f, 0.0f, -80.0f);  // length 100
    put_vec(sym::title::two_player_preview_point, 0, 0, 0);
    frame(sym::title::versus_light_sweep);
    EXPECT_EQ(get_bytes(kLight1 + 8, 3), (std::vector<uint8_t>{75, 0, 0x9C}));
    EXPECT_EQ(get_bytes(kLight2 + 8, 3), (std::vector<uint8_t>{0xB5, 0, 0x9C}));
}

TEST_F(EffectsTest, LightFadesOutAndFreesItsSlot) {
    putd(sym::title::versus_light_fade_threshold, 0.5);
    putd(sym::title::versus_light_fade_step, 0.25);
    light(3, 100, 40, 0, 20, 260.0f, 1.0f);  // moves to 280: k = 0.5, not yet below
    frame(sym::title::versus_light_sweep);
    EXPECT_EQ(goto_->count(), 0u);
    frame(sym::title::versus_light_sweep);  // 300: k below 0.5
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::title::versus_light_fade);

    put8(sym::title::two_player_light_flags + 3, 1);
    putf(kProcess + 0x9C, 0.5f);
    const std::vector<std::vector<uint8_t>> colours = {{50, 20, 0}, {25, 10, 0}, {0, 0, 0}};
    for (size_t f = 0; f < colours.size(); f++) {
        SCOPED_TRACE(f);
        EXPECT_EQ(destroy_->count(), 0u);
        frame(sym::title::versus_light_fade);
        EXPECT_EQ(colour(kLight1), colours[f]);
        EXPECT_EQ(colour(kLight2), colours[f]);
    }
    EXPECT_EQ(getf(kProcess + 0x9C), -0.25f);
    EXPECT_EQ(get8(sym::title::two_player_light_flags + 3), 0u);
    EXPECT_EQ(destroy_->count(), 1u);
}

}  // namespace
