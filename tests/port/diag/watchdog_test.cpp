// The watchdogs of QV_DIAG, driven pass by pass with a made-up clock: which
// stalls give a dump, how often, and what the stall sampler and the state
// snapshots write.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dirura/memory.h"
#include "dirura/thread_context.h"
#include "hostos/threads.h"
#include "qv/diag/diag.h"
#include "qv/diag/watchdog.h"
#include "qv/port_state.h"
#include "report_text.h"
#include "testkit/files.h"

namespace {

namespace fs = std::filesystem;
using testkit::read_text;
using watchdog::Clock;

using diag_test::count_of;

class WatchdogTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(folder_.path());
        qv::set_hook_rdram(nullptr);
        qv::reset_progress_counters_for_tests();
    }
    void TearDown() override { fs::current_path(previous_); }

    // The moment s seconds after the watchdog was made.
    Clock::time_point at(double s) const {
        return t0_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    }
    std::string file(const char* name) const { return read_text(folder_.path() / name); }

    testkit::TempFolder folder_{"qv_watchdog_"};
    fs::path previous_;
    const Clock::time_point t0_ = Clock::now();
};

TEST_F(WatchdogTest, AGameThatNeverReadsAControllerGivesNoHangDumpButStallSamples) {
    watchdog::RamWatchdog ram(2, t0_);
    watchdog::HangWatchdog hang(2, 0, 0, t0_);
    watchdog::StallSampler sampler(t0_);
    ::testing::internal::CaptureStderr();
    for (int s = 1; s <= 40; s++) {
        ram.tick(at(s));
        hang.tick(at(s));
        sampler.tick(at(s));
    }
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(folder_.path() / "qv_hang_ram.log"));
    EXPECT_FALSE(fs::exists(folder_.path() / "qv_hang.log"));
    // One stall: at most 30 samples, numbered from 1.
    const std::string slice = file("qv_slice.log");
    EXPECT_EQ(count_of(slice, "=== stall "), 30u);
    EXPECT_NE(slice.find("=== stall 1.00s VI="), std::string::npos) << slice;
    EXPECT_NE(slice.find("polls=0 (muestra 1) ===\nhilos con contexto: "), std::string::npos) << slice;
    EXPECT_NE(slice.find("(muestra 30) ==="), std::string::npos);
    EXPECT_EQ(slice.find("(muestra 31)"), std::string::npos);
}

TEST_F(WatchdogTest, AStallIsDumpedOnceAndAgainWhenItComesBack) {
    watchdog::RamWatchdog ram(3, t0_);
    watchdog::HangWatchdog hang(3, 0, 0, t0_);
    ::testing::internal::CaptureStderr();
    auto run = [&](int from, int to) {
        for (int s = from; s <= to; s++) {
            ram.tick(at(s));
            hang.tick(at(s));
        }
    };
    qv::count_input_poll();
    run(1, 10);  // stalled from 1 s on: one dump each, however long it lasts
    EXPECT_EQ(count_of(file("qv_hang_ram.log"), "=== QV cuelgue (watchdog RAM): polls parados 3.0s VI="), 1u);
    EXPECT_EQ(count_of(file("qv_hang.log"), "=== QV cuelgue: polls parados 3.0s / audio parado "), 1u);

    for (int s = 11; s <= 15; s++) {  // the game reads its controllers again ...
        qv::count_input_poll();
        run(s, s);
    }
    run(16, 30);  // ... and stalls once more
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string ram_log = file("qv_hang_ram.log");
    const std::string hang_log = file("qv_hang.log");
    EXPECT_EQ(count_of(ram_log, "=== QV cuelgue (watchdog RAM)"), 2u) << ram_log;
    EXPECT_EQ(count_of(hang_log, "=== QV cuelgue: polls parados 3.0s"), 2u) << hang_log;
    EXPECT_NE(hang_log.find("[HANG] vi_ticks="), std::string::npos);
    EXPECT_NE(hang_log.find("[CRASH] rdram no disponible (crash durante el arranque?)\n"), std::string::npos);
    EXPECT_NE(hang_log.find("[HANG] hilos de juego con contexto: "), std::string::npos);
    EXPECT_EQ(count_of(err, "[HANG] volcado RAM (watchdog minimo) escrito (polls 3.0s, VI="), 2u) << err;
    EXPECT_EQ(count_of(err, "[HANG] volcado escrito (polls 3.0s, audio "), 2u) << err;
}

TEST_F(WatchdogTest, AudioThatStoppedLongBeforeTheControllersIsAHang) {
    watchdog::HangWatchdog hang(3, 0, 0, t0_);
    ::testing::internal::CaptureStderr();
    qv::count_audio_queue();
    hang.tick(at(1));  // the last audio buffer
    for (int s = 2; s <= 4; s++) {
        qv::count_input_poll();  // the controllers are still read ...
        hang.tick(at(s));
    }
    EXPECT_FALSE(fs::exists(folder_.path() / "qv_hang.log"));
    hang.tick(at(5));  // ... until 4 s: the audio has stalled for the limit by 4 s
    ::testing::internal::GetCapturedStderr();
    const std::string log = file("qv_hang.log");
    EXPECT_EQ(count_of(log, "=== QV cuelgue: polls parados 1.0s / audio parado 4.0s (VI="), 1u) << log;
}

TEST_F(WatchdogTest, AForcedDumpComesOnceAtItsTime) {
    watchdog::HangWatchdog hang(15, 3, 0, t0_);
    ::testing::internal::CaptureStderr();
    hang.tick(at(2));
    EXPECT_FALSE(fs::exists(folder_.path() / "qv_hang.log"));
    for (int s = 3; s <= 10; s++) hang.tick(at(s));
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string log = file("qv_hang.log");
    EXPECT_EQ(count_of(log, "=== QV cuelgue (forzado por QV_HANG_FORCE=3) VI="), 1u) << log;
    EXPECT_EQ(count_of(log, "=== QV cuelgue"), 1u) << log;
    EXPECT_EQ(count_of(err, "[HANG] volcado forzado escrito (VI="), 1u) << err;
}

TEST_F(WatchdogTest, TheThreadReportShowsEachGameThreadAndTheDumpHoldsGuestMemory) {
    uint8_t* rdram = dirura::allocate_guest_memory();
    ASSERT_NE(rdram, nullptr);
    qv::set_hook_rdram(rdram);
    // A game thread waiting (state 2) with two return addresses on its stack.
    namespace gt = hostos::guest_thread;
    constexpr uint32_t kRecord = 0x80250000, kSp = 0x80100000;
    dirura::mem_w32(rdram, kRecord + gt::kId, 5);
    dirura::mem_w16(rdram, kRecord + gt::kState, 2);
    dirura::mem_w32(rdram, kRecord + gt::kQueue, 0x8005C268);
    dirura::mem_w32(rdram, kRecord + gt::kSp, kSp - 16);
    dirura::mem_w32(rdram, kSp + 0x14, 0x80001468);  // into the boot segment
    dirura::mem_w32(rdram, kSp + 0x18, 0x12345678);  // not a return address
    dirura::mem_w32(rdram, kSp + 0x2C, 0x80107900);  // into the main segment
    MipsContext ctx;
    ctx.r29 = sext32(kSp);
    ctx.r31 = sext32(0x80001468);
    const int slot = dirura::claim_thread_context_slot(&ctx, 5, rdram + (kRecord - 0x80000000u));
    ASSERT_GE(slot, 0);
    push_call_ring(0x80001454);
    push_call_ring(0x800058DC);

    watchdog::HangWatchdog hang(15, 1, 0, t0_);
    ::testing::internal::CaptureStderr();
    hang.tick(at(1));
    ::testing::internal::GetCapturedStderr();
    dirura::release_thread_context_slot(slot, &ctx);
    qv::set_hook_rdram(nullptr);
    dirura::release_guest_memory(rdram);

    const std::string log = file("qv_hang.log");
    EXPECT_NE(log.find("[HANG] hilos de juego con contexto: 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[HANG] ctx0 tid=5 (sombra: id=5 state=2 queue=8005C268 sp=800FFFF0) ctx_sp=80100000\n"
                       "[HANG] ctx0 tid=5 ra=80001468 sp=80100000 "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[HANG]   stack-scan sp=80100000: +014=80001468 +02C=80107900\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[HANG]   ultimas llamadas: 80001454 800058DC\n"), std::string::npos) << log;
    EXPECT_NE(log.find("_rdram_"), std::string::npos);
    EXPECT_NE(log.find(" escrito: 8388608 bytes\n"), std::string::npos) << log;
    size_t rdram_files = 0;
    for (const auto& e : fs::directory_iterator(folder_.path())) {
        if (e.path().filename().string().rfind("qv_hang_rdram_", 0) == 0) {
            rdram_files++;
            EXPECT_EQ(fs::file_size(e.path()), 0x800000u);
        }
    }
    EXPECT_EQ(rdram_files, 1u);
}

TEST_F(WatchdogTest, FlagChangesAreLoggedAndTheTestFlagIsForcedOnce) {
    uint8_t* rdram = dirura::allocate_guest_memory();
    ASSERT_NE(rdram, nullptr);
    qv::set_hook_rdram(rdram);
    setenv("QV_TEST_FLAG", "2", 1);
    watchdog::HangWatchdog hang(100, 0, 0, t0_);
    unsetenv("QV_TEST_FLAG");
    ::testing::internal::CaptureStderr();
    hang.tick(at(1));                       // the first check remembers the flags
    dirura::mem_w16(rdram, 0x8003774A, 3);  // the game changes the first one
    hang.tick(at(2));
    hang.tick(at(3));  // 2 s after the first check: forced to 1 and 0
    for (int s = 4; s <= 6; s++) hang.tick(at(s));
    const std::string err = ::testing::internal::GetCapturedStderr();
    const uint16_t forced = dirura::mem_u16(rdram, 0x8003774A);
    qv::set_hook_rdram(nullptr);
    dirura::release_guest_memory(rdram);

    EXPECT_EQ(forced, 1);
    EXPECT_EQ(count_of(err, "[FLAG] forzado flag 0x80037748=1\n"), 1u) << err;
    const std::string log = file("qv_flag.log");
    EXPECT_EQ(count_of(log, "[FLAG] "), 2u) << log;
    EXPECT_NE(log.find("[FLAG] 0x80037748: 0000 -> 0003   0x8003774C: 0000 -> 0000 (VI="), std::string::npos) << log;
    EXPECT_NE(log.find("[FLAG] 0x80037748: 0003 -> 0001   0x8003774C: 0000 -> 0000 (VI="), std::string::npos) << log;
}

TEST_F(WatchdogTest, StateSnapshotsFollowTheirInterval) {
    watchdog::HangWatchdog hang(100, 0, 5, t0_);
    ::testing::internal::CaptureStderr();
    for (int s = 1; s <= 12; s++) hang.tick(at(s));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(err, "[HANG] qv_state.log abierto\n"), 1u) << err;
    const std::string state = file("qv_state.log");
    EXPECT_EQ(count_of(state, "=== QV estado t="), 2u) << state;
    EXPECT_NE(state.find("=== QV estado t=5.0 VI="), std::string::npos) << state;
    EXPECT_NE(state.find("=== QV estado t=10.0 VI="), std::string::npos) << state;
    // Before the game has started every game value reads as 0.
    EXPECT_NE(state.find("[STATE] trans 42D0=00000000 7730=00000000 "), std::string::npos) << state;
    EXPECT_NE(state.find("[STATE] mq: 8005C268=00000000/00000000/00000000/0 8005C4F0="), std::string::npos) << state;
    EXPECT_NE(state.find("[STATE] hilos de juego con contexto: "), std::string::npos);
}

}  // namespace
