// Scratch folders, a clean environment and fresh settings for the sound tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>
#include <filesystem>

#include "qv/audio.h"
#include "qv/data_folder.h"
#include "qv/settings.h"

namespace audio_test {

inline constexpr const char* kAudioVariables[] = {
    "QV_NOAUDIO",    "QV_AUDIO_NO_SWAP", "QV_AI_SYNC",         "QV_AI_TARGET_MS",  "QV_AI_MAXC",   "QV_AI_MAX_MS",
    "QV_AI_NOCLAMP", "QV_AI_SPEED",      "QV_AI_QUEUE_REPORT", "QV_AI_REPORT_SDL", "QV_AUDIODUMP", "QV_AUDIOLOG",
    "QV_VERBOSE",    "QV_DIAG"};

class AudioTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::path(testing::TempDir()) / ("qv_audio_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        for (const char* name : kAudioVariables) unsetenv(name);
        setenv("QV_DATA_DIR", dir_.c_str(), 1);
        setenv("QV_PAD_CONFIG", (dir_ / "config.ini").c_str(), 1);
        qv::reset_data_folder_for_tests();
        qv::reset_settings_for_tests();
        qv::reset_audio_for_tests();
    }
    void TearDown() override {
        qv::reset_audio_for_tests();
        qv::reset_settings_for_tests();
        for (const char* name : kAudioVariables) unsetenv(name);
        unsetenv("QV_PAD_CONFIG");
        unsetenv("QV_DATA_DIR");
        qv::reset_data_folder_for_tests();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

}  // namespace audio_test
