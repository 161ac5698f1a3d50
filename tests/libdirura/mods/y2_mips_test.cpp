// The MIPS interpreter: instruction groups as tables (registers before,
// words, registers or memory after), delay slots and likely branches, calls
// out of the code, and stops on bad code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "dirura/memory.h"
#include "dirura/mods/mips.h"
#include "y2_mips_asm.h"

using namespace dirura::mods;
using namespace y2asm;

namespace {

constexpr uint32_t kCode = 0x81000000;
constexpr uint32_t kData = 0x80100000;
constexpr uint32_t kGameFn = 0x80001000;

// Calls go to host functions registered by address.
class TestEnv : public MipsEnvironment {
public:
    std::map<uint32_t, std::function<void(uint8_t*, MipsContext*)>> functions;
    std::vector<uint32_t> calls;
    bool call(uint8_t* rdram, MipsContext* ctx, size_t, uint32_t target) override {
        calls.push_back(target);
        auto it = functions.find(target);
        if (it == functions.end()) return false;
        it->second(rdram, ctx);
        return true;
    }
};

class MipsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rdram_ = dirura::allocate_guest_memory(); }
    static void TearDownTestSuite() {
        dirura::release_guest_memory(rdram_);
        rdram_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(rdram_, nullptr);
        std::memset(rdram_ + 0x100000, 0, 0x100);
        ctx.reset();
        ctx.sp() = sext32(0x80200000);
        ctx.ra() = sext32(0x80000400);
    }
    // Runs the words followed by jr ra; nop.
    MipsRunResult run(std::vector<uint32_t> words) {
        words.push_back(jr_ra);
        words.push_back(nop);
        return run_raw(words);
    }
    MipsRunResult run_raw(const std::vector<uint32_t>& words) {
        code_ = words;
        return run_mips(rdram_, &ctx, MipsCode{kCode, code_.data(), code_.size()}, env);
    }

    static inline uint8_t* rdram_ = nullptr;
    MipsContext ctx;
    TestEnv env;
    std::vector<uint32_t> code_;
};

constexpr unsigned kHi = 32, kLo = 33;
gpr reg_of(MipsContext& c, unsigned n) { return n == kHi ? c.hi : n == kLo ? c.lo : c.reg(n); }

struct IntRow {
    const char* name;
    std::vector<std::pair<unsigned, gpr>> before;
    std::vector<uint32_t> code;
    std::vector<std::pair<unsigned, gpr>> after;
};

constexpr gpr kMin32 = std::numeric_limits<int32_t>::min();

TEST_F(MipsTest, IntegerInstructions) {
    const std::vector<IntRow> rows = {
        {"addu wraps and sign-extends", {{t0, 0x7FFFFFFF}, {t1, 1}}, {addu(t2, t0, t1)}, {{t2, kMin32}}},
        {"addiu negative immediate", {{t0, 5}}, {addiu(t2, t0, -7)}, {{t2, -2}}},
        {"subu", {{t0, 0}, {t1, 1}}, {R(35, t0, t1, t2)}, {{t2, -1}}},
        {"and or xor nor",
         {{t0, 0xF0}, {t1, 0x3C}},
         {R(36, t0, t1, t2), R(37, t0, t1, t3), R(38, t0, t1, t4), R(39, t0, t1, s0)},
         {{t2, 0x30}, {t3, 0xFC}, {t4, 0xCC}, {s0, ~gpr{0xFC}}}},
        {"slt signed, sltu unsigned", {{t0, -1}, {t1, 1}}, {R(42, t0, t1, t2), R(43, t0, t1, t3)}, {{t2, 1}, {t3, 0}}},
        {"slti and sltiu sign-extend the immediate",
         {{t0, -1}, {t1, 5}},
         {I(10, t0, t2, 0), I(11, t0, t3, -1), I(11, t1, t4, 6)},
         {{t2, 1}, {t3, 0}, {t4, 1}}},
        {"lui sign-extends, ori and andi zero-extend",
         {{t0, -1}},
         {lui(t2, 0x8000), ori(t2, t2, 0xFFFF), I(12, t0, t3, 0x8000), I(14, t0, t4, 0x8000)},
         {{t2, sext32(0x8000FFFF)}, {t3, 0x8000}, {t4, ~gpr{0x8000}}}},
        {"32-bit shifts",
         {{t0, sext32(0x80000001)}, {t1, 33}},
         {R(0, 0, t0, t2, 1), R(2, 0, t0, t3, 1), R(3, 0, t0, t4, 1), R(4, t1, t0, s0)},
         {{t2, 2}, {t3, 0x40000000}, {t4, sext32(0xC0000000)}, {s0, 2}}},
        {"64-bit shifts",
         {{t0, 1}, {t1, -0x100000000LL}, {t3, 40}},
         {R(60, 0, t0, t2, 4), R(63, 0, t1, t4, 4), R(62, 0, t1, s0, 4), R(20, t3, t0, s1)},
         {{t2, gpr{1} << 36}, {t4, -1}, {s0, 0x0FFFFFFF}, {s1, gpr{1} << 40}}},
        {"64-bit add and subtract",
         {{t0, 0x7FFFFFFF}, {t1, 1}},
         {R(45, t0, t1, t2), R(47, t1, t0, t3), I(25, t0, t4, -0x10)},
         {{t2, 0x80000000LL}, {t3, -0x7FFFFFFELL}, {t4, 0x7FFFFFEFLL}}},
        {"writes to r0 are dropped", {}, {addiu(zero, zero, 5), addu(t2, zero, zero)}, {{zero, 0}, {t2, 0}}},
        {"mult and multu", {{t0, -2}, {t1, 3}}, {R(24, t0, t1, 0)}, {{kLo, -6}, {kHi, -1}}},
        {"multu of 0xFFFFFFFF", {{t0, -1}, {t1, 2}}, {R(25, t0, t1, 0)}, {{kLo, -2}, {kHi, 1}}},
        {"div truncates toward zero",
         {{t0, -7}, {t1, 2}},
         {R(26, t0, t1, 0), R(18, 0, 0, t2), R(16, 0, 0, t3)},
         {{t2, -3}, {t3, -1}}},
        {"div by zero", {{t0, 5}, {t1, 0}}, {R(26, t0, t1, 0)}, {{kLo, -1}, {kHi, 5}}},
        {"div of the lowest value by -1", {{t0, kMin32}, {t1, -1}}, {R(26, t0, t1, 0)}, {{kLo, kMin32}, {kHi, 0}}},
        {"divu", {{t0, -1}, {t1, 2}}, {R(27, t0, t1, 0)}, {{kLo, 0x7FFFFFFF}, {kHi, 1}}},
        {"dmult", {{t0, gpr{1} << 40}, {t1, -(gpr{1} << 40)}}, {R(28, t0, t1, 0)}, {{kLo, 0}, {kHi, -(gpr{1} << 16)}}},
        {"dmultu", {{t0, -1}, {t1, 2}}, {R(29, t0, t1, 0)}, {{kLo, -2}, {kHi, 1}}},
        {"ddiv and ddivu",
         {{t0, -9}, {t1, 4}},
         {R(30, t0, t1, 0), R(18, 0, 0, t2), R(31, t0, t1, 0)},
         {{t2, -2}, {kLo, 0x3FFFFFFFFFFFFFFDLL}, {kHi, 3}}},
        {"mthi and mtlo", {{t0, 7}, {t1, 9}}, {R(17, t0, 0, 0), R(19, t1, 0, 0)}, {{kHi, 7}, {kLo, 9}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        for (auto [r, v] : row.before) ctx.reg(r) = v;
        ASSERT_TRUE(run(row.code).ok());
        for (auto [r, v] : row.after) EXPECT_EQ(reg_of(ctx, r), v) << "register " << r;
    }
}

struct MemRow {
    const char* name;
    std::vector<std::pair<unsigned, gpr>> before;
    std::vector<uint32_t> code;
    std::vector<std::pair<unsigned, gpr>> regs_after;
    std::vector<std::pair<uint32_t, uint8_t>> bytes_after;  // guest address, byte
};

TEST_F(MipsTest, LoadsAndStores) {
    const std::vector<MemRow> rows = {
        {"byte and half-word loads sign- or zero-extend",
         {},
         {I(32, t0, t2, 0), I(36, t0, t3, 1), I(33, t0, t4, 2), I(37, t0, s0, 0)},
         {{t2, -128}, {t3, 0x81}, {t4, sext32(0xFFFF8283)}, {s0, 0x8081}},
         {}},
        {"lw sign-extends, lwu does not, ld reads big-endian",
         {},
         {lw(t2, 0, t0), I(39, t0, t3, 0), I(55, t0, t4, 0)},
         {{t2, sext32(0x80818283)}, {t3, 0x80818283LL}, {t4, static_cast<gpr>(0x8081828384858687ULL)}},
         {}},
        {"lwl and lwr assemble an unaligned word",
         {},
         {I(34, t0, t2, 1), I(38, t0, t2, 4)},
         {{t2, sext32(0x81828384)}},
         {}},
        {"ldl and ldr assemble an unaligned doubleword",
         {},
         {I(26, t0, t2, 3), I(27, t0, t2, 10)},
         {{t2, static_cast<gpr>(0x838485868788898AULL)}},
         {}},
        {"sb sh sw sd store big-endian",
         {{t1, static_cast<gpr>(0x1122334455667788ULL)}},
         {I(40, t0, t1, 0x40), I(41, t0, t1, 0x42), sw(t1, 0x44, t0), I(63, t0, t1, 0x48)},
         {},
         {{kData + 0x40, 0x88},
          {kData + 0x42, 0x77},
          {kData + 0x43, 0x88},
          {kData + 0x44, 0x55},
          {kData + 0x47, 0x88},
          {kData + 0x48, 0x11},
          {kData + 0x4F, 0x88}}},
        {"swl and swr store an unaligned word and nothing around it",
         {{t1, sext32(0xAABBCCDD)}},
         {I(42, t0, t1, 0x41), I(46, t0, t1, 0x44)},
         {},
         {{kData + 0x40, 0x00},
          {kData + 0x41, 0xAA},
          {kData + 0x42, 0xBB},
          {kData + 0x43, 0xCC},
          {kData + 0x44, 0xDD},
          {kData + 0x45, 0x00}}},
        {"sdl and sdr store an unaligned doubleword and nothing around it",
         {{t1, static_cast<gpr>(0x0102030405060708ULL)}},
         {I(44, t0, t1, 0x43), I(45, t0, t1, 0x4A)},
         {},
         {{kData + 0x42, 0x00},
          {kData + 0x43, 0x01},
          {kData + 0x47, 0x05},
          {kData + 0x48, 0x06},
          {kData + 0x4A, 0x08},
          {kData + 0x4B, 0x00}}},
        {"sc stores and reports success", {{t1, 5}}, {I(56, t0, t1, 0x40), lw(t2, 0x40, t0)}, {{t1, 1}, {t2, 5}}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        for (uint32_t i = 0; i < 16; ++i) dirura::mem_w8(rdram_, kData + i, static_cast<uint8_t>(0x80 + i));
        ctx.reg(t0) = sext32(kData);
        for (auto [r, v] : row.before) ctx.reg(r) = v;
        ASSERT_TRUE(run(row.code).ok());
        for (auto [r, v] : row.regs_after) EXPECT_EQ(ctx.reg(r), v) << "register " << r;
        for (auto [a, b] : row.bytes_after) EXPECT_EQ(dirura::mem_u8(rdram_, a), b) << std::hex << "byte at " << a;
    }
}

uint32_t fbits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

struct FpuRow {
    const char* name;
    std::function<void(MipsContext&)> before;
    std::vector<uint32_t> code;
    std::function<void(MipsContext&)> check;
};

TEST_F(MipsTest, FloatingPointInstructions) {
    auto S = [](MipsContext& c, unsigned n) -> float& { return c.freg(n).fl; };
    const std::vector<FpuRow> rows = {
        {"add.s",
         [&](MipsContext& c) { S(c, 2) = 1.5f, S(c, 4) = 2.25f; },
         {F(16, 4, 2, 0, 0)},
         [&](MipsContext& c) { EXPECT_EQ(S(c, 0), 3.75f); }},
        {"mul.d and sub.d",
         [](MipsContext& c) { c.f2.d = 1.5, c.f4.d = -4.0; },
         {F(17, 4, 2, 6, 2), F(17, 2, 6, 8, 1)},
         [](MipsContext& c) {
             EXPECT_EQ(c.f6.d, -6.0);
             EXPECT_EQ(c.f8.d, -7.5);
         }},
        {"div.s rounds like the host's single division",
         [&](MipsContext& c) { S(c, 2) = 1.0f, S(c, 4) = 3.0f; },
         {F(16, 4, 2, 0, 3)},
         [&](MipsContext& c) { EXPECT_EQ(fbits(S(c, 0)), fbits(1.0f / 3.0f)); }},
        {"sqrt.d abs.d neg.s",
         [&](MipsContext& c) { c.f2.d = 2.0, c.f4.d = -0.5, S(c, 6) = 1.0f; },
         {F(17, 0, 2, 0, 4), F(17, 0, 4, 8, 5), F(16, 0, 6, 10, 7)},
         [&](MipsContext& c) {
             EXPECT_EQ(c.f0.d, std::sqrt(2.0));
             EXPECT_EQ(c.f8.d, 0.5);
             EXPECT_EQ(S(c, 10), -1.0f);
         }},
        {"cvt.s.w cvt.d.w cvt.d.s cvt.s.d",
         [&](MipsContext& c) { c.f2.u32l = static_cast<uint32_t>(-3), S(c, 4) = 0.1f, c.f6.d = 0.1; },
         {F(20, 0, 2, 0, 32), F(20, 0, 2, 8, 33), F(16, 0, 4, 10, 33), F(17, 0, 6, 12, 32)},
         [&](MipsContext& c) {
             EXPECT_EQ(S(c, 0), -3.0f);
             EXPECT_EQ(c.f8.d, -3.0);
             EXPECT_EQ(c.f10.d, static_cast<double>(0.1f));
             EXPECT_EQ(S(c, 12), 0.1f);
         }},
        {"round, trunc, ceil and floor to words",
         [&](MipsContext& c) { S(c, 2) = 2.5f, S(c, 4) = 3.5f, S(c, 6) = -1.5f, c.f8.d = -1.5; },
         {F(16, 0, 2, 10, 12), F(16, 0, 4, 12, 12), F(16, 0, 6, 14, 13), F(17, 0, 8, 16, 15), F(17, 0, 8, 18, 14),
          F(16, 0, 2, 20, 36)},
         [](MipsContext& c) {
             EXPECT_EQ(static_cast<int32_t>(c.f10.u32l), 2);  // round.w: half to even
             EXPECT_EQ(static_cast<int32_t>(c.f12.u32l), 4);
             EXPECT_EQ(static_cast<int32_t>(c.f14.u32l), -1);  // trunc.w
             EXPECT_EQ(static_cast<int32_t>(c.f16.u32l), -2);  // floor.w.d
             EXPECT_EQ(static_cast<int32_t>(c.f18.u32l), -1);  // ceil.w.d
             EXPECT_EQ(static_cast<int32_t>(c.f20.u32l), 2);   // cvt.w.s: nearest even by default
         }},
        {"out-of-range and NaN conversions give the lowest value",
         [&](MipsContext& c) { S(c, 2) = std::nanf(""), c.f4.d = 1e20, c.f6.d = 1099511627776.5; },
         {F(16, 0, 2, 10, 13), F(17, 0, 4, 12, 13), F(17, 0, 6, 14, 9)},
         [](MipsContext& c) {
             EXPECT_EQ(c.f10.u32l, 0x80000000u);
             EXPECT_EQ(c.f12.u32l, 0x80000000u);
             EXPECT_EQ(static_cast<int64_t>(c.f14.u64), int64_t{1} << 40);  // trunc.l.d
         }},
        {"mtc1 to an odd register lands in the high half of the even slot",
         [](MipsContext& c) { c.r8 = sext32(0x3F800000); },
         {C1(4, t0, 1), C1(0, t1, 1), C1(5, t0, 4), C1(1, t2, 4)},
         [](MipsContext& c) {
             EXPECT_EQ(c.f0.u32h, 0x3F800000u);
             EXPECT_EQ(c.r9, sext32(0x3F800000));
             EXPECT_EQ(c.f4.u64, 0x3F800000u);
             EXPECT_EQ(c.r10, 0x3F800000);
         }},
        {"lwc1 swc1 ldc1 sdc1",
         [](MipsContext& c) {
             c.r8 = sext32(kData);
             c.f2.fl = 2.0f;
             c.f4.d = -1.25;
         },
         {I(57, t0, 2, 0x40), I(61, t0, 4, 0x48), I(49, t0, 6, 0x40), I(53, t0, 8, 0x48)},
         [&](MipsContext& c) {
             EXPECT_EQ(dirura::mem_u32(rdram_, kData + 0x40), 0x40000000u);
             EXPECT_EQ(dirura::mem_f64(rdram_, kData + 0x48), -1.25);
             EXPECT_EQ(c.f6.fl, 2.0f);
             EXPECT_EQ(c.f8.d, -1.25);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        row.before(ctx);
        ASSERT_TRUE(run(row.code).ok());
        row.check(ctx);
    }
}

// Branch tables: v0 counts what ran. Word indices: a branch at index b with
// offset k goes to index b + 1 + k.
struct BranchRow {
    const char* name;
    std::function<void(MipsContext&)> before;
    std::vector<uint32_t> code;
    gpr v0;
};

TEST_F(MipsTest, BranchesDelaySlotsAndLikelyForms) {
    auto taken_shape = [](uint32_t branch_word) {
        return std::vector<uint32_t>{branch_word, addiu(v0, v0, 1), addiu(v0, v0, 100), addiu(v0, v0, 10)};
    };
    const auto none = [](MipsContext&) {};
    const std::vector<BranchRow> rows = {
        {"beq taken runs its delay slot and skips the fall-through", none, taken_shape(beq(zero, zero, 2)), 11},
        {"bne not taken runs its delay slot and falls through", none, taken_shape(bne(zero, zero, 2)), 111},
        {"beql not taken skips its delay slot", none, taken_shape(I(20, t0, zero, 2)),
         110},  // t0 is set below to differ from zero
        {"bnel taken runs its delay slot", none, taken_shape(I(21, t0, zero, 2)), 11},
        {"bltz and bgez on a negative value",
         [](MipsContext& c) { c.r9 = -1; },
         {I(1, t1, zero, 1), addiu(v0, v0, 1), addiu(v0, v0, 100), I(1, t1, zero, 1) | (1u << 16), nop,
          addiu(v0, v0, 1000)},
         1101},
        {"blez and bgtz on zero",
         none,
         {I(6, zero, zero, 2), nop, addiu(v0, v0, 100), I(7, zero, zero, 1), nop, addiu(v0, v0, 1)},
         1},
        {"blezl taken and bgtzl not taken",
         none,
         {I(22, zero, zero, 2), addiu(v0, v0, 1), addiu(v0, v0, 100), I(23, zero, zero, 1), addiu(v0, v0, 1000),
          addiu(v0, v0, 10)},
         11},
        {"a counted loop",
         [](MipsContext& c) { c.r8 = 5; },
         {addu(v0, v0, t0), bne(t0, zero, -2), addiu(t0, t0, -1)},
         15},
        {"j inside the function", none, {j(kCode + 12), addiu(v0, v0, 1), addiu(v0, v0, 100), addiu(v0, v0, 10)}, 11},
        {"jr to an address inside the function",
         none,
         {lui(t9, kCode >> 16), ori(t9, t9, 20), jr(t9), addiu(v0, v0, 1), addiu(v0, v0, 100), addiu(v0, v0, 10)},
         11},
        {"c.lt.s then bc1t taken", [](MipsContext& c) { c.f2.fl = 1.0f, c.f4.fl = 2.0f; },
         [] {
             auto v = std::vector<uint32_t>{F(16, 4, 2, 0, 60)};
             for (uint32_t w :
                  std::vector<uint32_t>{BC1(1, 2), addiu(v0, v0, 1), addiu(v0, v0, 100), addiu(v0, v0, 10)})
                 v.push_back(w);
             return v;
         }(),
         11},
        {"c.eq.d false then bc1f taken and bc1tl not taken skips its slot",
         [](MipsContext& c) { c.f2.d = 1.0, c.f4.d = 2.0; },
         {F(17, 4, 2, 0, 50), BC1(0, 2), addiu(v0, v0, 1), addiu(v0, v0, 100), BC1(3, 1), addiu(v0, v0, 1000),
          addiu(v0, v0, 10)},
         11},
        {"c.un.d is true on NaN",
         [](MipsContext& c) { c.f2.d = std::nan(""), c.f4.d = 0.0; },
         {F(17, 4, 2, 0, 49), BC1(1, 2), nop, addiu(v0, v0, 100), addiu(v0, v0, 1)},
         1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        ctx.reg(t0) = 1;
        row.before(ctx);
        ASSERT_TRUE(run(row.code).ok());
        EXPECT_EQ(ctx.v0(), row.v0);
    }
}

TEST_F(MipsTest, CallsLeaveThroughTheEnvironmentAfterTheDelaySlot) {
    gpr seen_a0 = 0, seen_ra = 0;
    env.functions[kGameFn] = [&](uint8_t*, MipsContext* c) {
        seen_a0 = c->a0();
        seen_ra = c->ra();
        c->v0() = c->a0() * 2;
    };
    // The caller keeps ra on its stack as compiled code does.
    const auto result = run_raw({
        addiu(sp, sp, -8),
        sw(ra, 4, sp),
        jal(kGameFn),
        addiu(a0, zero, 20),  // the argument is set in the delay slot
        addiu(v0, v0, 1),
        lui(t9, kGameFn >> 16),
        ori(t9, t9, kGameFn & 0xFFFF),
        jalr(t9),
        addu(a0, v0, zero),
        addu(v0, v0, s0),
        lw(ra, 4, sp),
        jr_ra,
        addiu(sp, sp, 8),
    });
    ASSERT_TRUE(result.ok()) << describe_mips_stop(result);
    EXPECT_EQ(seen_ra, sext32(kCode + 0x24));  // jalr's return address
    EXPECT_EQ(seen_a0, 41);
    EXPECT_EQ(ctx.v0(), 82);
    EXPECT_EQ(ctx.sp(), sext32(0x80200000));
    EXPECT_EQ(ctx.ra(), sext32(0x80000400));
    EXPECT_EQ(env.calls, (std::vector<uint32_t>{kGameFn, kGameFn}));
}

TEST_F(MipsTest, AJumpOutOfTheFunctionIsATailCall) {
    env.functions[kGameFn] = [](uint8_t*, MipsContext* c) { c->v0() = 7; };
    const auto result = run_raw({j(kGameFn), addiu(v1, zero, 3), addiu(v0, zero, 100), jr_ra, nop});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(ctx.v0(), 7);
    EXPECT_EQ(ctx.v1(), 3);
}

TEST_F(MipsTest, BadCodeStopsTheRunWithItsAddressAndWord) {
    struct Row {
        const char* name;
        std::vector<uint32_t> code;
        MipsStop stop;
        uint32_t address;
        uint32_t word;
    };
    const std::vector<Row> rows = {
        {"COP2 instruction", {addiu(v0, zero, 1), 0x48000000u}, MipsStop::UnknownInstruction, kCode + 4, 0x48000000u},
        {"MIPS IV movn", {R(11, t0, t1, t2)}, MipsStop::UnknownInstruction, kCode, R(11, t0, t1, t2)},
        {"unknown COP1 format", {C1(3, t0, 0)}, MipsStop::UnknownInstruction, kCode, C1(3, t0, 0)},
        {"a branch in a delay slot",
         {beq(zero, zero, 4), beq(zero, zero, 4)},
         MipsStop::BadDelaySlot,
         kCode + 4,
         beq(zero, zero, 4)},
        {"a call nothing answers", {jal(0x80002000), nop}, MipsStop::NoCallee, kCode, 0x80002000},
        {"teq with equal operands", {R(52, zero, zero, 0)}, MipsStop::Trap, kCode, R(52, zero, zero, 0)},
        {"syscall", {R(12, 0, 0, 0)}, MipsStop::Trap, kCode, R(12, 0, 0, 0)},
        {"no return at the end", {addiu(v0, zero, 1)}, MipsStop::RanOffEnd, kCode + 4, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        const auto r = run_raw(row.code);
        EXPECT_EQ(r.stop, row.stop);
        EXPECT_EQ(r.address, row.address);
        EXPECT_EQ(r.word, row.word);
        EXPECT_FALSE(describe_mips_stop(r).empty());
    }
    SetUp();
    run_raw({addiu(v0, zero, 1), 0x48000000u});
    EXPECT_EQ(ctx.v0(), 1);  // what ran before the unknown word stays done
    EXPECT_EQ(describe_mips_stop({MipsStop::UnknownInstruction, 0x81000010, 0x7C000000}),
              "Unknown MIPS instruction 0x7C000000 at 0x81000010");
}

TEST_F(MipsTest, TrapsThatDoNotHoldFallThrough) {
    ctx.reg(t0) = 1;
    const auto r = run({R(52, t0, zero, 0), R(54, zero, zero, 0), R(48, zero, t0, 0), addiu(v0, zero, 5)});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(ctx.v0(), 5);
}

TEST(MipsDecode, FirstUnknownWord) {
    const uint32_t words[] = {nop, addiu(v0, zero, 1), 0x70000000u, jr_ra};
    EXPECT_EQ(first_unknown_word(MipsCode{kCode, words, 4}), 2u);
    EXPECT_EQ(first_unknown_word(MipsCode{kCode, words, 2}), 2u);
    EXPECT_STREQ(mips_op_name(decode_mips(addiu(v0, zero, 1))), "addiu");
}

}  // namespace
