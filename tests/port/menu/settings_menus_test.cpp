// The settings and extras screens: items start from config.ini, every change
// goes straight back to config.ini through the settings setters, RATIO steers
// RESOLUTION, and the EXTRAS entry and flags follow [extras].
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "menu_fixture.h"

namespace {

using menu_test::MenuTest;
using ::testing::HasSubstr;

class SettingsMenusTest : public MenuTest {
protected:
    // Applies the item of that code as the driver does once its index is `value`.
    void apply(int screen_id, uint32_t code, int value) {
        qv::MenuItem& it = item(screen_id, code);
        it.index = value;
        EXPECT_TRUE(qv::apply_settings_item(it)) << code;
    }
};

TEST_F(SettingsMenusTest, ItemsStartFromConfigIni) {
    struct Case {
        const char* config;
        int screen;
        uint32_t code;
        int index;
    };
    const Case cases[] = {
        // Defaults (no file).
        {"", 7, 61, 0},
        {"", 7, 62, 0},
        {"", 7, 53, 1},
        {"", 7, 57, 3},
        {"", 7, 54, 1},
        {"", 7, 55, 0},
        {"", 7, 56, 0},
        {"", 8, 58, 10},
        {"", 8, 59, 1},
        {"", 8, 60, 1},
        {"", 10, 45, 1},
        {"", 10, 46, 0},
        {"", 11, 42, 0},
        // RATIO and the RESOLUTION it offers.
        {"[video]\naspect=16:10\n", 7, 61, 4},
        {"[video]\naspect=16:10\nres=auto\n", 7, 62, 2},  // "auto" is no option: the rebuild's index
        {"[video]\naspect=16:9\nres=1920x1080\n", 7, 62, 5},
        {"[video]\naspect=4:3\nres=original\n", 7, 62, 2},
        {"[video]\naspect=original\n", 7, 62, 1},
        {"[video]\naspect=21:9\n", 7, 61, 5},
        {"[video]\naspect=expand\n", 7, 61, 0},
        {"[video]\nwm=windowed\n", 7, 53, 0},
        {"[video]\nmsaa=off\n", 7, 57, 0},
        {"[video]\nmsaa=none\n", 7, 57, 0},
        {"[video]\nmsaa=0\n", 7, 57, 0},
        {"[video]\nmsaa=2x\n", 7, 57, 1},
        {"[video]\nmsaa=4x\n", 7, 57, 2},
        {"[video]\nmsaa=16x\n", 7, 57, 3},
        {"[video]\nvsync=no\n", 7, 54, 0},
        {"[video]\nfps=50\n", 7, 55, 0},
        {"[video]\nfps=60\n", 7, 55, 3},
        {"[video]\nfps=144hz\n", 7, 55, 7},
        {"[video]\nfps=240\n", 7, 55, 9},
        {"[video]\nfps=native\n", 7, 55, 0},
        {"[video]\nshowfps=si\n", 7, 56, 1},
        {"[video]\ndeveloper=si\n", 10, 52, 1},
        {"[audio]\nvolumen=94\n", 8, 58, 9},
        {"[audio]\nvolumen=95\n", 8, 58, 10},
        {"[audio]\nvolumen=0\n", 8, 58, 0},
        {"[audio]\nsalida=mono\n", 8, 59, 0},
        {"[audio]\nsalida=headphones\n", 8, 59, 2},
        {"[audio]\nsalida=crossfeed\n", 8, 59, 2},
        {"[audio]\nsalida=auriculares\n", 8, 59, 2},
        {"[audio]\nsalida=surround\n", 8, 59, 1},
        {"[audio]\nmenusfx=no\n", 8, 60, 0},
        {"[extras]\nostrel=si\n", 10, 46, 1},
        {"[extras]\nadvantage=si\n", 10, 47, 1},
        {"[extras]\ninfinite_power=si\n", 10, 48, 1},
        {"[extras]\ninfinite_stamina=si\n", 10, 49, 1},
        {"[extras]\ndebug_levels=si\n", 10, 50, 1},
        {"[extras]\npersist=si\n", 10, 44, 1},
        {"[extras]\noriginal_logos=no\n", 10, 45, 0},
        {"[input]\nvibration=si\n", 11, 42, 1},
    };
    for (const Case& c : cases) {
        write_config(c.config);
        reset();
        EXPECT_EQ(item(c.screen, c.code).index, c.index) << c.config << " code " << c.code;
    }
}

TEST_F(SettingsMenusTest, ResolutionOffersTheRatiosSizes) {
    EXPECT_EQ(qv::resolutions_for_aspect(0).size(), 20u);
    EXPECT_EQ(qv::resolutions_for_aspect(0), qv::resolutions_for_aspect(9));
    EXPECT_EQ(qv::resolutions_for_aspect(1), qv::resolutions_for_aspect(2));
    EXPECT_EQ(qv::resolutions_for_aspect(5), (std::vector<std::string>{"2560x1080", "3440x1440", "3840x1600"}));
    EXPECT_EQ(item(7, 62).options.size(), 22u) << "AUTO, ORIGINAL and all twenty";

    // RATIO from AUTO to 16:10: RESOLUTION offers that ratio's sizes with the first chosen.
    point_at(7, 61);
    for (int i = 0; i < 4; i++) EXPECT_EQ(qv::menu_right(), qv::kMenuChanged);
    EXPECT_EQ(item(7, 61).index, 4);
    const qv::MenuItem& res = item(7, 62);
    EXPECT_EQ(res.options, (std::vector<std::string>{"AUTO", "ORIGINAL", "1280x800", "1440x900", "1680x1050",
                                                     "1920x1200", "2560x1600"}));
    EXPECT_EQ(res.index, 2);
    // Applying RATIO stores the aspect and the resolution it now shows.
    EXPECT_TRUE(qv::apply_settings_item(item(7, 61)));
    EXPECT_EQ(config_value("video", "aspect"), "16:10");
    EXPECT_EQ(config_value("video", "res"), "1280x800");
    EXPECT_DOUBLE_EQ(qv::get_video_settings().aspect_ratio, 1.6);

    // Back to ORIGINAL (left three times) and AUTO.
    for (int i = 0; i < 3; i++) qv::menu_left();
    EXPECT_EQ(item(7, 62).index, 1);
    qv::menu_left();
    EXPECT_EQ(item(7, 62).index, 0);
    EXPECT_TRUE(qv::apply_settings_item(item(7, 61)));
    EXPECT_EQ(config_value("video", "aspect"), "auto");
    EXPECT_EQ(config_value("video", "res"), "AUTO");
}

TEST_F(SettingsMenusTest, EveryChangeIsStoredAtOnce) {
    struct Case {
        int screen;
        uint32_t code;
        int value;
        const char* section;
        const char* key;
        const char* stored;
    };
    const Case cases[] = {
        {7, 53, 0, "video", "wm", "windowed"},
        {7, 53, 1, "video", "wm", "borderless"},
        {7, 57, 1, "video", "msaa", "2x"},
        {7, 57, 9, "video", "msaa", "8x"},  // above 3 counts as 3
        {7, 55, 3, "video", "fps", "60"},
        {7, 55, 0, "video", "fps", "nativo"},
        {7, 56, 1, "video", "showfps", "si"},
        {7, 62, 2, "video", "res", "640x480"},
        {8, 58, 7, "audio", "volumen", "70"},
        {8, 58, 12, "audio", "volumen", "100"},
        {8, 59, 0, "audio", "salida", "mono"},
        {8, 59, 2, "audio", "salida", "auriculares"},
        {8, 59, 5, "audio", "salida", "estereo"},  // above 2 counts as stereo
        {8, 60, 0, "audio", "menusfx", "no"},
        {10, 44, 1, "extras", "persist", "si"},
        {10, 45, 0, "extras", "original_logos", "no"},
        {10, 46, 1, "extras", "ostrel", "si"},
        {10, 47, 1, "extras", "advantage", "si"},
        {10, 48, 1, "extras", "infinite_power", "si"},
        {10, 49, 1, "extras", "infinite_stamina", "si"},
        {10, 50, 1, "extras", "debug_levels", "si"},
        {10, 52, 1, "video", "developer", "si"},
        {11, 42, 1, "input", "vibration", "si"},
    };
    for (const Case& c : cases) {
        apply(c.screen, c.code, c.value);
        EXPECT_EQ(config_value(c.section, c.key), c.stored) << "code " << c.code << " value " << c.value;
    }
    EXPECT_THAT(stderr_of([&] { apply(10, 46, 0); }), HasSubstr("[ostrel] MODO OSTREL NO\n"));
    EXPECT_THAT(stderr_of([&] { apply(10, 46, 1); }), HasSubstr("[ostrel] MODO OSTREL SI (global)\n"));
    EXPECT_THAT(stderr_of([&] { apply(10, 50, 1); }), HasSubstr("[ciclo] DEBUG NIVELES SI\n"));

    // Codes of the other screens are not this part's.
    EXPECT_FALSE(qv::apply_settings_item(item(0, 1)));
    EXPECT_FALSE(qv::apply_settings_item(item(5, 13)));
}

TEST_F(SettingsMenusTest, ControlsAndVsyncGoThroughTheRegisteredServices) {
    // Without services the bindings read "-" and the effects do nothing.
    EXPECT_EQ(screen(11).items[0].binding_text, "-");
    EXPECT_TRUE(qv::apply_settings_item(item(11, 43)));

    static std::vector<std::string> calls;
    calls.clear();
    qv::MenuServices services;
    services.binding_label = [](const std::string& key) { return key == "r" ? std::string("RB / E") : std::string(); };
    services.begin_binding_capture = [](const std::string& key) { calls.push_back("capture " + key); };
    services.reset_pad_mapping = [] { calls.push_back("reset"); };
    services.set_vsync = [](bool on) { calls.push_back(on ? "vsync on" : "vsync off"); };
    qv::set_menu_services(services);
    qv::build_menu_tree();

    const qv::MenuScreen& controls = screen(11);
    ASSERT_EQ(controls.items.size(), 17u);
    EXPECT_EQ(controls.items[9].label, "AIM");
    EXPECT_EQ(controls.items[9].binding_key, "r");
    EXPECT_EQ(controls.items[9].binding_text, "RB / E");
    EXPECT_EQ(controls.items[0].binding_key, "axis_up");
    EXPECT_EQ(controls.items[0].binding_text, "-");

    EXPECT_TRUE(qv::apply_settings_item(controls.items[9]));
    apply(11, 43, 0);
    apply(7, 54, 0);
    apply(7, 54, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"capture r", "reset", "vsync off", "vsync on"}));
}

TEST_F(SettingsMenusTest, ExtrasEntryShowsForKeptOrActiveExtrasOrAfterTheUnlock) {
    const std::pair<const char*, bool> cases[] = {
        {"", false},
        {"persist=si", true},
        {"ostrel=si", true},
        {"advantage=si", true},
        {"infinite_power=si", true},
        {"infinite_stamina=si", true},
        {"original_logos=si", false},
        {"debug_levels=si", false},
    };
    for (const auto& [line, visible] : cases) {
        write_config(std::string("[extras]\n") + line + "\n");
        reset();
        EXPECT_EQ(screen(0).items.size(), visible ? 6u : 5u) << line;
        EXPECT_EQ(qv::extras_visible(), visible) << line;
    }

    // Every extra off: the unlock builds the tree again with EXTRAS, once.
    write_config("[extras]\n");
    reset();
    qv::menu_reset_to(7);
    item(7, 56).index = 1;
    qv::unlock_extras();
    EXPECT_TRUE(qv::extras_unlocked());
    EXPECT_EQ(qv::menu_stack(), std::vector<int>{0});
    EXPECT_EQ(labels(0),
              (std::vector<std::string>{"CONTINUE", "NEW GAME", "BATTLE MODE", "SETTINGS", "EXTRAS", "EXIT"}));
    EXPECT_EQ(item(7, 56).index, 0) << "the rebuild forgets the values";
    point_at(0, 17);
    EXPECT_EQ(qv::menu_accept(), qv::kMenuAccepted);
    EXPECT_EQ(qv::current_menu_screen()->id, 10);
    qv::unlock_extras();
    EXPECT_EQ(qv::menu_stack(), (std::vector<int>{0, 10})) << "a second unlock does nothing";
}

TEST_F(SettingsMenusTest, ExtrasFlagsAreReadOnceAndFollowOnlyTheirSetters) {
    write_config("[extras]\nostrel=si\nadvantage=no\ninfinite_power=si\ninfinite_stamina=no\ndebug_levels=si\n");
    EXPECT_TRUE(qv::ostrel_mode_enabled());
    EXPECT_FALSE(qv::advantage_enabled());
    EXPECT_TRUE(qv::infinite_power_enabled());
    EXPECT_FALSE(qv::infinite_stamina_enabled());
    EXPECT_TRUE(qv::debug_levels_enabled());

    // A later edit of the file does not reach the caches.
    write_config("[extras]\nostrel=no\nadvantage=si\n");
    qv::reset_settings_for_tests();
    EXPECT_TRUE(qv::ostrel_mode_enabled());
    EXPECT_FALSE(qv::advantage_enabled());

    // MODO OSTREL off from the menu: stored at once, seen at once.
    apply(10, 46, 0);
    EXPECT_EQ(config_value("extras", "ostrel"), "no");
    EXPECT_FALSE(qv::ostrel_mode_enabled());
    qv::set_advantage(1);
    EXPECT_TRUE(qv::advantage_enabled());
    EXPECT_EQ(config_value("extras", "advantage"), "si");
}

TEST_F(SettingsMenusTest, GameLoadedLogsOnlyWhenItChanges) {
    EXPECT_FALSE(qv::game_loaded());
    EXPECT_EQ(stderr_of([] { qv::set_game_loaded(1); }), "[elegir-nivel] partida cargada\n");
    EXPECT_EQ(stderr_of([] { qv::set_game_loaded(1); }), "");
    EXPECT_TRUE(qv::game_loaded());
    EXPECT_EQ(stderr_of([] { qv::set_game_loaded(0); }), "[elegir-nivel] partida no cargada\n");
}

TEST_F(SettingsMenusTest, LanguageListMarksTheCurrentLanguage) {
    use_language("fr", "SETTINGS = REGLAGES\n");
    const qv::MenuScreen& languages = screen(6);
    EXPECT_EQ(languages.kind, qv::ScreenKind::List);
    ASSERT_EQ(languages.items.size(), 6u);
    for (size_t i = 0; i < 6; i++) EXPECT_EQ(languages.items[i].selected, i == 3 ? 1 : 0) << i;
    EXPECT_EQ(languages.items[3].label, "FRANCÉS");
}

}  // namespace
