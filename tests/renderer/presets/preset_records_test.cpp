// Preset records through their json forms: every field round trips, absent
// keys take each record's reading defaults, the accepted older forms of a
// draw-call preset, and what damaged input does.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "lumo/presets/preset_records.h"

namespace Lumo {
namespace {

using nlohmann::json;

PresetMaterial fullMaterial() {
    PresetMaterial m;
    m.enabled = true;
    MaterialAttributes& a = m.description;
    a.rspLightDiffuseMix = 0.25f;
    a.ignoreNormalFactor = 0.5f;
    a.uvDetailScale = 2.5f;
    a.reflectionFactor = 0.125f;
    a.reflectionFresnelFactor = 0.75f;
    a.roughnessFactor = 0.3f;
    a.refractionFactor = 0.4f;
    a.shadowCatcherFactor = 0.6f;
    a.specularColor = {0.1f, 0.2f, 0.3f};
    a.specularExponent = 12.0f;
    a.solidAlphaMultiplier = 0.9f;
    a.shadowAlphaMultiplier = 0.8f;
    a.depthOrderBias = 0.01f;
    a.depthDecalBias = 0.02f;
    a.shadowRayBias = 3.0f;
    a.selfLight = {0.7f, 0.8f, 0.9f};
    a.lightGroupMaskBits = 0xF0F0F0F0;
    a.diffuseColorMix = {0.1f, 0.2f, 0.3f, 0.4f};
    a.enabledAttributes = 0x7EFFF;
    m.lightPresetName = "torches";
    m.lightPrimColorTint = 0.5f;
    m.lightPrimAlphaAttenuation = 0.25f;
    m.lightEnvColorTint = 0.75f;
    m.lightEnvAlphaAttenuation = 0.125f;
    m.lightScale = 3.5f;
    m.interpolationEnabled = false;
    return m;
}

void expectSameMaterial(const PresetMaterial& a, const PresetMaterial& b) {
    EXPECT_EQ(a.enabled, b.enabled);
    EXPECT_EQ(a.description, b.description);
    EXPECT_EQ(a.lightPresetName, b.lightPresetName);
    EXPECT_EQ(a.lightPrimColorTint, b.lightPrimColorTint);
    EXPECT_EQ(a.lightPrimAlphaAttenuation, b.lightPrimAlphaAttenuation);
    EXPECT_EQ(a.lightEnvColorTint, b.lightEnvColorTint);
    EXPECT_EQ(a.lightEnvAlphaAttenuation, b.lightEnvAlphaAttenuation);
    EXPECT_EQ(a.lightScale, b.lightScale);
    EXPECT_EQ(a.interpolationEnabled, b.interpolationEnabled);
}

void expectSameScene(const PresetScene& a, const PresetScene& b) {
    EXPECT_EQ(a.enabled, b.enabled);
    EXPECT_EQ(a.estimateAmbientLight, b.estimateAmbientLight);
    EXPECT_EQ(a.ambientLightIntensity, b.ambientLightIntensity);
    EXPECT_EQ(a.ambientBaseColor, b.ambientBaseColor);
    EXPECT_EQ(a.ambientNoGIColor, b.ambientNoGIColor);
    EXPECT_EQ(a.eyeLightDiffuseColor, b.eyeLightDiffuseColor);
    EXPECT_EQ(a.eyeLightSpecularColor, b.eyeLightSpecularColor);
    EXPECT_EQ(a.giDiffuseStrength, b.giDiffuseStrength);
    EXPECT_EQ(a.giBackgroundStrength, b.giBackgroundStrength);
    EXPECT_EQ(a.tonemapExposure, b.tonemapExposure);
    EXPECT_EQ(a.tonemapWhite, b.tonemapWhite);
    EXPECT_EQ(a.tonemapBlack, b.tonemapBlack);
    EXPECT_EQ(a.minLuminance, b.minLuminance);
    EXPECT_EQ(a.luminanceRange, b.luminanceRange);
    EXPECT_EQ(a.lumaUpdateTime, b.lumaUpdateTime);
}

TEST(PresetJson, EveryFieldRoundTrips) {
    const PresetMaterial material = fullMaterial();
    json written;
    ASSERT_TRUE(material.write(written));
    EXPECT_EQ(written["description"].size(), 19u);
    // Through text, as a stored preset would go.
    PresetMaterial readMaterial;
    ASSERT_TRUE(readMaterial.read(json::parse(written.dump())));
    expectSameMaterial(readMaterial, material);

    PresetDrawCall call;
    call.enabled = true;
    for (uint32_t i = 0; i < 8; i++) call.key.tmemHashes[i] = 0xF000000000000001ull + i;
    call.key.combineL = 0x11111111;
    call.key.combineH = 0xFFFFFFFF;
    call.key.otherModeL = 0x33333333;
    call.key.otherModeH = 0x44444444;
    call.key.geometryMode = 0x55555555;
    call.mask = {0x0F0F0F0F, 0xF0F0F0F0, 0x00FF00FF, 0x8000000000000A80ull};
    call.materialPresetName = "metal";
    json callJson;
    ASSERT_TRUE(call.write(callJson));
    for (const char* never : {"filter", "combine", "enabledAttributes"}) EXPECT_FALSE(callJson.contains(never));
    EXPECT_FALSE(callJson["key"].contains("textureHashes"));
    EXPECT_EQ(callJson["key"]["tmemHashes"].size(), 8u);
    PresetDrawCall readCall;
    ASSERT_TRUE(readCall.read(json::parse(callJson.dump())));
    EXPECT_TRUE(readCall.enabled);
    EXPECT_EQ(readCall.key, call.key);
    EXPECT_EQ(readCall.mask, call.mask);
    EXPECT_EQ(readCall.materialPresetName, "metal");

    PresetScene scene;
    scene.enabled = false;
    scene.estimateAmbientLight = false;
    scene.ambientLightIntensity = 0.5f;
    scene.ambientBaseColor = {0.1f, 0.2f, 0.3f, 0.9f};  // the fourth element is not stored
    scene.ambientNoGIColor = {0.4f, 0.5f, 0.6f, 0.0f};
    scene.eyeLightDiffuseColor = {0.7f, 0.8f, 0.9f, 0.0f};
    scene.eyeLightSpecularColor = {1.0f, 1.5f, 2.0f, 0.0f};
    scene.giDiffuseStrength = 2.0f;
    scene.giBackgroundStrength = 0.25f;
    scene.tonemapExposure = 1.5f;
    scene.tonemapWhite = 2.5f;
    scene.tonemapBlack = 0.125f;
    scene.minLuminance = 0.05f;
    scene.luminanceRange = 4.0f;
    scene.lumaUpdateTime = 0.75f;
    json sceneJson;
    ASSERT_TRUE(scene.write(sceneJson));
    EXPECT_EQ(sceneJson["ambientBaseColor"].size(), 3u);
    PresetScene readScene;
    ASSERT_TRUE(readScene.read(json::parse(sceneJson.dump())));
    PresetScene expected = scene;
    expected.ambientBaseColor[3] = 0.0f;
    expectSameScene(readScene, expected);
}

TEST(PresetJson, AbsentKeysTakeTheReadingDefaults) {
    PresetDrawCall call;
    call.enabled = true;
    call.key.combineL = 7;
    call.mask.attributes = 0x80;
    call.materialPresetName = "old";
    ASSERT_TRUE(call.read(json::object()));
    EXPECT_FALSE(call.enabled);
    EXPECT_EQ(call.key, DrawCallKey());
    EXPECT_EQ(call.mask, DrawCallMask());
    EXPECT_EQ(call.materialPresetName, "");

    // An empty description: the block's own defaults.
    PresetMaterial material = fullMaterial();
    ASSERT_TRUE(material.read(json{{"description", json::object()}}));
    expectSameMaterial(material, [] {
        PresetMaterial m;
        m.enabled = false;
        return m;
    }());
    EXPECT_EQ(material.description.specularColor, (PresetFloat3{1, 1, 1}));
    EXPECT_EQ(material.description.specularExponent, 1.0f);
    EXPECT_EQ(material.description.solidAlphaMultiplier, 1.0f);
    EXPECT_EQ(material.description.shadowAlphaMultiplier, 1.0f);
    EXPECT_EQ(material.lightScale, 1.0f);
    EXPECT_TRUE(material.interpolationEnabled);

    // Reading defaults differ from the constructor values of a scene.
    PresetScene scene;
    ASSERT_TRUE(scene.read(json::object()));
    PresetScene expected;
    expected.enabled = false;
    expected.ambientBaseColor = expected.ambientNoGIColor = {0, 0, 0, 0};
    expected.eyeLightDiffuseColor = expected.eyeLightSpecularColor = {0, 0, 0, 0};
    expected.giDiffuseStrength = expected.giBackgroundStrength = 0;
    expected.tonemapExposure = expected.tonemapWhite = 0;
    expected.minLuminance = expected.lumaUpdateTime = 0;
    expectSameScene(scene, expected);
    EXPECT_TRUE(scene.estimateAmbientLight);
    EXPECT_EQ(scene.ambientLightIntensity, 0.03f);

    // A default-constructed scene writes its constructor values.
    json written;
    ASSERT_TRUE(PresetScene().write(written));
    EXPECT_EQ(written["enabled"], true);
    EXPECT_EQ(written["tonemapWhite"].get<float>(), 1.05f);
    EXPECT_EQ(written["eyeLightSpecularColor"][2].get<float>(), 0.004f);
}

TEST(PresetJson, DrawCallKeyForms) {
    struct Case {
        const char* name;
        const char* text;
        DrawCallKey key;
        DrawCallMask mask;
    };
    const uint64_t ones = 0xFFFFFFFFFFFFFFFFull;
    const Case cases[] = {
        {"filter wins over key and mask",
         R"({"filter": {"combineL": 5, "enabledAttributes": 384}, "key": {"combineL": 9}, "mask": {"attribute": 1}})",
         {{}, 5},
         {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 384}},
        {"filter attributes are sign-extended",
         R"({"filter": {"enabledAttributes": -2147483648}})",
         {},
         {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF80000000ull}},
        {"textureHashes sets every hash",
         R"({"key": {"textureHashes": [1], "tmemHashes": [2, 3]}})",
         {{ones, ones, ones, ones, ones, ones, ones, ones}},
         {}},
        {"ten hashes keep eight", R"({"key": {"tmemHashes": [1,2,3,4,5,6,7,8,9,10]}})", {{1, 2, 3, 4, 5, 6, 7, 8}}, {}},
        {"three hashes pad with zeros", R"({"key": {"tmemHashes": [1,2,3]}})", {{1, 2, 3}}, {}},
        {"combine splits into two words",
         R"({"key": {"combine": 81985529216486895, "combineL": 1, "combineH": 2}})",
         {{}, 0x89ABCDEF, 0x01234567},
         {}},
        {"wide numbers are cut to 32 bits",
         R"({"key": {"otherModeL": 4294967297}, "mask": {"geometryMode": 7}})",
         {{}, 0, 0, 1},
         {0, 0, 7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PresetDrawCall preset;
        ASSERT_TRUE(preset.read(json::parse(c.text)));
        EXPECT_EQ(preset.key, c.key);
        EXPECT_EQ(preset.mask, c.mask);
    }
}

TEST(PresetJson, DamagedInput) {
    // A material without a description fails after reading "enabled" only.
    PresetMaterial material = fullMaterial();
    material.enabled = false;
    EXPECT_FALSE(material.read(json{{"enabled", true}, {"lightScale", 9.0}}));
    EXPECT_TRUE(material.enabled);
    EXPECT_EQ(material.lightScale, 3.5f);

    // The records themselves raise the library's errors.
    const char* raising[] = {
        R"([1, 2])",
        R"({"description": {"specularColor": [1, 2]}})",
        R"({"description": {"specularColor": [1, true, 3]}})",
        R"({"description": {"roughnessFactor": "rough"}})",
        R"({"enabled": 1, "description": {}})",
    };
    for (const char* text : raising) {
        SCOPED_TRACE(text);
        PresetMaterial m;
        EXPECT_THROW(m.read(json::parse(text)), json::exception);
    }

    // Read from text, a damaged preset gives a message and leaves the record
    // as it was, also when the failure comes after keys already read.
    struct Case {
        const char* text;
        const char* message;
    };
    const Case damaged[] = {
        {R"({"enabled": true, "description": )", "The preset is not valid json."},
        {R"([1, 2, 3])", "The preset is not a json object."},
        {R"({"enabled": true, "lightScale": 2})", "The preset lacks a required key."},
        {R"({"enabled": true, "description": {"uvDetailScale": 4, "selfLight": [1]}})",
         "The preset has a value of the wrong kind: "},
    };
    for (const Case& c : damaged) {
        SCOPED_TRACE(c.text);
        PresetMaterial fresh;
        std::string message;
        EXPECT_FALSE(readPresetText(c.text, fresh, message));
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
        expectSameMaterial(fresh, PresetMaterial());
    }
    PresetScene scene;
    std::string message;
    EXPECT_FALSE(readPresetText(R"({"enabled": false, "tonemapWhite": "bright"})", scene, message));
    expectSameScene(scene, PresetScene());
    EXPECT_TRUE(readPresetText(R"({"tonemapWhite": 2})", scene, message));
    EXPECT_EQ(scene.tonemapWhite, 2.0f);
    EXPECT_TRUE(message.empty());
}

}  // namespace
}  // namespace Lumo
