// A scratch folder that is the working folder, the data folder and the main
// log's folder of one test, fresh guest memory, and the watch's state reset.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dirura/log.h"
#include "dirura/memory.h"
#include "dirura/runtime_services.h"
#include "qv/data_folder.h"
#include "qv/trace_log.h"
#include "qv/watch.h"
#include "testkit/files.h"
#include "testkit/guest.h"

namespace watch_test {

inline std::filesystem::path& log_folder() {
    static std::filesystem::path path;
    return path;
}

inline std::vector<std::string> read_lines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines holding `text`, with the main log's time stamp cut off.
inline std::vector<std::string> lines_with(const std::filesystem::path& path, const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : read_lines(path)) {
        const size_t at = line.find(text);
        if (at != std::string::npos) out.push_back(line.substr(at));
    }
    return out;
}

class WatchTest : public ::testing::Test {
protected:
    // Switches the test sets before the watch reads them.
    static constexpr const char* kSwitches[] = {
        "QV_BATTLE_TRACE", "QV_MENU_TRACE",      "QV_FORCE_INTRO",    "QV_LOAD_TRACE",      "QV_FONT_TRACE",
        "QV_FONT_LOWER",   "QV_FONT_DUMP_GLYPH", "QV_FONT_DUMP_ONLY", "QV_SAVE_TIME_TRACE", "QV_SCENE_TRACE",
    };

    void SetUp() override {
        for (const char* name : kSwitches) unsetenv(name);
        old_cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
        setenv("QV_DATA_DIR", folder_.path().string().c_str(), 1);
        qv::reset_data_folder_for_tests();
        qv::reset_trace_log_for_tests();
        log_folder() = folder_.path();
        dirura::log::reset_main_log_for_tests();
        dirura::port_services().data_folder = [] { return log_folder(); };
        qv::reset_watch_for_tests();
    }
    void TearDown() override {
        qv::reset_watch_for_tests();
        dirura::port_services().data_folder = nullptr;
        dirura::log::reset_main_log_for_tests();
        qv::reset_trace_log_for_tests();
        unsetenv("QV_DATA_DIR");
        qv::reset_data_folder_for_tests();
        for (const char* name : kSwitches) unsetenv(name);
        std::filesystem::current_path(old_cwd_);
    }

    uint8_t* rdram() const { return mem_.rdram(); }
    void put32(uint32_t a, uint32_t v) { dirura::mem_w32(rdram(), a, v); }
    void put16(uint32_t a, uint16_t v) { dirura::mem_w16(rdram(), a, v); }
    void put8(uint32_t a, uint8_t v) { dirura::mem_w8(rdram(), a, v); }
    uint8_t get8(uint32_t a) const { return dirura::mem_u8(rdram(), a); }

    std::filesystem::path path(const std::string& name) const { return folder_.path() / name; }
    std::vector<std::string> main_log(const std::string& text) const { return lines_with(path("qv.log"), text); }
    std::vector<std::string> trace_log(const std::string& text) const { return lines_with(path("qv_trace.log"), text); }

    testkit::TempFolder folder_{"qv_watch_"};
    testkit::GuestMemory mem_;
    std::filesystem::path old_cwd_;
};

}  // namespace watch_test
