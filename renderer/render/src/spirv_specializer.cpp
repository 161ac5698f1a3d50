#include "lumo/render/spirv_specializer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Lumo {

namespace spirv_detail {

constexpr uint32_t magicNumber = 0x07230203;
constexpr uint32_t maxVersion = 0x10600;
constexpr uint32_t headerWords = 5;
constexpr uint32_t deletedWord = UINT32_MAX;

enum Op : uint32_t {
    OpSource = 3,
    OpName = 5,
    OpMemberName = 6,
    OpExtInst = 12,
    OpEntryPoint = 15,
    OpExecutionMode = 16,
    OpTypeInt = 21,
    OpTypeVector = 23,
    OpTypeImage = 25,
    OpTypeSampledImage = 27,
    OpTypeArray = 28,
    OpTypeRuntimeArray = 29,
    OpTypeStruct = 30,
    OpTypePointer = 32,
    OpTypeFunction = 33,
    OpConstantTrue = 41,
    OpConstantFalse = 42,
    OpConstant = 43,
    OpConstantComposite = 44,
    OpSpecConstant = 50,
    OpFunction = 54,
    OpFunctionCall = 57,
    OpVariable = 59,
    OpStore = 62,
    OpAccessChain = 65,
    OpDecorate = 71,
    OpMemberDecorate = 72,
    OpCompositeConstruct = 80,
    OpImageWrite = 99,
    OpBitcast = 124,
    OpIAdd = 128,
    OpISub = 130,
    OpIMul = 132,
    OpUDiv = 134,
    OpSDiv = 135,
    OpLogicalEqual = 164,
    OpLogicalNotEqual = 165,
    OpLogicalOr = 166,
    OpLogicalAnd = 167,
    OpLogicalNot = 168,
    OpSelect = 169,
    OpIEqual = 170,
    OpINotEqual = 171,
    OpUGreaterThan = 172,
    OpSGreaterThan = 173,
    OpUGreaterThanEqual = 174,
    OpSGreaterThanEqual = 175,
    OpULessThan = 176,
    OpSLessThan = 177,
    OpULessThanEqual = 178,
    OpSLessThanEqual = 179,
    OpShiftRightLogical = 194,
    OpShiftRightArithmetic = 195,
    OpShiftLeftLogical = 196,
    OpBitwiseOr = 197,
    OpBitwiseXor = 198,
    OpBitwiseAnd = 199,
    OpNot = 200,
    OpBitFieldInsert = 201,
    OpBitFieldSExtract = 202,
    OpBitFieldUExtract = 203,
    OpPhi = 245,
    OpLoopMerge = 246,
    OpSelectionMerge = 247,
    OpLabel = 248,
    OpBranch = 249,
    OpBranchConditional = 250,
    OpSwitch = 251,
    OpKill = 252,
    OpReturn = 253,
    OpReturnValue = 254,
    OpUnreachable = 255,
};

constexpr uint32_t decorationSpecId = 1;

struct OpcodeName {
    uint16_t op;
    const char* name;
};

const OpcodeName opNames[] = {
    {0, "OpNop"},
    {1, "OpUndef"},
    {2, "OpSourceContinued"},
    {3, "OpSource"},
    {4, "OpSourceExtension"},
    {5, "OpName"},
    {6, "OpMemberName"},
    {7, "OpString"},
    {8, "OpLine"},
    {10, "OpExtension"},
    {11, "OpExtInstImport"},
    {12, "OpExtInst"},
    {14, "OpMemoryModel"},
    {15, "OpEntryPoint"},
    {16, "OpExecutionMode"},
    {17, "OpCapability"},
    {19, "OpTypeVoid"},
    {20, "OpTypeBool"},
    {21, "OpTypeInt"},
    {22, "OpTypeFloat"},
    {23, "OpTypeVector"},
    {24, "OpTypeMatrix"},
    {25, "OpTypeImage"},
    {26, "OpTypeSampler"},
    {27, "OpTypeSampledImage"},
    {28, "OpTypeArray"},
    {29, "OpTypeRuntimeArray"},
    {30, "OpTypeStruct"},
    {31, "OpTypeOpaque"},
    {32, "OpTypePointer"},
    {33, "OpTypeFunction"},
    {34, "OpTypeEvent"},
    {35, "OpTypeDeviceEvent"},
    {36, "OpTypeReserveId"},
    {37, "OpTypeQueue"},
    {38, "OpTypePipe"},
    {39, "OpTypeForwardPointer"},
    {41, "OpConstantTrue"},
    {42, "OpConstantFalse"},
    {43, "OpConstant"},
    {44, "OpConstantComposite"},
    {45, "OpConstantSampler"},
    {46, "OpConstantNull"},
    {48, "OpSpecConstantTrue"},
    {49, "OpSpecConstantFalse"},
    {50, "OpSpecConstant"},
    {51, "OpSpecConstantComposite"},
    {52, "OpSpecConstantOp"},
    {54, "OpFunction"},
    {55, "OpFunctionParameter"},
    {56, "OpFunctionEnd"},
    {57, "OpFunctionCall"},
    {59, "OpVariable"},
    {60, "OpImageTexelPointer"},
    {61, "OpLoad"},
    {62, "OpStore"},
    {63, "OpCopyMemory"},
    {64, "OpCopyMemorySized"},
    {65, "OpAccessChain"},
    {66, "OpInBoundsAccessChain"},
    {67, "OpPtrAccessChain"},
    {68, "OpArrayLength"},
    {69, "OpGenericPtrMemSemantics"},
    {70, "OpInBoundsPtrAccessChain"},
    {71, "OpDecorate"},
    {72, "OpMemberDecorate"},
    {73, "OpDecorationGroup"},
    {74, "OpGroupDecorate"},
    {75, "OpGroupMemberDecorate"},
    {77, "OpVectorExtractDynamic"},
    {78, "OpVectorInsertDynamic"},
    {79, "OpVectorShuffle"},
    {80, "OpCompositeConstruct"},
    {81, "OpCompositeExtract"},
    {82, "OpCompositeInsert"},
    {83, "OpCopyObject"},
    {84, "OpTranspose"},
    {86, "OpSampledImage"},
    {87, "OpImageSampleImplicitLod"},
    {88, "OpImageSampleExplicitLod"},
    {89, "OpImageSampleDrefImplicitLod"},
    {90, "OpImageSampleDrefExplicitLod"},
    {91, "OpImageSampleProjImplicitLod"},
    {92, "OpImageSampleProjExplicitLod"},
    {93, "OpImageSampleProjDrefImplicitLod"},
    {94, "OpImageSampleProjDrefExplicitLod"},
    {95, "OpImageFetch"},
    {96, "OpImageGather"},
    {97, "OpImageDrefGather"},
    {98, "OpImageRead"},
    {99, "OpImageWrite"},
    {100, "OpImage"},
    {101, "OpImageQueryFormat"},
    {102, "OpImageQueryOrder"},
    {103, "OpImageQuerySizeLod"},
    {104, "OpImageQuerySize"},
    {105, "OpImageQueryLod"},
    {106, "OpImageQueryLevels"},
    {107, "OpImageQuerySamples"},
    {109, "OpConvertFToU"},
    {110, "OpConvertFToS"},
    {111, "OpConvertSToF"},
    {112, "OpConvertUToF"},
    {113, "OpUConvert"},
    {114, "OpSConvert"},
    {115, "OpFConvert"},
    {116, "OpQuantizeToF16"},
    {117, "OpConvertPtrToU"},
    {118, "OpSatConvertSToU"},
    {119, "OpSatConvertUToS"},
    {120, "OpConvertUToPtr"},
    {121, "OpPtrCastToGeneric"},
    {122, "OpGenericCastToPtr"},
    {123, "OpGenericCastToPtrExplicit"},
    {124, "OpBitcast"},
    {126, "OpSNegate"},
    {127, "OpFNegate"},
    {128, "OpIAdd"},
    {129, "OpFAdd"},
    {130, "OpISub"},
    {131, "OpFSub"},
    {132, "OpIMul"},
    {133, "OpFMul"},
    {134, "OpUDiv"},
    {135, "OpSDiv"},
    {136, "OpFDiv"},
    {137, "OpUMod"},
    {138, "OpSRem"},
    {139, "OpSMod"},
    {140, "OpFRem"},
    {141, "OpFMod"},
    {142, "OpVectorTimesScalar"},
    {143, "OpMatrixTimesScalar"},
    {144, "OpVectorTimesMatrix"},
    {145, "OpMatrixTimesVector"},
    {146, "OpMatrixTimesMatrix"},
    {147, "OpOuterProduct"},
    {148, "OpDot"},
    {149, "OpIAddCarry"},
    {150, "OpISubBorrow"},
    {151, "OpUMulExtended"},
    {152, "OpSMulExtended"},
    {154, "OpAny"},
    {155, "OpAll"},
    {156, "OpIsNan"},
    {157, "OpIsInf"},
    {158, "OpIsFinite"},
    {159, "OpIsNormal"},
    {160, "OpSignBitSet"},
    {161, "OpLessOrGreater"},
    {162, "OpOrdered"},
    {163, "OpUnordered"},
    {164, "OpLogicalEqual"},
    {165, "OpLogicalNotEqual"},
    {166, "OpLogicalOr"},
    {167, "OpLogicalAnd"},
    {168, "OpLogicalNot"},
    {169, "OpSelect"},
    {170, "OpIEqual"},
    {171, "OpINotEqual"},
    {172, "OpUGreaterThan"},
    {173, "OpSGreaterThan"},
    {174, "OpUGreaterThanEqual"},
    {175, "OpSGreaterThanEqual"},
    {176, "OpULessThan"},
    {177, "OpSLessThan"},
    {178, "OpULessThanEqual"},
    {179, "OpSLessThanEqual"},
    {180, "OpFOrdEqual"},
    {181, "OpFUnordEqual"},
    {182, "OpFOrdNotEqual"},
    {183, "OpFUnordNotEqual"},
    {184, "OpFOrdLessThan"},
    {185, "OpFUnordLessThan"},
    {186, "OpFOrdGreaterThan"},
    {187, "OpFUnordGreaterThan"},
    {188, "OpFOrdLessThanEqual"},
    {189, "OpFUnordLessThanEqual"},
    {190, "OpFOrdGreaterThanEqual"},
    {191, "OpFUnordGreaterThanEqual"},
    {194, "OpShiftRightLogical"},
    {195, "OpShiftRightArithmetic"},
    {196, "OpShiftLeftLogical"},
    {197, "OpBitwiseOr"},
    {198, "OpBitwiseXor"},
    {199, "OpBitwiseAnd"},
    {200, "OpNot"},
    {201, "OpBitFieldInsert"},
    {202, "OpBitFieldSExtract"},
    {203, "OpBitFieldUExtract"},
    {204, "OpBitReverse"},
    {205, "OpBitCount"},
    {207, "OpDPdx"},
    {208, "OpDPdy"},
    {209, "OpFwidth"},
    {210, "OpDPdxFine"},
    {211, "OpDPdyFine"},
    {212, "OpFwidthFine"},
    {213, "OpDPdxCoarse"},
    {214, "OpDPdyCoarse"},
    {215, "OpFwidthCoarse"},
    {218, "OpEmitVertex"},
    {219, "OpEndPrimitive"},
    {224, "OpControlBarrier"},
    {225, "OpMemoryBarrier"},
    {227, "OpAtomicLoad"},
    {228, "OpAtomicStore"},
    {229, "OpAtomicExchange"},
    {230, "OpAtomicCompareExchange"},
    {232, "OpAtomicIIncrement"},
    {233, "OpAtomicIDecrement"},
    {234, "OpAtomicIAdd"},
    {235, "OpAtomicISub"},
    {236, "OpAtomicSMin"},
    {237, "OpAtomicUMin"},
    {238, "OpAtomicSMax"},
    {239, "OpAtomicUMax"},
    {240, "OpAtomicAnd"},
    {241, "OpAtomicOr"},
    {242, "OpAtomicXor"},
    {245, "OpPhi"},
    {246, "OpLoopMerge"},
    {247, "OpSelectionMerge"},
    {248, "OpLabel"},
    {249, "OpBranch"},
    {250, "OpBranchConditional"},
    {251, "OpSwitch"},
    {252, "OpKill"},
    {253, "OpReturn"},
    {254, "OpReturnValue"},
    {255, "OpUnreachable"},
    {400, "OpCopyLogical"},
};

// Result and result-type properties of the instructions the reader meets.
// Anything not listed has neither; the graph rejects what it does not know.
bool hasResultOnly(uint32_t op) { return op == 11 || (op >= 19 && op <= 39 && op != 39) || op == 73 || op == OpLabel; }

bool hasResultAndType(uint32_t op) {
    if (op == 1 || op == OpExtInst || (op >= 41 && op <= 52 && op != 47) || op == OpFunction || op == 55 ||
        op == OpFunctionCall || (op >= 59 && op <= 61) || (op >= 65 && op <= 70) || (op >= 77 && op <= 84) ||
        (op >= 86 && op <= 98) || (op >= 100 && op <= 107) || (op >= 109 && op <= 124) || (op >= 126 && op <= 205) ||
        (op >= 207 && op <= 215) || (op >= 227 && op <= 242 && op != 228 && op != 231) || op == OpPhi || op == 400) {
        return true;
    }
    return false;
}

bool opcodeSupported(uint32_t op) {
    struct Span {
        uint16_t first, last;
    };
    static const Span spans[] = {{1, 1},     {3, 3},     {5, 6},     {10, 12},   {14, 17},   {19, 30},   {32, 33},
                                 {41, 44},   {46, 46},   {50, 50},   {54, 57},   {59, 59},   {61, 62},   {65, 65},
                                 {71, 72},   {79, 84},   {86, 100},  {103, 103}, {106, 106}, {109, 112}, {124, 124},
                                 {126, 152}, {154, 155}, {164, 191}, {194, 205}, {207, 209}, {245, 255}, {400, 400}};
    for (const Span& s : spans) {
        if (op >= s.first && op <= s.last) {
            return true;
        }
    }
    return false;
}

// Where an instruction's id operands lie: from word `start`, `count` of them
// (0 = to the end), `step` apart, with the operand at `skip` (counted from the
// first) a literal, several words when `skipString`.
struct Layout {
    uint8_t start = 0;
    uint8_t count = 0;
    uint8_t step = 1;
    int8_t skip = -1;
    bool skipString = false;
};

bool layoutOf(uint32_t op, Layout& layout) {
    auto in = [op](std::initializer_list<uint16_t> list) {
        return std::find(list.begin(), list.end(), op) != list.end();
    };
    auto range = [op](uint32_t a, uint32_t b) { return op >= a && op <= b; };
    if (op == OpExtInst) {
        layout = {3, 0, 1, 1, false};
    } else if (op == OpEntryPoint) {
        layout = {2, 0, 1, 1, true};
    } else if (in({OpExecutionMode, OpDecorate, OpMemberDecorate, OpBranchConditional, OpSwitch, OpReturnValue})) {
        layout = {1, 1, 1, -1, false};
    } else if (in({OpTypeVector, OpTypeImage, OpTypeSampledImage, OpTypeRuntimeArray})) {
        layout = {2, 1, 1, -1, false};
    } else if (op == OpTypeArray) {
        layout = {2, 2, 1, -1, false};
    } else if (in({OpTypeStruct, OpTypeFunction})) {
        layout = {2, 0, 1, -1, false};
    } else if (op == OpTypePointer || in({61,  81,  83,  84,  100, 106, 109, 110, 111, 112, 124, 126,
                                          127, 154, 155, 168, 200, 204, 205, 207, 208, 209, 400})) {
        layout = {3, 1, 1, -1, false};
    } else if (in({OpConstantComposite, OpFunctionCall, OpAccessChain, OpCompositeConstruct})) {
        layout = {3, 0, 1, -1, false};
    } else if (in({OpFunction, OpVariable})) {
        layout = {4, 1, 1, -1, false};
    } else if (op == OpStore) {
        layout = {1, 2, 1, -1, false};
    } else if (in({79, 82, 86, 103}) || range(128, 152) || range(164, 167) || range(170, 191) || range(194, 199)) {
        layout = {3, 2, 1, -1, false};
    } else if (in({87, 88, 91, 92, 95, 98})) {
        layout = {3, 0, 1, 2, false};
    } else if (in({89, 90, 93, 94, 96, 97})) {
        layout = {3, 0, 1, 3, false};
    } else if (op == OpImageWrite) {
        layout = {1, 0, 1, 3, false};
    } else if (in({OpSelect, OpBitFieldSExtract, OpBitFieldUExtract})) {
        layout = {3, 3, 1, -1, false};
    } else if (op == OpBitFieldInsert) {
        layout = {3, 4, 1, -1, false};
    } else if (op == OpPhi) {
        layout = {3, 0, 2, -1, false};
    } else {
        return false;
    }
    return true;
}

// Calls `f(wordIndex)` for each id operand of the instruction at `inst`.
template <typename F>
void forEachIdOperand(const uint32_t* inst, F&& f) {
    const uint32_t op = inst[0] & 0xFFFF;
    const uint32_t wordCount = inst[0] >> 16;
    Layout layout;
    if (!layoutOf(op, layout)) {
        return;
    }
    uint32_t pos = layout.start;
    uint32_t operand = 0;
    uint32_t taken = 0;
    while (pos < wordCount && (layout.count == 0 || taken < layout.count)) {
        if (layout.skip >= 0 && operand == uint32_t(layout.skip)) {
            if (layout.skipString) {
                // A string ends in the word that holds its terminating zero byte.
                while (pos < wordCount) {
                    const uint32_t w = inst[pos++];
                    if ((w & 0xFF000000u) == 0 || (w & 0xFF0000u) == 0 || (w & 0xFF00u) == 0 || (w & 0xFFu) == 0) {
                        break;
                    }
                }
            } else {
                pos++;
            }
            operand++;
            continue;
        }
        f(pos);
        pos += layout.step;
        operand++;
        taken++;
    }
}

bool isTerminator(uint32_t op) {
    return op == OpBranch || op == OpBranchConditional || op == OpSwitch || op == OpKill || op == OpReturn ||
           op == OpReturnValue || op == OpUnreachable;
}

// Calls `f(wordIndex)` for each label named by a branch or merge instruction.
template <typename F>
void forEachLabel(const uint32_t* inst, F&& f) {
    const uint32_t op = inst[0] & 0xFFFF;
    const uint32_t wordCount = inst[0] >> 16;
    switch (op) {
        case OpLoopMerge:
            if (wordCount >= 3) {
                f(1u);
                f(2u);
            }
            break;
        case OpSelectionMerge:
        case OpBranch:
            if (wordCount >= 2) {
                f(1u);
            }
            break;
        case OpBranchConditional:
            if (wordCount >= 4) {
                f(2u);
                f(3u);
            }
            break;
        case OpSwitch:
            if (wordCount >= 3) {
                f(2u);
                for (uint32_t i = 4; i < wordCount; i += 2) {
                    f(i);
                }
            }
            break;
        default: break;
    }
}

enum ValueState : uint8_t { unsolved = 0, constant = 1, variable = 2 };

struct Value {
    ValueState state = unsolved;
    int32_t value = 0;
};

// One set per thread, grown to the largest module seen and reused.
struct Scratch {
    std::vector<uint32_t> dependencyCount;
    std::vector<uint32_t> useCount;
    std::vector<Value> values;
    std::vector<uint32_t> labelStack;
    std::vector<uint32_t> releaseStack;
};

thread_local Scratch scratch;

class Specializer {
public:
    Specializer(const SpirvModule& module, uint32_t* out) : m(module), out(out), s(scratch) {}

    bool run(const SpirvSpecConstant* constants, uint32_t constantCount, bool optimize, size_t& outWords);

private:
    uint32_t* inst(uint32_t i) { return out + m.instructions[i].wordIndex; }
    bool deleted(uint32_t i) { return out[m.instructions[i].wordIndex] == deletedWord; }
    uint32_t opcode(uint32_t i) { return out[m.instructions[i].wordIndex] & 0xFFFF; }
    uint32_t wordCount(uint32_t i) { return out[m.instructions[i].wordIndex] >> 16; }
    uint32_t defining(uint32_t id) { return id < m.resultMap.size() ? m.resultMap[id] : SpirvModule::none; }
    void erase(uint32_t i) {
        uint32_t* w = inst(i);
        std::fill(w, w + (w[0] >> 16), deletedWord);
    }

    bool fold();
    void evaluate(uint32_t i, uint32_t resultId);
    void foldBranch(uint32_t i);
    void loseEdge(uint32_t label);
    void removeBlocks();
    void release();
    bool fixPhi(uint32_t i);
    bool terminatorNames(uint32_t parentLabel, uint32_t labelId);

    const SpirvModule& m;
    uint32_t* out;
    Scratch& s;
};

bool Specializer::run(const SpirvSpecConstant* constants, uint32_t constantCount, bool optimize, size_t& outWords) {
    const size_t count = m.instructions.size();
    s.dependencyCount.assign(m.dependencyCount.begin(), m.dependencyCount.end());
    s.useCount.assign(m.useCount.begin(), m.useCount.end());
    s.values.assign(m.resultMap.size(), Value{});
    s.labelStack.clear();
    s.releaseStack.clear();

    for (uint32_t c = 0; c < constantCount; c++) {
        const SpirvSpecConstant& constant = constants[c];
        if (constant.specId >= m.specConstants.size() ||
            m.specConstants[constant.specId].instruction == SpirvModule::none) {
            continue;
        }
        const SpirvModule::SpecConstant& entry = m.specConstants[constant.specId];
        uint32_t* w = inst(entry.instruction);
        const uint32_t op = w[0] & 0xFFFF;
        const uint32_t n = w[0] >> 16;
        if (op != OpSpecConstant) {
            std::fprintf(stderr, "Optimization error. Can't patch opCode %u.\n", op);
            return false;
        }
        if (n < 4) {
            std::fprintf(stderr, "Optimization error. Specialization constant has less words than expected.\n");
            return false;
        }
        if (n - 3 != constant.values.size()) {
            std::fprintf(stderr,
                         "Optimization error. Value count for specialization constant %u differs from the expected "
                         "size.\n",
                         constant.specId);
            return false;
        }
        w[0] = (n << 16) | OpConstant;
        std::copy(constant.values.begin(), constant.values.end(), w + 3);
        if (entry.decoration != SpirvModule::none && !deleted(entry.decoration)) {
            erase(entry.decoration);
        }
    }

    if (optimize) {
        if (!fold()) {
            return false;
        }
        for (uint32_t d : m.decorations) {
            if (deleted(d)) {
                continue;
            }
            const uint32_t target = defining(inst(d)[1]);
            if (target != SpirvModule::none && deleted(target)) {
                erase(d);
            }
        }
    }
    for (uint32_t p : m.phis) {
        if (!deleted(p) && !fixPhi(p)) {
            return false;
        }
    }

    size_t pos = headerWords;
    for (size_t i = 0; i < count; i++) {
        const uint32_t index = uint32_t(i);
        if (deleted(index)) {
            continue;
        }
        const uint32_t op = opcode(index);
        if (optimize && (op == OpSource || op == OpName || op == OpMemberName)) {
            continue;
        }
        const uint32_t n = wordCount(index);
        std::memmove(out + pos, inst(index), n * sizeof(uint32_t));
        pos += n;
    }
    outWords = pos;
    return true;
}

bool Specializer::fold() {
    for (uint32_t i : m.order) {
        if (deleted(i)) {
            continue;
        }
        const uint32_t* w = inst(i);
        const uint32_t op = w[0] & 0xFFFF;
        if (hasResultAndType(op) || hasResultOnly(op)) {
            if (op == OpPhi && !fixPhi(i)) {
                return false;
            }
            w = inst(i);
            const uint32_t resultId = hasResultAndType(op) ? w[2] : w[1];
            Layout layout;
            bool isVariable = false;
            bool failed = false;
            if (layoutOf(op, layout)) {
                forEachIdOperand(w, [&](uint32_t pos) {
                    if (isVariable || failed) {
                        return;
                    }
                    const Value& v = s.values[w[pos]];
                    if (v.state == unsolved && op != OpPhi) {
                        std::fprintf(stderr, "Error in resolution of the operations. Operand %u was not solved.\n",
                                     w[pos]);
                        failed = true;
                    } else if (v.state == variable) {
                        isVariable = true;
                    }
                });
            }
            if (failed) {
                return false;
            }
            if (isVariable) {
                s.values[resultId] = {variable, 0};
            } else {
                evaluate(i, resultId);
            }
        } else if (op == OpBranchConditional || op == OpSwitch) {
            const Value& v = s.values[w[1]];
            if (v.state == constant) {
                foldBranch(i);
            }
        }
    }
    return true;
}

void Specializer::evaluate(uint32_t i, uint32_t resultId) {
    const uint32_t* w = inst(i);
    const uint32_t op = w[0] & 0xFFFF;
    const uint32_t n = w[0] >> 16;
    Value& r = s.values[resultId];
    auto val = [&](uint32_t word) { return s.values[w[word]].value; };
    auto u = [&](uint32_t word) { return uint32_t(val(word)); };
    auto set = [&](uint32_t v) { r = {constant, int32_t(v)}; };
    switch (op) {
        case OpConstantTrue: set(1); break;
        case OpConstantFalse: set(0); break;
        case OpConstant: {
            const uint32_t type = defining(w[1]);
            const uint32_t* t = type != SpirvModule::none ? inst(type) : nullptr;
            if (t != nullptr && (t[0] & 0xFFFF) == OpTypeInt && t[2] == 32 && n >= 4) {
                set(w[3]);
            } else {
                r = {variable, 0};
            }
            break;
        }
        case OpBitcast: set(u(3)); break;
        case OpIAdd: set(u(3) + u(4)); break;
        case OpISub: set(u(3) - u(4)); break;
        case OpIMul: set(u(3) * u(4)); break;
        case OpUDiv:
            if (u(4) == 0) {
                r = {variable, 0};
            } else {
                set(u(3) / u(4));
            }
            break;
        case OpSDiv:
            // Division by zero and the one overflowing quotient stay unknown.
            if (val(4) == 0 || (val(3) == INT32_MIN && val(4) == -1)) {
                r = {variable, 0};
            } else {
                set(uint32_t(val(3) / val(4)));
            }
            break;
        case OpLogicalEqual: set((u(3) != 0) == (u(4) != 0)); break;
        case OpLogicalNotEqual: set((u(3) != 0) != (u(4) != 0)); break;
        case OpLogicalOr: set(u(3) != 0 || u(4) != 0); break;
        case OpLogicalAnd: set(u(3) != 0 && u(4) != 0); break;
        case OpLogicalNot: set(u(3) == 0); break;
        case OpSelect: r = s.values[u(3) != 0 ? w[4] : w[5]]; break;
        case OpIEqual: set(u(3) == u(4)); break;
        case OpINotEqual: set(u(3) != u(4)); break;
        case OpUGreaterThan: set(u(3) > u(4)); break;
        case OpSGreaterThan: set(val(3) > val(4)); break;
        case OpUGreaterThanEqual: set(u(3) >= u(4)); break;
        case OpSGreaterThanEqual: set(val(3) >= val(4)); break;
        case OpULessThan: set(u(3) < u(4)); break;
        case OpSLessThan: set(val(3) < val(4)); break;
        case OpULessThanEqual: set(u(3) <= u(4)); break;
        case OpSLessThanEqual: set(val(3) <= val(4)); break;
        case OpShiftRightLogical: set(u(3) >> (u(4) & 31)); break;
        case OpShiftRightArithmetic: set(uint32_t(val(3) >> (u(4) & 31))); break;
        case OpShiftLeftLogical: set(u(3) << (u(4) & 31)); break;
        case OpBitwiseOr: set(u(3) | u(4)); break;
        case OpBitwiseXor: set(u(3) ^ u(4)); break;
        case OpBitwiseAnd: set(u(3) & u(4)); break;
        case OpNot: set(~u(3)); break;
        case OpPhi:
            if (n == 5) {
                r = s.values[w[3]];
            } else {
                r = {variable, 0};
            }
            break;
        default: r = {variable, 0}; break;
    }
}

void Specializer::foldBranch(uint32_t i) {
    uint32_t* w = inst(i);
    const uint32_t op = w[0] & 0xFFFF;
    const uint32_t n = w[0] >> 16;
    const uint32_t selector = w[1];
    const uint32_t value = uint32_t(s.values[selector].value);
    if (op == OpBranchConditional) {
        const uint32_t kept = value != 0 ? w[2] : w[3];
        const uint32_t dropped = value != 0 ? w[3] : w[2];
        loseEdge(defining(dropped));
        uint32_t start = i;
        if (i > 0 && !deleted(i - 1) && opcode(i - 1) == OpSelectionMerge) {
            start = i - 1;
            loseEdge(defining(inst(start)[1]));
        }
        uint32_t* first = inst(start);
        uint32_t* end = w + n;
        std::fill(first, end, deletedWord);
        first[0] = (2u << 16) | OpBranch;
        first[1] = kept;
    } else {
        uint32_t target = w[2];
        bool matched = false;
        for (uint32_t k = 3; k + 1 < n; k += 2) {
            if (w[k] != value) {
                loseEdge(defining(w[k + 1]));
            } else {
                matched = true;
                target = w[k + 1];
            }
        }
        if (matched) {
            loseEdge(defining(w[2]));
        }
        std::fill(w, w + n, deletedWord);
        w[0] = (3u << 16) | OpSwitch;
        w[1] = m.switchReplacementId;
        w[2] = target;
        const uint32_t replacement = defining(m.switchReplacementId);
        if (replacement != SpirvModule::none) {
            s.useCount[replacement]++;
        }
    }
    removeBlocks();
    s.releaseStack.push_back(selector);
    release();
}

void Specializer::loseEdge(uint32_t label) {
    if (label != SpirvModule::none) {
        s.labelStack.push_back(label);
    }
}

void Specializer::removeBlocks() {
    const uint32_t count = uint32_t(m.instructions.size());
    while (!s.labelStack.empty()) {
        const uint32_t label = s.labelStack.back();
        s.labelStack.pop_back();
        if (s.dependencyCount[label] == 0 || --s.dependencyCount[label] != 0) {
            continue;
        }
        for (uint32_t k = label; k < count; k++) {
            if (deleted(k)) {
                continue;
            }
            const uint32_t* w = inst(k);
            const uint32_t op = w[0] & 0xFFFF;
            forEachLabel(w, [&](uint32_t pos) { loseEdge(defining(w[pos])); });
            forEachIdOperand(w, [&](uint32_t pos) { s.releaseStack.push_back(w[pos]); });
            erase(k);
            if (isTerminator(op)) {
                break;
            }
        }
    }
    release();
}

void Specializer::release() {
    while (!s.releaseStack.empty()) {
        const uint32_t id = s.releaseStack.back();
        s.releaseStack.pop_back();
        const uint32_t def = defining(id);
        if (def == SpirvModule::none || deleted(def) || s.useCount[def] == 0) {
            continue;
        }
        if (--s.useCount[def] == 0) {
            const uint32_t* w = inst(def);
            forEachIdOperand(w, [&](uint32_t pos) { s.releaseStack.push_back(w[pos]); });
            erase(def);
        }
    }
}

bool Specializer::terminatorNames(uint32_t parentLabel, uint32_t labelId) {
    const uint32_t count = uint32_t(m.instructions.size());
    for (uint32_t k = parentLabel + 1; k < count; k++) {
        if (deleted(k)) {
            continue;
        }
        const uint32_t op = opcode(k);
        if (op == OpBranch || op == OpBranchConditional || op == OpSwitch) {
            bool names = false;
            const uint32_t* w = inst(k);
            forEachLabel(w, [&](uint32_t pos) { names = names || w[pos] == labelId; });
            return names;
        }
        if (isTerminator(op)) {
            return false;
        }
    }
    return false;
}

bool Specializer::fixPhi(uint32_t i) {
    uint32_t label = SpirvModule::none;
    for (uint32_t k = i; k-- > 0;) {
        if (!deleted(k) && opcode(k) == OpLabel) {
            label = k;
            break;
        }
    }
    if (label == SpirvModule::none) {
        std::fprintf(stderr, "Unable to find a label before OpPhi.\n");
        return false;
    }
    const uint32_t labelId = inst(label)[1];
    uint32_t* w = inst(i);
    const uint32_t n = w[0] >> 16;
    uint32_t kept = 3;
    for (uint32_t k = 3; k + 1 < n; k += 2) {
        const uint32_t value = w[k];
        const uint32_t parent = defining(w[k + 1]);
        if (parent != SpirvModule::none && !deleted(parent) && terminatorNames(parent, labelId)) {
            w[kept] = value;
            w[kept + 1] = w[k + 1];
            kept += 2;
        } else {
            s.releaseStack.push_back(value);
        }
    }
    if (kept != n) {
        std::fill(w + kept, w + n, deletedWord);
        w[0] = (kept << 16) | OpPhi;
        release();
    }
    return true;
}

}  // namespace spirv_detail

using namespace spirv_detail;

const char* spirvOpcodeName(uint32_t opcode) {
    for (const auto& entry : opNames) {
        if (entry.op == opcode) {
            return entry.name;
        }
    }
    return "Unknown";
}

void SpirvModule::reset() {
    words = nullptr;
    wordCount = 0;
    instructions.clear();
    edges.clear();
    dependencyCount.clear();
    useCount.clear();
    order.clear();
    resultMap.clear();
    specConstants.clear();
    decorations.clear();
    phis.clear();
    switchReplacementId = none;
    valid = false;
}

bool SpirvModule::parse(const uint32_t* moduleWords, size_t byteCount) {
    reset();
    words = moduleWords;
    wordCount = byteCount / sizeof(uint32_t);
    if (!read() || !buildGraph() || !sort()) {
        return false;
    }
    valid = true;
    return true;
}

bool SpirvModule::read() {
    if (wordCount < headerWords) {
        std::fprintf(stderr, "Not enough words in SPIR-V.\n");
        return false;
    }
    if (words[0] != magicNumber) {
        std::fprintf(stderr, "Invalid SPIR-V Magic Number on header.\n");
        return false;
    }
    if (words[1] > maxVersion) {
        std::fprintf(stderr, "SPIR-V Version is too new for the library. Max version for the library is 0x%X.\n",
                     maxVersion);
        return false;
    }
    const uint32_t bound = words[3];
    resultMap.assign(bound, none);
    for (size_t i = headerWords; i < wordCount;) {
        const uint32_t op = words[i] & 0xFFFF;
        const uint32_t count = words[i] >> 16;
        if (count == 0 || count > wordCount - i) {
            std::fprintf(stderr, "SPIR-V Parsing error. Instruction at word %zu runs past the end.\n", i);
            return false;
        }
        const bool withType = hasResultAndType(op);
        if (withType || hasResultOnly(op)) {
            const uint32_t at = withType ? 2 : 1;
            if (count <= at) {
                std::fprintf(stderr, "SPIR-V Parsing error. Instruction at word %zu runs past the end.\n", i);
                return false;
            }
            const uint32_t id = words[i + at];
            if (id >= bound) {
                std::fprintf(stderr, "SPIR-V Parsing error. Invalid Result ID: %u.\n", id);
                return false;
            }
            resultMap[id] = uint32_t(instructions.size());
        }
        if (op == OpDecorate || op == OpMemberDecorate) {
            decorations.push_back(uint32_t(instructions.size()));
        } else if (op == OpPhi) {
            phis.push_back(uint32_t(instructions.size()));
        }
        instructions.push_back({uint32_t(i), none});
        i += count;
    }
    return true;
}

void SpirvModule::addEdge(uint32_t source, uint32_t target) {
    edges.push_back({target, instructions[source].firstEdge});
    instructions[source].firstEdge = uint32_t(edges.size() - 1);
}

bool SpirvModule::buildGraph() {
    const uint32_t bound = uint32_t(resultMap.size());
    bool hasSwitch = false;
    for (uint32_t i = 0; i < instructions.size(); i++) {
        const uint32_t* w = words + instructions[i].wordIndex;
        const uint32_t op = w[0] & 0xFFFF;
        const uint32_t count = w[0] >> 16;
        if (!opcodeSupported(op)) {
            std::fprintf(stderr, "%s is not supported yet.\n", spirvOpcodeName(op));
            return false;
        }
        if (hasResultAndType(op)) {
            const uint32_t type = w[1];
            if (type >= bound) {
                std::fprintf(stderr, "SPIR-V Parsing error. Invalid Type ID: %u.\n", type);
                return false;
            }
            if (resultMap[type] == none) {
                std::fprintf(stderr, "SPIR-V Parsing error. Result %u is not valid.\n", type);
                return false;
            }
            addEdge(resultMap[type], i);
            if (op == OpConstant && switchReplacementId == none &&
                (words[instructions[resultMap[type]].wordIndex] & 0xFFFF) == OpTypeInt) {
                switchReplacementId = w[2];
            }
        }
        bool ok = true;
        forEachIdOperand(w, [&](uint32_t pos) {
            if (!ok) {
                return;
            }
            const uint32_t id = w[pos];
            if (id >= bound) {
                std::fprintf(stderr, "SPIR-V Parsing error. Invalid Operand ID: %u.\n", id);
                ok = false;
            } else if (resultMap[id] == none) {
                std::fprintf(stderr, "SPIR-V Parsing error. Result %u is not valid.\n", id);
                ok = false;
            } else {
                addEdge(resultMap[id], i);
            }
        });
        forEachLabel(w, [&](uint32_t pos) {
            if (!ok) {
                return;
            }
            const uint32_t id = w[pos];
            if (id >= bound || resultMap[id] == none) {
                std::fprintf(stderr, "SPIR-V Parsing error. Invalid Operand ID: %u.\n", id);
                ok = false;
            } else {
                addEdge(i, resultMap[id]);
            }
        });
        if (!ok) {
            return false;
        }
        if (op == OpPhi) {
            for (uint32_t k = 4; k < count; k += 2) {
                const uint32_t id = w[k];
                if (id >= bound || resultMap[id] == none) {
                    std::fprintf(stderr, "SPIR-V Parsing error. Invalid Parent ID: %u.\n", id);
                    return false;
                }
                addEdge(resultMap[id], i);
            }
        }
        if (op == OpDecorate && count >= 4 && w[2] == decorationSpecId) {
            const uint32_t specId = w[3];
            if (specConstants.size() <= specId) {
                specConstants.resize(size_t(specId) + 1);
            }
            specConstants[specId] = {resultMap[w[1]], i};
        }
        hasSwitch = hasSwitch || op == OpSwitch;
    }
    if (hasSwitch && switchReplacementId == none) {
        std::fprintf(stderr,
                     "Unable to find an OpConstantInt to use as replacement for switches. Adding this instruction "
                     "automatically is not supported yet.\n");
        return false;
    }
    return true;
}

bool SpirvModule::sort() {
    const uint32_t count = uint32_t(instructions.size());
    dependencyCount.assign(count, 0);
    useCount.assign(count, 0);
    for (uint32_t i = 0; i < count; i++) {
        for (uint32_t e = instructions[i].firstEdge; e != none; e = edges[e].next) {
            dependencyCount[edges[e].target]++;
            useCount[i]++;
        }
    }
    std::vector<uint32_t> remaining = dependencyCount;
    std::vector<uint32_t> level(count, 0);
    std::vector<uint32_t> stack;
    for (uint32_t i = count; i-- > 0;) {
        if (remaining[i] == 0) {
            stack.push_back(i);
        }
    }
    uint32_t emitted = 0;
    while (!stack.empty()) {
        const uint32_t i = stack.back();
        stack.pop_back();
        emitted++;
        for (uint32_t e = instructions[i].firstEdge; e != none; e = edges[e].next) {
            const uint32_t t = edges[e].target;
            level[t] = std::max(level[t], level[i] + 1);
            if (--remaining[t] == 0) {
                stack.push_back(t);
            }
        }
    }
    if (emitted < count) {
        std::fprintf(stderr,
                     "Sorting shader failed, possibly due to a cyclic dependency in the instruction graph (possibly "
                     "from loop operations).\n");
        return false;
    }
    order.resize(count);
    for (uint32_t i = 0; i < count; i++) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return level[a] < level[b]; });
    return true;
}

bool specializeSpirv(const SpirvModule& module, const SpirvSpecConstant* constants, uint32_t constantCount,
                     std::vector<uint8_t>& output, bool optimize) {
    if (module.empty()) {
        return false;
    }
    output.resize(module.wordCount * sizeof(uint32_t));
    uint32_t* out = reinterpret_cast<uint32_t*>(output.data());
    std::memcpy(out, module.words, module.wordCount * sizeof(uint32_t));
    size_t outWords = 0;
    Specializer specializer(module, out);
    if (!specializer.run(constants, constantCount, optimize, outWords)) {
        return false;
    }
    output.resize(outWords * sizeof(uint32_t));
    return true;
}

}  // namespace Lumo
