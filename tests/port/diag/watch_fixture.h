// Synthetic guest memory and a register context with the watch diagnostics
// hooked into the runtime, run in a scratch working folder (the logs go there).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dirura/diag.h"
#include "dirura/memory.h"
#include "hostos/vi.h"
#include "qv/diag/call_traces.h"
#include "qv/diag/canaries.h"
#include "qv/diag/watch_window.h"
#include "testkit/files.h"
#include "testkit/guest.h"

namespace watch_test {

inline constexpr const char* kWatchVariables[] = {"QV_WATCH_ADDR", "QV_WATCH_SIZE", "QV_CANARY", "QV_TRACE",
                                                  "QV_TRACE_RANGE"};

class WatchTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
        for (const char* name : kWatchVariables) unsetenv(name);
        qv::diag::set_diag_rdram(rdram());
        qv::diag::install_watch_hooks();
    }
    void TearDown() override {
        qv::diag::reset_watch_window_for_tests();
        qv::diag::reset_canaries_for_tests();
        qv::diag::reset_call_traces_for_tests();
        dirura::set_watch_hit_hook(nullptr);
        dirura::set_canary_write_hook(nullptr);
        hostos::set_vi_diag_check(nullptr);
        qv::diag::set_diag_rdram(nullptr);
        for (const char* name : kWatchVariables) unsetenv(name);
        std::filesystem::current_path(previous_);
        GameTest::TearDown();
    }
    std::string file(const char* name) const { return testkit::read_text(folder_.path() / name); }
    bool exists(const char* name) const { return std::filesystem::exists(folder_.path() / name); }

    testkit::TempFolder folder_;
    std::filesystem::path previous_;
};

}  // namespace watch_test
