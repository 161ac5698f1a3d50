// The inspector's names of graphics-interface values, the combiner formulas
// and the lines of the other-mode, blender and geometry-mode nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumo/inspector/frame_tree.h"
#include "lumo/inspector/gbi_text.h"
#include "lumo/interpret/vi.h"
#include "lumo/render/workload.h"

namespace {

// The lines as they read on screen: a line continued on the same line is
// joined to the one before it with a blank.
std::vector<std::string> joined(const Lumo::TextLines& lines) {
    std::vector<std::string> out;
    for (const Lumo::TextLine& line : lines) {
        if (line.sameLine && !out.empty()) {
            out.back() += (line.text.starts_with(" ") ? "" : " ") + line.text;
        } else {
            out.push_back(line.text);
        }
    }
    return out;
}

bool has(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines) {
        if (line == text) return true;
    }
    return false;
}

TEST(GBIText, ValuesOutsideTheTablesReadUnknown) {
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {Lumo::imageFormatName(0), "G_IM_FMT_RGBA"},
        {Lumo::imageFormatName(1), "Unknown (1)"},
        {Lumo::imageFormatName(4), "G_IM_FMT_I"},
        {Lumo::imageFormatName(5), "Unknown (5)"},
        {Lumo::imageSizeName(3), "G_IM_SIZ_32b"},
        {Lumo::imageSizeName(4), "Unknown (4)"},
        {Lumo::tileAddressingName(3), "G_TX_MIRROR | G_TX_CLAMP"},
        {Lumo::tileAddressingName(4), "Unknown (4)"},
        {Lumo::colorInputName(20), "C_ZERO"},
        {Lumo::colorInputName(21), "C_UNKNOWN"},
        {Lumo::alphaInputName(9), "A_ZERO"},
        {Lumo::alphaInputName(10), "A_UNKNOWN"},
        {Lumo::projectionTypeName(0), "Unknown"},
        {Lumo::projectionTypeName(4), "Triangle"},
        {Lumo::projectionTypeName(5), "Unknown"},
        {Lumo::flushReasonText(0), "No valid reason provided."},
        {Lumo::flushReasonText(5), "All display lists were processed."},
        {Lumo::flushReasonText(6), "No valid reason provided."},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);

    // Fields whose unnamed values print a plain "Unknown" or "UNKNOWN".
    const auto high = joined(Lumo::otherModeHighLines((1u << 12) | (1u << 14)));
    EXPECT_TRUE(has(high, "Texture filtering: Unknown"));
    EXPECT_TRUE(has(high, "Texture LUT: Unknown"));
    EXPECT_TRUE(has(joined(Lumo::otherModeLowLines(2, 0)), "Alpha compare: UNKNOWN"));
    EXPECT_TRUE(has(joined(Lumo::otherModeLowLines(3, 0)), "Alpha compare: G_AC_DITHER"));
    Lumo::VI vi;
    vi.status = 3u << 8;
    EXPECT_TRUE(has(joined(Lumo::viLines(vi)), "Anti-Aliasing Mode: Unknown"));
}

// Selectors placed where the combine command keeps them: cycle 0 and cycle 1
// of colour (sub A, sub B, multiply, add) and alpha, in two words.
struct Combine {
    uint32_t l = 0, h = 0;
    Combine& color0(uint32_t a, uint32_t b, uint32_t m, uint32_t d) {
        l |= a << 20 | m << 15;
        h |= b << 28 | d << 15;
        return *this;
    }
    Combine& color1(uint32_t a, uint32_t b, uint32_t m, uint32_t d) {
        l |= a << 5 | m;
        h |= b << 24 | d << 6;
        return *this;
    }
    Combine& alpha0(uint32_t a, uint32_t b, uint32_t m, uint32_t d) {
        l |= a << 12 | m << 9;
        h |= b << 12 | d << 9;
        return *this;
    }
    Combine& alpha1(uint32_t a, uint32_t b, uint32_t m, uint32_t d) {
        h |= a << 21 | m << 18 | b << 3 | d;
        return *this;
    }
};

TEST(GBIText, CombinerFormulasNameTheTranslatedInputsOfEachCycle) {
    // Both cycles of both formulas set at once, so a field read from the
    // other cycle's bits shows.
    const Combine all = Combine().color0(1, 15, 4, 7).color1(6, 7, 15, 6).alpha0(1, 7, 0, 6).alpha1(6, 3, 6, 2);
    EXPECT_EQ(Lumo::colorFormulaText(all.l, all.h, 0), "(C_TEXEL0(1) - C_ZERO(15)) * C_SHADE(4) + C_ZERO(7)");
    EXPECT_EQ(Lumo::colorFormulaText(all.l, all.h, 1), "(C_ONE(6) - C_K4(7)) * C_K5(15) + C_ONE(6)");
    EXPECT_EQ(Lumo::alphaFormulaText(all.l, all.h, 0), "(A_TEXEL0(1) - A_ZERO(7)) * A_LOD_FRACTION(0) + A_ONE(6)");
    EXPECT_EQ(Lumo::alphaFormulaText(all.l, all.h, 1),
              "(A_ONE(6) - A_PRIMITIVE(3)) * A_PRIM_LOD_FRAC(6) + A_TEXEL1(2)");

    const struct {
        Combine combine;
        const char* expected;
    } colors[] = {
        {Combine().color0(7, 6, 6, 0), "(C_NOISE(7) - C_KEY_CENTER(6)) * C_KEY_SCALE(6) + C_COMBINED(0)"},
        {Combine().color0(8, 8, 7, 5), "(C_ZERO(8) - C_ZERO(8)) * C_COMBINED_ALPHA(7) + C_ENVIRONMENT(5)"},
        {Combine().color0(15, 15, 14, 3), "(C_ZERO(15) - C_ZERO(15)) * C_PRIM_LOD_FRAC(14) + C_PRIMITIVE(3)"},
        {Combine().color0(0, 0, 16, 0), "(C_COMBINED(0) - C_COMBINED(0)) * C_ZERO(16) + C_COMBINED(0)"},
        {Combine().color0(0, 0, 31, 0), "(C_COMBINED(0) - C_COMBINED(0)) * C_ZERO(31) + C_COMBINED(0)"},
    };
    for (const auto& c : colors) EXPECT_EQ(Lumo::colorFormulaText(c.combine.l, c.combine.h, 0), c.expected);
    const Combine alpha = Combine().alpha0(0, 5, 7, 7);
    EXPECT_EQ(Lumo::alphaFormulaText(alpha.l, alpha.h, 0),
              "(A_COMBINED(0) - A_ENVIRONMENT(5)) * A_ZERO(7) + A_ZERO(7)");
}

constexpr uint32_t forceBlender = 1u << 14;
constexpr uint32_t twoCycle = 1u << 20;
constexpr uint32_t copyMode = 2u << 20;

uint32_t blenderCycle0(uint32_t p, uint32_t a, uint32_t m, uint32_t b) { return p << 30 | a << 26 | m << 22 | b << 18; }

TEST(GBIText, BlenderLinesFollowTheCyclesTheBlenderComputes) {
    // One cycle without force blender: one cycle used, none computed, both
    // listed, and no divisor.
    {
        const auto lines = joined(Lumo::blenderLines(blenderCycle0(0, 0, 1, 0), 0));
        EXPECT_EQ(lines[0], "Blender cycles used: 1");
        EXPECT_EQ(lines[1], "Blender cycles computed: 0");
        EXPECT_EQ(lines[2], "Blender simple emulation: 1");
        EXPECT_TRUE(has(lines, "Cycle #0:"));
        EXPECT_TRUE(has(lines, "Cycle #1:"));
        EXPECT_TRUE(has(lines, "Color = (CC_OR_BLENDER * CC_ALPHA + FRAMEBUFFER_COLOR * ONE_MINUS_A)"));
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find(" / ("), std::string::npos) << line;
            EXPECT_EQ(line.find("Blender approximation"), std::string::npos) << line;
            EXPECT_EQ(line.find("Passthrough"), std::string::npos) << line;
        }
    }
    // Two cycles forced, mixing memory in a way the simple emulation cannot:
    // the approximation, the flags of each cycle and the divisor on the last
    // computed cycle.
    {
        const uint32_t L = blenderCycle0(1, 0, 0, 2) | forceBlender;
        const auto lines = joined(Lumo::blenderLines(L, twoCycle));
        const std::vector<std::string> expected = {
            "Blender cycles used: 2",
            "Blender cycles computed: 2",
            "Blender simple emulation: 0",
            "Blender approximation: 0",
            "Cycle #0:",
            "P: FRAMEBUFFER_COLOR",
            "M: CC_OR_BLENDER",
            "A: CC_ALPHA",
            "B: ONE",
            "Color = (FRAMEBUFFER_COLOR * CC_ALPHA + CC_OR_BLENDER * ONE)",
            "Passthrough: 0",
            "Numerator can overflow: 1",
            "Uses framebuffer color: 1",
            "Cycle #1:",
            "P: CC_OR_BLENDER",
            "M: CC_OR_BLENDER",
            "A: CC_ALPHA",
            "B: ONE_MINUS_A",
            "Color = (CC_OR_BLENDER * CC_ALPHA + CC_OR_BLENDER * ONE_MINUS_A) / (CC_ALPHA + ONE_MINUS_A)",
            "Passthrough: 1",
            "Numerator can overflow: 0",
            "Uses framebuffer color: 0",
        };
        EXPECT_EQ(lines, expected);
    }
    // Two cycles without force blender: the first cycle is the last computed.
    {
        const auto lines = joined(Lumo::blenderLines(blenderCycle0(2, 1, 3, 1), twoCycle));
        EXPECT_TRUE(has(lines, "Blender cycles computed: 1"));
        EXPECT_TRUE(has(lines,
                        "Color = (BLEND_COLOR * FOG_ALPHA + FOG_COLOR * FRAMEBUFFER_ALPHA) / (FOG_ALPHA + "
                        "FRAMEBUFFER_ALPHA)"));
    }
    // Copy mode computes no cycle, even forced.
    const auto copy = joined(Lumo::blenderLines(forceBlender, copyMode));
    EXPECT_TRUE(has(copy, "Blender cycles used: 0"));
    EXPECT_TRUE(has(copy, "Blender cycles computed: 0"));
}

TEST(GBIText, OtherModeAndGeometryModeLinesReadTheirBits) {
    const uint32_t L = 3u << 8 | 1u << 12 | 1u << 2 | 1u << 5 | 2u << 10;
    const auto low = joined(Lumo::otherModeLowLines(L, 0));
    for (const char* line :
         {"Alpha compare: G_AC_NONE", "Coverage destination: CVG_DST_SAVE", "Coverage multiply alpha: 1",
          "Alpha coverage select: 0", "Z source: G_ZS_PRIM", "Z compare: 0", "Z update: 1", "Z mode: ZMODE_XLU",
          "Force blender: 0", "Blender cycles used: 1"}) {
        EXPECT_TRUE(has(low, line)) << line;
    }
    EXPECT_EQ(low.front(), "Alpha compare: G_AC_NONE");

    const uint32_t H = 1u << 20 | 2u << 12 | 3u << 17 | 3u << 14 | 2u << 4 | 1u << 6 | 1u << 8 | 1u << 19;
    const std::vector<std::string> high = {
        "Cycle type: G_CYC_2CYCLE", "Texture filtering: G_TF_BILERP", "Texture detail: G_TD_SHARPEN | G_TD_DETAIL",
        "Texture LUT: G_TT_IA16",   "Alpha Dither: G_AD_NOISE",       "RGB Dither: G_CD_BAYER",
        "Combiner key: G_CK_KEY",   "Texture LOD: G_TL_TILE",         "Texture perspective: G_TP_PERSP",
    };
    EXPECT_EQ(joined(Lumo::otherModeHighLines(H)), high);

    const uint32_t G = 1u << 17 | 1u << 2 | 0x3000 | 0x200;
    const std::vector<std::string> geometry = {
        "Lighting: 1", "Point lighting: 0", "Texture gen: 0", "Texture gen linear: 0",
        "Fog: 0",      "Cull flags: 4096",  "Shading: 1",     "Shading smooth: 1",
    };
    EXPECT_EQ(joined(Lumo::geometryModeLines(G, 0x1000, 0x200)), geometry);
    EXPECT_TRUE(has(joined(Lumo::geometryModeLines(1u << 2, 0x1000, 0x200)), "Shading smooth: 0"));
}

TEST(GBIText, LabelsGroupsAndMatrices) {
    EXPECT_EQ(Lumo::framebufferPairLabel(12), "Framebuffers #12");
    Lumo::Workload workload;
    workload.fbPairs.resize(1);
    workload.fbPairs[0].projections.resize(2);
    workload.fbPairs[0].projections[0].type = 0;
    workload.fbPairs[0].projections[1].type = Lumo::projectionPerspective;
    EXPECT_EQ(Lumo::projectionLabel(workload, 0, 0), "Unknown #0");
    EXPECT_EQ(Lumo::projectionLabel(workload, 0, 1), "Perspective #1");
    EXPECT_EQ(Lumo::projectionLabel(workload, 3, 7), "Unknown #7");

    Lumo::TransformGroup group;
    group.id = 0x1234;
    group.pos = 1;
    group.rot = 0;
    group.sca = 1;
    group.skew = 0;
    group.persp = 1;
    group.vert = 0;
    group.tc = 1;
    group.tile = 0;
    group.lookAt = 1;
    group.order = 0;
    group.aspect = 1;
    group.edit = 0;
    EXPECT_EQ(Lumo::transformGroupText(group),
              "0x00001234 (POS 1 ROT 0 SCA 1 SKEW 0 PERSP 1 VERT 0 TC 1 TILE 0 LOOKAT 1 ORDER 0 ASPECT 1 EDIT 0)");

    Lumo::DrawMatrix matrix;
    for (int i = 0; i < 16; i++) matrix.m[i / 4][i % 4] = float(i);
    const Lumo::TextLines lines = Lumo::matrixLines("View (estimate):", matrix);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], (Lumo::TextLine{"View (estimate):", 0, false}));
    EXPECT_EQ(lines[2], (Lumo::TextLine{"4.000000 5.000000 6.000000 7.000000", 1, false}));
}

}  // namespace
