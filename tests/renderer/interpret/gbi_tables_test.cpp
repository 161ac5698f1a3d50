// The command tables of the microcode families: which slots each family fills,
// how the families differ, their constants and resets.
#include <gtest/gtest.h>

#include <string>

#include "lumo/interpret/gbi.h"
#include "lumo/interpret/gbi_handlers.h"

namespace {

using namespace Lumo;

GBIDescriptor filled(uint32_t type) {
    GBIDescriptor d;
    if (type == GBITypeRDP) {
        fillRawDescriptor(d);
    } else {
        fillDescriptor(d, type);
    }
    return d;
}

int rowCount(const GBIDescriptor& d) {
    int rows = 0;
    for (GBIHandler h : d.commandHandlers) rows += h != nullptr;
    return rows;
}

std::string nameAt(const GBIDescriptor& d, int byte) {
    return d.commandNames[byte] != nullptr ? d.commandNames[byte] : "";
}

TEST(CommandTables, RowCountsPerFamily) {
    // Rasteriser commands: slot 0 plus 27 commands in list form; the raw form
    // adds the eight triangles.
    const struct {
        uint32_t type;
        int rows;
    } cases[] = {
        {GBITypeNone, 28},    {GBITypeRDP, 36},         {GBITypeF3D, 47},    {GBITypeF3DGE007, 48},
        {GBITypeF3DPD, 49},   {GBITypeF3DWaveRace, 48}, {GBITypeF3DEX, 51},  {GBITypeF3DEX2, 52},
        {GBITypeF3DZEX2, 52}, {GBITypeS2DEX, 43},       {GBITypeS2DEX2, 44}, {GBITypeL3DEX2, 52},
    };
    for (const auto& c : cases) {
        const GBIDescriptor d = filled(c.type);
        EXPECT_EQ(d.type, c.type);
        EXPECT_EQ(rowCount(d), c.rows) << gbiTypeName(c.type);
        for (int byte = 0; byte < 256; byte++) {
            EXPECT_EQ(d.commandHandlers[byte] != nullptr, d.commandNames[byte] != nullptr)
                << gbiTypeName(c.type) << " byte " << byte;
        }
    }
    EXPECT_EQ(extendedCommandCount, 52u);
    EXPECT_EQ(extendedCommandNames.size(), 52u);
}

TEST(CommandTables, FamiliesDifferWhereTheirMicrocodesDo) {
    const GBIDescriptor f3d = filled(GBITypeF3D), ge007 = filled(GBITypeF3DGE007), wave = filled(GBITypeF3DWaveRace);
    const GBIDescriptor ex2 = filled(GBITypeF3DEX2), zex2 = filled(GBITypeF3DZEX2), l3dex2 = filled(GBITypeL3DEX2);

    // Half-scaled F3D: the half commands move down one byte and 0xB4 is empty.
    EXPECT_EQ(nameAt(f3d, 0xB3), "G_RDPHALF_2");
    EXPECT_EQ(nameAt(f3d, 0xB4), "G_RDPHALF_1");
    EXPECT_EQ(nameAt(wave, 0xB3), "G_RDPHALF_1");
    EXPECT_EQ(wave.commandHandlers[0xB4], nullptr);
    // The four-triangle F3D has a second moveword in place of the matrix pop.
    EXPECT_EQ(nameAt(f3d, 0xBD), "G_POPMTX (F3D)");
    EXPECT_EQ(nameAt(ge007, 0xBD), "G_MOVEWORD (F3D)");

    // F3DZEX2 differs from F3DEX2 only in the branch command; L3DEX2 not at all.
    for (int byte = 0; byte < 256; byte++) {
        EXPECT_EQ(l3dex2.commandHandlers[byte], ex2.commandHandlers[byte]) << byte;
        EXPECT_EQ(nameAt(l3dex2, byte), nameAt(ex2, byte)) << byte;
        if (byte != 0x04) {
            EXPECT_EQ(nameAt(zex2, byte), nameAt(ex2, byte)) << byte;
        }
    }
    EXPECT_EQ(nameAt(ex2, 0x04), "G_BRANCH_Z (11-bit index)");
    EXPECT_EQ(nameAt(zex2, 0x04), "G_BRANCH_Z (7-bit index)");

    // The extended-GBI control is byte 0x00 in F3D and 0xE0 in F3DEX2, where
    // 0x00 keeps the rasteriser no-op.
    EXPECT_NE(nameAt(f3d, 0x00).find("extended-GBI control"), std::string::npos);
    EXPECT_EQ(ex2.commandHandlers[0x00], GBIHandlers::noOp);
    EXPECT_NE(nameAt(ex2, 0xE0).find("extended-GBI control"), std::string::npos);
}

TEST(CommandTables, RasteriserCommandsInListAndRawForm) {
    const GBIDescriptor none = filled(GBITypeNone), raw = filled(GBITypeRDP), f3d = filled(GBITypeF3D);
    // Type 0 interprets only the rasteriser commands, set images without the
    // segments; a family replaces those by the segment-resolving forms.
    for (int byte = 0x01; byte < 0xE4; byte++) EXPECT_EQ(none.commandHandlers[byte], nullptr) << byte;
    EXPECT_EQ(none.commandHandlers[0xF1], nullptr);
    EXPECT_EQ(nameAt(none, 0xFF), "G_SETCIMG (rasteriser)");
    EXPECT_EQ(nameAt(f3d, 0xFF), "G_SETCIMG");
    // The raw table holds the same commands 0xC0 lower, and the triangles.
    EXPECT_EQ(nameAt(raw, 0x24), "G_TEXRECT");
    EXPECT_EQ(nameAt(none, 0xE4), "G_TEXRECT");
    EXPECT_EQ(raw.commandHandlers[0xE4], nullptr);
    EXPECT_EQ(nameAt(raw, 0x0F), "G_TRI_SHADE_TXTR_ZBUFF");
    EXPECT_EQ(none.commandHandlers[0x0F], nullptr);
    // Sync commands are plain no-ops in both forms.
    EXPECT_EQ(raw.commandHandlers[0x27], GBIHandlers::noOp);
    EXPECT_EQ(none.commandHandlers[0xE7], GBIHandlers::noOp);
}

TEST(CommandTables, ListControlIsImplementedInEveryFamily) {
    const struct {
        uint32_t type;
        int dl, enddl;
    } cases[] = {{GBITypeF3D, 0x06, 0xB8},     {GBITypeF3DEX, 0x06, 0xB8}, {GBITypeF3DEX2, 0xDE, 0xDF},
                 {GBITypeF3DZEX2, 0xDE, 0xDF}, {GBITypeS2DEX, 0x06, 0xB8}, {GBITypeS2DEX2, 0xDE, 0xDF}};
    for (const auto& c : cases) {
        const GBIDescriptor d = filled(c.type);
        EXPECT_EQ(d.commandHandlers[c.dl], GBIHandlers::displayList) << gbiTypeName(c.type);
        EXPECT_EQ(d.commandHandlers[c.enddl], GBIHandlers::endDisplayList) << gbiTypeName(c.type);
    }
}

TEST(CommandTables, ConstantsAndResetsPerFamily) {
    const struct {
        uint32_t type;
        bool f3dConstants;
        GBIResetOperation taskReset, loadReset;
    } cases[] = {
        {GBITypeF3D, true, GBIHandlers::resetF3D, nullptr},
        {GBITypeF3DGE007, true, GBIHandlers::resetF3D, nullptr},
        {GBITypeF3DPD, true, GBIHandlers::resetF3D, nullptr},
        {GBITypeF3DWaveRace, true, GBIHandlers::resetF3D, nullptr},
        {GBITypeF3DEX, true, GBIHandlers::resetF3D, GBIHandlers::resetF3D},
        {GBITypeF3DEX2, false, GBIHandlers::resetF3DEX2, GBIHandlers::resetF3DEX2},
        {GBITypeF3DZEX2, false, GBIHandlers::resetF3DEX2, GBIHandlers::resetF3DEX2},
        {GBITypeS2DEX, true, GBIHandlers::resetS2DEX, nullptr},
        {GBITypeS2DEX2, false, GBIHandlers::resetS2DEX2, GBIHandlers::resetS2DEX2},
        {GBITypeL3DEX2, false, GBIHandlers::resetF3DEX2, GBIHandlers::resetF3DEX2},
    };
    for (const auto& c : cases) {
        GBIDescriptor d = filled(c.type);
        EXPECT_EQ(d.constantMap.size(), 11u);
        EXPECT_EQ(d.taskReset, c.taskReset) << gbiTypeName(c.type);
        EXPECT_EQ(d.loadReset, c.loadReset) << gbiTypeName(c.type);
        // projection, push, smooth shading, cull both
        if (c.f3dConstants) {
            EXPECT_EQ(d.constantMap[GBIConstantMtxProjection], 0x1u);
            EXPECT_EQ(d.constantMap[GBIConstantMtxPush], 0x4u);
            EXPECT_EQ(d.constantMap[GBIConstantShadingSmooth], 0x200u);
            EXPECT_EQ(d.constantMap[GBIConstantCullBoth], 0x3000u);
        } else {
            EXPECT_EQ(d.constantMap[GBIConstantMtxProjection], 0x4u);
            EXPECT_EQ(d.constantMap[GBIConstantMtxPush], 0x1u);
            EXPECT_EQ(d.constantMap[GBIConstantShadingSmooth], 0x200000u);
            EXPECT_EQ(d.constantMap[GBIConstantCullBoth], 0x600u);
        }
    }
    GBIDescriptor none = filled(GBITypeNone);
    EXPECT_TRUE(none.constantMap.empty());
    EXPECT_EQ(none.taskReset, nullptr);
}

}  // namespace
