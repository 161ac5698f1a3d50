// The text roll's first handler and line callback and the title list rows'
// draw callback: where a line lands, its clip value and the slot's text.
#include "panels_fixture.h"

namespace {

using panels_test::PanelsTest;

class TextScreensTest : public PanelsTest {
protected:
    static constexpr uint32_t kLine = 0x80360000;

    void SetUp() override {
        PanelsTest::SetUp();
        compose_ = &fake(sym::text_slot_compose).records_stack(2);
        place_ = &fake(sym::text_slot_place);
    }
    void roll_line(int16_t y, float scroll, uint8_t state) {
        put8(kLine + 0x22, 9);
        put16(kLine + 0x24, 40);
        put16(kLine + 0x26, static_cast<uint16_t>(y));
        put8(kLine + 0x28, 3);
        put8(kLine + 0x29, 4);
        put8(kLine + 0x2A, state);
        call(sym::title::title_text_roll_line_update, {kLine, game::f32_bits(scroll)});
    }
    void list_row(int16_t y, int16_t scroll, uint32_t style) {
        put8(kLine + 0x26, 6);
        put16(kLine + 0x28, 24);
        put16(kLine + 0x2A, static_cast<uint16_t>(y));
        call(sym::title::title_list_row_draw, {kLine, static_cast<uint32_t>(static_cast<int32_t>(scroll)), style});
    }
    testkit::Fake *compose_ = nullptr, *place_ = nullptr;
};

TEST_F(TextScreensTest, RollLinesEnterMoveClipAndLeave) {
    const struct {
        int16_t y;
        float scroll;
        uint8_t state;
        bool composed;  // composed at its place with the line's text
        bool blanked;   // its slot composed again with the empty text
        int32_t at;     // y it is moved to (no move when 1000)
        int32_t clip;
        uint8_t state_after;
    } cases[] = {
        {100, 0.0f, 0, true, false, 220, 0, 1},     // enters with clip 0
        {110, 0.0f, 0, true, false, 230, 5, 1},     // 230 + 13 reaches 239: 5 below
        {110, 0.0f, 1, false, false, 230, 5, 1},    // already shown: only moved
        {120, 0.0f, 0, false, false, 1000, 0, 0},   // 240: not yet in
        {0, 117.5f, 1, false, false, 2, -6, 1},     // 2.5 truncated; 6 above the top
        {0, 140.0f, 1, false, false, -20, -28, 1},  // at -20 still moved
        {0, 141.0f, 1, false, true, 1000, 0, 2},    // above -20: slot emptied
        {0, 141.0f, 2, false, false, 1000, 0, 2},   // gone stays gone
        {0, 141.0f, 0, false, false, 1000, 0, 0},   // jumped past: never composed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << " scroll " << c.scroll << " state " << int(c.state));
        const size_t composed = compose_->count(), placed = place_->count();
        roll_line(c.y, c.scroll, c.state);
        EXPECT_EQ(get8(kLine + 0x2A), c.state_after);
        ASSERT_EQ(compose_->count() - composed, (c.composed || c.blanked) ? 1u : 0u);
        if (c.composed) {
            const auto& k = compose_->call(composed);
            EXPECT_EQ(k.a[0], 9u);
            EXPECT_EQ(k.a[1], 40u);
            EXPECT_EQ(static_cast<int32_t>(k.a[2]), c.at);
            EXPECT_EQ(k.a[3], kLine + 4);
            EXPECT_EQ(k.stack, (std::vector<uint32_t>{3, 4}));
        }
        if (c.blanked) {
            const auto& k = compose_->call(composed);
            EXPECT_EQ(k.a[0], 9u);
            EXPECT_EQ(k.a[1] | k.a[2], 0u);
            EXPECT_EQ(k.a[3], sym::title::title_text_roll_gone_text);
        }
        ASSERT_EQ(place_->count() - placed, c.at == 1000 ? 0u : 1u);
        if (c.at != 1000) {
            const auto& m = place_->call(placed);
            EXPECT_EQ(m.a[0], 9u);
            EXPECT_EQ(m.a[1], 40u);
            EXPECT_EQ(static_cast<int32_t>(m.a[2]), c.at);
            EXPECT_EQ(static_cast<int32_t>(m.a[3]), c.clip);
        }
    }
}

TEST_F(TextScreensTest, ListRowsDrawInsideTheBandAndBlankOutside) {
    const struct {
        int16_t y, scroll;
        bool drawn;
        int32_t at, clip;
    } cases[] = {
        {-13, 0, true, 107, -13},  // first visible line, 13 above the band
        {-14, 0, false, 0, 0},     // 106: outside
        {50, 0, true, 170, 0},     // 183 stays above 186
        {53, 0, true, 173, 1},     // reaches 186: 1 below the bottom edge
        {66, 0, false, 0, 0},      // 186: outside
        {66, -13, true, 173, 1},   // scrolled up by a row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << " scroll " << c.scroll);
        const size_t composed = compose_->count(), placed = place_->count();
        list_row(c.y, c.scroll, 2);
        ASSERT_EQ(compose_->count() - composed, 1u);
        const auto& k = compose_->call(composed);
        EXPECT_EQ(k.a[0], 6u);
        if (!c.drawn) {
            EXPECT_EQ(k.a[3], sym::title::scene_select_blank_text);
            EXPECT_EQ(k.a[1] | k.a[2], 0u);
            EXPECT_EQ(place_->count(), placed);
            continue;
        }
        EXPECT_EQ(k.a[1], 24u);
        EXPECT_EQ(static_cast<int32_t>(k.a[2]), c.at);
        EXPECT_EQ(k.a[3], kLine + 8);
        EXPECT_EQ(k.stack, (std::vector<uint32_t>{0, 2}));
        ASSERT_EQ(place_->count(), placed + 1);
        EXPECT_EQ(static_cast<int32_t>(place_->call(placed).a[2]), c.at);
        EXPECT_EQ(static_cast<int32_t>(place_->call(placed).a[3]), c.clip);
    }
}

TEST_F(TextScreensTest, RollInitOpensWindowFiveAndGoesToItsBuildState) {
    auto& kind = fake(sym::kind_slot_spawn);
    auto& window = fake(sym::text_window_set_params).records_stack(11);
    call(sym::title::title_text_roll_init, {kProcess});
    ASSERT_EQ(kind.count(), 1u);
    EXPECT_EQ(kind.call().a[0], 256u);
    ASSERT_EQ(window.count(), 1u);
    EXPECT_EQ(window.call().a[0], 5u);
    EXPECT_EQ(window.call().a[1], sym::title::title_text_roll_window_keys);
    EXPECT_EQ(window.call().a[2], 8u);
    EXPECT_EQ(window.call().a[3], 8u);
    EXPECT_EQ(window.call().stack, (std::vector<uint32_t>{304, 224, 4, 0, 0, 0, 1, 0, 0, 0, 1}));
    expect_goto(sym::title::roll_banner_create);
}

}  // namespace
