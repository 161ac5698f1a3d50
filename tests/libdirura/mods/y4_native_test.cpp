// Native mod libraries: loaded from the mod's folder only when allowed, by
// plain names, with their API version and listed functions checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "dirura/lookup.h"
#include "dirura/mods.h"
#include "dirura/mods/native.h"
#include "dirura/mods/symbols.h"
#include "testkit/files.h"

namespace {

using namespace dirura::mods;
namespace fs = std::filesystem;

class NativeTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("QV_NATIVE_MOD_LIBRARIES");
        set_native_mod_libraries_allowed(true);
        fs::create_directories(mods());
        fs::create_directories(folder.path() / "outside");
        fs::copy_file(QV_NATIVE_V1, mods() / "extra.so");
        fs::copy_file(QV_NATIVE_V1, mods() / "extra2.so");
        fs::copy_file(QV_NATIVE_V2, mods() / "v2.so");
        fs::copy_file(QV_NATIVE_NO_VERSION, mods() / "nover.so");
        fs::copy_file(QV_NATIVE_V1, folder.path() / "outside" / "out.so");
        fs::create_symlink(folder.path() / "outside" / "out.so", mods() / "link.so");
        mod.manifest.mod_id = "native";
        mod.manifest.mod_root_path = mods() / "native.nrm";
    }
    void TearDown() override {
        reset_native_mod_libraries_setting();
        unsetenv("QV_NATIVE_MOD_LIBRARIES");
    }
    fs::path mods() const { return folder.path() / "mods"; }

    CodeModLoadingError load(const std::string& name, std::vector<std::string> functions = {"native_add"}) {
        parameter.clear();
        return load_native_library(mod, {name, std::move(functions)}, parameter);
    }

    testkit::TempFolder folder{"qv_mods_y4_"};
    ModRecord mod;
    std::string parameter;
};

TEST_F(NativeTest, AnAllowedLibraryLoadsFromTheModsFolderAndItsFunctionsRun) {
    ASSERT_EQ(load("extra"), CodeModLoadingError::Good) << parameter;
    ASSERT_EQ(mod.native_library_handles.size(), 1u);
    dirura::GuestFn* add = mod.native_exports_by_name.at("native_add");
    MipsContext ctx;
    ctx.r4 = 2;
    ctx.r5 = 3;
    add(nullptr, &ctx);
    EXPECT_EQ(ctx.r2, 5);
}

TEST_F(NativeTest, NativeLibrariesAreOffUnlessTheUserOptsIn) {
    reset_native_mod_libraries_setting();
    EXPECT_FALSE(native_mod_libraries_allowed());
    EXPECT_EQ(load("extra"), CodeModLoadingError::LibraryLoadFailed);
    EXPECT_NE(parameter.find("QV_NATIVE_MOD_LIBRARIES"), std::string::npos) << parameter;
    EXPECT_TRUE(mod.native_library_handles.empty());
    EXPECT_TRUE(mod.native_exports_by_name.empty());

    setenv("QV_NATIVE_MOD_LIBRARIES", "", 1);
    EXPECT_TRUE(native_mod_libraries_allowed());
    EXPECT_EQ(load("extra"), CodeModLoadingError::Good) << parameter;
    // A setting overrides the switch.
    set_native_mod_libraries_allowed(false);
    EXPECT_FALSE(native_mod_libraries_allowed());
}

TEST_F(NativeTest, NamesThatAreNotPlainFileNamesAndLinksOutOfTheFolderAreRefused) {
    for (const std::string& name :
         std::vector<std::string>{"../outside/out", "sub/extra", "..", "", "a\\b", std::string("ex\0tra", 6)}) {
        EXPECT_EQ(load(name), CodeModLoadingError::LibraryLoadFailed) << name;
    }
    EXPECT_TRUE(mod.native_library_handles.empty());
    EXPECT_EQ(load("link"), CodeModLoadingError::LibraryLoadFailed);
    EXPECT_EQ(parameter, "link.so");
    EXPECT_EQ(load("missing"), CodeModLoadingError::LibraryLoadFailed);
    EXPECT_EQ(parameter, "missing.so");
    EXPECT_TRUE(mod.native_exports_by_name.empty());
}

TEST_F(NativeTest, ApiVersionsAndListedFunctionsAreChecked) {
    struct Case {
        std::string name;
        std::vector<std::string> functions;
        CodeModLoadingError error;
        std::string parameter;
    };
    const Case cases[] = {
        {"v2", {"native_add"}, CodeModLoadingError::LibraryUnsupportedApiVersion, "v2.so:2"},
        {"nover", {"native_add"}, CodeModLoadingError::LibraryMissingApiVersion, "nover.so"},
        {"extra", {"native_add", "nope"}, CodeModLoadingError::NativeExportNotFound, "extra:nope"},
    };
    for (const Case& c : cases) {
        mod.native_exports_by_name.clear();
        EXPECT_EQ(load(c.name, c.functions), c.error) << c.name;
        EXPECT_EQ(parameter, c.parameter) << c.name;
    }

    std::string p;
    EXPECT_EQ(check_mod_api_version(1, p), CodeModLoadingError::Good);
    EXPECT_EQ(check_mod_api_version(0xFFFFFFFF, p), CodeModLoadingError::LibraryMissingApiVersion);
    EXPECT_EQ(check_mod_api_version(7, p), CodeModLoadingError::LibraryUnsupportedApiVersion);
    EXPECT_EQ(p, "7");
}

TEST_F(NativeTest, ANameListedByTwoLibrariesOfTheModIsADuplicate) {
    mod.manifest.native_libraries = {{"extra", {"native_add"}}, {"extra2", {"native_add"}}};
    mod.native_exports_by_name.emplace("stale", nullptr);
    EXPECT_EQ(load_native_libraries(mod, parameter), CodeModLoadingError::DuplicateExports);
    EXPECT_EQ(parameter, "native_add");
    EXPECT_FALSE(mod.native_exports_by_name.contains("stale"));
    EXPECT_EQ(mod.native_library_handles.size(), 2u);

    mod.manifest.native_libraries.pop_back();
    EXPECT_EQ(load_native_libraries(mod, parameter), CodeModLoadingError::Good);
    EXPECT_EQ(mod.native_exports_by_name.size(), 1u);
}

}  // namespace

namespace {

uint32_t g_triggered = UINT32_MAX;
void record_trigger(uint8_t*, MipsContext* ctx, uint32_t event) {
    g_triggered = event;
    ctx->r3 = 1;
}
void import_one(uint8_t*, MipsContext* ctx) { ctx->r4 += 10; }

ModSymbols two_functions() {
    ModSymbols symbols;
    symbols.functions.resize(2);
    symbols.functions[0].name = "mod_main";
    return symbols;
}

TEST(CodeLibrary, ServicesAreWrittenAndFunctionsReachedByName) {
    set_native_mod_libraries_allowed(true);
    ModCodeServices services;
    services.base_event_index = 5;
    services.dirura_trigger_event = record_trigger;
    DynamicLibraryCodeHandle handle(QV_NATIVE_CODE, two_functions(), services);
    ASSERT_TRUE(handle.good());
    EXPECT_EQ(handle.get_api_version(), 1u);
    EXPECT_EQ(handle.get_base_event_index(), 5u);

    handle.set_imported_function(1, {import_one});
    EXPECT_THROW(handle.set_imported_function(0, {}), std::bad_variant_access);
    handle.set_local_section_address(1, static_cast<int32_t>(0x81000400u));

    MipsContext ctx;
    ctx.r4 = 1;
    handle.get_function_handle(0).func(nullptr, &ctx);
    EXPECT_EQ(ctx.r4, 11);
    EXPECT_EQ(g_triggered, 6u);
    handle.get_function_handle(1).func(nullptr, &ctx);
    EXPECT_EQ(static_cast<uint32_t>(ctx.r2), 0x81000400u);

    // No reference relocations: nothing to fill.
    std::string parameter;
    EXPECT_EQ(handle.populate_reference_symbols(two_functions(), parameter), CodeModLoadingError::Good);
    // A jal into a game function that does not exist names it.
    ModSymbols referencing = two_functions();
    referencing.sections.resize(1);
    referencing.sections[0].relocs = {{0x80400000, kRelocMips26, kSectionImport, 0, 0, true},
                                      {0x80400008, kRelocMips26, 0x1a, 0x40, 0, true}};
    EXPECT_EQ(handle.populate_reference_symbols(referencing, parameter), CodeModLoadingError::ReferenceSymbolMissing);
    EXPECT_EQ(parameter, "section: 1a func offset: 0x40");
    reset_native_mod_libraries_setting();
}

TEST(CodeLibrary, AMissingFunctionOrVariableOrTheOptOutLeavesTheHandleNotGood) {
    set_native_mod_libraries_allowed(true);
    ModSymbols three = two_functions();
    three.functions.resize(3);  // no "mod_func_2"
    EXPECT_FALSE(DynamicLibraryCodeHandle(QV_NATIVE_CODE, three, {}).good());
    EXPECT_FALSE(DynamicLibraryCodeHandle(QV_NATIVE_CODE_NO_SECTIONS, two_functions(), {}).good());
    set_native_mod_libraries_allowed(false);
    EXPECT_FALSE(DynamicLibraryCodeHandle(QV_NATIVE_CODE, two_functions(), {}).good());
    reset_native_mod_libraries_setting();
}

}  // namespace

namespace {

class LoadModCode : public ::testing::Test {
protected:
    void SetUp() override {
        set_native_mod_libraries_allowed(true);
        ModManifestRecord m;
        m.mod_id = "offline";
        m.display_name = "offline";
        m.mod_root_path = folder.path() / "abc.offline.nrm";
        context.add_opened_mod(std::move(m), {}, {}, {}, {});
        fs::copy_file(QV_NATIVE_CODE, folder.path() / "abc.offline.so");
        ModSymbols& symbols = mod_symbols(context, 0);
        symbols = two_functions();
        symbols.sections.resize(1);
        symbols.sections[0].vram = 0x80400000;
        symbols.functions[0].vram = 0x80400000;
        symbols.functions[1].vram = 0x80400020;
        context.opened_mods[0].section_load_addresses = {0x81200000};
    }
    void TearDown() override { reset_native_mod_libraries_setting(); }

    testkit::TempFolder folder{"qv_mods_y4_code_"};
    ModContext context;
    std::string parameter;
};

TEST_F(LoadModCode, AnOfflineArchiveUsesItsLibraryAndItsFunctionsJoinTheFunctionMapAtTheirLoadAddresses) {
    ASSERT_EQ(load_mod_code(context, nullptr, 0, 3, parameter), CodeModLoadingError::Good) << parameter;
    auto* ops = code_ops(context.opened_mods[0].code_handle.get());
    ASSERT_NE(ops, nullptr);
    EXPECT_EQ(ops->get_base_event_index(), 3u);
    EXPECT_EQ(::get_function(0x81200000), ops->get_function_handle(0).func);
    EXPECT_EQ(::get_function(0x81200020), ops->get_function_handle(1).func);
}

TEST_F(LoadModCode, FailuresOfACodeLibraryMod) {
    ModSymbols& symbols = mod_symbols(context, 0);
    // The library missing (before any load, which would keep it mapped).
    fs::remove(folder.path() / "abc.offline.so");
    EXPECT_EQ(load_mod_code(context, nullptr, 0, 0, parameter), CodeModLoadingError::OfflineLibraryLoadFailed);
    EXPECT_EQ(parameter, (folder.path() / "abc.offline.so").string());
    EXPECT_EQ(context.opened_mods[0].code_handle, nullptr);
    fs::copy_file(QV_NATIVE_CODE, folder.path() / "abc.offline.so");

    // A replacement of a hooked game function.
    symbols.replacements.push_back({1, 0x1000, 0x80001234, 0});
    context.hook_slots[{0x1000, 0x80001234, false}] = 0;
    EXPECT_EQ(load_mod_code(context, nullptr, 0, 0, parameter), CodeModLoadingError::OfflineModHookedByOtherMod);
    symbols.replacements.clear();

    // A function in a section the symbol file does not have.
    symbols.functions[1].section_index = 4;
    EXPECT_EQ(load_mod_code(context, nullptr, 0, 0, parameter), CodeModLoadingError::SymbolFileParseFailed);
    symbols.functions[1].section_index = 0;
}

}  // namespace
