// QV_YIELD_STRICT: a guest thread gives up the processor only to a ready
// thread of strictly higher priority. A program of its own, as the switch is
// read once.
#include <gtest/gtest.h>

#include "guest_os_fixture.h"
#include "hostos/platform/platform.h"

namespace {

using hostos_test::GuestOsTest;
using Events = std::vector<std::string>;

class YieldStrictTest : public GuestOsTest {};

TEST_F(YieldStrictTest, EqualPriorityKeepsTheProcessorAndHigherStillTakesIt) {
    hostos::platform::set_env("QV_YIELD_STRICT", "1");  // before the first yield reads it
    const uint32_t mq = make_queue(0x80500000, 2);
    const uint32_t equal = make_thread(2, 10, [&](uint8_t* rdram, MipsContext*) {
        note("equal");
        hostos::osSendMesg(rdram, mq, 1, hostos::OS_MESG_NOBLOCK);
    });
    const uint32_t higher = make_thread(3, 11, [&](uint8_t*, MipsContext*) { note("higher"); });
    const uint32_t main = make_thread(1, 10, [&](uint8_t* rdram, MipsContext*) {
        hostos::osStartThread(rdram, equal);  // ready, same priority: no switch
        note("main after start");
        hostos::yield_to_ready_thread();  // still no switch
        note("main after yield");
        // Higher: runs at once, and main waits behind its equal, which runs
        // next and, strict, does not yield back when its send is done.
        hostos::osStartThread(rdram, higher);
        note("main after higher");
        EXPECT_EQ(hostos::osRecvMesg(rdram, mq, 0, hostos::OS_MESG_NOBLOCK), 0);
        note("main got");
        finish();
    });
    hostos::osStartThread(rdram(), main);
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(events(),
              (Events{"main after start", "main after yield", "higher", "equal", "main after higher", "main got"}));
}

}  // namespace
