// The texture replacement panel against packs made on disk: the hash and its
// copy, the refusals and their popups, a file chosen inside or outside the
// pack folder, and the properties of an existing replacement.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "headless_interface.h"
#include "lumo/app/file_picker.h"
#include "lumo/inspector/texture_panel.h"
#include "lumo/render/replacement_packs.h"
#include "lumo/render/texture.h"
#include "testkit/files.h"

namespace fs = std::filesystem;

namespace {

using views_test::containsText;

TEST(TexturePanelPath, OnlyFilesBelowThePackFolderHaveARelativePath) {
    testkit::TempFolder temp;
    const fs::path pack = temp.path() / "pack";
    fs::create_directories(pack / "sub");
    fs::create_directories(temp.path() / "other");
    const struct {
        fs::path chosen;
        fs::path folder;
        fs::path expected;
    } cases[] = {
        {pack / "sub" / "tex.png", pack, fs::path("sub") / "tex.png"},
        {pack / "tex.dds", pack, "tex.dds"},
        {pack / "sub" / ".." / "tex.png", pack, "tex.png"},
        {pack / "tex.png", pack / "", "tex.png"},                               // the folder with a trailing separator
        {pack / "new" / "missing.png", pack, fs::path("new") / "missing.png"},  // need not exist yet
        {temp.path() / "other" / "tex.png", pack, ""},                          // beside the pack
        {pack / ".." / "other" / "tex.png", pack, ""},                          // climbs out of it
        {temp.path() / "tex.png", pack, ""},                                    // above it
        {pack, pack, ""},                                                       // the folder itself
        {temp.path() / "packed" / "tex.png", pack, ""},                         // a folder whose name starts alike
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lumo::packRelativePath(c.chosen, c.folder), c.expected) << c.chosen;
    }
}

class TexturePanel : public ::testing::Test {
protected:
    TexturePanel() {
        pack = temp.path() / "pack";
        testkit::write_text(pack / "lumo.json", R"({"textures": [
            {"path": "textures/a", "hashes": {"lumo": "00000000000000a1"}}
        ]})");
        testkit::write_text(pack / "textures/a.dds", "a");
        testkit::write_text(pack / "sub/tex.png", "png");
        second = temp.path() / "second";
        testkit::write_text(second / "lumo.json", R"({"textures": [
            {"path": "b", "hashes": {"lumo": "00000000000000a1"}}
        ]})");
        testkit::write_text(second / "b.png", "b");
        testkit::write_text(temp.path() / "outside.png", "png");
    }

    // One frame with the panel for `hash` in its own ID scope; the ids of its
    // widgets and which popups are open are noted.
    void frame(Lumo::ReplacementPacks* with = nullptr) {
        ui.frame([&] { drawPanel(with); });
    }
    void drawPanel(Lumo::ReplacementPacks* with) {
        Lumo::TextureReplacementPanel panel(with != nullptr ? with : (usePacks ? &packs : nullptr), picker);
        ImGui::PushID("tile");
        panel.draw(hash, defaultShift);
        for (const char* label : {"Replace", "Copy hash", "Shift", "Operation"}) ids[label] = ImGui::GetID(label);
        request = Lumo::TextureReplacementPanel::requestId();
        directoryOnly = ImGui::IsPopupOpen(Lumo::TextureReplacementPanel::directoryOnlyPopup);
        outdated = ImGui::IsPopupOpen(Lumo::TextureReplacementPanel::outdatedPopup);
        error = ImGui::IsPopupOpen(Lumo::TextureReplacementPanel::errorPopup);
        ImGui::PopID();
    }
    std::vector<std::string> logFrame() {
        return ui.logFrame([&] { drawPanel(nullptr); });
    }
    void click(const char* label) {
        frame();
        ImGui::ActivateItem(ids.at(label));
        frame();
        frame();
    }
    // Opens the combo and picks entry `index` (`name`) of its list.
    bool choose(const char* combo, int index, const char* name) {
        click(combo);
        ImGuiWindow* popup = ImGui::FindWindowByName("##Combo_00");
        if (popup == nullptr || !popup->Active) return false;
        popup->IDStack.push_back(popup->GetIDNoKeepAlive(index));
        const ImGuiID item = popup->GetIDNoKeepAlive(name);
        popup->IDStack.pop_back();
        ImGui::ActivateItem(item);
        frame();
        frame();
        return true;
    }
    void loadSingleFolder() {
        ASSERT_TRUE(packs.loadReplacementDirectory({pack, ""}));
        ASSERT_TRUE(map().singleFolder);
    }
    Lumo::ReplacementMap& map() { return cache.textureMap.replacementMap; }

    views_test::HeadlessInterface ui;
    testkit::TempFolder temp;
    fs::path pack, second;
    Lumo::TextureCache cache;
    Lumo::ReplacementPacks packs{cache, 0};
    Lumo::FilePicker picker;
    bool usePacks = true;
    uint64_t hash = 255;
    int32_t defaultShift = 2;
    std::map<std::string, ImGuiID> ids;
    std::string request;
    bool directoryOnly = false, outdated = false, error = false;
};

TEST_F(TexturePanel, TheHashIsShownAndCopiedAsSixteenDigits) {
    EXPECT_TRUE(containsText(logFrame(), "Hash: 0x00000000000000ff"));
    click("Copy hash");
    EXPECT_STREQ(ImGui::GetClipboardText(), "00000000000000ff");

    hash = 0xFEDCBA9876543210ull;
    EXPECT_TRUE(containsText(logFrame(), "Hash: 0xfedcba9876543210"));
    click("Copy hash");
    EXPECT_STREQ(ImGui::GetClipboardText(), "fedcba9876543210");
}

TEST_F(TexturePanel, ReplaceIsRefusedWithoutAPack) {
    // No pack at all.
    usePacks = false;
    click("Replace");
    EXPECT_TRUE(directoryOnly);
    EXPECT_FALSE(outdated || error);
    EXPECT_FALSE(picker.isOpen());
}

TEST_F(TexturePanel, ReplaceIsRefusedForAListOfPacks) {
    ASSERT_TRUE(packs.loadReplacementDirectories({{pack, ""}, {second, ""}}));
    click("Replace");
    EXPECT_TRUE(directoryOnly);
    EXPECT_FALSE(outdated || error);
    EXPECT_FALSE(picker.isOpen());
}

TEST_F(TexturePanel, ReplaceIsRefusedForAnOutdatedDatabase) {
    loadSingleFolder();
    map().database.configuration.hashVersion = 4;
    click("Replace");
    EXPECT_TRUE(outdated);
    EXPECT_FALSE(directoryOnly || error);
    EXPECT_FALSE(picker.isOpen());
}

TEST_F(TexturePanel, AFileInASubFolderBecomesTheHashsReplacement) {
    loadSingleFolder();
    // The file is already loaded as a replacement, so no device is needed.
    map().addLoadedTexture(new Lumo::Texture(), 0, "sub/tex.png", false);
    defaultShift = 0;
    click("Replace");
    ASSERT_TRUE(picker.isOpen());
    EXPECT_EQ(picker.request(), request);
    EXPECT_EQ(picker.currentFolder(), fs::weakly_canonical(pack));

    picker.enterFolder(pack / "sub");
    ASSERT_TRUE(picker.confirm("tex.png"));
    frame();
    EXPECT_FALSE(error);
    const Lumo::ReplacementTexture entry = map().database.getTexture(hash);
    EXPECT_EQ(entry.path, "sub/tex");
    EXPECT_EQ(entry.shift, Lumo::ReplacementShift::None);
    EXPECT_EQ(entry.operation, Lumo::ReplacementOperation::Auto);
    ASSERT_TRUE(map().resolvedPathMaps[0].contains(hash));
    EXPECT_EQ(map().resolvedPathMaps[0].at(hash).relativePath, "sub/tex.png");

    const auto lines = logFrame();
    EXPECT_TRUE(containsText(lines, "Replacement: sub/tex.png"));
    EXPECT_FALSE(containsText(lines, "Properties can only be edited"));
}

TEST_F(TexturePanel, AFileOutsideThePackFolderIsRefused) {
    loadSingleFolder();
    click("Replace");
    ASSERT_TRUE(picker.isOpen());
    picker.enterFolder(temp.path());
    ASSERT_TRUE(picker.confirm("outside.png"));
    frame();
    EXPECT_TRUE(error);
    EXPECT_TRUE(map().database.getTexture(hash).hashes.lumo.empty());
    EXPECT_FALSE(map().resolvedPathMaps[0].contains(hash));
}

TEST_F(TexturePanel, AnotherPanelsFileChoiceIsNotTaken) {
    loadSingleFolder();
    map().addLoadedTexture(new Lumo::Texture(), 0, "sub/tex.png", false);
    picker.open(Lumo::FilePickerMode::Open, {{"Image Files", "dds,png"}}, "another panel", pack / "sub");
    ASSERT_TRUE(picker.confirm("tex.png"));
    frame();
    EXPECT_TRUE(map().database.getTexture(hash).hashes.lumo.empty());
    fs::path chosen;
    EXPECT_TRUE(picker.take("another panel", chosen));
}

TEST_F(TexturePanel, AnExistingReplacementsPropertiesAreEditedInASingleFolder) {
    loadSingleFolder();
    hash = 0xA1;
    EXPECT_TRUE(containsText(logFrame(), "Replacement: textures/a.dds"));

    ASSERT_TRUE(choose("Shift", 1, "Half"));
    EXPECT_EQ(map().database.getTexture(hash).shift, Lumo::ReplacementShift::Half);
    EXPECT_EQ(map().resolvedPathMaps[0].at(hash).shift, Lumo::ReplacementShift::Half);
    ASSERT_TRUE(choose("Operation", 2, "Stall"));
    EXPECT_EQ(map().database.getTexture(hash).operation, Lumo::ReplacementOperation::Stall);
    EXPECT_EQ(map().resolvedPathMaps[0].at(hash).operation, Lumo::ReplacementOperation::Stall);
}

TEST_F(TexturePanel, AListOfPacksShowsTheNewestReplacementWithoutEditing) {
    ASSERT_TRUE(packs.loadReplacementDirectories({{pack, ""}, {second, ""}}));
    hash = 0xA1;
    const auto lines = logFrame();
    EXPECT_TRUE(containsText(lines, "Replacement: b.png"));
    EXPECT_TRUE(
        containsText(lines, "Properties can only be edited when loading a texture pack as a single directory."));
    choose("Shift", 1, "Half");
    EXPECT_EQ(map().resolvedPathMaps[1].at(hash).shift, Lumo::ReplacementShift::Auto);
    EXPECT_EQ(map().resolvedPathMaps[0].at(hash).shift, Lumo::ReplacementShift::Auto);
}

}  // namespace
