// The presets in the renderer's full sync: every call's material block built
// from the defaults and the materials its key matched, the interpolation flag
// taken from the last material, and the preset lights in the workload.
#include <gtest/gtest.h>

#include <bit>

#include "lumo/app/configurations.h"
#include "lumo/app/user_configuration.h"
#include "lumo/app/workload_queue.h"
#include "lumo_fixture.h"

namespace {

using namespace Lumo;

class FullSyncPresets : public lumo_test::LumoTest {
protected:
    FullSyncPresets() {
        emulator.renderToRAM = false;
        state.references.workloadQueue = &queue;
        state.references.emulatorConfig = &emulator;
        state.references.userConfig = &user;
        state.rdp->setScissor(0, 0, 0, 320 * 4, 240 * 4);
        state.rdp->setColorImage(0, 2, 320, 0x100000);
    }
    Workload& published() { return queue.workloads[queue.lastPublishedIndex()]; }

    WorkloadQueue queue;
    EmulatorConfiguration emulator;
    UserConfiguration user;
};

TEST_F(FullSyncPresets, MatchedCallsTakeTheirMaterialsAndLights) {
    const auto f = [](float v) { return std::bit_cast<uint32_t>(v); };
    StatePresets& presets = state.presets;
    const uint64_t combine = 0x00FFFFFF'FFFE793Cull;

    PresetDrawCall byCombine;
    byCombine.enabled = true;
    byCombine.key.combineL = static_cast<uint32_t>(combine);
    byCombine.key.combineH = static_cast<uint32_t>(combine >> 32);
    byCombine.mask.attributes = uint64_t(1) << static_cast<uint32_t>(DrawAttribute::Combine);
    byCombine.materialPresetName = "glossy";
    presets.drawCallLibrary.presets["1"] = byCombine;
    PresetMaterial glossy;
    glossy.enabled = true;
    glossy.description.enabledAttributes = AttributeSpecularExponent | AttributeSelfLight;
    glossy.description.specularExponent = 40.0f;
    glossy.description.selfLight = {0.25f, 0.5f, 0.75f};
    glossy.description.uvDetailScale = 9.0f;  // not enabled: the default stays
    glossy.interpolationEnabled = false;
    glossy.lightPresetName = "lamp";
    presets.materialPresets["glossy"] = glossy;
    SceneLight lamp;
    lamp.attenuationRadius = 5.0f;
    presets.lightPresets["lamp"].lights["bulb"] = {true, lamp};  // the preset itself is disabled
    SceneLight sun;
    sun.attenuationRadius = 100.0f;
    presets.lightPresets["sun"].enabled = true;
    presets.lightPresets["sun"].lights["disc"] = {true, sun};

    state.rdp->setOtherMode(0, 0x30);  // depth compare and update
    state.rdp->fillRect(0, 0, 40, 40);
    state.rdp->setCombine(combine);
    state.rdp->fillRect(0, 0, 80, 40);
    state.fullSync();

    const Workload& w = published();
    ASSERT_EQ(w.drawData.materials.size(), 2u);
    const std::array<uint32_t, 26>& plain = w.drawData.materials[0];
    const std::array<uint32_t, 26>& matched = w.drawData.materials[1];
    EXPECT_EQ(plain[12], f(5.0f));
    EXPECT_EQ(plain[18], 0u);
    EXPECT_EQ(matched[12], f(40.0f));
    EXPECT_EQ(matched[18], f(0.25f));
    EXPECT_EQ(matched[20], f(0.75f));
    EXPECT_EQ(matched[3], f(1.0f));
    const std::vector<DrawCall>& calls = w.fbPairs[0].projections[0].drawCalls;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].interpolationEnabled, 1u);
    EXPECT_EQ(calls[1].interpolationEnabled, 0u);
    // The enabled presets' lights first, then the matched call's.
    ASSERT_EQ(w.presetLights.size(), 2u);
    EXPECT_EQ(w.presetLights[0].attenuationRadius, 100.0f);
    EXPECT_EQ(w.presetLights[1].attenuationRadius, 5.0f);
    EXPECT_EQ(presets.drawCallLibrary.processedKeys.size(), 2u);

    // The next frame: the same key costs no new test, the lights start anew.
    state.rdp->fillRect(0, 0, 80, 40);
    state.fullSync();
    EXPECT_EQ(published().presetLights.size(), 2u);
    EXPECT_EQ(published().drawData.materials[0][12], f(40.0f));
    EXPECT_EQ(presets.drawCallLibrary.processedKeys.size(), 2u);
}

}  // namespace
