// Shared pieces of the port menu's tests: a scratch folder that is the data
// folder, the working folder (the pak image is "saves/mempak.bin" there) and
// the home of config.ini, English text, and a fresh menu, settings records and
// save image around each test. Items and screens are read back by code.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../saves/save_fixture.h"
#include "qv/lang.h"
#include "qv/menu.h"
#include "qv/settings.h"
#include "qv/text.h"
#include "testkit/files.h"

namespace menu_test {

class MenuTest : public save_test::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        setenv("QV_PAD_CONFIG", config().c_str(), 1);
        setenv("QV_LANG", "en", 1);
        reset();
    }
    void TearDown() override {
        reset();
        unsetenv("QV_PAD_CONFIG");
        unsetenv("QV_LANG");
        SaveTest::TearDown();
    }
    // Forgets every record, the language, the menu and the image: the next
    // operation reads the files afresh.
    static void reset() {
        qv::reset_menu_for_tests();
        qv::reset_settings_for_tests();
        qv::reset_text_table_for_tests();
        qv::reset_language_for_tests();
        qv::unload_save_image();
    }

    std::filesystem::path config() const { return folder_.path() / "config.ini"; }
    void write_config(const std::string& text) const { testkit::write_text(config(), text); }
    std::string config_value(const std::string& section, const std::string& key) const {
        return qv::config_get_value(section, key, "<none>");
    }
    // A language file of the data folder, made the current language.
    void use_language(const std::string& code, const std::string& lines) const {
        testkit::write_text(folder_.path() / "assets" / "lang" / (code + ".txt"), lines);
        setenv("QV_LANG", code.c_str(), 1);
        reset();
        qv::register_text_table_initialiser();
    }

    static qv::MenuScreen& screen(int id) {
        qv::ensure_menu_tree();
        qv::MenuScreen* s = qv::find_menu_screen(id);
        if (s == nullptr) throw std::runtime_error("no screen " + std::to_string(id));
        return *s;
    }
    static qv::MenuItem& item(int screen_id, uint32_t code) {
        for (qv::MenuItem& it : screen(screen_id).items) {
            if (it.code == code) return it;
        }
        throw std::runtime_error("no item " + std::to_string(code));
    }
    static std::vector<std::string> labels(int screen_id) {
        std::vector<std::string> out;
        for (const qv::MenuItem& it : screen(screen_id).items) out.push_back(it.label);
        return out;
    }
    // Opens the screen with the cursor on the item of that code.
    static void point_at(int screen_id, uint32_t code) {
        qv::menu_reset_to(screen_id);
        qv::MenuScreen& s = screen(screen_id);
        for (size_t i = 0; i < s.items.size(); i++) {
            if (s.items[i].code == code) s.cursor = static_cast<int>(i);
        }
    }
    static std::string stderr_of(const std::function<void()>& call) {
        testing::internal::CaptureStderr();
        call();
        return testing::internal::GetCapturedStderr();
    }
};

}  // namespace menu_test
