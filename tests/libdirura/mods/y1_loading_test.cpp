// Loading the enabled mods of a game: which mods take part, the project
// version, ROM patches, dependencies, placing code mods one after another,
// the later steps' failures and the undo of a failed load.
#include <gtest/gtest.h>

#include "dirura/game.h"
#include "dirura/mods.h"
#include "dirura/mods/loading.h"
#include "y1_builders.h"

namespace {

using namespace dirura::mods;
using modload::Bytes;
using modload::SymsFile;
using modload::SymsSection;

VersionRecord v(const std::string& text) {
    VersionRecord r;
    EXPECT_TRUE(dirura::parse_version_string(text, r)) << text;
    return r;
}

struct Mod {
    std::string id;
    std::vector<size_t> games = {0};
    std::map<std::string, Bytes> files;
    std::vector<DependencyRecord> dependencies;
    bool custom_gamemode = false;
    std::string minimum = "0.0.0";
    std::string version = "1.0.0";
};

// A code mod's files: one section of `size` bytes and the given events and hooks.
std::map<std::string, Bytes> code_files(uint32_t size, std::vector<std::string> events = {},
                                        std::vector<SymsFile::Quad> hooks = {}) {
    SymsFile f;
    SymsSection s;
    s.size = size;
    f.sections = {s};
    for (const auto& e : events) f.events.push_back(f.name(e));
    f.hooks = std::move(hooks);
    return {{"mod_syms.bin", f.bytes()}, {"mod_binary.bin", Bytes(size, 0x11)}};
}

class ModLoad : public ::testing::Test {
protected:
    void SetUp() override {
        set_mod_load_steps({});
        context.register_game("quorvale");
        context.register_game("other");
        game.mod_game_id = "quorvale";
        env.project_version = v("1.0.0");
        env.get_rom = [this] { return dirura::RomView{rom.data(), rom.size()}; };
        env.set_rom_contents = [this](std::vector<uint8_t> bytes) { replaced_rom = std::move(bytes); };
        env.sections_by_rom = &sections;
    }
    void TearDown() override { set_mod_load_steps({}); }

    size_t add(Mod mod, bool enabled = true) {
        ModManifestRecord m;
        m.mod_id = mod.id;
        m.display_name = "Mod " + mod.id;
        m.custom_gamemode = mod.custom_gamemode;
        m.minimum_dirura_version = v(mod.minimum);
        m.version = v(mod.version);
        m.dependencies = mod.dependencies;
        for (size_t i = 0; i < m.dependencies.size(); i++) m.dependencies_by_id.emplace(m.dependencies[i].mod_id, i);
        std::vector<size_t> types;
        if (mod.files.contains("mod_syms.bin")) types.push_back(context.code_content_type_id);
        if (mod.files.contains("patch.bps")) types.push_back(context.rom_patch_content_type_id);
        m.file_handle = std::make_unique<modload::MemoryFiles>(std::move(mod.files));
        context.add_opened_mod(std::move(m), {}, std::vector<size_t>(mod.games), std::move(types), {});
        if (enabled) context.enabled_mods.insert(mod.id);
        return context.opened_mods.size() - 1;
    }

    std::vector<ModLoadError> run(const std::string& game_mode = "") {
        testing::internal::CaptureStdout();
        auto failures = load_mods(context, game, game_mode, rdram.data(), 0x81000000u, bytes_used, env);
        printed = testing::internal::GetCapturedStdout();
        return failures;
    }

    std::vector<std::string> loaded_ids() const {
        std::vector<std::string> ids;
        for (const auto& [id, index] : context.loaded_mods_by_id) ids.push_back(id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    void expect_unloaded() const {
        EXPECT_TRUE(context.loaded_mods_by_id.empty());
        EXPECT_TRUE(context.hook_slots.empty());
        EXPECT_EQ(context.active_game, -1);
        EXPECT_EQ(context.num_events, 0u);
    }

    ModContext context;
    GameRegistration game;
    ModLoadEnvironment env;
    std::map<uint32_t, size_t> sections = {{0x1000, 0}};
    Bytes rom = Bytes(64, 0x5A);
    std::optional<Bytes> replaced_rom;
    std::vector<uint8_t> rdram = std::vector<uint8_t>(0x01100000, 0);
    uint32_t bytes_used = 99;
    std::string printed;
};

TEST_F(ModLoad, OnlyEnabledModsOfTheGameAndTheChosenGameModeTakePart) {
    add({.id = "a"});
    add({.id = "elsewhere", .games = {1}});
    add({.id = "off"}, false);
    add({.id = "auto"}, false);
    context.auto_enabled_mods.insert("auto");
    add({.id = "mode", .custom_gamemode = true});

    EXPECT_TRUE(run().empty());
    EXPECT_EQ(loaded_ids(), (std::vector<std::string>{"a", "auto"}));
    EXPECT_EQ(printed, "Loading mod a\nLoading mod auto\n");
    EXPECT_EQ(bytes_used, 0u);
    EXPECT_EQ(context.active_game, 0);

    context.loaded_mods_by_id.clear();
    EXPECT_TRUE(run("mode").empty());
    EXPECT_EQ(loaded_ids(), (std::vector<std::string>{"a", "auto", "mode"}));
}

TEST_F(ModLoad, AGameNeverRegisteredIsRefusedWholesale) {
    add({.id = "a"});
    game.mod_game_id = "nope";
    const auto failures = run();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].mod_id, "nope");
    EXPECT_EQ(failures[0].error, ModLoadingError::InvalidGame);
    EXPECT_EQ(failures[0].detail, "");
}

TEST_F(ModLoad, AModNeedingANewerProjectFailsAndTheLoadIsUndone) {
    add({.id = "old", .minimum = "1.0.0"});
    add({.id = "new", .minimum = "1.2.0"});
    env.project_version = v("1.1.9+build");
    const auto failures = run();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].mod_id, "new");
    EXPECT_EQ(failures[0].error, ModLoadingError::NewerProjectVersionRequired);
    EXPECT_EQ(failures[0].detail, "1.2.0");
    expect_unloaded();

    env.project_version = v("1.2.0-rc1");  // the suffix takes no part
    EXPECT_TRUE(run().empty());
}

TEST_F(ModLoad, RomPatches) {
    Bytes target = rom;
    target[3] = 0xEE;
    modload::BpsWriter w(rom.size(), target.size());
    w.source_read(3).target_read({0xEE}).source_read(rom.size() - 4);
    const Bytes patch = w.finish(rom, target);
    modload::BpsWriter other_size(rom.size() + 1, 1);
    const Bytes wrong_source = other_size.target_read({1}).finish(Bytes(rom.size() + 1, 0), {1});

    struct Case {
        const char* name;
        std::vector<Bytes> patches;  // one mod per patch
        std::vector<ModLoadError> expected;
        bool replaced;
    };
    const std::vector<Case> cases = {
        {"good", {patch}, {}, true},
        {"two patch mods", {patch, patch}, {{"p1", ModLoadingError::RomPatchConflict, "conflicts with Mod p0"}}, false},
        {"other source size", {wrong_source}, {{"p0", ModLoadingError::InvalidRomPatch, ""}}, false},
    };
    for (const Case& c : cases) {
        context.opened_mods.clear();
        context.enabled_mods.clear();
        replaced_rom.reset();
        for (size_t i = 0; i < c.patches.size(); i++)
            add({.id = "p" + std::to_string(i), .files = {{"patch.bps", c.patches[i]}}});
        const auto failures = run();
        ASSERT_EQ(failures.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < failures.size(); i++) {
            EXPECT_EQ(failures[i].mod_id, c.expected[i].mod_id) << c.name;
            EXPECT_EQ(failures[i].error, c.expected[i].error) << c.name;
            EXPECT_EQ(failures[i].detail, c.expected[i].detail) << c.name;
        }
        EXPECT_EQ(replaced_rom.has_value(), c.replaced) << c.name;
        if (c.replaced) EXPECT_EQ(*replaced_rom, target) << c.name;
    }
}

TEST_F(ModLoad, APatchModWhosePatchCannotBeReadFails) {
    const size_t mod = add({.id = "p"});
    context.opened_mods[mod].content_types.push_back(context.rom_patch_content_type_id);
    const auto failures = run();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].error, ModLoadingError::InvalidRomPatch);
    EXPECT_EQ(failures[0].detail, "Internal error");
    EXPECT_FALSE(replaced_rom.has_value());
}

TEST_F(ModLoad, APatchIsKeptOnlyWhenTheWholeLoadSucceeds) {
    Bytes target = rom;
    target[0] = 1;
    modload::BpsWriter w(rom.size(), target.size());
    w.target_read({1}).source_read(rom.size() - 1);
    add({.id = "patcher", .files = {{"patch.bps", w.finish(rom, target)}}, .dependencies = {{"missing", {}, false}}});
    const auto failures = run();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].error, ModLoadingError::MissingDependency);
    EXPECT_FALSE(replaced_rom.has_value());
}

TEST_F(ModLoad, DependencyFailuresHideCodeFailures) {
    add({.id = "needy", .dependencies = {{"x", {}, false}, {"y", v("2.0.0"), false}, {"z", {}, true}}});
    add({.id = "y", .version = "1.5.0"});
    add({.id = "broken", .files = {{"mod_syms.bin", Bytes{1, 2, 3}}, {"mod_binary.bin", Bytes{}}}});
    const auto failures = run();
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].error, ModLoadingError::MissingDependency);
    EXPECT_EQ(failures[0].detail, "x");
    EXPECT_EQ(failures[1].error, ModLoadingError::WrongDependencyVersion);
    EXPECT_EQ(failures[1].detail, "requires mod \"y\" 2.0.0, got 1.5.0");

    context.enabled_mods.erase("needy");
    const auto code = run();
    ASSERT_EQ(code.size(), 1u);
    EXPECT_EQ(code[0].mod_id, "broken");
    EXPECT_EQ(code[0].error, ModLoadingError::CodeLoadFailed);
    EXPECT_EQ(code[0].detail, code_mod_loading_error_text(CodeModLoadingError::SymbolFileParseFailed));
}

TEST_F(ModLoad, CodeModsFollowOneAnotherAndNumberTheirEvents) {
    const size_t first = add({.id = "first", .files = code_files(6, {"e1", "e2"})});
    const size_t second = add({.id = "second", .files = code_files(4, {"e3"})});
    std::vector<std::pair<size_t, uint32_t>> handles;
    ModLoadSteps steps;
    steps.load_mod_code = [&](ModContext&, uint8_t*, size_t mod, uint32_t base_event, std::string&) {
        handles.emplace_back(mod, base_event);
        return CodeModLoadingError::Good;
    };
    size_t event_table = 0;
    steps.resize_event_callbacks = [&](ModContext&, size_t n) { event_table = n; };
    set_mod_load_steps(steps);

    ASSERT_TRUE(run().empty());
    EXPECT_EQ(context.opened_mods[first].section_load_addresses, std::vector<uint32_t>{0x81000000u});
    EXPECT_EQ(context.opened_mods[second].section_load_addresses, std::vector<uint32_t>{0x81000410u});
    EXPECT_EQ(bytes_used, 0x820u);
    EXPECT_EQ(handles, (std::vector<std::pair<size_t, uint32_t>>{{first, 0}, {second, 2}}));
    EXPECT_EQ(event_table, 3u);
    EXPECT_EQ(context.loaded_code_mods, (std::vector<size_t>{first, second}));
}

TEST_F(ModLoad, ACodeHandleFailureStillVisitsEveryModThenUndoes) {
    add({.id = "a", .files = code_files(4, {}, {{0, 0x1000, 0x80001000, 0}})});
    add({.id = "b", .files = code_files(4)});
    int calls = 0, cleared = 0;
    ModLoadSteps steps;
    steps.load_mod_code = [&](ModContext&, uint8_t*, size_t, uint32_t, std::string& parameter) {
        if (calls++ == 0) {
            parameter = "bad opcode";
            return CodeModLoadingError::DiruraileFailed;
        }
        return CodeModLoadingError::Good;
    };
    steps.clear_event_callbacks = [&](ModContext&) { cleared++; };
    set_mod_load_steps(steps);

    const auto failures = run();
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].mod_id, "a");
    EXPECT_EQ(failures[0].detail, code_mod_loading_error_text(CodeModLoadingError::DiruraileFailed) + ":bad opcode");
    EXPECT_EQ(cleared, 1);
    expect_unloaded();
}

TEST_F(ModLoad, HooksThatLinkingLeftAreRegeneratedInAddressOrder) {
    add({.id = "a", .files = code_files(4, {}, {{0, 0x1000, 0x80002000, 0}, {0, 0x1000, 0x80001000, 1}})});
    add({.id = "b", .files = code_files(4, {}, {{0, 0x1000, 0x80003000, 0}, {0, 0x1000, 0x80001000, 0}})});
    std::vector<HookToRegenerate> regenerated;
    std::map<size_t, bool> at_return;
    ModLoadSteps steps;
    steps.link_mod_code = [](ModContext& c, size_t, const BasePatchedMap&, std::string&) {
        c.processed_hook_slots[c.hook_slots.at({0x1000, 0x80003000, false})] = true;
        return CodeModLoadingError::Good;
    };
    steps.set_hook_slot_at_return = [&](ModContext&, size_t slot, bool r) { at_return[slot] = r; };
    steps.regenerate_hooked_functions = [&](ModContext&, const std::vector<HookToRegenerate>& hooks,
                                            const std::map<uint32_t, size_t>&, const BasePatchedMap&,
                                            dirura::RomView image) {
        regenerated = hooks;
        EXPECT_EQ(image.size, rom.size());
        return std::vector<ModLoadError>{};
    };
    set_mod_load_steps(steps);

    ASSERT_TRUE(run().empty());
    ASSERT_EQ(regenerated.size(), 3u);
    EXPECT_EQ(regenerated[0].function_vram, 0x80001000u);
    EXPECT_EQ(regenerated[1].function_vram, 0x80001000u);
    EXPECT_EQ(regenerated[2].function_vram, 0x80002000u);
    EXPECT_EQ(at_return.size(), 4u);
    EXPECT_TRUE(at_return.at(1));
    EXPECT_EQ(context.active_game, 0);
}

TEST_F(ModLoad, HooksNeedTheGameCodeImage) {
    game.call_decompress = true;  // no routine gives the decompressed image
    add({.id = "a", .files = code_files(4, {}, {{0, 0x1000, 0x80002000, 0}})});
    const auto failures = run();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].detail, "Function hooks are currently unavailable in this project");
}

TEST_F(ModLoad, ASecondLoadAfterFunctionsWereReplacedDoesNothing) {
    add({.id = "a"});
    uint8_t function[16] = {};
    context.patched_functions[function] = Bytes(16, 0x90);
    EXPECT_TRUE(run().empty());
    EXPECT_EQ(printed, "Mods already loaded!\n");
    EXPECT_TRUE(context.loaded_mods_by_id.empty());

    std::vector<void*> restored;
    ModLoadSteps steps;
    steps.restore_patched_function = [&](void* f, const std::vector<uint8_t>& saved) {
        EXPECT_EQ(saved.size(), 16u);
        restored.push_back(f);
    };
    set_mod_load_steps(steps);
    unload_mods(context);
    EXPECT_EQ(restored, std::vector<void*>{function});
    EXPECT_TRUE(context.patched_functions.empty());
}

}  // namespace
