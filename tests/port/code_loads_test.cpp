// Code-file loads and the port's hooks on loadable code: each load swaps the
// file's section in over the sections it overlaps and puts the hooks back; an
// address of the field companion overlay reaches the battle core's body while
// that is loaded and the companion's again after the companion's next load;
// the loader hooks; and the field damage hook's Ostrel mode.
#include <gtest/gtest.h>

#include <vector>

#include "code_loads_fixture.h"
#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "game/registration.h"
#include "qv/hook_set.h"
#include "sym/companion.h"
#include "testkit/guest.h"

namespace {

namespace co = sym::companion;
using game::sections::boot;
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

class CodeLoadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls = &calls_;
        dirura::reset_lookup_for_tests();
        qv::reset_code_loads_for_tests();
        qv::set_ostrel_mode_enabled(false);
        code_loads_test::install_sections(
            table_, {{&boot, kBoot}, {&file_56, kCompanion}, {&file_57, kBattle}, {&file_55, kLogo}});
    }
    void TearDown() override {
        dirura::reset_lookup_for_tests();
        qv::reset_code_loads_for_tests();
        qv::set_ostrel_mode_enabled(false);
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
        EXPECT_EQ(dirura::lookup_mapped(kSaveSetup), &qv::hook_save_screen_setup);
        EXPECT_EQ(dirura::lookup_mapped(kSaveScreen), &qv::hook_save_screen);
        EXPECT_EQ(dirura::lookup_mapped(kFieldDamage), &qv::hook_field_damage);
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
    EXPECT_EQ(dirura::lookup_mapped(kFieldDamage), &qv::hook_field_damage);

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

TEST_F(CodeLoadsTest, OstrelModeHidesThePendingFieldDamageFromTheDamageStep) {
    qv::on_code_file_loaded(56, file_56.ram);
    dirura::mem_w16(mem_.rdram(), kPendingDamage, 37);
    run(kFieldDamage);
    EXPECT_EQ(calls_.damage_seen, 37u);

    qv::set_ostrel_mode_enabled(true);
    run(kFieldDamage);
    EXPECT_EQ(calls_.damage_seen, 0u);
    EXPECT_EQ(dirura::mem_u16(mem_.rdram(), kPendingDamage), 37u);  // still pending
    EXPECT_EQ(calls_.bodies, (std::vector<uint32_t>{kFieldDamage, kFieldDamage}));
}

}  // namespace
