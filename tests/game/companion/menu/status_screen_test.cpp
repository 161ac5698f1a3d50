// The status screen: its four-digit numbers with hidden leading zeros, the
// screen built once file 290 is loaded, the wrapping page change with its
// redraw, and the ways out.
#include <string>
#include <vector>

#include "menu_fixture.h"

namespace {

using namespace menu_test;
namespace cs = sym::companion;

class StatusScreenTest : public MenuTest {
protected:
    static constexpr uint32_t kValues = 0x80340000;

    void SetUp() override {
        MenuTest::SetUp();
        load_ = &fake(sym::resource_load_gated).returns(1);
        show_one_ = &fake(sym::page_markers_show);
        colour_ = &fake(sym::object_set_palette_color);
        // Upper values A-D, row values, then four pages of six.
        const uint16_t upper[4] = {120, 75, 200, 7};
        for (uint32_t i = 0; i < 4; i++) {
            put16(kValues + 2 * i, upper[i]);
            put32(cs::status_upper_values + 4 * i, kValues + 2 * i);
            put16(kValues + 0x10 + 2 * i, static_cast<uint16_t>(10 + i));
            put32(cs::status_row_values + 4 * i, kValues + 0x10 + 2 * i);
        }
        for (uint32_t p = 0; p < 4; p++) {
            const uint32_t page = kValues + 0x40 + 0x10 * p;
            for (uint32_t i = 0; i < 6; i++) put16(page + 2 * i, static_cast<uint16_t>(1000 * (p + 1) + i));
            put32(cs::status_page_values + 4 * p, page);
            put8(cs::status_page_palettes + 2 * p, static_cast<uint8_t>(0x30 + p));
            put8(cs::status_page_palettes + 2 * p + 1, static_cast<uint8_t>(0x40 + p));
        }
        for (uint32_t i = 0; i < 6; i++) {
            put16(cs::status_page_positions + 4 * i, static_cast<uint16_t>(150 + 10 * i));
            put16(cs::status_page_positions + 4 * i + 2, static_cast<uint16_t>(60 + 5 * i));
        }
        put_bytes(cs::status_page_name_frames, {16, 17, 18, 19});
        put_bytes(cs::status_page_name_colors, {3, 0, 4, 0, 5, 0, 6, 0});
    }

    // The value a run of digit sprites from `first` on shows (visible digits,
    // most significant first), read back from their texture offsets.
    std::string shown(uint32_t first, uint32_t digits = 4) const {
        std::vector<uint32_t> objects;
        for (uint32_t o = first; o != 0 && objects.size() < digits; o = get32(o + 0x10)) objects.push_back(o);
        std::string r;
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            const SpriteArgs& s = sprite(*it);
            if (visible(*it)) r.push_back(static_cast<char>('0' + s.s / s.width));
        }
        return r;
    }
    uint32_t newest() const { return chain(kWindow).back(); }

    testkit::Fake* load_ = nullptr;
    testkit::Fake* show_one_ = nullptr;
    testkit::Fake* colour_ = nullptr;
};

TEST_F(StatusScreenTest, NumbersHideOnlyTheZerosAboveTheHighestDigit) {
    struct Case {
        uint32_t value;
        const char* shows;
    };
    const Case cases[] = {{0, "0"},       {7, "7"},        {40, "40"},     {1005, "1005"},
                          {9999, "9999"}, {10234, "0234"}, {20000, "0000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const uint32_t first = chain(kWindow).size();
        call(cs::status_number_draw, {kWindow, kList, c.value, 130, 85, 0x19, 0, 1});
        const std::vector<uint32_t> objects = chain(kWindow);
        ASSERT_EQ(objects.size(), first + 4u);
        EXPECT_EQ(shown(objects[first]), c.shows);
        for (uint32_t k = 0; k < 4; k++) {
            const SpriteArgs& s = sprite(objects[first + k]);
            EXPECT_EQ(s.x, 130 - 8 * k);
            EXPECT_EQ(s.y, 85u);
            EXPECT_EQ(s.frame, 9u);
            EXPECT_EQ(palette(objects[first + k]), std::make_pair(0x19u, 0u));
        }
    }
}

TEST_F(StatusScreenTest, SmallDigitsSitSixPixelsApart) {
    call(cs::status_number_draw, {kWindow, kList, 352, 124, 134, 1, 0, 0});
    const std::vector<uint32_t> objects = chain(kWindow);
    ASSERT_EQ(objects.size(), 5u);
    const uint32_t first = objects[1];
    EXPECT_EQ(shown(first), "352");
    const SpriteArgs& units = sprite(first);
    EXPECT_EQ(units.frame, 8u);
    EXPECT_EQ(units.width, 7u);
    EXPECT_EQ(units.height, 8u);
    EXPECT_EQ(units.s, 14u);  // digit 2
    EXPECT_EQ(sprite(objects[2]).x, 118u);
}

TEST_F(StatusScreenTest, OpensOnceTheFileIsLoaded) {
    load_->returns(0);
    frame(cs::status_screen_open);
    frame(cs::status_screen_open);
    EXPECT_EQ(sprite_->count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(load_->call(0).a[1], 290u);

    load_->returns(1);
    frame(cs::status_screen_open);
    EXPECT_EQ(last_goto(), cs::status_screen_update);
    EXPECT_EQ(get8(kWindow + 0x91), 0u);
    const uint32_t marker = get32(cs::status_tab_marker);
    EXPECT_EQ(sprite(marker).frame, 14u);
    ASSERT_EQ(colour_->count(), 1u);
    EXPECT_EQ(colour_->call().a[0], marker);
    EXPECT_EQ(colour_->call().a[1], 0u);
    uint32_t name = get32(cs::status_tab_objects);
    for (uint32_t i = 0; i < 4; i++, name = get32(name + 0x10)) {
        EXPECT_EQ(sprite(name).frame, 16 + i);
        EXPECT_EQ(visible(name), i == 0);
        EXPECT_EQ(palette(name), std::make_pair(3 + i, 3 + i));
    }
    // After the page names: A, then C, the slash and B (the line reads
    // B / C), then D; the page is page 0's six values at their places.
    auto skip = [&](uint32_t o, uint32_t n) {
        for (uint32_t i = 0; i < n; i++) o = get32(o + 0x10);
        return o;
    };
    const uint32_t a = name, c = skip(a, 4), slash = skip(c, 4), b = skip(slash, 1), d = skip(b, 4);
    EXPECT_EQ(shown(a), "120");
    EXPECT_EQ(sprite(a).y, 69u);
    EXPECT_EQ(palette(a), std::make_pair(0x17u, 0u));
    EXPECT_EQ(shown(c), "200");
    EXPECT_EQ(sprite(c).x, 130u);
    EXPECT_EQ(sprite(slash).s, 80u);
    EXPECT_EQ(sprite(slash).x, 98u);
    EXPECT_EQ(shown(b), "75");
    EXPECT_EQ(sprite(b).x, 90u);
    EXPECT_EQ(shown(d), "7");
    EXPECT_EQ(sprite(d).y, 101u);
    EXPECT_EQ(shown(skip(d, 4)), "10");  // the first row value
    const uint32_t page = get32(cs::status_page_objects);
    EXPECT_EQ(page, skip(d, 4 + 16));
    EXPECT_EQ(shown(page), "1000");
    EXPECT_EQ(sprite(page).x, 150u + 27);
    EXPECT_EQ(sprite(page).y, 60u + 35);
    EXPECT_EQ(palette(page), std::make_pair(0x30u, 0x40u));
    EXPECT_EQ(skip(page, 6 * 4), 0u);  // the page's digits end the chain
}

TEST_F(StatusScreenTest, PagesWrapBothWaysAndARedrawShowsTheNewPage) {
    frame(cs::status_screen_open);
    struct Case {
        uint16_t dirs;
        uint8_t before, after;
        bool sound;
    };
    const Case cases[] = {{kUp, 0, 3, true}, {kDown, 3, 0, true}, {kDown, 1, 2, true}, {0, 2, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.before));
        put8(kWindow + 0x91, c.before);
        const size_t sounds_before = sounds(0x300);
        const uint32_t old_page = get32(cs::status_page_objects);
        pad(c.dirs, 0);
        frame(cs::status_screen_update);
        EXPECT_EQ(get8(kWindow + 0x91), c.after);
        EXPECT_EQ(sounds(0x300) - sounds_before, c.sound ? 1u : 0u);
        EXPECT_EQ(get8(kWindow + 0x94), 0u);
        if (c.sound) {
            EXPECT_FALSE(alive(old_page));
            const uint32_t page = get32(cs::status_page_objects);
            EXPECT_EQ(shown(page), std::to_string(1000 * (c.after + 1)));
            EXPECT_EQ(palette(page), std::make_pair(0x30u + c.after, 0x40u + c.after));
        } else {
            EXPECT_TRUE(alive(old_page));
        }
        EXPECT_EQ(show_one_->calls().back().a[1], get32(cs::status_tab_objects));
        EXPECT_EQ(show_one_->calls().back().a[2], 4u);
        const auto& pulse = pulse_->calls().back();
        EXPECT_EQ(pulse.a[0], get32(cs::status_tab_marker));
        EXPECT_EQ(pulse.a[1], 256u);
        EXPECT_EQ(pulse.a[3], 0u);
        EXPECT_EQ(pulse.stack, (std::vector<uint32_t>{1, 0x22, 0x22}));
    }
}

TEST_F(StatusScreenTest, BackKeepsTheWindowsFirstObjectAndStartCloses) {
    frame(cs::status_screen_open);
    pad(0, kB);
    frame(cs::status_screen_update);
    EXPECT_EQ(chain(kWindow), std::vector<uint32_t>{panel_});
    ASSERT_EQ(leave_->count(), 1u);
    EXPECT_EQ(leave_->call().a[1], sym::field_menu_build);
    EXPECT_EQ(leave_->call().a[2], 3u);
    EXPECT_EQ(leave_->call().a[3], 0u);

    pad(0, kStart);
    frame(cs::status_screen_update);
    EXPECT_EQ(window_close_->count(), 1u);
    ASSERT_EQ(leave_->count(), 2u);
    EXPECT_EQ(leave_->call(1).a[1], sym::window_closed_return);
    EXPECT_EQ(leave_->call(1).a[2], 3u);
    EXPECT_EQ(leave_->call(1).a[3], 1u);
}

}  // namespace
