// The runtime's callback slots: the RSP runner pair and the error reporting.
#include <gtest/gtest.h>

#include <string>

#include "hostos/callbacks.h"
#include "hostos/rsp.h"
#include "hostos/runtime.h"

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

TEST(CallbackSlotsDeathTest, ExitWithStatusEndsTheProcessAtOnce) {
    EXPECT_EXIT(hostos::exit_with_status(1, "f", "x", 12), testing::ExitedWithCode(1),
                "Exiting with exit status '1'. Function f, at file x:12\n");
}

}  // namespace
