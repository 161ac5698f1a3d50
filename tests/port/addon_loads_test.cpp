// The battle add-on (file 12) and the field modules share the overlay base:
// while a field module is loaded the add-on's addresses reach the module's
// bodies, and after file 12 loads again they reach the add-on's own.
#include <gtest/gtest.h>

#include <vector>

#include "code_loads_fixture.h"
#include "dirura/lookup.h"
#include "game/registration.h"
#include "qv/hook_set.h"
#include "sym/battle_addon.h"
#include "sym/field_modules.h"
#include "testkit/guest.h"

namespace {

namespace ad = sym::battle_addon;
using code_loads_test::registered_body;
using game::sections::boot;
using game::sections::file_12;
using game::sections::file_16;
using game::sections::file_21;

std::vector<uint32_t>* g_bodies = nullptr;
template <uint32_t Tag>
void body(uint8_t*, MipsContext*) {
    g_bodies->push_back(Tag);
}

// A field module linked at the add-on's entry points.
const game::FunctionDecl kModule16[] = {{ad::addon_pose_start, 0x10, &body<16>, "module_pose_start"},
                                        {ad::addon_battle_setup, 0x10, &body<17>, "module_setup"}};

class AddonLoadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_bodies = &bodies_;
        dirura::reset_lookup_for_tests();
        qv::reset_code_loads_for_tests();
        code_loads_test::install_sections(table_, {{&file_16, kModule16}});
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

TEST_F(AddonLoadsTest, TheAddonsAddressesReachTheModuleLoadedLast) {
    dirura::GuestFn* pose_start = registered_body(file_12, ad::addon_pose_start);
    dirura::GuestFn* setup = registered_body(file_12, ad::addon_battle_setup);
    ASSERT_NE(pose_start, nullptr);
    ASSERT_NE(setup, nullptr);
    ASSERT_EQ(file_16.ram, file_12.ram);

    qv::on_code_file_loaded(12, file_12.ram);
    EXPECT_EQ(dirura::lookup_mapped(ad::addon_pose_start), pose_start);

    qv::on_code_file_loaded(16, file_16.ram);
    run(ad::addon_pose_start);
    run(ad::addon_battle_setup);
    EXPECT_EQ(bodies_, (std::vector<uint32_t>{16, 17}));
    // The add-on's other routines are gone with it.
    EXPECT_EQ(dirura::lookup_mapped(ad::addon_menu_position_to_move), nullptr);
    EXPECT_EQ(dirura::lookup_mapped(ad::addon_camera_child_run), nullptr);

    qv::on_code_file_loaded(12, file_12.ram);
    EXPECT_EQ(dirura::lookup_mapped(ad::addon_pose_start), pose_start);
    EXPECT_EQ(dirura::lookup_mapped(ad::addon_battle_setup), setup);
    EXPECT_EQ(dirura::lookup_mapped(ad::addon_menu_position_to_move),
              registered_body(file_12, ad::addon_menu_position_to_move));
}

// With the game's own field module 21: its body replaces the add-on's and the
// add-on's entries have none of their own until file 12 is back.
TEST_F(AddonLoadsTest, AFieldModuleAndTheAddonSwapEachOtherOut) {
    const uint32_t module_fn = sym::fieldmod21::func_80244458_1193FC8;
    dirura::GuestFn* module_body = registered_body(file_21, module_fn);
    ASSERT_NE(module_body, nullptr);

    qv::on_code_file_loaded(21, file_21.ram);
    EXPECT_EQ(dirura::lookup_mapped(module_fn), module_body);
    EXPECT_EQ(dirura::lookup_mapped(ad::addon_battle_setup), nullptr);
    EXPECT_EQ(dirura::lookup_mapped(ad::addon_pose_start), nullptr);

    qv::on_code_file_loaded(12, 0x80400000);  // always at the link address
    EXPECT_EQ(dirura::lookup_mapped(ad::addon_battle_setup), registered_body(file_12, ad::addon_battle_setup));
    EXPECT_NE(dirura::lookup_mapped(module_fn), module_body);

    qv::on_code_file_loaded(21, file_21.ram);
    EXPECT_EQ(dirura::lookup_mapped(module_fn), module_body);
    EXPECT_EQ(dirura::lookup_mapped(ad::addon_battle_setup), nullptr);
}

}  // namespace
