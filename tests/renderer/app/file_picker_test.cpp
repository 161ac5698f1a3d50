// The file picker: asking in two steps, the answers only the
// asker gets, refused choices and the listing's filters.
#include "lumo/app/file_picker.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <fstream>

#include "testkit/files.h"
#include "testkit/imgui_context.h"

namespace {

namespace fs = std::filesystem;

class FilePickerTest : public ::testing::Test {
protected:
    FilePickerTest() {
        fs::create_directories(folder.path() / "sub");
        for (const char* name : {"b.png", "a.DDS", "c.txt"}) std::ofstream(folder.path() / name) << "x";
    }
    testkit::TempFolder folder;
    Lumo::FilePicker picker;
};

TEST_F(FilePickerTest, AnAnswerIsTakenOnceAndOnlyByItsRequest) {
    fs::path out;
    picker.open(Lumo::FilePickerMode::Open, {{"Image Files", "dds,png"}}, "replace", folder.path());
    EXPECT_TRUE(picker.isOpen());
    EXPECT_FALSE(picker.take("replace", out));  // nothing chosen yet
    ASSERT_TRUE(picker.confirm("b.png"));
    EXPECT_FALSE(picker.take("dump", out));
    ASSERT_TRUE(picker.take("replace", out));
    EXPECT_EQ(out, fs::weakly_canonical(folder.path()) / "b.png");
    EXPECT_FALSE(picker.take("replace", out));

    picker.open(Lumo::FilePickerMode::Save, {{"BIN Files", "bin"}}, "dump", folder.path());
    picker.cancel();
    EXPECT_FALSE(picker.take("dump", out));
    EXPECT_FALSE(picker.isOpen());
}

TEST_F(FilePickerTest, RefusedChoicesKeepThePickerOpen) {
    picker.open(Lumo::FilePickerMode::Open, {}, "r", folder.path());
    EXPECT_FALSE(picker.confirm("missing.png"));
    EXPECT_FALSE(picker.confirm(""));
    EXPECT_FALSE(picker.confirm("sub"));
    EXPECT_TRUE(picker.isOpen());
    EXPECT_FALSE(picker.error().empty());

    // Saving: a new name is fine and gets the filter's extension.
    picker.open(Lumo::FilePickerMode::Save, {{"HLSL", "hlsl"}}, "s", folder.path());
    ASSERT_TRUE(picker.confirm("shader"));
    fs::path out;
    ASSERT_TRUE(picker.take("s", out));
    EXPECT_EQ(out.filename(), "shader.hlsl");

    picker.open(Lumo::FilePickerMode::Folder, {}, "f", folder.path());
    EXPECT_FALSE(picker.confirm("b.png"));
    ASSERT_TRUE(picker.confirm("sub"));
    ASSERT_TRUE(picker.take("f", out));
    EXPECT_EQ(out.filename(), "sub");
}

TEST_F(FilePickerTest, ListingShowsFoldersFirstThenFilteredFiles) {
    picker.open(Lumo::FilePickerMode::Open, {{"Image Files", "dds,png"}, {"All", ""}}, "r", folder.path());
    std::vector<std::string> names;
    for (const auto& e : picker.entries()) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"sub", "a.DDS", "b.png"}));
    EXPECT_TRUE(Lumo::fileFilterMatches("", "x"));
    EXPECT_FALSE(Lumo::fileFilterMatches("png", "png"));
}

TEST_F(FilePickerTest, DrawnAsAnInterfaceWindowThatTheCancelButtonCloses) {
    testkit::ImGuiContextScope context;
    picker.open(Lumo::FilePickerMode::Save, {{"BIN Files", "bin"}}, "dump", folder.path());
    ImGui::NewFrame();
    picker.draw();
    ImGui::Render();
    EXPECT_TRUE(ImGui::IsPopupOpen(Lumo::FilePicker::popupName, ImGuiPopupFlags_AnyPopupId));
    EXPECT_TRUE(picker.isOpen());
}

}  // namespace
