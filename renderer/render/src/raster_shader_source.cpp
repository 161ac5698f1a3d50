#include "lumo/render/raster_shader_source.h"

#include <cstddef>

namespace Lumo {

namespace raster_source_detail {

// The shared declarations every generated entry point begins with, as the
// preprocessor leaves them (blank lines included): 976 bytes.
std::string makePrelude() {
    struct Line {
        const char* text;
        int blanksAfter;
    };
    static const Line lines[] = {
        {"#pragma once", 0},
        {"#pragma once", 9},
        {"uint select_uint(bool cond, uint val1, uint val2) {", 0},
        {"    return select(cond, val1, val2);", 0},
        {"}", 1},
        {"int select_int(bool cond, int val1, int val2) {", 0},
        {"    return select(cond, val1, val2);", 0},
        {"}", 287},
        {"    typedef uint RenderFlags;", 0},
        {"    struct RenderParams {", 0},
        {"        uint ccL;", 0},
        {"        uint ccH;", 0},
        {"        uint omL;", 0},
        {"        uint omH;", 0},
        {"        RenderFlags flags;", 0},
        {"    };", 0},
    };
    std::string text;
    for (const Line& line : lines) {
        text += line.text;
        text += "\r\n";
        for (int i = 0; i < line.blanksAfter; i++) {
            text += "\r\n";
        }
    }
    return text;
}

const std::string& prelude() {
    static const std::string text = makePrelude();
    return text;
}

constexpr uint32_t smoothShadingFlag = 1u << 3;

}  // namespace raster_source_detail

std::string writeRenderParamsText(const RenderParams& params) {
    std::string text = "RenderParams rp;";
    text += "rp.omL = " + std::to_string(params.omL) + "U;";
    text += "rp.omH = " + std::to_string(params.omH) + "U;";
    text += "rp.ccL = " + std::to_string(params.ccL) + "U;";
    text += "rp.ccH = " + std::to_string(params.ccH) + "U;";
    text += "rp.flags = " + std::to_string(params.flags) + ";";
    return text;
}

RasterShaderSource generateRasterShaderSource(const RenderParams& params, bool /*multisample*/) {
    using namespace raster_source_detail;
    const std::string common =
        prelude() + "RenderParams getRenderParams() {" + writeRenderParamsText(params) + "; return rp; }";
    const bool smooth = (params.flags & smoothShadingFlag) != 0;

    RasterShaderSource source;
    source.vertexText = common;
    source.vertexText +=
        "void RasterVS(const RenderParams, in float4, in float2, in float4, out float4, out float2, out float4, out "
        "float4);[shader(\"vertex\")]void VSMain(   in float4 iPosition : POSITION,   in float2 iUV : TEXCOORD,   in "
        "float4 iColor : COLOR,   out float4 oPosition : SV_POSITION,   out float2 oUV : TEXCOORD,   out float4 "
        "oSmoothColor : COLOR0";
    source.vertexText += smooth ? ") { float4 oFlatColor;" : ", out float4 oFlatColor : COLOR1) {";
    source.vertexText +=
        "   RasterVS(getRenderParams(), iPosition, iUV, iColor, oPosition, oUV, oSmoothColor, oFlatColor);}";

    source.pixelText = common;
    source.pixelText +=
        "bool RasterPS(const RenderParams, float4, float2, float4, float4, bool, out float4, out "
        "float4);[shader(\"pixel\")]void PSMain(  in float4 vertexPosition : SV_POSITION, in float2 vertexUV : "
        "TEXCOORD, in float4 vertexSmoothColor : COLOR0";
    if (!smooth) {
        source.pixelText += ", nointerpolation in float4 vertexFlatColor : COLOR1";
    }
    source.pixelText += ", out float4 pixelColor : SV_TARGET0, out float4 pixelAlpha : SV_TARGET1) {";
    if (smooth) {
        source.pixelText += "float4 vertexFlatColor = vertexSmoothColor;";
    }
    source.pixelText +=
        "   float4 resultColor;   float4 resultAlpha;   if (!RasterPS(getRenderParams(), vertexPosition, vertexUV, "
        "vertexSmoothColor, vertexFlatColor, false, resultColor, resultAlpha)) discard;   pixelColor = resultColor;   "
        "pixelAlpha = resultAlpha;}";
    return source;
}

std::vector<std::wstring> hlslCompileArguments(const std::wstring& targetProfile, prism::RenderShaderFormat format) {
    std::vector<std::wstring> args;
    switch (format) {
        case prism::RenderShaderFormat::DXIL: args = {L"-Qstrip_debug", L"-Qstrip_reflect"}; break;
        case prism::RenderShaderFormat::SPIRV:
            args = {L"-Qstrip_debug", L"-spirv", L"-fvk-use-dx-layout"};
            if (targetProfile.find(L"vs") != std::wstring::npos) {
                args.push_back(L"-fvk-invert-y");
            } else if (targetProfile.find(L"lib") != std::wstring::npos) {
                args.push_back(L"-fspv-target-env=vulkan1.1spirv1.4");
                args.push_back(L"-fspv-extension=SPV_KHR_ray_tracing");
            }
            break;
        default: break;
    }
    return args;
}

}  // namespace Lumo
