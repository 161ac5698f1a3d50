// The preset editors' working records. The draw-call editor can start a new
// preset from a draw call the inspector shows: it takes the call's key with a
// mask that accepts only calls equal to it, and asks for its window to come
// forward. Nothing lists, stores or saves presets from these records.
#pragma once

#include <cstdint>
#include <string>

#include "lumo/presets/preset_records.h"

namespace Lumo {

struct PresetEditorState {
    char newPresetLabel[32] = "New preset name";
    char deletePresetLabel[32] = "Delete preset";
    std::string selectedName;
    std::string statusText;
    char nameBuffer[256] = {};
    bool changed = false;
    std::wstring filePath;
};

struct PresetDrawCallEditor : PresetEditorState {
    char windowTitle[32] = "Draw call library";
    PresetDrawCall workingPreset = makeWorkingPreset();
    bool windowOpen = false;
    bool focusPending = false;

    // Copies the key into the working preset, selects every draw attribute
    // with full masks, opens the window and asks the interface library to
    // un-collapse and focus the window of that title, if one exists.
    void startFromDrawCall(const DrawCallKey& key);

private:
    static PresetDrawCall makeWorkingPreset() {
        PresetDrawCall preset;
        preset.enabled = true;
        return preset;
    }
};

}  // namespace Lumo
