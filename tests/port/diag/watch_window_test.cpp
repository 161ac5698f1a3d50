// The watch window of QV_WATCH_ADDR: how the variables arm it, the record of a
// store or a DMA inside it, its cap, and the venom record.
#include <gtest/gtest.h>

#include <regex>

#include "dirura/memory.h"
#include "watch_fixture.h"

namespace {

using watch_test::WatchTest;

class WatchWindowTest : public WatchTest {
protected:
    static void SetUpTestSuite() { setenv("QV_WATCH_VENOM", "", 1); }  // read once, set also when empty
    static void TearDownTestSuite() { unsetenv("QV_WATCH_VENOM"); }

    // Arms the window over [address, address + size) through the variables.
    void arm(const char* address, const char* size) {
        setenv("QV_WATCH_ADDR", address, 1);
        setenv("QV_WATCH_SIZE", size, 1);
        testing::internal::CaptureStderr();
        qv::diag::arm_watch_window();
        testing::internal::GetCapturedStderr();
    }
    int lines_starting(const std::string& text, const std::string& head) {
        int n = 0;
        for (size_t p = text.find(head); p != std::string::npos; p = text.find(head, p + 1))
            n += p == 0 || text[p - 1] == '\n';
        return n;
    }
};

TEST_F(WatchWindowTest, VariablesArmTheWindow) {
    struct Case {
        const char* address;  // null: unset
        const char* size;     // null: unset
        bool armed;
        uint32_t low, high;
    };
    const Case cases[] = {
        {"0x801BBBF0", nullptr, true, 0x1BBBF0, 0x1BBC30},  // 64 bytes by default
        {"0x801BBBF0", "2", true, 0x1BBBF0, 0x1BBBF4},      // at least 4
        {"0x801BBBF0", "", true, 0x1BBBF0, 0x1BBC30},       // empty size: the default
        {"0xA0001000", "0x20", true, 0x1000, 0x1020},       // KSEG1, hexadecimal size
        {"4096", "010", true, 0x1000, 0x1008},              // decimal address, octal size
        {"zz", "8", true, 0, 8},                            // unparsable reads as 0
        {"", "8", false, 0, 0},
        {nullptr, "8", false, 0, 0},  // the size alone does nothing
    };
    for (const Case& c : cases) {
        dirura::g_watch_window = {};
        unsetenv("QV_WATCH_ADDR");
        unsetenv("QV_WATCH_SIZE");
        if (c.address) setenv("QV_WATCH_ADDR", c.address, 1);
        if (c.size) setenv("QV_WATCH_SIZE", c.size, 1);
        testing::internal::CaptureStderr();
        qv::diag::arm_watch_window();
        const std::string err = testing::internal::GetCapturedStderr();
        const auto& w = dirura::g_watch_window;
        const std::string label =
            std::string(c.address ? c.address : "(unset)") + " / " + (c.size ? c.size : "(unset)");
        EXPECT_EQ(w.armed, c.armed) << label;
        if (!c.armed) {
            EXPECT_EQ(err, "") << label;
            continue;
        }
        EXPECT_EQ(w.low, c.low) << label;
        EXPECT_EQ(w.high, c.high) << label;
        char line[64];
        std::snprintf(line, sizeof line, "[WATCH] vigilando RDRAM 0x%08X..0x%08X\n", c.low, c.high);
        EXPECT_EQ(err, line) << label;
    }
}

TEST_F(WatchWindowTest, StoreAndDmaInsideTheWindowAreRecordedWithTheOldValue) {
    put32(0x80100004, 0xAAAA5555);
    arm("0x80100000", "8");
    ctx()->r31 = sext32(0x80012345);
    ctx()->r4 = sext32(0x80200000);
    ctx()->r5 = 7;
    ctx()->r6 = sext32(0xFFFFFFFF);
    ctx()->r7 = 3;

    dirura::mem_w32(rdram(), 0x80100004, 0x11111111);  // inside: recorded before the store
    dirura::mem_w32(rdram(), 0x80100008, 0x22222222);  // just past the end
    dirura::mem_w32(rdram(), 0x800FFFFC, 0x33333333);  // just before the start
    report_watched_dma(0x0FFFFC, 4);                   // ends at the start: outside
    report_watched_dma(0x0FFFFE, 4);                   // its last two bytes are inside

    const std::string log = file("qv_watch.log");
    EXPECT_EQ(lines_starting(log, "[WATCH] "), 2) << log;
    EXPECT_EQ(lines_starting(log, "         bt: 0x"), 2) << log;
    const std::regex mem(
        "\\[WATCH\\] t=[0-9]+\\.[0-9]{3} mem off=100004 val=AAAA5555 ra=80012345 sp=[0-9A-F]{8} a0=80200000 "
        "a1=00000007 a2=FFFFFFFF a3=00000003 extra=00000000 ret=0x[0-9a-f]+ \\(exe\\+0x[0-9A-F]+\\)\n");
    EXPECT_TRUE(std::regex_search(log, mem)) << log;
    EXPECT_NE(log.find(" dma off=FFFFE val="), std::string::npos) << log;
    EXPECT_NE(log.find("extra=00000004"), std::string::npos) << log;
    EXPECT_EQ(get32(0x80100004), 0x11111111u);  // the store itself happened
}

TEST_F(WatchWindowTest, TheCapAndAnUnwritableLogDisarmTheWindow) {
    arm("0x80100000", "4");
    qv::diag::set_watch_record_count_for_tests(qv::diag::kMaxWatchRecords - 1);
    put32(0x80100000, 1);  // the 500,000th record
    EXPECT_TRUE(dirura::g_watch_window.armed);
    put32(0x80100000, 2);  // the 500,001st: nothing, and the window goes off
    EXPECT_FALSE(dirura::g_watch_window.armed);
    put32(0x80100000, 3);
    EXPECT_EQ(lines_starting(file("qv_watch.log"), "[WATCH] "), 1);

    qv::diag::reset_watch_window_for_tests();
    std::filesystem::remove("qv_watch.log");
    std::filesystem::create_directory("qv_watch.log");  // cannot be opened for writing
    arm("0x80100000", "4");
    put32(0x80100000, 4);
    EXPECT_FALSE(dirura::g_watch_window.armed);
}

TEST_F(WatchWindowTest, VenomCallbackInA1WritesTheStackAndCallRing) {
    arm("0x80100000", "4");
    const uint32_t sp = 0x80200000;
    ctx()->r29 = sext32(sp);
    ctx()->r5 = sext32(0xFF7F84CD);
    const uint32_t stack[] = {0x80001234, 0x12345678, 0x80001238, 0x8000123C, 0x80001240, 0x80001244, 0x80001248};
    for (uint32_t i = 0; i < 7; i++) put32(sp + 4 * i, stack[i]);
    const int slot = dirura::claim_thread_context_slot(ctx(), 4, nullptr);
    ASSERT_GE(slot, 0);
    push_call_ring(0x80005000);
    push_call_ring(0x80006000);

    for (int i = 0; i < 9; i++) put32(0x80100000, 0x100 + i);
    ctx()->r5 = sext32(0xFFFF84CD);
    put32(0x80100000, 0x200);  // the other callback, beyond the 8 records: nothing more
    ctx()->r5 = 0;
    dirura::release_thread_context_slot(slot, ctx());

    const std::string venom = file("qv_venom.log");
    EXPECT_EQ(lines_starting(venom, "=== VENOM #"), 8) << venom;
    const std::regex first(
        "^=== VENOM #1 t=[0-9]+\\.[0-9]{3} off=100000 val\\(prev\\)=00000000 a0=00000000 a1=FF7F84CD a2=00000000 "
        "a3=00000000 sp=80200000 ===\n"
        "  stack-RA:\n"
        "    \\+000: 80001234 80001238 8000123C 80001240 80001244\n"
        "    \\+018: 80001248\n"
        "  callring: 80005000 80006000\n"
        "=== VENOM #2 ");
    EXPECT_TRUE(std::regex_search(venom, first)) << venom;
    EXPECT_NE(venom.find("=== VENOM #8 t="), std::string::npos);
    EXPECT_NE(venom.find("val(prev)=00000106"), std::string::npos) << venom;
    EXPECT_EQ(lines_starting(file("qv_watch.log"), "[WATCH] "), 10);
}

}  // namespace
