// The scene-script engine (game file 25) and the gameplay common overlay (game
// file 9) are loaded at the same address: the addresses there reach the bodies
// of the file loaded last, and the engine's again once it is loaded again.
#include <gtest/gtest.h>

#include <vector>

#include "../../../port/code_loads_fixture.h"
#include "dirura/lookup.h"
#include "game/registration.h"
#include "qv/hook_set.h"
#include "sym/common.h"
#include "sym/scene_script.h"

namespace {

using code_loads_test::registered_body;
using game::sections::file_25;
using game::sections::file_9;

std::vector<game::FunctionDecl> decls_of(const game::SectionInfo& section) {
    std::vector<game::FunctionDecl> out;
    for (const auto& t : game::registered_tables())
        if (t.section->number == section.number) out.insert(out.end(), t.decls.begin(), t.decls.end());
    return out;
}

class SceneEngineLoadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dirura::reset_lookup_for_tests();
        qv::reset_code_loads_for_tests();
        code_loads_test::install_sections(table_, {});
    }
    void TearDown() override {
        dirura::reset_lookup_for_tests();
        qv::reset_code_loads_for_tests();
    }

    // Every address of `loaded` reaches its own body; every address of
    // `other` that `loaded` has no function at reaches nothing.
    void expect_loaded(const game::SectionInfo& loaded, const game::SectionInfo& other) {
        for (const auto& d : decls_of(loaded)) EXPECT_EQ(dirura::lookup_mapped(d.vram), d.func) << d.name;
        for (const auto& d : decls_of(other)) {
            if (registered_body(loaded, d.vram) != nullptr) continue;
            EXPECT_EQ(dirura::lookup_mapped(d.vram), nullptr) << d.name << " stayed after its file was replaced";
        }
    }

    game::SectionTable table_;
};

TEST_F(SceneEngineLoadsTest, TheSharedAddressReachesTheFileLoadedLast) {
    ASSERT_EQ(file_25.ram, file_9.ram);
    const uint32_t entry = sym::scene_script::scene_engine_start;
    ASSERT_EQ(entry, file_25.ram);
    ASSERT_EQ(sym::common::camera_mode_set, entry);
    dirura::GuestFn* engine = registered_body(file_25, entry);
    dirura::GuestFn* common = registered_body(file_9, entry);
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(common, nullptr);
    ASSERT_NE(engine, common);
    ASSERT_GT(decls_of(file_25).size(), 1u);

    for (int round = 0; round < 2; round++) {
        qv::on_code_file_loaded(25, file_25.ram);
        EXPECT_EQ(dirura::lookup_mapped(entry), engine) << round;
        expect_loaded(file_25, file_9);

        qv::on_code_file_loaded(9, file_9.ram);
        EXPECT_EQ(dirura::lookup_mapped(entry), common) << round;
        expect_loaded(file_9, file_25);
    }
    qv::on_code_file_loaded(25, file_25.ram);
    EXPECT_EQ(dirura::lookup_mapped(entry), engine);
    expect_loaded(file_25, file_9);
}

}  // namespace
