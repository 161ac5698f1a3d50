// The registration at game start: which rows of the hook set reach the
// function map under which switches, the loader, process_goto and font
// hooks, the start steps other areas hand over, and the helpers hook bodies
// use to run the game's own code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../code_loads_fixture.h"
#include "dirura/lookup.h"
#include "qv/hook_set.h"
#include "qv/startup.h"
#include "sym/boot.h"
#include "testkit/guest.h"

namespace {

void area_hook(uint8_t*, MipsContext*) {}
void goto_hook(uint8_t*, MipsContext*) {}
void trace_map_char(uint8_t*, MipsContext*) {}
void trace_load_glyph(uint8_t*, MipsContext*) {}
void accent_map_char(uint8_t*, MipsContext*) {}

int g_accent_installs = 0, g_preselects = 0;
void install_accents() {
    g_accent_installs++;
    register_function_override(sym::font_map_char, accent_map_char);
}
void preselect() { g_preselects++; }

const char* const kSwitches[] = {"QV_FX_PASS2", "QV_SAVEEDIT_DUMP", "QV_SCENE_TRACE", "QV_FONT_TRACE", "QV_ACCENTS"};

class HookRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kSwitches) {
            if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
            unsetenv(name);
        }
        reset();
    }
    void TearDown() override {
        for (const char* name : kSwitches) unsetenv(name);
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
        qv::reset_port_hooks_for_tests();
        dirura::reset_lookup_for_tests();
    }
    // Every row, process_goto and the start steps handed over by "areas".
    static void reset() {
        dirura::reset_lookup_for_tests();
        qv::reset_port_hooks_for_tests();
        for (const auto& row : qv::hook_set_rows()) ASSERT_TRUE(qv::set_port_hook(row.address, area_hook));
        ASSERT_TRUE(qv::set_port_hook(sym::process_goto, goto_hook));
        qv::set_font_trace_hooks(trace_map_char, trace_load_glyph);
        qv::set_accent_hook_installer(install_accents);
        qv::set_logo_preselect(preselect);
        g_accent_installs = g_preselects = 0;
    }
    static size_t rows_mapped() {
        size_t n = 0;
        for (const auto& row : qv::hook_set_rows()) n += dirura::lookup_mapped(row.address) == &area_hook;
        return n;
    }

    std::vector<std::pair<std::string, std::string>> saved_;
};

// Each case sets its switches and runs the whole registration once.
TEST_F(HookRegistrationTest, SwitchesDecideWhichHooksAreRegistered) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> env;
        size_t rows;
        bool font_trace;
        int accents;
    };
    const Case cases[] = {
        {"no switches", {}, 36, false, 1},
        {"extra draw hooks off", {{"QV_FX_PASS2", "0"}}, 36, false, 1},
        {"extra draw hooks on", {{"QV_FX_PASS2", "yes"}}, 45, false, 1},
        {"empty is not set", {{"QV_FX_PASS2", ""}, {"QV_SCENE_TRACE", ""}}, 36, false, 1},
        {"every row", {{"QV_FX_PASS2", "1"}, {"QV_SAVEEDIT_DUMP", "1"}, {"QV_SCENE_TRACE", "on"}}, 48, false, 1},
        {"font trace", {{"QV_FONT_TRACE", "1"}}, 36, true, 0},
        {"font trace beats accents", {{"QV_FONT_TRACE", "1"}, {"QV_ACCENTS", "1"}}, 36, true, 0},
        {"accents empty", {{"QV_ACCENTS", ""}}, 36, false, 0},
        {"accents 0", {{"QV_ACCENTS", "0"}}, 36, false, 0},
        {"accents on", {{"QV_ACCENTS", "si"}}, 36, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        for (const char* name : kSwitches) unsetenv(name);
        for (const auto& [name, value] : c.env) setenv(name, value, 1);
        testing::internal::CaptureStderr();
        qv::register_game_hooks();
        const std::string err = testing::internal::GetCapturedStderr();

        EXPECT_EQ(rows_mapped(), c.rows);
        EXPECT_EQ(dirura::lookup_mapped(sym::file_load), &qv::hook_file_load);
        EXPECT_EQ(dirura::lookup_mapped(sym::file_load_staged), &qv::hook_file_load_second);
        EXPECT_EQ(dirura::lookup_mapped(sym::process_goto), &goto_hook);
        EXPECT_EQ(g_accent_installs, c.accents);
        dirura::GuestFn* map_char = dirura::lookup_mapped(sym::font_map_char);
        if (c.font_trace) {
            EXPECT_EQ(map_char, &trace_map_char);
            EXPECT_EQ(dirura::lookup_mapped(sym::font_load_glyph), &trace_load_glyph);
            EXPECT_NE(err.find("[qv] QV_FONT_TRACE: función de mapeo y loader de glifo instrumentados\n"),
                      std::string::npos);
        } else {
            EXPECT_EQ(map_char, c.accents != 0 ? &accent_map_char : nullptr);
            EXPECT_EQ(dirura::lookup_mapped(sym::font_load_glyph), nullptr);
        }
        EXPECT_EQ(g_preselects, 1);
        const std::string last = "[qv] 91 code files; loaders envueltos en 0x8000469C y 0x80004838\n";
        ASSERT_GE(err.size(), last.size());
        EXPECT_EQ(err.substr(err.size() - last.size()), last);
    }
}

// Rows that no area handed a hook keep the game's own function; the port's
// defaults fill only rows that have none.
TEST_F(HookRegistrationTest, OnlyRowsWithAHookAreRegisteredAndDefaultsNeverReplaceOne) {
    qv::reset_port_hooks_for_tests();
    const uint32_t mine = qv::hook_set_rows()[0].address;
    ASSERT_TRUE(qv::set_port_hook(mine, area_hook));
    EXPECT_FALSE(qv::set_port_hook(sym::file_load, area_hook));  // not a row of the hook set
    EXPECT_FALSE(qv::set_default_port_hook(0x80000000u, area_hook));
    qv::install_default_port_hooks();
    EXPECT_EQ(qv::port_hook(mine), &area_hook);
    EXPECT_NE(qv::port_hook(sym::draw_object_tree), nullptr);
    ASSERT_TRUE(qv::set_default_port_hook(mine, goto_hook));
    EXPECT_EQ(qv::port_hook(mine), &area_hook);

    qv::register_hook_set();
    size_t mapped = 0;
    for (const auto& row : qv::hook_set_rows()) {
        dirura::GuestFn* hook = qv::port_hook(row.address);
        dirura::GuestFn* in_map = dirura::lookup_mapped(row.address);
        if (row.condition != nullptr) continue;
        EXPECT_EQ(in_map, hook) << std::hex << row.address;
        mapped += in_map != nullptr;
    }
    // Row 1 and rows 10 to 20 (interpolation): the save screen and field damage
    // come from their own areas.
    EXPECT_EQ(mapped, 12u);
    EXPECT_EQ(dirura::lookup_mapped(qv::hook_set_rows()[1].address), nullptr);
}

TEST_F(HookRegistrationTest, OsOverridePairsWithoutAnAddressAreSkipped) {
    const hostos::OsOverride pairs[] = {{0x80030000u, area_hook}, {0, goto_hook}, {0x80030100u, trace_map_char}};
    qv::register_os_override_pairs(pairs, 3);
    EXPECT_EQ(dirura::lookup_mapped(0x80030000u), &area_hook);
    EXPECT_EQ(dirura::lookup_mapped(0x80030100u), &trace_map_char);
    EXPECT_EQ(dirura::lookup_mapped(0), nullptr);
}

// A body run on a copy answers its v0 and leaves the caller's registers.
void sum_body(uint8_t*, MipsContext* ctx) {
    ctx->r2 = ctx->r4 + ctx->r5;
    ctx->r4 = 0;
}
constexpr game::FunctionDecl kBoot[] = {{sym::font_map_char, 0x10, &sum_body, "sum"}};

TEST_F(HookRegistrationTest, TheGamesBodyRunsOnACopyOrWithTheCallersContext) {
    game::SectionTable table;
    code_loads_test::install_sections(table, {{&game::sections::boot, kBoot}});
    testkit::GuestMemory mem;
    MipsContext ctx{};
    ctx.r4 = 5;
    ctx.r5 = 7;
    ctx.r2 = 99;
    EXPECT_EQ(qv::call_game_body_on_copy(sym::font_map_char, mem.rdram(), &ctx, {40, 2}), 42u);
    EXPECT_EQ(ctx.r4, 5);
    EXPECT_EQ(ctx.r2, 99);
    EXPECT_TRUE(qv::call_game_body(sym::font_map_char, mem.rdram(), &ctx));
    EXPECT_EQ(ctx.r2, 12);
    EXPECT_EQ(ctx.r4, 0);
    // No loaded section holds the address: nothing runs.
    EXPECT_FALSE(qv::call_game_body(sym::file_load, mem.rdram(), &ctx));
    EXPECT_EQ(qv::call_game_body_on_copy(sym::file_load, mem.rdram(), &ctx, {1}), 0u);
}

}  // namespace
