// Crash reports of the top-level fault filter: the error-output lines, one
// report per process in "qv_crash.log", and the memory dumps.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>

#include "dirura/memory.h"
#include "qv/diag/crash.h"
#include "qv/port_state.h"
#include "report_text.h"
#include "testkit/files.h"

namespace {

namespace fs = std::filesystem;

using testkit::read_text;

using diag_test::count_of;

// Runs the test in a scratch working folder; a death test's child finds the
// same folder through the environment.
class CrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* v = std::getenv("QV_TEST_CRASH_CWD")) {
            folder_ = v;
        } else {
            owned_.emplace("qv_crash_");
            folder_ = owned_->path();
            setenv("QV_TEST_CRASH_CWD", folder_.c_str(), 1);
        }
        previous_ = fs::current_path();
        fs::current_path(folder_);
    }
    void TearDown() override {
        fs::current_path(previous_);
        if (owned_) unsetenv("QV_TEST_CRASH_CWD");
    }
    size_t files_starting(const std::string& prefix) const {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(folder_)) n += e.path().filename().string().rfind(prefix, 0) == 0;
        return n;
    }

    fs::path folder_, previous_;
    std::optional<testkit::TempFolder> owned_;
};

TEST_F(CrashTest, BeforeTheGameOnlyTheFirstFaultIsReportedAndRdramIsMissing) {
    qv::set_hook_rdram(nullptr);
    hostos::platform::FaultInfo fault;
    fault.code = 0xC0000005;
    fault.address = reinterpret_cast<const void*>(0x1234);
    fault.has_registers = true;
    fault.rip = 0xABCDEF;
    ::testing::internal::CaptureStderr();
    crash_exception_filter(fault);
    crash_exception_filter(fault);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(err, "[SEGV] code=C0000005 addr="), 2u) << err;

    const std::string log = read_text(folder_ / "qv_crash.log");
    EXPECT_EQ(count_of(log, "=== QV crash code=C0000005 fault="), 1u) << log;
    EXPECT_NE(log.find("rip=0000000000ABCDEF"), std::string::npos) << log;
    EXPECT_NE(log.find("[CRASH] guest ctx no disponible (hilo fuera del juego?)\n"), std::string::npos);
    EXPECT_NE(log.find("[CRASH] rdram no disponible (crash durante el arranque?)\n"), std::string::npos);
    EXPECT_EQ(files_starting("qv_crash_rdram_"), 0u);
    EXPECT_EQ(files_starting("qv_crash_dmem_"), 1u);
}

TEST_F(CrashTest, AFaultNothingCatchesIsReportedAndEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            install_crash_filter();
            volatile int* p = reinterpret_cast<volatile int*>(uintptr_t{16});
            *p = 1;
        },
        "\\[SEGV\\] code=0000000B addr=0x10");
    const std::string log = read_text(folder_ / "qv_crash.log");
    EXPECT_EQ(log.rfind("=== QV crash code=0000000B fault=0x10 ", 0), 0u) << log;
    EXPECT_NE(log.find("[CRASH] host backtrace ("), std::string::npos) << log;
}

}  // namespace
