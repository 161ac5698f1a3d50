#include "lumo/presets/preset_records.h"

#include <vector>

#include <nlohmann/json.hpp>

namespace Lumo {

using nlohmann::json;

bool PresetBase::read(const json& object) {
    enabled = object.value("enabled", false);
    return true;
}

bool PresetBase::write(json& object) const {
    object["enabled"] = enabled;
    return true;
}

namespace {

// Any json number; anything else (a boolean too) is the library's type error.
float numberElement(const json& array, size_t i) {
    const json& element = array.at(i);
    if (!element.is_number()) {
        throw json::type_error::create(302, std::string("type must be number, but is ") + element.type_name(),
                                       &element);
    }
    return element.get<float>();
}

}  // namespace

PresetFloat3 readFloat3(const json& array) {
    return {numberElement(array, 0), numberElement(array, 1), numberElement(array, 2)};
}

PresetFloat4 readFloat4(const json& array) {
    return {numberElement(array, 0), numberElement(array, 1), numberElement(array, 2), numberElement(array, 3)};
}

json writeFloat3(const PresetFloat3& value) {
    return json::array({double(value[0]), double(value[1]), double(value[2])});
}

json writeFloat4(const PresetFloat4& value) {
    return json::array({double(value[0]), double(value[1]), double(value[2]), double(value[3])});
}

namespace {

PresetFloat3 readFloat3Or(const json& object, const char* key, const PresetFloat3& fallback) {
    return object.contains(key) ? readFloat3(object.at(key)) : fallback;
}

PresetFloat4 readFloat4Or(const json& object, const char* key, const PresetFloat4& fallback) {
    return object.contains(key) ? readFloat4(object.at(key)) : fallback;
}

}  // namespace

MaterialAttributes readMaterialAttributes(const json& object) {
    const MaterialAttributes d;
    MaterialAttributes m;
    m.rspLightDiffuseMix = object.value("rspLightDiffuseMix", d.rspLightDiffuseMix);
    m.ignoreNormalFactor = object.value("ignoreNormalFactor", d.ignoreNormalFactor);
    m.uvDetailScale = object.value("uvDetailScale", d.uvDetailScale);
    m.reflectionFactor = object.value("reflectionFactor", d.reflectionFactor);
    m.reflectionFresnelFactor = object.value("reflectionFresnelFactor", d.reflectionFresnelFactor);
    m.roughnessFactor = object.value("roughnessFactor", d.roughnessFactor);
    m.refractionFactor = object.value("refractionFactor", d.refractionFactor);
    m.shadowCatcherFactor = object.value("shadowCatcherFactor", d.shadowCatcherFactor);
    m.specularColor = readFloat3Or(object, "specularColor", d.specularColor);
    m.specularExponent = object.value("specularExponent", d.specularExponent);
    m.solidAlphaMultiplier = object.value("solidAlphaMultiplier", d.solidAlphaMultiplier);
    m.shadowAlphaMultiplier = object.value("shadowAlphaMultiplier", d.shadowAlphaMultiplier);
    m.depthOrderBias = object.value("depthOrderBias", d.depthOrderBias);
    m.depthDecalBias = object.value("depthDecalBias", d.depthDecalBias);
    m.shadowRayBias = object.value("shadowRayBias", d.shadowRayBias);
    m.selfLight = readFloat3Or(object, "selfLight", d.selfLight);
    m.lightGroupMaskBits = object.value("lightGroupMaskBits", d.lightGroupMaskBits);
    m.diffuseColorMix = readFloat4Or(object, "diffuseColorMix", d.diffuseColorMix);
    m.enabledAttributes = object.value("enabledAttributes", d.enabledAttributes);
    return m;
}

json writeMaterialAttributes(const MaterialAttributes& m) {
    json o = json::object();
    o["rspLightDiffuseMix"] = double(m.rspLightDiffuseMix);
    o["ignoreNormalFactor"] = double(m.ignoreNormalFactor);
    o["uvDetailScale"] = double(m.uvDetailScale);
    o["reflectionFactor"] = double(m.reflectionFactor);
    o["reflectionFresnelFactor"] = double(m.reflectionFresnelFactor);
    o["roughnessFactor"] = double(m.roughnessFactor);
    o["refractionFactor"] = double(m.refractionFactor);
    o["shadowCatcherFactor"] = double(m.shadowCatcherFactor);
    o["specularColor"] = writeFloat3(m.specularColor);
    o["specularExponent"] = double(m.specularExponent);
    o["solidAlphaMultiplier"] = double(m.solidAlphaMultiplier);
    o["shadowAlphaMultiplier"] = double(m.shadowAlphaMultiplier);
    o["depthOrderBias"] = double(m.depthOrderBias);
    o["depthDecalBias"] = double(m.depthDecalBias);
    o["shadowRayBias"] = double(m.shadowRayBias);
    o["selfLight"] = writeFloat3(m.selfLight);
    o["lightGroupMaskBits"] = m.lightGroupMaskBits;
    o["diffuseColorMix"] = writeFloat4(m.diffuseColorMix);
    o["enabledAttributes"] = m.enabledAttributes;
    return o;
}

bool PresetMaterial::read(const json& object) {
    if (!PresetBase::read(object)) return false;
    if (!object.contains("description")) return false;
    description = readMaterialAttributes(object.at("description"));
    lightPresetName = object.value("lightPresetName", std::string());
    lightPrimColorTint = object.value("lightPrimColorTint", 0.0f);
    lightPrimAlphaAttenuation = object.value("lightPrimAlphaAttenuation", 0.0f);
    lightEnvColorTint = object.value("lightEnvColorTint", 0.0f);
    lightEnvAlphaAttenuation = object.value("lightEnvAlphaAttenuation", 0.0f);
    lightScale = object.value("lightScale", 1.0f);
    interpolationEnabled = object.value("interpolationEnabled", true);
    return true;
}

bool PresetMaterial::write(json& object) const {
    if (!PresetBase::write(object)) return false;
    object["description"] = writeMaterialAttributes(description);
    object["lightPresetName"] = lightPresetName;
    object["lightPrimColorTint"] = double(lightPrimColorTint);
    object["lightPrimAlphaAttenuation"] = double(lightPrimAlphaAttenuation);
    object["lightEnvColorTint"] = double(lightEnvColorTint);
    object["lightEnvAlphaAttenuation"] = double(lightEnvAlphaAttenuation);
    object["lightScale"] = double(lightScale);
    object["interpolationEnabled"] = interpolationEnabled;
    return true;
}

DrawCallKey readDrawCallKey(const json& object) {
    DrawCallKey key;
    if (object.contains("textureHashes")) {
        for (uint64_t& hash : key.tmemHashes) hash = 0xFFFFFFFFFFFFFFFFull;
    } else {
        const std::vector<uint64_t> hashes = object.value("tmemHashes", std::vector<uint64_t>());
        for (size_t i = 0; i < 8 && i < hashes.size(); i++) key.tmemHashes[i] = hashes[i];
    }
    if (object.contains("combine")) {
        const uint64_t combine = object.at("combine").get<uint64_t>();
        key.combineL = static_cast<uint32_t>(combine);
        key.combineH = static_cast<uint32_t>(combine >> 32);
    } else {
        key.combineL = object.value("combineL", uint32_t(0));
        key.combineH = object.value("combineH", uint32_t(0));
    }
    key.otherModeL = object.value("otherModeL", uint32_t(0));
    key.otherModeH = object.value("otherModeH", uint32_t(0));
    key.geometryMode = object.value("geometryMode", uint32_t(0));
    return key;
}

bool PresetDrawCall::read(const json& object) {
    if (!PresetBase::read(object)) return false;
    if (object.contains("filter")) {
        const json& filter = object.at("filter");
        key = readDrawCallKey(filter);
        mask.otherModeL = 0xFFFFFFFF;
        mask.otherModeH = 0xFFFFFFFF;
        mask.geometryMode = 0xFFFFFFFF;
        const int32_t attributes = filter.value("enabledAttributes", int32_t(0));
        mask.attributes = static_cast<uint64_t>(static_cast<int64_t>(attributes));
    } else {
        key = object.contains("key") ? readDrawCallKey(object.at("key")) : DrawCallKey();
        mask = DrawCallMask();
        if (object.contains("mask")) {
            const json& m = object.at("mask");
            mask.otherModeL = m.value("otherModeL", uint32_t(0));
            mask.otherModeH = m.value("otherModeH", uint32_t(0));
            mask.geometryMode = m.value("geometryMode", uint32_t(0));
            mask.attributes = m.value("attribute", uint64_t(0));
        }
    }
    materialPresetName = object.value("materialPresetName", std::string());
    return true;
}

bool PresetDrawCall::write(json& object) const {
    if (!PresetBase::write(object)) return false;
    json k = json::object();
    json hashes = json::array();
    for (const uint64_t hash : key.tmemHashes) hashes.push_back(hash);
    k["tmemHashes"] = hashes;
    k["combineL"] = key.combineL;
    k["combineH"] = key.combineH;
    k["otherModeL"] = key.otherModeL;
    k["otherModeH"] = key.otherModeH;
    k["geometryMode"] = key.geometryMode;
    object["key"] = k;
    json m = json::object();
    m["otherModeL"] = mask.otherModeL;
    m["otherModeH"] = mask.otherModeH;
    m["geometryMode"] = mask.geometryMode;
    m["attribute"] = mask.attributes;
    object["mask"] = m;
    object["materialPresetName"] = materialPresetName;
    return true;
}

namespace {

PresetFloat4 readSceneColor(const json& object, const char* key) {
    if (!object.contains(key)) return {0.0f, 0.0f, 0.0f, 0.0f};
    const PresetFloat3 c = readFloat3(object.at(key));
    return {c[0], c[1], c[2], 0.0f};
}

json writeSceneColor(const PresetFloat4& c) { return writeFloat3({c[0], c[1], c[2]}); }

}  // namespace

bool PresetScene::read(const json& object) {
    if (!PresetBase::read(object)) return false;
    estimateAmbientLight = object.value("estimateAmbientLight", true);
    ambientLightIntensity = object.value("ambientLightIntensity", 0.03f);
    ambientBaseColor = readSceneColor(object, "ambientBaseColor");
    ambientNoGIColor = readSceneColor(object, "ambientNoGIColor");
    eyeLightDiffuseColor = readSceneColor(object, "eyeLightDiffuseColor");
    eyeLightSpecularColor = readSceneColor(object, "eyeLightSpecularColor");
    giDiffuseStrength = object.value("giDiffuseStrength", 0.0f);
    giBackgroundStrength = object.value("giBackgroundStrength", 0.0f);
    tonemapExposure = object.value("tonemapExposure", 0.0f);
    tonemapWhite = object.value("tonemapWhite", 0.0f);
    tonemapBlack = object.value("tonemapBlack", 0.0f);
    minLuminance = object.value("minLuminance", 0.0f);
    luminanceRange = object.value("luminanceRange", 0.0f);
    lumaUpdateTime = object.value("lumaUpdateTime", 0.0f);
    return true;
}

bool PresetScene::write(json& object) const {
    if (!PresetBase::write(object)) return false;
    object["estimateAmbientLight"] = estimateAmbientLight;
    object["ambientLightIntensity"] = double(ambientLightIntensity);
    object["ambientBaseColor"] = writeSceneColor(ambientBaseColor);
    object["ambientNoGIColor"] = writeSceneColor(ambientNoGIColor);
    object["eyeLightDiffuseColor"] = writeSceneColor(eyeLightDiffuseColor);
    object["eyeLightSpecularColor"] = writeSceneColor(eyeLightSpecularColor);
    object["giDiffuseStrength"] = double(giDiffuseStrength);
    object["giBackgroundStrength"] = double(giBackgroundStrength);
    object["tonemapExposure"] = double(tonemapExposure);
    object["tonemapWhite"] = double(tonemapWhite);
    object["tonemapBlack"] = double(tonemapBlack);
    object["minLuminance"] = double(minLuminance);
    object["luminanceRange"] = double(luminanceRange);
    object["lumaUpdateTime"] = double(lumaUpdateTime);
    return true;
}

template <typename Preset>
bool readPresetText(std::string_view text, Preset& preset, std::string& message) {
    const json object = json::parse(text, nullptr, false);
    if (object.is_discarded()) {
        message = "The preset is not valid json.";
        return false;
    }
    if (!object.is_object()) {
        message = "The preset is not a json object.";
        return false;
    }
    Preset candidate = preset;
    try {
        if (!candidate.read(object)) {
            message = "The preset lacks a required key.";
            return false;
        }
    } catch (const json::exception& e) {
        message = std::string("The preset has a value of the wrong kind: ") + e.what();
        return false;
    }
    preset = candidate;
    message.clear();
    return true;
}

template bool readPresetText<PresetMaterial>(std::string_view, PresetMaterial&, std::string&);
template bool readPresetText<PresetDrawCall>(std::string_view, PresetDrawCall&, std::string&);
template bool readPresetText<PresetScene>(std::string_view, PresetScene&, std::string&);
template bool readPresetText<PresetLights>(std::string_view, PresetLights&, std::string&);

}  // namespace Lumo
