// The number pop-up: the digits built for a value (leading zeros left out,
// inner zeros kept, out-of-range values held to what four cells can show),
// the parameter block of a digit, the delay before the digits appear, and the
// hold, drift, shrink and fade of both sides and the drifting style.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kProcess = 0x80600000, kList = 0x80601000;
constexpr uint32_t kObjects = 0x80610000, kSlots = 0x80620000;
constexpr uint32_t kGlyphRecord = 0x80630000, kGlyphA = 0x80630100, kGlyphB = 0x80630200;
constexpr double kCurve = 0.75, kCurveDrift = 1.25, kShrink = 0.03;

struct Digit {
    std::vector<uint8_t> block;
    uint32_t process, count_at;
};

class NumberPopupTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        digits.clear();
        fake(sym::object_create_counted).does([this](uint8_t*, MipsContext* c) {
            const uint32_t block = get32(sym::ui_object_descriptor + 0x0C);
            Digit d{{}, static_cast<uint32_t>(c->r4), static_cast<uint32_t>(c->r6)};
            for (uint32_t i = 0; i < 0x30; i++) d.block.push_back(get8(block + i));
            EXPECT_EQ(static_cast<uint32_t>(c->r5), sym::ui_object_descriptor);
            const uint32_t o = kObjects + 0x40 * digits.size();
            put32(kList + 4 * digits.size(), o);
            put32(o + 0x30, kSlots + 0x50 * digits.size());
            digits.push_back(d);
        });
        fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) { c->r2 = digits.size(); });
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::process_destroy);
        put32(sym::digit_glyph_image_record, kGlyphRecord);
        put32(kGlyphRecord, kGlyphA);
        put32(kGlyphRecord + 4, kGlyphB);
        put16(kGlyphA, 0x1234);
        put32(kGlyphB, 0x80ABCDEF);
        putd(sym::field::field_number_popup_curve, kCurve);
        putd(sym::field::field_number_popup_curve_drift, kCurveDrift);
        putd(sym::field::field_number_popup_shrink, kShrink);
    }
    static uint32_t half(const Digit& d, uint32_t at) { return d.block[at] << 8 | d.block[at + 1]; }
    void build(int32_t value, uint32_t style = 0) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, kProcess).a(1, static_cast<uint32_t>(value)).a(2, 120).a(3, 100).stack(4, style);
        c.call(sym::field::field_number_popup_build);
    }
    // The glyph cells and x positions of the digits built.
    std::vector<std::pair<uint32_t, uint32_t>> shown() const {
        std::vector<std::pair<uint32_t, uint32_t>> r;
        for (const Digit& d : digits) r.push_back({half(d, 0x2E) / 12, half(d, 0x00)});
        return r;
    }
    uint32_t slot(size_t i) const { return kSlots + 0x50 * i; }
    std::vector<Digit> digits;
    testkit::Fake *goto_, *destroy_;
};

TEST_F(NumberPopupTest, DigitsOfAValue) {
    using Shown = std::vector<std::pair<uint32_t, uint32_t>>;
    struct Case {
        int32_t value;
        Shown digits;
    };
    const Case cases[] = {
        {0, {{0, 120}}},
        {7, {{7, 120}}},
        {105, {{1, 96}, {0, 108}, {5, 120}}},
        {1000, {{1, 84}, {0, 96}, {0, 108}, {0, 120}}},
        {9999, {{9, 84}, {9, 96}, {9, 108}, {9, 120}}},
        {20, {{2, 108}, {0, 120}}},
        // Out of range: held to 0..9999, never a cell past the strip.
        {12345, {{9, 84}, {9, 96}, {9, 108}, {9, 120}}},
        {-5, {{0, 120}}},
        {0x8000, {{0, 120}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        digits.clear();
        put8(kProcess + 0x90, 0xEE);
        build(c.value);
        EXPECT_EQ(shown(), c.digits);
        EXPECT_EQ(get8(kProcess + 0x90), c.digits.size());
        EXPECT_EQ(get8(kProcess + 0xAB), c.digits.size());
        for (const Digit& d : digits) {
            EXPECT_EQ(d.process, kProcess);
            EXPECT_EQ(d.count_at, digits[0].count_at);
        }
    }
}

TEST_F(NumberPopupTest, ParameterBlockByStyle) {
    struct Case {
        uint32_t style;
        std::vector<uint8_t> colour;
    };
    const Case cases[] = {
        {1, {0, 255, 48, 255}}, {0, {255, 48, 0, 255}}, {3, {255, 48, 0, 255}}, {2, {255, 144, 0, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        digits.clear();
        build(4, c.style);
        ASSERT_EQ(digits.size(), 1u);
        const Digit& d = digits[0];
        EXPECT_EQ(half(d, 0x00), 120u);
        EXPECT_EQ(half(d, 0x02), 100u);
        EXPECT_EQ(half(d, 0x04), 12u);
        EXPECT_EQ(half(d, 0x06), 16u);
        EXPECT_EQ(std::vector<uint8_t>(d.block.begin() + 8, d.block.begin() + 12), c.colour);
        EXPECT_EQ(std::vector<uint8_t>(d.block.begin() + 12, d.block.begin() + 16),
                  (std::vector<uint8_t>{0, 0, 0, 255}));
        EXPECT_EQ(half(d, 0x10), 0x66u);
        EXPECT_EQ(half(d, 0x12), 0u);
        EXPECT_EQ(half(d, 0x18), 0x1234u);
        EXPECT_EQ(half(d, 0x1C) << 16 | half(d, 0x1E), 0x80ABCDEFu);
        EXPECT_EQ(half(d, 0x28), 128u);
        EXPECT_EQ(half(d, 0x2A), 16u);
        EXPECT_EQ(half(d, 0x2C), 0u);
        EXPECT_EQ(half(d, 0x2E), 48u);
    }
}

TEST_F(NumberPopupTest, DigitsAppearAfterTheDelay) {
    put8(kProcess + 0x98, 2);
    put16(kProcess + 0x94, 105);
    put8(kProcess + 0x96, 1);
    put8(kProcess + 0x97, 3);
    for (int frame = 1; frame <= 2; frame++) {
        call(sym::field::field_number_popup_start, {kProcess, kList});
        EXPECT_TRUE(digits.empty()) << frame;
    }
    call(sym::field::field_number_popup_start, {kProcess, kList});
    ASSERT_EQ(shown(), (std::vector<std::pair<uint32_t, uint32_t>>{{1, 176}, {0, 188}, {5, 200}}));
    EXPECT_EQ(half(digits[0], 0x08) >> 8, 255u);  // style 3's colour
    EXPECT_EQ(get16(kProcess + 0xA4), 200u);
    EXPECT_EQ(get16(kProcess + 0xA6), 100u);
    EXPECT_EQ(static_cast<int16_t>(get16(kProcess + 0xB0)), -20);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::field::field_number_popup_animate);
}

TEST_F(NumberPopupTest, HoldDriftShrinkFadeAndEnd) {
    struct Case {
        uint32_t side, style, x;
        double g;
        int32_t v, dir;
    };
    const Case cases[] = {{0, 0, 120, kCurve, 0, -1},
                          {1, 0, 200, kCurve, 0, 1},
                          {0, 3, 120, kCurveDrift, 10, -1},
                          {1, 3, 200, kCurveDrift, 10, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " style " << c.style);
        digits.clear();
        const size_t destroyed = destroy_->count();
        put8(kProcess + 0x98, 0);
        put16(kProcess + 0x94, 42);
        put8(kProcess + 0x96, c.side);
        put8(kProcess + 0x97, c.style);
        call(sym::field::field_number_popup_start, {kProcess, kList});
        ASSERT_EQ(digits.size(), 2u);
        for (size_t i = 0; i < 2; i++) {
            put16(slot(i), 0x5555);
            put8(slot(i) + 0x0B, 0x77);
        }
        // 20 frames of hold leave the digits where they were created.
        for (int f = 0; f < 20; f++) call(sym::field::field_number_popup_animate, {kProcess, kList});
        EXPECT_EQ(get16(slot(0)), 0x5555u);
        EXPECT_EQ(get8(slot(1) + 0x0B), 0x77u);
        for (int32_t t = 1; t <= 20; t++) {
            call(sym::field::field_number_popup_animate, {kProcess, kList});
            const float curve = static_cast<float>(t) * static_cast<float>(c.g) * static_cast<float>(t) / 2.0f;
            const int32_t y = static_cast<int32_t>(static_cast<float>(100 - c.dir * c.v * t) + c.dir * curve);
            for (size_t i = 0; i < 2; i++) {
                const int32_t k = 2 - static_cast<int32_t>(i);
                EXPECT_EQ(static_cast<int16_t>(get16(slot(i))), static_cast<int32_t>(c.x) + c.dir * 6 * t - 12 * k + 12)
                    << t;
                EXPECT_EQ(static_cast<int16_t>(get16(slot(i) + 2)), y) << t;
                EXPECT_EQ(get8(slot(i) + 0x0B), static_cast<uint32_t>(255 - 12 * t)) << t;
                EXPECT_EQ(getf(slot(i) + 0x34), static_cast<float>(1.0 - t * kShrink)) << t;
                EXPECT_EQ(getf(slot(i) + 0x38), static_cast<float>(1.0 - t * kShrink)) << t;
            }
        }
        EXPECT_EQ(get8(slot(1) + 0x0B), 15u);
        EXPECT_EQ(destroy_->count(), destroyed);
        call(sym::field::field_number_popup_animate, {kProcess, kList});
        ASSERT_EQ(destroy_->count(), destroyed + 1);
        EXPECT_EQ(destroy_->call(destroyed).a[0], kProcess);
    }
}

}  // namespace
