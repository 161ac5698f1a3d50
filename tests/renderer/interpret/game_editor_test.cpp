// The configuration window drawn headless with Dear ImGui: widgets are
// activated by their ids as keyboard navigation would, and the edits they
// report and make are checked.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "lumo/app/shared_frame_resources.h"
#include "lumo/interpret/game_editor.h"
#include "lumo/interpret/profiling_timer.h"
#include "lumo/render/replacement_packs.h"
#include "testkit/files.h"
#include "testkit/imgui_context.h"
#include "textures/pack_fixture.h"

namespace {

class GameEditor : public ::testing::Test {
protected:
    testkit::ImGuiContextScope imgui{1280.0f, 1024.0f};

    // One interface frame with the configuration tab; the ids of `labels`
    // are noted on the way.
    Lumo::GameEditorEdits frame(std::initializer_list<const char*> labels = {}) {
        ImGui::NewFrame();
        Lumo::GameEditorEdits edits;
        ImGui::Begin("Game editor");
        if (ImGui::BeginTabBar("##tabs")) {
            if (ImGui::BeginTabItem("Configuration")) {
                edits = Lumo::drawConfigurationTab(user, emulator, enhancement, device, memory, nullptr);
                for (const char* label : labels) ids[label] = ImGui::GetID(label);
                ImGui::EndTabItem();
            }
            ImGui::EndTabBar();
        }
        ImGui::End();
        ImGui::Render();
        return edits;
    }
    // Activates the widget in the next frame and returns that frame's edits.
    Lumo::GameEditorEdits activate(const char* label) {
        frame({label});
        ImGui::ActivateItem(ids.at(label));
        return frame();
    }

    Lumo::UserConfiguration user;
    Lumo::EmulatorConfiguration emulator;
    Lumo::EnhancementConfiguration enhancement;
    Lumo::GameEditorDevice device;
    Lumo::GameEditorMemory memory;
    std::map<std::string, ImGuiID> ids;
};

TEST_F(GameEditor, CheckboxesReportTheirGroupUnlessTheyActAtOnce) {
    const struct {
        const char* label;
        std::function<bool()> value;
        bool user, enhancement, emulator;
    } cases[] = {
        {"Force Branch", [&] { return enhancement.forceBranch; }, false, false, false},
        {"Framebuffer Fast Path", [&] { return !enhancement.framebufferFastPath; }, false, false, false},
        {"Reinterpretation Fix ULS", [&] { return enhancement.reinterpretationFixULS == 0; }, false, false, false},
        {"Scale LOD", [&] { return enhancement.scaleLOD; }, false, true, false},
        {"Render to RAM", [&] { return !emulator.renderToRAM; }, false, false, true},
        {"High Performance State", [&] { return !user.idleWorkActive; }, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Lumo::GameEditorEdits edits = activate(c.label);
        EXPECT_TRUE(c.value());
        EXPECT_EQ(edits.user, c.user);
        EXPECT_EQ(edits.enhancement, c.enhancement);
        EXPECT_EQ(edits.emulator, c.emulator);
        EXPECT_FALSE(edits.resolution);
    }
    // A frame without input changes nothing.
    const Lumo::GameEditorEdits idle = frame();
    EXPECT_FALSE(idle.user || idle.enhancement || idle.emulator || idle.resolution);
}

TEST_F(GameEditor, OnlySampleCountsBothTargetsOfferAreListed) {
    using AA = Lumo::UserConfiguration::Antialiasing;
    const struct {
        uint32_t color, depth;
        std::vector<AA> offered;
    } cases[] = {
        {1 | 2 | 4, 1 | 2 | 4 | 8, {AA::None, AA::MSAA2X, AA::MSAA4X}},
        {1 | 2 | 4 | 8, 1 | 8, {AA::None, AA::MSAA8X}},
        {1, 1, {AA::None}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lumo::offeredAntialiasing(c.color, c.depth), c.offered) << c.color << "/" << c.depth;
    }
}

TEST_F(GameEditor, TheFirstColourFormatIsKeptAcrossFrames) {
    user.internalColorFormat = Lumo::UserConfiguration::InternalColorFormat::High;
    frame();
    user.internalColorFormat = Lumo::UserConfiguration::InternalColorFormat::Standard;
    frame();
    EXPECT_EQ(memory.firstColorFormat, 1);
}

// Switches that act at once reach the shared copy only with the next
// counted change of their record.
TEST_F(GameEditor, EditsReachTheSharedResourcesByGroup) {
    Lumo::SharedFrameResources shared;
    bool save = false;
    const auto publish = [&](const Lumo::GameEditorEdits& edits) {
        Lumo::publishGameEditorEdits(edits, user, enhancement, emulator, &shared, save);
    };
    publish(activate("Force Branch"));
    EXPECT_TRUE(enhancement.forceBranch);
    EXPECT_FALSE(shared.enhancementConfig.forceBranch);
    publish(activate("Scale LOD"));
    EXPECT_TRUE(shared.enhancementConfig.forceBranch);
    EXPECT_TRUE(shared.enhancementConfig.scaleLOD);
    EXPECT_FALSE(save);
    EXPECT_FALSE(shared.userConfigChanged);

    publish(activate("Post Blend Noise"));
    EXPECT_FALSE(shared.emulatorConfig.ditherNoise);

    // User edits are normalised, copied and saved; only resolution edits
    // rebuild the targets, and a pending rebuild survives a later edit.
    user.downsampleMultiplier = 500;
    shared.userConfigApplied = true;  // the workload thread took the last copy
    publish({true, false, false, false});
    EXPECT_TRUE(save);
    EXPECT_TRUE(shared.userConfigChanged);
    EXPECT_FALSE(shared.userConfigApplied);
    EXPECT_EQ(shared.userConfig.downsampleMultiplier, 32);
    EXPECT_FALSE(shared.discardCaches);
    publish({false, true, false, false});
    publish({true, false, false, false});
    EXPECT_TRUE(shared.discardCaches);
}

// The render tab: the chart and averages drawn from the timers, and the
// workload thread's ubershader switches flipped through their atomics.
TEST_F(GameEditor, RenderTabSwitchesTheWorkloadThreadsFlags) {
    Lumo::ProfilingTimer timer{120};
    for (double ms : {16.0, 17.0, 15.0}) timer.logValue(ms);
    std::atomic<bool> only{false}, visible{true};
    Lumo::GameEditorStatistics statistics;
    statistics.timers.push_back({"Present", &timer});
    statistics.averages.push_back({"Average Present (OS): %fms (%.1f FPS)\n", &timer});
    statistics.ubershadersOnly = &only;
    statistics.ubershadersVisible = &visible;
    ImGuiID onlyId = 0, visibleId = 0;
    const auto renderFrame = [&] {
        ImGui::NewFrame();
        ImGui::Begin("Game editor");
        Lumo::drawRenderTab(statistics, device);
        onlyId = ImGui::GetID("Ubershaders Only");
        visibleId = ImGui::GetID("Ubershaders Visible");
        ImGui::End();
        ImGui::Render();
    };
    renderFrame();
    ImGui::ActivateItem(onlyId);
    renderFrame();
    EXPECT_TRUE(only.load());
    ImGui::ActivateItem(visibleId);
    renderFrame();
    EXPECT_FALSE(visible.load());
    EXPECT_TRUE(only.load());
}

// The textures tab against packs made on disk, driven through its buttons
// and combos, with its file picker answered as a user would.
class GameEditorTextures : public GameEditor {
protected:
    GameEditorTextures() {
        first = temp.path() / "first";
        testkit::write_text(first / "lumo.json", R"({"textures": [
            {"path": "textures/a", "hashes": {"lumo": "00000000000000a1"}},
            {"hashes": {"lumo": "00000000000000c3"}}
        ]})");
        testkit::write_text(first / "textures/a.dds", "a");
        second = temp.path() / "second";
        testkit::write_text(second / "lumo.json", R"({"textures": []})");
    }

    // Answers the open question with a folder, or a file of a folder, and
    // lets the tab take the answer.
    void chooseFolder(const std::filesystem::path& folder) {
        ASSERT_TRUE(memory.picker.isOpen());
        memory.picker.enterFolder(folder);
        ASSERT_TRUE(memory.picker.confirm(""));
        frame();
    }
    void chooseFile(const std::filesystem::path& file) {
        ASSERT_TRUE(memory.picker.isOpen());
        memory.picker.enterFolder(file.parent_path());
        ASSERT_TRUE(memory.picker.confirm(file.filename().string()));
        frame();
    }
    void cancel() {
        memory.picker.cancel();
        frame();
    }
    void frame() {
        ImGui::NewFrame();
        ImGui::SetNextWindowSize(ImVec2(800, 600));
        ImGui::Begin("Game editor");
        Lumo::drawTexturesTab({&packs, &dumpPath, &dumpedHashes}, memory);
        window = ImGui::GetCurrentWindow()->ID;
        ImGui::End();
        ImGui::Render();
    }
    ImGuiID idOf(const char* label) {
        ImGuiWindow* w = ImGui::FindWindowByID(window);
        return w->GetID(label);
    }
    void click(const char* label) {
        frame();
        ImGui::ActivateItem(idOf(label));
        frame();
    }
    // Opens the combo and picks entry `index` of its popup.
    void choose(const char* combo, int index) {
        click(combo);
        ImGuiWindow* popup = ImGui::FindWindowByName("##Combo_00");
        if (popup == nullptr || !popup->Active) return;  // the combo did not open
        const char* const* names = std::strcmp(combo, "Default Shift") == 0 ? shiftNames : operationNames;
        popup->IDStack.push_back(popup->GetIDNoKeepAlive(index));
        const ImGuiID item = popup->GetIDNoKeepAlive(names[index]);
        popup->IDStack.pop_back();
        ImGui::ActivateItem(item);
        frame();
        frame();
    }
    Lumo::ReplacementMap& map() { return cache.textureMap.replacementMap; }

    static constexpr const char* shiftNames[] = {"None", "Half"};
    static constexpr const char* operationNames[] = {"Preload", "Stream", "Stall"};
    testkit::TempFolder temp;
    std::filesystem::path first, second;
    Lumo::TextureCache cache;
    Lumo::ReplacementPacks packs{cache, 0};
    std::string dumpPath;
    std::set<uint64_t> dumpedHashes;
    ImGuiID window = 0;
};

TEST_F(GameEditorTextures, ASingleFolderIsLoadedEditedSavedAndUnloaded) {
    click("Load directory");
    chooseFolder(first);
    EXPECT_FALSE(memory.picker.isOpen());
    ASSERT_EQ(map().directories.size(), 1u);
    EXPECT_EQ(map().directories[0].path, std::filesystem::weakly_canonical(first));
    EXPECT_TRUE(map().singleFolder);

    choose("Default Operation", 0);
    EXPECT_EQ(map().database.configuration.defaultOperation, Lumo::ReplacementOperation::Preload);
    choose("Default Shift", 0);
    EXPECT_EQ(map().database.configuration.defaultShift, Lumo::ReplacementShift::None);

    // The entry with neither path nor file goes; the saved database holds
    // the edits.
    click("Remove unused entries");
    EXPECT_EQ(map().database.textures.size(), 1u);
    click("Save directory");
    const std::string saved = testkit::read_text(first / "lumo.json");
    EXPECT_NE(saved.find("preload"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("00000000000000c3"), std::string::npos) << saved;

    click("Unload textures");
    EXPECT_TRUE(map().directories.empty());
    EXPECT_FALSE(map().singleFolder);
}

// "Load pack" lists the archives only and loads the one chosen.
TEST_F(GameEditorTextures, APackIsChosenAmongTheArchives) {
    const std::filesystem::path archive = temp.path() / "packs" / "first.rtz";
    const std::vector<uint8_t> zip = packtest::makeZip({packtest::storedEntry("lumo.json", R"({"textures": []})")});
    testkit::write_text(archive, std::string(zip.begin(), zip.end()));
    testkit::write_text(temp.path() / "packs" / "notes.txt", "x");
    click("Load pack");
    memory.picker.enterFolder(archive.parent_path());
    ASSERT_EQ(memory.picker.entries().size(), 1u);
    EXPECT_EQ(memory.picker.entries()[0].name, "first.rtz");
    chooseFile(archive);
    ASSERT_EQ(map().directories.size(), 1u);
    EXPECT_EQ(map().directories[0].path, std::filesystem::weakly_canonical(archive));
}

// "Load directories" asks again after every choice; the cancelled question
// loads the folders chosen, at once and in order. That list is not a single
// folder, so its defaults and entries cannot be edited from here.
TEST_F(GameEditorTextures, AListOfPacksIsLoadedAtOnceAndNotEditable) {
    click("Load directories");
    chooseFolder(first);
    EXPECT_TRUE(memory.picker.isOpen()) << "asks for the next";
    EXPECT_TRUE(map().directories.empty()) << "nothing loaded before the list ends";
    chooseFolder(second);
    cancel();
    EXPECT_FALSE(memory.picker.isOpen());
    ASSERT_EQ(map().directories.size(), 2u);
    EXPECT_EQ(map().directories[0].path, std::filesystem::weakly_canonical(first));
    EXPECT_EQ(map().directories[1].path, std::filesystem::weakly_canonical(second));
    EXPECT_FALSE(map().singleFolder);

    const Lumo::ReplacementConfiguration before = map().database.configuration;
    choose("Default Operation", 2);
    EXPECT_EQ(map().database.configuration.defaultOperation, before.defaultOperation);
    click("Remove unused entries");
    click("Save directory");
    EXPECT_EQ(testkit::read_text(first / "lumo.json").find("preload"), std::string::npos);

    // Cancelled before any choice: nothing is loaded and the packs stay.
    click("Load packs");
    cancel();
    EXPECT_EQ(map().directories.size(), 2u);
}

TEST_F(GameEditorTextures, DumpingStartsInTheChosenFolderAndForgetsDumpedHashes) {
    dumpedHashes = {1, 2};
    click("Start dumping textures");
    cancel();  // no folder: stays off
    EXPECT_TRUE(dumpPath.empty());
    EXPECT_EQ(dumpedHashes.size(), 2u);
    const std::filesystem::path folder = temp.path() / "dump";
    std::filesystem::create_directories(folder);
    click("Start dumping textures");
    chooseFolder(folder);
    EXPECT_EQ(dumpPath, std::filesystem::weakly_canonical(folder).string());
    EXPECT_TRUE(dumpedHashes.empty());
    dumpedHashes = {3};
    click("Stop dumping textures");
    EXPECT_TRUE(dumpPath.empty());
    click("Start dumping textures");
    chooseFolder(folder);
    EXPECT_TRUE(dumpedHashes.empty());
}

}  // namespace
