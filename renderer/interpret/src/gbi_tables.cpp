// The command table of every microcode family.
//
// Rows name the command each slot serves. A null handler marks a command whose
// handler is not written yet; it is installed as the "unimplemented" handler.
// Filling such a row in is the only change needed to implement a command.
#include <span>

#include "lumo/interpret/gbi.h"
#include "lumo/interpret/gbi_handlers.h"

namespace Lumo {

namespace gbi_tables_detail {

using namespace GBIHandlers;

// Rasteriser commands; in a display list command c sits at byte 0xC0 + c, in
// the raw table at c. The raw triangles exist only in the raw table.
struct RasteriserRow {
    uint8_t command;
    const char* name;
    GBIHandler listHandler;
    GBIHandler rawHandler;
};

constexpr RasteriserRow rasteriserRows[] = {
    {0x24, "G_TEXRECT", rdpTexRect, rdpTexRectRaw},
    {0x25, "G_TEXRECTFLIP", rdpTexRectFlip, rdpTexRectFlipRaw},
    {0x26, "G_RDPLOADSYNC", noOp, noOp},
    {0x27, "G_RDPPIPESYNC", noOp, noOp},
    {0x28, "G_RDPTILESYNC", noOp, noOp},
    {0x29, "G_RDPFULLSYNC", rdpFullSync, rdpFullSync},
    {0x2A, "G_SETKEYGB", rdpSetKeyGB, rdpSetKeyGB},
    {0x2B, "G_SETKEYR", rdpSetKeyR, rdpSetKeyR},
    {0x2C, "G_SETCONVERT", rdpSetConvert, rdpSetConvert},
    {0x2D, "G_SETSCISSOR", rdpSetScissor, rdpSetScissor},
    {0x2E, "G_SETPRIMDEPTH", rdpSetPrimDepth, rdpSetPrimDepth},
    {0x2F, "G_RDPSETOTHERMODE", rdpSetOtherMode, rdpSetOtherMode},
    {0x30, "G_LOADTLUT", rdpLoadTLUT, rdpLoadTLUT},
    {0x32, "G_SETTILESIZE", rdpSetTileSize, rdpSetTileSize},
    {0x33, "G_LOADBLOCK", rdpLoadBlock, rdpLoadBlock},
    {0x34, "G_LOADTILE", rdpLoadTile, rdpLoadTile},
    {0x35, "G_SETTILE", rdpSetTile, rdpSetTile},
    {0x36, "G_FILLRECT", rdpFillRect, rdpFillRect},
    {0x37, "G_SETFILLCOLOR", rdpSetFillColor, rdpSetFillColor},
    {0x38, "G_SETFOGCOLOR", rdpSetFogColor, rdpSetFogColor},
    {0x39, "G_SETBLENDCOLOR", rdpSetBlendColor, rdpSetBlendColor},
    {0x3A, "G_SETPRIMCOLOR", rdpSetPrimColor, rdpSetPrimColor},
    {0x3B, "G_SETENVCOLOR", rdpSetEnvColor, rdpSetEnvColor},
    {0x3C, "G_SETCOMBINE", rdpSetCombine, rdpSetCombine},
    {0x3D, "G_SETTIMG (rasteriser)", rdpSetTextureImage, rdpSetTextureImage},
    {0x3E, "G_SETZIMG (rasteriser)", rdpSetDepthImage, rdpSetDepthImage},
    {0x3F, "G_SETCIMG (rasteriser)", rdpSetColorImage, rdpSetColorImage},
};

// The raw triangles: bit 2 of the index adds shade, bit 1 texture and bit 0
// depth coefficients. One decoder serves all eight.
constexpr GBICommandRow rawTriangleRows[] = {
    {0x08, "G_TRI_FILL", rdpTriangleRaw},       {0x09, "G_TRI_FILL_ZBUFF", rdpTriangleRaw},
    {0x0A, "G_TRI_TXTR", rdpTriangleRaw},       {0x0B, "G_TRI_TXTR_ZBUFF", rdpTriangleRaw},
    {0x0C, "G_TRI_SHADE", rdpTriangleRaw},      {0x0D, "G_TRI_SHADE_ZBUFF", rdpTriangleRaw},
    {0x0E, "G_TRI_SHADE_TXTR", rdpTriangleRaw}, {0x0F, "G_TRI_SHADE_TXTR_ZBUFF", rdpTriangleRaw},
};

// Every family replaces the rasteriser's image commands with forms that
// resolve the address through the segments.
constexpr GBICommandRow segmentedImageRows[] = {
    {0xFD, "G_SETTIMG", setTextureImageRSP},
    {0xFE, "G_SETZIMG", setDepthImageRSP},
    {0xFF, "G_SETCIMG", setColorImageRSP},
};

// F3D (type 2); types 3 to 6 start from it.
constexpr GBICommandRow f3dRows[] = {
    {0x00, "G_SPNOOP (extended-GBI control)", extendedGBIControl},
    {0x01, "G_MTX (F3D)", mtxF3D},
    {0x03, "G_MOVEMEM (F3D)", moveMemF3D},
    {0x04, "G_VTX (F3D)", vtxF3D},
    {0x06, "G_DL", displayList},
    {0x09, "G_SPRITE2D_BASE (no-op)", noOp},
    {0xB3, "G_RDPHALF_2", rdpHalf2},
    {0xB4, "G_RDPHALF_1", rdpHalf1},
    {0xB5, "G_QUAD (F3D, tenth-scale indices)", quadF3D},
    {0xB6, "G_CLEARGEOMETRYMODE", clearGeometryMode},
    {0xB7, "G_SETGEOMETRYMODE", setGeometryMode},
    {0xB8, "G_ENDDL", endDisplayList},
    {0xB9, "G_SETOTHERMODE_L (F3D)", setOtherModeLF3D},
    {0xBA, "G_SETOTHERMODE_H (F3D)", setOtherModeHF3D},
    {0xBB, "G_TEXTURE (F3D)", textureF3D},
    {0xBC, "G_MOVEWORD (F3D)", moveWordF3D},
    {0xBD, "G_POPMTX (F3D)", popMtxF3D},
    {0xBE, "G_CULLDL", noOp},
    {0xBF, "G_TRI1 (F3D, tenth-scale indices)", tri1F3D},
    {0xC0, "G_NOOP", noOp},
};

// The four-triangle command and the second moveword share one handler each
// with the rows of the same name.
constexpr GBICommandRow f3dGE007Rows[] = {
    {0xB1, "G_TRI4", tri4},
    {0xBD, "G_MOVEWORD (F3D)", moveWordF3D},
};

constexpr GBICommandRow f3dPDRows[] = {
    {0x04, "G_VTX (colour-indexed)", vtxColorIndexed},
    {0x07, "G_SETVTXCOLORBASE", setVertexColorBase},
    {0xB1, "G_TRI4", tri4},
};

constexpr GBICommandRow f3dWaveRaceRows[] = {
    {0x04, "G_VTX (half-scale)", vtxHalfScale},
    {0xB1, "G_TRI2 (half-scale)", tri2HalfScale},
    {0xB2, "G_RDPHALF_2", rdpHalf2},
    {0xB3, "G_RDPHALF_1", rdpHalf1},
    {0xB5, "G_QUAD (half-scale)", quadHalfScale},
    {0xBF, "G_TRI1 (half-scale)", tri1HalfScale},
};

constexpr GBICommandRow f3dexRows[] = {
    {0x04, "G_VTX (F3DEX)", vtxF3DEX},
    {0xAF, "G_LOAD_UCODE", loadMicrocode},
    {0xB0, "G_BRANCH_Z (11-bit index)", branchZF3DEX},
    {0xB1, "G_TRI2 (7-bit)", tri2F3DEX2},
    {0xB2, "G_MODIFYVTX", modifyVertex},
    {0xB5, "G_QUAD (7-bit)", quadF3DEX},
    {0xBF, "G_TRI1 (7-bit)", tri1F3DEX},
};

// F3DEX2 (type 7); F3DZEX2 (8) and L3DEX2 (11) start from it. The quadrangle
// uses the G_TRI2 handler.
constexpr GBICommandRow f3dex2Rows[] = {
    {0x01, "G_VTX (F3DEX2)", vtxF3DEX2},
    {0x02, "G_MODIFYVTX", modifyVertex},
    {0x03, "G_CULLDL", noOp},
    {0x04, "G_BRANCH_Z (11-bit index)", branchZF3DEX},
    {0x05, "G_TRI1 (F3DEX2)", tri1F3DEX2},
    {0x06, "G_TRI2 (7-bit)", tri2F3DEX2},
    {0x07, "G_QUAD (as G_TRI2)", tri2F3DEX2},
    {0x08, "no-op", noOp},
    {0xD5, "G_SPECIAL_1 (combined matrix)", combinedMatrixF3DEX2},
    {0xD6, "G_DMA_IO", noOp},
    {0xD7, "G_TEXTURE (F3DEX2)", textureF3DEX2},
    {0xD8, "G_POPMTX (F3DEX2)", popMtxF3DEX2},
    {0xD9, "G_GEOMETRYMODE", geometryModeF3DEX2},
    {0xDA, "G_MTX (F3DEX2)", mtxF3DEX2},
    {0xDB, "G_MOVEWORD (F3DEX2)", moveWordF3DEX2},
    {0xDC, "G_MOVEMEM (F3DEX2)", moveMemF3DEX2},
    {0xDD, "G_LOAD_UCODE", loadMicrocode},
    {0xDE, "G_DL", displayList},
    {0xDF, "G_ENDDL", endDisplayList},
    {0xE0, "G_SPNOOP (extended-GBI control)", extendedGBIControl},
    {0xE1, "G_RDPHALF_1", rdpHalf1},
    {0xE2, "G_SETOTHERMODE_L (F3DEX2)", setOtherModeLF3DEX2},
    {0xE3, "G_SETOTHERMODE_H (F3DEX2)", setOtherModeHF3DEX2},
    {0xEF, "G_RDPSETOTHERMODE (other-mode stack)", rdpSetOtherModeRSP},
    {0xF1, "G_RDPHALF_2", rdpHalf2},
};

constexpr GBICommandRow f3dzex2Rows[] = {
    {0x04, "G_BRANCH_Z (7-bit index)", branchZF3DZEX2},
};

constexpr GBICommandRow s2dexRows[] = {
    {0x00, "G_SPNOOP (extended-GBI control)", extendedGBIControl},
    {0x01, "G_BG_1CYC", bg1Cycle},
    {0x02, "G_BG_COPY", bgCopy},
    {0xC1, "G_OBJ_LOADTXTR", objLoadTextureCommand},
    {0xC2, "G_OBJ_LDTX_SPRITE", objLoadTextureCommand},
    {0xC3, "G_OBJ_LDTX_RECT", objLoadTextureCommand},
    {0xC4, "G_OBJ_LDTX_RECT_R", objLoadTextureCommand},
    {0xB1, "G_OBJ_RENDERMODE", objRenderMode},
    {0xE4, "G_RDPHALF_0 (texture rectangle)", texRectS2DEX},
    {0x06, "G_DL", displayList},
    {0xB8, "G_ENDDL", endDisplayList},
    {0xAF, "G_LOAD_UCODE", loadMicrocode},
    {0xB4, "G_RDPHALF_1", rdpHalf1},
    {0xB3, "G_RDPHALF_2", rdpHalf2},
    {0xB9, "G_SETOTHERMODE_L (F3D)", setOtherModeLF3D},
    {0xBA, "G_SETOTHERMODE_H (F3D)", setOtherModeHF3D},
    {0xBC, "G_MOVEWORD (S2DEX)", moveWordS2DEX},
};

constexpr GBICommandRow s2dex2Rows[] = {
    {0xE0, "G_SPNOOP (extended-GBI control)", extendedGBIControl},
    {0x09, "G_BG_1CYC", bg1Cycle},
    {0x0A, "G_BG_COPY", bgCopy},
    {0x05, "G_OBJ_LOADTXTR", objLoadTextureCommand},
    {0x06, "G_OBJ_LDTX_SPRITE", objLoadTextureCommand},
    {0x07, "G_OBJ_LDTX_RECT", objLoadTextureCommand},
    {0x08, "G_OBJ_LDTX_RECT_R", objLoadTextureCommand},
    {0x0B, "G_OBJ_RENDERMODE", objRenderMode},
    {0xE4, "G_RDPHALF_0 (texture rectangle)", texRectS2DEX2},
    {0xDE, "G_DL", displayList},
    {0xDF, "G_ENDDL", endDisplayList},
    {0xDD, "G_LOAD_UCODE", loadMicrocode},
    {0xE1, "G_RDPHALF_1", rdpHalf1},
    {0xF1, "G_RDPHALF_2", rdpHalf2},
    {0xE2, "G_SETOTHERMODE_L (F3DEX2)", setOtherModeLF3DEX2},
    {0xE3, "G_SETOTHERMODE_H (F3DEX2)", setOtherModeHF3DEX2},
    {0xEF, "G_RDPSETOTHERMODE (other-mode stack)", rdpSetOtherModeRSP},
    {0xDB, "G_MOVEWORD (S2DEX2)", moveWordS2DEX2},
};

// Interface constants, ids 0 to 10.
constexpr uint32_t f3dConstants[11] = {0, 0x1, 0, 0x2, 0, 0x4, 0x2, 0x200, 0x1000, 0x2000, 0x3000};
constexpr uint32_t f3dex2Constants[11] = {0, 0x4, 0, 0x2, 0, 0x1, 0, 0x200000, 0x200, 0x400, 0x600};

void install(GBIDescriptor& d, std::span<const GBICommandRow> rows, GBIHandler unimplemented = unimplementedCommand) {
    for (const GBICommandRow& row : rows) {
        d.commandHandlers[row.byte] = row.handler != nullptr ? row.handler : unimplemented;
        d.commandNames[row.byte] = row.name;
    }
}

void clear(GBIDescriptor& d, uint8_t byte) {
    d.commandHandlers[byte] = nullptr;
    d.commandNames[byte] = nullptr;
}

void setConstants(GBIDescriptor& d, const uint32_t (&values)[11]) {
    d.constantMap.clear();
    for (uint32_t id = 0; id < 11; id++) d.constantMap[id] = values[id];
}

void installRasteriser(GBIDescriptor& d, bool raw) {
    const uint8_t base = raw ? 0x00 : 0xC0;
    const GBIHandler unimplemented = raw ? unimplementedRawCommand : unimplementedCommand;
    d.commandHandlers[0x00] = noOp;
    d.commandNames[0x00] = "no-op";
    for (const RasteriserRow& row : rasteriserRows) {
        const GBIHandler handler = raw ? row.rawHandler : row.listHandler;
        d.commandHandlers[base + row.command] = handler != nullptr ? handler : unimplemented;
        d.commandNames[base + row.command] = row.name;
    }
    if (raw) install(d, rawTriangleRows, unimplementedRawCommand);
}

void setupF3D(GBIDescriptor& d) {
    install(d, f3dRows);
    install(d, segmentedImageRows);
    setConstants(d, f3dConstants);
    d.taskReset = resetF3D;
}

void setupF3DEX2(GBIDescriptor& d) {
    install(d, f3dex2Rows);
    install(d, segmentedImageRows);
    setConstants(d, f3dex2Constants);
    d.taskReset = resetF3DEX2;
    d.loadReset = resetF3DEX2;
}

void setupFamily(GBIDescriptor& d, uint32_t type) {
    switch (type) {
        case GBITypeF3D: setupF3D(d); break;
        case GBITypeF3DGE007:
            setupF3D(d);
            install(d, f3dGE007Rows);
            break;
        case GBITypeF3DPD:
            setupF3D(d);
            install(d, f3dPDRows);
            break;
        case GBITypeF3DWaveRace:
            setupF3D(d);
            install(d, f3dWaveRaceRows);
            clear(d, 0xB4);
            break;
        case GBITypeF3DEX:
            setupF3D(d);
            install(d, f3dexRows);
            d.loadReset = resetF3D;
            break;
        case GBITypeF3DEX2:
        case GBITypeL3DEX2: setupF3DEX2(d); break;
        case GBITypeF3DZEX2:
            setupF3DEX2(d);
            install(d, f3dzex2Rows);
            break;
        case GBITypeS2DEX:
            install(d, s2dexRows);
            install(d, segmentedImageRows);
            setConstants(d, f3dConstants);
            d.taskReset = resetS2DEX;
            break;
        case GBITypeS2DEX2:
            install(d, s2dex2Rows);
            install(d, segmentedImageRows);
            setConstants(d, f3dex2Constants);
            d.taskReset = resetS2DEX2;
            d.loadReset = resetS2DEX2;
            break;
        default: break;  // type 0: rasteriser commands only
    }
}

}  // namespace gbi_tables_detail

void fillDescriptor(GBIDescriptor& descriptor, uint32_t type) {
    descriptor = GBIDescriptor();
    descriptor.type = type;
    gbi_tables_detail::installRasteriser(descriptor, false);
    gbi_tables_detail::setupFamily(descriptor, type);
}

void fillRawDescriptor(GBIDescriptor& descriptor) {
    descriptor = GBIDescriptor();
    descriptor.type = GBITypeRDP;
    gbi_tables_detail::installRasteriser(descriptor, true);
}

}  // namespace Lumo
