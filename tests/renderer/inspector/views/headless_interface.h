// A Dear ImGui context without back ends for the inspector's views: frames
// drawn into one window, and the text a frame drew, captured through the
// interface's own log as lines without their indentation.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/imgui_context.h"

namespace views_test {

class HeadlessInterface {
public:
    // First, so that the context outlives everything drawn with it.
    testkit::ImGuiContextScope imgui{1280.0f, 4000.0f};

    HeadlessInterface() = default;
    HeadlessInterface(const HeadlessInterface&) = delete;
    HeadlessInterface& operator=(const HeadlessInterface&) = delete;

    // One frame with `body` drawn inside the window.
    void frame(const std::function<void()>& body) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(windowSize);
        ImGui::Begin("Game editor");
        window = ImGui::GetCurrentWindow();
        body();
        ImGui::End();
        ImGui::Render();
    }

    // One frame whose text is logged; tree nodes (not collapsing headers)
    // open while logging.
    std::vector<std::string> logFrame(const std::function<void()>& body) {
        std::string text;
        frame([&] {
            ImGui::LogToBuffer(16);
            body();
            ImGuiContext& g = *ImGui::GetCurrentContext();
            text = g.LogBuffer.c_str();
            ImGui::LogFinish();
            g.LogBuffer.clear();
        });
        std::vector<std::string> lines;
        std::istringstream stream(text);
        for (std::string line; std::getline(stream, line);) {
            const size_t first = line.find_first_not_of(' ');
            lines.push_back(first == std::string::npos ? "" : line.substr(first));
        }
        return lines;
    }

    // Marks the collapsing header `label` open, inside the ID scopes `scopes`
    // of the window (call inside a frame).
    void openHeader(std::initializer_list<int> scopes, const std::string& label) {
        for (int scope : scopes) ImGui::PushID(scope);
        const ImGuiID id = ImGui::GetID(label.c_str());
        for (size_t i = 0; i < scopes.size(); i++) ImGui::PopID();
        ImGui::GetStateStorage()->SetInt(id, 1);
    }

    ImGuiWindow* window = nullptr;
    ImVec2 windowSize{1280, 4000};
};

inline bool hasLine(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

inline bool containsText(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

}  // namespace views_test
