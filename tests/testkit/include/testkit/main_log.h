// The main log of one test, written into a folder of its own: while the
// object lives the port's data folder is that folder, and the log is opened
// there afresh.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>

#include "dirura/log.h"
#include "dirura/runtime_services.h"

namespace testkit {

class MainLogInFolder {
public:
    explicit MainLogInFolder(const std::string& name) {
        folder() = std::filesystem::path(testing::TempDir()) / name;
        std::filesystem::remove_all(folder());
        std::filesystem::create_directories(folder());
        dirura::log::reset_main_log_for_tests();
        dirura::port_services().data_folder = [] { return folder(); };
    }
    ~MainLogInFolder() {
        dirura::port_services().data_folder = nullptr;
        dirura::log::reset_main_log_for_tests();
    }
    MainLogInFolder(const MainLogInFolder&) = delete;
    MainLogInFolder& operator=(const MainLogInFolder&) = delete;

    // The number of lines that hold every one of the texts.
    int lines_with(std::initializer_list<std::string_view> texts) const {
        std::ifstream in(folder() / "qv.log");
        int n = 0;
        for (std::string line; std::getline(in, line);) {
            bool all = true;
            for (std::string_view t : texts) all = all && line.find(t) != std::string::npos;
            n += all ? 1 : 0;
        }
        return n;
    }

private:
    static std::filesystem::path& folder() {
        static std::filesystem::path path;
        return path;
    }
};

}  // namespace testkit
