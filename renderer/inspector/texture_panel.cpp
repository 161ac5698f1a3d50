// The texture replacement panel of the inspector.
#include "lumo/inspector/texture_panel.h"

#include <imgui.h>

#include <mutex>

#include "lumo/app/file_picker.h"
#include "lumo/render/replacement_packs.h"
#include "lumo/render/state_helpers.h"

namespace fs = std::filesystem;

namespace Lumo {

fs::path packRelativePath(const fs::path& chosen, const fs::path& packFolder) {
    std::error_code error;
    const fs::path file = fs::weakly_canonical(chosen, error);
    if (error) return {};
    const fs::path folder = fs::weakly_canonical(packFolder, error);
    if (error) return {};
    const fs::path relative = file.lexically_relative(folder);
    // Only a path below the folder names a file of the pack: one that climbs
    // out of it, or the folder itself, does not.
    if (relative.empty() || relative == ".") return {};
    const fs::path first = *relative.begin();
    if (first == "..") return {};
    return relative;
}

ReplacementPanelView replacementPanelView(ReplacementPacks& packs, uint64_t hash) {
    ReplacementPanelView view;
    std::lock_guard lock(packs.cache.textureMapMutex);
    const ReplacementMap& map = packs.cache.textureMap.replacementMap;
    view.singleDirectory = map.singleFolder;
    view.hashVersion = map.database.configuration.hashVersion;
    if (!map.directories.empty()) view.packFolder = map.directories.front().path;
    // Later packs override earlier ones: the newest is searched first.
    for (size_t i = map.resolvedPathMaps.size(); i-- > 0;) {
        const auto found = map.resolvedPathMaps[i].find(hash);
        if (found == map.resolvedPathMaps[i].end()) continue;
        view.entry =
            ReplacementPanelView::Entry{found->second.relativePath, found->second.shift, found->second.operation};
        break;
    }
    return view;
}

TextureReplacementPanel::TextureReplacementPanel(ReplacementPacks* packs, FilePicker& picker,
                                                 const char* directoryOnlyName, const char* outdatedName,
                                                 const char* errorName)
    : packs(packs),
      picker(picker),
      directoryOnlyName(directoryOnlyName),
      outdatedName(outdatedName),
      errorName(errorName) {}

std::string TextureReplacementPanel::requestId() {
    return "replace#" + std::to_string(ImGui::GetID("##replaceRequest"));
}

void TextureReplacementPanel::replaceWith(uint64_t hash, int32_t defaultShift, const fs::path& chosen,
                                          const fs::path& packFolder) {
    const fs::path relative = packRelativePath(chosen, packFolder);
    if (relative.empty()) {
        ImGui::OpenPopup(errorName);
        return;
    }
    if (packs != nullptr) {
        const std::u8string utf8 = relative.u8string();
        packs->addManualReplacement(hash, std::string(utf8.begin(), utf8.end()),
                                    static_cast<ReplacementShift>(defaultShift));
    }
}

void TextureReplacementPanel::draw(uint64_t hash, int32_t defaultShift) {
    const ReplacementPanelView view = packs != nullptr ? replacementPanelView(*packs, hash) : ReplacementPanelView();
    const std::string hex = stringPrintf("%016llx", static_cast<unsigned long long>(hash));
    const std::string request = requestId();

    ImGui::Text("Hash: 0x%s", hex.c_str());
    ImGui::SameLine();
    if (ImGui::Button("Replace")) {
        if (!view.singleDirectory) {
            ImGui::OpenPopup(directoryOnlyName);
        } else if (view.hashVersion < 5) {
            ImGui::OpenPopup(outdatedName);
        } else {
            picker.open(FilePickerMode::Open, {{"Image Files", "dds,png"}}, request, view.packFolder);
        }
    }
    fs::path chosen;
    if (picker.take(request, chosen)) replaceWith(hash, defaultShift, chosen, view.packFolder);

    ImGui::SameLine();
    if (ImGui::Button("Copy hash")) ImGui::SetClipboardText(hex.c_str());

    const struct {
        const char* name;
        const char* text;
        const char* button;
    } popups[] = {
        {errorName, "The texture must be relative to the current texture pack's directory.", "Close##replaceError"},
        {outdatedName,
         "The texture database must be upgraded before being able to do manual replacements (use the texture "
         "hasher tool).",
         "Close##replaceOutdated"},
        {directoryOnlyName, "Textures can only be replaced when loading a texture pack as a single directory.",
         "Close##replaceDirectoryOnly"},
    };
    for (const auto& popup : popups) {
        if (ImGui::BeginPopupModal(popup.name, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
            ImGui::TextUnformatted(popup.text);
            if (ImGui::Button(popup.button)) ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
        }
    }

    if (!view.entry) return;
    static const char* const shiftNames[] = {"None", "Half", "Auto"};
    static const char* const operationNames[] = {"Preload", "Stream", "Stall", "Auto"};
    ImGui::BeginDisabled(!view.singleDirectory);
    ImGui::Text("Replacement: %s", view.entry->relativePath.c_str());
    int shift = static_cast<int>(view.entry->shift);
    if (ImGui::Combo("Shift", &shift, shiftNames, IM_ARRAYSIZE(shiftNames)) && packs != nullptr) {
        packs->setReplacementShift(hash, static_cast<ReplacementShift>(shift));
    }
    int operation = static_cast<int>(view.entry->operation);
    if (ImGui::Combo("Operation", &operation, operationNames, IM_ARRAYSIZE(operationNames)) && packs != nullptr) {
        packs->setReplacementOperation(hash, static_cast<ReplacementOperation>(operation));
    }
    ImGui::EndDisabled();
    if (!view.singleDirectory) {
        ImGui::TextUnformatted("Properties can only be edited when loading a texture pack as a single directory.");
    }
}

}  // namespace Lumo
