// SPIR-V specialisation: the reader's and graph's rejections, constant
// patching, folding of branches, switches and phis, dead-code removal, and
// the validity of what comes out (checked by the SPIR-V validator).
#include <gtest/gtest.h>

#include <spirv-tools/libspirv.hpp>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "lumo/render/spirv_specializer.h"
#include "lumo/shaders/stored_programs.h"

namespace {

using Lumo::SpirvModule;
using Lumo::SpirvSpecConstant;

std::vector<uint32_t> assemble(const std::string& text) {
    spvtools::SpirvTools tools(SPV_ENV_UNIVERSAL_1_3);
    std::vector<uint32_t> words;
    EXPECT_TRUE(tools.Assemble(text, &words, SPV_TEXT_TO_BINARY_OPTION_PRESERVE_NUMERIC_IDS)) << text;
    return words;
}

std::string disassemble(const std::vector<uint8_t>& bytes) {
    spvtools::SpirvTools tools(SPV_ENV_UNIVERSAL_1_3);
    std::string text;
    tools.Disassemble(reinterpret_cast<const uint32_t*>(bytes.data()), bytes.size() / 4, &text,
                      SPV_BINARY_TO_TEXT_OPTION_NO_HEADER);
    return text;
}

// Validated as the build validates the stored programs: with scalar block
// layout, which the raster programs' records use.
bool validates(const std::vector<uint8_t>& bytes) {
    spvtools::SpirvTools tools(SPV_ENV_VULKAN_1_1);
    spvtools::ValidatorOptions options;
    options.SetScalarBlockLayout(true);
    return tools.Validate(reinterpret_cast<const uint32_t*>(bytes.data()), bytes.size() / 4, options);
}

// Parses `words`, expecting failure with `message` on standard error.
void expectParseFails(const std::vector<uint32_t>& words, size_t bytes, const std::string& message) {
    SpirvModule module;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(module.parse(words.data(), bytes));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, message);
    EXPECT_TRUE(module.empty());
}

const std::string prologue = R"(
OpCapability Shader
OpMemoryModel Logical GLSL450
OpEntryPoint Fragment %1 "main" %2
OpExecutionMode %1 OriginUpperLeft
OpSource GLSL 450
OpName %1 "main"
OpName %2 "result"
OpDecorate %2 Location 0
OpDecorate %10 SpecId 0
%3 = OpTypeVoid
%4 = OpTypeFunction %3
%5 = OpTypeInt 32 0
%6 = OpTypeBool
%7 = OpTypePointer Output %5
%2 = OpVariable %7 Output
%10 = OpSpecConstant %5 0
%11 = OpConstant %5 1
%12 = OpConstant %5 7
%13 = OpConstant %5 9
)";

// result = (spec == 1) ? spec + 7 : 9, as an if with a phi at the merge.
const std::string ifModule = prologue + R"(
%1 = OpFunction %3 None %4
%20 = OpLabel
%21 = OpIEqual %6 %10 %11
OpSelectionMerge %24 None
OpBranchConditional %21 %22 %23
%22 = OpLabel
%25 = OpIAdd %5 %10 %12
OpBranch %24
%23 = OpLabel
OpBranch %24
%24 = OpLabel
%26 = OpPhi %5 %25 %22 %13 %23
OpStore %2 %26
OpReturn
OpFunctionEnd
)";

// result = switch (spec) { case 1: 7; case 2: 1; default: 9 }.
const std::string switchModule = prologue + R"(
%1 = OpFunction %3 None %4
%20 = OpLabel
OpSelectionMerge %24 None
OpSwitch %10 %23 1 %21 2 %22
%21 = OpLabel
OpBranch %24
%22 = OpLabel
OpBranch %24
%23 = OpLabel
OpBranch %24
%24 = OpLabel
%26 = OpPhi %5 %12 %21 %11 %22 %13 %23
OpStore %2 %26
OpReturn
OpFunctionEnd
)";

std::vector<uint8_t> specialize(const std::vector<uint32_t>& words, std::vector<SpirvSpecConstant> constants,
                                bool optimize) {
    SpirvModule module;
    EXPECT_TRUE(module.parse(words.data(), words.size() * 4));
    std::vector<uint8_t> out;
    EXPECT_TRUE(Lumo::specializeSpirv(module, constants.data(), uint32_t(constants.size()), out, optimize));
    return out;
}

TEST(SpirvSpecializer, ReaderRejectsMalformedHeadersAndIds) {
    const std::vector<uint32_t> header = {0x07230203, 0x10600, 0, 1, 0};
    expectParseFails(header, 16, "Not enough words in SPIR-V.\n");
    std::vector<uint32_t> badMagic = header;
    badMagic[0] = 0x03022307;
    expectParseFails(badMagic, 20, "Invalid SPIR-V Magic Number on header.\n");
    std::vector<uint32_t> tooNew = header;
    tooNew[1] = 0x10601;
    expectParseFails(tooNew, 20,
                     "SPIR-V Version is too new for the library. Max version for the library is 0x10600.\n");
    // OpTypeVoid with result id 1 when the bound is 1.
    std::vector<uint32_t> badId = header;
    badId.insert(badId.end(), {(2u << 16) | 19, 1});
    expectParseFails(badId, badId.size() * 4, "SPIR-V Parsing error. Invalid Result ID: 1.\n");
    // An instruction whose word count runs past the end, and one of zero words.
    std::vector<uint32_t> longInst = header;
    longInst[3] = 4;
    longInst.insert(longInst.end(), {(5u << 16) | 19, 1});
    SpirvModule module;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(module.parse(longInst.data(), longInst.size() * 4));
    longInst[5] = 19;
    EXPECT_FALSE(module.parse(longInst.data(), longInst.size() * 4));
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());

    // The header alone parses and specialises to itself.
    SpirvModule alone;
    ASSERT_TRUE(alone.parse(header.data(), 20));
    std::vector<uint8_t> out;
    ASSERT_TRUE(Lumo::specializeSpirv(alone, nullptr, 0, out, true));
    ASSERT_EQ(out.size(), 20u);
    EXPECT_EQ(std::memcmp(out.data(), header.data(), 20), 0);
}

TEST(SpirvSpecializer, GraphRejectsWhatItCannotOrder) {
    const struct {
        std::string body;
        std::string message;
    } cases[] = {
        {"%9 = OpSpecConstantTrue %6\n", "OpSpecConstantTrue is not supported yet.\n"},
        {"%9 = OpSpecConstantOp %5 IAdd %10 %11\n", "OpSpecConstantOp is not supported yet.\n"},
    };
    for (const auto& c : cases) {
        std::string text = ifModule;
        text.insert(text.find("%1 = OpFunction"), c.body);
        const auto words = assemble(text);
        expectParseFails(words, words.size() * 4, c.message);
    }
    // A switch but no integer OpConstant in the module.
    const auto noConstant = assemble(R"(
OpCapability Shader
OpMemoryModel Logical GLSL450
OpEntryPoint GLCompute %1 "main"
OpExecutionMode %1 LocalSize 1 1 1
OpDecorate %10 SpecId 0
%3 = OpTypeVoid
%4 = OpTypeFunction %3
%5 = OpTypeInt 32 0
%10 = OpSpecConstant %5 0
%1 = OpFunction %3 None %4
%20 = OpLabel
OpSelectionMerge %21 None
OpSwitch %10 %21
%21 = OpLabel
OpReturn
OpFunctionEnd
)");
    expectParseFails(noConstant, noConstant.size() * 4,
                     "Unable to find an OpConstantInt to use as replacement for switches. Adding this instruction "
                     "automatically is not supported yet.\n");
    // A loop whose header phi takes a value made in the loop is a cycle.
    const auto loop = assemble(prologue + R"(
%1 = OpFunction %3 None %4
%20 = OpLabel
OpBranch %21
%21 = OpLabel
%22 = OpPhi %5 %11 %20 %23 %24
%23 = OpIAdd %5 %22 %11
%25 = OpULessThan %6 %23 %12
OpLoopMerge %26 %24 None
OpBranchConditional %25 %24 %26
%24 = OpLabel
OpBranch %21
%26 = OpLabel
OpStore %2 %23
OpReturn
OpFunctionEnd
)");
    expectParseFails(loop, loop.size() * 4,
                     "Sorting shader failed, possibly due to a cyclic dependency in the instruction graph (possibly "
                     "from loop operations).\n");
}

TEST(SpirvSpecializer, IfOnAConstantKeepsOnlyTheTakenBlock) {
    const auto words = assemble(ifModule);
    const struct {
        uint32_t spec;
        const char* kept;     // instruction the taken path keeps
        const char* dropped;  // instruction of the untaken block
        const char* phi;
    } cases[] = {
        {1, "OpIAdd", "OpBranch %24\n%23 = OpLabel", "%26 = OpPhi %5 %25 %22\n"},
        {5, "OpBranch %23", "OpIAdd", "%26 = OpPhi %5 %13 %23\n"},
    };
    for (const auto& c : cases) {
        const auto out = specialize(words, {{0, {c.spec}}}, true);
        EXPECT_TRUE(validates(out));
        const std::string text = disassemble(out);
        EXPECT_EQ(text.find("OpSelectionMerge"), std::string::npos) << text;
        EXPECT_EQ(text.find("OpBranchConditional"), std::string::npos) << text;
        EXPECT_EQ(text.find("OpIEqual"), std::string::npos) << text;
        EXPECT_EQ(text.find("SpecId"), std::string::npos) << text;
        EXPECT_EQ(text.find("OpName"), std::string::npos) << text;
        EXPECT_EQ(text.find("OpSource"), std::string::npos) << text;
        EXPECT_NE(text.find(c.kept), std::string::npos) << text;
        EXPECT_EQ(text.find(c.dropped), std::string::npos) << text;
        EXPECT_NE(text.find(c.phi), std::string::npos) << text;
    }
}

TEST(SpirvSpecializer, SwitchOnAConstantBranchesToItsCase) {
    const auto words = assemble(switchModule);
    const struct {
        uint32_t spec;
        const char* target;
        const char* phi;
    } cases[] = {
        {1, "OpSwitch %11 %21\n", "%26 = OpPhi %5 %12 %21\n"},
        {2, "OpSwitch %11 %22\n", "%26 = OpPhi %5 %11 %22\n"},
        {8, "OpSwitch %11 %23\n", "%26 = OpPhi %5 %13 %23\n"},  // no case: the default
    };
    for (const auto& c : cases) {
        const auto out = specialize(words, {{0, {c.spec}}}, true);
        EXPECT_TRUE(validates(out));
        const std::string text = disassemble(out);
        // The replacement selector is the module's first integer constant (1).
        EXPECT_NE(text.find(c.target), std::string::npos) << text;
        EXPECT_NE(text.find(c.phi), std::string::npos) << text;
    }
}

TEST(SpirvSpecializer, WithoutOptimisingOnlyTheConstantsChange) {
    const auto words = assemble(ifModule);
    const auto out = specialize(words, {{0, {0x1234}}, {7, {5}}}, false);  // SpecId 7 is not declared
    EXPECT_TRUE(validates(out));
    std::string expected = ifModule;
    expected.replace(expected.find("OpDecorate %10 SpecId 0\n"), 24, "");
    expected.replace(expected.find("%10 = OpSpecConstant %5 0"), 25, "%10 = OpConstant %5 4660");
    const auto want = assemble(expected);
    ASSERT_EQ(out.size(), want.size() * 4);
    EXPECT_EQ(std::memcmp(out.data(), want.data(), out.size()), 0) << disassemble(out);

    // A declared SpecId that is not given keeps its constant and decoration.
    const auto untouched = specialize(words, {}, false);
    ASSERT_EQ(untouched.size(), words.size() * 4);
    EXPECT_EQ(std::memcmp(untouched.data(), words.data(), untouched.size()), 0);
}

TEST(SpirvSpecializer, PatchFailuresNameTheConstant) {
    std::string text = ifModule;
    text.insert(text.find("OpDecorate %10"), "OpDecorate %30 SpecId 3\n");
    text.insert(text.find("%1 = OpFunction"), "%31 = OpTypeInt 64 0\n%30 = OpSpecConstant %31 0\n");
    const auto wide = assemble(text);
    SpirvModule module;
    ASSERT_TRUE(module.parse(wide.data(), wide.size() * 4));
    std::vector<uint8_t> out;
    const SpirvSpecConstant one{3, {1}};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Lumo::specializeSpirv(module, &one, 1, out, true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Optimization error. Value count for specialization constant 3 differs from the expected size.\n");
    const SpirvSpecConstant two{3, {1, 2}};
    EXPECT_TRUE(Lumo::specializeSpirv(module, &two, 1, out, false));
}

TEST(SpirvSpecializer, FoldsIntegerArithmeticThroughToTheBranch) {
    // cond = ((spec >> 4) & 3) * 7 - 1 > 12, with signed and unsigned readings
    // and a select; the branch must follow the evaluated value.
    const auto words = assemble(prologue + R"(
%40 = OpConstant %5 4
%41 = OpConstant %5 3
%42 = OpConstant %5 12
%43 = OpConstant %5 0
%1 = OpFunction %3 None %4
%20 = OpLabel
%50 = OpShiftRightLogical %5 %10 %40
%51 = OpBitwiseAnd %5 %50 %41
%52 = OpIMul %5 %51 %12
%53 = OpISub %5 %52 %11
%54 = OpSGreaterThan %6 %53 %42
%55 = OpUDiv %5 %12 %43
%56 = OpSelect %5 %54 %11 %43
%57 = OpINotEqual %6 %56 %43
OpSelectionMerge %24 None
OpBranchConditional %57 %22 %23
%22 = OpLabel
OpStore %2 %55
OpBranch %24
%23 = OpLabel
OpStore %2 %13
OpBranch %24
%24 = OpLabel
OpReturn
OpFunctionEnd
)");
    const struct {
        uint32_t spec;
        bool takesTrue;
    } cases[] = {{0x00, false}, {0x10, false}, {0x20, true}, {0x30, true}, {0x2F, true}, {0x1F, false}};
    for (const auto& c : cases) {
        const auto out = specialize(words, {{0, {c.spec}}}, true);
        EXPECT_TRUE(validates(out));
        const std::string text = disassemble(out);
        // The division by a constant zero stays as an instruction, unevaluated.
        EXPECT_EQ(text.find("OpStore %2 %55") != std::string::npos, c.takesTrue) << c.spec << text;
        EXPECT_EQ(text.find("OpStore %2 %13") != std::string::npos, !c.takesTrue) << c.spec << text;
        EXPECT_EQ(text.find("OpShiftRightLogical"), std::string::npos) << text;
    }
}

TEST(SpirvSpecializer, ThreadsShareOneModule) {
    const auto words = assemble(ifModule);
    SpirvModule module;
    ASSERT_TRUE(module.parse(words.data(), words.size() * 4));
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([&, t] {
            std::vector<uint8_t> out;
            for (int i = 0; i < 200; i++) {
                const SpirvSpecConstant c{0, {uint32_t((i + t) & 1)}};
                if (Lumo::specializeSpirv(module, &c, 1, out, true) && validates(out)) {
                    good++;
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(good.load(), 800);
}

}  // namespace

namespace {

TEST(SpirvSpecializer, StoredRasterModulesSpecialiseToValidSmallerModules) {
    namespace S = Lumo::Shaders;
    const struct {
        const uint32_t* words;
        size_t size;
        bool shrinks;  // the vertex programs read none of the words
    } modules[] = {
        {S::rasterSmoothVSSPIRV, S::rasterSmoothVSSPIRVSize, false},
        {S::rasterFlatVSSPIRV, S::rasterFlatVSSPIRVSize, false},
        {S::rasterSmoothPSSPIRV, S::rasterSmoothPSSPIRVSize, true},
        {S::rasterSmoothMSPSSPIRV, S::rasterSmoothMSPSSPIRVSize, true},
        {S::rasterFlatPSSPIRV, S::rasterFlatPSSPIRVSize, true},
        {S::rasterFlatMSPSSPIRV, S::rasterFlatMSPSSPIRVSize, true},
    };
    // Other mode low, high, combiner low, high, flags: an alpha-blended lerp.
    const uint32_t words[5] = {0x00404000, 0, (3u << 5) | 4,
                               (5u << 24) | (5u << 6) | (3u << 21) | (7u << 3) | (4u << 18) | 7, 8};
    std::vector<SpirvSpecConstant> constants;
    for (uint32_t i = 0; i < 5; i++) constants.push_back({i, {words[i]}});
    for (const auto& m : modules) {
        SpirvModule module;
        ASSERT_TRUE(module.parse(m.words, m.size));
        std::vector<uint8_t> out;
        ASSERT_TRUE(Lumo::specializeSpirv(module, constants.data(), 5, out, true));
        EXPECT_TRUE(validates(out));
        if (m.shrinks) {
            EXPECT_LT(out.size() * 2, m.size) << "most of the combiner's choices fold away";
            EXPECT_EQ(disassemble(out).find("OpBranchConditional"), std::string::npos);
        }
    }
}

}  // namespace
