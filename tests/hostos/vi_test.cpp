// The VI Thread: placeholder frames, register hand-over, VI numbering, and the
// retrace rate against the wall clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "guest_os_fixture.h"

namespace {

using hostos_test::GuestOsTest;

constexpr uint64_t kViNs = 16666667;  // one VI at 60 Hz, rounded up

std::atomic<int> diag_checks{0};
void count_diag_check() { diag_checks++; }

class ViTest : public GuestOsTest {
protected:
    std::vector<hostos::GfxAction> drain_gfx() {
        std::vector<hostos::GfxAction> out;
        hostos::GfxAction a;
        while (hostos::take_gfx_action_for_tests(a)) out.push_back(a);
        return out;
    }
};

TEST_F(ViTest, BeforeTheGameStartsPlaceholderFramesAlternateAndUpdatesCarryThePreviousPass) {
    hostos::game_status().store(hostos::kGameNone);
    diag_checks = 0;
    hostos::set_vi_diag_check(count_diag_check);
    hostos::vi_pass(rdram(), 0);
    hostos::vi_pass(rdram(), kViNs);
    hostos::vi_pass(rdram(), 2 * kViNs);
    const auto actions = drain_gfx();
    ASSERT_EQ(actions.size(), 6u);
    std::vector<uint32_t> framebuffers;
    std::vector<uint32_t> origins;
    for (const auto& a : actions) {
        if (auto* d = std::get_if<hostos::DummyWorkloadAction>(&a)) framebuffers.push_back(d->framebuffer);
        if (auto* s = std::get_if<hostos::ScreenUpdateAction>(&a)) origins.push_back(s->vi_regs[1]);
    }
    EXPECT_EQ(framebuffers, (std::vector<uint32_t>{0x80700000, 0x80725800, 0x80700000}));
    // Each update shows the registers of the pass before: zeros first.
    EXPECT_EQ(origins, (std::vector<uint32_t>{0, 0x00700000 + 640, 0x00725800 + 640}));
    const auto regs = hostos::get_vi_register_copy();
    EXPECT_EQ(regs[0], 0x311Eu);
    EXPECT_EQ(regs[2], 320u);
    EXPECT_EQ(regs[13], 0x400u);
    EXPECT_EQ(diag_checks, 0);  // the diagnostics' check waits for a game
}

TEST_F(ViTest, AfterTheGameStartsTheGuestRegistersAreForwardedAndVisDeliverOncePerPass) {
    hostos::game_status().store(hostos::kGameSelected);
    make_queue(0x80500000, 16);
    hostos::osSetEventMesg(rdram(), hostos::OS_EVENT_VI, 0x80500000, 0x77);
    diag_checks = 0;
    hostos::set_vi_diag_check(count_diag_check);
    hostos::vi_pass(rdram(), 0);
    EXPECT_EQ(hostos::get_vi_count(), 1u);
    for (uint32_t i = 0; i < 14; i++) put32(hostos::kGuestViRegisters + 4 * i, 0x100 + i);
    hostos::vi_pass(rdram(), kViNs);
    EXPECT_EQ(hostos::get_vi_count(), 2u);
    EXPECT_EQ(hostos::get_vi_register_copy()[5], 0x105u);
    // A pass that wakes 50 ms late skips VI numbers and still delivers one message.
    hostos::vi_pass(rdram(), kViNs + 50000000);
    EXPECT_EQ(hostos::get_vi_count(), 5u);
    EXPECT_EQ(hostos::external_queue_size(), 3u);
    EXPECT_EQ(hostos::get_last_vi_time_us(), (kViNs + 50000000) / 1000);
    EXPECT_EQ(diag_checks, 3);  // once per pass
    for (const auto& a : drain_gfx()) EXPECT_FALSE(std::holds_alternative<hostos::DummyWorkloadAction>(a));
}

TEST_F(ViTest, RetraceMessagesArriveAtAboutSixtyPerSecondOfWallClock) {
    hostos::game_status().store(hostos::kGameSelected);
    // Room for two seconds of retraces: a receiver held up by a busy machine
    // catches up later instead of losing messages to a full ring.
    const uint32_t mq = make_queue(0x80500000, 128);
    hostos::osSetEventMesg(rdram(), hostos::OS_EVENT_VI, mq, 1);
    using Clock = std::chrono::steady_clock;
    Clock::time_point first, last;
    constexpr int kMessages = 121;  // two seconds: a late receiver barely moves the rate
    make_thread(1, 10, [&](uint8_t* rdram, MipsContext*) {
        for (int i = 0; i < kMessages; i++) {
            hostos::osRecvMesg(rdram, mq, 0, hostos::OS_MESG_BLOCK);
            (i == 0 ? first : last) = Clock::now();
        }
        finish();
    });
    hostos::osStartThread(rdram(), thread_record(1));
    hostos::start_vi_thread(rdram());
    const bool finished = wait_finished(std::chrono::seconds(30));
    hostos::set_exiting();
    hostos::join_vi_thread();
    hostos::clear_exiting_for_tests();
    ASSERT_TRUE(finished);
    const double seconds = std::chrono::duration<double>(last - first).count();
    const double rate = (kMessages - 1) / seconds;
    EXPECT_GT(rate, 45.0);
    EXPECT_LT(rate, 75.0);
    drain_gfx();
}

}  // namespace
