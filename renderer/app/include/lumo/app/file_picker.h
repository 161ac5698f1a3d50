// A small file picker drawn with Dear ImGui in place of the system's file
// dialogs. Its filters are the dialogs' (a name and comma-separated
// extensions without dots, "dds,png"; an empty pattern lists every file).
// Asking is two steps: `open` starts a request under an id, and the caller
// takes the answer with `take` on a later frame (once, and only for its own
// id). The picker is an interface window like any other: window input keeps
// going to the interface while it is open.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "lumo/app/utf8_conversion.h"

namespace Lumo {

enum class FilePickerMode : uint32_t { Open = 0, Save = 1, Folder = 2 };

// Whether `file` has one of the extensions of `pattern` (case-insensitive).
bool fileFilterMatches(const std::string& pattern, const std::filesystem::path& file);

class FilePicker {
public:
    static constexpr const char* popupName = "Choose a file##filePicker";

    // Starts a request; one that is still open is replaced (its caller never
    // gets an answer). The listing starts in `folder` (the working folder
    // when empty).
    void open(FilePickerMode mode, std::vector<FileFilter> filters, std::string requestId,
              const std::filesystem::path& folder = {});
    bool isOpen() const { return state == State::Open; }
    // The id of the request being answered, empty when none.
    const std::string& request() const { return requestId; }

    // Draws the picker when a request is open; call once per interface frame.
    void draw();

    // The chosen path of request `id`: true once, after the user confirmed.
    // A cancelled request gives false and is forgotten.
    bool take(const std::string& id, std::filesystem::path& out);

    // What the picker shows and what the buttons do, without drawing (the
    // drawing calls these).
    void enterFolder(const std::filesystem::path& folder);
    // Confirms `name` in the current folder (or the current folder itself in
    // folder mode); false when the choice is not acceptable (a missing file
    // to open, an empty name).
    bool confirm(const std::string& name);
    void cancel();

    // The listing of the current folder: folders first, then the files the
    // selected filter lets through, each sorted by name.
    struct Entry {
        std::string name;
        bool folder = false;
    };
    const std::vector<Entry>& entries() const { return listing; }
    const std::filesystem::path& currentFolder() const { return folder; }
    int32_t filterIndex = 0;
    // The message of the last refused choice or unreadable folder.
    const std::string& error() const { return message; }

private:
    enum class State { Closed, Open, Chosen };
    void list();

    State state = State::Closed;
    FilePickerMode mode = FilePickerMode::Open;
    // The filters' names and patterns back in UTF-8.
    std::vector<std::string> filterNames;
    std::vector<std::string> filterPatterns;
    std::string requestId;
    std::filesystem::path folder;
    std::filesystem::path chosen;
    std::vector<Entry> listing;
    std::string message;
    char nameBuffer[512] = {};
    bool popupRequested = false;
};

}  // namespace Lumo
