// The symbol file reader against files built here, the damaged files it must
// refuse (with the line it prints), and the placing of a mod's sections in
// guest memory.
#include <gtest/gtest.h>

#include <memory>

#include "dirura/memory.h"
#include "dirura/mods.h"
#include "dirura/mods/symbols.h"
#include "y1_builders.h"

namespace {

using namespace dirura::mods;
using modload::Bytes;
using modload::SymsFile;
using modload::SymsSection;

const std::map<uint32_t, size_t> kGameSections = {{0x1000, 5}, {0x20000, 6}};

SymbolFileParseResult parse(const Bytes& syms, const Bytes& binary, ModSymbols& out) {
    return parse_mod_symbols(syms.data(), syms.size(), binary.data(), binary.size(), kGameSections, out);
}

TEST(ModSymbolFile, ReadsEveryTable) {
    SymsFile f;
    SymsSection text;
    text.file_offset = 0;
    text.vram = 0x80400000;
    text.size = 16;
    text.functions = {{0, 8}, {8, 8}};
    text.relocs = {{0, 4, 3, 0xFFFFFFFEu}, {4, 5, 1, 0xFFFFFFFDu}, {8, 0x102, 4, 0x80000001u}, {12, 6, 0x40, 0x1000}};
    SymsSection data;
    data.file_offset = 16;
    data.vram = 0x80410000;
    data.size = 4;
    data.functions = {{0, 4}};
    f.sections = {text, data};
    const auto star = f.name("*"), dep = f.name("dep");
    f.dependencies = {star, dep, dep};  // the repeat merges into the first
    f.imports = {{f.name("imp_a"), 1}, {f.name("imp_b"), 0}};
    const auto ev = f.name("on_frame");
    f.dependency_events = {{ev, 1}, {ev, 1}, {f.name("lost"), 7}};  // repeat merged; index 7 not stored
    f.replacements = {{0, 0x1000, 0x80001234, 1}};
    f.exports = {{2, f.name("exported")}};
    f.callbacks = {{0, 1}};
    f.events = {f.name("my_event"), f.name("other")};
    f.hooks = {{1, 0x20000, 0x80002000, 1}};
    Bytes binary;
    for (int i = 0; i < 20; i++) binary.push_back(static_cast<uint8_t>(i));

    ModSymbols s;
    ASSERT_EQ(parse(f.bytes(), binary, s), SymbolFileParseResult::Good);
    ASSERT_EQ(s.sections.size(), 2u);
    EXPECT_EQ(s.sections[1].name, "mod_section_1");
    ASSERT_EQ(s.functions.size(), 3u);
    EXPECT_EQ(s.functions[1].vram, 0x80400008u);
    EXPECT_EQ(s.functions[2].file_offset, 16u);
    EXPECT_EQ(s.functions[2].section_index, 1u);
    EXPECT_EQ(s.functions[2].name, "exported");
    uint32_t expected_word;
    std::memcpy(&expected_word, binary.data() + 8, 4);
    EXPECT_EQ(s.functions[1].words, (std::vector<uint32_t>{expected_word, s.functions[1].words[1]}));
    EXPECT_EQ(s.functions_by_vram.at(0x80410000u), std::vector<size_t>{2});

    const auto& r = s.sections[0].relocs;
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].target_section, kSectionImport);
    EXPECT_EQ(r[0].symbol_index, 3u);
    EXPECT_EQ(r[0].target_offset, 0u);
    EXPECT_TRUE(r[0].reference_symbol);
    EXPECT_EQ(r[1].target_section, kSectionEvent);
    EXPECT_EQ(r[1].symbol_index, 1u);
    EXPECT_EQ(r[2].type, 2u);  // only the low byte counts
    EXPECT_EQ(r[2].target_section, 1u);
    EXPECT_EQ(r[2].target_offset, 4u);
    EXPECT_EQ(r[2].address, 0x80400008u);
    EXPECT_FALSE(r[2].reference_symbol);
    EXPECT_EQ(r[3].target_section, 5u);
    EXPECT_TRUE(r[3].reference_symbol);

    EXPECT_EQ(s.dependencies, (std::vector<std::string>{"*", "dep"}));
    ASSERT_EQ(s.imports.size(), 2u);
    EXPECT_EQ(s.imports_by_name[1].at("imp_a"), 0u);
    EXPECT_EQ(s.imports_by_name[0].at("imp_b"), 1u);
    ASSERT_EQ(s.dependency_events.size(), 1u);
    EXPECT_EQ(s.dependency_events[0].name, "on_frame");
    EXPECT_EQ(s.exported_functions, std::vector<size_t>{2});
    EXPECT_EQ(s.events, (std::vector<std::string>{"my_event", "other"}));
    ASSERT_EQ(s.hooks.size(), 1u);
    EXPECT_EQ(s.hooks[0].original_vram, 0x80002000u);
    EXPECT_EQ(s.replacements[0].original_vram, 0x80001234u);
    EXPECT_EQ(s.binary, binary);
}

TEST(ModSymbolFile, AnEmptyFileIsAValidEmptySet) {
    ModSymbols s;
    ASSERT_EQ(parse(SymsFile{}.bytes(), {}, s), SymbolFileParseResult::Good);
    EXPECT_TRUE(s.sections.empty());
    EXPECT_TRUE(s.functions.empty());
}

// A damaged file: the result, and the line printed (empty: none).
struct Damaged {
    const char* name;
    Bytes syms;
    SymbolFileParseResult result;
    std::string line;
};

SymsFile one_section() {
    SymsFile f;
    SymsSection s;
    s.size = 8;
    s.functions = {{0, 8}};
    s.relocs = {{0, 2, 0, 0x80000000u}};
    f.sections = {s};
    return f;
}

Bytes cut(Bytes b, size_t n) {
    b.resize(b.size() - n);
    return b;
}

std::vector<Damaged> damaged_files() {
    using R = SymbolFileParseResult;
    std::vector<Damaged> d;
    d.push_back({"short", {'N', '6', '4'}, R::NotASymbolFile, ""});
    {
        Bytes b = SymsFile{}.bytes();
        b[0] = 'X';
        d.push_back({"magic", b, R::NotASymbolFile, ""});
    }
    {
        SymsFile f;
        f.version = 2;
        d.push_back({"version 2", cut(f.bytes(), 40), R::UnknownVersion, ""});
    }
    d.push_back({"header cut", cut(SymsFile{}.bytes(), 1), R::CorruptFile, ""});
    {
        SymsFile f;
        f.string_size = 6;
        d.push_back({"string size", f.bytes(), R::CorruptFile, "String data size of 6 is not a multiple of 4\n"});
        f.string_size = 8;
        d.push_back({"strings past the end", f.bytes(), R::CorruptFile, ""});
    }
    d.push_back({"section record cut", cut(one_section().bytes(), 16 + 8 + 1), R::CorruptFile, ""});
    for (uint32_t flags : {1u, 2u}) {
        SymsFile f = one_section();
        f.sections[0].flags = flags;
        d.push_back({"flags", f.bytes(), R::CorruptFile,
                     flags == 1 ? "Fixed address sections that aren't globally loaded aren't currently supported\n"
                                : "A globally loaded section must have a fixed address\n"});
    }
    d.push_back({"funcs cut", cut(one_section().bytes(), 16 + 1), R::CorruptFile, "Failed to read funcs (count: 1)\n"});
    d.push_back({"relocs cut", cut(one_section().bytes(), 1), R::CorruptFile, "Failed to read relocs (count: 1)\n"});
    {
        SymsFile f = one_section();
        f.sections[0].file_offset = 2;
        d.push_back(
            {"func offset", f.bytes(), R::CorruptFile, "Function 0 in section 0 file offset is not a multiple of 4\n"});
        f = one_section();
        f.sections[0].functions[0].size = 6;
        d.push_back({"func size", f.bytes(), R::CorruptFile, "Function 0 in section 0 size is not a multiple of 4\n"});
        f = one_section();
        f.sections[0].relocs[0].target = 0x80000001u;
        d.push_back({"local section", f.bytes(), R::CorruptFile,
                     "Reloc 0 in section 0 references local section 1, but only 1 exist\n"});
        f = one_section();
        f.sections[0].relocs[0].target = 0x2000;
        d.push_back({"game section", f.bytes(), R::CorruptFile,
                     "Reloc 0 in section 0 has a target section vrom (00002000) that doesn't match any original "
                     "section\n"});
    }
    // One record of a table and the file cut inside it.
    const auto table_cut = [&](const char* name, void (*fill)(SymsFile&), const std::string& line) {
        SymsFile f;
        fill(f);
        d.push_back({name, cut(f.bytes(), 1), R::CorruptFile, line});
    };
    table_cut(
        "deps cut", [](SymsFile& f) { f.dependencies = {f.name("a")}; }, "Failed to read dependencies (count: 1)\n");
    table_cut(
        "imports cut", [](SymsFile& f) { f.imports = {{}}; }, "Failed to read imports (count: 1)\n");
    table_cut(
        "dep events cut", [](SymsFile& f) { f.dependency_events = {{}}; },
        "Failed to read dependency events (count: 1)\n");
    table_cut(
        "replacements cut", [](SymsFile& f) { f.replacements = {{}}; }, "Failed to read replacements (count: 1)\n");
    table_cut(
        "exports cut", [](SymsFile& f) { f.exports = {{}}; }, "Failed to read exports (count: 1)\n");
    table_cut(
        "callbacks cut", [](SymsFile& f) { f.callbacks = {{}}; }, "Failed to read callbacks (count: 1)\n");
    table_cut(
        "events cut", [](SymsFile& f) { f.events = {{}}; }, "Failed to read events (count: 1)\n");
    table_cut(
        "hooks cut", [](SymsFile& f) { f.hooks = {{}}; }, "Failed to read hooks (count: 1)\n");
    {
        SymsFile f;
        f.dependencies = {{2, 3}};
        f.strings = "abcd";
        d.push_back({"dep name", f.bytes(), R::CorruptFile,
                     "Dependency 0 has a name start of 2 and size of 3, which extend beyond the string data's total "
                     "size of 4\n"});
        f.dependencies = {};
        f.imports = {{{4, 1}, 0}};
        d.push_back({"import name", f.bytes(), R::CorruptFile,
                     "Import 0 has a name start of 4 and size of 1, which extend beyond the string data's total size "
                     "of 4\n"});
        f.imports = {{{0, 4}, 0}};
        d.push_back({"import dep", f.bytes(), R::CorruptFile,
                     "Import 0 belongs to dependency 0, but only 0 dependencies were specified\n"});
        f.imports = {};
        f.dependency_events = {{{0xFFFFFFFFu, 2}, 0}};
        d.push_back({"dep event name", f.bytes(), R::CorruptFile,
                     "Dependency event 0 has a name start of 4294967295 and size of 2, which extend beyond the string "
                     "data's total size of 4\n"});
        f.dependency_events = {};
        f.events = {{1, 4}};
        d.push_back({"event name", f.bytes(), R::CorruptFile,
                     "Event 0 has a name start of 1 and size of 4, which extend beyond the string data's total size of "
                     "4\n"});
    }
    {
        SymsFile f = one_section();
        f.exports = {{1, f.name("x")}};
        d.push_back({"export function", f.bytes(), R::CorruptFile,
                     "Export 0 has a function index of 1, but the symbol file only has 1 functions\n"});
        f = one_section();
        f.exports = {{0, f.name("first")}, {0, f.name("second")}};
        d.push_back({"export twice", f.bytes(), R::CorruptFile, "Function 0 is exported twice (first and second)\n"});
        f = one_section();
        f.exports = {{0, {9, 1}}};
        d.push_back({"export name", f.bytes(), R::CorruptFile,
                     "Export 0 has a name start of 9 and size of 1, which extend beyond the string data's total size "
                     "of 0\n"});
        f = one_section();
        f.callbacks = {{0, 0}};
        d.push_back({"callback event", f.bytes(), R::CorruptFile,
                     "Callback 0 is connected to dependency event 0, but only 0 dependency events were specified\n"});
        f.dependencies = {f.name("d")};
        f.dependency_events = {{f.name("e"), 0}};
        f.callbacks = {{0, 3}};
        d.push_back({"callback function", f.bytes(), R::CorruptFile,
                     "Callback 0 uses function 3, but only 1 functions were specified\n"});
    }
    {
        Bytes b = one_section().bytes();
        b.push_back(0);
        d.push_back({"trailing byte", b, R::CorruptFile, ""});
    }
    return d;
}

TEST(ModSymbolFile, DamagedFilesAreRefused) {
    const Bytes binary(8, 0);
    for (const Damaged& c : damaged_files()) {
        ModSymbols s;
        s.events = {"stale"};
        testing::internal::CaptureStdout();
        const SymbolFileParseResult result = parse(c.syms, binary, s);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(printed, c.line) << c.name;
        EXPECT_TRUE(s.events.empty() && s.sections.empty()) << c.name;
    }
}

TEST(ModSymbolFile, AFunctionPastTheBinaryIsOutOfBounds) {
    ModSymbols s;
    EXPECT_EQ(parse(one_section().bytes(), Bytes(7, 0), s), SymbolFileParseResult::FunctionOutOfBounds);
    EXPECT_TRUE(s.functions.empty());
    // A huge declared size is refused against the binary before any words are kept.
    SymsFile huge = one_section();
    huge.sections[0].functions[0].size = 0xFFFFFFFCu;
    EXPECT_EQ(parse(huge.bytes(), Bytes(8, 0), s), SymbolFileParseResult::FunctionOutOfBounds);
}

// ---- Placing a mod's sections ----

class ModSymbolLoad : public ::testing::Test {
protected:
    static constexpr uint32_t kLoad = 0x81000000u;

    size_t add_mod(const std::string& id, std::map<std::string, Bytes> files, std::vector<std::string> deps = {}) {
        ModManifestRecord m;
        m.mod_id = id;
        m.display_name = id;
        for (const auto& dep : deps) {
            m.dependencies_by_id.emplace(dep, m.dependencies.size());
            m.dependencies.push_back({dep, {}, false});
        }
        m.file_handle = std::make_unique<modload::MemoryFiles>(std::move(files));
        context.add_opened_mod(std::move(m), {}, {0}, {0}, {});
        return context.opened_mods.size() - 1;
    }

    CodeModLoadingError load(size_t mod, uint32_t address, uint32_t& used, bool code_image = true) {
        std::string parameter;
        return load_mod_symbols_and_binary(context, rdram.data(), kGameSections, mod, address, code_image, used,
                                           parameter);
    }

    uint8_t byte_at(uint32_t address) const { return dirura::mem_u8(rdram.data(), address); }

    ModContext context;
    std::vector<uint8_t> rdram = std::vector<uint8_t>(0x01100000, 0xAA);
};

TEST_F(ModSymbolLoad, SectionsArePlacedOneAfterAnotherWithTheirBss) {
    SymsFile f;
    SymsSection a, b, fixed;
    a.size = 6;
    a.bss = 2;
    b.file_offset = 8;
    b.size = 4;
    fixed.flags = 3;
    fixed.vram = 0x80500000;
    fixed.size = 4;
    f.sections = {a, fixed, b};
    f.events = {f.name("e1"), f.name("e2")};
    const Bytes binary = {1, 2, 3, 4, 5, 6, 0, 0, 9, 10, 11, 12};
    const size_t mod = add_mod("m", {{"mod_syms.bin", f.bytes()}, {"mod_binary.bin", binary}});
    context.num_events = 3;

    uint32_t used = 0;
    ASSERT_EQ(load(mod, kLoad, used), CodeModLoadingError::Good);
    EXPECT_EQ(used, 0x820u);
    EXPECT_EQ(context.opened_mods[mod].section_load_addresses,
              (std::vector<uint32_t>{kLoad, 0x80500000u, kLoad + 0x410}));
    for (uint32_t n = 0; n < 6; n++) EXPECT_EQ(byte_at(kLoad + n), n + 1);
    EXPECT_EQ(byte_at(kLoad + 6), 0);  // BSS
    EXPECT_EQ(byte_at(kLoad + 7), 0);
    EXPECT_EQ(byte_at(kLoad + 8), 0xAA);
    for (uint32_t n = 0; n < 4; n++) EXPECT_EQ(byte_at(kLoad + 0x410 + n), 9 + n);
    EXPECT_EQ(byte_at(0x80500000u), 0xAA);  // a fixed section is not copied
    EXPECT_EQ(context.num_events, 5u);
    EXPECT_EQ(context.opened_mods[mod].events_by_name.at("e2"), 1u);
}

TEST_F(ModSymbolLoad, DataWordsAreRelocatedToTheirPlacedSection) {
    SymsFile f;
    SymsSection s;
    s.size = 12;
    s.relocs = {{8, 2, 0x10, 0x80000000u}, {4, 5, 0x10, 0x80000000u}};  // only R_MIPS_32 is applied here
    f.sections = {s};
    const Bytes binary = {0, 0, 0, 0, 0x80, 0x40, 0x00, 0x20, 0x80, 0x40, 0x00, 0x10};
    const size_t mod = add_mod("m", {{"mod_syms.bin", f.bytes()}, {"mod_binary.bin", binary}});
    uint32_t used = 0;
    ASSERT_EQ(load(mod, kLoad, used), CodeModLoadingError::Good);
    EXPECT_EQ(dirura::mem_u32(rdram.data(), kLoad + 8), 0x81000010u);
    EXPECT_EQ(dirura::mem_u32(rdram.data(), kLoad + 4), 0x80400020u);
}

TEST_F(ModSymbolLoad, HookTargetsShareSlotsByFirstAppearance) {
    const auto hooks_file = [](std::vector<SymsFile::Quad> hooks) {
        SymsFile f;
        SymsSection s;
        s.size = 4;
        s.functions = {{0, 4}};
        f.sections = {s};
        f.hooks = std::move(hooks);
        return f.bytes();
    };
    const Bytes binary(4, 0);
    const size_t a =
        add_mod("a", {{"mod_syms.bin", hooks_file({{0, 0x1000, 0x80001000, 0}, {0, 0x1000, 0x80001000, 1}})},
                      {"mod_binary.bin", binary}});
    const size_t b =
        add_mod("b", {{"mod_syms.bin", hooks_file({{0, 0x1000, 0x80001000, 1}, {0, 0x1000, 0x80001100, 0}})},
                      {"mod_binary.bin", binary}});
    uint32_t used = 0;
    ASSERT_EQ(load(a, kLoad, used), CodeModLoadingError::Good);
    ASSERT_EQ(load(b, kLoad + used, used), CodeModLoadingError::Good);
    EXPECT_EQ(context.hook_slots.size(), 3u);
    EXPECT_EQ((context.hook_slots.at({0x1000, 0x80001000, false})), 0u);
    EXPECT_EQ((context.hook_slots.at({0x1000, 0x80001000, true})), 1u);
    EXPECT_EQ((context.hook_slots.at({0x1000, 0x80001100, false})), 2u);
}

TEST_F(ModSymbolLoad, FailuresOfTheFilePair) {
    SymsFile good;
    good.sections = {SymsSection{0, 0, 0x80400000, 8, 0, {{0, 4}}, {}}};
    SymsFile hooked = good;
    hooked.hooks = {{0, 0x1000, 0x80001000, 0}};
    SymsFile with_dep = good;
    with_dep.dependencies = {with_dep.name("*"), with_dep.name("."), with_dep.name("other")};
    SymsFile past_section = good;
    past_section.sections[0].relocs = {{6, 2, 0, 0x80000000u}};  // a word that crosses the section's end
    SymsFile beyond_binary = good;
    beyond_binary.sections[0].size = 16;  // functions fit, the section's bytes do not
    const Bytes binary(8, 0);
    struct Case {
        const char* name;
        std::map<std::string, Bytes> files;
        bool code_image;
        CodeModLoadingError expected;
    };
    const std::vector<Case> cases = {
        {"syms alone", {{"mod_syms.bin", good.bytes()}}, true, CodeModLoadingError::SymbolFileWithoutBinary},
        {"binary alone", {{"mod_binary.bin", binary}}, true, CodeModLoadingError::BinaryWithoutSymbolFile},
        {"parse",
         {{"mod_syms.bin", cut(good.bytes(), 1)}, {"mod_binary.bin", binary}},
         true,
         CodeModLoadingError::SymbolFileParseFailed},
        {"hooks without code image",
         {{"mod_syms.bin", hooked.bytes()}, {"mod_binary.bin", binary}},
         false,
         CodeModLoadingError::HooksUnavailable},
        {"undeclared dependency",
         {{"mod_syms.bin", with_dep.bytes()}, {"mod_binary.bin", binary}},
         true,
         CodeModLoadingError::DependencyNotInManifest},
        {"word past its section",
         {{"mod_syms.bin", past_section.bytes()}, {"mod_binary.bin", binary}},
         true,
         CodeModLoadingError::SymbolFileParseFailed},
        {"section past the binary",
         {{"mod_syms.bin", beyond_binary.bytes()}, {"mod_binary.bin", binary}},
         true,
         CodeModLoadingError::SymbolFileParseFailed},
        {"hooks with code image",
         {{"mod_syms.bin", hooked.bytes()}, {"mod_binary.bin", binary}},
         true,
         CodeModLoadingError::Good},
    };
    for (const Case& c : cases) {
        const size_t mod = add_mod(c.name, c.files);
        uint32_t used = 0;
        testing::internal::CaptureStdout();
        EXPECT_EQ(load(mod, kLoad, used, c.code_image), c.expected) << c.name;
        testing::internal::GetCapturedStdout();
    }
    // Declared in the manifest ("*" and "." need no entry): loads.
    const size_t declared =
        add_mod("declared", {{"mod_syms.bin", with_dep.bytes()}, {"mod_binary.bin", binary}}, {"other"});
    uint32_t used = 0;
    EXPECT_EQ(load(declared, kLoad, used), CodeModLoadingError::Good);
    EXPECT_EQ(mod_symbols(context, declared).dependencies, (std::vector<std::string>{"*", ".", "other"}));
}

}  // namespace
