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
