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
