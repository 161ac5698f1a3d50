// The VI Thread's event delivery under QV_VI_EVERY and with the audio FIFO
// model off (QV_AI_FIFO=0). A program of its own, as both are read once.
#include <gtest/gtest.h>

#include "guest_os_fixture.h"
#include "hostos/platform/platform.h"

namespace {

using hostos_test::GuestOsTest;

constexpr uint64_t kViNs = 16666667;  // one VI at 60 Hz, rounded up

class ViSwitchesTest : public GuestOsTest {};

TEST_F(ViSwitchesTest, EveryOtherViMessageAndAnAudioEventOnEveryVi) {
    hostos::platform::set_env("QV_VI_EVERY", "2");
    hostos::platform::set_env("QV_AI_FIFO", "0");
    hostos::game_status().store(hostos::kGameSelected);
    const uint32_t vi_mq = make_queue(0x80500000, 16);
    const uint32_t ai_mq = make_queue(0x80500100, 16);
    hostos::osSetEventMesg(rdram(), hostos::OS_EVENT_VI, vi_mq, 0x77);
    hostos::osSetEventMesg(rdram(), hostos::OS_EVENT_AI, ai_mq, 0xA1);
    for (uint64_t vi = 0; vi < 5; vi++) hostos::vi_pass(rdram(), vi * kViNs);  // VI counts 1 to 5
    hostos::dequeue_external_messages();
    EXPECT_EQ(get32(vi_mq + hostos::guest_mq::kValidCount), 2u);  // VIs 2 and 4
    EXPECT_EQ(get32(ai_mq + hostos::guest_mq::kValidCount), 5u);  // no buffer model: every VI
    hostos::GfxAction a;
    while (hostos::take_gfx_action_for_tests(a)) {
    }
}

}  // namespace
