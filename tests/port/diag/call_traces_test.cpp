// Function call traces: the variables' forms, the label a lookup gets, and
// the records of "qv_trace.log" as the runtime's lookup hook writes them.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "watch_fixture.h"

namespace {

using watch_test::WatchTest;

TEST(TraceVariables, FunctionsAndRangesParse) {
    struct FunctionCase {
        std::string text;
        std::vector<std::pair<uint32_t, std::string>> functions;
    };
    std::string seventeen;
    for (int i = 0; i < 17; i++) seventeen += "8010000" + std::to_string(i % 10) + ":f,";
    const FunctionCase function_cases[] = {
        {"80376D48:stat,80232820", {{0x80376D48, "stat"}}},  // a token without ":" is skipped
        {"80100000:" + std::string(40, 'x'), {{0x80100000, std::string(31, 'x')}}},
        {"zz:odd,80100000:a:b", {{0, "odd"}, {0x80100000, "a:b"}}},
        {"80100000:", {{0x80100000, ""}}},
    };
    for (const auto& c : function_cases) {
        qv::diag::TraceFunction out[qv::diag::kMaxTraceFunctions];
        const int n = qv::diag::parse_trace_functions(c.text.c_str(), out);
        std::vector<std::pair<uint32_t, std::string>> got;
        for (int i = 0; i < n; i++) got.push_back({out[i].address, out[i].label});
        EXPECT_EQ(got, c.functions) << c.text;
    }
    qv::diag::TraceFunction many[qv::diag::kMaxTraceFunctions];
    EXPECT_EQ(qv::diag::parse_trace_functions(seventeen.c_str(), many), 16);

    struct RangeCase {
        const char* text;
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
    };
    const RangeCase range_cases[] = {
        {"80200000:0", {{0x80200000, 0x10000}}},
        {"80200000:40,80300000", {{0x80200000, 0x40}}},
        {"1:1,2:2,3:3,4:4,5:5", {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
    };
    for (const auto& c : range_cases) {
        qv::diag::TraceRange out[qv::diag::kMaxTraceRanges];
        const int n = qv::diag::parse_trace_ranges(c.text, out);
        std::vector<std::pair<uint32_t, uint32_t>> got;
        for (int i = 0; i < n; i++) got.push_back({out[i].start, out[i].length});
        EXPECT_EQ(got, c.ranges) << c.text;
    }
}

class CallTraceTest : public WatchTest {
protected:
    std::string init(const char* functions, const char* ranges) {
        if (functions) setenv("QV_TRACE", functions, 1);
        if (ranges) setenv("QV_TRACE_RANGE", ranges, 1);
        testing::internal::CaptureStderr();
        qv::diag::init_call_traces();
        return testing::internal::GetCapturedStderr();
    }
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        const std::string text = file("qv_trace.log");
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            out.push_back(text.substr(start, end - start));
        }
        return out;
    }
};

TEST_F(CallTraceTest, NothingTracedLeavesTheLookupAlone) {
    EXPECT_EQ(init(nullptr, "80200000"), "");  // no token with ":"
    EXPECT_FALSE(g_trace_calls_enabled.load());
    trace_call(0x80200000);
    EXPECT_FALSE(exists("qv_trace.log"));
}

TEST_F(CallTraceTest, LookupsGetTheFunctionOrRangeLabel) {
    EXPECT_EQ(init("80200010:both,80100000:named,80300000", "80200000:0"),
              "[TRACE] 2 funcion(es) + 1 rango(s) vigilados\n");
    ctx()->r4 = sext32(0x80250000);
    ctx()->r5 = 9;
    ctx()->r31 = sext32(0x80012345);
    put32(0x80250000 + 0x1C, 0x1111);
    put16(0x80250000 + 0x36, 0x2222);
    put32(0x80250000 + 0x8C, 0x3333);
    trace_call(0x80200010);  // a function inside the range: its own label
    trace_call(0x80200020);
    trace_call(0x80210000);          // just past the range
    trace_call(0x80300000);          // the token without a label was skipped
    ctx()->r4 = sext32(0x80250002);  // not a multiple of 4: no object fields
    trace_call(0x80100000);

    const auto l = lines();
    ASSERT_EQ(l.size(), 6u) << file("qv_trace.log");
    EXPECT_TRUE(std::regex_match(
        l[0], std::regex("\\[TRACE\\] t=[0-9]+\\.[0-9]{3} tid=-1 both       addr=80200010 a0=80250000 a1=00000009 "
                         "ra=80012345 sp=80E00000 \\| obj: 1C=00001111 20=00000000 24=00000000 2C=00000000 36=2222 "
                         "8C=00003333 \\| mode=0000 gD0=00000000 flag=00")))
        << l[0];
    EXPECT_TRUE(std::regex_match(l[1], std::regex("      bt:( 0x[0-9A-F]+){1,4}"))) << l[1];
    EXPECT_NE(l[2].find(" RANGE+20   addr=80200020 "), std::string::npos) << l[2];
    EXPECT_NE(l[4].find(" named      addr=80100000 a0=80250002 "), std::string::npos) << l[4];
    EXPECT_NE(l[4].find("obj: 1C=00000000 20=00000000 24=00000000 2C=00000000 36=0000 8C=00000000"), std::string::npos)
        << l[4];
}

TEST_F(CallTraceTest, StatRewardRecordWithAndWithoutARow) {
    init("80376D48:stat", nullptr);
    const uint32_t row_word = 0x801BBBF0 + 0xB1C;  // game_state's current stat row
    put32(row_word, 0x00001234);                   // not a guest pointer
    trace_call(0x80376D48);
    const uint32_t row = 0x8023C940 + 2 * 160;  // battle_stat_rows[2]
    put32(row_word, row);
    for (uint32_t i = 0; i < 6; i++) put16(row + 2 * i, static_cast<uint16_t>(10 + i));
    put16(row + 0x4E, 77);
    trace_call(0x80376D48);

    const auto l = lines();
    ASSERT_EQ(l.size(), 6u);
    EXPECT_NE(l[0].find("call=1 row=00001234 idx=4294967295 id=0 | A36=0000 B36=0000 | reward OFF=0 DEF=0 SPD=0 REF=0 "
                        "HP=0 STAM=0 |"),
              std::string::npos)
        << l[0];
    EXPECT_EQ(l[1].rfind("[TRACE] ", 0), 0u);
    EXPECT_NE(l[3].find("call=2 row=8023CA80 idx=2 id=77 | A36=0000 B36=0000 | reward OFF=10 DEF=11 SPD=12 REF=13 "
                        "HP=14 STAM=15 |"),
              std::string::npos)
        << l[3];
}

TEST_F(CallTraceTest, LookupOffAGameThreadHasNoThreadOrRegisters) {
    init("80100000:f", nullptr);
    ctx()->r4 = sext32(0x80250000);
    std::thread([] { trace_call(0x80100000); }).join();  // no context on that host thread
    const auto l = lines();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_NE(l[0].find("tid=-1 f          addr=80100000 a0=00000000 a1=00000000 ra=00000000 sp=00000000 |"),
              std::string::npos)
        << l[0];
}

}  // namespace
