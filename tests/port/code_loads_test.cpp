// Code-file loads and the port's hooks on loadable code: each load swaps the
// file's section in over the sections it overlaps and puts the hooks back; an
// address of the field companion overlay reaches the battle core's body while
// that is loaded and the companion's again after the companion's next load;
// the eviction rule over the file-link table; the load lines; the loader
// hooks; and the field damage hook's Ostrel mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "code_loads_fixture.h"
#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "game/registration.h"
#include "qv/extras.h"
#include "qv/hook_set.h"
#include "qv/menu.h"
#include "qv/screens.h"
#include "sym/companion.h"
#include "sym/title.h"
#include "testkit/guest.h"
#include "testkit/main_log.h"

namespace {

namespace co = sym::companion;
using game::sections::boot;
using game::sections::file_24;
using game::sections::file_55;
using game::sections::file_56;
using game::sections::file_57;

constexpr uint32_t kSaveSetup = 0x80377140, kSaveScreen = 0x803771A4, kFieldDamage = 0x80379F04;
constexpr uint32_t kPendingDamage = 0x80388A68;
constexpr uint32_t kFileLoad = 0x8000469C, kFileLoadSecond = 0x80004838;
constexpr size_t kRow55 = 46, kRow56 = 47, kRow57 = 48;

// Bodies that the test's own sections hold; each records its calls.
struct Calls {
    std::vector<uint32_t> bodies;
    uint16_t damage_seen = 0;
    uint32_t loader_v0 = 1;
    bool companion_loaded_at_load = false;
};
Calls* g_calls = nullptr;

template <uint32_t Tag>
void body(uint8_t*, MipsContext*) {
    g_calls->bodies.push_back(Tag);
}
void companion_damage_body(uint8_t* rdram, MipsContext*) {
    g_calls->bodies.push_back(kFieldDamage);
    g_calls->damage_seen = dirura::mem_u16(rdram, kPendingDamage);
}
void loader_body(uint8_t*, MipsContext*) {
    g_calls->bodies.push_back(kFileLoad);
    g_calls->companion_loaded_at_load = qv::code_section_address(kRow56) != 0;
}
void second_loader_body(uint8_t*, MipsContext* ctx) {
    g_calls->bodies.push_back(kFileLoadSecond);
    ctx->r2 = g_calls->loader_v0;
}

constexpr uint32_t kBattleTag = 0xB0000057;
const game::FunctionDecl kBoot[] = {{kFileLoad, 0x100, &loader_body, "file_load"},
                                    {kFileLoadSecond, 0x100, &second_loader_body, "file_load_staged"}};
const game::FunctionDecl kCompanion[] = {{kSaveSetup, 0x64, &body<kSaveSetup>, "save_capsule_save_setup"},
                                         {kSaveScreen, 0x44, &body<kSaveScreen>, "save_capsule_save_screen"},
                                         {kFieldDamage, 0x41C, &companion_damage_body, "damage_step"}};
// The battle core, linked over the companion's range: a body at the
// spawner's address and at a hooked one.
const game::FunctionDecl kBattle[] = {{kFieldDamage, 0x10, &body<kBattleTag + 1>, "battle_a"},
                                      {co::field_spawn_effect, 0x10, &body<kBattleTag>, "battle_b"}};
const game::FunctionDecl kLogo[] = {{file_55.ram, 0x10, &body<0x10C0>, "logo_a"}};
// The title overlay's main menu frame, and a hook an area hands over for it.
const game::FunctionDecl kTitle[] = {{sym::title::func_801C1DB8_11BB888, 0x10, &body<0x24>, "title_menu"}};
void area_title_hook(uint8_t* rdram, MipsContext* ctx) {
    g_calls->bodies.push_back(0xA5EA);
    qv::call_game_body(sym::title::func_801C1DB8_11BB888, rdram, ctx);
}

// Sets an environment variable for one scope (null: unset), then restores it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (had_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// The file-link row of a file id.
size_t row_of(uint32_t file) {
    for (size_t r = 0; r < qv::FileLinkTable.size(); r++)
        if (qv::FileLinkTable[r].file_id == file) return r;
    return qv::FileLinkTable.size();
}

std::vector<uint8_t*> g_text_steps;
void record_text_step(uint8_t* rdram) { g_text_steps.push_back(rdram); }

class CodeLoadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls = &calls_;
        dirura::reset_lookup_for_tests();
        qv::reset_code_loads_for_tests();
        qv::set_ostrel_mode(0);
        qv::reset_port_hooks_for_tests();
        qv::install_default_port_hooks();
        qv::install_screens_hooks();
        qv::install_extras_hooks();
        g_text_steps.clear();
        code_loads_test::install_sections(
            table_,
            {{&boot, kBoot}, {&file_56, kCompanion}, {&file_57, kBattle}, {&file_55, kLogo}, {&file_24, kTitle}});
    }
    void TearDown() override {
        dirura::reset_lookup_for_tests();
        qv::reset_code_loads_for_tests();
        qv::reset_port_hooks_for_tests();
        qv::set_ostrel_mode(0);
        g_calls = nullptr;
    }

    // The body that the companion's own registration holds at an address.
    static dirura::GuestFn* companion_body(uint32_t vram) { return code_loads_test::registered_body(file_56, vram); }
    static uint32_t link_of(uint32_t file) {
        for (const auto& s : game::kAllSections)
            if (s.file_id == file) return s.ram;
        return 0;
    }
    void run(uint32_t vram) { dirura::lookup_mapped(vram)(mem_.rdram(), &ctx_); }

    testkit::GuestMemory mem_;
    MipsContext ctx_{};
    Calls calls_;
    game::SectionTable table_;
};

TEST_F(CodeLoadsTest, TheHooksAreBackAfterEveryLoad) {
    for (uint32_t file : {56u, 57u, 56u, 55u, 56u, 56u}) {
        SCOPED_TRACE(file);
        qv::on_code_file_loaded(file, link_of(file));
        EXPECT_EQ(dirura::lookup_mapped(kSaveSetup), &qv::hook_save_capsule_setup);
        EXPECT_EQ(dirura::lookup_mapped(kSaveScreen), &qv::hook_save_capsule_screen);
        EXPECT_EQ(dirura::lookup_mapped(kFieldDamage), &qv::extras::hook_field_damage);
    }
    // With the companion loaded the hooks fall through to its bodies.
    for (uint32_t a : {kSaveSetup, kSaveScreen, kFieldDamage}) run(a);
    EXPECT_EQ(calls_.bodies, (std::vector<uint32_t>{kSaveSetup, kSaveScreen, kFieldDamage}));

    // With the battle core loaded the damage hook reaches the battle core's body.
    calls_.bodies.clear();
    qv::on_code_file_loaded(57, file_57.ram);
    run(kFieldDamage);
    EXPECT_EQ(calls_.bodies, (std::vector<uint32_t>{kBattleTag + 1}));
}

TEST_F(CodeLoadsTest, AnAddressReachesTheBodyOfTheFileLoadedLast) {
    dirura::GuestFn* spawner = companion_body(co::field_spawn_effect);
    ASSERT_NE(spawner, nullptr);

    qv::on_code_file_loaded(56, file_56.ram);
    EXPECT_EQ(dirura::lookup_mapped(co::field_spawn_effect), spawner);

    qv::on_code_file_loaded(57, file_57.ram);
    EXPECT_EQ(qv::code_section_address(kRow56), 0u);
    EXPECT_EQ(qv::code_section_address(kRow57), file_57.ram);
    run(co::field_spawn_effect);
    EXPECT_EQ(calls_.bodies, (std::vector<uint32_t>{kBattleTag}));
    // The companion's functions are gone with it.
    EXPECT_EQ(dirura::lookup_mapped(co::effect_init_fixed_blue), nullptr);

    qv::on_code_file_loaded(56, file_56.ram);
    EXPECT_EQ(qv::code_section_address(kRow57), 0u);
    EXPECT_EQ(dirura::lookup_mapped(co::field_spawn_effect), spawner);
    EXPECT_EQ(dirura::lookup_mapped(co::effect_init_fixed_blue), companion_body(co::effect_init_fixed_blue));
}

TEST_F(CodeLoadsTest, ALoadEvictsWhatItOverlapsAndAlwaysUsesTheLinkAddress) {
    qv::on_code_file_loaded(55, file_55.ram);
    EXPECT_EQ(dirura::lookup_mapped(file_55.ram), &body<0x10C0>);
    // Loaded elsewhere, the companion still goes to its link address.
    qv::on_code_file_loaded(56, 0x80400000);
    EXPECT_EQ(qv::code_section_address(kRow55), 0u);
    EXPECT_EQ(qv::code_section_address(kRow56), file_56.ram);
    EXPECT_EQ(dirura::lookup_mapped(file_55.ram), nullptr);
    ASSERT_EQ(dirura::loaded_sections().size(), 2u);  // the boot segment and the companion
    EXPECT_EQ(dirura::loaded_sections().back().ram, file_56.ram);

    // Files that are no code section change nothing.
    for (uint32_t file : {23u, 99u, 101u}) qv::on_code_file_loaded(file, 0x80300000);
    EXPECT_EQ(qv::code_section_address(kRow56), file_56.ram);
    EXPECT_EQ(dirura::loaded_sections().size(), 2u);
}

TEST_F(CodeLoadsTest, LoaderHooksSwapTheSectionAroundTheGamesLoader) {
    qv::register_loader_hooks();
    ctx_.r4 = 56;
    ctx_.r5 = sext32(file_56.ram);
    run(kFileLoad);
    EXPECT_TRUE(calls_.companion_loaded_at_load);  // swapped in before the bytes are copied
    EXPECT_EQ(dirura::lookup_mapped(kFieldDamage), &qv::extras::hook_field_damage);

    // The second loader swaps only once it reports the file complete.
    calls_.loader_v0 = 0;
    ctx_.r4 = 57;
    ctx_.r5 = sext32(file_57.ram);
    run(kFileLoadSecond);
    EXPECT_EQ(ctx_.r2, 0);
    EXPECT_EQ(qv::code_section_address(kRow57), 0u);
    calls_.loader_v0 = 1;
    ctx_.r4 = 57;
    run(kFileLoadSecond);
    EXPECT_EQ(ctx_.r2, 1);
    EXPECT_EQ(qv::code_section_address(kRow57), file_57.ram);
    EXPECT_EQ(qv::code_section_address(kRow56), 0u);
    EXPECT_EQ(calls_.bodies, (std::vector<uint32_t>{kFileLoad, kFileLoadSecond, kFileLoadSecond}));
}

// An area's hook on a row of the hook set sits on the title overlay's main
// menu frame: the map holds it before the overlay is loaded, the load writes
// the overlay's body over it and the registration puts it back, falling
// through to that body.
TEST_F(CodeLoadsTest, AnAreasHookIsBackOverTheSectionItSitsOn) {
    constexpr uint32_t menu = sym::title::func_801C1DB8_11BB888;
    ASSERT_TRUE(qv::set_port_hook(menu, area_title_hook));
    qv::register_hook_set();
    EXPECT_EQ(dirura::lookup_mapped(menu), &area_title_hook);
    for (int i = 0; i < 2; i++) {
        qv::on_code_file_loaded(24, file_24.ram);
        EXPECT_EQ(dirura::lookup_mapped(menu), &area_title_hook);
    }
    run(menu);
    EXPECT_EQ(calls_.bodies, (std::vector<uint32_t>{0xA5EA, 0x24}));
}

// Each case loads `before` in order, then `file`; the load line counts the
// sections the load evicted, and exactly `after` stay loaded.
TEST_F(CodeLoadsTest, ALoadEvictsEveryLoadedSectionItsLinkRangeOverlaps) {
    struct Case {
        std::vector<uint32_t> before;
        uint32_t file;
        size_t evicted;
        std::vector<uint32_t> after;
    };
    const Case cases[] = {
        {{9}, 24, 1, {24}},       // the title overlay over file 9 at the same base
        {{10}, 26, 1, {26}},      // 0x801E4AA0 lies below 0x801E1BE0 + 0x1B840
        {{10}, 31, 0, {10, 31}},  // file 31 ends before file 10 begins
        {{26}, 9, 1, {9}},        // file 9 reaches over the base of files 26 to 53
        {{100}, 58, 1, {58}},     // file 100 reaches past 0x8038CFC0
        {{58}, 100, 1, {100}},
        {{55}, 56, 1, {56}},
        {{57}, 56, 1, {56}},
        {{56, 100}, 57, 2, {57}},  // 56 and 100 lie apart; 57 overlaps both
        {{24}, 24, 1, {24}},       // a reload starts from an unloaded section
        {{8, 11, 12}, 9, 0, {8, 11, 12, 9}},
        {{12}, 54, 1, {54}},
    };
    ScopedEnv debug("QV_DEBUG_LOADS", "1");
    for (const Case& c : cases) {
        SCOPED_TRACE("file " + std::to_string(c.file));
        dirura::reset_lookup_for_tests();
        qv::reset_code_loads_for_tests();
        code_loads_test::install_sections(table_, {});
        for (uint32_t f : c.before) qv::on_code_file_loaded(f, qv::FileLinkTable[row_of(f)].link);
        testing::internal::CaptureStderr();
        qv::on_code_file_loaded(c.file, qv::FileLinkTable[row_of(c.file)].link);
        const std::string line = testing::internal::GetCapturedStderr();
        EXPECT_NE(line.find("(idx " + std::to_string(row_of(c.file)) + ")"), std::string::npos) << line;
        EXPECT_NE(line.find(" " + std::to_string(c.evicted) + " evicted)"), std::string::npos) << line;
        std::vector<uint32_t> loaded;
        for (size_t r = 0; r < qv::FileLinkTable.size(); r++) {
            const uint32_t at = qv::code_section_address(r);
            if (at == 0) continue;
            EXPECT_EQ(at, qv::FileLinkTable[r].link);
            loaded.push_back(qv::FileLinkTable[r].file_id);
        }
        std::vector<uint32_t> expected = c.after;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(loaded, expected);
        EXPECT_EQ(dirura::loaded_sections().size(), 1 + expected.size());  // with the boot segment
    }
}

TEST_F(CodeLoadsTest, LoadLinesOnlyForAMovedFileOrOnRequest) {
    ScopedEnv debug("QV_DEBUG_LOADS", nullptr);
    testing::internal::CaptureStderr();
    qv::on_code_file_loaded(24, file_24.ram);
    for (uint32_t file : {23u, 99u}) qv::on_code_file_loaded(file, 0x80300000);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    testing::internal::CaptureStderr();
    qv::on_code_file_loaded(24, 0x80300000);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[qv] file 24 cargado en 0x80300000, pero su codigo enlaza en 0x801BF1A0 -- se registra en la base de "
              "enlace\n"
              "[qv-load] file  24 (idx 15) -> 0x80300000 (0x010B50 bytes, 1 evicted)\n");
    EXPECT_EQ(qv::code_section_address(15), file_24.ram);
}

// The first loader traces the title modules and both run the file-select
// text step after a load (the second only when its loader succeeded).
TEST_F(CodeLoadsTest, LoaderHooksTraceTitleModulesAndRunTheTextStep) {
    testkit::MainLogInFolder log("code_loads_title_trace");
    ScopedEnv trace("QV_MENU_TRACE", "1");
    qv::set_file_select_text_step(record_text_step);
    qv::register_loader_hooks();
    for (uint32_t file : {23u, 24u, 56u}) {
        ctx_.r4 = file;
        ctx_.r5 = sext32(file == 23 ? 0x80300000u : link_of(file));
        run(kFileLoad);
    }
    EXPECT_EQ(log.lines_with({"[load] modulo titulo id=23 dest=80300000"}), 1);
    EXPECT_EQ(log.lines_with({"[load] modulo titulo id=24 dest=801BF1A0"}), 1);
    EXPECT_EQ(log.lines_with({"[load] modulo titulo"}), 2);
    EXPECT_EQ(g_text_steps, (std::vector<uint8_t*>(3, mem_.rdram())));

    calls_.loader_v0 = 0;
    ctx_.r4 = 57;
    ctx_.r5 = sext32(file_57.ram);
    run(kFileLoadSecond);
    EXPECT_EQ(g_text_steps.size(), 3u);
    calls_.loader_v0 = 1;
    run(kFileLoadSecond);
    EXPECT_EQ(g_text_steps.size(), 4u);
    EXPECT_EQ(log.lines_with({"[load] modulo titulo"}), 2);  // only the first loader traces
}

TEST_F(CodeLoadsTest, OstrelModeHidesThePendingFieldDamageFromTheDamageStep) {
    qv::on_code_file_loaded(56, file_56.ram);
    dirura::mem_w16(mem_.rdram(), kPendingDamage, 37);
    run(kFieldDamage);
    EXPECT_EQ(calls_.damage_seen, 37u);

    qv::set_ostrel_mode(1);
    run(kFieldDamage);
    EXPECT_EQ(calls_.damage_seen, 0u);
    EXPECT_EQ(dirura::mem_u16(mem_.rdram(), kPendingDamage), 37u);  // still pending
    EXPECT_EQ(calls_.bodies, (std::vector<uint32_t>{kFieldDamage, kFieldDamage}));
}

}  // namespace
