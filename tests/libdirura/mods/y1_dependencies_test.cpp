// Version comparison, the dependency check of a mod against the mods taking
// part in a load, and the fatal report of a call into an unmet optional
// dependency.
#include <gtest/gtest.h>

#include "dirura/mods.h"
#include "dirura/mods/loading.h"
#include "dirura/mods/symbols.h"

namespace {

using namespace dirura::mods;

VersionRecord v(const std::string& text) {
    VersionRecord r;
    EXPECT_TRUE(dirura::parse_version_string(text, r)) << text;
    return r;
}

TEST(ModVersions, ComparedByMajorMinorPatchAsNumbers) {
    struct Case {
        const char* a;
        const char* b;
        bool lower;
    };
    const Case cases[] = {
        {"1.2.2", "1.2.3", true},       {"1.2.3", "1.2.3", false},      {"1.10.0", "1.2.3", false},
        {"1.9.9", "1.10.0", true},      {"2.0.0", "1.99.99", false},    {"0.0.0", "0.0.1", true},
        {"1.2.3", "1.2.3-beta", false}, {"1.2.3-beta", "1.2.3", false},
    };
    for (const Case& c : cases) EXPECT_EQ(version_lower(v(c.a), v(c.b)), c.lower) << c.a << " < " << c.b;
}

class ModDependencies : public ::testing::Test {
protected:
    size_t add(const std::string& id, const std::string& version, std::vector<DependencyRecord> deps = {}) {
        ModManifestRecord m;
        m.mod_id = id;
        m.display_name = "Mod " + id;
        m.version = v(version);
        m.dependencies = std::move(deps);
        for (size_t i = 0; i < m.dependencies.size(); i++) m.dependencies_by_id.emplace(m.dependencies[i].mod_id, i);
        context.add_opened_mod(std::move(m), {}, {0}, {}, {});
        const size_t index = context.opened_mods.size() - 1;
        context.opened_mods[index].toggles_while_running = true;
        return index;
    }
    void take_part(size_t index) {
        context.loaded_mods_by_id.emplace(context.opened_mods[index].manifest.mod_id, index);
    }

    ModContext context;
};

TEST_F(ModDependencies, RequiredDependenciesAgainstTheLoadedMods) {
    struct Case {
        const char* name;
        DependencyRecord dependency;
        const char* loaded_version;  // null: the dependency does not take part
        std::vector<DependencyFailure> expected;
    };
    const std::vector<Case> cases = {
        {"no version asked", {"dep", v("0.0.0"), false}, "0.0.1", {}},
        {"higher minor as a number", {"dep", v("1.2.3"), false}, "1.10.0", {}},
        {"one patch short",
         {"dep", v("1.2.3"), false},
         "1.2.2",
         {{ModLoadingError::WrongDependencyVersion, "requires mod \"dep\" 1.2.3, got 1.2.2"}}},
        {"no upper bound", {"dep", v("1.2.3"), false}, "2.0.0", {}},
        {"suffix ignored", {"dep", v("1.2.3-beta"), false}, "1.2.3", {}},
        {"absent", {"dep", v("1.0.0"), false}, nullptr, {{ModLoadingError::MissingDependency, "dep"}}},
        {"optional and too old", {"dep", v("3.0.0"), true}, "1.0.0", {}},
        {"optional and absent", {"dep", v("3.0.0"), true}, nullptr, {}},
    };
    for (const Case& c : cases) {
        context.opened_mods.clear();
        context.loaded_mods_by_id.clear();
        const size_t mod = add("mod", "1.0.0", {c.dependency});
        take_part(mod);
        const size_t dep = add("dep", c.loaded_version ? c.loaded_version : "1.0.0");
        if (c.loaded_version) take_part(dep);

        std::vector<DependencyFailure> out = {{ModLoadingError::InvalidGame, "stale"}};
        check_dependencies(context, context.opened_mods[mod], out);
        ASSERT_EQ(out.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < out.size(); i++) {
            EXPECT_EQ(out[i].code, c.expected[i].code) << c.name;
            EXPECT_EQ(out[i].parameter, c.expected[i].parameter) << c.name;
        }
        EXPECT_FALSE(context.opened_mods[mod].toggles_while_running) << c.name;
        // A required dependency found loaded can no longer be toggled while running.
        EXPECT_EQ(context.opened_mods[dep].toggles_while_running, c.dependency.optional || !c.loaded_version) << c.name;
    }
}

TEST_F(ModDependencies, EveryMissingDependencyIsReportedInManifestOrder) {
    const size_t mod = add("mod", "1.0.0", {{"x", {}, false}, {"y", {}, false}, {"z", {}, false}});
    std::vector<DependencyFailure> out;
    check_dependencies(context, context.opened_mods[mod], out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].parameter, "x");
    EXPECT_EQ(out[2].parameter, "z");

    const size_t plain = add("plain", "1.0.0");
    check_dependencies(context, context.opened_mods[plain], out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(context.opened_mods[plain].toggles_while_running);
}

TEST(ModUnmetDependency, MessageNamesTheModTheFunctionAndTheDependency) {
    EXPECT_EQ(unmet_dependency_message("Nice Mod", "get_thing", "helper"),
              "Fatal error in mod \"Nice Mod\": Called function \"get_thing\" in unmet optional dependency "
              "\"helper\".\n");
}

// Opens a mod whose second import belongs to the dependency "helper" and
// calls that import as its trampoline would.
[[noreturn]] void call_unmet_import() {
    size_t index = 0;
    {
        std::lock_guard lock(mods_mutex());
        ModContext& context = mod_context();
        ModManifestRecord m;
        m.mod_id = "m";
        m.display_name = "Nice Mod";
        context.add_opened_mod(std::move(m), {}, {0}, {}, {});
        index = context.opened_mods.size() - 1;
        ModSymbols& symbols = mod_symbols(context, index);
        symbols.dependencies = {"*", "helper"};
        symbols.imports = {{"a", 0}, {"get_thing", 1}};
    }
    unmet_dependency_handler(nullptr, nullptr, (uint64_t{1} << 32) | index);
}

TEST(ModUnmetDependencyDeathTest, ACallEndsTheProcessWithStatusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(call_unmet_import(), ::testing::ExitedWithCode(1),
                "Fatal error in mod \"Nice Mod\": Called function \"get_thing\" in unmet optional dependency "
                "\"helper\"");
}

}  // namespace
