// Hardware data watchpoints: which addresses QV_DRWATCH arms, the arming
// itself (or the report that this system has no working hardware
// breakpoints), the record of a hit, and signals that are not the
// watchpoints' own passing through to whoever handled them before.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "dirura/diag.h"
#include "dirura/memory.h"
#include "dirura/thread_context.h"
#include "qv/diag/data_watch.h"
#include "testkit/files.h"
#include "testkit/guest.h"

namespace {

namespace fs = std::filesystem;

uint32_t* host_word(uint8_t* rdram, uint32_t address) {
    return reinterpret_cast<uint32_t*>(rdram + (address & 0x1FFFFFFFu));
}

TEST(DataWatchVariable, ArmsAlignedWordsUpToFour) {
    testkit::GuestMemory memory;
    uint8_t* rdram = memory.rdram();
    *host_word(rdram, 0x801BBBF0) = 0x11223344;
    struct Case {
        const char* text;
        int count;
    };
    const Case cases[] = {
        {"801BBBF2", 0},  // not a multiple of 4
        {"801BBBF0,801BBBF2,801BBBF4", 2},
        {"80100000,80100004,80100008,8010000C,80100010", 4},
        {"0x801BBBF0", 1},
        {"", 0},
    };
    for (const Case& c : cases) {
        qv::diag::DataWatchpoint points[qv::diag::kMaxDataWatchpoints];
        EXPECT_EQ(qv::diag::parse_data_watchpoints(c.text, rdram, points), c.count) << c.text;
    }
    qv::diag::DataWatchpoint points[qv::diag::kMaxDataWatchpoints];
    ASSERT_EQ(qv::diag::parse_data_watchpoints("A01BBBF0", rdram, points), 1);
    EXPECT_EQ(points[0].host, host_word(rdram, 0x801BBBF0));
    EXPECT_EQ(points[0].last, 0x11223344u);
}

class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(folder_.path());
    }
    void TearDown() override {
        unsetenv("QV_DRWATCH");
        fs::current_path(previous_);
    }
    std::string file(const char* name) const { return testkit::read_text(folder_.path() / name); }
    testkit::TempFolder folder_;
    fs::path previous_;
};

// Arming runs once per process and, where it works, keeps a watcher thread.
using DataWatchArming = ScratchFolder;

TEST_F(DataWatchArming, WatchedStoreIsLoggedOrTheSystemSaysItHasNoWatchpoints) {
    testkit::GuestMemory memory;
    uint8_t* rdram = memory.rdram();

    setenv("QV_DRWATCH", "801BBBF2", 1);  // nothing aligned: nothing happens at all
    testing::internal::CaptureStderr();
    qv::diag::arm_data_watchpoints(rdram);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(qv::diag::data_watchpoints_active());

    setenv("QV_DRWATCH", "80100000,80100004", 1);
    testing::internal::CaptureStderr();
    qv::diag::arm_data_watchpoints(rdram);
    const std::string err = testing::internal::GetCapturedStderr();
    if (!qv::diag::data_watchpoints_active()) {
        EXPECT_EQ(err.rfind("[DRWATCH] watchpoints de hardware no soportados (", 0), 0u) << err;
        EXPECT_EQ(err.back(), '\n');
        EXPECT_FALSE(fs::exists("qv_drwatch.log"));
        return;
    }
    EXPECT_EQ(err, "[DRWATCH] 2 watchpoint(s) de hardware armados\n");
    volatile uint32_t* watched = host_word(rdram, 0x80100004);
    *watched = 0x2A;  // this thread was armed at once
    *watched = 0x2A;  // the same value again: no record
    std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));  // armed by the watcher meanwhile
        *host_word(rdram, 0x80100000) = 0x55;
    }).join();
    std::string log;
    for (int i = 0; i < 40 && log.find("slot=0") == std::string::npos; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        log = file("qv_drwatch.log");
    }
    EXPECT_EQ(log.rfind("[DR] slot=1 guest=80100004 old=00000000 new=0000002A tid=", 0), 0u) << log;
    EXPECT_NE(log.find("[DR] slot=0 guest=80100000 old=00000000 new=00000055 tid="), std::string::npos) << log;
    EXPECT_EQ(log.find("new=0000002A", log.find("new=0000002A") + 1), std::string::npos) << log;
}

class DataWatchRecord : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        ASSERT_EQ(qv::diag::store_data_watchpoints_for_tests(memory_.rdram(), "80100000,80100004"), 2);
    }
    std::string hit(int slot) {
        char text[8192];
        const size_t n = qv::diag::format_data_watch_hit(slot, 0, text, sizeof text);
        return std::string(text, n);
    }
    testkit::GuestMemory memory_;
};

TEST_F(DataWatchRecord, ChangedWordIsRecordedWithRegistersAndCallsAndDumpedOnce) {
    uint8_t* rdram = memory_.rdram();
    EXPECT_EQ(hit(1), "");  // raised, but the word kept its value
    EXPECT_EQ(hit(4), "");  // no such slot

    MipsContext ctx{};
    ctx.r31 = sext32(0x80012345);
    ctx.r29 = sext32(0x80300000);
    ctx.r16 = 0x10;
    ctx.r4 = 0x4;
    dirura::current_context() = &ctx;
    const int slot = dirura::claim_thread_context_slot(&ctx, 12, nullptr);
    push_call_ring(0x80007000);
    *host_word(rdram, 0x80100004) = 7;
    const std::string first = hit(1);
    *host_word(rdram, 0x80100004) = 8;
    const std::string second = hit(1);
    dirura::release_thread_context_slot(slot, &ctx);
    dirura::current_context() = nullptr;

    const std::string tid = std::to_string(syscall(SYS_gettid));
    EXPECT_EQ(first.rfind("[DR] slot=1 guest=80100004 old=00000000 new=00000007 tid=" + tid + " rip=exe+0x0\n", 0), 0u)
        << first;
    EXPECT_NE(first.find("\n     bt: 0x"), std::string::npos) << first;
    EXPECT_NE(first.find("\n     guest ra=80012345 sp=80300000 s0=00000010 a0=00000004 a1=00000000 a2=00000000 "
                         "a3=00000000\n      tid=12 sp=80300000 last: 80007000\n"),
              std::string::npos)
        << first;
    EXPECT_EQ(second.rfind("[DR] slot=1 guest=80100004 old=00000007 new=00000008", 0), 0u) << second;

    // The memory as it was at the first record, written by the watcher.
    qv::diag::write_pending_data_watch_dump_for_tests();
    const auto dump = testkit::read_file("qv_drwatch_rdram.bin");
    ASSERT_EQ(dump.size(), 0x800000u);
    uint32_t word;
    std::memcpy(&word, dump.data() + 0x100004, 4);
    EXPECT_EQ(word, 7u);
    fs::remove("qv_drwatch_rdram.bin");
    qv::diag::write_pending_data_watch_dump_for_tests();
    EXPECT_FALSE(fs::exists("qv_drwatch_rdram.bin"));
}

// The handler takes only the signals its own events raise.
std::atomic<int> g_previous_calls{0};
std::atomic<int> g_previous_code{0};
void previous_handler(int, siginfo_t* info, void*) {
    g_previous_calls++;
    g_previous_code = info->si_code;
}
std::atomic<int> g_trap_calls{0};
void trap_handler(int) { g_trap_calls++; }

TEST(DataWatchSignal, SignalsNotRaisedByAWatchpointGoToThePreviousHandler) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = previous_handler;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    const int sig = SIGRTMIN + 4;
    ASSERT_EQ(sigaction(sig, &sa, nullptr), 0);
    ASSERT_EQ(qv::diag::install_data_watch_handler_for_tests(), sig);

    raise(sig);  // sent by the process itself
    EXPECT_EQ(g_previous_calls.load(), 1);

    // An I/O signal of a descriptor that is none of the watchpoints' events.
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    info.si_signo = sig;
    info.si_code = POLL_IN;
    info.si_fd = 0;
    ASSERT_EQ(syscall(SYS_rt_tgsigqueueinfo, getpid(), syscall(SYS_gettid), sig, &info), 0);
    EXPECT_EQ(g_previous_calls.load(), 2);
    EXPECT_EQ(g_previous_code.load(), POLL_IN);

    // A debugger's single steps and breakpoints (SIGTRAP) are never taken.
    signal(SIGTRAP, trap_handler);
    raise(SIGTRAP);
    EXPECT_EQ(g_trap_calls.load(), 1);
    signal(SIGTRAP, SIG_DFL);
}

}  // namespace
