// Section loading, eviction, overrides and the miss rules of get_function.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dirura/game.h"
#include "dirura/lookup.h"
#include "dirura/thread_context.h"
#include "qv/diag/diag.h"
#include "qv/runtime_services.h"
#include "testkit/files.h"
#include "testkit/guest.h"

namespace {

using testkit::GameTest;

// Host functions that leave a mark in v0 so a test can tell which ran.
template <int Mark>
void marker(uint8_t*, MipsContext* ctx) {
    ctx->r2 = Mark;
}

int mark_at(uint8_t* rdram, MipsContext* ctx, uint32_t vram) {
    ctx->r2 = 0;
    get_function(vram)(rdram, ctx);
    return static_cast<int>(ctx->r2);
}

// The port's services (its address wrappers among them), registered before
// anything runs, as main does.
const bool g_port_services = [] {
    qv::register_runtime_services();
    return true;
}();

class LookupTest : public GameTest {
protected:
    // Boot segment, two overlays sharing 0x80200000, and one elsewhere.
    SectionFunction boot_funcs[2] = {{marker<1>, 0x0, 8}, {marker<2>, 0x10, 8}};
    SectionFunction ovl_a_funcs[2] = {{marker<10>, 0x0, 8}, {marker<11>, 0x20, 8}};
    SectionFunction ovl_b_funcs[2] = {{marker<20>, 0x0, 8}, {marker<21>, 0x40, 8}};
    SectionFunction ovl_c_funcs[1] = {{marker<30>, 0x0, 8}};
    CodeSection sections[4] = {
        {0x1000, 0x80000400, 0x100, boot_funcs, 2, nullptr, 0, 0},
        {0x1000000, 0x80200000, 0x100, ovl_a_funcs, 2, nullptr, 0, 5},
        {0x1010000, 0x80200000, 0x100, ovl_b_funcs, 2, nullptr, 0, 6},
        {0x1020000, 0x80300000, 0x100, ovl_c_funcs, 1, nullptr, 0, 7},
    };
    const uint32_t overlay_table[3] = {1, 2, 3};

    void SetUp() override {
        GameTest::SetUp();
        register_overlays(sections, 4, 195, overlay_table, 3);
        init_overlays();
    }
};

TEST_F(LookupTest, BootSegmentLoadsFlatAndByRomRange) {
    load_all_overlays_flat();
    EXPECT_EQ(mark_at(rdram(), ctx(), 0x80000400), 1);
    EXPECT_EQ(mark_at(rdram(), ctx(), 0x80000410), 2);
    EXPECT_TRUE(dirura::loaded_sections().empty());  // flat loads are not recorded

    load_overlays_in_rom_range(0x1000, sext32(0x80000400), 0x100000);
    ASSERT_EQ(dirura::loaded_sections().size(), 1u);
    EXPECT_EQ(dirura::loaded_sections()[0].section, 0u);
    EXPECT_EQ(dirura::base_section_addresses()[0], 0x80000400u);
    EXPECT_EQ(dirura::base_section_addresses()[5], 0x80200000u);  // defaults for the others
}

TEST_F(LookupTest, FlatLoadSkipsOverlaysUnlessFlatAllIsSet) {
    // With QV_FLAT_ALL every section is mapped at its default address, later
    // sections replacing earlier ones (checked first, in a fresh process: the
    // switch is read once).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("QV_FLAT_ALL", "1", 1);
            init_overlays();
            load_all_overlays_flat();
            const bool ok =
                dirura::lookup_mapped(0x80000400) == &marker<1> && dirura::lookup_mapped(0x80200000) == &marker<20> &&
                dirura::lookup_mapped(0x80200020) == &marker<11> && dirura::lookup_mapped(0x80200040) == &marker<21> &&
                dirura::lookup_mapped(0x80300000) == &marker<30> && dirura::loaded_sections().empty();
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");

    load_all_overlays_flat();
    for (uint32_t vram : {0x80200000u, 0x80200020u, 0x80300000u}) {
        EXPECT_EQ(dirura::lookup_mapped(vram), nullptr) << std::hex << vram;
    }
}

TEST_F(LookupTest, FunctionIsFoundAfterLoadOverlay) {
    EXPECT_EQ(dirura::lookup_mapped(0x80300000), nullptr);
    load_overlay_by_index(2, sext32(0x80300000));
    EXPECT_EQ(mark_at(rdram(), ctx(), 0x80300000), 30);
    // A section loaded elsewhere lands at its load address.
    load_overlay_by_index(2, sext32(0x80310000));
    EXPECT_EQ(mark_at(rdram(), ctx(), 0x80310000), 30);
    EXPECT_EQ(dirura::base_section_addresses()[7], 0x80310000u);
}

TEST_F(LookupTest, SectionLoadedLastWinsAfterEviction) {
    load_overlay_by_index(0, sext32(0x80200000));  // A
    EXPECT_EQ(mark_at(rdram(), ctx(), 0x80200000), 10);
    EXPECT_EQ(mark_at(rdram(), ctx(), 0x80200020), 11);

    // The loader unloads what overlaps, then loads the new one.
    unload_overlay(0);
    load_overlay_by_index(1, sext32(0x80200000));  // B
    EXPECT_EQ(mark_at(rdram(), ctx(), 0x80200000), 20);
    EXPECT_EQ(mark_at(rdram(), ctx(), 0x80200040), 21);
    EXPECT_EQ(dirura::lookup_mapped(0x80200020), nullptr);  // A's function is gone

    // Swapped out and back in: the lookup reaches the section now loaded.
    unload_overlay(1);
    load_overlay_by_index(0, sext32(0x80200000));
    EXPECT_EQ(mark_at(rdram(), ctx(), 0x80200000), 10);
    ASSERT_EQ(dirura::loaded_sections().size(), 1u);
    EXPECT_EQ(dirura::loaded_sections()[0].section, 1u);
}

TEST_F(LookupTest, UnloadingTheFirstOfTwoOverlappingSectionsRemovesSharedEntries) {
    load_overlay_by_index(0, sext32(0x80200000));  // A
    load_overlay_by_index(1, sext32(0x80200000));  // B over A without unloading
    EXPECT_EQ(mark_at(rdram(), ctx(), 0x80200000), 20);
    unload_overlay(0);  // removes 0x80200000 and 0x80200020 whatever they hold
    EXPECT_EQ(dirura::lookup_mapped(0x80200000), nullptr);
    EXPECT_NE(dirura::lookup_mapped(0x80200040), nullptr);
    EXPECT_EQ(dirura::base_section_addresses()[5], 0x80200000u);
    unload_overlay(0);  // not loaded any more: nothing happens
}

TEST_F(LookupTest, OverrideReplacesAndLoadReplacesOverride) {
    load_overlay_by_index(2, sext32(0x80300000));
    register_function_override(0x80300000, marker<99>);
    EXPECT_EQ(mark_at(rdram(), ctx(), 0x80300000), 99);
    load_overlay_by_index(2, sext32(0x80300000));  // a load overwrites the hook
    EXPECT_EQ(mark_at(rdram(), ctx(), 0x80300000), 30);
    register_function_override(0x81000040, marker<98>);  // outside the flat range
    EXPECT_EQ(mark_at(rdram(), ctx(), 0x81000040), 98);
}

TEST_F(LookupTest, OutOfRangeMissRunsTheEmptyFunction) {
    // The miss reports go to the working folder.
    testkit::TempFolder folder;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    dirura::set_lookup_rdram(rdram());
    ctx()->r31 = sext32(0x80001234);
    ctx()->r16 = sext32(0x80100000);  // s0: its sixteen words go to the bad-lookup report
    for (uint32_t i = 0; i < 16; i++) put32(0x80100000 + 4 * i, 0xA0000000 + i);
    put32(0x80123450, 0x90000000);  // where the stray target is stored
    put32(0x80234560, 0x90000000);

    testing::internal::CaptureStderr();
    EXPECT_EQ(get_function(0x90000000), &empty_function);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string missing = testkit::read_text("qv_missing.log");
    const std::string bad = testkit::read_text("qv_badlookup.log");
    dirura::set_lookup_rdram(nullptr);
    std::filesystem::current_path(previous);

    EXPECT_NE(err.find("Failed to find function at 0x90000000\n  caller ra=80001234 sp="), std::string::npos) << err;
    EXPECT_NE(err.find("[LOOKUP] target fuera de rango 90000000 -> no-op (posible centinela)"), std::string::npos);
    EXPECT_EQ(missing.rfind("Failed to find function at 0x90000000\n  caller ra=80001234 sp=", 0), 0u) << missing;
    EXPECT_EQ(bad.rfind("=== bad lookup target=90000000 caller ra=80001234 sp=", 0), 0u) << bad;
    EXPECT_NE(bad.find(" s0/r16=80100000 "), std::string::npos) << bad;
    EXPECT_NE(bad.find("  s0+00 = A0000000\n"), std::string::npos) << bad;
    EXPECT_NE(bad.find("  s0+3C = A000000F\n"), std::string::npos) << bad;
    EXPECT_NE(
        bad.find("  valor 90000000 encontrado en guest 80123450\n  valor 90000000 encontrado en guest 80234560\n"),
        std::string::npos)
        << bad;
}

TEST_F(LookupTest, MissInsideGuestCodeEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(get_function(0x80400000), testing::ExitedWithCode(1), "Failed to find function at 0x80400000");
}

TEST_F(LookupTest, SoftLookupToleratesMissesInsideGuestCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("QV_SOFT_LOOKUP", "1", 1);
            dirura::GuestFn* f = get_function(0x80400000);
            std::_Exit(f == &empty_function ? 7 : 8);
        },
        testing::ExitedWithCode(7), "Failed to find function at 0x80400000");
}

TEST_F(LookupTest, MainLoopWorkFixRestoresS0) {
    register_function_override(0x8000290C, marker<5>);
    ctx()->r16 = sext32(0x80037748);
    mark_at(rdram(), ctx(), 0x8000290C);
    EXPECT_EQ(ctx()->r16, sext32(0x80037748));

    ctx()->r16 = sext32(0x80249B80);
    testing::internal::CaptureStderr();
    EXPECT_EQ(mark_at(rdram(), ctx(), 0x8000290C), 5);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ctx()->r16, sext32(0x80037748));
    EXPECT_NE(err.find("[S0FIX] r16 80249B80 -> 80037748 (work del bucle principal)"), std::string::npos);
}

TEST_F(LookupTest, WrappedAddressRunsTheFunctionNowMapped) {
    // 0x800058DC (process_goto) is always wrapped: the wrapper calls whatever
    // the map holds at the moment of the call.
    register_function_override(0x800058DC, marker<41>);
    dirura::GuestFn* w = get_function(0x800058DC);
    EXPECT_NE(w, &marker<41>);
    w(rdram(), ctx());
    EXPECT_EQ(ctx()->r2, 41);
    register_function_override(0x800058DC, marker<42>);
    w(rdram(), ctx());
    EXPECT_EQ(ctx()->r2, 42);
}

TEST_F(LookupTest, CallRingRecordsTargetsOfARegisteredThread) {
    register_function_override(0x80300000, marker<1>);
    MipsContext thread_ctx;
    const int slot = dirura::claim_thread_context_slot(&thread_ctx, 7, nullptr);
    ASSERT_GE(slot, 0);
    for (int i = 0; i < 20; i++) get_function(0x80300000);
    uint32_t ring[16];
    EXPECT_EQ(copy_call_ring(&thread_ctx, ring), 16);
    EXPECT_EQ(ring[15], 0x80300000u);
    dirura::release_thread_context_slot(slot, &thread_ctx);
    EXPECT_EQ(dirura::host_thread_state().call_ring, nullptr);
}

// What a game thread's entry saw of its context and of the thread-context table.
struct ThreadEntrySeen {
    int runs = 0;
    int64_t sp = 0, a0 = 0, hook_s1 = 0;
    bool current = false, listed = false;
    uint32_t listed_id = 0;
    const uint8_t* listed_record = nullptr;
};
ThreadEntrySeen g_thread_seen;

void thread_start_hook(uint8_t*, MipsContext* ctx) { ctx->r17 = 0x55; }

void thread_entry(uint8_t*, MipsContext* ctx) {
    auto& seen = g_thread_seen;
    seen.runs++;
    seen.sp = ctx->r29;
    seen.a0 = ctx->r4;
    seen.hook_s1 = ctx->r17;
    seen.current = dirura::current_context() == ctx;
    ThreadContextInfo info[32];
    const int n = list_thread_contexts(info, 32);
    for (int i = 0; i < n; i++) {
        if (info[i].context != ctx) continue;
        seen.listed = true;
        seen.listed_id = info[i].thread_id;
        seen.listed_record = info[i].thread_record;
    }
}

TEST_F(LookupTest, GameThreadEntryRunsInARegisteredContextAndReleasesIt) {
    dirura::reset_game_registry_for_tests();
    GameRegistration game;
    game.display_name = "test";
    game.game_id = "qv.thread";
    game.thread_create_callback = thread_start_hook;
    register_game(game);
    register_function_override(0x80300000, thread_entry);
    put32(0x80250000 + 0x14, 7);  // the running guest thread's record and its id
    dirura::set_current_thread_record_provider([] { return 0x80250000u; });
    g_thread_seen = {};

    // No game selected (or a quit cleared it): nothing runs.
    run_game_thread_entry(rdram(), sext32(0x80300000), sext32(0x80400000), sext32(0x80123456));
    EXPECT_EQ(g_thread_seen.runs, 0);

    dirura::start_game("qv.thread");
    run_game_thread_entry(rdram(), sext32(0x80300000), sext32(0x80400000), sext32(0x80123456));
    dirura::set_current_thread_record_provider(nullptr);
    dirura::reset_game_registry_for_tests();

    EXPECT_EQ(g_thread_seen.runs, 1);
    EXPECT_EQ(g_thread_seen.sp, sext32(0x80400000));
    EXPECT_EQ(g_thread_seen.a0, sext32(0x80123456));
    EXPECT_EQ(g_thread_seen.hook_s1, 0x55);
    EXPECT_TRUE(g_thread_seen.current);
    EXPECT_TRUE(g_thread_seen.listed);
    EXPECT_EQ(g_thread_seen.listed_id, 7u);
    EXPECT_EQ(g_thread_seen.listed_record, rdram() + 0x250000);
    // Afterwards the slot is free and the thread has no context any more.
    ThreadContextInfo info[32];
    EXPECT_EQ(list_thread_contexts(info, 32), 0);
    EXPECT_EQ(dirura::current_context(), nullptr);
    EXPECT_EQ(dirura::host_thread_state().call_ring, nullptr);
}

TEST(ThreadContextTable, ThirtyThirdThreadRunsWithoutASlot) {
    std::vector<MipsContext> contexts(33);
    std::vector<int> slots;
    for (auto& c : contexts) slots.push_back(dirura::claim_thread_context_slot(&c, 1, nullptr));
    EXPECT_EQ(slots[31], 31);
    EXPECT_EQ(slots[32], -1);
    ThreadContextInfo info[40];
    EXPECT_EQ(list_thread_contexts(info, 40), 32);
    for (size_t i = 0; i < contexts.size(); i++) dirura::release_thread_context_slot(slots[i], &contexts[i]);
    EXPECT_EQ(list_thread_contexts(info, 40), 0);
}

}  // namespace
