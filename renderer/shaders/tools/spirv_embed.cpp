// Build tool: embeds a SPIR-V module in a C++ source as an array of words.
//
//   spirv_embed <module.spv> <out.cpp> <header to include> <namespace> <name> [--specialisable]
//
// With --specialisable the module must stay within what the renderer's SPIR-V
// specialiser accepts: SPIR-V 1.6 or older, only the opcodes it handles, no
// loops (its instruction sort needs an acyclic graph), no specialisation
// constants other than plain 32-bit ones, and an integer constant wherever
// there is a switch.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace spirv_embed {

bool opcodeAccepted(uint32_t op) {
    struct Span {
        uint32_t first, last;
    };
    static const Span accepted[] = {{1, 1},     {3, 3},     {5, 6},     {10, 12},   {14, 17},   {19, 30},   {32, 33},
                                    {41, 44},   {46, 46},   {50, 50},   {54, 57},   {59, 59},   {61, 62},   {65, 65},
                                    {71, 72},   {79, 84},   {86, 100},  {103, 103}, {106, 106}, {109, 112}, {124, 124},
                                    {126, 152}, {154, 155}, {164, 191}, {194, 205}, {207, 209}, {245, 255}, {400, 400}};
    for (const Span& span : accepted) {
        if (op >= span.first && op <= span.last) {
            return true;
        }
    }
    return false;
}

bool checkSpecialisable(const std::vector<uint32_t>& words, const char* path) {
    if (words[1] > 0x10600) {
        std::fprintf(stderr, "%s: SPIR-V version 0x%X is newer than the specialiser reads\n", path, words[1]);
        return false;
    }
    bool ok = true;
    bool hasSwitch = false;
    bool hasIntConstant = false;
    std::vector<uint32_t> intTypes;
    for (size_t i = 5; i < words.size();) {
        const uint32_t op = words[i] & 0xFFFF;
        const uint32_t count = words[i] >> 16;
        if (count == 0 || i + count > words.size()) {
            std::fprintf(stderr, "%s: malformed instruction at word %zu\n", path, i);
            return false;
        }
        if (!opcodeAccepted(op)) {
            std::fprintf(stderr, "%s: opcode %u at word %zu is not accepted by the specialiser\n", path, op, i);
            ok = false;
        } else if (op == 246) {  // OpLoopMerge
            std::fprintf(stderr, "%s: a loop at word %zu; specialisable programs must be loop-free\n", path, i);
            ok = false;
        } else if (op == 50 && count != 4) {  // OpSpecConstant wider than one word
            std::fprintf(stderr, "%s: a specialisation constant at word %zu is not 32-bit\n", path, i);
            ok = false;
        } else if (op == 21 && count >= 2) {  // OpTypeInt
            intTypes.push_back(words[i + 1]);
        } else if (op == 43 && count >= 3 && !hasIntConstant) {  // OpConstant
            hasIntConstant = std::find(intTypes.begin(), intTypes.end(), words[i + 1]) != intTypes.end();
        } else if (op == 251) {  // OpSwitch
            hasSwitch = true;
        }
        i += count;
    }
    // A switch on a constant is replaced by one on the module's first integer
    // constant, which the specialiser does not add itself.
    if (hasSwitch && !hasIntConstant) {
        std::fprintf(stderr, "%s: a switch but no integer constant to replace its selector with\n", path);
        ok = false;
    }
    return ok;
}

}  // namespace spirv_embed

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: spirv_embed module.spv out.cpp header namespace name [--specialisable]\n");
        return 2;
    }
    const char* input = argv[1];
    const char* output = argv[2];
    const std::string header = argv[3];
    const std::string ns = argv[4];
    const std::string name = argv[5];
    const bool specialisable = argc > 6 && std::strcmp(argv[6], "--specialisable") == 0;

    std::ifstream in(input, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "%s: cannot be read\n", input);
        return 1;
    }
    if (bytes.size() < 20 || bytes.size() % 4 != 0) {
        std::fprintf(stderr, "%s: not a SPIR-V module (%zu bytes)\n", input, bytes.size());
        return 1;
    }
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    if (words[0] != 0x07230203u) {
        std::fprintf(stderr, "%s: wrong SPIR-V magic\n", input);
        return 1;
    }
    if (specialisable && !spirv_embed::checkSpecialisable(words, input)) {
        return 1;
    }

    std::string text;
    text += "// Generated from " + std::filesystem::path(input).filename().string() + " by spirv_embed. Do not edit.\n";
    text += "#include \"" + header + "\"\n\n";
    text += "namespace " + ns + " {\n\n";
    text += "alignas(4) const uint32_t " + name + "SPIRV[] = {";
    for (size_t i = 0; i < words.size(); ++i) {
        char word[16];
        std::snprintf(word, sizeof(word), "0x%08X,", words[i]);
        text += (i % 8 == 0) ? "\n    " : " ";
        text += word;
    }
    text += "\n};\nconst size_t " + name + "SPIRVSize = sizeof(" + name + "SPIRV);\n\n";
    text += "}  // namespace " + ns + "\n";

    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.good()) {
        std::fprintf(stderr, "%s: cannot be written\n", output);
        return 1;
    }
    return 0;
}
