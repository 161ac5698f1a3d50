// The runtime's callback slots: the RSP runner pair and the error reporting.
#include <gtest/gtest.h>

#include <string>

#include "dirura/memory.h"
#include "dirura/pak.h"
#include "hostos/callbacks.h"
#include "hostos/controllers.h"
#include "hostos/rsp.h"
#include "hostos/runtime.h"
#include "testkit/files.h"
#include "testkit/guest.h"

namespace {

std::string g_shown;
int g_inits = 0;
const hostos::OSTask* g_task = nullptr;

TEST(CallbackSlotsTest, RspRunnerPair) {
    const hostos::RspRuntime saved = hostos::get_rsp_runtime();
    hostos::set_rsp_runtime({});
    hostos::rsp_init();  // empty slots do nothing
    hostos::OSTask task{};
    EXPECT_FALSE(hostos::rsp_run_task(nullptr, &task));

    hostos::set_rsp_runtime({[] { g_inits++; },
                             [](uint8_t*, const hostos::OSTask* t) {
                                 g_task = t;
                                 return t->type == hostos::kTaskTypeAudio;
                             }});
    hostos::rsp_init();
    EXPECT_EQ(g_inits, 1);
    task.type = hostos::kTaskTypeAudio;
    EXPECT_TRUE(hostos::rsp_run_task(nullptr, &task));
    EXPECT_EQ(g_task, &task);
    task.type = hostos::kTaskTypeGraphics;
    EXPECT_FALSE(hostos::rsp_run_task(nullptr, &task));
    hostos::set_rsp_runtime(saved);
}

TEST(CallbackSlotsTest, ReportErrorPrintsThenShows) {
    hostos::reset_callbacks_for_tests();
    testing::internal::CaptureStderr();
    hostos::report_error("no callback yet");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "no callback yet\n");

    hostos::ErrorCallbacks error;
    error.show_error_message = [](const char* message) { g_shown = message; };
    hostos::set_error_callbacks(error);
    testing::internal::CaptureStderr();
    hostos::report_error("Failed to allocate memory!");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to allocate memory!\n");
    EXPECT_EQ(g_shown, "Failed to allocate memory!");
    hostos::reset_callbacks_for_tests();
}

TEST(CallbackSlotsTest, MotorInitAnswersFromTheDeviceInfoAndLogsIt) {
    testkit::TempFolder folder;
    const auto log = folder.path() / "pak.log";
    setenv("QV_PAKLOG", log.c_str(), 1);
    dirura::pak::reset_pak_for_tests();
    hostos::reset_callbacks_for_tests();
    testkit::GuestMemory mem;
    constexpr uint32_t kPak = 0x80300000;
    EXPECT_EQ(hostos::osMotorInit(mem.rdram(), 0x80300100, kPak, 0), 4) << "no device info callback";
    hostos::InputCallbacks input;
    input.get_connected_device_info = [](int channel) -> hostos::ConnectedDeviceInfo {
        return channel == 0 ? (uint64_t{hostos::kPakRumble} << 32) | hostos::kDeviceController : 0;
    };
    hostos::set_input_callbacks(input);
    EXPECT_EQ(hostos::osMotorInit(mem.rdram(), 0x80300100, kPak, 0), 0);
    EXPECT_EQ(dirura::mem_u32(mem.rdram(), kPak), 0x8u);
    EXPECT_EQ(dirura::mem_u32(mem.rdram(), kPak + 4), 0x80300100u);
    EXPECT_EQ(hostos::osMotorInit(mem.rdram(), 0x80300100, kPak, 2), 4);
    EXPECT_EQ(dirura::mem_u32(mem.rdram(), kPak), 0u);
    EXPECT_EQ(testkit::read_text(log),
              "osMotorInit ch=0 dev=0 pak=0 -> 4\n"
              "osMotorInit ch=0 dev=1 pak=1 -> 0\n"
              "osMotorInit ch=2 dev=0 pak=0 -> 4\n");
    hostos::reset_callbacks_for_tests();
    unsetenv("QV_PAKLOG");
    dirura::pak::reset_pak_for_tests();
}

TEST(CallbackSlotsDeathTest, ExitWithStatusEndsTheProcessAtOnce) {
    EXPECT_EXIT(hostos::exit_with_status(1, "f", "x", 12), testing::ExitedWithCode(1),
                "Exiting with exit status '1'. Function f, at file x:12\n");
}

}  // namespace
