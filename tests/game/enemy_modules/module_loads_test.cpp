// Every enemy module is loaded at the same address: the addresses there reach
// file 58's bodies while it is loaded, and another module's after that one is
// loaded in its place.
#include <gtest/gtest.h>

#include <vector>

#include "../../port/code_loads_fixture.h"
#include "dirura/lookup.h"
#include "game/registration.h"
#include "qv/hook_set.h"
#include "sym/enemy_modules.h"
#include "testkit/guest.h"

namespace {

namespace m58 = sym::enemy58;
using code_loads_test::registered_body;
using game::sections::file_58;
using game::sections::file_59;

std::vector<uint32_t>* g_bodies = nullptr;
template <uint32_t Tag>
void body(uint8_t*, MipsContext*) {
    g_bodies->push_back(Tag);
}

// Another module at the same entries.
const game::FunctionDecl kModule59[] = {{m58::enemy_module_spawn, 0x34, &body<1>, "module59_spawn"},
                                        {m58::enemy_module_main_state, 0x10, &body<2>, "module59_main_state"}};

class EnemyModuleLoadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_bodies = &bodies_;
        dirura::reset_lookup_for_tests();
        qv::reset_code_loads_for_tests();
        code_loads_test::install_sections(table_, {{&file_59, kModule59}});
    }
    void TearDown() override {
        dirura::reset_lookup_for_tests();
        qv::reset_code_loads_for_tests();
        g_bodies = nullptr;
    }
    void run(uint32_t vram) { dirura::lookup_mapped(vram)(mem_.rdram(), &ctx_); }

    testkit::GuestMemory mem_;
    MipsContext ctx_{};
    std::vector<uint32_t> bodies_;
    game::SectionTable table_;
};

TEST_F(EnemyModuleLoadsTest, TheModuleAddressReachesTheModuleLoadedLast) {
    ASSERT_EQ(file_58.ram, file_59.ram);
    const uint32_t entries[] = {m58::enemy_module_spawn,     m58::enemy_module_main_state,
                                m58::enemy_module_react,     m58::enemy_module_spawn_alt,
                                m58::enemy_module_alt_state, m58::enemy_module_kind_action};
    for (uint32_t e : entries) ASSERT_NE(registered_body(file_58, e), nullptr) << std::hex << e;

    qv::on_code_file_loaded(58, file_58.ram);
    for (uint32_t e : entries) EXPECT_EQ(dirura::lookup_mapped(e), registered_body(file_58, e)) << std::hex << e;

    qv::on_code_file_loaded(59, file_59.ram);
    run(m58::enemy_module_spawn);
    run(m58::enemy_module_main_state);
    EXPECT_EQ(bodies_, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(dirura::lookup_mapped(m58::enemy_module_react), nullptr);  // gone with file 58

    qv::on_code_file_loaded(58, file_58.ram);
    for (uint32_t e : entries) EXPECT_EQ(dirura::lookup_mapped(e), registered_body(file_58, e)) << std::hex << e;
}

}  // namespace
