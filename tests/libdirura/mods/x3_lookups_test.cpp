// Mod support's lookups over the runtime's section table, the patch sections
// and the export registry.
#include <gtest/gtest.h>

#include <cstdint>

#include "dirura/lookup.h"
#include "dirura/mods/lookups.h"

namespace {

using namespace dirura::mods;

void fn_a(uint8_t*, MipsContext*) {}
void fn_b(uint8_t*, MipsContext*) {}
void fn_c(uint8_t*, MipsContext*) {}
void fn_d(uint8_t*, MipsContext*) {}
void fn_patch(uint8_t*, MipsContext*) {}

class LookupsTest : public ::testing::Test {
protected:
    // Registered out of cartridge order: the section index is the position
    // after init_overlays sorts the table.
    SectionFunction high_funcs[2] = {{fn_c, 0x0, 8}, {fn_d, 0x40, 8}};
    SectionFunction low_funcs[3] = {{fn_a, 0x0, 8}, {fn_b, 0x10, 8}, {fn_patch, 0x10, 8}};
    SectionRelocation relocs[1] = {{0x4, 0x8, 1, 4}};
    CodeSection sections[2] = {
        {0x2000, 0x80300000, 0x80, high_funcs, 2, relocs, 1, 1},
        {0x1000, 0x80200000, 0x100, low_funcs, 3, nullptr, 0, 0},
    };

    void SetUp() override {
        register_overlays(sections, 2, 2, nullptr, 0);
        init_overlays();
    }
    void TearDown() override {
        register_patch_sections(nullptr, 0, nullptr, 0);
        dirura::reset_lookup_for_tests();
    }
};

TEST_F(LookupsTest, FunctionsAreFoundBySectionIndexOrCartridgeAddressWithinTheSectionOnly) {
    struct Case {
        uint16_t index;
        uint32_t offset;
        dirura::GuestFn* expected;
    };
    const Case by_index[] = {
        {0, 0x0, fn_a},      {0, 0x10, fn_b},        // the first entry at an offset answers
        {1, 0x40, fn_d},     {0, 0x8, nullptr},      // no function starts there
        {0, 0x100, nullptr},                         // offset equal to the section's size
        {2, 0x0, nullptr},   {0xFFFF, 0x0, nullptr}  // no such section
    };
    for (const Case& c : by_index) {
        EXPECT_EQ(get_function_by_section_index(c.index, c.offset), c.expected) << c.index << " " << c.offset;
        SectionFunction entry{};
        EXPECT_EQ(get_section_function_entry(c.index, c.offset, entry), c.expected != nullptr);
        if (c.expected) EXPECT_EQ(entry.func, c.expected);
    }

    EXPECT_EQ(get_function_by_section_rom(0x1000, 0x80200010), fn_b);
    EXPECT_EQ(get_function_by_section_rom(0x2000, 0x80300040), fn_d);
    EXPECT_EQ(get_function_by_section_rom(0x2000, 0x802FFFF0), nullptr);  // below the load address
    EXPECT_EQ(get_function_by_section_rom(0x2000, 0x80300080), nullptr);  // at the section's end
    EXPECT_EQ(get_function_by_section_rom(0x3000, 0x80300000), nullptr);  // no section there

    EXPECT_EQ(get_section_ram(0), 0x80200000u);
    EXPECT_EQ(get_section_ram(1), 0x80300000u);
    EXPECT_EQ(get_section_ram(7), 0xFFFFFFFFu);
    const auto& by_rom = get_sections_by_rom();
    ASSERT_EQ(by_rom.size(), 2u);
    EXPECT_EQ(by_rom.at(0x1000), 0u);
    EXPECT_EQ(by_rom.at(0x2000), 1u);

    const SectionRelocations r = get_section_relocations(1);
    ASSERT_EQ(r.count, 1u);
    EXPECT_EQ(r.entries[0].target_section, 1u);
    EXPECT_EQ(get_section_relocations(0).entries, nullptr);
    EXPECT_EQ(get_section_relocations(9).count, 0u);
}

TEST_F(LookupsTest, AnOverrideReplacesTheEntryAndTheLastOneWins) {
    load_overlay(0, 0x80200000);
    EXPECT_EQ(dirura::lookup_mapped(0x80200000), fn_a);
    register_function_override(0x80200000, fn_c);
    register_function_override(0x80200000, fn_d);
    EXPECT_EQ(dirura::lookup_mapped(0x80200000), fn_d);
    register_function_override(0x81000000, fn_a);  // outside the game's code: inserted
    EXPECT_EQ(dirura::lookup_mapped(0x81000000), fn_a);
}

TEST_F(LookupsTest, PatchSectionsAreEmptyUntilRegisteredAndMarkTheGameFunctionsTheyShare) {
    EXPECT_TRUE(collect_base_patched_functions().empty());
    EXPECT_EQ(get_patch_binary().size, 0u);
    EXPECT_EQ(get_patch_section_ram(0), 0xFFFFFFFFu);
    EXPECT_EQ(get_patch_section_rom(0), 0xFFFFFFFFu);
    EXPECT_EQ(get_patch_section_function(0, 0), nullptr);
    EXPECT_TRUE(get_patch_sections_by_rom().empty());

    // The patch's first function replaced the game function at 0x80200010
    // (fn_patch), its second is new code.
    SectionFunction patch_funcs[2] = {{fn_patch, 0x0, 8}, {fn_patch, 0x8, 8}};
    CodeSection patch[1] = {{0x9000, 0x80400000, 0x20, patch_funcs, 2, nullptr, 0, 0}};
    const uint8_t image[4] = {1, 2, 3, 4};
    register_patch_sections(patch, 1, image, sizeof image);

    const auto patched = collect_base_patched_functions();
    ASSERT_EQ(patched.size(), 1u);
    EXPECT_EQ(patched.at(fn_patch).patch_section_index, 0u);
    EXPECT_EQ(patched.at(fn_patch).function_index, 0u);  // first occurrence wins

    EXPECT_EQ(get_patch_binary().size, 4u);
    EXPECT_EQ(get_patch_section_ram(0), 0x80400000u);
    EXPECT_EQ(get_patch_section_rom(0), 0x9000u);
    EXPECT_EQ(get_patch_section_rom(1), 0xFFFFFFFFu);
    EXPECT_EQ(get_patch_section_function(0, 1), &patch_funcs[1]);
    EXPECT_EQ(get_patch_section_function(0, 2), nullptr);
    SectionFunction entry{};
    EXPECT_TRUE(get_patch_section_function_entry(0, 0x8, entry));
    EXPECT_FALSE(get_patch_section_function_entry(0, 0x20, entry));
    EXPECT_EQ(get_patch_sections_by_rom().at(0x9000), 0u);
}

TEST(ModLookups, TheGameDeclaresNoEventsAndUnknownExportsAreNull) {
    for (const char* name : {"", "on_frame", "dirura_alloc_missing"}) {
        EXPECT_EQ(find_base_event(name), UINT64_MAX) << name;
        EXPECT_EQ(find_base_export(std::string("x3_never_registered_") + name), nullptr);
        EXPECT_EQ(find_base_export_with_mod(std::string("x3_never_registered_") + name), nullptr);
    }
    EXPECT_EQ(get_base_event_count(), 0u);
}

}  // namespace
