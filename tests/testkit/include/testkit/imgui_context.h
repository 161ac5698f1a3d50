// A Dear ImGui context for drawing interface code without a window or a GPU:
// a display of the given size, no settings file, the font atlas built. The
// test links the interface library itself.
#pragma once

#include <imgui.h>

namespace testkit {

class ImGuiContextScope {
public:
    explicit ImGuiContextScope(float width = 1280.0f, float height = 800.0f) : context(ImGui::CreateContext()) {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(width, height);
        io.DeltaTime = 1.0f / 60.0f;
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int atlasWidth = 0, atlasHeight = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &atlasWidth, &atlasHeight);
    }
    ~ImGuiContextScope() { ImGui::DestroyContext(context); }
    ImGuiContextScope(const ImGuiContextScope&) = delete;
    ImGuiContextScope& operator=(const ImGuiContextScope&) = delete;

private:
    ImGuiContext* context;
};

}  // namespace testkit
