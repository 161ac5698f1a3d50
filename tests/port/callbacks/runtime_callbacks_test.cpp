// The runtime callbacks: the microcode per task type with its timing under
// QV_DIAG, the host names of guest threads, the version, and the hardware
// registers preset before the game starts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <unistd.h>

#include "dirura/log.h"
#include "dirura/memory.h"
#include "dirura/runtime_services.h"
#include "hostos/rsp.h"
#include "qv/data_folder.h"
#include "qv/diag/rcp_registers.h"
#include "qv/host_io.h"
#include "qv/runtime_callbacks.h"
#include "testkit/guest.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Stages a one-command audio list (set the left volume) in data memory, so
// that the audio microcode runs to its normal end.
void stage_short_audio_task(uint8_t* rdram) {
    constexpr uint32_t kList = 0x80100000;
    dirura::mem_w32(rdram, kList, 0x09061234);
    dirura::mem_w32(rdram, kList + 4, 0);
    auto& d = hostos::rsp::dmem;
    d.fill(0);
    auto w32 = [&](uint32_t a, uint32_t v) { std::memcpy(d.data() + a, &v, 4); };
    w32(0x020, 0x1328);  // command 9's handler
    w32(0xFF0, kList);
    w32(0xFF4, 8);
}

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// A scratch data folder and working directory, with the main log routed there.
class CallbacksTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(testing::TempDir()) / "qv_callbacks_test";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        old_cwd_ = fs::current_path();
        fs::current_path(dir_);
        setenv("QV_DATA_DIR", dir_.c_str(), 1);
        qv::reset_data_folder_for_tests();
        dirura::port_services().data_folder = qv::get_data_folder;
        dirura::log::reset_main_log_for_tests();
        qv::reset_audio_task_timing_for_tests();
    }
    void TearDown() override {
        qv::reset_audio_task_timing_for_tests();
        dirura::log::reset_main_log_for_tests();
        dirura::port_services().data_folder = nullptr;
        unsetenv("QV_DATA_DIR");
        qv::reset_data_folder_for_tests();
        fs::current_path(old_cwd_);
        fs::remove_all(dir_);
    }
    fs::path dir_, old_cwd_;
};

TEST_F(CallbacksTest, OnlyAudioTasksGetMicrocodeOthersAreLoggedOncePerTask) {
    hostos::OSTask task{};
    testing::internal::CaptureStderr();
    for (uint32_t type : {1u, 4u, 0x1234u}) {
        task.type = type;
        EXPECT_EQ(qv::get_rsp_microcode(&task), nullptr) << type;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const std::string log = read_file(dir_ / "qv.log");
    EXPECT_EQ(count_of(log, "RSP ucode not registered: type=1 (0x00000001)\n"), 1u);
    EXPECT_EQ(count_of(log, "RSP ucode not registered: type=4 (0x00000004)\n"), 1u);
    EXPECT_EQ(count_of(log, "RSP ucode not registered: type=4660 (0x00001234)\n"), 1u);

    task.type = hostos::kTaskTypeAudio;
    EXPECT_EQ(qv::get_rsp_microcode(&task), &qv::run_audio_task_timed);
}

TEST_F(CallbacksTest, VerboseReportListsTheTaskRecordInOrder) {
    hostos::OSTask task{};
    uint32_t words[16];
    for (uint32_t i = 0; i < 16; i++) words[i] = 0x80000000u + i * 0x111;
    words[0] = hostos::kTaskTypeAudio;
    std::memcpy(&task, words, sizeof task);
    setenv("QV_VERBOSE", "1", 1);
    testing::internal::CaptureStderr();
    EXPECT_NE(qv::get_rsp_microcode(&task), nullptr);
    const std::string line = testing::internal::GetCapturedStderr();
    unsetenv("QV_VERBOSE");
    const std::regex expected(
        "\\[AUD\\] t=\\d+ms type=2 flags=80000111 boot=80000222/80000333 ucode=80000444/80000555 "
        "udata=80000666/80000777 stack=80000888/80000999 out=80000AAA/80000BBB data=80000CCC/80000DDD "
        "yield=80000EEE/80000FFF\n");
    EXPECT_TRUE(std::regex_match(line, expected)) << line;
}

TEST_F(CallbacksTest, DiagTimingWritesOneSummaryPerSixtyAudioTasks) {
    setenv("QV_DIAG", "1", 1);  // read once, by the first timed task of this process
    testkit::GuestMemory mem;
    stage_short_audio_task(mem.rdram());
    auto run = [&](int n) {
        for (int i = 0; i < n; i++) ASSERT_EQ(qv::run_audio_task_timed(mem.rdram(), 0), hostos::kRspExitNormal);
    };
    const std::string summary = "audio tasks=60 avg=";

    run(59);
    EXPECT_FALSE(fs::exists(dir_ / "qv_rsp.log"));
    run(1);
    EXPECT_EQ(count_of(read_file(dir_ / "qv_rsp.log"), summary), 1u);
    run(60);
    const std::string text = read_file(dir_ / "qv_rsp.log");
    EXPECT_EQ(count_of(text, summary), 2u);
    EXPECT_EQ(count_of(text, "(limite 16.7ms)\n"), 2u);

    // Another exit reason comes back unchanged (a handler table of zeros
    // names an unknown jump target).
    hostos::rsp::dmem.fill(0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(qv::run_audio_task_timed(mem.rdram(), 0), 3);
    testing::internal::GetCapturedStderr();
}

TEST_F(CallbacksTest, DiagTimingStillCountsWhenTheLogCannotBeCreated) {
    setenv("QV_DIAG", "1", 1);
    fs::create_directories(dir_ / "qv_rsp.log");  // a folder in the way of the file
    testkit::GuestMemory mem;
    stage_short_audio_task(mem.rdram());
    for (int i = 0; i < 120; i++) qv::run_audio_task_timed(mem.rdram(), 0);
    // Created once per run: after the first failure it is not tried again.
    fs::remove(dir_ / "qv_rsp.log");
    for (int i = 0; i < 60; i++) qv::run_audio_task_timed(mem.rdram(), 0);
    EXPECT_FALSE(fs::exists(dir_ / "qv_rsp.log"));
}

TEST(GameThreadNames, ByGuestThreadId) {
    struct Case {
        int32_t id;
        const char* name;
    };
    const Case cases[] = {{0, "[Game] KERNEL"}, {1, "[Game] INIT"}, {2, "[Game] MANAGER"},
                          {3, "[Game] 3"},      {-1, "[Game] -1"},  {1000, "[Game] 1000"}};
    for (const Case& c : cases) {
        uint8_t record[32] = {};
        std::memset(record, 0xAA, sizeof record);
        std::memcpy(record + 20, &c.id, 4);  // the id is the host-order word at offset 20
        EXPECT_EQ(qv::get_game_thread_name(record), c.name);
    }
}

TEST(Version, IsTheReleaseText) { EXPECT_STREQ(qv::version_string(), "0.7.3"); }

TEST(RcpRegisters, PresetWordsAndLeavesTheirNeighbours) {
    testkit::GuestMemory mem;
    uint8_t* rdram = mem.rdram();
    auto word = [&](uint32_t address) {
        uint32_t v;
        std::memcpy(&v, rdram + (address - 0x80000000u), 4);
        return v;
    };
    auto fill = [&](uint32_t address, size_t bytes) { std::memset(rdram + (address - 0x80000000u), 0xEE, bytes); };
    for (uint32_t block : {0xA4000000u, 0xA4400000u, 0xA4500000u, 0xA4600000u, 0xA4700000u, 0xA4800000u}) {
        fill(block, 0x20);
    }
    qv::preset_rcp_registers(rdram);

    EXPECT_EQ(word(0xA4000010), 1u);
    EXPECT_EQ(rdram[0x24000010], 1);  // a little-endian host word
    EXPECT_EQ(word(0xA4700000), 20u);
    for (uint32_t a : {0xA4400000u, 0xA4400004u, 0xA4400008u, 0xA4400010u, 0xA4400018u, 0xA4500000u, 0xA4500004u,
                       0xA4600010u, 0xA4800018u}) {
        EXPECT_EQ(word(a), 0u) << std::hex << a;
    }
    for (uint32_t a : {0xA400000Cu, 0xA4000014u, 0xA440000Cu, 0xA4400014u, 0xA440001Cu, 0xA4500008u, 0xA450000Cu,
                       0xA4600000u, 0xA4600014u, 0xA4700004u, 0xA4800010u, 0xA480001Cu}) {
        EXPECT_EQ(word(a), 0xEEEEEEEEu) << std::hex << a;
    }
}

}  // namespace
