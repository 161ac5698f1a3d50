// Overlay eviction: loaded sections that overlap a new load leave the function
// map, get their default address back and leave the loaded list; the overlay
// log records each one under QV_DIAG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dirura/diag.h"
#include "dirura/lookup.h"
#include "testkit/files.h"
#include "testkit/guest.h"

namespace {

template <int Mark>
void marker(uint8_t*, MipsContext* ctx) {
    ctx->r2 = Mark;
}

std::vector<size_t> loaded_section_numbers() {
    std::vector<size_t> out;
    for (const auto& e : dirura::loaded_sections()) out.push_back(e.section);
    return out;
}

class EvictionTest : public testkit::GameTest {
protected:
    // Section 0 at 0x80200000 (0x100 bytes, functions at +0 and +0xFC),
    // section 1 at 0x80200080 (0x100 bytes), section 2 at 0x80300000.
    SectionFunction funcs0[2] = {{marker<10>, 0x0, 4}, {marker<11>, 0xFC, 4}};
    SectionFunction funcs1[1] = {{marker<20>, 0x0, 4}};
    SectionFunction funcs2[1] = {{marker<30>, 0x0, 4}};
    CodeSection sections[3] = {
        {0x1000000, 0x80200000, 0x100, funcs0, 2, nullptr, 0, 5},
        {0x1010000, 0x80200080, 0x100, funcs1, 1, nullptr, 0, 6},
        {0x1020000, 0x80300000, 0x100, funcs2, 1, nullptr, 0, 7},
    };
    const uint32_t overlay_table[3] = {0, 1, 2};

    void SetUp() override {
        GameTest::SetUp();
        register_overlays(sections, 3, 195, overlay_table, 3);
        init_overlays();
    }
};

// Section 0 loaded at 0x80200000 covers [0x80200000, 0x80200100): a load range
// that only touches either end keeps it, one byte of overlap evicts it.
TEST_F(EvictionTest, OverlapBoundaries) {
    struct Case {
        const char* what;
        uint32_t address, size;
        bool evicted;
    };
    const Case cases[] = {
        {"ends exactly where the load starts", 0x80200100, 0x100, false},
        {"one byte of overlap at its end", 0x802000FF, 0x100, true},
        {"the load ends exactly where it starts", 0x80100000, 0x100000, false},
        {"the load's last byte is its first", 0x80100000, 0x100001, true},
        {"the load lies inside it", 0x80200010, 0x8, true},
        {"the load covers it, ending where the other starts", 0x80100000, 0x110000, true},
        {"an empty load at its start", 0x80200000, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        init_overlays();
        load_overlay(0, sext32(0x80200000));
        load_overlay(2, sext32(0x80210000));  // relocated: a non-default address
        evict_overlapping_overlays(static_cast<int32_t>(c.address), c.size);
        EXPECT_EQ(dirura::lookup_mapped(0x80200000) == nullptr, c.evicted);
        EXPECT_EQ(dirura::lookup_mapped(0x802000FC) == nullptr, c.evicted);
        const std::vector<size_t> left = c.evicted ? std::vector<size_t>{2} : std::vector<size_t>{0, 2};
        EXPECT_EQ(loaded_section_numbers(), left);
        // The untouched relocated section keeps its load address.
        EXPECT_EQ(dirura::base_section_addresses()[7], 0x80210000u);
    }
}

TEST_F(EvictionTest, OverlappingSectionsLeaveInListOrderWithTheirDefaultAddresses) {
    load_overlay(2, sext32(0x80300000));
    load_overlay(0, sext32(0x80280000));  // away from its default 0x80200000
    load_overlay(1, sext32(0x80280080));
    ASSERT_EQ(dirura::base_section_addresses()[5], 0x80280000u);

    evict_overlapping_overlays(static_cast<int32_t>(0x80280040), 0x80);
    EXPECT_EQ(loaded_section_numbers(), std::vector<size_t>{2});
    EXPECT_EQ(dirura::lookup_mapped(0x80280000), nullptr);
    EXPECT_EQ(dirura::lookup_mapped(0x802800FC), nullptr);
    EXPECT_EQ(dirura::lookup_mapped(0x80280080), nullptr);
    EXPECT_EQ(dirura::base_section_addresses()[5], 0x80200000u);
    EXPECT_EQ(dirura::base_section_addresses()[6], 0x80200080u);
    EXPECT_EQ(dirura::lookup_mapped(0x80300000), &marker<30>);
}

// The entries at the evicted section's function addresses go whatever they
// hold: a port hook registered over one of them too. Other entries in the
// range that the section has no function at stay.
TEST_F(EvictionTest, HooksAtTheEvictedFunctionsGoToo) {
    load_overlay(0, sext32(0x80200000));
    register_function_override(0x80200000, marker<99>);
    register_function_override(0x80200040, marker<98>);  // not a function of the section
    evict_overlapping_overlays(static_cast<int32_t>(0x80200000), 0x100);
    EXPECT_EQ(dirura::lookup_mapped(0x80200000), nullptr);
    EXPECT_EQ(dirura::lookup_mapped(0x80200040), &marker<98>);
    EXPECT_TRUE(dirura::loaded_sections().empty());
    evict_overlapping_overlays(static_cast<int32_t>(0x80200000), 0x100);  // nothing left: no effect
    EXPECT_EQ(dirura::lookup_mapped(0x80200040), &marker<98>);
}

// The overlay log is read once per process: each case runs in a child.
class EvictionLogTest : public EvictionTest {};

int evict_in_child(bool diag) {
    testkit::TempFolder folder("qv_ovl_");
    std::filesystem::current_path(folder.path());
    if (diag) setenv("QV_DIAG", "", 1);  // set, also when empty
    load_overlay(0, sext32(0x80200000));
    load_overlay(1, sext32(0x80200080));
    load_overlay(2, sext32(0x80300000));
    evict_overlapping_overlays(static_cast<int32_t>(0x80200000), 0x80);  // only section 0
    const auto log = folder.path() / "qv_ovl.log";
    if (!diag) return std::filesystem::exists(log) ? 1 : 0;
    const std::string text = testkit::read_text(log);
    size_t lines = 0;
    for (size_t p = text.find(" evict "); p != std::string::npos; p = text.find(" evict ", p + 1)) lines++;
    const bool ok = lines == 1 &&
                    text.find("evict section=0 ram=80200000 (overlap with 80200000+80)\n") != std::string::npos &&
                    text.find("[OVL] t=") != std::string::npos;
    std::filesystem::current_path("/");
    return ok ? 0 : 2;
}

TEST_F(EvictionLogTest, UnderDiagOneEvictLinePerSection) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(evict_in_child(true)), ::testing::ExitedWithCode(0), "");
}

TEST_F(EvictionLogTest, WithoutDiagNoLogFileIsCreated) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    unsetenv("QV_DIAG");
    EXPECT_EXIT(std::exit(evict_in_child(false)), ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

// Writes records until the log refuses one; the last written record may
// cross 8 MiB, and a log that stands exactly at 8 MiB still takes one more.
int cap_in_child() {
    testkit::TempFolder folder("qv_ovlcap_");
    std::filesystem::current_path(folder.path());
    setenv("QV_DIAG", "1", 1);
    constexpr uint64_t kCap = 0x800000;
    const std::string body(4000, 'x');
    uint64_t total = 0;
    int n = log_overlay_event("%s\n", body.c_str());
    if (n <= 0) return 1;
    const uint64_t head = static_cast<uint64_t>(n) - body.size() - 1;  // "[OVL] t=%.3f "
    total += static_cast<uint64_t>(n);
    // Up to exactly the cap: full records, then one sized to land on it.
    while (total + static_cast<uint64_t>(n) <= kCap)
        total += static_cast<uint64_t>(log_overlay_event("%s\n", body.c_str()));
    const std::string last(kCap - total - head - 1, 'y');
    total += static_cast<uint64_t>(log_overlay_event("%s\n", last.c_str()));
    if (total != kCap) return 2;
    const int crossing = log_overlay_event("%s\n", body.c_str());  // at the cap, not past it: written whole
    if (crossing != n) return 3;
    total += static_cast<uint64_t>(crossing);
    if (log_overlay_event("after\n") != 0) return 4;  // past it: nothing more
    std::filesystem::current_path("/");
    const auto size = std::filesystem::file_size(folder.path() / "qv_ovl.log");
    return size == total ? 0 : 5;
}

TEST(OverlayLog, StopsOnlyAfterTheCapIsPassedAndTheCrossingRecordIsWhole) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(cap_in_child()), ::testing::ExitedWithCode(0), "");
}

TEST(OverlayLog, OffWithoutDiagReturnsZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    unsetenv("QV_DIAG");
    EXPECT_EXIT(std::exit(log_overlay_event("x\n") == 0 ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(FunctionOwners, ParsedAsTheVariableIsWritten) {
    const std::string seventeen = [] {
        std::string s;
        for (int i = 1; i <= 17; i++) s += (i > 1 ? "," : "") + std::to_string(i);
        return s;
    }();
    // A number that runs past the 511th character is read up to there.
    const std::string long_text = std::string(503, '0') + "1," + "8000100077";
    struct Case {
        const char* name;
        const char* text;
        std::vector<uint32_t> want;
    } cases[] = {
        {"unset", nullptr, {}},
        {"empty", "", {}},
        {"hex with or without 0x", "80001000,0x8000290c", {0x80001000, 0x8000290C}},
        {"bad token stores 0", "80001000,zz,80002000", {0x80001000, 0, 0x80002000}},
        {"empty tokens skipped", ",80001000,,", {0x80001000}},
        {"first 16 of 17", seventeen.c_str(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16}},
        {"first 511 characters", long_text.c_str(), {1, 0x800010}},
    };
    for (const Case& c : cases) {
        uint32_t out[kMaxFunctionOwners] = {};
        const int n = parse_function_owners(c.text, out);
        EXPECT_EQ(std::vector<uint32_t>(out, out + n), c.want) << c.name;
    }
}

}  // namespace
