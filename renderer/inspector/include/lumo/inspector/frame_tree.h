// The frame tree of the inspector's "Debugger" tab: the VI registers of the
// last screen update, the workload's warnings (a click selects what a warning
// names), its S2D commands with their texture panels, the fog, light, look-at
// and vertex-modify lists, and one header per framebuffer pair, projection
// and draw call. Read-only but for the selection, the hover highlight and the
// replacements made in the texture panels.
#pragma once

#include <cstdint>
#include <functional>

#include "lumo/inspector/gbi_text.h"
#include "lumo/inspector/inspector.h"

namespace Lumo {

struct VI;
struct FramebufferOperation;
struct FramebufferPair;
struct Projection;
class TextureReplacementPanel;

// The lines of the "VI" header.
TextLines viLines(const VI& vi);

// The text of a framebuffer pair's flush reason.
const char* flushReasonText(uint32_t reason);

// The lines of a framebuffer operation; the first (its kind) is drawn on the
// line of the operation's node.
TextLines framebufferOperationLines(const FramebufferOperation& operation);

// The lines of an open pair header above its operations and projections, and
// of an open projection header above its calls.
TextLines framebufferPairLines(const FramebufferPair& pair);
TextLines projectionLines(const Workload& workload, const Projection& projection);

// What a click on warning `index` selects (kinds 0 and 1: the last draw call
// in tree order whose load-operation or tile range holds the warning's
// index); false, with nothing changed, when it names nothing.
bool selectWarning(DebuggerState& debugger, const Workload& workload, uint32_t index);

// Draws the tree after the free-camera checkbox of the tab: the sections
// "VI", "Warnings", "S2D Commands", "Fog", "Lights", "LookAt", "Modify", then
// the framebuffer pairs with their projections and "Call #" headers, whose
// bodies `drawCallBody` draws. While a selection is pending, the headers
// leading to the selected call open, the others close, and the view scrolls
// to the call.
void drawFrameTree(DebuggerState& debugger, const VI& vi, Workload& workload, TextureReplacementPanel& panel,
                   const std::function<void(const CallIndices&)>& drawCallBody);

}  // namespace Lumo
