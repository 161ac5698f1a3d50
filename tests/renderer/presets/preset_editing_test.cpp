// The draw-call editor started from the inspector's shown draw call.
#include <gtest/gtest.h>

#include <cstring>

#include <imgui.h>
#include <imgui_internal.h>

#include "lumo/presets/state_presets.h"
#include "testkit/imgui_context.h"

namespace Lumo {
namespace {

TEST(PresetEditing, StartFromDrawCallKeepsTheLastCallsKey) {
    StatePresets presets;
    PresetDrawCallEditor& editor = presets.drawCallEditor;
    EXPECT_STREQ(editor.newPresetLabel, "New preset name");
    EXPECT_STREQ(editor.deletePresetLabel, "Delete preset");
    EXPECT_STREQ(editor.windowTitle, "Draw call library");
    EXPECT_FALSE(editor.windowOpen);
    EXPECT_TRUE(editor.workingPreset.enabled);

    const DrawCallKey first{{1, 2}, 3, 4, 5, 6, 7};
    const DrawCallKey second{{9}, 8, 7, 6, 5, 4};
    editor.startFromDrawCall(first);  // no interface context: nothing to bring forward
    editor.startFromDrawCall(second);
    EXPECT_TRUE(editor.windowOpen);
    EXPECT_EQ(editor.workingPreset.key, second);
    EXPECT_EQ(editor.workingPreset.mask, (DrawCallMask{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, ~uint64_t(0)}));
    EXPECT_TRUE(editor.workingPreset.enabled);
    EXPECT_TRUE(editor.workingPreset.materialPresetName.empty());
    EXPECT_TRUE(presets.drawCallLibrary.presets.empty());

    // The working preset accepts exactly the call it was made from.
    EXPECT_TRUE(presetMatches(editor.workingPreset, second));
    DrawCallKey near = second;
    near.otherModeH ^= 1;
    EXPECT_FALSE(presetMatches(editor.workingPreset, near));
}

TEST(PresetEditing, StartFromDrawCallBringsItsWindowForward) {
    testkit::ImGuiContextScope context(640.0f, 480.0f);
    const auto frame = [](const char* other) {
        ImGui::NewFrame();
        ImGui::SetNextWindowCollapsed(true, ImGuiCond_FirstUseEver);
        ImGui::Begin("Draw call library");
        ImGui::End();
        ImGui::Begin(other);
        ImGui::End();
        ImGui::Render();
    };
    frame("Other");
    ImGuiWindow* window = ImGui::FindWindowByName("Draw call library");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Collapsed);
    EXPECT_NE(GImGui->NavWindow, window);

    PresetDrawCallEditor editor;
    editor.startFromDrawCall(DrawCallKey{});
    EXPECT_FALSE(window->Collapsed);
    EXPECT_EQ(GImGui->NavWindow, window);

    // A title no window has: nothing happens.
    std::strcpy(editor.windowTitle, "Nowhere");
    editor.startFromDrawCall(DrawCallKey{});
    EXPECT_EQ(GImGui->NavWindow, window);
}

}  // namespace
}  // namespace Lumo
