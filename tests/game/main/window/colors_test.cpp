// Colour setters and pulses: where each kind of object keeps its two colours,
// the newest-object rule, the explicit RGBA targets, the phase slots and the
// blend, the fade-out of a chain and the chain destruction.
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace {

using window_test::UiTest;

class ColorsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Palette: colour n = (n, n + 1, n + 2, n + 3); 34 is black.
        for (uint32_t n = 0; n < 64; n++)
            put_bytes(sym::ui_palette + 4 * n, {uint8_t(n), uint8_t(n + 1), uint8_t(n + 2), uint8_t(n + 3)});
        put_bytes(sym::ui_palette + 4 * 10, {0, 100, 200, 7});
        put_bytes(sym::ui_palette + 4 * 11, {200, 50, 0, 9});
        put_bytes(sym::ui_palette + 4 * 34, {0, 0, 0, 0});
    }
    // An object of the type with both colours of its slot record set to 0xEE.
    uint32_t object(uint32_t type) {
        const uint32_t o = make(kProcess, type);
        for (uint32_t i = 0; i < 16; i++) put8(slot(o) + 8 + i, 0xEE), put8(slot(o) + 72 + i, 0xEE);
        return o;
    }
    uint32_t pulse(uint32_t o, uint32_t step, uint32_t slot_index, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        game::GuestCall call(rdram(), ctx());
        call.a(0, o).a(1, step).a(2, slot_index).a(3, a).stack(4, b).stack(5, c).stack(6, d);
        return call.call(sym::object_pulse_palette_colors).v0();
    }
};

TEST_F(ColorsTest, PaletteColoursGoWhereTheTypeKeepsThem) {
    const uint32_t model = object(12), flat = object(13), other = object(6);
    call(sym::object_set_palette_colors, {model, 5, 6});
    call(sym::object_set_palette_colors, {flat, 0x107, 8});  // the colour number is a byte
    call(sym::object_set_palette_colors, {other, 5, 6});
    EXPECT_EQ(rgba(slot(model) + 72), (std::vector<uint8_t>{5, 6, 7, 8}));
    EXPECT_EQ(rgba(slot(model) + 76), (std::vector<uint8_t>{6, 7, 8, 9}));
    EXPECT_EQ(rgba(slot(model) + 8), (std::vector<uint8_t>(4, 0xEE)));
    EXPECT_EQ(rgba(slot(flat) + 8), (std::vector<uint8_t>{7, 8, 9, 10}));
    EXPECT_EQ(rgba(slot(flat) + 12), (std::vector<uint8_t>{8, 9, 10, 11}));
    EXPECT_EQ(rgba(slot(flat) + 72), (std::vector<uint8_t>(4, 0xEE)));
    EXPECT_EQ(get_bytes(slot(other) + 8, 8), (std::vector<uint8_t>(8, 0xEE)));
    EXPECT_EQ(get_bytes(slot(other) + 72, 8), (std::vector<uint8_t>(8, 0xEE)));
}

TEST_F(ColorsTest, ProcessPaletteColoursTakeOnlyTheNewestObject) {
    const uint32_t first = object(13), last = object(13);
    call(sym::process_set_palette_colors, {kProcess, 5, 6});
    EXPECT_EQ(rgba(slot(first) + 8), (std::vector<uint8_t>(4, 0xEE)));
    EXPECT_EQ(rgba(slot(last) + 8), (std::vector<uint8_t>{5, 6, 7, 8}));
    EXPECT_EQ(rgba(slot(last) + 12), (std::vector<uint8_t>{6, 7, 8, 9}));
}

TEST_F(ColorsTest, ProcessPaletteColoursWithoutObjectsWriteNothing) {
    // A stale list entry 255 pointing at an object must not be coloured.
    const uint32_t stray = make(kProcess2, 13);
    put32(kList + 4 * 255, stray);
    const testkit::Snapshot before = snapshot();
    call(sym::process_set_palette_colors, {kProcess, 5, 6});
    expect_only_changed(before, {});
}

TEST_F(ColorsTest, RgbGoesToTheModelRecordOrTheSlotRecord) {
    const uint32_t plain = object(13), modelled = object(6);
    const uint32_t model_record = 0x80340000;
    put32(modelled + 0x2C, model_record);
    auto rgb = [&](uint32_t fn, uint32_t o) {
        game::GuestCall(rdram(), ctx()).a(0, o).a(1, 0x111).a(2, 0x22).a(3, 0x33).stack(4, 0x44).call(fn);
    };
    rgb(sym::object_set_rgb, plain);
    rgb(sym::object_set_rgb2, modelled);
    EXPECT_EQ(rgba(slot(plain) + 72), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(rgba(slot(plain) + 76), (std::vector<uint8_t>(4, 0xEE)));
    EXPECT_EQ(rgba(model_record + 76), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(rgba(slot(modelled) + 76), (std::vector<uint8_t>(4, 0xEE)));
}

TEST_F(ColorsTest, ProcessRgbColoursEveryObjectAndNothingWithoutObjects) {
    const testkit::Snapshot before = snapshot();
    game::GuestCall(rdram(), ctx()).a(0, kProcess).a(1, 1).a(2, 2).a(3, 3).stack(4, 4).call(sym::process_set_rgb);
    expect_only_changed(before, {});
    const uint32_t a = object(12), b = object(13), c = object(6);
    game::GuestCall(rdram(), ctx()).a(0, kProcess).a(1, 1).a(2, 2).a(3, 3).stack(4, 4).call(sym::process_set_rgb);
    for (uint32_t o : {a, b, c}) EXPECT_EQ(rgba(slot(o) + 72), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(ColorsTest, PulseBlendsByThePhaseSine) {
    const uint32_t model = object(12), flat = object(13);
    // A quarter turn: k = 1, colour B exactly; three quarters: k = 0, colour A.
    call(sym::pulse_phases_set, {0x0800});
    EXPECT_EQ(pulse(model, 0, 2, 10, 11, 11, 10), 0x800u);
    EXPECT_EQ(rgba(slot(model) + 72), (std::vector<uint8_t>{200, 50, 0, 0xEE}));  // alpha untouched
    EXPECT_EQ(rgba(slot(model) + 76), (std::vector<uint8_t>{0, 100, 200, 0xEE}));
    EXPECT_EQ(pulse(flat, 0x1000, 2, 10, 11, 11, 10), 0x1800u);
    EXPECT_EQ(rgba(slot(flat) + 8), (std::vector<uint8_t>{0, 100, 200, 0xEE}));
    EXPECT_EQ(rgba(slot(flat) + 12), (std::vector<uint8_t>{200, 50, 0, 0xEE}));
    // Half a turn: k = 0.5; the blend truncates 0 + 200 * 0.5, 100 - 50 * 0.5, 200 - 200 * 0.5.
    call(sym::pulse_phases_set, {0x1000});
    pulse(flat, 0, 4, 10, 11, 34, 10);
    EXPECT_EQ(rgba(slot(flat) + 8), (std::vector<uint8_t>{100, 75, 100, 0xEE}));
    EXPECT_EQ(rgba(slot(flat) + 12), (std::vector<uint8_t>{200, 50, 0, 0xEE}));  // pair C = 34 kept
    // Colour A = 34 keeps the first colour but still blends the second pair.
    pulse(model, 0, 4, 34, 11, 11, 10);
    EXPECT_EQ(rgba(slot(model) + 72), (std::vector<uint8_t>{200, 50, 0, 0xEE}));
    EXPECT_EQ(rgba(slot(model) + 76), (std::vector<uint8_t>{100, 75, 100, 0xEE}));
    // Other types: no colour, but the phase advances.
    const uint32_t other = object(6);
    EXPECT_EQ(pulse(other, 0x10, 0, 10, 11, 10, 11), 0x1010u);
    EXPECT_EQ(get16(sym::pulse_phase_table), 0x1010u);
    EXPECT_EQ(get_bytes(slot(other) + 72, 8), (std::vector<uint8_t>(8, 0xEE)));
}

TEST_F(ColorsTest, PhaseSlotsAreSeparateAndWrapAtThirteenBits) {
    call(sym::pulse_phases_set, {0x1FF0});
    const uint32_t flat = object(13);
    EXPECT_EQ(call(sym::object_pulse_alpha, {flat, 0x20, 3}), 0x10u);
    EXPECT_EQ(get16(sym::pulse_phase_table + 6), 0x10u);
    EXPECT_EQ(call(sym::object_pulse_alpha, {flat, 0xFFF0, 1}), 0x1FE0u);  // a negative step
    for (uint32_t s : {0u, 2u, 4u}) EXPECT_EQ(get16(sym::pulse_phase_table + 2 * s), 0x1FF0u);
}

TEST_F(ColorsTest, AlphaPulseFollowsTheSine) {
    const uint32_t model = object(12), flat = object(13), other = object(6);
    struct Case {
        uint32_t phase, alpha;
    };
    for (const Case& c : {Case{0x1000, 127}, Case{0x0800, 255}, Case{0x1800, 0}, Case{0x0000, 127}}) {
        call(sym::pulse_phases_set, {c.phase});
        call(sym::object_pulse_alpha, {model, 0, 0});
        call(sym::object_pulse_alpha, {flat, 0, 0});
        call(sym::object_pulse_alpha, {other, 0, 0});
        EXPECT_EQ(get8(slot(model) + 75), c.alpha) << c.phase;
        EXPECT_EQ(get8(slot(flat) + 11), c.alpha) << c.phase;
        EXPECT_EQ(get8(slot(model) + 74), 0xEEu);
    }
    EXPECT_EQ(get_bytes(slot(other) + 8, 8), (std::vector<uint8_t>(8, 0xEE)));
    EXPECT_EQ(get_bytes(slot(other) + 72, 8), (std::vector<uint8_t>(8, 0xEE)));
}

TEST_F(ColorsTest, FadeOutStepsTheChainAndDestroysAtTheTwelfthStep) {
    const uint32_t a = object(13), b = object(13), c = object(13);
    put8(slot(a) + 11, 255), put8(slot(b) + 11, 255), put8(slot(c) + 11, 40);
    call(sym::object_fade_out_step, {a});
    // c: 40 -> 20 stays; the successor steps before its predecessor.
    EXPECT_EQ(get8(slot(c) + 11), 20u);
    EXPECT_TRUE(destroyed_.empty());
    call(sym::object_fade_out_step, {a});
    ASSERT_EQ(destroyed_, (std::vector<uint32_t>{c}));
    for (int step = 3; step <= 11; step++) call(sym::object_fade_out_step, {a});
    EXPECT_EQ(get8(slot(a) + 11), 35u);
    EXPECT_EQ(destroyed_.size(), 1u);
    call(sym::object_fade_out_step, {a});
    EXPECT_EQ(destroyed_, (std::vector<uint32_t>{c, b, a}));
    EXPECT_EQ(get32(kProcess + 0x24), 0u);
}

TEST_F(ColorsTest, FadeOutBelowTwentyWrapsAndStays) {
    const uint32_t a = object(13);
    put8(slot(a) + 11, 5);
    call(sym::object_fade_out_step, {a});
    EXPECT_EQ(get8(slot(a) + 11), 241u);
    EXPECT_TRUE(destroyed_.empty());
}

TEST_F(ColorsTest, ChainAndProcessDestruction) {
    call(sym::object_destroy_chain, {0});
    EXPECT_EQ(call(sym::process_destroy_objects, {kProcess}), 0u);
    EXPECT_TRUE(destroyed_.empty());
    const uint32_t a = object(13), b = object(12), c = object(13);
    const uint32_t other = make(kProcess2, 13);
    call(sym::object_destroy_chain, {b});
    EXPECT_EQ(destroyed_, (std::vector<uint32_t>{b, c}));
    EXPECT_EQ(chain(kProcess), (std::vector<uint32_t>{a}));
    EXPECT_EQ(call(sym::process_destroy_objects, {kProcess}), 1u);
    EXPECT_EQ(destroyed_, (std::vector<uint32_t>{b, c, a}));
    EXPECT_EQ(chain(kProcess2), (std::vector<uint32_t>{other}));
}

}  // namespace
