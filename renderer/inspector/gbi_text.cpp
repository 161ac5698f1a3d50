// Names and formulas of the console's graphics state as the inspector
// prints them.
#include "lumo/inspector/gbi_text.h"

#include <imgui.h>

#include "lumo/interpret/state.h"
#include "lumo/render/state_helpers.h"
#include "lumo/render/workload.h"

namespace Lumo {

namespace {

std::string unknownValue(uint32_t value) { return stringPrintf("Unknown (%d)", static_cast<int>(value)); }

template <size_t N>
std::string nameOr(const char* const (&names)[N], uint32_t value) {
    if (value < N && names[value] != nullptr) return names[value];
    return unknownValue(value);
}

uint32_t bits(uint32_t word, uint32_t shift, uint32_t mask) { return (word >> shift) & mask; }

}  // namespace

void drawTextLines(const TextLines& lines) {
    const float step = ImGui::GetStyle().IndentSpacing;
    uint32_t indent = 0;
    for (const TextLine& line : lines) {
        if (line.sameLine) {
            ImGui::SameLine();
        } else {
            while (indent < line.indent) {
                ImGui::Indent(step);
                indent++;
            }
            while (indent > line.indent) {
                ImGui::Unindent(step);
                indent--;
            }
        }
        ImGui::TextUnformatted(line.text.c_str());
    }
    while (indent > 0) {
        ImGui::Unindent(step);
        indent--;
    }
}

std::string imageFormatName(uint32_t format) {
    static const char* const names[] = {"G_IM_FMT_RGBA", nullptr, "G_IM_FMT_CI", "G_IM_FMT_IA", "G_IM_FMT_I"};
    return nameOr(names, format);
}

std::string imageSizeName(uint32_t size) {
    static const char* const names[] = {"G_IM_SIZ_4b", "G_IM_SIZ_8b", "G_IM_SIZ_16b", "G_IM_SIZ_32b"};
    return nameOr(names, size);
}

std::string tileAddressingName(uint32_t mode) {
    static const char* const names[] = {"G_TX_WRAP", "G_TX_MIRROR", "G_TX_CLAMP", "G_TX_MIRROR | G_TX_CLAMP"};
    return nameOr(names, mode);
}

void printImageFormat(const char* label, uint32_t format) {
    drawTextLines({{label}, {imageFormatName(format), 0, true}});
}

void printImageSize(const char* label, uint32_t size) { drawTextLines({{label}, {imageSizeName(size), 0, true}}); }

std::string transformGroupText(const TransformGroup& group) {
    return stringPrintf(
        "0x%08X (POS %u ROT %u SCA %u SKEW %u PERSP %u VERT %u TC %u TILE %u LOOKAT %u ORDER %u ASPECT %u EDIT %u)",
        group.id, group.pos, group.rot, group.sca, group.skew, group.persp, group.vert, group.tc, group.tile,
        group.lookAt, group.order, group.aspect, group.edit);
}

void printTransformGroup(const char* label, const TransformGroup& group) {
    drawTextLines({{label}, {transformGroupText(group), 1}});
}

TextLines matrixLines(const char* label, const DrawMatrix& matrix) {
    TextLines lines{{label}};
    for (const auto& row : matrix.m) lines.push_back({stringPrintf("%f %f %f %f", row[0], row[1], row[2], row[3]), 1});
    return lines;
}

void printMatrix4(const char* label, const DrawMatrix& matrix) { drawTextLines(matrixLines(label, matrix)); }

std::string framebufferPairLabel(uint32_t pairIndex) { return "Framebuffers #" + std::to_string(pairIndex); }

const char* projectionTypeName(uint32_t type) {
    switch (type) {
        case projectionPerspective: return "Perspective";
        case projectionOrthographic: return "Orthographic";
        case projectionRectangle: return "Rectangle";
        case projectionScreenTriangles: return "Triangle";
        default: return "Unknown";
    }
}

std::string projectionLabel(const Workload& workload, uint32_t pairIndex, uint32_t projectionIndex) {
    uint32_t type = 0;
    if (pairIndex < workload.fbPairs.size() && projectionIndex < workload.fbPairs[pairIndex].projections.size()) {
        type = workload.fbPairs[pairIndex].projections[projectionIndex].type;
    }
    return std::string(projectionTypeName(type)) + " #" + std::to_string(projectionIndex);
}

const char* colorInputName(uint32_t value) {
    static const char* const names[] = {"C_COMBINED",
                                        "C_TEXEL0",
                                        "C_TEXEL1",
                                        "C_PRIMITIVE",
                                        "C_SHADE",
                                        "C_ENVIRONMENT",
                                        "C_KEY_CENTER",
                                        "C_KEY_SCALE",
                                        "C_COMBINED_ALPHA",
                                        "C_TEXEL0_ALPHA",
                                        "C_TEXEL1_ALPHA",
                                        "C_PRIMITIVE_ALPHA",
                                        "C_SHADE_ALPHA",
                                        "C_ENV_ALPHA",
                                        "C_LOD_FRACTION",
                                        "C_PRIM_LOD_FRAC",
                                        "C_NOISE",
                                        "C_K4",
                                        "C_K5",
                                        "C_ONE",
                                        "C_ZERO"};
    return value < std::size(names) ? names[value] : "C_UNKNOWN";
}

const char* alphaInputName(uint32_t value) {
    static const char* const names[] = {"A_COMBINED",    "A_TEXEL0",       "A_TEXEL1",        "A_PRIMITIVE", "A_SHADE",
                                        "A_ENVIRONMENT", "A_LOD_FRACTION", "A_PRIM_LOD_FRAC", "A_ONE",       "A_ZERO"};
    return value < std::size(names) ? names[value] : "A_UNKNOWN";
}

namespace {

std::string formula(const char* a, uint32_t ra, const char* b, uint32_t rb, const char* m, uint32_t rm, const char* d,
                    uint32_t rd) {
    return stringPrintf("(%s(%u) - %s(%u)) * %s(%u) + %s(%u)", a, ra, b, rb, m, rm, d, rd);
}

}  // namespace

std::string colorFormulaText(uint32_t combineL, uint32_t combineH, uint32_t cycle) {
    const bool second = cycle != 0;
    const uint32_t a = second ? bits(combineL, 5, 0xF) : bits(combineL, 20, 0xF);
    const uint32_t m = second ? bits(combineL, 0, 0x1F) : bits(combineL, 15, 0x1F);
    const uint32_t b = second ? bits(combineH, 24, 0xF) : bits(combineH, 28, 0xF);
    const uint32_t d = second ? bits(combineH, 6, 0x7) : bits(combineH, 15, 0x7);
    return formula(colorInputName(decodeColorInputA(a)), a, colorInputName(decodeColorInputB(b)), b,
                   colorInputName(decodeColorInputC(m)), m, colorInputName(decodeColorInputD(d)), d);
}

std::string alphaFormulaText(uint32_t combineL, uint32_t combineH, uint32_t cycle) {
    const bool second = cycle != 0;
    const uint32_t a = second ? bits(combineH, 21, 0x7) : bits(combineL, 12, 0x7);
    const uint32_t m = second ? bits(combineH, 18, 0x7) : bits(combineL, 9, 0x7);
    const uint32_t b = second ? bits(combineH, 3, 0x7) : bits(combineH, 12, 0x7);
    const uint32_t d = second ? bits(combineH, 0, 0x7) : bits(combineH, 9, 0x7);
    return formula(alphaInputName(decodeAlphaInput(a)), a, alphaInputName(decodeAlphaInput(b)), b,
                   alphaInputName(decodeAlphaInputC(m)), m, alphaInputName(decodeAlphaInput(d)), d);
}

TextLines otherModeLowLines(uint32_t otherModeL, uint32_t otherModeH) {
    const uint32_t L = otherModeL;
    static const char* const alphaCompare[] = {"G_AC_NONE", "G_AC_THRESHOLD", "UNKNOWN", "G_AC_DITHER"};
    static const char* const coverage[] = {"CVG_DST_CLAMP", "CVG_DST_WRAP", "CVG_DST_FULL", "CVG_DST_SAVE"};
    static const char* const zMode[] = {"ZMODE_OPA", "ZMODE_INTER", "ZMODE_XLU", "ZMODE_DEC"};
    TextLines lines{
        {stringPrintf("Alpha compare: %s", alphaCompare[bits(L, 0, 3)])},
        {stringPrintf("Coverage destination: %s", coverage[bits(L, 8, 3)])},
        {stringPrintf("Coverage multiply alpha: %d", bits(L, 12, 1))},
        {stringPrintf("Alpha coverage select: %d", bits(L, 13, 1))},
        {stringPrintf("Color on coverage: %d", bits(L, 7, 1))},
        {stringPrintf("Anti-aliasing enabled: %d", bits(L, 3, 1))},
        {bits(L, 2, 1) != 0 ? "Z source: G_ZS_PRIM" : "Z source: G_ZS_PIXEL"},
        {stringPrintf("Z compare: %d", bits(L, 4, 1))},
        {stringPrintf("Z update: %d", bits(L, 5, 1))},
        {stringPrintf("Z mode: %s", zMode[bits(L, 10, 3)])},
        {stringPrintf("Force blender: %d", bits(L, 14, 1))},
    };
    const TextLines blender = blenderLines(otherModeL, otherModeH);
    lines.insert(lines.end(), blender.begin(), blender.end());
    return lines;
}

TextLines blenderLines(uint32_t otherModeL, uint32_t otherModeH) {
    const uint32_t L = otherModeL;
    const uint32_t cycleType = bits(otherModeH, 20, 3);
    const bool forceBlender = bits(L, 14, 1) != 0;
    const int used = cycleType == 1 ? 2 : (cycleType == 0 ? 1 : 0);
    const int computed = forceBlender ? used : (cycleType == 1 ? 1 : 0);
    const BlenderAnalysis analysis = analyzeBlender(L | (uint64_t(otherModeH) << 32));
    const bool simple = analysis.standard;

    TextLines lines{
        {stringPrintf("Blender cycles used: %d", used)},
        {stringPrintf("Blender cycles computed: %d", computed)},
        {stringPrintf("Blender simple emulation: %d", simple ? 1 : 0)},
    };
    if (!simple) lines.push_back({stringPrintf("Blender approximation: %d", static_cast<int>(analysis.fastMode))});

    static const char* const colorNames[] = {"CC_OR_BLENDER", "FRAMEBUFFER_COLOR", "BLEND_COLOR", "FOG_COLOR"};
    static const char* const alphaNames[] = {"CC_ALPHA", "FOG_ALPHA", "SHADE_ALPHA", "ZERO"};
    static const char* const betaNames[] = {"ONE_MINUS_A", "FRAMEBUFFER_ALPHA", "ONE", "ZERO"};
    for (int c = 0; c < 2; c++) {
        const char* P = colorNames[bits(L, c == 0 ? 30 : 28, 3)];
        const char* A = alphaNames[bits(L, c == 0 ? 26 : 24, 3)];
        const char* M = colorNames[bits(L, c == 0 ? 22 : 20, 3)];
        const char* B = betaNames[bits(L, c == 0 ? 18 : 16, 3)];
        lines.push_back({stringPrintf("Cycle #%d:", c)});
        lines.push_back({stringPrintf("P: %s", P), 1});
        lines.push_back({stringPrintf("M: %s", M), 1});
        lines.push_back({stringPrintf("A: %s", A), 1});
        lines.push_back({stringPrintf("B: %s", B), 1});
        lines.push_back({stringPrintf("Color = (%s * %s + %s * %s)", P, A, M, B), 1});
        if (c == computed - 1) lines.push_back({stringPrintf(" / (%s + %s)", A, B), 1, true});
        if (!simple) {
            lines.push_back({stringPrintf("Passthrough: %d", analysis.noBlend[c] ? 1 : 0), 1});
            lines.push_back({stringPrintf("Numerator can overflow: %d", analysis.nonStandard[c] ? 1 : 0), 1});
            lines.push_back({stringPrintf("Uses framebuffer color: %d", analysis.readsMemory[c] ? 1 : 0), 1});
        }
    }
    return lines;
}

TextLines otherModeHighLines(uint32_t otherModeH) {
    const uint32_t H = otherModeH;
    static const char* const cycleType[] = {"G_CYC_1CYCLE", "G_CYC_2CYCLE", "G_CYC_COPY", "G_CYC_FILL"};
    static const char* const filter[] = {"G_TF_POINT", "Unknown", "G_TF_BILERP", "G_TF_AVERAGE"};
    static const char* const detail[] = {"G_TD_CLAMP", "G_TD_SHARPEN", "G_TD_DETAIL", "G_TD_SHARPEN | G_TD_DETAIL"};
    static const char* const lut[] = {"G_TT_NONE", "Unknown", "G_TT_RGBA16", "G_TT_IA16"};
    static const char* const alphaDither[] = {"G_AD_PATTERN", "G_AD_NOTPATTERN", "G_AD_NOISE", "G_AD_DISABLE"};
    static const char* const rgbDither[] = {"G_CD_MAGICSQ", "G_CD_BAYER", "G_CD_NOISE", "G_CD_DISABLE"};
    const auto named = [](TextLines& lines, const char* label, const char* name) {
        lines.push_back({label});
        lines.push_back({name, 0, true});
    };
    TextLines lines;
    named(lines, "Cycle type:", cycleType[bits(H, 20, 3)]);
    named(lines, "Texture filtering:", filter[bits(H, 12, 3)]);
    named(lines, "Texture detail:", detail[bits(H, 17, 3)]);
    named(lines, "Texture LUT:", lut[bits(H, 14, 3)]);
    named(lines, "Alpha Dither:", alphaDither[bits(H, 4, 3)]);
    named(lines, "RGB Dither:", rgbDither[bits(H, 6, 3)]);
    lines.push_back({stringPrintf("Combiner key: %s", bits(H, 8, 1) != 0 ? "G_CK_KEY" : "G_CK_NONE")});
    lines.push_back({stringPrintf("Texture LOD: %s", bits(H, 16, 1) != 0 ? "G_TL_LOD" : "G_TL_TILE")});
    lines.push_back({stringPrintf("Texture perspective: %s", bits(H, 19, 1) != 0 ? "G_TP_PERSP" : "G_TP_NONE")});
    return lines;
}

TextLines geometryModeLines(uint32_t geometryMode, uint32_t cullMask, uint32_t smoothShadingMask) {
    const uint32_t G = geometryMode;
    return {
        {stringPrintf("Lighting: %d", bits(G, 17, 1))},
        {stringPrintf("Point lighting: %d", bits(G, 22, 1))},
        {stringPrintf("Texture gen: %d", bits(G, 18, 1))},
        {stringPrintf("Texture gen linear: %d", bits(G, 19, 1))},
        {stringPrintf("Fog: %d", bits(G, 16, 1))},
        {stringPrintf("Cull flags: %u", G & cullMask)},
        {stringPrintf("Shading: %u", bits(G, 2, 1))},
        {stringPrintf("Shading smooth: %u", (G & smoothShadingMask) != 0 ? 1u : 0u)},
    };
}

}  // namespace Lumo
