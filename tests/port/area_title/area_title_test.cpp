// The port's AREA title over stand-ins of the title overlay's area-title
// routines: the list it publishes (cover, "AREA n", the name's lines), the
// fade on a test clock, when the port leaves the game's own text alone, the
// wrapping of long names, and the end after the exit handler.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../code_loads_fixture.h"
#include "dirura/log.h"
#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "dirura/runtime_services.h"
#include "qv/area_title.h"
#include "qv/data_folder.h"
#include "qv/font.h"
#include "qv/hook_set.h"
#include "qv/lang.h"
#include "qv/menu.h"
#include "qv/menu_driver.h"
#include "qv/overlay.h"
#include "qv/overlay/state.h"
#include "qv/save_edit.h"
#include "qv/text.h"
#include "qv/watch.h"
#include "sym/boot.h"
#include "sym/title.h"
#include "testkit/files.h"
#include "testkit/guest.h"

namespace {

uint64_t g_now = 0;
uint64_t test_clock() { return g_now; }

std::vector<std::string> g_bodies;
void fade_in_body(uint8_t*, MipsContext*) { g_bodies.push_back("callback"); }
void hold_body(uint8_t*, MipsContext*) { g_bodies.push_back("hold"); }
void exit_body(uint8_t*, MipsContext*) { g_bodies.push_back("exit"); }

// clang-format off
constexpr game::FunctionDecl kTitle[] = {
    {sym::title::title_area_name_fade_in, 0x10, &fade_in_body, "fade_in"},
    {sym::title::title_area_name_hold, 0x10, &hold_body, "hold"},
    {sym::title::title_continue_start, 0x10, &exit_body, "exit"},
};
// clang-format on

constexpr const char* kSwitches[] = {
    "QV_TITLE_FADE_MS", "QV_TITLE_HOLD_MS", "QV_TITLE_TRANS_MS", "QV_TITLE_FADEOUT_MS", "QV_TITLE_NUM_Y",
    "QV_TITLE_Y",       "QV_TITLE_SCALE",   "QV_TITLE_STRETCH",  "QV_TITLE_TRACK",      "QV_TITLE_WORDSPACE",
    "QV_OVERLAY",       "QV_LANG",          "QV_LOAD_TRACE",
};

// A scene number whose area is `area` (by the save editor's own rule).
int scene_of_area(int area) {
    for (int scene = 0; scene < 1000; scene++)
        if (qv::scene_to_area(scene).area == area) return scene;
    ADD_FAILURE() << "no scene for area " << area;
    return 0;
}

class AreaTitleTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kSwitches) unsetenv(name);
        setenv("QV_DATA_DIR", folder_.path().string().c_str(), 1);
        setenv("QV_PAD_CONFIG", (folder_.path() / "config.ini").string().c_str(), 1);
        qv::reset_data_folder_for_tests();
        data_folder() = folder_.path();
        dirura::port_services().data_folder = [] { return data_folder(); };
        dirura::log::reset_main_log_for_tests();
        dirura::reset_lookup_for_tests();
        code_loads_test::install_sections(table_, {{&game::sections::file_24, kTitle}});
        load_overlay(game::sections::file_24.number, sext32(game::sections::file_24.ram));
        g_bodies.clear();
        g_now = 1000;
        language("en");
    }
    void TearDown() override {
        dirura::reset_lookup_for_tests();
        for (const char* name : kSwitches) unsetenv(name);
        restart();
        unsetenv("QV_DATA_DIR");
        unsetenv("QV_PAD_CONFIG");
        qv::reset_data_folder_for_tests();
        dirura::port_services().data_folder = nullptr;
        dirura::log::reset_main_log_for_tests();
    }

    static std::filesystem::path& data_folder() {
        static std::filesystem::path path;
        return path;
    }

    // Forgets the title, the overlay, the menu and the language; switches are
    // read again.
    void restart() {
        qv::reset_area_title_for_tests(test_clock);
        qv::reset_watch_for_tests();
        qv::overlay_reset_for_tests();
        qv::overlay_read_enabled_switch();
        qv::reset_menu_driver_for_tests();
        qv::reset_menu_for_tests();
        qv::reset_language_for_tests();
        qv::reset_text_table_for_tests();
        qv::register_text_table_initialiser();
    }
    void language(const char* code) {
        setenv("QV_LANG", code, 1);
        restart();
    }
    void set(const char* name, const char* value) {
        setenv(name, value, 1);
        restart();
    }

    void scene(int number) { dirura::mem_w16(mem_.rdram(), sym::game_state + 4, static_cast<uint16_t>(number)); }
    void callback() { qv::hook_area_title_callback(mem_.rdram(), &ctx_); }
    void frame() { qv::hook_area_title_frame(mem_.rdram(), &ctx_); }
    void exit_frame() { qv::hook_area_title_frame_exit(mem_.rdram(), &ctx_); }
    qv::OverlayDrawList list() const { return qv::overlay_copy_shared_list(); }
    uint32_t alpha_of_list() const {
        const qv::OverlayDrawList l = list();
        return l.texts.empty() ? 0xFFFFFFFFu : l.texts[0].colour >> 24;
    }

    testkit::TempFolder folder_{"qv_area_title_"};
    testkit::GuestMemory mem_;
    MipsContext ctx_{};
    game::SectionTable table_;
};

TEST_F(AreaTitleTest, TheCallbackDrawsCoverNumberAndNameCentredOnTheTitleLine) {
    scene(scene_of_area(4));
    callback();
    EXPECT_EQ(g_bodies, std::vector<std::string>{"callback"});
    EXPECT_TRUE(qv::area_title_active());
    EXPECT_TRUE(qv::menu_overlay_suppressed());
    EXPECT_GT(qv::overlay_hold_remaining_ms(), 0u);
    EXPECT_LE(qv::overlay_hold_remaining_ms(), 1500u);

    const qv::OverlayDrawList l = list();
    EXPECT_TRUE(l.active);
    ASSERT_EQ(l.rects.size(), 1u);
    EXPECT_EQ(l.rects[0].x, -2000.0f);
    EXPECT_EQ(l.rects[0].y, -2000.0f);
    EXPECT_EQ(l.rects[0].w, 4000.0f);
    EXPECT_EQ(l.rects[0].h, 4000.0f);
    EXPECT_EQ(l.rects[0].colour, 0xFF000000u);

    ASSERT_EQ(l.texts.size(), 1u);
    EXPECT_EQ(l.texts[0].text, "AREA 4");
    EXPECT_FLOAT_EQ(l.texts[0].x, (320.0f - 6 * 8.0f) / 2.0f);
    EXPECT_FLOAT_EQ(l.texts[0].y, 89.0f);
    EXPECT_EQ(l.texts[0].font, 0u);
    EXPECT_EQ(l.texts[0].colour, 0x00FFFFFFu);  // the fade starts here

    ASSERT_EQ(l.ttf_texts.size(), 1u);
    const qv::OverlayTtfText& name = l.ttf_texts[0];
    EXPECT_EQ(name.text, "weapon factory");
    ASSERT_TRUE(qv::load_ttf_font());
    const float width = qv::ttf_text_width("weapon factory") * 0.8f - 0.27f * 13 + 5.67f;
    EXPECT_NEAR(name.x, (320.0f - width) / 2.0f, 1e-3);
    EXPECT_NEAR(name.y, 111.0f, 1e-4);  // one line sits on the title line
    EXPECT_FLOAT_EQ(name.scale, 0.8f);
    EXPECT_NEAR(name.scale_y, 0.88f, 1e-6);
    EXPECT_FLOAT_EQ(name.tracking, -0.27f);
    EXPECT_FLOAT_EQ(name.space_extra, 5.67f);
    EXPECT_EQ(name.colour, 0x00FFFFFFu);
}

TEST_F(AreaTitleTest, TheTextFadesInOverTheFadeTime) {
    struct Case {
        const char* fade_ms;  // null: default 2000
        uint64_t after_ms;
        uint32_t alpha;
    };
    const Case cases[] = {
        {nullptr, 0, 0}, {nullptr, 1000, 127}, {nullptr, 2000, 255}, {nullptr, 9000, 255},
        {"0", 0, 0},     {"0", 1, 255},        {"-40", 1, 255},      {"400", 200, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fade_ms ? c.fade_ms : "default") + " +" + std::to_string(c.after_ms));
        if (c.fade_ms)
            set("QV_TITLE_FADE_MS", c.fade_ms);
        else
            set("QV_TITLE_FADE_MS", "");
        scene(scene_of_area(1));
        callback();
        g_now += c.after_ms;
        frame();
        EXPECT_EQ(alpha_of_list(), c.alpha);
        EXPECT_EQ(static_cast<uint32_t>(qv::area_title_alpha()), c.alpha);
    }
}

TEST_F(AreaTitleTest, ANegativeHoldTimeHoldsNothingRatherThanWrappingToWeeks) {
    set("QV_TITLE_HOLD_MS", "-5");
    scene(scene_of_area(1));
    callback();
    EXPECT_TRUE(list().active);
    EXPECT_EQ(qv::overlay_hold_remaining_ms(), 0u);
}

TEST_F(AreaTitleTest, JapaneseOrNoOverlayLeavesTheGamesOwnTitle) {
    struct Case {
        const char* lang;
        const char* overlay;
    };
    for (const Case& c : {Case{"ja", nullptr}, Case{"en", "0"}}) {
        SCOPED_TRACE(c.lang);
        if (c.overlay) setenv("QV_OVERLAY", c.overlay, 1);
        language(c.lang);
        scene(scene_of_area(2));
        callback();
        frame();
        EXPECT_FALSE(qv::area_title_active());
        EXPECT_FALSE(list().active);
        EXPECT_FALSE(qv::menu_overlay_suppressed());
        EXPECT_FALSE(qv::area_title_skips_compose(sym::title::title_area_name_text));
        unsetenv("QV_OVERLAY");
    }
    language("en");
    EXPECT_TRUE(qv::area_title_skips_compose(sym::title::title_area_name_text));
    EXPECT_FALSE(qv::area_title_skips_compose(sym::title::title_area_name_text + 4));
}

TEST_F(AreaTitleTest, AnAreaOutsideOneToNineDrawsNothingButStillHidesTheGameText) {
    scene(scene_of_area(10));
    callback();
    EXPECT_FALSE(qv::area_title_active());
    EXPECT_FALSE(list().active);
    EXPECT_TRUE(qv::area_title_skips_compose(sym::title::title_area_name_text));
    EXPECT_EQ(qv::area_title_name(0), "");
    EXPECT_EQ(qv::area_title_name(10), "");
}

TEST_F(AreaTitleTest, NamesAndTheAreaWordAreTranslated) {
    std::filesystem::create_directories(folder_.path() / "assets" / "lang");
    std::ofstream(folder_.path() / "assets" / "lang" / "es.txt") << "AREA = ZONA\n"
                                                                    "weapon factory = fábrica de armas\n";
    language("es");
    EXPECT_EQ(qv::area_title_name(4), "fábrica de armas");
    EXPECT_EQ(qv::area_title_name(3), "clone storage facility");  // no entry: the English name
    scene(scene_of_area(4));
    callback();
    const qv::OverlayDrawList l = list();
    ASSERT_EQ(l.texts.size(), 1u);
    EXPECT_EQ(l.texts[0].text, "ZONA 4");
    EXPECT_FLOAT_EQ(l.texts[0].x, (320.0f - 6 * 8.0f) / 2.0f);
    ASSERT_EQ(l.ttf_texts.size(), 1u);
    EXPECT_EQ(l.ttf_texts[0].text, "fábrica de armas");
}

// The words of a text, split at spaces.
std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

TEST_F(AreaTitleTest, LongNamesWrapWithinTheWidthWithoutALoneLastWordThatCouldJoinIt) {
    ASSERT_TRUE(qv::load_ttf_font());
    for (const std::string& name : qv::area_title_names()) {
        const float full = qv::area_title_line_width(name);
        for (float max = 20.0f; max <= full + 10.0f; max += 3.0f) {
            SCOPED_TRACE(name + " max " + std::to_string(max));
            const std::vector<std::string> lines = qv::area_title_lines(name, max);
            std::vector<std::string> words;
            for (const std::string& line : lines) {
                const std::vector<std::string> w = words_of(line);
                ASSERT_FALSE(w.empty());
                words.insert(words.end(), w.begin(), w.end());
                if (w.size() > 1) EXPECT_LE(qv::area_title_line_width(line), max);
            }
            EXPECT_EQ(words, words_of(name));
            if (full <= max) EXPECT_EQ(lines.size(), 1u);
            if (lines.size() >= 2 && words_of(lines.back()).size() == 1) {
                const std::vector<std::string> before = words_of(lines[lines.size() - 2]);
                if (before.size() > 1) EXPECT_GT(qv::area_title_line_width(before.back() + " " + lines.back()), max);
            }
        }
    }
    // The case the rule is for: "area" goes down with "lowest".
    const std::string shelter = "underground shelter lowest area";
    const float max = qv::area_title_line_width("underground shelter lowest") + 0.01f;
    ASSERT_LT(max, qv::area_title_line_width(shelter));
    EXPECT_EQ(qv::area_title_lines(shelter, max), (std::vector<std::string>{"underground shelter", "lowest area"}));
}

TEST_F(AreaTitleTest, LinesOfANarrowOutputAreStackedAroundTheTitleLineAndNeverAboveTheBlockTop) {
    ASSERT_TRUE(qv::load_ttf_font());
    qv::overlay_store_virtual_width(160.0f);
    struct Case {
        const char* title_y;
        float first_y;  // of the first line (v = 0.88: step 18.72, half height 3.96)
    };
    const float v = 0.8f * 1.1f, step = 19.0f * v + 2.0f, half = 4.5f * v;
    for (const Case& c : {Case{nullptr, 0.0f}, Case{"60", 9.5f * v + 98.0f + half}}) {
        if (c.title_y) set("QV_TITLE_Y", c.title_y);
        qv::overlay_store_virtual_width(160.0f);
        scene(scene_of_area(5));
        callback();
        const qv::OverlayDrawList l = list();
        ASSERT_GE(l.ttf_texts.size(), 2u);
        const size_t n = l.ttf_texts.size();
        float top = 111.0f - half - static_cast<float>(n - 1) * step / 2.0f;
        if (top - 9.5f * v < 98.0f) top = 9.5f * v + 98.0f;
        const float first = c.title_y ? c.first_y : top + half;
        for (size_t k = 0; k < n; k++) {
            EXPECT_NEAR(l.ttf_texts[k].y, first + static_cast<float>(k) * step, 1e-3);
            if (l.ttf_texts[k].text.find(' ') != std::string::npos)
                EXPECT_LE(qv::area_title_line_width(l.ttf_texts[k].text), 160.0f - 0.5f);
            EXPECT_NEAR(l.ttf_texts[k].x, (320.0f - qv::area_title_line_width(l.ttf_texts[k].text)) / 2.0f, 1e-3);
        }
    }
}

TEST_F(AreaTitleTest, TheTitleEndsAtTheFirstOtherGotoAfterTheExitHandlerAndItsDelay) {
    scene(scene_of_area(3));
    callback();
    g_now += 500;
    qv::area_title_on_process_goto(0x80200000);  // not armed yet: stays
    EXPECT_TRUE(qv::area_title_active());

    qv::area_title_on_process_goto(sym::title::title_continue_start);
    exit_frame();
    EXPECT_EQ(g_bodies, (std::vector<std::string>{"callback", "exit"}));
    g_now += 400;
    qv::area_title_on_process_goto(0x80200000);  // 400 ms is not more than 400
    EXPECT_TRUE(qv::area_title_active());
    g_now += 1;
    qv::area_title_on_process_goto(0x80200000);
    EXPECT_FALSE(qv::area_title_active());

    // Idle now: the frame hooks draw nothing; a new title fades in afresh.
    qv::OverlayDrawList().publish();
    frame();
    EXPECT_EQ(g_bodies.back(), "hold");
    EXPECT_FALSE(list().active);
    g_now += 5000;
    callback();
    EXPECT_EQ(qv::area_title_alpha(), 0);
}

TEST_F(AreaTitleTest, LoadTraceFollowsTheCallbackAndTheComposeDecision) {
    set("QV_LOAD_TRACE", "1");
    for (uint32_t i = 0; i < 12; i++)
        dirura::mem_w8(mem_.rdram(), sym::title::D_801CCAE0 + i, static_cast<uint8_t>(0x10 + i));
    dirura::mem_w8(mem_.rdram(), sym::title::D_801CC8CC, 2);
    const int number = scene_of_area(6);
    scene(number);
    ctx_.r4 = sext32(0x80212340u);
    callback();
    qv::area_title_skips_compose(sym::title::title_area_name_text);
    language("ja");
    set("QV_LOAD_TRACE", "1");
    qv::area_title_skips_compose(sym::title::title_area_name_text);

    std::vector<std::string> lines;
    std::ifstream in(folder_.path() / "qv.log");
    for (std::string line; std::getline(in, line);)
        if (line.find("[load-trace]") != std::string::npos) lines.push_back(line.substr(line.find("[load-trace]")));
    const qv::AreaPart where = qv::scene_to_area(number);
    const std::vector<std::string> expected = {
        "[load-trace] AREA TITLE callback enter obj=80212340 D_801CC8CC=2",
        "[load-trace] AREA TITLE callback exit idx=0 t0=16 D_801CCAE0=[10 11 12 13 14 15 16 17 18 19 1A 1B ] "
        "D_801BBBF4=" +
            std::to_string(number),
        "[load-trace] AREA overlay: idx=0 scene=" + std::to_string(number) +
            " -> area=6 sub=" + std::to_string(where.part),
        "[load-trace] AREA TITLE compose a3=801CED98 (overlay)",
        "[load-trace] AREA TITLE compose a3=801CED98 (dejar pasar)",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(AreaTitleTest, TheHooksGoToTheirRowsOfTheHookSet) {
    qv::reset_port_hooks_for_tests();
    qv::install_area_title_hooks();
    EXPECT_EQ(qv::port_hook(sym::title::title_area_name_fade_in), &qv::hook_area_title_callback);
    EXPECT_EQ(qv::port_hook(sym::title::title_area_name_hold), &qv::hook_area_title_frame);
    EXPECT_EQ(qv::port_hook(sym::title::title_continue_start), &qv::hook_area_title_frame_exit);
    qv::reset_port_hooks_for_tests();
}

}  // namespace
