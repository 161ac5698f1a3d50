// Hook slots: callback order, the context each callback starts from, the
// return getters and a slot number out of range.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "dirura/mods.h"
#include "dirura/mods/hooks.h"

namespace {

using namespace dirura::mods;

std::vector<std::string> g_log;
std::vector<MipsContext> g_seen;  // the context each recording callback started from

void hook_a(uint8_t*, MipsContext*) { g_log.push_back("a"); }
void hook_b(uint8_t*, MipsContext*) { g_log.push_back("b"); }

// Records its starting context, then scribbles over registers and memory.
void scribbler(uint8_t* rdram, MipsContext* ctx) {
    g_seen.push_back(*ctx);
    ctx->r2 = 999;
    ctx->r4 = 1234;
    ctx->f0.d = 2.5;
    rdram[16] = 0x5A;
}

class HookSlotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        g_seen.clear();
        clear_hook_slots();
    }
    void TearDown() override { clear_hook_slots(); }
    uint8_t rdram[64] = {};
    MipsContext ctx{};
};

TEST_F(HookSlotsTest, EntryCallbacksRunInModOrderAndReturnCallbacksInReverse) {
    ModContext context;
    context.mod_order_positions = {1, 0, SIZE_MAX};  // mod 1 comes first; mod 2 is outside the order
    EXPECT_EQ(get_hook_slot_count(), 0u);
    setup_hook_slots(2);
    set_hook_slot_at_return(1, true);
    for (size_t slot : {0u, 1u}) {
        add_hook_callback(slot, 2, hook_a);  // outside the order: last at entry, first at return
        add_hook_callback(slot, 0, hook_a);
        add_hook_callback(slot, 1, hook_b);
    }
    sort_hook_callbacks(context);
    auto order = [](size_t slot) {
        std::vector<uint64_t> mods;
        for (const HookCallback& c : get_hook_slot(slot).callbacks) mods.push_back(c.mod_index);
        return mods;
    };
    EXPECT_EQ(order(0), (std::vector<uint64_t>{1, 0, 2}));
    EXPECT_EQ(order(1), (std::vector<uint64_t>{2, 0, 1}));

    run_hook(rdram, &ctx, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"b", "a", "a"}));
    EXPECT_EQ(hook_return_depth(), 0u);
}

TEST_F(HookSlotsTest, EachCallbackStartsFromTheHookedPointAndOnlyMemoryChangesStay) {
    setup_hook_slots(1);
    add_hook_callback(0, 0, scribbler);
    add_hook_callback(0, 1, scribbler);
    ctx.r2 = 7;
    ctx.r4 = 0x80001000;
    ctx.f0.d = 1.0;
    run_hook(rdram, &ctx, 0);

    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].r2, 7);  // the second callback did not see the first one's registers
    EXPECT_EQ(g_seen[1].r4, 0x80001000);
    EXPECT_EQ(ctx.r2, 7);  // nor does the hooked function's caller
    EXPECT_EQ(ctx.r4, 0x80001000);
    EXPECT_EQ(ctx.f0.d, 1.0);
    EXPECT_EQ(rdram[16], 0x5A);
}

// Runs a return getter inside a return hook; the getter writes into a fresh
// context that starts from a marker, so untouched registers show.
struct GetterCase {
    const char* name;
    gpr v0, v1;
    gpr want_v0, want_v1;
};
const GetterCase* g_case = nullptr;
MipsContext g_getter_out{};

void call_getter(uint8_t* rdram, MipsContext*) {
    g_getter_out = MipsContext{};
    g_getter_out.r2 = g_getter_out.r3 = 0x1111;
    find_export(g_case->name)(rdram, &g_getter_out);
}

TEST_F(HookSlotsTest, ReturnGettersReadTheHookedCallsResults) {
    register_hook_return_exports();
    setup_hook_slots(1);
    set_hook_slot_at_return(0, true);
    add_hook_callback(0, 0, call_getter);
    const gpr u32 = static_cast<int32_t>(0xFFFF8001u);
    const GetterCase cases[] = {
        {"dirurahook_get_return_u16", u32, 0, 0x8001, 0x1111},
        {"dirurahook_get_return_s16", u32, 0, static_cast<gpr>(0xFFFFFFFFFFFF8001ull), 0x1111},
        {"dirurahook_get_return_u8", 0x1FF, 0, 0xFF, 0x1111},
        {"dirurahook_get_return_s8", 0x180, 0, -128, 0x1111},
        {"dirurahook_get_return_u32", 0x12345678, 0, 0x12345678, 0x1111},
        {"dirurahook_get_return_s32", 0x180000000ll, 0, static_cast<int32_t>(0x80000000u), 0x1111},
        {"dirurahook_get_return_ptr", 0x80001234ll, 0, static_cast<int32_t>(0x80001234u), 0x1111},
        {"dirurahook_get_return_u64", 0x7FFFFFFF, static_cast<gpr>(0x1FFFFFFFFull), 0x7FFFFFFF, -1},
        {"dirurahook_get_return_s64", 1, 2, 1, 2},
    };
    for (const GetterCase& c : cases) {
        g_case = &c;
        ctx.r2 = c.v0;
        ctx.r3 = c.v1;
        run_hook(rdram, &ctx, 0);
        EXPECT_EQ(g_getter_out.r2, c.want_v0) << c.name;
        EXPECT_EQ(g_getter_out.r3, c.want_v1) << c.name;
    }

    const GetterCase f{"dirurahook_get_return_float", 0, 0, 0x1111, 0x1111};
    g_case = &f;
    ctx.f0.u64 = 0xAAAAAAAA3FC00000ull;  // 1.5f in the low word
    ctx.f1.u64 = 0xBBBBBBBB00000001ull;
    run_hook(rdram, &ctx, 0);
    EXPECT_EQ(g_getter_out.f0.fl, 1.5f);
    EXPECT_EQ(g_getter_out.f0.u32h, 0u);
    EXPECT_EQ(g_getter_out.f1.u32l, 0u);
    const GetterCase d{"dirurahook_get_return_double", 0, 0, 0x1111, 0x1111};
    g_case = &d;
    run_hook(rdram, &ctx, 0);
    EXPECT_EQ(g_getter_out.f0.u32l, 0x3FC00000u);
    EXPECT_EQ(g_getter_out.f1.u32l, 1u);

    // Outside any hook there is nothing to read: the caller's registers stay.
    MipsContext outside{};
    outside.r2 = 42;
    find_export("dirurahook_get_return_u32")(rdram, &outside);
    EXPECT_EQ(outside.r2, 42);
}

// A callback that calls another hooked function: the getter reads the
// innermost call while it runs, and the outer one afterwards.
std::vector<gpr> g_nested_reads;
void read_u32(uint8_t* rdram, MipsContext*) {
    MipsContext out{};
    find_export("dirurahook_get_return_u32")(rdram, &out);
    g_nested_reads.push_back(out.r2);
}
void call_inner_hooked(uint8_t* rdram, MipsContext* ctx) {
    ctx->r2 = 200;
    run_hook(rdram, ctx, 1);
    read_u32(rdram, ctx);
}

TEST_F(HookSlotsTest, NestedHooksReadTheInnermostCall) {
    register_hook_return_exports();
    setup_hook_slots(2);
    add_hook_callback(0, 0, call_inner_hooked);
    add_hook_callback(1, 0, read_u32);
    ctx.r2 = 100;
    run_hook(rdram, &ctx, 0);
    EXPECT_EQ(g_nested_reads, (std::vector<gpr>{200, 100}));
    EXPECT_EQ(hook_return_depth(), 0u);
}

TEST_F(HookSlotsTest, ACallbackWithoutAFunctionThrowsAndLeavesNoSavedContext) {
    setup_hook_slots(1);
    add_hook_callback(0, 0, nullptr);
    EXPECT_THROW(run_hook(rdram, &ctx, 0), std::bad_variant_access);
    EXPECT_EQ(hook_return_depth(), 0u);
}

TEST_F(HookSlotsTest, ASlotNumberOutOfRangeEndsTheProcess) {
    setup_hook_slots(2);
    EXPECT_EXIT(run_hook(rdram, &ctx, 2), ::testing::ExitedWithCode(1),
                "Encountered an error with loaded mods: hook slot out of bounds");
}

}  // namespace
