// The inspector's panel for one texture of texture memory: its TMEM hash, a
// button that assigns an image file of the loaded pack as its replacement,
// one that copies the hash, and the replacement's file, shift and load
// operation when it has one. Edits go to the replacement database of the
// single loaded folder; the cache draws them from the next frame on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "lumo/textures/replacement_database.h"

namespace Lumo {

class FilePicker;
class ReplacementPacks;

// The chosen file relative to the pack folder: both made weakly canonical,
// then related lexically. Empty when the file does not lie inside the folder
// (another drive or root, a path that climbs out with "..", the folder
// itself).
std::filesystem::path packRelativePath(const std::filesystem::path& chosen, const std::filesystem::path& packFolder);

// What the panel shows of the loaded packs for one hash.
struct ReplacementPanelView {
    bool singleDirectory = false;  // the pack was opened as a folder
    uint32_t hashVersion = 0;      // of the folder's database
    std::filesystem::path packFolder;
    struct Entry {
        std::string relativePath;
        ReplacementShift shift = ReplacementShift::Auto;
        ReplacementOperation operation = ReplacementOperation::Auto;
    };
    std::optional<Entry> entry;  // newest loaded pack first
};
ReplacementPanelView replacementPanelView(ReplacementPacks& packs, uint64_t hash);

class TextureReplacementPanel {
public:
    static constexpr const char* directoryOnlyPopup = "Replace directory only";
    static constexpr const char* outdatedPopup = "Replace outdated";
    static constexpr const char* errorPopup = "Replace error";

    // `packs` null: no pack is loaded. The file choices go through `picker`.
    TextureReplacementPanel(ReplacementPacks* packs, FilePicker& picker,
                            const char* directoryOnlyName = directoryOnlyPopup,
                            const char* outdatedName = outdatedPopup, const char* errorName = errorPopup);

    // Draws the panel for `hash` inside the caller's ID scope (each tile and
    // command has its own popups and file request). `defaultShift` is the
    // shift of a new replacement (2 "Auto" or 0 "None").
    void draw(uint64_t hash, int32_t defaultShift);

    // The request id of the file choice for the panel drawn in the current ID
    // scope.
    static std::string requestId();

private:
    void replaceWith(uint64_t hash, int32_t defaultShift, const std::filesystem::path& chosen,
                     const std::filesystem::path& packFolder);

    ReplacementPacks* packs;
    FilePicker& picker;
    const char* directoryOnlyName;
    const char* outdatedName;
    const char* errorName;
};

}  // namespace Lumo
