// Linking mod code and the redirects of game functions: replaced functions
// are what the game's callers reach, hooked functions run their slots around
// the body, imports and callbacks are bound by name, and refusals carry their
// codes and parameters.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dirura/lookup.h"
#include "dirura/mods.h"
#include "dirura/mods/code.h"
#include "dirura/mods/hooks.h"
#include "dirura/mods/linking.h"
#include "dirura/mods/loading.h"
#include "dirura/mods/symbols.h"

namespace {

using namespace dirura::mods;

std::vector<std::string> g_log;

void game_body(uint8_t*, MipsContext* ctx) {
    g_log.push_back("body");
    ctx->r2 = 5;
}
void game_other(uint8_t*, MipsContext*) { g_log.push_back("other"); }
void game_empty(uint8_t*, MipsContext*) {}
void game_patched(uint8_t*, MipsContext*) { g_log.push_back("patched"); }
void game_shared(uint8_t*, MipsContext*) {}  // one body for two guest functions
void mod_fn_0(uint8_t*, MipsContext* ctx) {
    g_log.push_back("mod0");
    ctx->r2 = 77;
}
void mod_fn_1(uint8_t*, MipsContext*) { g_log.push_back("mod1"); }
void entry_hook(uint8_t*, MipsContext* ctx) { g_log.push_back("entry a0=" + std::to_string(ctx->r4)); }
void return_hook(uint8_t*, MipsContext* ctx) { g_log.push_back("return v0=" + std::to_string(ctx->r2)); }
void base_export(uint8_t*, MipsContext*) { g_log.push_back("base"); }
void base_export_with_mod(uint8_t*, MipsContext*, size_t mod_index) {
    g_log.push_back("with_mod " + std::to_string(mod_index));
}

// A mod's loaded code: functions by number, recording what linking hands it.
class FakeCode : public ModCodeOps {
public:
    std::vector<dirura::GuestFn*> functions;
    std::map<size_t, FunctionHandle> imports;
    std::vector<int32_t> section_addresses;
    CodeModLoadingError reference_result = CodeModLoadingError::Good;
    uint32_t base_event = 0;

    bool good() override { return true; }
    uint32_t get_api_version() override { return 1; }
    void set_imported_function(size_t i, FunctionHandle h) override { imports[i] = h; }
    CodeModLoadingError populate_reference_symbols(const ModSymbols&, std::string& parameter) override {
        if (reference_result != CodeModLoadingError::Good) parameter = "game_symbol";
        return reference_result;
    }
    uint32_t get_base_event_index() override { return base_event; }
    void set_local_section_address(size_t i, int32_t address) override {
        if (section_addresses.size() <= i) section_addresses.resize(i + 1);
        section_addresses[i] = address;
    }
    FunctionHandle get_function_handle(size_t n) override { return {n < functions.size() ? functions[n] : nullptr, 0}; }
};

constexpr uint32_t kRom = 0x1000;
constexpr uint32_t kRam = 0x80000400;
constexpr uint32_t kBody = kRam;
constexpr uint32_t kOther = kRam + 0x10;

class LinkingTest : public ::testing::Test {
protected:
    SectionFunction funcs[6] = {{game_body, 0x0, 0x10}, {game_other, 0x10, 0x8}, {game_empty, 0x20, 0},
                                {game_shared, 0x28, 8}, {game_patched, 0x30, 8}, {game_shared, 0x38, 8}};
    SectionRelocation relocs[4] = {{0x4, 0x0, 0, 4}, {0x14, 0x8, 0, 5}, {0x18, 0xC, 0, 6}, {0x30, 0x0, 0, 2}};
    CodeSection sections[1] = {{kRom, kRam, 0x40, funcs, 6, relocs, 4, 0}};
    ModContext& context = mod_context();
    uint8_t rdram[64] = {};
    MipsContext ctx{};

    void SetUp() override {
        register_overlays(sections, 1, 1, nullptr, 0);
        init_overlays();
        load_all_overlays_flat();
        g_log.clear();
        ModLoadSteps steps;
        add_hook_and_link_steps(steps);
        set_mod_load_steps(steps);
        unload_mods(context);
        context.opened_mods.clear();
        context.opened_mods_by_id.clear();
        context.opened_mods_by_filename.clear();
        context.mod_order_positions.clear();
    }
    void TearDown() override {
        unload_mods(context);
        context.opened_mods.clear();
        context.opened_mods_by_id.clear();
        context.opened_mods_by_filename.clear();
        dirura::reset_lookup_for_tests();
    }

    // An opened, loaded code mod with the given functions and dependencies.
    size_t add_mod(const std::string& id, std::vector<dirura::GuestFn*> functions,
                   std::vector<DependencyRecord> dependencies = {}) {
        ModManifestRecord m;
        m.mod_id = id;
        m.display_name = "Mod " + id;
        m.mod_root_path = "/nonexistent/" + id;
        for (size_t i = 0; i < dependencies.size(); i++) m.dependencies_by_id.emplace(dependencies[i].mod_id, i);
        m.dependencies = std::move(dependencies);
        context.add_opened_mod(std::move(m), {}, {}, {}, {});
        const size_t index = context.opened_mods.size() - 1;
        auto code = std::make_unique<FakeCode>();
        code->functions = std::move(functions);
        context.opened_mods[index].code_handle = std::move(code);
        context.loaded_mods_by_id[id] = index;
        mod_symbols(context, index) = ModSymbols{};
        return index;
    }
    FakeCode& code(size_t index) { return *static_cast<FakeCode*>(context.opened_mods[index].code_handle.get()); }
    ModSymbols& syms(size_t index) { return mod_symbols(context, index); }

    CodeModLoadingError link(size_t index, std::string& parameter, const BasePatchedMap& patched = {}) {
        return link_mod_code(context, context.opened_mods[index], index, patched, parameter);
    }
    void call(uint32_t vram) { get_function(vram)(rdram, &ctx); }
};

TEST_F(LinkingTest, AReplacedGameFunctionIsWhatCallersReachUntilUnloaded) {
    const size_t m = add_mod("alpha", {mod_fn_0});
    syms(m).replacements.push_back({0, kRom, kBody, 0});
    context.opened_mods[m].section_load_addresses = {0x81000000, 0x81000100};
    std::string parameter;
    ASSERT_EQ(link(m, parameter), CodeModLoadingError::Good) << parameter;
    EXPECT_EQ(code(m).section_addresses, (std::vector<int32_t>{int32_t(0x81000000), int32_t(0x81000100)}));

    call(kBody);
    EXPECT_EQ(ctx.r2, 77);
    // Reloading the section maps the game's body again: callers still reach the mod.
    load_overlay(0, kRam);
    call(kBody);
    call(kOther);
    EXPECT_EQ(g_log, (std::vector<std::string>{"mod0", "mod0", "other"}));
    EXPECT_EQ(replacing_mod(game_body), "alpha");

    unload_mods(context);
    g_log.clear();
    call(kBody);
    EXPECT_EQ(g_log, (std::vector<std::string>{"body"}));
}

TEST_F(LinkingTest, ReplacementsAreRefusedWithTheirCodesAndParameters) {
    const size_t a = add_mod("alpha", {mod_fn_0, mod_fn_1});
    const size_t b = add_mod("beta", {mod_fn_1});
    std::string parameter;

    // The first in load order wins; a second replacement names the winner.
    syms(a).replacements.push_back({0, kRom, kBody, 0});
    ASSERT_EQ(link(a, parameter), CodeModLoadingError::Good);
    syms(b).replacements.push_back({0, kRom, kBody, 0});
    EXPECT_EQ(link(b, parameter), CodeModLoadingError::ConflictsWithOtherMod);
    EXPECT_EQ(parameter, "alpha");

    // A mod replacing one function twice names itself.
    syms(a).replacements.push_back({1, kRom, kBody, 0});
    syms(a).hooks.clear();
    EXPECT_EQ(link(a, parameter), CodeModLoadingError::ConflictsWithOtherMod);
    EXPECT_EQ(parameter, "alpha");

    struct Case {
        uint32_t rom, vram, flags;
        CodeModLoadingError want;
        const char* param;
    };
    const BasePatchedMap patched{{game_patched, BasePatchRef{0, 0}}};
    const Case cases[] = {
        {kRom, 0x80000404, 0, CodeModLoadingError::ReplacedFunctionMissing, "section: 0x1000 func: 0x80000404"},
        {0x2000, kBody, 0, CodeModLoadingError::ReplacedFunctionMissing, "section: 0x2000 func: 0x80000400"},
        {kRom, kRam + 0x30, 0, CodeModLoadingError::ReplacesBasePatchedFunction, "section: 0x1000 func: 0x80000430"},
        {kRom, kRam + 0x30, 1, CodeModLoadingError::Good, ""},  // forced
        // A body that serves two guest functions cannot be redirected for one.
        {kRom, kRam + 0x28, 0, CodeModLoadingError::FunctionNotHookable, "section: 0x1000 func: 0x80000428"},
    };
    for (const Case& c : cases) {
        syms(b).replacements = {{0, c.rom, c.vram, c.flags}};
        parameter.clear();
        EXPECT_EQ(link(b, parameter, patched), c.want) << c.param;
        EXPECT_EQ(parameter, c.param);
    }

    // Unloading after the failures puts every replaced function back.
    unload_mods(context);
    call(kBody);
    call(kRam + 0x30);
    EXPECT_EQ(g_log, (std::vector<std::string>{"body", "patched"}));
}

TEST_F(LinkingTest, ImportsAreBoundByDependencyAndName) {
    register_export("y3_plain", base_export);
    register_export_with_mod("y3_plain", base_export_with_mod);  // the plain one wins
    register_export_with_mod("y3_with_mod", base_export_with_mod);
    const size_t other = add_mod("other", {mod_fn_1});
    context.opened_mods[other].exports_by_name["shared"] = 0;
    const size_t m = add_mod("alpha", {mod_fn_0, mod_fn_1}, {DependencyRecord{"other", {}, false}});
    context.opened_mods[m].exports_by_name["own"] = 0;
    context.opened_mods[m].native_exports_by_name["native"] = mod_fn_1;
    syms(m).dependencies = {"*", ".", "other"};
    syms(m).imports = {{"y3_plain", 0}, {"y3_with_mod", 0}, {"own", 1}, {"native", 1}, {"shared", 2}};

    std::string parameter;
    ASSERT_EQ(link(m, parameter), CodeModLoadingError::Good) << parameter;
    ASSERT_EQ(code(m).imports.size(), 5u);
    EXPECT_EQ(code(m).imports[0].func, base_export);
    EXPECT_EQ(code(m).imports[2].func, mod_fn_0);
    EXPECT_EQ(code(m).imports[3].func, mod_fn_1);
    EXPECT_EQ(code(m).imports[4].func, mod_fn_1);
    code(m).imports[1].func(rdram, &ctx);
    EXPECT_EQ(g_log, (std::vector<std::string>{"with_mod " + std::to_string(m)}));

    struct Case {
        std::vector<std::string> deps;
        ModSymbolImport import;
        CodeModLoadingError want;
        std::string param;
    };
    const Case cases[] = {
        {{"*"}, {"y3_absent", 0}, CodeModLoadingError::ImportedFunctionNotFound, "*:y3_absent"},
        {{"other"}, {"own", 0}, CodeModLoadingError::ImportedFunctionNotFound, "other:own"},
        {{"."}, {"shared", 0}, CodeModLoadingError::ImportedFunctionNotFound, ".:shared"},
        {{"stranger"},
         {"x", 0},
         CodeModLoadingError::InternalError,
         "Failed to find import dependency while loading code: stranger"},
    };
    for (const Case& c : cases) {
        syms(m).dependencies = c.deps;
        syms(m).imports = {c.import};
        parameter.clear();
        EXPECT_EQ(link(m, parameter), c.want) << c.param;
        EXPECT_EQ(parameter, c.param);
    }
}

TEST_F(LinkingTest, AnImportOfAnAbsentOptionalDependencyLinksAndEndsTheProgramWhenCalled) {
    const size_t m = add_mod("alpha", {mod_fn_0}, {DependencyRecord{"maybe", {}, true}});
    syms(m).dependencies = {"maybe"};
    syms(m).imports = {{"helper", 0}};
    std::string parameter;
    ASSERT_EQ(link(m, parameter), CodeModLoadingError::Good) << parameter;
    dirura::GuestFn* import = code(m).imports.at(0).func;
    ASSERT_NE(import, nullptr);
    EXPECT_EXIT(import(rdram, &ctx), ::testing::ExitedWithCode(1),
                "Fatal error in mod \"Mod alpha\": Called function \"helper\" in unmet optional dependency \"maybe\"");
}

TEST_F(LinkingTest, CallbacksFindTheirEventsOrAreDroppedForAbsentOptionalMods) {
    std::vector<std::pair<size_t, dirura::GuestFn*>> registered;
    set_event_callback_registrar(
        [&](size_t event, size_t, FunctionHandle handle) { registered.emplace_back(event, handle.func); });
    const size_t other = add_mod("other", {});
    context.opened_mods[other].events_by_name["on_tick"] = 2;
    code(other).base_event = 10;
    const size_t m = add_mod("alpha", {mod_fn_0, mod_fn_1},
                             {DependencyRecord{"other", {}, false}, DependencyRecord{"maybe", {}, true},
                              DependencyRecord{"needed", {}, false}});
    context.opened_mods[m].events_by_name["on_own"] = 1;
    code(m).base_event = 4;
    syms(m).dependencies = {"other", ".", "maybe"};
    syms(m).dependency_events = {{0, "on_tick"}, {1, "on_own"}, {2, "on_maybe"}};
    syms(m).callbacks = {{0, 0}, {1, 1}, {2, 0}};
    std::string parameter;
    ASSERT_EQ(link(m, parameter), CodeModLoadingError::Good) << parameter;
    EXPECT_EQ(registered, (std::vector<std::pair<size_t, dirura::GuestFn*>>{{12, mod_fn_0}, {5, mod_fn_1}}));

    struct Case {
        std::vector<std::string> deps;
        ModSymbolDependencyEvent event;
        CodeModLoadingError want;
        std::string param;
    };
    const Case cases[] = {
        {{"*"}, {0, "game_event"}, CodeModLoadingError::CallbackEventNotFound, "*:game_event"},
        {{"other"}, {0, "on_nothing"}, CodeModLoadingError::CallbackEventNotFound, "other:on_nothing"},
        {{"needed"},
         {0, "on_x"},
         CodeModLoadingError::InternalError,
         "Failed to find callback dependency while loading code: needed"},
    };
    for (const Case& c : cases) {
        syms(m).dependencies = c.deps;
        syms(m).dependency_events = {c.event};
        syms(m).callbacks = {{0, 0}};
        parameter.clear();
        EXPECT_EQ(link(m, parameter), c.want) << c.param;
        EXPECT_EQ(parameter, c.param);
    }
    set_event_callback_registrar(nullptr);
}

TEST_F(LinkingTest, ReferenceFailuresAndHooksWithoutASlotStopTheLink) {
    const size_t m = add_mod("alpha", {mod_fn_0});
    std::string parameter;
    code(m).reference_result = CodeModLoadingError::ReferenceSymbolMissing;
    syms(m).replacements.push_back({0, kRom, kBody, 0});
    EXPECT_EQ(link(m, parameter), CodeModLoadingError::ReferenceSymbolMissing);
    EXPECT_EQ(parameter, "game_symbol");
    EXPECT_TRUE(context.patched_functions.empty());  // nothing after the failure was done

    code(m).reference_result = CodeModLoadingError::Good;
    syms(m).replacements.clear();
    syms(m).hooks = {{0, kRom, kBody, 1}};
    EXPECT_EQ(link(m, parameter), CodeModLoadingError::InternalError);
    EXPECT_EQ(parameter, "Failed to register hook");
}

// Hooks through linking and regeneration: the game's callers run the entry
// slot, the body (or a mod's replacement) and the return slot.
TEST_F(LinkingTest, HookedFunctionsRunTheirSlotsAroundTheBodyOrTheReplacement) {
    const size_t a = add_mod("alpha", {entry_hook, return_hook});
    const size_t b = add_mod("beta", {mod_fn_0});
    context.hook_slots = {
        {HookTarget{kRom, kBody, false}, 0}, {HookTarget{kRom, kBody, true}, 1}, {HookTarget{kRom, kOther, false}, 2}};
    setup_hook_slots(3);
    syms(a).hooks = {{0, kRom, kBody, 0}, {1, kRom, kBody, 1}, {0, kRom, kOther, 0}};
    std::string parameter;
    ASSERT_EQ(link(a, parameter), CodeModLoadingError::Good) << parameter;
    const std::vector<PendingHook> hooks = {
        {{kRom, kBody, false}, 0}, {{kRom, kBody, true}, 1}, {{kRom, kOther, false}, 2}};
    ASSERT_TRUE(regenerate_hooked_functions(context, hooks, get_sections_by_rom(), {}).empty());

    ctx.r4 = 3;
    call(kBody);
    call(kOther);
    EXPECT_EQ(g_log, (std::vector<std::string>{"entry a0=3", "body", "return v0=5", "entry a0=3", "other"}));
    EXPECT_EQ(ctx.r2, 5);

    // With a replacement linked first, the hooks wrap the mod's function.
    unload_mods(context);
    context.hook_slots = {{HookTarget{kRom, kBody, false}, 0}, {HookTarget{kRom, kBody, true}, 1}};
    setup_hook_slots(2);
    syms(a).hooks.pop_back();
    syms(b).replacements = {{0, kRom, kBody, 0}};
    ASSERT_EQ(link(a, parameter), CodeModLoadingError::Good);
    ASSERT_EQ(link(b, parameter), CodeModLoadingError::Good);
    ASSERT_TRUE(regenerate_hooked_functions(context, {hooks[0], hooks[1]}, get_sections_by_rom(), {}).empty());
    g_log.clear();
    call(kBody);
    EXPECT_EQ(g_log, (std::vector<std::string>{"entry a0=3", "mod0", "return v0=77"}));
}

TEST_F(LinkingTest, PlanningGroupsFunctionsBySectionAndRefusesUnhookableTargets) {
    RegenerationPlan plan;
    const std::vector<PendingHook> hooks = {
        {{kRom, kBody, false}, 0}, {{kRom, kBody, true}, 1}, {{kRom, kOther, false}, 2}};
    ASSERT_TRUE(plan_hook_regeneration(hooks, get_sections_by_rom(), {}, plan).empty());
    ASSERT_EQ(plan.sections.size(), 1u);
    EXPECT_TRUE(plan.sections[0].relocatable);
    EXPECT_EQ(plan.sections[0].ram, kRam);
    ASSERT_EQ(plan.functions.size(), 2u);
    EXPECT_EQ(plan.host_entries, (std::vector<dirura::GuestFn*>{game_body, game_other}));
    EXPECT_EQ(plan.entry_hooks, (std::unordered_map<size_t, size_t>{{0, 0}, {1, 2}}));
    EXPECT_EQ(plan.return_hooks, (std::unordered_map<size_t, size_t>{{0, 1}}));
    // The relocations of both functions, in offset order; the one at 0x30 lies outside them.
    std::vector<uint32_t> offsets;
    for (const auto& r : plan.relocations) offsets.push_back(r.offset);
    EXPECT_EQ(offsets, (std::vector<uint32_t>{0x4, 0x14}));

    // A hook on a function the project's patches replaced is set aside.
    RegenerationPlan patched_plan;
    const BasePatchedMap patched{{game_patched, BasePatchRef{0, 3}}};
    ASSERT_TRUE(plan_hook_regeneration({{{kRom, kRam + 0x30, false}, 0}}, get_sections_by_rom(), patched, patched_plan)
                    .empty());
    EXPECT_TRUE(patched_plan.functions.empty());
    ASSERT_EQ(patched_plan.patched_hooks.size(), 1u);
    EXPECT_EQ(patched_plan.patched_hooks[0].patch.function_index, 3u);

    struct Case {
        uint32_t rom, vram;
        std::string want;
    };
    const Case cases[] = {
        {kRom, 0x80000404, "Function to be hooked does not exist:section: 0x1000 func: 0x80000404"},
        {0x3000, kBody, "Function to be hooked does not exist:section: 0x3000 func: 0x80000400"},
        {kRom, kRam + 0x20, "Function is not hookable:section: 0x1000 func: 0x80000420"},
        {kRom, kRam + 0x38, "Function is not hookable:section: 0x1000 func: 0x80000438"},
    };
    for (const Case& c : cases) {
        RegenerationPlan p;
        const auto errors = plan_hook_regeneration({{{c.rom, c.vram, false}, 0}}, get_sections_by_rom(), {}, p);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].mod_id, "");
        EXPECT_EQ(errors[0].error, ModLoadingError::CodeLoadFailed);
        EXPECT_EQ(errors[0].detail, c.want);
    }
}

}  // namespace
