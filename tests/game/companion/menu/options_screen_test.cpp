// The options screen: the six settings' readers and writers, the screen
// opened on the settings' choices, and the row and choice moves that are
// written into the settings at once.
#include <string>
#include <vector>

#include "menu_fixture.h"

namespace {

using namespace menu_test;
namespace cs = sym::companion;

constexpr uint16_t kLeft = 0x0200, kRight = 0x0100;

struct Setting {
    uint32_t reader, writer, place;
    uint8_t first, second;  // stored for choices 1 and 2
};
const Setting kSettings[6] = {
    {cs::option_get_bc07, cs::option_set_bc07, sym::game_state + 0x17, 0, 1},
    {cs::option_get_bc08, cs::option_set_bc08, sym::game_state + 0x18, 1, 0xFF},
    {cs::option_get_bc09, cs::option_set_bc09, sym::game_state + 0x19, 1, 0xFF},
    {cs::option_get_dccc, cs::option_set_dccc, sym::player_attributes + 0x8C, 0, 1},
    {cs::option_get_bc0b, cs::option_set_bc0b, sym::game_state + 0x1B, 1, 0},
    {cs::option_get_bc0c, cs::option_set_bc0c, sym::game_state + 0x1C, 1, 0},
};

class OptionsScreenTest : public MenuTest {
protected:
    static constexpr uint32_t kTexts = 0x80340000;

    void SetUp() override {
        MenuTest::SetUp();
        load_ = &fake(sym::resource_load_gated).returns(1);
        for (uint32_t i = 0; i < 6; i++) {
            put32(cs::option_getters + 4 * i, kSettings[i].reader);
            put32(cs::option_setters + 4 * i, kSettings[i].writer);
            put8(kSettings[i].place, kSettings[i].first);  // the title's defaults
            for (uint32_t t = 0; t < 3; t++) {
                const uint32_t at = kTexts + 0x20 * (3 * i + t);
                const std::string s = "o" + std::to_string(i) + "." + std::to_string(t);
                for (size_t k = 0; k < s.size(); k++) put8(at + static_cast<uint32_t>(k), static_cast<uint8_t>(s[k]));
                put32(cs::option_texts + 12 * i + 4 * t, at);
            }
        }
    }
    void open() {
        frame(cs::options_screen_open);
        lines_.clear();
    }
    uint32_t choice(uint32_t row, uint32_t side) const {
        uint32_t o = get32(cs::options_choice_objects);
        for (uint32_t i = 0; i < 2 * row + side; i++) o = get32(o + 0x10);
        return o;
    }
    const TextLine& line(uint32_t slot) const {
        for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
            if (it->slot == slot) return *it;
        }
        static const TextLine none{};
        ADD_FAILURE() << "no text in slot " << slot;
        return none;
    }

    testkit::Fake* load_ = nullptr;
};

TEST_F(OptionsScreenTest, ReadersAndWritersKeepTheirSettings) {
    for (const Setting& s : kSettings) {
        SCOPED_TRACE(s.reader);
        call(s.writer, {2});
        EXPECT_EQ(get8(s.place), s.second);
        EXPECT_EQ(call(s.reader), 2u);
        call(s.writer, {3});  // not a choice: ignored
        call(s.writer, {0});
        EXPECT_EQ(get8(s.place), s.second);
        call(s.writer, {0x101});  // the low byte is the choice
        EXPECT_EQ(get8(s.place), s.first);
        EXPECT_EQ(call(s.reader), 1u);
        put8(s.place, 0x55);  // anything but the choice-1 value reads 2
        EXPECT_EQ(call(s.reader), 2u);
    }
}

TEST_F(OptionsScreenTest, OpensOnTheSettingsChoicesAtRowZero) {
    load_->returns(0);
    frame(cs::options_screen_open);
    EXPECT_EQ(sprite_->count(), 0u);
    EXPECT_EQ(load_->call().a[1], 292u);
    load_->returns(1);
    put8(kSettings[4].place, kSettings[4].second);
    put8(kWindow + 0x96, 4);
    frame(cs::options_screen_open);

    EXPECT_EQ(last_goto(), cs::options_screen_update);
    EXPECT_EQ(get8(kWindow + 0x96), 0u);
    EXPECT_EQ(sprite(get32(cs::menu_title_object)).image, 526u);
    for (uint32_t i = 0; i < 6; i++) {
        SCOPED_TRACE(i);
        const uint8_t value = i == 4 ? 2 : 1;
        EXPECT_EQ(get8(cs::options_values + i), value);
        const uint32_t left = choice(i, 0), right = choice(i, 1);
        EXPECT_EQ(sprite(left).x, 148u);
        EXPECT_EQ(sprite(right).x, 218u);
        EXPECT_EQ(sprite(left).y, 70 + 20 * i);
        EXPECT_EQ(palette(left), value == 1 ? std::make_pair(0x10u, 0x11u) : std::make_pair(2u, 0u));
        EXPECT_EQ(palette(right), value == 2 ? std::make_pair(0x10u, 0x11u) : std::make_pair(2u, 0u));
        EXPECT_EQ(alpha_of(left), i == 0 ? 255 : 110);
        EXPECT_EQ(alpha_of(right), i == 0 ? 255 : 110);
        const TextLine& name = line(2 + 3 * i);
        EXPECT_EQ(name.x, 55u);
        EXPECT_EQ(name.text, "o" + std::to_string(i) + ".0");
        EXPECT_EQ(name.words[0], i == 0 ? 255u : 110u);
        EXPECT_EQ(line(3 + 3 * i).x, 1180u);
        EXPECT_EQ(line(3 + 3 * i).words[0], i == 0 ? 255u : 110u);
        EXPECT_EQ(line(4 + 3 * i).x, 1250u);
        EXPECT_EQ(line(4 + 3 * i).words[0], 110u);
    }
    EXPECT_EQ(y_of(get32(cs::menu_arrow)), 74);
}

TEST_F(OptionsScreenTest, MovesAndChoicesAreWrittenAtOnce) {
    open();
    struct Case {
        uint16_t dirs;
        uint8_t row_before, row_after, value_after;
        size_t sounds;
    };
    // Rows 2 and 3 start at choice 1.
    const Case cases[] = {
        {kDown, 2, 3, 1, 1},                                                    // one sound for the row
        {kRight, 3, 3, 2, 1},                                                   // one for the choice
        {kRight, 3, 3, 2, 0},                                                   // already 2: nothing
        {kLeft, 3, 3, 1, 1},  {kLeft, 3, 3, 1, 0}, {kUp | kRight, 0, 0, 2, 1},  // a refused up falls through to right
        {kDown, 5, 5, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.row_before));
        put8(kWindow + 0x96, c.row_before);
        lines_.clear();
        const size_t before = sounds(0x300);
        pad(c.dirs, 0);
        frame(cs::options_screen_update);
        const uint32_t row = c.row_after;
        EXPECT_EQ(get8(kWindow + 0x96), row);
        EXPECT_EQ(get8(cs::options_values + row), c.value_after);
        EXPECT_EQ(sounds(0x300) - before, c.sounds);
        // Written into the setting this frame.
        EXPECT_EQ(get8(kSettings[row].place), c.value_after == 1 ? kSettings[row].first : kSettings[row].second);
        EXPECT_EQ(palette(choice(row, 1)), c.value_after == 2 ? std::make_pair(0x10u, 0x11u) : std::make_pair(2u, 0u));
        EXPECT_EQ(alpha_of(choice(row, 0)), 255);
        EXPECT_EQ(line(3 + 3 * row).words[0], c.value_after == 1 ? 255u : 110u);
        EXPECT_EQ(line(4 + 3 * row).words[0], c.value_after == 2 ? 255u : 110u);
        EXPECT_EQ(y_of(get32(cs::menu_arrow)), static_cast<int32_t>(74 + 20 * row));
        const auto& pulse = pulse_->calls().back();
        EXPECT_EQ(pulse.a[0], get32(cs::menu_arrow));
        EXPECT_EQ(pulse.a[1], 384u);
    }
}

TEST_F(OptionsScreenTest, RowsWithoutReaderOrWriter) {
    put32(cs::option_getters + 4 * 1, 0);
    put32(cs::option_setters + 4 * 2, 0);
    put8(cs::options_values + 1, 2);
    open();
    EXPECT_EQ(get8(cs::options_values + 1), 2u);  // kept
    put8(kWindow + 0x96, 2);
    pad(kRight, 0);
    frame(cs::options_screen_update);
    EXPECT_EQ(get8(cs::options_values + 2), 2u);
    EXPECT_EQ(get8(kSettings[2].place), kSettings[2].first);  // never applied
}

TEST_F(OptionsScreenTest, BackAppliesTheSameFramesMoveThenLeaves) {
    open();
    const uint32_t title = get32(cs::menu_title_object);
    pad(kRight, kB);
    frame(cs::options_screen_update);
    EXPECT_EQ(get8(kSettings[0].place), kSettings[0].second);
    EXPECT_EQ(clear_from_->call().a[0], 2u);
    EXPECT_FALSE(alive(title));
    EXPECT_EQ(chain(kWindow), std::vector<uint32_t>{panel_});
    ASSERT_EQ(leave_->count(), 1u);
    EXPECT_EQ(leave_->call().a[1], sym::field_menu_build);
    EXPECT_EQ(leave_->call().a[2], 5u);
    EXPECT_EQ(leave_->call().a[3], 0u);

    pad(0, kStart);
    frame(cs::options_screen_update);
    EXPECT_EQ(window_close_->count(), 1u);
    EXPECT_EQ(leave_->call(1).a[1], sym::window_closed_return);
    EXPECT_EQ(leave_->call(1).a[2], 5u);
    EXPECT_EQ(leave_->call(1).a[3], 1u);
}

}  // namespace
