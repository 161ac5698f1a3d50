// Specialisation of SPIR-V modules without a compiler. A module is read and
// analysed once (`SpirvModule::parse`); `specializeSpirv` then turns its
// specialisation constants into plain constants, evaluates the integer and
// boolean instructions that depend only on constants, replaces branches and
// switches on such values by unconditional ones and deletes the blocks and
// instructions nothing reaches or uses any more. Diagnostics go to standard
// error; failures are false results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Lumo {

struct SpirvSpecConstant {
    uint32_t specId = 0;
    std::vector<uint32_t> values;
};

class SpirvModule {
public:
    static constexpr uint32_t none = UINT32_MAX;

    struct Instruction {
        uint32_t wordIndex = 0;
        uint32_t firstEdge = none;
    };
    struct Edge {
        uint32_t target = none;
        uint32_t next = none;
    };
    struct SpecConstant {
        uint32_t instruction = none;
        uint32_t decoration = none;
    };

    // Reads, analyses and orders the module at `words` (`byteCount` bytes).
    // The words are not copied: they must outlive the module. A module whose
    // parse failed is unusable.
    bool parse(const uint32_t* words, size_t byteCount);
    bool empty() const { return !valid; }

    const uint32_t* words = nullptr;
    size_t wordCount = 0;
    std::vector<Instruction> instructions;
    std::vector<Edge> edges;
    std::vector<uint32_t> dependencyCount;
    std::vector<uint32_t> useCount;
    std::vector<uint32_t> order;
    std::vector<uint32_t> resultMap;
    std::vector<SpecConstant> specConstants;
    std::vector<uint32_t> decorations;
    std::vector<uint32_t> phis;
    uint32_t switchReplacementId = none;

private:
    void reset();
    bool read();
    bool buildGraph();
    bool sort();
    void addEdge(uint32_t source, uint32_t target);

    bool valid = false;
};

// Writes into `output` the words of `module` specialised with `constants`
// (constants for SpecIds the module does not declare are ignored). With
// `optimize` the constant instructions are folded and dead code removed, and
// debug names and sources are dropped. Any number of threads may specialise
// the same module at once.
bool specializeSpirv(const SpirvModule& module, const SpirvSpecConstant* constants, uint32_t constantCount,
                     std::vector<uint8_t>& output, bool optimize);

// The instruction's name in the SPIR-V grammar ("Unknown" for numbers without one).
const char* spirvOpcodeName(uint32_t opcode);

}  // namespace Lumo
