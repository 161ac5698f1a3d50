// Events, RSP task routing and the Gfx Thread, driven with a fake renderer context.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "guest_os_fixture.h"
#include "hostos/renderer_context.h"
#include "hostos/rsp.h"

namespace {

using hostos_test::GuestOsTest;
using Events = std::vector<std::string>;
using hostos::OS_MESG_BLOCK;
using hostos::OS_MESG_NOBLOCK;

// Records what the Gfx Thread asks of it.
struct FakeRendererLog {
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<hostos::OSTask> tasks;
    std::atomic<int> screen_updates{0};
    std::atomic<int> dummy_workloads{0};
    std::atomic<bool> destroyed{false};
    bool valid = true;
    hostos::renderer::SetupResult result = hostos::renderer::SetupResult::success;
    hostos::renderer::GraphicsApi api = hostos::renderer::GraphicsApi::vulkan;
    void add(const std::string& c) {
        std::lock_guard lock(mutex);
        calls.push_back(c);
    }
};
FakeRendererLog* g_renderer_log = nullptr;

class FakeRendererContext final : public hostos::renderer::RendererContext {
public:
    FakeRendererContext() {
        setup_result = g_renderer_log->result;
        chosen_api = g_renderer_log->api;
    }
    ~FakeRendererContext() override { g_renderer_log->destroyed = true; }
    bool valid() override { return g_renderer_log->valid; }
    bool update_config(const hostos::renderer::GraphicsConfig& o, const hostos::renderer::GraphicsConfig& n) override {
        g_renderer_log->add("update_config " + std::to_string(o.msaa_option) + "->" + std::to_string(n.msaa_option));
        return true;
    }
    void enable_present_early() override {}
    void send_dl(const hostos::OSTask* task) override {
        std::lock_guard lock(g_renderer_log->mutex);
        g_renderer_log->calls.push_back("send_dl");
        g_renderer_log->tasks.push_back(*task);
    }
    void send_dummy_workload(const hostos::DummyWorkloadAction&) override { g_renderer_log->dummy_workloads++; }
    void update_screen() override { g_renderer_log->screen_updates++; }
    void shutdown() override { g_renderer_log->add("shutdown"); }
    uint32_t get_display_refresh_rate() const override { return 144; }
    float get_resolution_scale() const override { return 2.0f; }
};

std::unique_ptr<hostos::renderer::RendererContext> create_fake(uint8_t*, hostos::WindowHandle, bool) {
    return std::make_unique<FakeRendererContext>();
}

class EventsTest : public GuestOsTest {
protected:
    static constexpr uint32_t kSpMq = 0x80500000;
    static constexpr uint32_t kDpMq = 0x80500100;
    static constexpr uint32_t kOut = 0x80510000;
    static constexpr uint32_t kTask = 0x80520000;

    void SetUp() override {
        GuestOsTest::SetUp();
        g_renderer_log = &log_;
        hostos::RendererCallbacks rc;
        rc.create_render_context = create_fake;
        hostos::set_renderer_callbacks(rc);
    }
    void TearDown() override {
        stop_service_threads();
        g_renderer_log = nullptr;
        GuestOsTest::TearDown();
    }
    void stop_service_threads() {
        if (!started_) return;
        started_ = false;
        hostos::set_exiting();
        hostos::signal_graphics_shutdown();
        hostos::join_event_threads();
        hostos::clear_exiting_for_tests();
    }
    void start_service_threads() {
        hostos::start_event_threads(rdram(), {});
        started_ = true;
    }
    void write_task(uint32_t type, uint32_t data_ptr) {
        for (uint32_t i = 0; i < 16; i++) put32(kTask + 4 * i, 0);
        put32(kTask + 0, type);
        put32(kTask + 0x30, data_ptr);
    }

    FakeRendererLog log_;
    bool started_ = false;
};

TEST_F(EventsTest, GraphicsTaskGetsItsSpCompletionAtOnceAndItsDpCompletionAfterTheRenderer) {
    start_service_threads();
    make_queue(kSpMq, 4);
    make_queue(kDpMq, 4);
    hostos::osSetEventMesg(rdram(), hostos::OS_EVENT_SP, kSpMq, 0x51);
    hostos::osSetEventMesg(rdram(), hostos::OS_EVENT_DP, kDpMq, 0xD9);
    write_task(hostos::kTaskTypeGraphics, 0x80123400);
    const uint32_t bystander = make_thread(2, 20, [&](uint8_t* rdram, MipsContext*) {
        // Waits on the same DP queue; the completion is not addressed to it.
        hostos::osRecvMesg(rdram, kDpMq, kOut, OS_MESG_BLOCK);
        note("bystander woke");
    });
    make_thread(1, 10, [&](uint8_t* rdram, MipsContext*) {
        hostos::osStartThread(rdram, bystander);
        hostos::submit_rsp_task(rdram, kTask);
        hostos::osRecvMesg(rdram, kSpMq, kOut, OS_MESG_BLOCK);
        note("sp " + std::to_string(dirura::mem_u32(rdram, kOut)));
        hostos::osRecvMesg(rdram, kDpMq, kOut, OS_MESG_BLOCK);
        {
            std::lock_guard lock(log_.mutex);
            note("dp " + std::to_string(dirura::mem_u32(rdram, kOut)) + " after " + std::to_string(log_.tasks.size()) +
                 " display list");
        }
        EXPECT_EQ(dirura::mem_u32(rdram, kDpMq + hostos::guest_mq::kRecvList), bystander);
        finish();
    });
    hostos::osStartThread(rdram(), thread_record(1));
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(events(), (Events{"sp 81", "dp 217 after 1 display list"}));
    std::lock_guard lock(log_.mutex);
    ASSERT_EQ(log_.tasks.size(), 1u);
    EXPECT_EQ(log_.tasks[0].type, hostos::kTaskTypeGraphics);
    EXPECT_EQ(log_.tasks[0].data_ptr, 0x80123400u);
}

// A microcode stand-in for audio tasks: records the staged data memory and
// changes the SP event's message, so that its completion is told apart from
// the ones before it.
std::vector<uint32_t> g_audio_tasks_seen;
int fake_audio_ucode(uint8_t* rdram, uint32_t) {
    hostos::osSetEventMesg(rdram, hostos::OS_EVENT_SP, 0x80500000, 0x52);
    uint32_t type;
    std::memcpy(&type, hostos::rsp::dmem.data() + 0xFC0, 4);
    uint32_t first_data_word;
    std::memcpy(&first_data_word, hostos::rsp::dmem.data(), 4);
    g_audio_tasks_seen.push_back(first_data_word);
    return type == 2 ? hostos::kRspExitNormal : 0;
}
hostos::RspUcodeFunc* audio_provider(const hostos::OSTask* task) {
    return task->type == hostos::kTaskTypeAudio ? fake_audio_ucode : nullptr;
}

TEST_F(EventsTest, OtherTasksRunOnTheSpTaskThreadAndCompleteInOrderEvenWithoutMicrocode) {
    g_audio_tasks_seen.clear();
    hostos::RspCallbacks rsp;
    rsp.get_rsp_microcode = audio_provider;
    hostos::set_rsp_callbacks(rsp);
    start_service_threads();
    make_queue(kSpMq, 4);
    hostos::osSetEventMesg(rdram(), hostos::OS_EVENT_SP, kSpMq, 0x51);
    const uint32_t task_b = kTask + 0x100;
    put32(0x80530000, 0xA0D10);  // microcode data of the audio task
    make_thread(1, 10, [&](uint8_t* rdram, MipsContext*) {
        dirura::mem_w32(rdram, kTask, hostos::kTaskTypeAudio);
        dirura::mem_w32(rdram, kTask + 0x18, 0x80530004);  // rounded down to 8
        dirura::mem_w32(rdram, task_b, 7);                 // no microcode for type 7
        hostos::submit_rsp_task(rdram, task_b);            // completes with the first message
        hostos::submit_rsp_task(rdram, kTask);             // its microcode sets the second
        for (int i = 0; i < 2; i++) {
            hostos::osRecvMesg(rdram, kSpMq, kOut, OS_MESG_BLOCK);
            note("sp " + std::to_string(dirura::mem_u32(rdram, kOut)));
        }
        finish();
    });
    hostos::osStartThread(rdram(), thread_record(1));
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(events(), (Events{"sp 81", "sp 82"}));
    EXPECT_EQ(g_audio_tasks_seen, (std::vector<uint32_t>{0xA0D10}));
}

TEST_F(EventsTest, ScreenUpdatesAndConfigurationChangesReachTheContext) {
    start_service_threads();
    hostos::ScreenUpdateAction su{};
    su.vi_regs[1] = 0x12345;
    hostos::queue_gfx_action(su);
    hostos::renderer::GraphicsConfig cfg = hostos::get_graphics_config();
    cfg.msaa_option = 2;
    hostos::set_graphics_config(cfg);
    const auto until = [](const std::function<bool()>& ready) {
        for (int i = 0; i < 5000 && !ready(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    until([] { return hostos::get_display_refresh_rate() == 144; });
    until([&] {
        std::lock_guard lock(log_.mutex);
        return !log_.calls.empty();
    });
    EXPECT_GE(log_.screen_updates.load(), 1);
    EXPECT_EQ(hostos::get_resolution_scale(), 2.0f);
    stop_service_threads();
    std::lock_guard lock(log_.mutex);
    EXPECT_EQ(log_.calls, (Events{"update_config 0->2", "shutdown"}));
    EXPECT_TRUE(log_.destroyed);
}

TEST_F(EventsTest, RendererSetUpFailureIsReportedWithTheApiName) {
    static std::vector<std::string> reported;
    reported.clear();
    hostos::ErrorCallbacks ec;
    ec.show_error_message = [](const char* m) { reported.push_back(m); };
    hostos::set_error_callbacks(ec);
    log_.valid = false;
    log_.result = hostos::renderer::SetupResult::graphics_api_not_supported;
    log_.api = hostos::renderer::GraphicsApi::d3d12;
    EXPECT_THROW(hostos::start_event_threads(rdram(), {}), std::runtime_error);
    hostos::join_event_threads();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0],
              "An error has been encountered on startup: D3D12 is not supported on this platform. Please select a "
              "different graphics API.");
    EXPECT_TRUE(log_.destroyed);
}

TEST_F(EventsTest, WithoutARendererFactoryTheProcessEndsWithStatusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    hostos::set_renderer_callbacks({});
    EXPECT_EXIT(hostos::start_event_threads(rdram(), {}), testing::ExitedWithCode(1),
                "\\[Error\\] The mandatory render callback `create_render_context` was not registered\n"
                "Exiting with exit status '1'\\. Function create_render_context, at file "
                "hostos/src/renderer_context:17");
}

TEST_F(EventsTest, EverySetUpResultHasItsMessageAndStartUpFails) {
    using hostos::renderer::GraphicsApi;
    using hostos::renderer::SetupResult;
    static std::vector<std::string> reported;
    hostos::ErrorCallbacks ec;
    ec.show_error_message = [](const char* m) { reported.push_back(m); };
    hostos::set_error_callbacks(ec);
    const std::string prefix = "An error has been encountered on startup: ";
    const std::string drivers = "\nPlease make sure your GPU drivers and your OS are up to date.";
    struct Case {
        uint32_t result;
        uint32_t api;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {1, 2, {prefix + "Failed to load dynamic libraries. Make sure the DLLs are next to the dirura executable."}},
        {2,
         7,
         {prefix +
          "[Unknown graphics API] is not supported on this platform. Please select a different graphics API."}},
        {3, 2, {prefix + "Unable to initialize Vulkan." + drivers}},
        {3, 3, {prefix + "Unable to initialize Metal." + drivers}},
        {4, 0, {prefix + "Unable to find compatible graphics device." + drivers}},
        {9, 2, {}},  // no message, still a failure
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        reported.clear();
        log_.valid = false;
        log_.result = static_cast<SetupResult>(c.result);
        log_.api = static_cast<GraphicsApi>(c.api);
        EXPECT_THROW(hostos::start_event_threads(rdram(), {}), std::runtime_error);
        hostos::join_event_threads();
        EXPECT_EQ(reported, c.expected);
    }
}

TEST_F(EventsTest, EventRegistrationWritesTheGuestTableForEveryEventBelow24) {
    hostos::osSetEventMesg(rdram(), hostos::OS_EVENT_PI, 0x80500200, 0x77);
    EXPECT_EQ(get32(0x800CD630), 0x80500200u);
    EXPECT_EQ(get32(0x800CD634), 0x77u);
    EXPECT_EQ(hostos::get_event(hostos::OS_EVENT_PI).mq, 0u);  // not kept by the runtime
    hostos::osSetEventMesg(rdram(), hostos::OS_EVENT_VI, 0x80500300, 0x88);
    EXPECT_EQ(hostos::get_event(hostos::OS_EVENT_VI).msg, 0x88u);
}

TEST(RspTables, ReciprocalAndInverseSquareRootEntries) {
    hostos::rsp::init_tables();
    const auto& t = hostos::rsp::reciprocals;
    EXPECT_EQ(t[0], 0xFFFF);
    EXPECT_EQ(t[1], static_cast<uint16_t>((((1ull << 34) / 513) + 1) >> 8));
    EXPECT_EQ(t[511], static_cast<uint16_t>((((1ull << 34) / 1023) + 1) >> 8));
    // Inverse square roots: a brute-force search of the definition for a few entries.
    for (uint32_t i : {0u, 1u, 2u, 255u, 510u, 511u}) {
        const uint64_t d = (i + 512) >> (i & 1);
        uint64_t a = 0x20000;
        while ((a + 2) * (a + 2) * d < (1ull << 44)) a++;
        EXPECT_EQ(t[512 + i], static_cast<uint16_t>(a >> 1)) << i;
    }
}

}  // namespace
