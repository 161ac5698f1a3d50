// Rumble: motor initialisation results, start, and the three-retrace stop.
#include <gtest/gtest.h>

#include "io_fixture.h"

namespace boot_io_test {
namespace {

constexpr uint32_t present(uint32_t k) { return sym::rumble_present + 4 * k; }
constexpr uint32_t countdown(uint32_t k) { return sym::rumble_countdown + 4 * k; }

class RumbleTest : public IoTest {
protected:
    void SetUp() override {
        IoTest::SetUp();
        use_os();
        for (auto& p : ports) p.accessory = Accessory::rumble_pak;
    }
};

TEST_F(RumbleTest, InitTranslatesTheMotorResult) {
    struct Case {
        uint32_t os_result, status, present_after;
    };
    // present starts at 7 to show which results leave it alone.
    for (const Case& c : {Case{0, 0, 1}, Case{1, 1, 7}, Case{4, 3, 7}, Case{11, 4, 7}, Case{5, 0, 7}, Case{2, 0, 7}}) {
        SCOPED_TRACE(c.os_result);
        put32(present(2), 7);
        forced[sym::osMotorInit] = c.os_result;
        const auto before = snapshot();
        EXPECT_EQ(run_at(sym::rumble_init, {2}), c.status);
        EXPECT_EQ(get32(present(2)), c.present_after);
        expect_only_changed(before, {{present(2), present(2) + 4}});
    }
    const auto& call = os_fake[sym::osMotorInit]->call();
    EXPECT_EQ(call.a[0], sym::cont_queue);
    EXPECT_EQ(call.a[1], sym::pak_os_records + 2 * 104);
    EXPECT_EQ(call.a[2], 2u);
}

TEST_F(RumbleTest, InitOverTheAccessoryInPlace) {
    ports[0].controller = false;
    ports[1].accessory = Accessory::none;
    ports[2].accessory = Accessory::memory_pak;
    EXPECT_EQ(run_at(sym::rumble_init, {0}), 3u);
    EXPECT_EQ(run_at(sym::rumble_init, {1}), 1u);
    EXPECT_EQ(run_at(sym::rumble_init, {2}), 4u);
    EXPECT_EQ(run_at(sym::rumble_init, {3}), 0u);
    EXPECT_EQ(get32(present(3)), 1u);
}

TEST_F(RumbleTest, StartWithoutARumblePakReturns255AndSendsNothing) {
    EXPECT_EQ(run_at(sym::rumble_start, {1}), 255u);
    EXPECT_EQ(os_fake[sym::motor_access]->count(), 0u);
    run_at(sym::rumble_init, {1});
    EXPECT_EQ(run_at(sym::rumble_start, {1}), 0u);
    EXPECT_TRUE(ports[1].motor_on);
    // The low byte of the motor's answer.
    forced[sym::motor_access] = 0x104;
    EXPECT_EQ(run_at(sym::rumble_start, {1}), 4u);
}

TEST_F(RumbleTest, StopSendsMotorOffOnExactlyThreeRetraces) {
    run_at(sym::rumble_init, {0});
    run_at(sym::rumble_start, {0});
    EXPECT_EQ(run_at(sym::rumble_request_stop, {0x300}), 0u);  // controller 0 (low byte)
    EXPECT_EQ(get32(countdown(0)), 3u);
    std::vector<uint32_t> remaining;
    for (int retrace = 0; retrace < 5; retrace++) {
        run_at(sym::rumble_update, {});
        remaining.push_back(get32(countdown(0)));
    }
    EXPECT_EQ(remaining, (std::vector<uint32_t>{2, 1, 0, 0, 0}));
    EXPECT_EQ(ports[0].motor_commands, (std::vector<int>{1, 0, 0, 0}));
    EXPECT_FALSE(ports[0].motor_on);
    // The motor is initialised again before each stop command.
    std::vector<uint32_t> order;
    for (uint32_t a : call_log()) {
        if (a == sym::osMotorInit || a == sym::motor_access) order.push_back(a);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{sym::osMotorInit, sym::motor_access, sym::osMotorInit, sym::motor_access,
                                            sym::osMotorInit, sym::motor_access, sym::osMotorInit, sym::motor_access}));
}

TEST_F(RumbleTest, StopOnAnAbsentControllerDoesNothing) {
    const auto before = snapshot();
    EXPECT_EQ(run_at(sym::rumble_request_stop, {1}), 0u);
    run_at(sym::rumble_update, {});
    expect_only_changed(before, {});
    EXPECT_TRUE(call_log().empty());
}

TEST_F(RumbleTest, FailedStopMarksAbsentUntilInitialisedAgain) {
    struct Case {
        const char* what;
        uint32_t init, access;
    };
    for (const Case& c : {Case{"motor init fails", 4, 0}, Case{"motor off fails", 0, 4}}) {
        SCOPED_TRACE(c.what);
        forced.clear();
        run_at(sym::rumble_init, {3});
        run_at(sym::rumble_request_stop, {3});
        if (c.init) forced[sym::osMotorInit] = c.init;
        if (c.access) forced[sym::motor_access] = c.access;
        run_at(sym::rumble_update, {});
        EXPECT_EQ(get32(present(3)), 0u);
        EXPECT_EQ(get32(countdown(3)), 0u);
        forced.clear();
        EXPECT_EQ(run_at(sym::rumble_init, {3}), 0u);
        EXPECT_EQ(get32(present(3)), 1u);
        EXPECT_EQ(get32(countdown(3)), 0u) << "no stop pending after a new init";
        ports[3].motor_commands.clear();
        run_at(sym::rumble_update, {});
        EXPECT_TRUE(ports[3].motor_commands.empty());
    }
}

TEST_F(RumbleTest, InitAllStopsEveryFreshPakFirst) {
    ports[1].accessory = Accessory::none;
    ports[2].controller = false;
    run_at(sym::rumble_init_all, {});
    EXPECT_EQ((std::vector<uint32_t>{get32(present(0)), get32(present(1)), get32(present(2)), get32(present(3))}),
              (std::vector<uint32_t>{1, 0, 0, 1}));
    EXPECT_EQ(
        (std::vector<uint32_t>{get32(countdown(0)), get32(countdown(1)), get32(countdown(2)), get32(countdown(3))}),
        (std::vector<uint32_t>{3, 0, 0, 3}));
    for (int retrace = 0; retrace < 4; retrace++) run_at(sym::rumble_update, {});
    EXPECT_EQ(ports[0].motor_commands, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(ports[3].motor_commands, (std::vector<int>{0, 0, 0}));
}

}  // namespace
}  // namespace boot_io_test
