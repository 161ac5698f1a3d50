// Registration of game functions, file by file, with no central list.
//
// Each source file ends with one table of the functions it defines, written
// inside the functions' own namespace:
//
//   namespace game::boot {
//   // clang-format off
//   QV_REGISTER_FUNCTIONS(boot,
//       QV_FN(process_goto, 0x18),
//       QV_FN(process_set_priority, 0x18),
//       QV_SHARED(func_8038D1F0_1347B00, 0x40, enemy_idle<0x8038DBF0>))
//   // clang-format on
//   }  // namespace game::boot
//
// A function's address is its row in the guest symbol table of its segment or
// overlay family (symbols.txt beside the code; the build generates the sym::
// constants from it), found under the function's own name: a function without
// a row does not compile. A shared body is registered once for each instance,
// under the instance's name.
//
// The table is checked at compile time against its section (sections.def):
// sorted by address, every function inside the section, and a name of the form
// func_<VRAM>_<ROM> agreeing with the section's cartridge offset. The section
// table built at start-up also rejects an address registered by two files, and
// the build's section check a registration that disagrees with the symbols.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dirura/context.h"
#include "dirura/lookup.h"

namespace game {

struct FunctionDecl {
    uint32_t vram;
    uint32_t size;
    dirura::GuestFn* func;
    const char* name;
};

struct SectionInfo {
    uint32_t number;  // position in the section table
    const char* name;
    uint32_t file_id;
    uint32_t rom;
    uint32_t ram;
    uint32_t size;
    uint32_t index;  // slot in the section-address array
};

namespace sections {
#define QV_SECTION(number, name, file_id, rom, ram, size, index) \
    inline constexpr SectionInfo name{number, #name, file_id, rom, ram, size, index};
#include "sections.def"
#undef QV_SECTION
}  // namespace sections

inline constexpr SectionInfo kAllSections[] = {
#define QV_SECTION(number, name, file_id, rom, ram, size, index) sections::name,
#include "sections.def"
#undef QV_SECTION
};
inline constexpr size_t kNumSections = std::size(kAllSections);
inline constexpr size_t kNumSectionSlots = 195;

namespace detail {

// Each of these is called only when a check fails; being non-constexpr, the
// call stops compilation and the function's name says what is wrong.
inline void registration_error_table_not_sorted_or_duplicate_address() {}
inline void registration_error_function_outside_its_section() {}
inline void registration_error_func_name_disagrees_with_section_rom() {}
inline void registration_error_section_rom_unknown_for_func_name() {}

constexpr int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Parses "func_<VRAM>_<ROM>" at the end of a (possibly qualified) name.
// Returns false for any other name.
constexpr bool parse_func_name(const char* name, uint32_t& vram, uint32_t& rom) {
    const char* last = name;
    for (const char* p = name; *p; p++) {
        if (*p == ':' || *p == ' ' || *p == '&' || *p == '(') last = p + 1;
    }
    const char prefix[] = "func_";
    for (int i = 0; i < 5; i++) {
        if (last[i] != prefix[i]) return false;
    }
    const char* p = last + 5;
    uint64_t v = 0;
    int digits = 0;
    for (; *p && *p != '_'; p++, digits++) {
        const int d = hex_digit(*p);
        if (d < 0) return false;
        v = v * 16 + static_cast<uint64_t>(d);
    }
    if (*p != '_' || digits == 0 || digits > 8) return false;
    p++;
    uint64_t r = 0;
    digits = 0;
    for (; *p && *p != '<'; p++, digits++) {
        const int d = hex_digit(*p);
        if (d < 0) return false;
        r = r * 16 + static_cast<uint64_t>(d);
    }
    if (digits == 0 || digits > 8) return false;
    vram = static_cast<uint32_t>(v);
    rom = static_cast<uint32_t>(r);
    return true;
}

enum class CheckResult { ok, unsorted, outside, bad_name, rom_unknown };

constexpr CheckResult check_table_result(const FunctionDecl* decls, size_t n, const SectionInfo& s) {
    for (size_t i = 0; i < n; i++) {
        const FunctionDecl& d = decls[i];
        if (i > 0 && decls[i - 1].vram >= d.vram) return CheckResult::unsorted;
        if (d.vram < s.ram || uint64_t{d.vram} + d.size > uint64_t{s.ram} + s.size) return CheckResult::outside;
        uint32_t vram = 0, rom = 0;
        if (parse_func_name(d.name, vram, rom)) {
            if (s.rom == 0xFFFFFFFFu) return CheckResult::rom_unknown;
            if (vram != d.vram || rom != s.rom + (d.vram - s.ram)) return CheckResult::bad_name;
        }
    }
    return CheckResult::ok;
}

template <size_t N>
consteval bool check_table(const FunctionDecl (&decls)[N], const SectionInfo& s) {
    switch (check_table_result(decls, N, s)) {
        case CheckResult::ok: return true;
        case CheckResult::unsorted: registration_error_table_not_sorted_or_duplicate_address(); break;
        case CheckResult::outside: registration_error_function_outside_its_section(); break;
        case CheckResult::bad_name: registration_error_func_name_disagrees_with_section_rom(); break;
        case CheckResult::rom_unknown: registration_error_section_rom_unknown_for_func_name(); break;
    }
    return false;
}

}  // namespace detail

// Adds one file's table to the registry at static initialisation.
struct Registrar {
    Registrar(const SectionInfo& section, std::span<const FunctionDecl> decls);
};

struct RegisteredTable {
    const SectionInfo* section;
    std::span<const FunctionDecl> decls;
};
const std::vector<RegisteredTable>& registered_tables();

// The runtime's section table built from every registered file.
struct SectionTable {
    std::vector<CodeSection> sections;  // kNumSections entries, by number
    std::vector<std::vector<SectionFunction>> functions;
    std::vector<uint32_t> overlay_table;  // sections 1 .. kNumSections-1
    std::vector<std::string> errors;      // empty when the table is sound
};

// Builds the table from the given registrations (all registered files when
// omitted) and checks it: no address registered twice, every function inside
// its section, no function running into the next one.
SectionTable build_section_table();
SectionTable build_section_table(const std::vector<RegisteredTable>& tables);

// The source name of a registered function, or null.
const char* function_name(uint32_t vram);

}  // namespace game

#define QV_CAT_IMPL(a, b) a##b
#define QV_CAT(a, b) QV_CAT_IMPL(a, b)

// One registered function: the host function, named as its guest symbol, and
// its size in the cartridge image.
#define QV_FN(fn, size) \
    ::game::FunctionDecl { qv_section_symbols::fn, (size), &fn, #fn }
// One instance of a shared body, under the instance's own symbol name.
#define QV_SHARED(name, size, ...) \
    ::game::FunctionDecl { qv_section_symbols::name, (size), &__VA_ARGS__, #name }

// Each table gets a namespace of its own (unity builds put several files in one
// translation unit), in which qv_section_symbols names its section's symbols.
#define QV_REGISTER_FUNCTIONS_IMPL(section, symbols, id, ...)                              \
    namespace {                                                                            \
    namespace QV_CAT(qv_registration_, id) {                                               \
    namespace qv_section_symbols = symbols;                                                \
    constexpr ::game::FunctionDecl table[] = {__VA_ARGS__};                                \
    static_assert(::game::detail::check_table(table, ::game::sections::section));          \
    const ::game::Registrar registrar{::game::sections::section, table};                   \
    }                                                                                      \
    }

#define QV_REGISTER_FUNCTIONS(section, ...) \
    QV_REGISTER_FUNCTIONS_IMPL(section, ::game::section_symbols::section, __COUNTER__, __VA_ARGS__)
// The same, with the symbols taken from another namespace (tests of the
// registration itself, which use made-up symbols).
#define QV_REGISTER_FUNCTIONS_WITH(section, symbols, ...) \
    QV_REGISTER_FUNCTIONS_IMPL(section, symbols, __COUNTER__, __VA_ARGS__)
