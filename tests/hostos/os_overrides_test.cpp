// The replacements of the game's operating-system entry points: the table,
// the argument and result layout, and the controller road.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dirura/lookup.h"
#include "guest_os_fixture.h"
#include "hostos/os_overrides.h"
#include "hostos/timers.h"

namespace {

using hostos_test::GuestOsTest;

class OsOverridesTest : public GuestOsTest {
protected:
    // Runs the replacement bound at a guest address through the lookup.
    void call(uint32_t vram) { get_function(vram)(rdram(), ctx()); }
    void pair_args(uint64_t x, uint64_t y) {
        ctx()->r4 = sext32(static_cast<uint32_t>(x >> 32));
        ctx()->r5 = sext32(static_cast<uint32_t>(x));
        ctx()->r6 = sext32(static_cast<uint32_t>(y >> 32));
        ctx()->r7 = sext32(static_cast<uint32_t>(y));
    }
    uint64_t result64() {
        return (uint64_t{static_cast<uint32_t>(ctx()->r2)} << 32) | static_cast<uint32_t>(ctx()->r3);
    }
};

TEST_F(OsOverridesTest, EveryEntryOfTheTableResolvesToItsReplacement) {
    hostos::register_os_overrides();
    std::set<uint32_t> seen;
    int empty = 0;
    uint32_t previous = 0;
    for (const auto& e : hostos::os_override_table) {
        SCOPED_TRACE(e.vram);
        EXPECT_GT(e.vram, previous);  // sorted, no duplicates
        previous = e.vram;
        EXPECT_TRUE(e.vram >= 0x80026300 && e.vram < 0x800350D0);  // inside the game's OS library
        ASSERT_NE(e.func, nullptr);
        EXPECT_EQ(dirura::lookup_mapped(e.vram), e.func);
        seen.insert(e.vram);
        empty += e.func == empty_function;
    }
    EXPECT_EQ(seen.size(), 58u);
    EXPECT_EQ(empty, 11);
}

TEST_F(OsOverridesTest, SixtyFourBitArithmeticUsesRegisterPairs) {
    hostos::register_os_overrides();
    struct Case {
        uint32_t vram;
        uint64_t x, y, expected;
    };
    const Case cases[] = {
        {0x80026E58, 0x0000000500000000ull, 0x10, 0x0000000050000000ull},
        {0x80026E58, 0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull, 1},
        {0x80026E58, 1234, 0, 0xFFFFFFFFFFFFFFFFull},  // zero divisor: all ones, no host fault
        {0x80026F58, 0x0000000100000000ull, 0x0000000100000000ull, 0},
        {0x80026F58, 0x00000000FFFFFFFFull, 0x00000000FFFFFFFFull, 0xFFFFFFFE00000001ull},
    };
    for (const auto& c : cases) {
        pair_args(c.x, c.y);
        call(c.vram);
        EXPECT_EQ(result64(), c.expected) << std::hex << c.vram << " " << c.x << " " << c.y;
        EXPECT_EQ(ctx()->r2, sext32(static_cast<uint32_t>(c.expected >> 32)));  // sign-extended halves
    }
    pair_args(0xFFFFFFFFFFFFFFFFull, 0);
    call(0x80034C24);
    EXPECT_EQ(ctx()->f0.d, 1.8446744073709552e19);
}

TEST_F(OsOverridesTest, BadQueueArgumentsAreReportedAtMostFortyTimesAndFail) {
    hostos::register_os_overrides();
    ctx()->r31 = sext32(0x80001234);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 25; i++) {
        args({0x80500002, 1, 0});  // misaligned
        call(0x80026300);
        EXPECT_EQ(ctx()->r2, -1);
        args({0x90000000, 0x80510000, 0});  // outside guest memory
        call(0x800266B0);
        EXPECT_EQ(ctx()->r2, -1);
    }
    args({0, 1, 0});  // no queue: refused, but not reported
    call(0x80026300);
    EXPECT_EQ(ctx()->r2, -1);
    std::istringstream err(testing::internal::GetCapturedStderr());
    std::vector<std::string> reports;
    for (std::string line; std::getline(err, line);) {
        if (line.rfind("[BADMQ] os", 0) == 0) reports.push_back(line);
    }
    ASSERT_EQ(reports.size(), 40u);  // one cap for both entries
    EXPECT_EQ(reports[0], "[BADMQ] osSendMesg mq=80500002 ra=80001234");
    EXPECT_EQ(reports[1], "[BADMQ] osRecvMesg mq=90000000 ra=80001234");
}

TEST_F(OsOverridesTest, ConstantsAndTimeSplitIntoHalves) {
    hostos::register_os_overrides();
    call(0x8002C0B0);
    EXPECT_EQ(v0(), 0x400000u);
    call(0x80032DC0);
    EXPECT_EQ(v0(), 0u);
    ctx()->r4 = sext32(0x80400000);
    call(0x80028A10);
    EXPECT_EQ(v0(), 0x00400000u);
    ctx()->r4 = 0;
    call(0x80030FF0);  // tasks never yield
    EXPECT_EQ(v0(), 0u);
    call(0x80031FF0);  // no transfer pak
    EXPECT_EQ(v0(), 11u);
    const uint64_t t0 = hostos::osGetTime();
    call(0x80031190);
    const uint64_t t = result64();
    EXPECT_GE(t, t0);
    EXPECT_LE(t, hostos::osGetTime());
}

TEST_F(OsOverridesTest, StackArgumentsReachCreateThreadAndSetTimer) {
    hostos::register_os_overrides();
    fake(0x80300010);
    const uint32_t sp = static_cast<uint32_t>(ctx()->r29);
    args({0x80200100, 4, 0x80300010, 0x1234});
    put32(sp + 16, 0x80404000);
    put32(sp + 20, 33);
    call(0x80028260);
    EXPECT_EQ(get32(0x80200100 + 20), 4u);
    EXPECT_EQ(get32(0x80200100 + 4), 33u);
    EXPECT_EQ(get32(0x80200100 + 40), 0x80404000u - 16);
    EXPECT_EQ(hostos::get_thread_priority(0x80200100), 33);

    ctx()->r4 = sext32(0x80600000);
    ctx()->r6 = 0x1;      // countdown high word
    ctx()->r7 = 0x2;      // countdown low word
    put32(sp + 16, 0x3);  // interval high
    put32(sp + 20, 0x4);  // interval low
    put32(sp + 24, 0x80500000);
    put32(sp + 28, 0xABC);
    call(0x80034560);
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(hostos::read_timer_u64(rdram(), 0x80600008), 0x0000000300000004ull);
    EXPECT_GE(hostos::read_timer_u64(rdram(), 0x80600010), 0x0000000100000002ull);
    EXPECT_EQ(get32(0x80600018), 0x80500000u);
    EXPECT_EQ(get32(0x8060001C), 0xABCu);
}

TEST_F(OsOverridesTest, ControllerReadFillsSixBytePadRecords) {
    hostos::InputCallbacks in;
    in.get_connected_device_info = [](int c) -> hostos::ConnectedDeviceInfo {
        return c == 0 ? (hostos::ConnectedDeviceInfo{hostos::kPakRumble} << 32) | hostos::kDeviceController : 0;
    };
    in.get_input = [](int c, uint16_t* buttons, float* x, float* y) {
        if (c != 0) return false;
        *buttons = 0x9000;
        *x = 1.0f;
        *y = 0.0f;
        return true;
    };
    hostos::set_input_callbacks(in);
    hostos::register_os_overrides();
    // Controller initialisation: status records and the pattern byte.
    args({0, 0x80610000, 0x80610010});
    call(0x80027F20);
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(get8(0x80610000), 0x01);
    EXPECT_EQ(get16(0x80610010), 0x0005);
    EXPECT_EQ(get8(0x80610012), 1);  // a pak is reported
    EXPECT_EQ(get8(0x80610017), 8);  // controller 2 does not answer
    // The read itself.
    put8(0x80620005, 0x5A);
    args({0x80620000});
    call(0x80028434);
    EXPECT_EQ(get16(0x80620000), 0x9000);
    EXPECT_EQ(static_cast<int8_t>(get8(0x80620002)), 82);
    EXPECT_EQ(get8(0x80620003), 0);
    EXPECT_EQ(get8(0x80620004), 0);
    EXPECT_EQ(get8(0x80620005), 0x5A);   // +5 untouched
    EXPECT_EQ(get8(0x80620006 + 4), 8);  // controller 2: no response

    int8_t x, y;
    hostos::stick_to_console(0.7071068f, 0.7071068f, &x, &y);
    EXPECT_EQ(x, 69);
    EXPECT_EQ(y, 69);
    hostos::stick_to_console(0.5f, 0.0f, &x, &y);
    EXPECT_EQ(x, 41);
}

TEST_F(OsOverridesTest, RumblePakInitAndMotorAccess) {
    static std::vector<int> rumbles;
    rumbles.clear();
    hostos::InputCallbacks in;
    in.get_connected_device_info = [](int c) -> hostos::ConnectedDeviceInfo {
        return c == 0 ? (hostos::ConnectedDeviceInfo{hostos::kPakRumble} << 32) | hostos::kDeviceController
                      : hostos::ConnectedDeviceInfo{hostos::kDeviceController};
    };
    in.set_rumble = [](int, bool on) { rumbles.push_back(on ? 1 : 0); };
    hostos::set_input_callbacks(in);
    const uint32_t pak = 0x80630000;
    EXPECT_EQ(hostos::osMotorInit(rdram(), 0x80500000, pak, 1), 1);  // controller without accessory
    EXPECT_EQ(hostos::motor_access(rdram(), pak, 1), 5);
    EXPECT_EQ(hostos::osMotorInit(rdram(), 0x80500000, pak, 0), 0);
    EXPECT_EQ(get8(pak + 101), 0xFF);
    EXPECT_EQ(hostos::motor_access(rdram(), pak, 1), 0);
    EXPECT_EQ(hostos::motor_access(rdram(), pak, 0), 0);
    EXPECT_EQ(rumbles, (std::vector<int>{1, 0}));
}

}  // namespace
