// The presets the renderer state keeps: the draw-call preset library, the
// material, light and scene presets by name, and the editors' working records.
// All of it is used on the thread that interprets display lists.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "lumo/presets/preset_editing.h"
#include "lumo/presets/preset_matching.h"
#include "lumo/presets/preset_records.h"

namespace Lumo {

struct StatePresets {
    PresetDrawCallLibrary drawCallLibrary;
    std::map<std::string, PresetLights> lightPresets;
    std::map<std::string, PresetMaterial> materialPresets;
    std::map<std::string, PresetScene> scenePresets;

    PresetDrawCallEditor drawCallEditor;
    PresetEditorState materialEditor;
    PresetEditorState sceneEditor;
    PresetEditorState lightsEditor;
    std::string lightsEditorLightName;
    uint64_t lightsEditorValue = 0;
};

}  // namespace Lumo
