// The menu's drawing read back as the rectangles and texts of the list:
// primitives, the visible rows and scroll marks of long screens, the slot
// boxes and their columns, the message frame, the publish and the stale-list
// check with its limits, the AREA title's suppression and the calibration.
#include <algorithm>
#include <cstdlib>

#include "driver_fixture.h"

namespace {

using namespace driver_test;
using qv::OverlayDrawList;
using qv::OverlayRect;

constexpr uint32_t W = qv::menu_colour::kWhite, K = qv::menu_colour::kShadow;

bool same(const OverlayRect& a, const OverlayRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.colour == b.colour;
}
std::string show(const std::vector<OverlayRect>& rects) {
    std::string out;
    for (const OverlayRect& r : rects)
        out += "(" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
               std::to_string(r.h) + ")";
    return out;
}
void expect_rects(const std::vector<OverlayRect>& got, const std::vector<OverlayRect>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what << ": " << show(got);
    for (size_t i = 0; i < want.size(); i++)
        EXPECT_TRUE(same(got[i], want[i])) << what << " rect " << i << ": " << show(got);
}

TEST(MenuPrimitives, RectanglesOfEachShape) {
    struct Case {
        const char* name;
        void (*draw)(OverlayDrawList&);
        std::vector<OverlayRect> want;
    };
    const Case cases[] = {
        {"frame",
         [](OverlayDrawList& l) { qv::draw_frame(l, 10, 20, 30, 40, 0xFF606060u, 0x80000000u); },
         {{10, 20, 30, 40, 0x80000000u},
          {10, 20, 30, 1, 0xFF606060u},
          {10, 59, 30, 1, 0xFF606060u},
          {10, 20, 1, 40, 0xFF606060u},
          {39, 20, 1, 40, 0xFF606060u}}},
        {"side arrow left",
         [](OverlayDrawList& l) { qv::draw_side_arrow(l, 5, 6, true, W); },
         {{7, 6, 2, 1, W}, {6, 7, 2, 1, W}, {5, 8, 2, 1, W}, {6, 9, 2, 1, W}, {7, 10, 2, 1, W}}},
        {"side arrow right",
         [](OverlayDrawList& l) { qv::draw_side_arrow(l, 5, 6, false, W); },
         {{5, 6, 2, 1, W}, {6, 7, 2, 1, W}, {7, 8, 2, 1, W}, {6, 9, 2, 1, W}, {5, 10, 2, 1, W}}},
        {"cursor arrow",
         [](OverlayDrawList& l) { qv::draw_cursor_arrow(l, 5, 6, W); },
         {{6, 7, 2, 1, K},
          {6, 8, 4, 1, K},
          {6, 9, 6, 1, K},
          {6, 10, 4, 1, K},
          {6, 11, 2, 1, K},
          {5, 6, 2, 1, W},
          {5, 7, 4, 1, W},
          {5, 8, 6, 1, W},
          {5, 9, 4, 1, W},
          {5, 10, 2, 1, W}}},
        {"scroll arrow down",
         [](OverlayDrawList& l) { qv::draw_scroll_arrow(l, 10, 20, false, W); },
         {{11, 21, 9, 1, K},
          {12, 22, 7, 1, K},
          {13, 23, 5, 1, K},
          {14, 24, 3, 1, K},
          {15, 25, 1, 1, K},
          {10, 20, 9, 1, W},
          {11, 21, 7, 1, W},
          {12, 22, 5, 1, W},
          {13, 23, 3, 1, W},
          {14, 24, 1, 1, W}}},
        {"slash",
         [](OverlayDrawList& l) { qv::draw_slash(l, 10, 20, W); },
         {{14, 20, 1, 1, W}, {13, 21, 1, 1, W}, {12, 22, 1, 1, W}, {11, 23, 1, 1, W}, {10, 24, 1, 1, W}}},
    };
    for (const Case& c : cases) {
        OverlayDrawList list;
        c.draw(list);
        expect_rects(list.rects, c.want, c.name);
    }
}

TEST(MenuPrimitives, TextPartsAroundSlashesAndCodePointLengths) {
    qv::reset_menu_driver_for_tests();
    OverlayDrawList list;
    qv::draw_text_with_slashes(list, 10, 20, W, "AB/\xC3\x89/C");
    ASSERT_EQ(list.texts.size(), 3u);
    EXPECT_EQ(list.texts[0].text, "AB");
    EXPECT_EQ(list.texts[0].x, 10.0f);
    EXPECT_EQ(list.texts[1].x, 10.0f + 2 + 16 + 7);  // after two characters
    EXPECT_EQ(list.texts[2].x, 35.0f + 2 + 8 + 7);   // "É" is one character
    ASSERT_EQ(list.rects.size(), 10u);
    EXPECT_TRUE(same(list.rects[0], {28 + 4, 21, 1, 1, W}));  // first slash's top pixel

    struct Len {
        const char* text;
        size_t want;
    };
    for (const Len l : {Len{"", 0}, Len{"abc", 3}, Len{"\xC3\xA9t\xC3\xA9", 3}, Len{"\xE3\x83\x8B\xE3\x83\x9B", 2},
                        Len{"\xF0\x9F\x98\x80!", 2}})
        EXPECT_EQ(qv::utf8_length(l.text), l.want) << l.text;
}

class MenuDrawTest : public DriverTest {
protected:
    // Screen `id` given `n` action items "I0".. with the cursor on `cursor`.
    static void fill(int id, int n, int cursor) {
        qv::MenuScreen& s = screen(id);
        s.items.clear();
        for (int i = 0; i < n; i++) {
            qv::MenuItem it;
            it.label = "I" + std::to_string(i);
            s.items.push_back(it);
        }
        s.cursor = cursor;
    }
    static OverlayDrawList build() {
        OverlayDrawList list;
        qv::build_port_menu_list(list);
        return list;
    }
    static std::vector<std::string> texts(const OverlayDrawList& l) {
        std::vector<std::string> out;
        for (const auto& t : l.texts) out.push_back(t.text);
        return out;
    }
    static bool has_rect(const OverlayDrawList& l, float y, float w, uint32_t colour) {
        return std::any_of(l.rects.begin(), l.rects.end(),
                           [&](const OverlayRect& r) { return r.y == y && r.w == w && r.colour == colour; });
    }
    static const qv::OverlayText* text(const OverlayDrawList& l, const std::string& s) {
        for (const auto& t : l.texts)
            if (t.text == s) return &t;
        return nullptr;
    }
};

TEST_F(MenuDrawTest, LongListsShowTheRowsAroundTheCursorWithBothScrollMarks) {
    struct Case {
        int screen;
        int first;  // first row shown; the cursor (9) is the last
    };
    for (const Case c : {Case{qv::kGraphicsScreen, 5}, Case{qv::kExtrasScreen, 5}, Case{qv::kSettingsScreen, 4},
                         Case{qv::kAttributesScreen, 4}}) {
        fill(c.screen, 12, 9);
        qv::menu_reset_to(c.screen);
        screen(c.screen).cursor = 9;
        const OverlayDrawList list = build();
        std::vector<std::string> want;
        for (int i = c.first; i <= 9; i++) want.push_back(" I" + std::to_string(i));
        EXPECT_EQ(texts(list), want) << "screen " << c.screen;
        const int v = 10 - c.first;
        for (int i = c.first; i <= 9; i++) {
            const qv::OverlayText* t = text(list, " I" + std::to_string(i));
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->y, 123.0f + 10.0f * static_cast<float>(i - c.first));
            EXPECT_EQ(t->colour, i == 9 ? qv::menu_colour::kCursor : W);
        }
        EXPECT_TRUE(has_rect(list, 116.0f + 4, 9, W)) << "up mark, screen " << c.screen;
        EXPECT_TRUE(has_rect(list, 10.0f * static_cast<float>(v) + 124, 9, W)) << "down mark, screen " << c.screen;
    }
}

TEST_F(MenuDrawTest, ShortListHasNoScrollMarksAndListScreensColourTheChosenEntry) {
    qv::menu_reset_to(qv::kDifficultyScreen);
    const OverlayDrawList list = build();
    ASSERT_EQ(list.texts.size(), 3u);
    EXPECT_FALSE(has_rect(list, 120, 9, W));
    const qv::MenuScreen& s = screen(qv::kDifficultyScreen);
    for (size_t i = 0; i < s.items.size(); i++)
        EXPECT_EQ(list.texts[i].colour, s.items[i].selected ? qv::menu_colour::kSelected : qv::menu_colour::kGrey);
}

TEST_F(MenuDrawTest, SlotBoxesFollowTheCursorAndLayTheirColumnsOut) {
    auto slots = [](int n, int cursor) {
        qv::MenuScreen& s = screen(qv::kLoadScreen);
        s.items.clear();
        for (int i = 0; i < n; i++) {
            qv::MenuItem it;
            it.code = qv::kLoadSlotCode;
            it.aux = i;
            it.enabled = 0;
            it.label = "S" + std::to_string(i);
            s.items.push_back(it);
        }
        s.cursor = cursor;
    };
    struct Case {
        int n, cursor;
        std::vector<std::string> shown;
    };
    for (const Case& c :
         {Case{1, 0, {"S0"}}, Case{5, 4, {"S3", "S4"}}, Case{5, 0, {"S0", "S1"}}, Case{5, 2, {"S1", "S2"}}}) {
        qv::open_load_screen();
        slots(c.n, c.cursor);
        const OverlayDrawList list = build();
        size_t boxes = 0;
        for (const OverlayRect& r : list.rects) boxes += r.colour == 0x5F000000u;
        EXPECT_EQ(boxes, c.shown.size()) << c.n << " items, cursor " << c.cursor;
        for (size_t k = 0; k < c.shown.size(); k++) {
            const qv::OverlayText* t = text(list, c.shown[k]);
            ASSERT_NE(t, nullptr) << c.shown[k];
            EXPECT_EQ(t->x, 37.0f + (112.0f - 16.0f) / 2.0f);  // centred in the box
            EXPECT_EQ(t->y, 71.0f + 46.0f * static_cast<float>(k) + 16.0f);
            const bool on_cursor = c.shown[k] == "S" + std::to_string(c.cursor);
            EXPECT_TRUE(has_rect(list, 71.0f + 46.0f * static_cast<float>(k), 112,
                                 on_cursor ? qv::menu_colour::kSlotCursor : qv::menu_colour::kFrame));
        }
    }

    // A slot with data: three lines, tab columns, the last right-aligned to 142.
    slots(1, 0);
    qv::MenuItem& it = screen(qv::kLoadScreen).items[0];
    it.enabled = 1;
    it.label = "AREA\t3-2\nLEVEL\tH\t17\nTIME\t2:05";
    const OverlayDrawList list = build();
    struct Pos {
        const char* text;
        float x, y;
    };
    for (const Pos p : {Pos{"AREA", 42, 75}, Pos{"3-2", 118, 75}, Pos{"LEVEL", 42, 87}, Pos{"H", 102, 87},
                        Pos{"17", 126, 87}, Pos{"TIME", 42, 99}, Pos{"2:05", 110, 99}}) {
        const qv::OverlayText* t = text(list, p.text);
        ASSERT_NE(t, nullptr) << p.text;
        EXPECT_EQ(t->x, p.x) << p.text;
        EXPECT_EQ(t->y, p.y) << p.text;
    }
    const qv::OverlayText* title = text(list, "DATA LOAD");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->x, (320.0f - 9 * 12) / 2);
    EXPECT_EQ(title->font, 2u);
}

TEST_F(MenuDrawTest, SaveQuestionHidesTheSlotsAndMarksTheAnswer) {
    qv::open_save_screen();
    qv::set_save_phase(0);
    struct Case {
        int choice;
        float arrow_y;
    };
    for (const Case c : {Case{1, 189.0f}, Case{0, 201.5f}}) {
        qv::set_save_choice(c.choice);
        const OverlayDrawList list = build();
        EXPECT_EQ(std::count_if(list.rects.begin(), list.rects.end(),
                                [](const OverlayRect& r) { return r.colour == 0x5F000000u; }),
                  0);
        ASSERT_NE(text(list, "Save play data?"), nullptr);
        EXPECT_EQ(text(list, "Save play data?")->y, 174.0f);
        ASSERT_NE(text(list, "Yes"), nullptr);
        EXPECT_TRUE(std::any_of(
            list.rects.begin(), list.rects.end(),
            [&](const OverlayRect& r) { return r.x == 51 && r.y == c.arrow_y && r.w == 2 && r.colour == W; }))
            << "choice " << c.choice;
    }
    qv::set_save_phase(5);  // done: a scroll mark instead of the answers
    const OverlayDrawList done = build();
    EXPECT_EQ(text(done, "Yes"), nullptr);
    EXPECT_TRUE(has_rect(done, 205, 9, W));
}

// ---- publishing and the stale check ----

TEST_F(MenuDrawTest, StaleListIsHiddenAfterItsLimitAndComesBackWithTheNextPublish) {
    struct Case {
        const char* stale_ms;  // null: unset
        uint32_t hold_ms;
        double still_at, hidden_at;  // seconds after the publish
    };
    for (const Case c : {Case{nullptr, 0, 0.149, 0.150}, Case{"50", 0, 0.049, 0.050}, Case{nullptr, 400, 0.3, 0.45}}) {
        if (c.stale_ms) setenv("QV_MENU_STALE_MS", c.stale_ms, 1);
        qv::reset_menu_driver_for_tests();
        qv::overlay_reset_for_tests();
        qv::set_menu_clock_for_tests([] { return g_seen.now; });
        g_seen.now = 50.0;
        if (c.hold_ms) qv::overlay_hold_for(c.hold_ms);
        qv::draw_port_menu(rdram());
        EXPECT_EQ(qv::menu_publish_count(), 1u);
        qv::hide_stale_menu_overlay();
        g_seen.now = 50.0 + c.still_at;
        qv::hide_stale_menu_overlay();
        EXPECT_TRUE(qv::overlay_copy_shared_list().active) << c.still_at;
        g_seen.now = 50.0 + c.hidden_at;
        qv::hide_stale_menu_overlay();
        EXPECT_FALSE(qv::overlay_copy_shared_list().active) << c.hidden_at;
        qv::draw_port_menu(rdram());
        qv::hide_stale_menu_overlay();
        EXPECT_TRUE(qv::overlay_copy_shared_list().active);
        unsetenv("QV_MENU_STALE_MS");
    }
}

TEST_F(MenuDrawTest, SuppressionKeepsTheListUntilItsReleaseTime) {
    qv::draw_port_menu(rdram());
    qv::hide_stale_menu_overlay();
    qv::set_menu_overlay_suppressed(true);
    qv::clear_menu_overlay();
    EXPECT_TRUE(qv::overlay_copy_shared_list().active);
    g_seen.now += 5.0;
    qv::hide_stale_menu_overlay();  // paused while suppressed
    EXPECT_TRUE(qv::overlay_copy_shared_list().active);

    qv::suppress_menu_overlay(1000);
    g_seen.now += 0.999;
    qv::hide_stale_menu_overlay();
    EXPECT_TRUE(qv::menu_overlay_suppressed());
    g_seen.now += 0.002;
    qv::hide_stale_menu_overlay();
    EXPECT_FALSE(qv::menu_overlay_suppressed());
    qv::clear_menu_overlay();
    EXPECT_FALSE(qv::overlay_copy_shared_list().active);
}

TEST_F(MenuDrawTest, CalibrationClampsTheScalesAndScalesTheTexts) {
    setenv("QV_OVERLAY_SX", "2.5", 1);
    qv::reset_menu_driver_for_tests();
    EXPECT_EQ(qv::load_overlay_calibration().scale_x, 2.5f);
    unsetenv("QV_OVERLAY_SX");
    for (int i = 0; i < 100; i++) qv::calibrate_overlay(-3, 2, 0.01f, -0.01f);
    qv::OverlayCalibration c = qv::load_overlay_calibration();
    EXPECT_EQ(c.scale_x, 3.0f);
    EXPECT_EQ(c.scale_y, 0.25f);
    EXPECT_EQ(c.x, -300.0f);
    EXPECT_EQ(c.y, 200.0f);
    for (int i = 0; i < 400; i++) qv::calibrate_overlay(0, 0, -0.01f, 0.01f);
    c = qv::load_overlay_calibration();
    EXPECT_EQ(c.scale_x, 0.25f);
    EXPECT_EQ(c.scale_y, 3.0f);

    qv::menu_reset_to(qv::kSettingsScreen);
    const OverlayDrawList list = build();
    ASSERT_FALSE(list.texts.empty());
    EXPECT_EQ(list.texts[0].scale_x, 0.25f);
    EXPECT_EQ(list.texts[0].scale_y, 3.0f);
    EXPECT_EQ(list.texts[0].x, -300.0f + 112.0f);
    EXPECT_EQ(list.texts[0].y, 200.0f + 123.0f);
}

}  // namespace
