// The byte interpolation, the fades into the objects' slot records, the
// ambient tint and the effect lights block.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effect_fixture.h"

namespace effect_test {
namespace {

class ColorsTest : public EffectTest {
protected:
    static constexpr uint32_t kEffect = 0x80240000, kList = 0x80241000;
    static constexpr uint32_t kObjects = 0x80242000, kSlots = 0x80243000;

    // n display objects in the list, each with its slot record.
    void objects(uint32_t n) {
        for (uint32_t i = 0; i < n; i++) {
            put32(kList + 4 * i, kObjects + 0x40 * i);
            put32(kObjects + 0x40 * i + 0x30, kSlots + 0x100 * i);
        }
    }
    void colors(std::initializer_list<uint8_t> c16) { put_bytes(kEffect + 0x78, c16); }
    uint32_t lerp(uint32_t a, uint32_t b, float t) { return call(sym::common::byte_lerp, {a, b, f32_bits(t)}); }
    std::vector<uint8_t> slot(uint32_t i, uint32_t color) const { return get_bytes(kSlots + 0x100 * i + color, 4); }
    std::vector<uint8_t> lights() const { return get_bytes(sym::common::effect_lights, 24); }
};

TEST_F(ColorsTest, ByteLerpTruncatesAndWraps) {
    struct Case {
        uint32_t a, b;
        float t;
        uint32_t want;
    };
    const Case cases[] = {
        {0, 255, 0.5f, 127},
        {255, 0, 0.5f, 127},
        {10, 10, 123.0f, 10},
        {0, 255, 1.1f, 24},   // 280.5 wraps in the low byte
        {255, 0, 1.1f, 255},  // negative
        {255, 0, 1.0f, 0},
        {0, 255, 1.0f, 255},
        {200, 0, 1.0000001f, 0},    // just below zero truncates to 0, not negative
        {0x180, 0x1FF, 0.5f, 191},  // only the low bytes count
        {0, 255, std::numeric_limits<float>::quiet_NaN(), 255},
        {0, 255, 1e30f, 255},  // beyond the integer range
        {0, 255, std::numeric_limits<float>::infinity(), 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.t);
        EXPECT_EQ(lerp(c.a, c.b, c.t), c.want);
    }
}

TEST_F(ColorsTest, FadeStepWritesBothColoursToEveryObject) {
    objects(3);
    put8(kEffect + 0x94, 2);
    colors({0, 210, 100, 255, 210, 0, 100, 0, 42, 0, 0, 0, 0, 42, 21, 210});
    put32(kSlots + 0x200 + 0x48, 0xAAAAAAAA);  // the third object is not counted
    struct Case {
        uint16_t elapsed, duration;
        std::vector<uint8_t> c1, c2;
    };
    const Case cases[] = {
        {0, 20, {10, 200, 100, 242}, {40, 2, 1, 10}},      // t = 1/21
        {20, 20, {210, 0, 100, 0}, {0, 42, 21, 210}},      // the end colours
        {0, 0, {210, 0, 100, 0}, {0, 42, 21, 210}},        // t = 1
        {1, 0, {164, 255, 100, 255}, {255, 84, 42, 164}},  // t = 2 runs past (42 to 0 turns negative)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.elapsed << "/" << c.duration);
        put16(kEffect + 0x92, c.elapsed);
        put16(kEffect + 0x90, c.duration);
        call(sym::common::effect_fade_step, {kEffect, kList});
        for (uint32_t i = 0; i < 2; i++) {
            EXPECT_EQ(slot(i, 0x48), c.c1) << i;
            EXPECT_EQ(slot(i, 0x4C), c.c2) << i;
        }
        EXPECT_EQ(get32(kSlots + 0x200 + 0x48), 0xAAAAAAAAu);
        EXPECT_EQ(get16(kEffect + 0x92), c.elapsed);
    }
}

TEST_F(ColorsTest, ColourWritersToOneSlotAndToNoObjects) {
    colors({0, 0, 0, 0, 100, 100, 100, 100, 200, 200, 200, 200, 0, 0, 0, 0});
    call(sym::common::effect_color1_to_slot, {kEffect, kSlots, f32_bits(0.5f)});
    call(sym::common::effect_color2_to_slot, {kEffect, kSlots, f32_bits(0.25f)});
    EXPECT_EQ(slot(0, 0x48), (std::vector<uint8_t>{50, 50, 50, 50}));
    EXPECT_EQ(slot(0, 0x4C), (std::vector<uint8_t>{150, 150, 150, 150}));

    objects(1);
    put8(kEffect + 0x94, 0);
    const auto before = snapshot();
    call(sym::common::effect_color1_to_objects, {kEffect, kList, f32_bits(1.0f)});
    call(sym::common::effect_color2_to_objects, {kEffect, kList, f32_bits(1.0f)});
    expect_only_changed(before, {});
}

TEST_F(ColorsTest, AmbientTintFromGrey) {
    struct Case {
        uint32_t r, g, b;
        bool alpha;
        uint32_t t;  // float bits, or the alpha byte
        std::vector<uint8_t> want;
    };
    const Case cases[] = {
        {255, 0, 0, false, f32_bits(1.0f), {255, 0, 0}},
        {255, 0, 0, false, f32_bits(0.0f), {128, 128, 128}},
        {0x1FF, 0, 0x100, true, 128, {191, 64, 64}},  // t = 0.5
        {255, 0, 128, true, 0x1FF, {254, 0, 128}},    // t = 255/256
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b << " " << c.t);
        call(c.alpha ? sym::common::effect_ambient_tint_alpha : sym::common::effect_ambient_tint, {c.r, c.g, c.b, c.t});
        EXPECT_EQ(get_bytes(sym::common::effect_lights, 3), c.want);
        EXPECT_EQ(get_bytes(sym::common::effect_lights + 4, 3), c.want);
    }
}

TEST_F(ColorsTest, LightsResetAndSet) {
    put_bytes(sym::common::effect_lights, std::vector<uint8_t>(24, 0xAA));
    call(sym::common::effect_lights_reset);
    const std::vector<uint8_t> reset = {128, 128, 128, 0, 128, 128,  128, 0, 0,    255,  255,  0,
                                        0,   255, 255, 0, 0,   0x81, 0,   0, 0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(lights(), reset);

    put_bytes(sym::common::effect_lights, std::vector<uint8_t>(24, 0xAA));
    game::GuestCall c(rdram(), ctx());
    c.a(0, 0x101).a(1, 2).a(2, 3).a(3, 4).stack(4, 5).stack(5, 6).stack(6, 0x17F).stack(7, 0x80).stack(8, 0xFF);
    c.call(sym::common::effect_lights_set);
    const std::vector<uint8_t> set = {1, 2, 3, 0, 1,    2,    3,    0, 4,    5,    6,    0,
                                      4, 5, 6, 0, 0x7F, 0x80, 0xFF, 0, 0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(lights(), set);
}

}  // namespace
}  // namespace effect_test
