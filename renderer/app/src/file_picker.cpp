// The inspector's file picker: a modal interface window listing one folder.
#include "lumo/app/file_picker.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace Lumo {

namespace file_picker_detail {

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The filters hold checked UTF-16, so every unit sequence is whole.
std::string toUtf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace file_picker_detail

bool fileFilterMatches(const std::string& pattern, const std::filesystem::path& file) {
    using file_picker_detail::lower;
    if (pattern.empty()) return true;
    std::string extension = lower(file.extension().string());
    if (extension.empty()) return false;
    extension.erase(0, 1);
    size_t start = 0;
    while (start <= pattern.size()) {
        size_t end = pattern.find(',', start);
        if (end == std::string::npos) end = pattern.size();
        if (lower(pattern.substr(start, end - start)) == extension) return true;
        start = end + 1;
    }
    return false;
}

void FilePicker::open(FilePickerMode newMode, std::vector<FileFilter> newFilters, std::string id,
                      const std::filesystem::path& startFolder) {
    mode = newMode;
    filterNames.clear();
    filterPatterns.clear();
    for (const FileFilter& f : newFilters) {
        filterNames.push_back(file_picker_detail::toUtf8(f.name));
        filterPatterns.push_back(file_picker_detail::toUtf8(f.pattern));
    }
    requestId = std::move(id);
    filterIndex = 0;
    chosen.clear();
    nameBuffer[0] = '\0';
    state = State::Open;
    popupRequested = true;
    std::error_code error;
    std::filesystem::path start = startFolder;
    if (start.empty()) start = folder.empty() ? std::filesystem::current_path(error) : folder;
    enterFolder(start);
}

void FilePicker::enterFolder(const std::filesystem::path& target) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(target, error);
    folder = error ? target : canonical;
    list();
}

void FilePicker::list() {
    listing.clear();
    message.clear();
    std::error_code error;
    std::filesystem::directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied, error);
    if (error) {
        message = "The folder cannot be read.";
        return;
    }
    const std::string pattern =
        filterIndex >= 0 && static_cast<size_t>(filterIndex) < filterPatterns.size() ? filterPatterns[filterIndex] : "";
    std::vector<Entry> folders;
    std::vector<Entry> files;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error) break;
        std::error_code typeError;
        const bool isFolder = it->is_directory(typeError);
        const std::string name = it->path().filename().string();
        if (isFolder) {
            folders.push_back({name, true});
        } else if (mode != FilePickerMode::Folder && fileFilterMatches(pattern, it->path())) {
            files.push_back({name, false});
        }
    }
    const auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    listing = std::move(folders);
    listing.insert(listing.end(), files.begin(), files.end());
}

bool FilePicker::confirm(const std::string& name) {
    if (state != State::Open) return false;
    if (mode == FilePickerMode::Folder) {
        chosen = name.empty() ? folder : folder / name;
        std::error_code error;
        if (!std::filesystem::is_directory(chosen, error)) {
            message = "Choose a folder.";
            return false;
        }
    } else {
        if (name.empty()) {
            message = "Enter a file name.";
            return false;
        }
        chosen = folder / name;
        std::error_code error;
        if (std::filesystem::is_directory(chosen, error)) {
            message = "Choose a file, not a folder.";
            return false;
        }
        if (mode == FilePickerMode::Open && !std::filesystem::is_regular_file(chosen, error)) {
            message = "The file does not exist.";
            return false;
        }
        // A file to save gets the filter's first extension when it has none.
        if (mode == FilePickerMode::Save && !chosen.has_extension() && filterIndex >= 0 &&
            static_cast<size_t>(filterIndex) < filterPatterns.size()) {
            const std::string& pattern = filterPatterns[filterIndex];
            const std::string first = pattern.substr(0, pattern.find(','));
            if (!first.empty()) chosen += "." + first;
        }
    }
    state = State::Chosen;
    message.clear();
    return true;
}

void FilePicker::cancel() {
    state = State::Closed;
    requestId.clear();
    chosen.clear();
}

bool FilePicker::take(const std::string& id, std::filesystem::path& out) {
    if (state != State::Chosen || id != requestId) return false;
    out = chosen;
    state = State::Closed;
    requestId.clear();
    chosen.clear();
    return true;
}

void FilePicker::draw() {
    if (state != State::Open) return;
    if (popupRequested) {
        ImGui::OpenPopup(popupName);
        popupRequested = false;
    }
    bool keepOpen = true;
    ImGui::SetNextWindowSize(ImVec2(520.0f, 400.0f), ImGuiCond_Appearing);
    if (!ImGui::BeginPopupModal(popupName, &keepOpen)) {
        // Closed by its title bar or never shown: the request ends.
        if (!keepOpen || !ImGui::IsPopupOpen(popupName)) cancel();
        return;
    }
    ImGui::TextUnformatted(folder.string().c_str());
    if (ImGui::Button("Up")) enterFolder(folder.parent_path());
    if (!filterNames.empty()) {
        ImGui::SameLine();
        std::vector<const char*> names;
        for (const std::string& name : filterNames) names.push_back(name.c_str());
        if (ImGui::Combo("Filter", &filterIndex, names.data(), static_cast<int>(names.size()))) list();
    }
    ImGui::BeginChild("##files", ImVec2(0.0f, -ImGui::GetFrameHeightWithSpacing() * 2.0f), true);
    std::filesystem::path enter;
    for (const Entry& e : listing) {
        const std::string label = e.folder ? "[" + e.name + "]" : e.name;
        if (ImGui::Selectable(label.c_str(), std::strcmp(nameBuffer, e.name.c_str()) == 0,
                              ImGuiSelectableFlags_AllowDoubleClick)) {
            if (e.folder && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
                enter = folder / e.name;
            } else {
                std::snprintf(nameBuffer, sizeof(nameBuffer), "%s", e.name.c_str());
            }
        }
    }
    ImGui::EndChild();
    if (!enter.empty()) {
        enterFolder(enter);
        nameBuffer[0] = '\0';
    }
    ImGui::InputText("Name", nameBuffer, sizeof(nameBuffer));
    if (!message.empty()) ImGui::TextUnformatted(message.c_str());
    const char* action = mode == FilePickerMode::Save ? "Save" : (mode == FilePickerMode::Folder ? "Choose" : "Open");
    if (ImGui::Button(action) && confirm(nameBuffer)) ImGui::CloseCurrentPopup();
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) {
        cancel();
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
    if (!keepOpen) cancel();
}

}  // namespace Lumo
