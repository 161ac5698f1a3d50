// The functions exported to mods, called as mod code calls them: arguments in
// a0..a2, results in v0 or f0, strings in guest memory and on the guest heap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../startup/startup_fixture.h"
#include "dirura/heap.h"
#include "dirura/memory.h"
#include "dirura/mods.h"
#include "dirura/mods/exports.h"
#include "dirura/pi.h"
#include "testkit/guest.h"

namespace {

using namespace dirura::mods;
namespace cfg = dirura::config;

constexpr uint32_t kArg = 0x80200000;  // where the tests put argument strings

VersionRecord version(const char* text) {
    VersionRecord v;
    EXPECT_TRUE(dirura::parse_version_string(text, v)) << text;
    return v;
}

cfg::ConfigOption option(const std::string& id, cfg::ConfigOptionType type, cfg::ConfigOptionPayload payload) {
    cfg::ConfigOption o;
    o.id = id;
    o.name = id;
    o.type = type;
    o.payload = std::move(payload);
    return o;
}

cfg::ConfigOption number(const std::string& id, double value) {
    return option(id, cfg::ConfigOptionType::Number, cfg::ConfigOptionNumber{-1e12, 1e12, 0.25, 2, false, value});
}
cfg::ConfigOption text(const std::string& id, const std::string& value) {
    return option(id, cfg::ConfigOptionType::String, cfg::ConfigOptionString{value});
}

class ExportsTest : public startup_test::StartupTest {
protected:
    // Mod 0 "user" (requires "lib" 1.2.0 and "old" 2.0.0, optional "opt"),
    // mod 1 "lib" 1.3.0, mod 2 "old" 1.9.9; user, lib and old are loaded.
    static void SetUpTestSuite() {
        std::lock_guard lock(mods_mutex());
        ModContext& context = mod_context();
        ASSERT_TRUE(context.opened_mods.empty());

        cfg::Config config;
        config.append_option(option("flag", cfg::ConfigOptionType::Bool, cfg::ConfigOptionBool{true}));
        config.append_option(option("off", cfg::ConfigOptionType::Bool, cfg::ConfigOptionBool{false}));
        config.append_option(number("pos", 3.75));
        config.append_option(number("neg", -3.75));
        config.append_option(number("huge", 1e10));
        cfg::ConfigOptionEnum choice;
        for (const char* key : {"low", "mid", "high"}) {
            choice.entries.push_back({static_cast<uint32_t>(choice.entries.size()), key, key});
        }
        choice.default_value = 2;
        config.append_option(option("choice", cfg::ConfigOptionType::Enum, choice));
        config.append_option(text("empty", ""));
        config.append_option(text("fifteen", std::string(15, 'f')));
        config.append_option(text("sixteen", std::string(16, 's')));
        config.append_option(text("name", "Quorvale"));

        const auto add = [&](const char* id, const char* ver, std::vector<DependencyRecord> deps, cfg::Config c) {
            ModManifestRecord m;
            m.mod_id = id;
            m.display_name = id;
            m.mod_root_path = std::filesystem::path("mods") / (std::string(id) + ".nrm");
            m.game_ids.push_back("quorvale");
            m.version = version(ver);
            m.dependencies = std::move(deps);
            for (size_t i = 0; i < m.dependencies.size(); i++)
                m.dependencies_by_id.emplace(m.dependencies[i].mod_id, i);
            context.add_opened_mod(std::move(m), std::move(c), {}, {}, {});
        };
        add("user", "4.5.6",
            {{"lib", version("1.2.0"), false}, {"old", version("2.0.0"), false}, {"opt", version("1.0.0"), true}},
            std::move(config));
        add("lib", "1.3.0", {}, {});
        add("old", "1.9.9", {}, {});
        context.loaded_mods_by_id = {{"user", 0}, {"lib", 1}, {"old", 2}};
    }

    void SetUp() override {
        StartupTest::SetUp();
        init_heap(rdram(), 0x81000000);
    }

    uint8_t* rdram() { return mem_.rdram(); }

    void put_string(uint32_t address, const std::string& s) {
        for (size_t i = 0; i < s.size(); i++) dirura::mem_w8(rdram(), address + i, s[i]);
        dirura::mem_w8(rdram(), address + s.size(), 0);
    }
    // Calls an export of the mod-index form with a0 = a string argument.
    MipsContext call(ModExportFn fn, const std::string& arg, size_t mod = 0) {
        put_string(kArg, arg);
        MipsContext ctx;
        ctx.r4 = sext32(kArg);
        fn(rdram(), &ctx, mod);
        return ctx;
    }
    uint32_t allocated() { return heap_stats(rdram()).allocated; }

    testkit::GuestMemory mem_;
};

TEST_F(ExportsTest, ConfigValuesAsIntegerAndDouble) {
    struct Case {
        const char* id;
        int64_t v0;
        double f0;
    };
    const Case cases[] = {
        {"flag", 1, 1.0},   {"off", 0, 0.0},  {"pos", 3, 3.75},    {"neg", -3, -3.75},
        {"choice", 2, 2.0}, {"name", 0, 0.0}, {"missing", 0, 0.0}, {"huge", INT32_MIN, 1e10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call(dirura_get_config_u32, c.id).r2, c.v0) << c.id;
        EXPECT_EQ(call(dirura_get_config_double, c.id).f0.d, c.f0) << c.id;
    }
    // A mod index outside the opened mods sees no value.
    EXPECT_EQ(call(dirura_get_config_u32, "flag", 99).r2, 0);
}

TEST_F(ExportsTest, ConfigStringsAreNewHeapBlocksSizedToTheNextSixteen) {
    const uint32_t before = allocated();
    const auto block_size = [&](const char* id, std::string expected) {
        const MipsContext ctx = call(dirura_get_config_string, id);
        const uint32_t address = static_cast<uint32_t>(ctx.r2);
        EXPECT_NE(address, 0u) << id;
        EXPECT_EQ(read_guest_string(rdram(), address), expected) << id;
        const uint32_t size = allocated() - before;
        MipsContext free_ctx;
        free_ctx.r4 = ctx.r2;
        dirura_free_config_string(rdram(), &free_ctx);
        EXPECT_EQ(allocated(), before) << id;
        return size;
    };
    // What the heap takes for a request of n bytes.
    const auto taken_for = [&](uint32_t n) {
        void* block = heap_alloc(rdram(), n);
        const uint32_t taken = allocated() - before;
        heap_free(rdram(), block);
        return taken;
    };
    EXPECT_EQ(block_size("empty", ""), taken_for(16));
    EXPECT_EQ(block_size("fifteen", std::string(15, 'f')), taken_for(16));
    EXPECT_EQ(block_size("sixteen", std::string(16, 's')), taken_for(32));
    EXPECT_NE(taken_for(16), taken_for(32));
    block_size("name", "Quorvale");

    // Another kind of option gives 0, and freeing 0 does nothing.
    EXPECT_EQ(call(dirura_get_config_string, "pos").r2, 0);
    MipsContext zero;
    dirura_free_config_string(rdram(), &zero);
    EXPECT_EQ(allocated(), before);
}

TEST_F(ExportsTest, AFreeOfSomethingTheHeapDidNotHandOutIsRefused) {
    const MipsContext ctx = call(dirura_get_config_string, "name");
    const uint32_t block = static_cast<uint32_t>(ctx.r2);
    const uint32_t held = allocated();
    for (uint32_t bad : {block + 4, block - 16, 0x80100000u, 0x40000000u, 0xC0001000u}) {
        MipsContext f;
        f.r4 = sext32(bad);
        dirura_free_config_string(rdram(), &f);
        EXPECT_EQ(allocated(), held) << std::hex << bad;
    }
    EXPECT_EQ(read_guest_string(rdram(), block), "Quorvale");
    MipsContext f;
    f.r4 = ctx.r2;
    dirura_free_config_string(rdram(), &f);
    const uint32_t freed = allocated();
    EXPECT_LT(freed, held);
    dirura_free_config_string(rdram(), &f);  // twice: refused
    EXPECT_EQ(allocated(), freed);
}

TEST_F(ExportsTest, GuestStringsWithoutTerminatorAreCapped) {
    const size_t cap = kMaxGuestStringLength;
    for (size_t i = 0; i < cap + 64; i++) dirura::mem_w8(rdram(), kArg + i, 'x');
    EXPECT_EQ(read_guest_string(rdram(), kArg), std::string(cap, 'x'));
    EXPECT_EQ(read_guest_string(rdram(), kArg, 5), "xxxxx");
    // A string that runs into the end of guest memory stops there.
    for (uint32_t a = 0xBFFFFFFC; a != 0xC0000000; a++) dirura::mem_w8(rdram(), a, 'y');
    EXPECT_EQ(read_guest_string(rdram(), 0xBFFFFFFC), "yyyy");
    // An export handed such an id answers without reading past the cap.
    MipsContext ctx;
    ctx.r4 = sext32(kArg);
    dirura_is_dependency_met(rdram(), &ctx, 0);
    EXPECT_EQ(ctx.r2, static_cast<int64_t>(DependencyStatus::NotDeclared));
}

TEST_F(ExportsTest, VersionWordsAndDependencyStates) {
    MipsContext ctx;
    ctx.r4 = sext32(0x80300000);
    ctx.r5 = sext32(0x80300010);
    ctx.r6 = sext32(0x80300020);
    dirura_get_mod_version(rdram(), &ctx, 0);
    EXPECT_EQ(dirura::mem_u32(rdram(), 0x80300000), 4u);
    EXPECT_EQ(dirura::mem_u32(rdram(), 0x80300010), 5u);
    EXPECT_EQ(dirura::mem_u32(rdram(), 0x80300020), 6u);

    const std::pair<const char*, DependencyStatus> cases[] = {
        {"lib", DependencyStatus::Met},
        {"opt", DependencyStatus::NotLoaded},  // optional and not loaded
        {"old", DependencyStatus::WrongVersion},
        {"nobody", DependencyStatus::NotDeclared},
    };
    for (const auto& [id, status] : cases) {
        EXPECT_EQ(call(dirura_is_dependency_met, id).r2, static_cast<int64_t>(status)) << id;
    }
}

TEST_F(ExportsTest, PathsAreAbsoluteUtf8OnTheGuestHeap) {
    const auto returned = [&](const MipsContext& ctx) {
        return read_guest_string(rdram(), static_cast<uint32_t>(ctx.r2));
    };
    MipsContext ctx;
    dirura_get_mod_folder_path(rdram(), &ctx);
    EXPECT_EQ(returned(ctx), std::filesystem::absolute(data() / "mods").string());

    ctx = MipsContext{};
    dirura_get_mod_file_path(rdram(), &ctx, 1);
    EXPECT_EQ(returned(ctx), std::filesystem::absolute("mods/lib.nrm").string());
    EXPECT_TRUE(std::filesystem::path(returned(ctx)).is_absolute());
}

TEST_F(ExportsTest, ChangeSaveFileMovesSavesIntoTheModsFolderAndRefusesEscapes) {
    register_for(startup_test::make_image(), 3);
    dirura::set_save_type(3);
    dirura::start_game(startup_test::kGameId);
    dirura::init_saving(rdram());

    call(dirura_change_save_file, "slot2");
    const auto expected = data() / "saves" / "user" / "slot2.bin";
    EXPECT_EQ(dirura::get_save_file_path(), expected);
    call(dirura_change_save_file, "../../escape");
    EXPECT_EQ(dirura::get_save_file_path(), expected);

    MipsContext ctx;
    dirura_get_save_file_path(rdram(), &ctx);
    EXPECT_EQ(read_guest_string(rdram(), static_cast<uint32_t>(ctx.r2)), std::filesystem::absolute(expected).string());
    dirura::join_save_thread();
}

void first_export(uint8_t*, MipsContext* ctx) { ctx->r2 = 1; }
void second_export(uint8_t*, MipsContext* ctx) { ctx->r2 = 2; }

TEST(ModExportRegistry, TheTenExportsJoinTheirRegistriesAndTheFirstRegistrationStays) {
    register_mod_api_exports();
    for (const char* name : {"dirura_free_config_string", "dirura_get_save_file_path", "dirura_get_mod_folder_path"}) {
        EXPECT_NE(find_export(name), nullptr) << name;
        EXPECT_EQ(find_export_with_mod(name), nullptr) << name;
    }
    for (const char* name :
         {"dirura_get_config_u32", "dirura_get_config_double", "dirura_get_config_string", "dirura_get_mod_version",
          "dirura_change_save_file", "dirura_get_mod_file_path", "dirura_is_dependency_met"}) {
        EXPECT_NE(find_export_with_mod(name), nullptr) << name;
        EXPECT_EQ(find_export(name), nullptr) << name;
    }
    register_export("y4_twice", first_export);
    register_export("y4_twice", second_export);
    EXPECT_EQ(find_export("y4_twice"), &first_export);
    register_mod_api_exports();
    EXPECT_EQ(find_export_with_mod("dirura_get_config_u32"), &dirura_get_config_u32);
}

}  // namespace
