// The trace hooks and trace steps against stand-ins of the game routines they
// fall through to: which lines are written under which switch, in which log,
// how often, and that the game's body still runs in its place in the order.
#include <cstdio>
#include <string>
#include <vector>

#include "../code_loads_fixture.h"
#include "dirura/lookup.h"
#include "qv/hook_set.h"
#include "qv/menu.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/title.h"
#include "watch_fixture.h"

namespace {

// What the stand-ins saw.
std::vector<std::string> g_calls;
uint8_t g_boot_flag_seen = 0;

void map_char_body(uint8_t*, MipsContext* ctx) {
    ctx->r2 = sext32((static_cast<uint32_t>(ctx->r5) & 0xFF) + 2);  // glyph value from the code's low byte
}
void load_glyph_body(uint8_t* rdram, MipsContext* ctx) {
    // The glyph's bytes, numbered after the glyph value.
    for (uint32_t i = 0; i < 32; i++)
        dirura::mem_w8(rdram, sym::glyph_buffer + 0x20 + i, static_cast<uint8_t>(ctx->r5 + i));
}
void idle_state_body(uint8_t* rdram, MipsContext*) {
    g_boot_flag_seen = dirura::mem_u8(rdram, sym::title::D_801CC8CC);
    g_calls.push_back("idle");
}
void entry_area_body(uint8_t*, MipsContext* ctx) { ctx->r2 = 3; }
void slot_load_body(uint8_t*, MipsContext*) { qv::trace_log_printf("BODY slot load\n"); }
void scene_load_body(uint8_t*, MipsContext*) { qv::trace_log_printf("BODY scene load\n"); }
void transition_body(uint8_t*, MipsContext*) { qv::trace_log_printf("BODY transition\n"); }

// clang-format off
constexpr game::FunctionDecl kBoot[] = {
    {sym::font_load_glyph, 0x10, &load_glyph_body, "load_glyph"},
    {sym::font_map_char, 0x10, &map_char_body, "map_char"},
};
constexpr game::FunctionDecl kMain[] = {
    {sym::func_80125968_101E138, 0x10, &scene_load_body, "scene_load"},
    {sym::func_8012FE50_1028620, 0x10, &transition_body, "transition"},
    {sym::file_select_entry_area, 0x10, &entry_area_body, "entry_area"},
    {sym::slot_load_from_buffer, 0x10, &slot_load_body, "slot_load"},
};
constexpr game::FunctionDecl kTitle[] = {
    {sym::title::title_idle_state, 0x10, &idle_state_body, "idle_state"},
};
// clang-format on

class TracesTest : public watch_test::WatchTest {
protected:
    void SetUp() override {
        WatchTest::SetUp();
        dirura::reset_lookup_for_tests();
        code_loads_test::install_sections(
            table_,
            {{&game::sections::boot, kBoot}, {&game::sections::file_8, kMain}, {&game::sections::file_24, kTitle}});
        load_overlay(game::sections::file_8.number, sext32(game::sections::file_8.ram));
        load_overlay(game::sections::file_24.number, sext32(game::sections::file_24.ram));
        g_calls.clear();
    }
    void TearDown() override {
        dirura::reset_lookup_for_tests();
        WatchTest::TearDown();
    }

    // Sets a switch and makes the watch read its switches again.
    void set(const char* name, const char* value) {
        setenv(name, value, 1);
        qv::reset_watch_for_tests();
    }
    void call(dirura::GuestFn* hook, uint32_t a0 = 0, uint32_t a1 = 0, uint32_t a2 = 0, uint32_t a3 = 0) {
        ctx_.r4 = sext32(a0);
        ctx_.r5 = sext32(a1);
        ctx_.r6 = sext32(a2);
        ctx_.r7 = sext32(a3);
        hook(rdram(), &ctx_);
    }

    game::SectionTable table_;
    MipsContext ctx_{};
};

TEST_F(TracesTest, FontTracesLogEachModeAndCodePairOnceAndStopAddingPairsAfter1024) {
    put8(sym::font_record_size_table + 1, 0x20);
    put16(sym::font_file_id_table + 2, 7);
    struct Case {
        dirura::GuestFn* hook;
        std::string prefix;
        std::string first;
    };
    const Case cases[] = {
        {qv::hook_font_map_char_trace, "[font] d394", "[font] d394 color=1 code=A1A1 -> 163 (slot 81)"},
        {qv::hook_font_load_glyph_trace, "[font] bfe4", "[font] bfe4 color=1 code=A1A1 slot=20688 stride=32 fileidx=7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        call(c.hook, 0x101, 0xFFFFA1A1);  // only the low 8 and 16 bits count
        call(c.hook, 1, 0xA1A1);
        call(c.hook, 2, 0xA1A1);
        const std::vector<std::string> lines = main_log(c.prefix);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines.front(), c.first);
        for (uint32_t code = 0; code < 1100; code++) call(c.hook, 3, code);
        EXPECT_EQ(main_log(c.prefix).size(), 1024u);
    }
    EXPECT_EQ(static_cast<uint32_t>(ctx_.r2), (1099u & 0xFF) + 2);  // the map body's answer still comes back
}

TEST_F(TracesTest, GlyphLoadsSpendTheBudgetDumpChosenGlyphsAndListLowCodes) {
    put8(sym::font_record_size_table + 1, 0x20);
    set("QV_FONT_TRACE", "1");
    setenv("QV_FONT_DUMP_GLYPH", "1", 1);
    setenv("QV_FONT_DUMP_ONLY", "0x10", 1);
    setenv("QV_FONT_LOWER", "1", 1);
    qv::reset_watch_for_tests();

    call(qv::hook_file_select_entry_area);  // entering the file-select area grants 400 lines
    EXPECT_EQ(qv::glyph_trace_budget(), 400);
    for (int i = 0; i < 401; i++) call(qv::hook_font_load_glyph_trace, 1, 0x40);
    EXPECT_EQ(main_log("[fontall]").size(), 400u);
    EXPECT_EQ(qv::glyph_trace_budget(), 0);

    for (uint32_t code : {0x10u, 0x10u, 0x11u}) call(qv::hook_font_load_glyph_trace, 1, code);
    call(qv::hook_font_load_glyph_trace, 2, 0x10);  // another mode: no dump
    std::string block;
    char cell[8];
    for (uint32_t i = 0; i < 32; i++) {
        std::snprintf(cell, sizeof(cell), "%02X ", 0x10 + i);
        block += cell;
    }
    EXPECT_EQ(main_log("[fontdump]"),
              std::vector<std::string>{"[fontdump] color=1 code=0010 slot=8 stride=32 block=" + block});
    EXPECT_EQ(main_log("[fontlower]"),
              (std::vector<std::string>{"[fontlower] color=1 code=0010 t=0", "[fontlower] color=1 code=0010 t=0",
                                        "[fontlower] color=1 code=0011 t=0", "[fontlower] color=2 code=0010 t=0"}));
}

TEST_F(TracesTest, TitleBootStateLogsChangesOfTheFaderByteAndMayForceTheIntro) {
    setenv("QV_MENU_TRACE", "0", 1);  // present is enough here
    qv::reset_watch_for_tests();
    for (uint8_t flag : {1, 1, 3}) {
        put8(sym::title::D_801CC8CC, flag);
        call(qv::hook_title_boot_state);
    }
    EXPECT_EQ(main_log("[intro]"), (std::vector<std::string>{"[intro] bootstate flag=1", "[intro] bootstate flag=3"}));
    EXPECT_EQ(g_calls.size(), 3u);

    set("QV_FORCE_INTRO", "");
    put8(sym::title::D_801CC8CC, 0);
    call(qv::hook_title_boot_state);
    EXPECT_EQ(g_boot_flag_seen, 2);  // the game's body sees the forced value
}

TEST_F(TracesTest, FileSelectAreaIsRememberedAndTracedWithItsDirectoryEntry) {
    put8(sym::list_cursor_a, 2);
    put8(sym::list_row_a, 1);
    put8(sym::screen_phase, 4);
    put8(sym::game_state + 0x352, 9);
    for (uint32_t i = 0; i < 8; i++) put8(sym::file_select_directory + 16 + i, static_cast<uint8_t>(0xA0 + i));
    call(qv::hook_file_select_entry_area);
    EXPECT_EQ(qv::traced_area_index(), 3u);
    EXPECT_TRUE(main_log("[load-trace]").empty());

    set("QV_LOAD_TRACE", "1");
    call(qv::hook_file_select_entry_area);
    EXPECT_EQ(static_cast<uint32_t>(ctx_.r2), 3u);
    EXPECT_EQ(main_log("[load-trace]"),
              std::vector<std::string>{
                  "[load-trace] AREA func_8013EA54 ret=3 (st=4 cur=2 top=1 pak=9 ent[02]=A0 A1 A2 A3 A4 A5 A6 A7 )"});
}

TEST_F(TracesTest, SceneAndSlotLoadTracesGoToTheTraceLogAroundTheGamesBody) {
    put16(sym::game_state + 2, 11);
    put16(sym::game_state + 4, 42);
    put16(sym::game_state + 6, 13);
    call(qv::hook_scene_load_trace, 57, 1);
    call(qv::hook_scene_transition_trace, 2, 31, 4, 5);
    call(qv::hook_slot_load_dump, 0x80300000);
    const std::vector<std::string> lines = trace_log("");
    std::vector<std::string> heads;
    for (const std::string& line : lines) {
        const size_t at = line.find("] ");
        heads.push_back(line.substr(at + 2));
    }
    ASSERT_GE(heads.size(), 6u);
    EXPECT_EQ(heads[0], "[scene] carga func_80125968 idx=57 (N=5 P=7) flags(a1)=1");
    EXPECT_EQ(heads[1], "BODY scene load");
    EXPECT_EQ(heads[2],
              "[scene] transicion func_8012FE50 tipo=2 valor=31 (N=3 P=1) | glob 0x801BBBF0 [+2]=11 [+4]=42 [+6]=13 "
              "| buf? a2=4 a3=5");
    EXPECT_EQ(heads[3], "BODY transition");
    EXPECT_EQ(heads[4], "[save-dump][load] === buffer 0xD00 en 80300000 ===");
    size_t body = 0;
    while (body < heads.size() && heads[body] != "BODY slot load") body++;
    ASSERT_LT(body + 1, heads.size());
    EXPECT_EQ(heads[body + 1].rfind("[save-dump][load] ===", 0), 0u);  // the live state after the body
}

TEST_F(TracesTest, SaveTimeTraceListsTheFirstHalfwordsOfGameState) {
    qv::save_time_trace(rdram(), "save");
    EXPECT_TRUE(main_log("[time-trace]").empty());

    set("QV_SAVE_TIME_TRACE", "1");
    put16(sym::game_state + 0, 5);
    put16(sym::game_state + 0x3E, 65535);
    put16(sym::player_attributes + 0x48, 1234);
    qv::save_time_trace(rdram(), "run");
    std::string pairs;
    char pair[24];
    for (uint32_t offset = 0; offset < 64; offset += 2) {
        std::snprintf(pair, sizeof(pair), " %02X:%u", offset, offset == 0 ? 5u : offset == 0x3E ? 65535u : 0u);
        pairs += pair;
    }
    EXPECT_EQ(main_log("[time-trace]"),
              std::vector<std::string>{"[time-trace][run] vi=0 |" + pairs + " | DC88=1234 DC40+48=1234"});
}

bool g_fs_active = false;

TEST_F(TracesTest, LoadTraceStateWritesWhenTheStateChangesOrTheTagAsks) {
    qv::reset_menu_for_tests();
    set("QV_LOAD_TRACE", "1");
    qv::set_watch_services({[] { return g_fs_active; }, [] { return true; }});
    put8(sym::list_cursor_a, 1);
    put8(sym::list_row_a, 2);
    put8(sym::screen_phase, 3);
    put8(sym::pak_select, 4);
    qv::load_trace_state(rdram(), "frame");
    qv::load_trace_state(rdram(), "frame");   // nothing changed
    qv::load_trace_state(rdram(), "Cierre");  // 'C' and 'F' tags always write
    qv::load_trace_state(rdram(), "Frame");
    g_fs_active = true;  // the replaced flag alone is a change
    qv::load_trace_state(rdram(), "frame");
    put8(sym::list_cursor_a, 5);
    qv::load_trace_state(rdram(), "frame");

    const std::vector<std::string> lines = trace_log("[load-trace]");
    ASSERT_EQ(lines.size(), 5u);
    const qv::MenuScreen* screen = qv::current_menu_screen();
    ASSERT_NE(screen, nullptr);
    char expected[256];
    std::snprintf(expected, sizeof(expected),
                  "[load-trace] frame phase=%d cursor=%d | native cur=1 top=2 st=3 page=4 | fs_active=0 "
                  "native_visible=1 entries=%zu",
                  qv::load_phase(), screen->cursor, screen->items.size());
    EXPECT_EQ(lines[0], expected);
    EXPECT_EQ(lines[1].rfind("[load-trace] Cierre ", 0), 0u);
    EXPECT_NE(lines[3].find("fs_active=1"), std::string::npos);
    EXPECT_NE(lines[4].find("native cur=5"), std::string::npos);
}

TEST_F(TracesTest, ProcessGotoLineOnlyWhileTheBattleWatchIsOn) {
    qv::battle_watch_goto_trace(0x80200000, 0x801C4074, 0x801C3000);
    qv::toggle_battle_watch();
    qv::battle_watch_goto_trace(0x80200000, 0x801C4074, 0x801C3000);
    EXPECT_EQ(main_log("[battle] goto"),
              std::vector<std::string>{"[battle] goto target=801C4074 obj=80200000 ra=801C3000"});
}

TEST_F(TracesTest, TheTraceHooksGoToTheirRowsOfTheHookSetAndTheFontTracePair) {
    qv::reset_port_hooks_for_tests();
    qv::install_watch_hooks();
    const std::pair<uint32_t, dirura::GuestFn*> rows[] = {
        {sym::title::title_idle_state, qv::hook_title_boot_state},
        {sym::file_select_entry_area, qv::hook_file_select_entry_area},
        {sym::slot_load_from_buffer, qv::hook_slot_load_dump},
        {sym::func_8012FE50_1028620, qv::hook_scene_transition_trace},
        {sym::func_80125968_101E138, qv::hook_scene_load_trace},
    };
    for (const auto& [address, hook] : rows) EXPECT_EQ(qv::port_hook(address), hook) << std::hex << address;
    EXPECT_EQ(qv::font_trace_map_char_hook(), &qv::hook_font_map_char_trace);
    EXPECT_EQ(qv::font_trace_load_glyph_hook(), &qv::hook_font_load_glyph_trace);
    qv::reset_port_hooks_for_tests();
}

}  // namespace
