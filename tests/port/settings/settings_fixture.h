// A scratch folder holding the test's config.ini (QV_PAD_CONFIG) and data
// folder (QV_DATA_DIR), with the settings records forgotten around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "qv/data_folder.h"
#include "qv/settings.h"
#include "testkit/files.h"

namespace settingstest {

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QV_PAD_CONFIG", config().c_str(), 1);
        setenv("QV_DATA_DIR", (folder_.path() / "data").c_str(), 1);
        qv::reset_data_folder_for_tests();
        qv::reset_settings_for_tests();
    }
    void TearDown() override {
        qv::reset_settings_for_tests();
        qv::reset_data_folder_for_tests();
        unsetenv("QV_PAD_CONFIG");
        unsetenv("QV_DATA_DIR");
    }

    std::filesystem::path dir() const { return folder_.path(); }
    std::filesystem::path config() const { return folder_.path() / "config.ini"; }
    std::string text() const { return testkit::read_text(config()); }
    void write(const std::string& contents) const { testkit::write_text(config(), contents); }

    // What the call writes to the error output.
    static std::string stderr_of(const std::function<void()>& call) {
        testing::internal::CaptureStderr();
        call();
        return testing::internal::GetCapturedStderr();
    }

private:
    testkit::TempFolder folder_{"qv_settings_"};
};

}  // namespace settingstest
