#include "lumo/presets/preset_editing.h"

#include <imgui.h>

namespace Lumo {

void PresetDrawCallEditor::startFromDrawCall(const DrawCallKey& key) {
    workingPreset.key = key;
    workingPreset.mask.otherModeL = 0xFFFFFFFF;
    workingPreset.mask.otherModeH = 0xFFFFFFFF;
    workingPreset.mask.geometryMode = 0xFFFFFFFF;
    workingPreset.mask.attributes = ~uint64_t(0);
    windowOpen = true;
    // Both requests look the window up by title and do nothing without it.
    if (ImGui::GetCurrentContext() != nullptr) {
        ImGui::SetWindowCollapsed(windowTitle, false);
        ImGui::SetWindowFocus(windowTitle);
    }
}

}  // namespace Lumo
