// Mod events: callbacks run in the user's mod order, each from the trigger's
// registers; an index outside the table ends the process.
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "dirura/mods.h"
#include "dirura/mods/events.h"
#include "dirura/mods/loading.h"

namespace {

using namespace dirura::mods;

std::vector<std::pair<int, int64_t>> g_calls;  // (callback, a0 it saw)

template <int N>
void callback(uint8_t*, MipsContext* ctx) {
    g_calls.emplace_back(N, ctx->r4);
    // Clobber what a callback might try to pass on.
    ctx->r2 = N;
    ctx->r4 = -N;
    ctx->f0.d = N;
    ctx->hi = N;
    ctx->status = N;
}

class EventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        clear_event_callbacks();
        for (const char* id : {"a", "b", "c"}) {
            ModManifestRecord m;
            m.mod_id = id;
            m.display_name = id;
            context.add_opened_mod(std::move(m), {}, {}, {}, {});
        }
        // The user's order: c, a, b.
        context.opened_mods_order = {2, 0, 1};
        context.update_mod_order_positions();
    }
    void TearDown() override { clear_event_callbacks(); }

    ModContext context;
};

TEST_F(EventsTest, CallbacksRunInModOrderFromTheTriggersRegisters) {
    resize_event_callbacks(3);
    register_event_callback(1, 0, {callback<1>});  // mod a
    register_event_callback(1, 1, {callback<2>});  // mod b
    register_event_callback(1, 2, {callback<3>});  // mod c
    register_event_callback(2, 1, {callback<4>});
    sort_event_callbacks(context);

    MipsContext ctx;
    ctx.r4 = 77;
    ctx.r2 = 5;
    ctx.f0.d = 0.5;
    const MipsContext before = ctx;
    dirura_trigger_event(nullptr, &ctx, 1);

    const std::vector<std::pair<int, int64_t>> expected = {{3, 77}, {1, 77}, {2, 77}};
    EXPECT_EQ(g_calls, expected);
    EXPECT_EQ(std::memcmp(&ctx, &before, sizeof ctx), 0);

    // An event without callbacks does nothing.
    g_calls.clear();
    dirura_trigger_event(nullptr, &ctx, 0);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(EventsTest, ResizeKeepsEarlierListsAndClearEmptiesTheTable) {
    resize_event_callbacks(2);
    register_event_callback(0, 0, {callback<1>});
    // Through the load steps, as a game start calls them.
    install_event_load_steps();
    mod_load_steps().resize_event_callbacks(context, 4);
    EXPECT_EQ(event_callback_table_size(), 4u);
    EXPECT_EQ(event_callbacks_of(0).size(), 1u);
    resize_event_callbacks(1);
    EXPECT_EQ(event_callbacks_of(0).size(), 1u);
    mod_load_steps().clear_event_callbacks(context);
    EXPECT_EQ(event_callback_table_size(), 0u);
}

TEST_F(EventsTest, ACallbackWithoutAFunctionRaisesBadVariantAccess) {
    resize_event_callbacks(1);
    register_event_callback(0, 0, {});
    MipsContext ctx;
    EXPECT_THROW(dirura_trigger_event(nullptr, &ctx, 0), std::bad_variant_access);
}

using EventsDeathTest = EventsTest;

TEST_F(EventsDeathTest, AnIndexOutsideTheTableEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto trigger = [](uint32_t index) {
        MipsContext ctx;
        dirura_trigger_event(nullptr, &ctx, index);
    };
    // No events at all.
    EXPECT_EXIT(trigger(0), ::testing::ExitedWithCode(1), "event index out of bounds");
    resize_event_callbacks(3);
    EXPECT_EXIT(trigger(3), ::testing::ExitedWithCode(1), "event index out of bounds");
}

}  // namespace
