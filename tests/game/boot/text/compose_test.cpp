// Text slot composition over synthetic tables: escapes and their values,
// placing, the end of the line, centring and the empty text. The glyph
// drawing and mapping are faked; the advance comes from the font table.
#include <gtest/gtest.h>

#include <string>

#include "boot/text/text.h"
#include "game/kit.h"
#include "testkit/guest.h"
#include "testkit/registered.h"
#include "text_rig.h"

namespace {

namespace ts = game::boot::text_slot;

constexpr uint32_t kText = 0x80400000;
constexpr uint32_t kString = 0x80400100;
constexpr uint16_t kBlank = 0xA1A1;

class ComposeTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        testkit::install_registered_functions(game::sections::boot);
        // ASCII c is code 0xA300 + c; the blank is the wide blank.
        for (uint32_t c = 0x20; c < 0x80; c++) put16(sym::text_ascii_codes + 2 * (c - 0x20), 0xA300 + c);
        put16(sym::text_ascii_codes, kBlank);
        // Advances: font 0 10 texels, font 1 8, font 2 16, font 3 4.
        put_bytes(sym::font_advance_table, {10, 8, 16, 4, 10, 10});
        fake(sym::font_map_char).does([](uint8_t*, MipsContext* c) { c->r2 = c->r5 & 0xFFFF; });
        blit_ = &fake(sym::glyph_blit);
    }
    uint32_t compose(uint32_t slot, int32_t x, int32_t y, const std::string& text, std::vector<uint32_t> values = {}) {
        put_bytes(kText, text_rig::c_string(text));
        game::GuestCall c(rdram(), ctx());
        c.a(0, slot).a(1, static_cast<uint32_t>(x)).a(2, static_cast<uint32_t>(y)).a(3, kText);
        for (size_t i = 0; i < values.size(); i++) c.stack(4 + i, values[i]);
        return c.call(sym::text_slot_compose).v0();
    }
    std::vector<uint8_t> glyph(uint32_t slot, uint32_t k) const {
        return get_bytes(ts::record(slot) + ts::glyphs + 8 * k, 8);
    }
    // The codes drawn: the faked mapping answers the code as the glyph.
    std::vector<uint32_t> drawn() const {
        std::vector<uint32_t> out;
        for (const auto& c : blit_->calls()) out.push_back(c.a[3]);
        return out;
    }
    static int16_t s16(uint16_t v) { return static_cast<int16_t>(v); }
    testkit::Fake* blit_ = nullptr;
};

TEST_F(ComposeTest, PlacesGlyphsWithTheAttributesInForceAndSumsTheirWaits) {
    put_bytes(kString, {'a', 0xA4, 0xA2, 0});
    const uint32_t w = compose(0x103, 10, -4, "A%w%p%mB%c%q%s%a%f%hC", {4, 7, 1, 77, 0x109, kString, 128, 2, 5});
    EXPECT_EQ(w, 16u);  // B, a, the two-byte code and C wait 4
    const uint32_t s = ts::record(3);
    EXPECT_EQ(drawn(), (std::vector<uint32_t>{0xA341, 0xA342, 0xA361, 0xA4A2, 0xA343}));
    EXPECT_EQ(blit_->calls()[1].a[0], 3u);
    EXPECT_EQ(blit_->calls()[1].a[1], 10u);  // x within the slot
    EXPECT_EQ(blit_->calls()[1].a[2], 1u);   // font
    EXPECT_EQ(glyph(3, 0), (std::vector<uint8_t>{0, 0, 255, 0, 10, 0, 0, 0}));
    EXPECT_EQ(glyph(3, 1), (std::vector<uint8_t>{1, 0, 255, 7, 8, 4, 0, 0}));
    EXPECT_EQ(glyph(3, 4), (std::vector<uint8_t>{1, 0, 128, 7, 8, 4, 2, 5}));
    EXPECT_EQ(get8(s + ts::glyphs + 8 * 5), ts::kEndMarker);
    EXPECT_EQ(get8(s + ts::changed), 1u);
    EXPECT_EQ(get8(s + ts::shown), 1u);
    EXPECT_EQ(get16(s + ts::x), 10u);
    EXPECT_EQ(s16(get16(s + ts::y)), -4);
    EXPECT_EQ(get16(s + ts::wait), 77u);
    EXPECT_EQ(get8(s + ts::attributes), 9u);
}

TEST_F(ComposeTest, NumbersAreFormattedAndPlacedAsText) {
    // "%o" shows the padding blanks as wide zeros; "%s" of an empty string
    // places nothing but takes its value; "%%" and unknown letters place nothing.
    put_bytes(kString, {0});
    compose(0, 0, 0, "%05d|%05o|%x|%s%d%%%z", {42, 42, 0xBEEF, kString, 7});
    const std::vector<uint32_t> want = {kBlank, kBlank, kBlank, 0xA334, 0xA332, 0xA37C, 0xA3B0, 0xA3B0, 0xA3B0,
                                        0xA334, 0xA332, 0xA37C, 0xA342, 0xA345, 0xA345, 0xA346, 0xA37C, 0xA337};
    EXPECT_EQ(drawn(), want);
    // A negative number keeps its sign before the padding.
    compose(0, 0, 0, "%03d", {static_cast<uint32_t>(-5)});
    const auto all = drawn();
    EXPECT_EQ(std::vector<uint32_t>(all.end() - 4, all.end()), (std::vector<uint32_t>{0xA32D, kBlank, kBlank, 0xA335}));
}

TEST_F(ComposeTest, EscapesWithoutGlyphsShowTheSlotAndKeepItsList) {
    compose(5, 0, 0, "XY");
    const auto list = get_bytes(ts::record(5) + ts::glyphs, 24);
    put8(ts::record(5) + ts::shown, 0);
    EXPECT_EQ(compose(5, 0, 0, "%m%%", {2}), 0u);
    EXPECT_EQ(get_bytes(ts::record(5) + ts::glyphs, 24), list);
    EXPECT_EQ(get8(ts::record(5) + ts::shown), 1u);
    // A "%" or a "%0" and its digit at the end end the text.
    const size_t before = blit_->count();
    compose(5, 0, 0, "A%");
    compose(5, 0, 0, "A%05");
    EXPECT_EQ(blit_->count(), before + 2);
    // A lead byte just before the NUL is placed alone.
    compose(5, 0, 0, "\xA4");
    EXPECT_EQ(blit_->calls().back().a[3], 0xA400u);
    EXPECT_EQ(get8(ts::record(5) + ts::glyphs + 8), ts::kEndMarker);
}

TEST_F(ComposeTest, LinesEndAtTheTextureWidthOrThirtyTwoGlyphs) {
    // Sixteen glyphs of font 2 fill 256 texels exactly; the seventeenth does
    // not fit and ends the list, and the line still counts 256 wide.
    compose(6, 2000, 0, "%m" + std::string(20, 'W'), {2});
    EXPECT_EQ(blit_->count(), 16u);
    EXPECT_EQ(glyph(6, 16), (std::vector<uint8_t>{255, 0, 255, 0, 0, 0, 0, 0}));
    EXPECT_EQ(get16(ts::record(6) + ts::x), 32u);  // (320 - 256) / 2

    // Font 3 advances 4 texels: 32 glyphs, then the end marker in the 33rd
    // record; the next slot's record is not touched.
    put8(ts::record(8), 0x5A);
    compose(7, 0, 0, "%m" + std::string(40, 'i'), {3});
    EXPECT_EQ(blit_->count(), 48u);
    EXPECT_EQ(get8(ts::record(7) + ts::glyphs + 8 * 32), ts::kEndMarker);
    EXPECT_EQ(get8(ts::record(8)), 0x5Au);
}

TEST_F(ComposeTest, CentringAndTheEmptyTextAndTheSlotBound) {
    const struct {
        int32_t x;
        int16_t want;
    } cases[] = {{2000, 110}, {1160, 110}, {841, -209}, {840, 840}, {-30, -30}};
    for (const auto& c : cases) {
        compose(2, c.x, 0, std::string(10, 'n'));
        EXPECT_EQ(s16(get16(ts::record(2) + ts::x)), c.want) << c.x;
    }

    // The empty text restores the defaults and hides the slot.
    for (uint32_t i = 0; i < 10; i++) put8(sym::text_slot_default_attributes + i, static_cast<uint8_t>(0x40 + i));
    for (uint32_t i = 0; i < 8; i++) put8(sym::text_slot_default_glyph + i, static_cast<uint8_t>(0x50 + i));
    EXPECT_EQ(compose(2, 100, 100, ""), 0u);
    const uint32_t s = ts::record(2);
    EXPECT_EQ(get_bytes(s, 18), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46,
                                                      0x47, 0x48, 0x49}));
    EXPECT_EQ(glyph(2, 0), (std::vector<uint8_t>{0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57}));

    // Slot 28 is refused and glyph_state keeps the last glyph's attributes.
    compose(2, 0, 0, "%wA", {3});
    const auto state = get_bytes(sym::glyph_state, 8);
    const auto before = snapshot();
    EXPECT_EQ(compose(28, 0, 0, "A"), 0u);
    expect_only_changed(before, {{kText, kText + 2}});
    EXPECT_EQ(get_bytes(sym::glyph_state, 8), state);
}

}  // namespace
