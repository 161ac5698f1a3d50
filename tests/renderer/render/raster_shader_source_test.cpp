// Generated raster entry points: the fixed prelude, the record's words as
// decimal constants, the flat-colour plumbing by the smooth-shading flag, and
// the compiler arguments per profile and format.
#include <gtest/gtest.h>

#include <sstream>

#include "lumo/render/raster_shader_source.h"

namespace {

using Lumo::RenderParams;

constexpr size_t preludeSize = 976;

std::vector<std::string> nonBlankLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every prelude line ends in CR LF";
        if (end == std::string::npos) break;
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST(RasterShaderSource, RecordTextWritesEachWordInDecimal) {
    const struct {
        RenderParams rp;
        const char* text;
    } cases[] = {
        {{0, 0, 0, 0, 0}, "RenderParams rp;rp.omL = 0U;rp.omH = 0U;rp.ccL = 0U;rp.ccH = 0U;rp.flags = 0;"},
        {{1, 2, 3, 4, 5}, "RenderParams rp;rp.omL = 3U;rp.omH = 4U;rp.ccL = 1U;rp.ccH = 2U;rp.flags = 5;"},
        {{0xFFFFFFFF, 0x80000000, 0x00C00010, 10, 0xFFFFFFFF},
         "RenderParams rp;rp.omL = 12582928U;rp.omH = 10U;rp.ccL = 4294967295U;rp.ccH = 2147483648U;rp.flags = "
         "4294967295;"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lumo::writeRenderParamsText(c.rp), c.text);
    }
}

TEST(RasterShaderSource, BothStagesShareThePreludeAndTheRecord) {
    const RenderParams rp{0x11, 0x22, 0x33, 0x44, 0};
    const auto source = Lumo::generateRasterShaderSource(rp, false);
    for (const std::string* text : {&source.vertexText, &source.pixelText}) {
        ASSERT_GT(text->size(), preludeSize);
        const std::string prelude = text->substr(0, preludeSize);
        const std::vector<std::string> expected = {"#pragma once",
                                                   "#pragma once",
                                                   "uint select_uint(bool cond, uint val1, uint val2) {",
                                                   "    return select(cond, val1, val2);",
                                                   "}",
                                                   "int select_int(bool cond, int val1, int val2) {",
                                                   "    return select(cond, val1, val2);",
                                                   "}",
                                                   "    typedef uint RenderFlags;",
                                                   "    struct RenderParams {",
                                                   "        uint ccL;",
                                                   "        uint ccH;",
                                                   "        uint omL;",
                                                   "        uint omH;",
                                                   "        RenderFlags flags;",
                                                   "    };"};
        EXPECT_EQ(nonBlankLines(prelude), expected);
        const std::string record =
            "RenderParams getRenderParams() {RenderParams rp;rp.omL = 51U;rp.omH = 68U;rp.ccL = 17U;rp.ccH = "
            "34U;rp.flags = 0;; return rp; }";
        EXPECT_EQ(text->substr(preludeSize, record.size()), record);
    }
    // The multisample flag changes nothing in the text.
    const auto ms = Lumo::generateRasterShaderSource(rp, true);
    EXPECT_EQ(ms.vertexText, source.vertexText);
    EXPECT_EQ(ms.pixelText, source.pixelText);
}

TEST(RasterShaderSource, SmoothShadingDropsTheFlatColourInterface) {
    const std::string vsFlat =
        "void RasterVS(const RenderParams, in float4, in float2, in float4, out float4, out float2, out float4, out "
        "float4);[shader(\"vertex\")]void VSMain(   in float4 iPosition : POSITION,   in float2 iUV : TEXCOORD,   in "
        "float4 iColor : COLOR,   out float4 oPosition : SV_POSITION,   out float2 oUV : TEXCOORD,   out float4 "
        "oSmoothColor : COLOR0, out float4 oFlatColor : COLOR1) {   RasterVS(getRenderParams(), iPosition, iUV, "
        "iColor, oPosition, oUV, oSmoothColor, oFlatColor);}";
    const std::string psFlat =
        "bool RasterPS(const RenderParams, float4, float2, float4, float4, bool, out float4, out "
        "float4);[shader(\"pixel\")]void PSMain(  in float4 vertexPosition : SV_POSITION, in float2 vertexUV : "
        "TEXCOORD, in float4 vertexSmoothColor : COLOR0, nointerpolation in float4 vertexFlatColor : COLOR1, out "
        "float4 pixelColor : SV_TARGET0, out float4 pixelAlpha : SV_TARGET1) {   float4 resultColor;   float4 "
        "resultAlpha;   if (!RasterPS(getRenderParams(), vertexPosition, vertexUV, vertexSmoothColor, "
        "vertexFlatColor, false, resultColor, resultAlpha)) discard;   pixelColor = resultColor;   pixelAlpha = "
        "resultAlpha;}";
    const auto flat = Lumo::generateRasterShaderSource({0, 0, 0, 0, 0}, false);
    const std::string head = flat.vertexText.substr(0, flat.vertexText.size() - vsFlat.size());
    EXPECT_EQ(flat.vertexText.substr(head.size()), vsFlat);
    EXPECT_EQ(flat.pixelText.substr(head.size()), psFlat);
    EXPECT_EQ(head.substr(head.size() - 14), "; return rp; }");

    const auto smooth = Lumo::generateRasterShaderSource({0, 0, 0, 0, 8}, false);
    const size_t body = head.size();  // "flags = 8" is as long as "flags = 0"
    EXPECT_EQ(smooth.vertexText.substr(body),
              "void RasterVS(const RenderParams, in float4, in float2, in float4, out float4, out float2, out float4, "
              "out float4);[shader(\"vertex\")]void VSMain(   in float4 iPosition : POSITION,   in float2 iUV : "
              "TEXCOORD,   in float4 iColor : COLOR,   out float4 oPosition : SV_POSITION,   out float2 oUV : "
              "TEXCOORD,   out float4 oSmoothColor : COLOR0) { float4 oFlatColor;   RasterVS(getRenderParams(), "
              "iPosition, iUV, iColor, oPosition, oUV, oSmoothColor, oFlatColor);}");
    const std::string ps = smooth.pixelText.substr(body);
    EXPECT_EQ(ps.find("nointerpolation"), std::string::npos);
    EXPECT_NE(ps.find("SV_TARGET1) {float4 vertexFlatColor = vertexSmoothColor;   float4 resultColor;"),
              std::string::npos)
        << ps;
}

TEST(RasterShaderSource, CompilerArgumentsFollowProfileAndFormat) {
    using F = prism::RenderShaderFormat;
    const struct {
        const wchar_t* profile;
        F format;
        std::vector<std::wstring> args;
    } cases[] = {
        {L"vs_6_3", F::SPIRV, {L"-Qstrip_debug", L"-spirv", L"-fvk-use-dx-layout", L"-fvk-invert-y"}},
        {L"lib_6_3",
         F::SPIRV,
         {L"-Qstrip_debug", L"-spirv", L"-fvk-use-dx-layout", L"-fspv-target-env=vulkan1.1spirv1.4",
          L"-fspv-extension=SPV_KHR_ray_tracing"}},
        {L"ps_6_3", F::SPIRV, {L"-Qstrip_debug", L"-spirv", L"-fvk-use-dx-layout"}},
        {L"vs_6_3", F::DXIL, {L"-Qstrip_debug", L"-Qstrip_reflect"}},
        {L"lib_6_3", F::UNKNOWN, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lumo::hlslCompileArguments(c.profile, c.format), c.args);
    }
}

}  // namespace
