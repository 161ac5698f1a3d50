// Interpreted code handles: a small mod written in MIPS machine code runs
// through its function handle, calls a game function, an import, another of
// its own functions and an event, reads its own data through HI16/LO16
// relocations at the address its section was placed at, and returns a value.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>
#include <vector>

#include "dirura/memory.h"
#include "dirura/mods/code.h"
#include "dirura/mods/symbols.h"
#include "y2_mips_asm.h"

using namespace dirura::mods;
using namespace y2asm;

namespace {

constexpr uint32_t kLinked = 0x80400000;  // where the mod was linked
constexpr uint32_t kPlaced = 0x81000000;  // where its section was placed
constexpr uint32_t kGameFn = 0x80001000;

// The lookup the handle's calls go through: address -> host function.
std::map<uint32_t, dirura::GuestFn*>& lookup_table() {
    static std::map<uint32_t, dirura::GuestFn*> table;
    return table;
}
dirura::GuestFn* test_lookup(uint32_t vram) {
    auto it = lookup_table().find(vram);
    return it == lookup_table().end() ? nullptr : it->second;
}

void game_triple(uint8_t*, MipsContext* ctx) { ctx->v0() = ctx->a0() * 3; }
void import_add_100(uint8_t*, MipsContext* ctx) { ctx->v0() = ctx->a0() + 100; }

std::vector<uint32_t> events_seen;
void trigger_event(uint8_t*, MipsContext*, uint32_t index) { events_seen.push_back(index); }

std::vector<uint64_t> hooks_seen;
void run_hook(uint8_t*, MipsContext*, uint64_t slot) { hooks_seen.push_back(slot); }

// The symbol set keeps instruction words as their stored (big-endian) bytes.
uint32_t stored(uint32_t value) {
    return std::endian::native == std::endian::little ? __builtin_bswap32(value) : value;
}

ModSymbolFunction function_at(uint32_t vram, const std::vector<uint32_t>& words, uint16_t section = 0) {
    ModSymbolFunction f;
    f.vram = vram;
    f.section_index = section;
    for (uint32_t w : words) f.words.push_back(stored(w));
    return f;
}

ModSymbolReloc reloc(uint32_t address, uint32_t type, uint16_t section, uint32_t offset, uint32_t symbol = 0,
                     bool reference = false) {
    return {address, type, section, offset, symbol, reference};
}

class CodeHandleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rdram_ = dirura::allocate_guest_memory(); }
    static void TearDownTestSuite() { dirura::release_guest_memory(rdram_); }
    void SetUp() override {
        lookup_table().clear();
        lookup_table()[kGameFn] = &game_triple;
        events_seen.clear();
        hooks_seen.clear();
        ctx.reset();
        ctx.sp() = sext32(0x80200000);
        ctx.ra() = sext32(0x80000400);
        services.get_function = &test_lookup;
        services.dirura_trigger_event = &trigger_event;
        services.run_hook = &run_hook;
        services.base_event_index = 40;
    }

    // The mod: main (offset 0) and helper (offset 0x40), a data word at 0x60.
    //   main: v0 = helper(game_triple(7)) + data + game_triple(7)
    //   helper(a0): v0 = import0(a0) + 1, and triggers the mod's event 2
    ModSymbols small_mod() {
        const uint32_t helper = kLinked + 0x40;
        const uint32_t data = kLinked + 0x60;
        ModSymbols m;
        ModSymbolSection section;
        section.vram = kLinked;
        section.size = 0x64;
        m.sections.push_back(section);
        m.functions.push_back(function_at(kLinked, {
                                                       addiu(sp, sp, -24),         // 0x00
                                                       sw(ra, 20, sp),             // 0x04
                                                       jal(kGameFn),               // 0x08
                                                       addiu(a0, zero, 7),         // 0x0C
                                                       sw(v0, 16, sp),             // 0x10
                                                       jal(helper),                // 0x14 R_MIPS_26
                                                       addu(a0, v0, zero),         // 0x18
                                                       lw(t0, 16, sp),             // 0x1C
                                                       lui(t1, data >> 16),        // 0x20 HI16
                                                       lw(t1, data & 0xFFFF, t1),  // 0x24 LO16
                                                       addu(v0, v0, t1),           // 0x28
                                                       addu(v0, v0, t0),           // 0x2C
                                                       lw(ra, 20, sp),             // 0x30
                                                       jr_ra,                      // 0x34
                                                       addiu(sp, sp, 24),          // 0x38
                                                   }));
        m.functions.push_back(function_at(helper, {
                                                      addiu(sp, sp, -8),  // 0x40
                                                      sw(ra, 4, sp),      // 0x44
                                                      jal(0),             // 0x48 import 0
                                                      nop,                // 0x4C
                                                      jal(0),             // 0x50 event 2
                                                      addiu(v0, v0, 1),   // 0x54
                                                      lw(ra, 4, sp),      // 0x58
                                                      jr_ra,              // 0x5C
                                                      addiu(sp, sp, 8),   // 0x60 (delay slot)
                                                  }));
        auto& r = m.sections[0].relocs;
        r.push_back(reloc(kLinked + 0x14, kRelocMips26, 0, 0x40));
        r.push_back(reloc(kLinked + 0x20, kRelocMipsHi16, 0, 0x64));
        r.push_back(reloc(kLinked + 0x24, kRelocMipsLo16, 0, 0x64));
        r.push_back(reloc(kLinked + 0x48, kRelocMips26, kSectionImport, 0, 0, true));
        r.push_back(reloc(kLinked + 0x50, kRelocMips26, kSectionEvent, 0, 2, true));
        m.imports.push_back({"add_100", 0});
        return m;
    }

    static inline uint8_t* rdram_ = nullptr;
    MipsContext ctx;
    ModCodeServices services;
};

TEST_F(CodeHandleTest, ASmallModRunsThroughItsFunctionHandle) {
    const ModSymbols mod = small_mod();
    // The loader placed the section's bytes; the data word sits at offset 0x64.
    dirura::mem_w32(rdram_, kPlaced + 0x64, 1000);

    InterpretedCodeHandle handle(mod, services, {}, {}, {}, false);
    ASSERT_TRUE(handle.good());
    EXPECT_EQ(handle.get_api_version(), 1u);
    EXPECT_EQ(handle.get_base_event_index(), 40u);
    handle.set_local_section_address(0, static_cast<int32_t>(kPlaced));
    handle.set_imported_function(0, FunctionHandle{&import_add_100, 0});
    std::string parameter;
    ASSERT_EQ(handle.populate_reference_symbols(mod, parameter), CodeModLoadingError::Good);
    // The loader registers every function at its placed address.
    const FunctionHandle main_fn = handle.get_function_handle(0);
    const FunctionHandle helper_fn = handle.get_function_handle(1);
    ASSERT_NE(main_fn.func, nullptr);
    ASSERT_NE(helper_fn.func, nullptr);
    EXPECT_NE(main_fn.func, helper_fn.func);
    EXPECT_EQ(main_fn.alternative, 0);
    lookup_table()[kPlaced + 0x40] = helper_fn.func;

    main_fn.func(rdram_, &ctx);

    // game_triple(7) = 21; helper: 21 + 100 + 1 = 122; + data 1000 + 21.
    EXPECT_EQ(ctx.v0(), 1143);
    EXPECT_EQ(ctx.sp(), sext32(0x80200000));
    EXPECT_EQ(ctx.ra(), sext32(0x80000400));
    EXPECT_EQ(events_seen, std::vector<uint32_t>{42});  // base 40 + the mod's event 2
    EXPECT_TRUE(handle.last_failure().ok());
}

TEST_F(CodeHandleTest, SectionAddressesSetAfterConstructionMoveTheCode) {
    const ModSymbols mod = small_mod();
    InterpretedCodeHandle handle(mod, services, {}, {}, {}, false);
    ASSERT_TRUE(handle.good());
    handle.set_imported_function(0, FunctionHandle{&import_add_100, 0});
    for (uint32_t placed : {0x81000000u, 0x81234560u}) {
        SCOPED_TRACE(placed);
        SetUp();
        handle.set_local_section_address(0, static_cast<int32_t>(placed));
        dirura::mem_w32(rdram_, placed + 0x64, placed == 0x81000000u ? 1000 : 2000);
        lookup_table()[placed + 0x40] = handle.get_function_handle(1).func;
        handle.get_function_handle(0).func(rdram_, &ctx);
        EXPECT_EQ(ctx.v0(), placed == 0x81000000u ? 1143 : 2143);
    }
}

TEST_F(CodeHandleTest, HooksRunAtEntryAndReturn) {
    ModSymbols m;
    m.sections.push_back({});
    m.sections[0].vram = kLinked;
    m.functions.push_back(function_at(kLinked, {jr_ra, addiu(v0, zero, 9)}));
    InterpretedCodeHandle handle(m, services, {{0, 5}}, {{0, 6}}, {}, false);
    ASSERT_TRUE(handle.good());
    handle.get_function_handle(0).func(rdram_, &ctx);
    EXPECT_EQ(ctx.v0(), 9);
    EXPECT_EQ(hooks_seen, (std::vector<uint64_t>{5, 6}));
}

TEST_F(CodeHandleTest, RegeneratedCodeReadsTheGameSectionTable) {
    // Context section 0 stands for game section 3, now bound at 0x80300000;
    // the function loads a word of its own section through HI16/LO16.
    ModSymbols m;
    m.sections.push_back({});
    m.sections[0].vram = 0x80100000;
    m.functions.push_back(function_at(0x80100010, {lui(t0, 0), jr_ra, lw(v0, 0, t0)}));
    m.sections[0].relocs.push_back(reloc(0x80100010, kRelocMipsHi16, 0, 0x20));
    m.sections[0].relocs.push_back(reloc(0x80100018, kRelocMipsLo16, 0, 0x20));
    std::vector<uint32_t> game_sections(4, 0);
    game_sections[3] = 0x80300000;
    services.reference_section_addresses = &game_sections;
    services.base_event_index = 0;
    InterpretedCodeHandle handle(m, services, {}, {}, {3}, true);
    ASSERT_TRUE(handle.good());
    handle.set_local_section_address(0, 0x7FFF0000);  // no table of its own: ignored
    dirura::mem_w32(rdram_, 0x80300020, 0xCAFE);
    handle.set_fail_hard(false);
    const MipsRunResult r = handle.run(rdram_, &ctx, 0);
    ASSERT_TRUE(r.ok()) << describe_mips_stop(r);
    EXPECT_EQ(ctx.v0(), 0xCAFE);
    // Moving the game section moves what the code reads.
    game_sections[3] = 0x80310000;
    dirura::mem_w32(rdram_, 0x80310020, 0xBEEF);
    handle.run(rdram_, &ctx, 0);
    EXPECT_EQ(ctx.v0(), 0xBEEF);
}

TEST_F(CodeHandleTest, AFunctionWithAnUnknownWordStopsConstruction) {
    ModSymbols m;
    m.sections.push_back({});
    m.sections[0].vram = kLinked;
    m.functions.push_back(function_at(kLinked, {jr_ra, nop}));
    m.functions.push_back(function_at(kLinked + 8, {0x4C000000u, jr_ra, nop}));  // COP1X: not MIPS III
    m.functions.push_back(function_at(kLinked + 20, {jr_ra, nop}));
    InterpretedCodeHandle handle(m, services, {}, {}, {}, false);
    EXPECT_FALSE(handle.good());
    EXPECT_EQ(handle.compiled_count(), 1u);
    EXPECT_EQ(handle.get_function_handle(2).func, nullptr);
    EXPECT_EQ(handle.get_function_handle(7).func, nullptr);
}

TEST_F(CodeHandleTest, AMissingGameFunctionIsReportedWithItsSectionAndOffset) {
    ModSymbols m;
    m.sections.push_back({});
    m.sections[0].vram = kLinked;
    m.functions.push_back(function_at(kLinked, {jal(0), nop, jr_ra, nop}));
    m.sections[0].relocs.push_back(reloc(kLinked, kRelocMips26, 31, 0x40, 0, true));
    InterpretedCodeHandle handle(m, services, {}, {}, {}, false);
    ASSERT_TRUE(handle.good());
    std::string parameter;
    EXPECT_EQ(handle.populate_reference_symbols(m, parameter), CodeModLoadingError::ReferenceSymbolMissing);
    EXPECT_EQ(parameter, "section: 1f func offset: 0x40");
}

TEST_F(CodeHandleTest, ARunFailureIsKeptWhenNotFatal) {
    ModSymbols m = small_mod();
    InterpretedCodeHandle handle(m, services, {}, {}, {}, false);
    ASSERT_TRUE(handle.good());
    handle.set_fail_hard(false);
    handle.set_local_section_address(0, static_cast<int32_t>(kPlaced));
    // The import was never bound: the call has no callee.
    const MipsRunResult r = handle.run(rdram_, &ctx, 1);
    EXPECT_EQ(r.stop, MipsStop::NoCallee);
    EXPECT_EQ(r.address, kPlaced + 0x48);
    EXPECT_EQ(handle.last_failure().stop, MipsStop::NoCallee);
}

TEST_F(CodeHandleTest, UnboundImportEndsTheProcessWithAReport) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the mod context keeps a worker thread
    ModSymbols m = small_mod();
    EXPECT_EXIT(
        {
            InterpretedCodeHandle handle(m, services, {}, {}, {}, false);
            handle.set_local_section_address(0, static_cast<int32_t>(kPlaced));
            handle.get_function_handle(1).func(rdram_, &ctx);
        },
        ::testing::ExitedWithCode(1), "No function answers the call");
}

uint64_t bound_seen = 0;
void bound_target(uint8_t*, MipsContext* ctx, uint64_t value) {
    bound_seen = value;
    ctx->v0() = static_cast<gpr>(value & 0xFFFF);
}

TEST(Trampolines, BindAValueAndFreeTheirEntry) {
    MipsContext ctx;
    dirura::GuestFn* first_entry = nullptr;
    {
        Trampoline a(&bound_target, (uint64_t{3} << 32) | 7);
        Trampoline b(&bound_target, 9);
        ASSERT_TRUE(a.good());
        ASSERT_TRUE(b.good());
        EXPECT_NE(a.entry(), b.entry());
        a.entry()(nullptr, &ctx);
        EXPECT_EQ(bound_seen, (uint64_t{3} << 32) | 7);
        EXPECT_EQ(ctx.v0(), 7);
        b.entry()(nullptr, &ctx);
        EXPECT_EQ(bound_seen, 9u);
        first_entry = a.entry();
    }
    Trampoline again(&bound_target, 11);
    EXPECT_EQ(again.entry(), first_entry);  // a released entry is handed out again
}

TEST(Trampolines, ThePoolRunningOutIsReportedNotOverwritten) {
    std::vector<std::unique_ptr<Trampoline>> all;
    for (size_t i = 0; i < trampoline_capacity(); ++i) {
        all.push_back(std::make_unique<Trampoline>(&bound_target, i));
        ASSERT_TRUE(all.back()->good());
    }
    Trampoline extra(&bound_target, 1);
    EXPECT_FALSE(extra.good());
    EXPECT_EQ(extra.entry(), nullptr);
    MipsContext ctx;
    all[5]->entry()(nullptr, &ctx);
    EXPECT_EQ(bound_seen, 5u);
}

}  // namespace
