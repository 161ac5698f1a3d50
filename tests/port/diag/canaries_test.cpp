// Canaries (QV_CANARY) and list-node watches: the variable's forms, which
// queue stores they catch, and the per-VI comparison.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "watch_fixture.h"

namespace {

using qv::diag::CanaryRange;
using watch_test::WatchTest;

struct Range {
    uint32_t address, length;
    bool operator==(const Range&) const = default;
};

std::vector<Range> parsed(const char* text) {
    CanaryRange out[qv::diag::kMaxCanaries];
    const int n = qv::diag::parse_canary_list(text, out);
    std::vector<Range> v;
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(out[i].offset, out[i].address & 0x1FFFFFFFu);
        EXPECT_EQ(out[i].snapshot, nullptr);
        v.push_back({out[i].address, out[i].length});
    }
    return v;
}

TEST(CanaryList, ParsesAddressesAndLengths) {
    struct Case {
        const char* text;
        std::vector<Range> ranges;
    };
    const std::string long_value = std::string(510, '0') + "1,80100000";  // the second token lies past 511 characters
    const Case cases[] = {
        // Five tokens: length 10, none, 0, none, none: four ranges; the fifth is left out.
        {"801BBBF0:10,801BC000,801BC100:0,801BC200,801BC300",
         {{0x801BBBF0, 0x10}, {0x801BC000, 4}, {0x801BC100, 4}, {0x801BC200, 4}}},
        {"0x80100000:0x20", {{0x80100000, 0x20}}},
        {"A0100000:", {{0xA0100000, 4}}},
        {",,80100000,", {{0x80100000, 4}}},  // empty tokens are no ranges
        {"zz", {{0, 4}}},                    // unparsable reads as 0
        {"80100000:zz", {{0x80100000, 4}}},
        {"", {}},
        {long_value.c_str(), {{1, 4}}},
    };
    for (const Case& c : cases) EXPECT_EQ(parsed(c.text), c.ranges) << c.text;
}

class CanaryTest : public WatchTest {
protected:
    void arm(const char* value) {
        setenv("QV_CANARY", value, 1);
        qv::diag::arm_canaries();
    }
    int report(uint32_t guest, uint32_t value = 0x12345678, const char* tag = "do_recv") {
        return qv::diag::report_canary_write(guest, value, tag, nullptr);
    }
};

TEST_F(CanaryTest, QueueStoresTouchingARangeOrTheWindowAreReported) {
    EXPECT_EQ(report_canary_write(0x80100000, 1, "do_recv"), 0);  // nothing watched
    EXPECT_FALSE(exists("qv_canary.log"));

    arm("80100000:10");
    dirura::g_watch_window = {true, 0x200000, 0x200008};
    struct Case {
        uint32_t guest;
        int hit;
    };
    const Case cases[] = {
        {0x800FFFFC, 0}, {0x800FFFFD, 1},  // the word's last byte is the range's first
        {0x8010000E, 1},                   // straddles the range's end
        {0x80100010, 0}, {0xA0100008, 1},  // KSEG1 names the same memory
        {0x80200004, 1}, {0x80200008, 0},  // the armed window
    };
    for (const Case& c : cases) EXPECT_EQ(report(c.guest), c.hit) << std::hex << c.guest;
    dirura::g_watch_window = {};

    // Through the runtime's entry, with the registers and the game threads' last calls.
    ctx()->r31 = sext32(0x80012345);
    const int slot = dirura::claim_thread_context_slot(ctx(), 6, nullptr);
    push_call_ring(0x80004000);
    EXPECT_EQ(report_canary_write(0x8010000C, 0xCAFEF00D, "do_send/tail"), 1);
    dirura::release_thread_context_slot(slot, ctx());

    const std::string log = file("qv_canary.log");
    EXPECT_EQ(log.rfind("[WW] do_recv guest=800FFFFD val=12345678 ra=00000000 sp=80E00000 ret=exe+0x0\n", 0), 0u)
        << log;
    EXPECT_NE(log.find("[WW] do_send/tail guest=8010000C val=CAFEF00D ra=80012345 sp=80E00000 ret=exe+0x"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("      tid=6 sp=80E00000 last: 80004000\n"), std::string::npos) << log;
}

TEST_F(CanaryTest, RangesAreComparedOncePerViCount) {
    put32(0x80100004, 0x0BADF00D);
    arm("80100000:8,80180000");
    testing::internal::CaptureStderr();
    qv::diag::poll_memory_watches_at(5);  // the snapshots
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[CANARY] vigilando 2 rango(s)\n");

    put32(0x80100004, 0xDEADBEEF);
    put32(0x80180000, 0x00000001);
    qv::diag::poll_memory_watches_at(5);
    put32(0x80100004, 0xFEEDFACE);
    qv::diag::poll_memory_watches_at(5);  // the same VI again: not compared
    const std::string once = file("qv_canary.log");
    qv::diag::poll_memory_watches_at(6);

    EXPECT_EQ(once,
              "[CANARY] vi=5 guest=80100004 old=0BADF00D new=DEADBEEF\n"
              "[CANARY] vi=5 guest=80180000 old=00000000 new=00000001\n");
    EXPECT_EQ(file("qv_canary.log"), once + "[CANARY] vi=6 guest=80100004 old=DEADBEEF new=FEEDFACE\n");
}

TEST_F(CanaryTest, ListNodesAreFollowedByTheirTwoWords) {
    put32(0x80150000, 0x80150100);
    put32(0x80150004, 0x80160000);
    testing::internal::CaptureStderr();
    qv::diag::watch_list_node(0x80150000);
    qv::diag::watch_list_node(0x80150000);  // already watched
    qv::diag::watch_list_node(0);
    qv::diag::watch_list_node(0x807FFFF9);  // its words would run past RDRAM
    for (uint32_t i = 1; i <= 4; i++) qv::diag::watch_list_node(0x80150000 + 0x10 * i);  // the fifth is one too many
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("[NODEWATCH] vigilando node=80150000 next=80150100 q=80160000\n", 0), 0u) << err;
    EXPECT_EQ(err.find("node=80150040"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 4) << err;

    qv::diag::poll_memory_watches_at(1);
    EXPECT_FALSE(exists("qv_nodewatch.log"));
    put32(0x80150000, 0x80150200);
    qv::diag::poll_memory_watches_at(2);
    qv::diag::poll_memory_watches_at(3);  // unchanged since
    EXPECT_EQ(file("qv_nodewatch.log"),
              "[NODEWATCH] vi=2 node=80150000 next=80150100->80150200 q=80160000->80160000\n");
}

}  // namespace
