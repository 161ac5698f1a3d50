// The [audio], [extras], [video] and [input] records: defaults, reading,
// setters that save and log, and records shared between threads.
#include <atomic>
#include <thread>
#include <vector>

#include "settings_fixture.h"

namespace {

using settingstest::SettingsFixture;

class SettingsRecordsTest : public SettingsFixture {};

TEST_F(SettingsRecordsTest, DefaultsWithoutAFile) {
    const qv::AudioSettings a = qv::get_audio_settings();
    EXPECT_EQ(a.volume, 100);
    EXPECT_EQ(a.output, "estereo");
    EXPECT_EQ(a.menusfx, "si");
    EXPECT_EQ(qv::shared_audio_output_mode(), 0);
    const qv::ExtrasSettings e = qv::get_extras_settings();
    EXPECT_EQ(e.original_logos, "si");
    for (const std::string* off :
         {&e.persist, &e.ostrel, &e.advantage, &e.infinite_power, &e.infinite_stamina, &e.debug_levels}) {
        EXPECT_EQ(*off, "no");
    }
    const qv::VideoSettings v = qv::get_video_settings();
    EXPECT_EQ(v.wm, "borderless");
    EXPECT_EQ(v.res, "auto");
    EXPECT_EQ(v.aspect, "auto");
    EXPECT_EQ(v.msaa, "8x");
    EXPECT_EQ(v.aspect_ratio, 0.0);
    EXPECT_EQ(v.vsync, "si");
    EXPECT_EQ(v.fps, "nativo");
    EXPECT_EQ(v.showfps, "no");
    EXPECT_EQ(v.developer, "no");
    EXPECT_EQ(v.win_w, 0);
    EXPECT_EQ(v.win_h, 0);
    EXPECT_EQ(v.win_x, -1);
    EXPECT_EQ(v.win_y, -1);
    EXPECT_FALSE(qv::vibration_enabled());
    EXPECT_FALSE(std::filesystem::exists(config())) << "reading creates no file";
}

TEST_F(SettingsRecordsTest, ValuesAsRead) {
    const std::pair<const char*, int> volumes[] = {{"150", 100}, {"-5", 0}, {"loud", 0}, {"42abc", 42}};
    for (const auto& [value, expected] : volumes) {
        qv::reset_settings_for_tests();
        write(std::string("[audio]\nvolume = ") + value + "\n");
        EXPECT_EQ(qv::get_audio_settings().volume, expected) << value;
        EXPECT_EQ(qv::shared_audio_volume(), expected) << value;
    }
    const std::pair<const char*, double> aspects[] = {{"16:10", 1.6},     {"1.5", 1.5},         {"1.5x", 0.0},
                                                      {"-2", 0.0},        {"auto", 0.0},        {"", 0.0},
                                                      {"4:3", 4.0 / 3.0}, {"16:9", 16.0 / 9.0}, {"21:9", 7.0 / 3.0}};
    for (const auto& [value, expected] : aspects) EXPECT_EQ(qv::aspect_ratio_of(value), expected) << value;
    const std::pair<const char*, int> outputs[] = {{"mono", 1},      {"auriculares", 2}, {"headphones", 2},
                                                   {"crossfeed", 2}, {"estereo", 0},     {"Mono", 0}};
    for (const auto& [value, expected] : outputs) EXPECT_EQ(qv::audio_output_mode(value), expected) << value;

    qv::reset_settings_for_tests();
    write(
        "[audio]\nsalida = Auriculares\nmenusfx = no\n"
        "[extras]\nostrel = SI\nventaja = yes\npersist = si\nmantener = no\nlogos_originales = no\n"
        "[video]\nWM = Windowed\naspect = 16:10\nwin_w = 1600\nwin_x = -7\nwin_y = 12px\n"
        "[input]\nvibracion = SI\n");
    const qv::AudioSettings a = qv::get_audio_settings();
    EXPECT_EQ(a.output, "auriculares");
    EXPECT_EQ(a.menusfx, "no");
    EXPECT_EQ(qv::shared_audio_output_mode(), 2);
    const qv::ExtrasSettings e = qv::get_extras_settings();
    EXPECT_EQ(e.ostrel, "si");
    EXPECT_EQ(e.advantage, "yes") << "stored as is; only \"si\" counts as on";
    EXPECT_EQ(e.persist, "no") << "the last line wins";
    EXPECT_EQ(e.original_logos, "no");
    const qv::VideoSettings v = qv::get_video_settings();
    EXPECT_EQ(v.wm, "windowed");
    EXPECT_EQ(v.aspect, "16:10");
    EXPECT_EQ(v.aspect_ratio, 1.6);
    EXPECT_EQ(v.win_w, 1600);
    EXPECT_EQ(v.win_x, -7);
    EXPECT_EQ(v.win_y, 12);
    EXPECT_TRUE(qv::vibration_enabled());
    // Read once: later edits of the file count from the next start.
    write("[input]\nvibration = no\n[extras]\nostrel = no\n");
    EXPECT_TRUE(qv::vibration_enabled());
    EXPECT_EQ(qv::get_extras_settings().ostrel, "si");
}

TEST_F(SettingsRecordsTest, AudioSettersSaveAndLog) {
    write("[audio]\nvolume = 80\n");
    const std::string err = stderr_of([] { qv::audio_set_volume(250); });
    EXPECT_EQ(err,
              "[AUDIO] volumen=80% salida=estereo\n"
              "[AUDIO] volumen=100% salida=estereo\n"
              "[AUDIO] VOLUMEN -> 100%\n");
    EXPECT_EQ(qv::shared_audio_volume(), 100);
    EXPECT_EQ(text(), "[audio]\nvolumen = 100\nsalida = estereo\nmenusfx = si\nvolume = 80\n");
    EXPECT_NE(stderr_of([] { qv::audio_set_output("mono"); }).find("[AUDIO] SALIDA -> mono\n"), std::string::npos);
    EXPECT_EQ(qv::shared_audio_output_mode(), 1);
    EXPECT_NE(stderr_of([] { qv::audio_set_menu_sfx(false); }).find("[AUDIO] MEN\xC3\x9A SFX -> no\n"),
              std::string::npos);
    EXPECT_EQ(text(), "[audio]\nvolumen = 100\nsalida = mono\nmenusfx = no\nvolume = 80\n");
    // The key read last is the old one, as at the next start.
    qv::reset_settings_for_tests();
    EXPECT_EQ(qv::get_audio_settings().volume, 80);
}

TEST_F(SettingsRecordsTest, ExtrasAndInputSettersSaveAndLog) {
    write("[extras]\nventaja = no\n");
    struct Case {
        void (*set)(bool);
        const char* line;
        std::string qv::ExtrasSettings::*field;
    };
    const Case cases[] = {
        {qv::extras_set_original_logos, "[EXTRAS] LOGOS ORIGINALES -> no\n", &qv::ExtrasSettings::original_logos},
        {qv::extras_set_persist, "[EXTRAS] MANTENER EXTRAS -> no\n", &qv::ExtrasSettings::persist},
        {qv::extras_set_ostrel_mode, "[EXTRAS] MODO OSTREL -> no\n", &qv::ExtrasSettings::ostrel},
        {qv::extras_set_advantage, "[EXTRAS] VENTAJA -> no\n", &qv::ExtrasSettings::advantage},
        {qv::extras_set_infinite_power, "[EXTRAS] PODER infinito -> no\n", &qv::ExtrasSettings::infinite_power},
        {qv::extras_set_infinite_stamina, "[EXTRAS] RESISTENCIA infinita -> no\n",
         &qv::ExtrasSettings::infinite_stamina},
        {qv::extras_set_debug_levels, "[EXTRAS] DEBUG NIVELES -> no\n", &qv::ExtrasSettings::debug_levels},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stderr_of([&] { c.set(false); }), c.line);
        EXPECT_EQ(qv::get_extras_settings().*c.field, "no") << c.line;
        c.set(true);
        EXPECT_EQ(qv::get_extras_settings().*c.field, "si") << c.line;
    }
    EXPECT_EQ(text(),
              "[extras]\noriginal_logos = si\npersist = si\nostrel = si\nadvantage = si\ninfinite_power = si\n"
              "infinite_stamina = si\ndebug_levels = si\nventaja = no\n");
    qv::reset_settings_for_tests();
    EXPECT_EQ(qv::get_extras_settings().advantage, "no") << "the old line below is read last";

    EXPECT_EQ(stderr_of([] { qv::input_set_vibration(true); }), "[INPUT] VIBRACION -> si\n");
    EXPECT_TRUE(qv::vibration_enabled());
    qv::reset_settings_for_tests();
    EXPECT_TRUE(qv::vibration_enabled());
}

TEST_F(SettingsRecordsTest, SettersHoldForTheRunWhenTheFileCannotBeWritten) {
    setenv("QV_PAD_CONFIG", (dir() / "missing" / "config.ini").c_str(), 1);
    const std::string err = stderr_of([] { qv::extras_set_ostrel_mode(true); });
    EXPECT_NE(err.find("[CONFIG] no se pudo guardar"), std::string::npos) << err;
    EXPECT_NE(err.find("[EXTRAS] MODO OSTREL -> si\n"), std::string::npos) << err;
    EXPECT_EQ(qv::get_extras_settings().ostrel, "si");
}

TEST_F(SettingsRecordsTest, SharedRecordsStayWholeUnderConcurrentUse) {
    // Setters on two threads, readers on a third: every copy a reader takes
    // is one a setter stored, and the file ends with the record's values.
    testing::internal::CaptureStderr();
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done.load()) {
            const qv::VideoSettings v = qv::get_video_settings();
            if (v.res != "auto" && v.res != "640x480" && v.res != "1920x1080") torn++;
            const qv::ExtrasSettings e = qv::get_extras_settings();
            if (e.ostrel != "si" && e.ostrel != "no") torn++;
        }
    });
    std::thread a([] {
        for (int i = 0; i < 30; i++) qv::video_set_resolution(i % 2 ? "640x480" : "1920x1080");
    });
    std::thread b([] {
        for (int i = 0; i < 30; i++) qv::extras_set_ostrel_mode(i % 2 == 0);
    });
    a.join();
    b.join();
    done.store(true);
    reader.join();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(torn.load(), 0);
    const std::string saved = text();
    EXPECT_NE(saved.find("res = " + qv::get_video_settings().res + "\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ostrel = " + qv::get_extras_settings().ostrel + "\n"), std::string::npos) << saved;
}

}  // namespace
