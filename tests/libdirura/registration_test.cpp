// Registration of game functions: compile-time checks of a file's table and the
// section table built from every file.
#include <gtest/gtest.h>

#include "dirura/memory.h"
#include "game/registration.h"
#include "game/symbols.h"

namespace {

void fn_a(uint8_t*, MipsContext*) {}
void fn_b(uint8_t*, MipsContext*) {}
void func_80000500_1100(uint8_t*, MipsContext*) {}

using game::detail::CheckResult;

constexpr game::SectionInfo kSection{0, "test", 0, 0x1000, 0x80000400, 0x1000, 0};

TEST(RegistrationCheck, AcceptsASoundTable) {
    constexpr game::FunctionDecl decls[] = {
        {0x80000400, 0x10, fn_a, "ns::fn_a"},
        {0x80000500, 0x10, func_80000500_1100, "game::boot::func_80000500_1100"},
        {0x800013F0, 0x10, fn_b, "fn_b"},
    };
    static_assert(game::detail::check_table(decls, kSection));
    EXPECT_EQ(game::detail::check_table_result(decls, 3, kSection), CheckResult::ok);
}

// Registrations against the symbol rows: a name that disagrees with the row at
// its address, a data row, an address with no row; unregistered function rows
// are listed, data rows are not.
TEST(SymbolCheck, RegistrationsAgreeWithTheRows) {
    constexpr game::SectionInfo boot{0, "boot", 0, 0x1000, 0x80000400, 0x1000, 0};
    constexpr game::SectionInfo other{1, "other", 0, 0x2000, 0x80000400, 0x1000, 0};
    const game::SymbolRow rows[] = {
        {"boot", "fn_a", 0x80000400, true},   {"boot", "fn_b", 0x80000410, true},
        {"boot", "state", 0x80000420, false}, {"boot", "not_written", 0x80000430, true},
        {"other", "fn_a", 0x80000400, true},
    };
    const game::FunctionDecl good[] = {{0x80000400, 0x10, fn_a, "fn_a"}};
    const game::FunctionDecl bad[] = {
        {0x80000410, 0x10, fn_b, "fn_b_twin"},
        {0x80000420, 0x10, fn_b, "state"},
        {0x80000440, 0x10, fn_b, "nowhere"},
    };
    const auto ok = game::check_registrations_against_symbols({{&boot, good}}, rows, std::size(rows));
    EXPECT_TRUE(ok.errors.empty());
    ASSERT_EQ(ok.missing.size(), 3u);  // fn_b, not_written, and other's fn_a
    EXPECT_STREQ(ok.missing[0]->name, "fn_b");
    EXPECT_STREQ(ok.missing[1]->name, "not_written");
    EXPECT_STREQ(ok.missing[2]->section, "other");

    const auto wrong = game::check_registrations_against_symbols({{&boot, bad}, {&other, good}}, rows, std::size(rows));
    ASSERT_EQ(wrong.errors.size(), 3u);
    EXPECT_EQ(wrong.errors[0], "fn_b_twin is registered at 0x80000410, which the symbols call fn_b");
    EXPECT_EQ(wrong.errors[1], "state at 0x80000420 is a data row, not a function");
    EXPECT_EQ(wrong.errors[2], "nowhere at 0x80000440 has no row in the symbols of section boot");
    EXPECT_EQ(wrong.missing.size(), 2u);  // boot's fn_a and not_written
}

TEST(RegistrationCheck, RejectsEachKindOfFault) {
    struct Case {
        const char* what;
        game::FunctionDecl decls[2];
        CheckResult result;
    } cases[] = {
        {"duplicate address", {{0x80000400, 8, fn_a, "a"}, {0x80000400, 8, fn_b, "b"}}, CheckResult::unsorted},
        {"unsorted", {{0x80000500, 8, fn_a, "a"}, {0x80000400, 8, fn_b, "b"}}, CheckResult::unsorted},
        {"below the section", {{0x800003FC, 8, fn_a, "a"}, {0x80000400, 8, fn_b, "b"}}, CheckResult::outside},
        {"runs past the end", {{0x80000400, 8, fn_a, "a"}, {0x800013FC, 8, fn_b, "b"}}, CheckResult::outside},
        {"wrong cartridge offset",
         {{0x80000400, 8, fn_a, "a"}, {0x80000500, 8, fn_b, "func_80000500_1104"}},
         CheckResult::bad_name},
        {"name of another address",
         {{0x80000400, 8, fn_a, "a"}, {0x80000504, 8, fn_b, "func_80000500_1100"}},
         CheckResult::bad_name},
    };
    for (const auto& c : cases) EXPECT_EQ(game::detail::check_table_result(c.decls, 2, kSection), c.result) << c.what;
}

TEST(RegistrationCheck, ParsesFuncNames) {
    uint32_t vram = 0, rom = 0;
    EXPECT_TRUE(game::detail::parse_func_name("func_801251BC_101D98C", vram, rom));
    EXPECT_EQ(vram, 0x801251BCu);
    EXPECT_EQ(rom, 0x101D98Cu);
    EXPECT_TRUE(game::detail::parse_func_name("game::field::func_801E1BE0_11E7C90", vram, rom));
    EXPECT_EQ(rom, 0x11E7C90u);
    EXPECT_FALSE(game::detail::parse_func_name("process_goto", vram, rom));
    EXPECT_FALSE(game::detail::parse_func_name("func_80012_", vram, rom));
    EXPECT_FALSE(game::detail::parse_func_name("func_8001G000_1000", vram, rom));
}

TEST(SectionTable, RejectsAnAddressRegisteredByTwoFiles) {
    static constexpr game::FunctionDecl file1[] = {{0x80000400, 8, fn_a, "fn_a"}};
    static constexpr game::FunctionDecl file2[] = {{0x80000400, 8, fn_b, "fn_b"}, {0x80000410, 8, fn_b, "fn_c"}};
    const auto table = game::build_section_table({{&game::sections::boot, file1}, {&game::sections::boot, file2}});
    ASSERT_EQ(table.errors.size(), 1u);
    EXPECT_NE(table.errors[0].find("0x80000400 registered twice"), std::string::npos) << table.errors[0];
}

// A size that runs past the next function's start is reported against the
// earlier function, files merged; touching ends are sound.
TEST(SectionTable, RejectsAFunctionRunningIntoTheNext) {
    static constexpr game::FunctionDecl file1[] = {{0x80000400, 0x14, fn_a, "fn_a"}, {0x80000420, 0x10, fn_a, "fn_d"}};
    static constexpr game::FunctionDecl file2[] = {{0x80000410, 0x10, fn_b, "fn_b"}, {0x80000430, 8, fn_b, "fn_c"}};
    const auto table = game::build_section_table({{&game::sections::boot, file1}, {&game::sections::boot, file2}});
    ASSERT_EQ(table.errors.size(), 1u);
    EXPECT_EQ(table.errors[0], "fn_a at 0x80000400 (size 0x14) runs into fn_b at 0x80000410");
    EXPECT_EQ(table.sections[0].num_funcs, 4u);
}

TEST(SectionTable, MergesFilesSortedByAddress) {
    static constexpr game::FunctionDecl file1[] = {{0x80000420, 8, fn_a, "fn_a"}};
    static constexpr game::FunctionDecl file2[] = {{0x80000400, 8, fn_b, "fn_b"}};
    auto table = game::build_section_table({{&game::sections::boot, file1}, {&game::sections::boot, file2}});
    EXPECT_TRUE(table.errors.empty());
    ASSERT_EQ(table.sections.size(), game::kNumSections);
    const CodeSection& boot = table.sections[0];
    EXPECT_EQ(boot.rom, 0x1000u);
    EXPECT_EQ(boot.ram, 0x80000400u);
    ASSERT_EQ(boot.num_funcs, 2u);
    EXPECT_EQ(boot.funcs[0].offset, 0u);
    EXPECT_EQ(boot.funcs[0].func, &fn_b);
    EXPECT_EQ(boot.funcs[1].offset, 0x20u);
    EXPECT_EQ(table.overlay_table.size(), game::kNumSections - 1);
}

}  // namespace

// A shared body: one behaviour, bound at two instance addresses under the
// instances' own names.
namespace shared_test {
template <uint32_t Table>
void load_table_word(uint8_t* rdram, MipsContext* ctx) {
    ctx->r2 = sext32(dirura::mem_u32(rdram, Table));
}
}  // namespace shared_test

namespace shared_test {
inline constexpr uint32_t func_80040000_40C00 = 0x80040000;
inline constexpr uint32_t func_80040010_40C10 = 0x80040010;
// clang-format off
QV_REGISTER_FUNCTIONS_WITH(boot, shared_test,
    QV_SHARED(func_80040000_40C00, 0x10, load_table_word<0x80100000>),
    QV_SHARED(func_80040010_40C10, 0x10, load_table_word<0x80100004>))
// clang-format on
}  // namespace shared_test

namespace {
TEST(SectionTable, SharedBodyIsBoundAtEachInstanceAddress) {
    const auto table = game::build_section_table();
    ASSERT_TRUE(table.errors.empty());
    const CodeSection& boot = table.sections[0];
    int found = 0;
    for (size_t i = 0; i < boot.num_funcs; i++) {
        const uint32_t vram = boot.ram + boot.funcs[i].offset;
        if (vram == 0x80040000) {
            EXPECT_EQ(boot.funcs[i].func, &shared_test::load_table_word<0x80100000>);
            found++;
        }
        if (vram == 0x80040010) {
            EXPECT_EQ(boot.funcs[i].func, &shared_test::load_table_word<0x80100004>);
            found++;
        }
    }
    EXPECT_EQ(found, 2);
    EXPECT_STREQ(game::function_name(0x80040010), "func_80040010_40C10");
}
}  // namespace
