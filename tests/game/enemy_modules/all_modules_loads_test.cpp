// Every enemy module's entries once its file is loaded (the template's
// shared spawns and kind actions where the module holds them, its own
// functions otherwise), and loads of one module after another at their common
// address.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "../../port/code_loads_fixture.h"
#include "all_modules.h"
#include "qv/hook_set.h"

namespace {

using namespace enemy_module_test;
using code_loads_test::registered_body;

class EnemyModulesLoadedTest : public ::testing::Test {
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

    // After loading m's file, each entry reaches the body m registers there,
    // which is the template's shared body where m holds one.
    void expect_loaded(const Module& m) {
        const uint32_t entries[] = {m.spawn, m.main_state, m.react, m.spawn_alt, m.alt_state, m.kind_action};
        for (uint32_t e : entries) {
            dirura::GuestFn* own = registered_body(*m.section, e);
            ASSERT_NE(own, nullptr) << "file " << m.file << " " << std::hex << e;
            EXPECT_EQ(dirura::lookup_mapped(e), own) << "file " << m.file << " " << std::hex << e;
        }
        if (dirura::GuestFn* s = shared_spawn(m)) EXPECT_EQ(registered_body(*m.section, m.spawn), s) << m.file;
        if (dirura::GuestFn* k = shared_kind_action(m))
            EXPECT_EQ(registered_body(*m.section, m.kind_action), k) << m.file;
    }

    game::SectionTable table_;
};

TEST_F(EnemyModulesLoadedTest, EachFileBringsItsOwnAndTheSharedBodies) {
    for (const Module& m : kModules) {
        qv::on_code_file_loaded(m.file, m.section->ram);
        expect_loaded(m);
    }
}

TEST_F(EnemyModulesLoadedTest, LoadingOneModuleAfterAnotherSwitchesEveryEntry) {
    // Forward, backward, and every module after every other.
    std::vector<const Module*> order;
    for (const Module& m : kModules) order.push_back(&m);
    for (auto it = std::rbegin(kModules); it != std::rend(kModules); ++it) order.push_back(&*it);
    for (const Module& a : kModules)
        for (const Module& b : kModules) {
            order.push_back(&a);
            order.push_back(&b);
        }
    for (const Module* m : order) {
        qv::on_code_file_loaded(m->file, m->section->ram);
        expect_loaded(*m);
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(EnemyModuleBodies, OwnFunctionsAreNotSharedBetweenModules) {
    for (const Module& a : kModules)
        for (const Module& b : kModules) {
            if (a.file >= b.file) continue;
            for (uint32_t e : {a.main_state, a.react, a.spawn_alt, a.alt_state}) {
                dirura::GuestFn* fa = registered_body(*a.section, e);
                for (uint32_t f : {b.main_state, b.react, b.spawn_alt, b.alt_state})
                    EXPECT_NE(fa, registered_body(*b.section, f)) << a.file << " " << b.file;
            }
        }
}

}  // namespace
