// Command handlers and family reset operations shared by the command tables.
#pragma once

#include "lumo/interpret/gbi.h"

namespace Lumo::GBIHandlers {

// A command that does nothing (sync commands, G_NOOP, G_CULLDL, ...).
void noOp(State* state, DisplayListCursor* cursor);

// G_DL: calls (bit 16 of word 0 clear) or branches to the list at the
// segmented address of word 1.
void displayList(State* state, DisplayListCursor* cursor);
// G_ENDDL: returns to the caller, or ends the list when there is none.
void endDisplayList(State* state, DisplayListCursor* cursor);

// --- Signal-processor commands, F3DEX2 forms (gbi_rsp_handlers.cpp) ---
void mtxF3DEX2(State* state, DisplayListCursor* cursor);
void popMtxF3DEX2(State* state, DisplayListCursor* cursor);
void moveWordF3DEX2(State* state, DisplayListCursor* cursor);
void moveMemF3DEX2(State* state, DisplayListCursor* cursor);
void geometryModeF3DEX2(State* state, DisplayListCursor* cursor);
void vtxF3DEX2(State* state, DisplayListCursor* cursor);
void tri1F3DEX2(State* state, DisplayListCursor* cursor);
void tri2F3DEX2(State* state, DisplayListCursor* cursor);
void setOtherModeLF3DEX2(State* state, DisplayListCursor* cursor);
void setOtherModeHF3DEX2(State* state, DisplayListCursor* cursor);
void rdpSetOtherModeRSP(State* state, DisplayListCursor* cursor);
void setColorImageRSP(State* state, DisplayListCursor* cursor);
void setDepthImageRSP(State* state, DisplayListCursor* cursor);

// --- Signal-processor commands of every family (gbi_geometry_handlers.cpp) ---
// The extended-GBI control: acts only on word 0 ending in the signature.
inline constexpr uint32_t extendedGBISignature = 0x525464;  // "R", "T", 0x64
void extendedGBIControl(State* state, DisplayListCursor* cursor);
void rdpHalf1(State* state, DisplayListCursor* cursor);
void rdpHalf2(State* state, DisplayListCursor* cursor);
void loadMicrocode(State* state, DisplayListCursor* cursor);
void branchZF3DEX(State* state, DisplayListCursor* cursor);    // 11-bit index, screen depth
void branchZF3DZEX2(State* state, DisplayListCursor* cursor);  // 7-bit index, w
void combinedMatrixF3DEX2(State* state, DisplayListCursor* cursor);
void moveWordF3D(State* state, DisplayListCursor* cursor);
void moveMemF3D(State* state, DisplayListCursor* cursor);
void mtxF3D(State* state, DisplayListCursor* cursor);
void popMtxF3D(State* state, DisplayListCursor* cursor);
void vtxF3D(State* state, DisplayListCursor* cursor);
void vtxColorIndexed(State* state, DisplayListCursor* cursor);
void setVertexColorBase(State* state, DisplayListCursor* cursor);
void vtxHalfScale(State* state, DisplayListCursor* cursor);
void vtxF3DEX(State* state, DisplayListCursor* cursor);
void modifyVertex(State* state, DisplayListCursor* cursor);
void tri1F3D(State* state, DisplayListCursor* cursor);        // indices times 10
void tri1HalfScale(State* state, DisplayListCursor* cursor);  // indices times 5
void tri1F3DEX(State* state, DisplayListCursor* cursor);      // 7-bit indices in word 1
void tri2HalfScale(State* state, DisplayListCursor* cursor);
void tri4(State* state, DisplayListCursor* cursor);
void quadF3D(State* state, DisplayListCursor* cursor);
void quadHalfScale(State* state, DisplayListCursor* cursor);
void quadF3DEX(State* state, DisplayListCursor* cursor);
void setGeometryMode(State* state, DisplayListCursor* cursor);
void clearGeometryMode(State* state, DisplayListCursor* cursor);
void textureF3D(State* state, DisplayListCursor* cursor);
void textureF3DEX2(State* state, DisplayListCursor* cursor);
void setOtherModeLF3D(State* state, DisplayListCursor* cursor);
void setOtherModeHF3D(State* state, DisplayListCursor* cursor);

// --- Rasteriser commands (gbi_rdp_handlers.cpp) ---
void rdpFullSync(State* state, DisplayListCursor* cursor);
void rdpSetScissor(State* state, DisplayListCursor* cursor);
void rdpSetOtherMode(State* state, DisplayListCursor* cursor);
void rdpFillRect(State* state, DisplayListCursor* cursor);
void rdpSetFillColor(State* state, DisplayListCursor* cursor);
void rdpSetFogColor(State* state, DisplayListCursor* cursor);
void rdpSetBlendColor(State* state, DisplayListCursor* cursor);
void rdpSetPrimColor(State* state, DisplayListCursor* cursor);
void rdpSetEnvColor(State* state, DisplayListCursor* cursor);
void rdpSetCombine(State* state, DisplayListCursor* cursor);
void rdpSetPrimDepth(State* state, DisplayListCursor* cursor);
void rdpSetColorImage(State* state, DisplayListCursor* cursor);
void rdpSetDepthImage(State* state, DisplayListCursor* cursor);
// List forms consume the two half commands that follow; raw forms read the
// second 8 bytes of their 16-byte command.
void rdpTexRect(State* state, DisplayListCursor* cursor);
void rdpTexRectFlip(State* state, DisplayListCursor* cursor);
void rdpTexRectRaw(State* state, DisplayListCursor* cursor);
void rdpTexRectFlipRaw(State* state, DisplayListCursor* cursor);
void rdpSetKeyGB(State* state, DisplayListCursor* cursor);
void rdpSetKeyR(State* state, DisplayListCursor* cursor);
void rdpSetConvert(State* state, DisplayListCursor* cursor);
void rdpLoadTLUT(State* state, DisplayListCursor* cursor);
void rdpSetTileSize(State* state, DisplayListCursor* cursor);
void rdpLoadBlock(State* state, DisplayListCursor* cursor);
void rdpLoadTile(State* state, DisplayListCursor* cursor);
void rdpSetTile(State* state, DisplayListCursor* cursor);
void rdpSetTextureImage(State* state, DisplayListCursor* cursor);
// G_SETTIMG of the families: the address resolved through the segments.
void setTextureImageRSP(State* state, DisplayListCursor* cursor);
// Raw triangles (indices 0x08 to 0x0F), by their edge coefficients.
void rdpTriangleRaw(State* state, DisplayListCursor* cursor);

// --- Two-dimensional objects and backgrounds (gbi_s2dex_handlers.cpp) ---
// The object texture loads: the uObjTxtr record copied into the object
// buffer, then loaded unless its status word already says so.
void objLoadTextureCommand(State* state, DisplayListCursor* cursor);
void objLoadTexture(State* state, const uint8_t* txtr);
void objRenderMode(State* state, DisplayListCursor* cursor);
// The texture rectangle at 0xE4, drawn only when the next command is the
// family's first half command.
void texRectS2DEX(State* state, DisplayListCursor* cursor);
void texRectS2DEX2(State* state, DisplayListCursor* cursor);
void bgCopy(State* state, DisplayListCursor* cursor);
void bg1Cycle(State* state, DisplayListCursor* cursor);
// The F3D and F3DEX2 movewords without the fog index.
void moveWordS2DEX(State* state, DisplayListCursor* cursor);
void moveWordS2DEX2(State* state, DisplayListCursor* cursor);

// The handlers installed for rows whose handler is not written yet: each
// reports the command once (per family and command byte) and skips it.
void unimplementedCommand(State* state, DisplayListCursor* cursor);
void unimplementedRawCommand(State* state, DisplayListCursor* cursor);
void unimplementedExtendedCommand(State* state, DisplayListCursor* cursor);

// Family resets.
void resetF3D(State* state);     // look-at directions and fog
void resetF3DEX2(State* state);  // clip ratio 2
void resetS2DEX(State* state);
void resetS2DEX2(State* state);

}  // namespace Lumo::GBIHandlers
