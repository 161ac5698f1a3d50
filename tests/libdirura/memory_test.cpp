// Guest memory layout, address translation, unaligned access, COP0 and break.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "dirura/diag.h"
#include "dirura/memory.h"
#include "testkit/files.h"
#include "testkit/guest.h"

namespace {

using testkit::GameTest;

struct TranslateCase {
    uint64_t address;
    uint64_t offset;
};

TEST(TranslateAddress, MapsKsegPhysicalAndStrayAddresses) {
    const TranslateCase cases[] = {
        {0xFFFFFFFF80000000ull, 0x0},         // KSEG0 base
        {0xFFFFFFFF80123454ull, 0x123454},    // KSEG0
        {0xFFFFFFFF803FFFFCull, 0x3FFFFC},    // top of the game's 4 MB
        {0xFFFFFFFFA0000000ull, 0x20000000},  // KSEG1: its twin + 0x20000000
        {0xFFFFFFFFA0123454ull, 0x20123454},  //
        {0xFFFFFFFFBFFFFFFCull, 0x3FFFFFFC},  // last KSEG1 word
        {0x0ull, 0x0},                        // physical addresses below 8 MiB
        {0x7FFFFCull, 0x7FFFFC},              //
        {0x800000ull, 0xFFFFF0},              // physical at 8 MiB: stray
        {0x10000000ull, 0xFFFFF0},            // cartridge domain: stray
        {0x20000000ull, 0xFFFFF0},            // KUSEG beyond RDRAM: reported, not word 0
        {0xFFFFFFFFC0000000ull, 0xFFFFF0},    // KSEG2: reported, not word 0
        {0xFFFFFFFFE0000000ull, 0xFFFFF0},    // KSEG3
    };
    for (const auto& c : cases) {
        EXPECT_EQ(translate_address(c.address), c.offset) << std::hex << c.address;
    }
}

TEST(GuestRanges, RdramSpansAndMappedAddressesEndExactlyAtTheirBounds) {
    const struct {
        uint64_t address;
        uint64_t size;
        bool in;
    } spans[] = {
        {0x7FFFFFFF, 1, false},  {0x80000000, 1, true},  {0x807FFFFF, 1, true},  {0x80800000, 1, false},
        {0x807FFFFC, 4, true},   {0x807FFFFD, 4, false}, {0x807FFFF4, 12, true}, {0x807FFFF8, 12, false},
        {0x100000000, 4, false},  // a stack address that ran past 32 bits
    };
    for (const auto& c : spans) EXPECT_EQ(dirura::in_rdram(c.address, c.size), c.in) << std::hex << c.address;
    const struct {
        uint32_t address;
        bool mapped;
    } addresses[] = {{0x00000000, true}, {0x007FFFFF, true}, {0x00800000, false}, {0x7FFFFFFF, false},
                     {0x80000000, true}, {0xBFFFFFFF, true}, {0xC0000000, false}};
    for (const auto& c : addresses)
        EXPECT_EQ(dirura::maps_to_guest_memory(c.address), c.mapped) << std::hex << c.address;
}

TEST(TranslateAddress, StrayAccessIsReportedWithItsAddress) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(translate_address(0xFFFFFFFFC0001234ull), dirura::kStrayOffset);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("0xC0001234"), std::string::npos) << err;
}

class GuestMemoryTest : public GameTest {};

// The guest is big-endian: build the expected bytes by hand and compare every
// access width against them.
TEST_F(GuestMemoryTest, AccessesAgreeWithBigEndianByteModel) {
    put_bytes(0x80001000, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF});
    EXPECT_EQ(get32(0x80001000), 0x01234567u);
    EXPECT_EQ(get32(0x80001004), 0x89ABCDEFu);
    EXPECT_EQ(get16(0x80001000), 0x0123u);
    EXPECT_EQ(get16(0x80001002), 0x4567u);
    EXPECT_EQ(get16(0x80001006), 0xCDEFu);
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(get8(0x80001000 + i), 0x01 + 0x22 * i) << i;
    EXPECT_EQ(dirura::mem_u64(rdram(), 0x80001000), 0x0123456789ABCDEFull);

    // Words sit in host order at their offset; bytes at offset ^ 3.
    uint32_t host_word;
    std::memcpy(&host_word, rdram() + 0x1000, 4);
    EXPECT_EQ(host_word, 0x01234567u);
    EXPECT_EQ(rdram()[0x1000 ^ 3], 0x01);

    put16(0x80002002, 0xBEEF);
    put8(0x80002001, 0x42);
    EXPECT_EQ(get_bytes(0x80002000, 4), (std::vector<uint8_t>{0x00, 0x42, 0xBE, 0xEF}));

    putd(0x80003000, 1.5);
    EXPECT_EQ(get32(0x80003000), 0x3FF80000u);  // high word first
    EXPECT_EQ(get32(0x80003004), 0u);
    EXPECT_EQ(getd(0x80003000), 1.5);
    putf(0x80003010, -2.0f);
    EXPECT_EQ(get32(0x80003010), 0xC0000000u);

    put32(0x80003020, 0x11223344);
    put32(0x80003024, 0x55667788);
    EXPECT_EQ(load_doubleword(rdram(), sext32(0x80003000), 0x20), 0x1122334455667788ll);
}

TEST_F(GuestMemoryTest, UnalignedLoadsAtAllAlignments) {
    put_bytes(0x80004000, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
    const gpr reg = sext32(0xAABBCCDD);
    const gpr base = sext32(0x80004000);
    // lwl/lwr pairs as the compiler emits them for an unaligned word at base+k:
    // lwl at k, lwr at k+3.
    const uint32_t expected_lwl[4] = {0x11223344, 0x223344DD, 0x3344CCDD, 0x44BBCCDD};
    const uint32_t expected_lwr[4] = {0xAABBCC11, 0xAABB1122, 0xAA112233, 0x11223344};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(do_lwl(rdram(), reg, base, k), sext32(expected_lwl[k])) << k;
        EXPECT_EQ(do_lwr(rdram(), reg, base, k), sext32(expected_lwr[k])) << k;
    }
    for (int k = 0; k < 4; k++) {
        gpr r = do_lwl(rdram(), 0, base, k);
        r = do_lwr(rdram(), r, base, k + 3);
        uint32_t want = 0;
        for (int i = 0; i < 4; i++) want = (want << 8) | get8(0x80004000 + k + i);
        EXPECT_EQ(static_cast<uint32_t>(r), want) << k;
    }
}

TEST_F(GuestMemoryTest, UnalignedStoresAtAllAlignments) {
    for (int k = 0; k < 4; k++) {
        put_bytes(0x80005000, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7});
        const gpr base = sext32(0x80005000);
        do_swl(rdram(), base, k, 0x11223344);
        do_swr(rdram(), base, k + 3, 0x11223344);
        std::vector<uint8_t> want = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
        for (int i = 0; i < 4; i++) want[k + i] = static_cast<uint8_t>(0x11223344u >> (24 - 8 * i));
        EXPECT_EQ(get_bytes(0x80005000, 8), want) << k;
    }
    // swl alone at each alignment writes the high bytes up to the word's end.
    const std::vector<uint8_t> swl_alone[4] = {
        {0x11, 0x22, 0x33, 0x44}, {0xA0, 0x11, 0x22, 0x33}, {0xA0, 0xA1, 0x11, 0x22}, {0xA0, 0xA1, 0xA2, 0x11}};
    for (int k = 0; k < 4; k++) {
        put_bytes(0x80005000, {0xA0, 0xA1, 0xA2, 0xA3});
        do_swl(rdram(), sext32(0x80005000), k, 0x11223344);
        EXPECT_EQ(get_bytes(0x80005000, 4), swl_alone[k]) << k;
    }
}

TEST(MipsContextTest, FrBitMovesTheOddRegisterBase) {
    MipsContext ctx;
    ASSERT_NE(ctx.f_odd, nullptr);
    ctx.f0.u64 = 0x3F8000004000000ull;  // f1 (high half) = 0x03F80000, f0 = 0x4000000
    ctx.f1.u64 = 0x0000000012345678ull;
    EXPECT_EQ(ctx.fpr_word(1), 0x03F80000u);  // FR clear: the high half of f0's slot
    EXPECT_EQ(ctx.f_odd, &ctx.f0.u32h);

    cop0_status_write(&ctx, sext32(kStatusFR | 1));
    EXPECT_EQ(ctx.mips3_float_mode, 1);
    EXPECT_EQ(ctx.f_odd, &ctx.f1.u32l);
    EXPECT_EQ(ctx.fpr_word(1), 0x12345678u);
    EXPECT_EQ(ctx.fpr_word(3), ctx.f3.u32l);

    // Writing FR again changes nothing but the stored value.
    cop0_register_write(&ctx, 12, sext32(kStatusFR | 2));
    EXPECT_EQ(ctx.f_odd, &ctx.f1.u32l);
    EXPECT_EQ(cop0_status_read(&ctx), sext32(kStatusFR | 2));

    cop0_status_write(&ctx, 0);
    EXPECT_EQ(ctx.mips3_float_mode, 0);
    EXPECT_EQ(ctx.f_odd, &ctx.f0.u32h);
}

TEST(MipsContextTest, Cop0RegistersBySlot) {
    MipsContext ctx;
    cop0_register_write(&ctx, 13, sext32(0x80000010));
    cop0_register_write(&ctx, 9, 0x1234);
    cop0_register_write(&ctx, 32 + 14, sext32(0xFFFF0000));  // n is taken modulo 32
    EXPECT_EQ(cop0_cause_read(&ctx), sext32(0x80000010));
    EXPECT_EQ(cop0_register_read(&ctx, 13), sext32(0x80000010));
    EXPECT_EQ(ctx.cop0[12], 0u);
    EXPECT_EQ(ctx.cop0[13], 0u);
    EXPECT_EQ(cop0_register_read(&ctx, 9), 0x1234);
    EXPECT_EQ(cop0_register_read(&ctx, 14), sext32(0xFFFF0000));
}

TEST(FpuRounding, RoundTripsTheFourModes) {
    const int saved = get_fpu_rounding_mode();
    for (int m : {1, 2, 3, 0}) {
        set_fpu_rounding_mode(m | 4);  // only the low two bits count
        EXPECT_EQ(get_fpu_rounding_mode(), m);
    }
    set_fpu_rounding_mode(1);
    volatile float a = 1.0f, b = 3.0f;
    EXPECT_EQ(a / b, 0.333333313465118408203125f);  // toward zero
    set_fpu_rounding_mode(saved);
}

TEST(DoBreak, ConsoleLineEveryTimeStubLineOnce) {
    const auto dir = testing::TempDir() + "/break";
    std::filesystem::create_directories(dir);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::filesystem::remove("qv_stub.log");
    testing::internal::CaptureStdout();
    do_break(0x80012340);
    do_break(0x80012340);
    const std::string out = testing::internal::GetCapturedStdout();
    std::ifstream in("qv_stub.log");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::current_path(cwd);
    EXPECT_EQ(out,
              "do_break: unhandled break at original vram 0x80012340 (ignored)\n"
              "do_break: unhandled break at original vram 0x80012340 (ignored)\n");
    EXPECT_EQ(all, "[STUB] vram=0x80012340\n");
}

TEST_F(GuestMemoryTest, WatchWindowReportsAccessesInside) {
    const auto dir = testing::TempDir() + "/watch";
    std::filesystem::create_directories(dir);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::filesystem::remove("qv_watch.log");
    dirura::g_watch_window = {true, 0x1000, 0x1040};
    put32(0x80000FFC, 1);              // just below
    put32(0x80001000, 2);              // inside
    put32(0x80001040, 3);              // just above
    report_watched_dma(0x0000FFF, 1);  // ends before the window
    report_watched_dma(0x0000FFF, 2);  // touches its first byte
    dirura::g_watch_window = {};
    std::ifstream in("qv_watch.log");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::current_path(cwd);
    EXPECT_NE(all.find("[WATCH] mem off=00001000"), std::string::npos) << all;
    EXPECT_EQ(all.find("off=00000FFC"), std::string::npos) << all;
    EXPECT_EQ(all.find("off=00001040"), std::string::npos) << all;
    EXPECT_NE(all.find("[WATCH] dma off=00000FFF len=2"), std::string::npos) << all;
    EXPECT_EQ(all.find("len=1"), std::string::npos) << all;
}

// The first watched access of a thread running on a low guest stack also
// writes that thread's recent calls, once per run.
TEST_F(GuestMemoryTest, FirstWatchedAccessOnALowStackWritesTheCallRingOnce) {
    const auto dir = testing::TempDir() + "/watch_ring";
    std::filesystem::create_directories(dir);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::filesystem::remove("qv_ring.log");
    for (uint32_t i = 0; i < 100; i++) push_trace_rings(0x80001000 + 4 * i, 0x80050000 - i);
    dirura::g_watch_window = {true, 0x2000, 0x2010};
    put32(0x80002000, 1);  // sp high (the test stack): no ring
    const bool none_yet = !std::filesystem::exists("qv_ring.log");
    ctx()->r29 = sext32(0x80050000);
    put32(0x80002004, 2);  // written now
    const std::string first = testkit::read_text("qv_ring.log");
    push_trace_rings(0x80009999, 0x80040000);
    put32(0x80002008, 3);  // not again
    const std::string after = testkit::read_text("qv_ring.log");
    dirura::g_watch_window = {};
    std::filesystem::current_path(cwd);

    EXPECT_TRUE(none_yet);
    EXPECT_EQ(first.rfind("=== QV ring de llamadas (sp=80050000, off=02004) ===\n", 0), 0u) << first;
    // The last 96 of the 100 calls, oldest first.
    EXPECT_NE(first.find("===\n   call -> 0x80001010 sp=8004FFFC\n"), std::string::npos) << first;
    EXPECT_EQ(first.find("0x8000100C"), std::string::npos) << first;
    const std::string last = "   call -> 0x8000118C sp=8004FF9D\n";
    EXPECT_TRUE(first.size() > last.size() && first.compare(first.size() - last.size(), last.size(), last) == 0)
        << first;
    EXPECT_EQ(after, first);
}

}  // namespace
