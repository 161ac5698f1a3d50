#include "lumo/presets/preset_matching.h"

#include <bit>
#include <cstring>

#include <xxhash.h>

namespace Lumo {

DrawCallKey makeDrawCallKey(const DrawCall& call, const Workload& workload) {
    DrawCallKey key;
    // A call samples at most eight tiles; any further ones are not part of
    // its key.
    for (uint32_t i = 0; i < call.tileCount && i < 8; i++) {
        const uint64_t index = uint64_t(call.tileIndex) + i;
        if (index >= workload.drawCallTiles.size()) break;
        const DrawCallTile& tile = workload.drawCallTiles[index];
        if (tile.framebufferTexture != 0 || tile.textureHash == 0) continue;
        key.tmemHashes[i] = tile.textureHash;
    }
    key.combineL = call.combineWord0;
    key.combineH = call.combineWord1;
    key.otherModeL = call.otherModeL;
    key.otherModeH = call.otherModeH;
    key.geometryMode = call.geometryMode;
    return key;
}

uint64_t drawCallKeyDigest(const DrawCallKey& key) {
    uint8_t bytes[88] = {};
    uint8_t* out = bytes;
    const auto put = [&out](uint64_t value, uint32_t size) {
        for (uint32_t i = 0; i < size; i++) *out++ = static_cast<uint8_t>(value >> (8 * i));
    };
    for (const uint64_t hash : key.tmemHashes) put(hash, 8);
    put(key.combineL, 4);
    put(key.combineH, 4);
    put(key.otherModeL, 4);
    put(key.otherModeH, 4);
    put(key.geometryMode, 4);
    put(0, 4);
    return XXH3_64bits(bytes, sizeof(bytes));
}

namespace {

// Searches from slot 0 and gives up at the first empty slot.
bool listHolds(const uint64_t (&list)[8], uint64_t hash) {
    for (const uint64_t entry : list) {
        if (entry == 0) return false;
        if (entry == hash) return true;
    }
    return false;
}

bool selects(const DrawCallMask& mask, DrawAttribute attribute) {
    return (mask.attributes >> static_cast<uint32_t>(attribute)) & 1;
}

}  // namespace

bool presetMatches(const PresetDrawCall& preset, const DrawCallKey& key) {
    if (!preset.enabled) return false;
    const DrawCallKey& p = preset.key;
    const DrawCallMask& m = preset.mask;
    if (selects(m, DrawAttribute::Texture)) {
        for (const uint64_t hash : p.tmemHashes) {
            if (hash != 0 && !listHolds(key.tmemHashes, hash)) return false;
        }
        for (const uint64_t hash : key.tmemHashes) {
            if (hash != 0 && !listHolds(p.tmemHashes, hash)) return false;
        }
    }
    if (selects(m, DrawAttribute::Combine) && (p.combineL != key.combineL || p.combineH != key.combineH)) {
        return false;
    }
    if (selects(m, DrawAttribute::OtherMode) && ((p.otherModeL & m.otherModeL) != (key.otherModeL & m.otherModeL) ||
                                                 (p.otherModeH & m.otherModeH) != (key.otherModeH & m.otherModeH))) {
        return false;
    }
    if (selects(m, DrawAttribute::GeometryMode) &&
        (p.geometryMode & m.geometryMode) != (key.geometryMode & m.geometryMode)) {
        return false;
    }
    return true;
}

std::span<const uint32_t> PresetDrawCallLibrary::findMaterials(
    const DrawCallKey& key, const std::map<std::string, PresetMaterial>& materialPresets) {
    const uint64_t digest = drawCallKeyDigest(key);
    bool& processed = processedKeys.try_emplace(digest, false).first->second;
    if (!processed) {
        processed = true;
        for (const auto& [name, preset] : presets) {
            if (!presetMatches(preset, key)) continue;
            const auto material = materialPresets.find(preset.materialPresetName);
            if (material == materialPresets.end()) continue;
            auto [pooled, added] =
                materialIndices.try_emplace(preset.materialPresetName, static_cast<uint32_t>(materials.size()));
            if (added) materials.push_back(material->second);
            keyMaterials[digest].push_back(pooled->second);
        }
    }
    const auto found = keyMaterials.find(digest);
    if (found == keyMaterials.end()) return {};
    return found->second;
}

MaterialAttributes drawCallDefaultAttributes(uint32_t otherModeL, bool rspLightDiffuseMixEnabled,
                                             float rspLightDiffuseMix) {
    MaterialAttributes a;
    a.rspLightDiffuseMix = rspLightDiffuseMixEnabled ? rspLightDiffuseMix : 0.0f;
    a.ignoreNormalFactor = 0.0f;
    a.uvDetailScale = 1.0f;
    a.reflectionFactor = 0.0f;
    a.reflectionFresnelFactor = 1.0f;
    a.roughnessFactor = 0.0f;
    a.refractionFactor = 0.0f;
    a.shadowCatcherFactor = 0.0f;
    a.specularColor = {0.5f, 0.5f, 0.5f};
    a.specularExponent = 5.0f;
    a.solidAlphaMultiplier = 1.0f;
    a.shadowAlphaMultiplier = 1.0f;
    a.depthOrderBias = 0.0f;
    a.depthDecalBias = 0.0f;
    a.shadowRayBias = 1.0f;
    a.selfLight = {0.0f, 0.0f, 0.0f};
    a.lightGroupMaskBits = 0xFFFFFFFF;
    a.diffuseColorMix = {0.0f, 0.0f, 0.0f, 0.0f};
    a.enabledAttributes = 0;
    if (((otherModeL >> 10) & 3) == 3) {
        a.depthOrderBias = 0.02f;
        a.depthDecalBias = 0.02f;
    } else if ((otherModeL & 0x30) == 0) {
        a.selfLight = {1.0f, 1.0f, 1.0f};
        a.lightGroupMaskBits = 0;
    }
    return a;
}

void applyMaterialAttributes(MaterialAttributes& t, const MaterialAttributes& m) {
    const uint32_t bits = m.enabledAttributes;
    if (bits & AttributeIgnoreNormalFactor) t.ignoreNormalFactor = m.ignoreNormalFactor;
    if (bits & AttributeUVDetailScale) t.uvDetailScale = m.uvDetailScale;
    if (bits & AttributeReflectionFactor) t.reflectionFactor = m.reflectionFactor;
    if (bits & AttributeReflectionFresnelFactor) t.reflectionFresnelFactor = m.reflectionFresnelFactor;
    if (bits & AttributeRoughnessFactor) t.roughnessFactor = m.roughnessFactor;
    if (bits & AttributeRefractionFactor) t.refractionFactor = m.refractionFactor;
    if (bits & AttributeShadowCatcherFactor) t.shadowCatcherFactor = m.shadowCatcherFactor;
    if (bits & AttributeSpecularColor) t.specularColor = m.specularColor;
    if (bits & AttributeSpecularExponent) t.specularExponent = m.specularExponent;
    if (bits & AttributeSolidAlphaMultiplier) t.solidAlphaMultiplier = m.solidAlphaMultiplier;
    if (bits & AttributeShadowAlphaMultiplier) t.shadowAlphaMultiplier = m.shadowAlphaMultiplier;
    if (bits & AttributeDepthOrderBias) t.depthOrderBias = m.depthOrderBias;
    if (bits & AttributeShadowRayBias) t.shadowRayBias = m.shadowRayBias;
    if (bits & AttributeSelfLight) t.selfLight = m.selfLight;
    if (bits & AttributeLightGroupMaskBits) t.lightGroupMaskBits = m.lightGroupMaskBits;
    if (bits & AttributeDiffuseColorMix) t.diffuseColorMix = m.diffuseColorMix;
    if (bits & AttributeRSPLightDiffuseMix) t.rspLightDiffuseMix = m.rspLightDiffuseMix;
    if (bits & AttributeDepthDecalBias) t.depthDecalBias = m.depthDecalBias;
}

void packMaterialBlock(const MaterialAttributes& a, uint32_t& lightGroupValue, std::array<uint32_t, 26>& block) {
    const auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
    lightGroupValue = bits(a.rspLightDiffuseMix);
    // Slot n - 1 holds value n.
    const uint32_t values[25] = {0,
                                 bits(a.ignoreNormalFactor),
                                 bits(a.uvDetailScale),
                                 bits(a.reflectionFactor),
                                 bits(a.reflectionFresnelFactor),
                                 bits(a.roughnessFactor),
                                 bits(a.refractionFactor),
                                 bits(a.shadowCatcherFactor),
                                 bits(a.specularColor[0]),
                                 bits(a.specularColor[1]),
                                 bits(a.specularColor[2]),
                                 bits(a.specularExponent),
                                 bits(a.solidAlphaMultiplier),
                                 bits(a.shadowAlphaMultiplier),
                                 bits(a.depthOrderBias),
                                 bits(a.depthDecalBias),
                                 bits(a.shadowRayBias),
                                 bits(a.selfLight[0]),
                                 bits(a.selfLight[1]),
                                 bits(a.selfLight[2]),
                                 a.lightGroupMaskBits,
                                 bits(a.diffuseColorMix[0]),
                                 bits(a.diffuseColorMix[1]),
                                 bits(a.diffuseColorMix[2]),
                                 bits(a.diffuseColorMix[3])};
    for (uint32_t i = 0; i < 25; i++) block[i] = values[i];
}

void appendPresetLights(const std::map<std::string, PresetLights>& lightPresets, std::vector<SceneLight>& out) {
    for (const auto& [name, preset] : lightPresets) {
        if (!preset.enabled) continue;
        for (const auto& [lightName, entry] : preset.lights) {
            if (entry.enabled) out.push_back(entry.light);
        }
    }
}

namespace {

void tint(SceneLight& light, const float* color, float factor) {
    for (uint32_t c = 0; c < 3; c++) {
        const float scale = 1.0f + (color[c] - 1.0f) * factor;
        light.diffuseColor[c] *= scale;
        light.specularColor[c] *= scale;
    }
}

}  // namespace

void appendMaterialLights(const PresetMaterial& material, const std::map<std::string, PresetLights>& lightPresets,
                          const DrawCall& call, const Workload& workload, std::vector<SceneLight>& out) {
    if (material.lightPresetName.empty()) return;
    const auto preset = lightPresets.find(material.lightPresetName);
    if (preset == lightPresets.end()) return;
    float translation[3] = {};
    const std::vector<DrawMatrix>& world = workload.drawData.worldTransforms;
    if (call.maxWorldIndex < world.size()) {
        for (uint32_t i = 0; i < 3; i++) translation[i] = world[call.maxWorldIndex].m[3][i];
    }
    const RDPParams& colors = call.rdpParams;
    const float s = material.lightScale;
    for (const auto& [lightName, entry] : preset->second.lights) {
        if (!entry.enabled) continue;
        SceneLight light = entry.light;
        for (uint32_t i = 0; i < 3; i++) light.position[i] = light.position[i] * s + translation[i];
        light.attenuationRadius *= s;
        if (material.lightPrimColorTint > 0.0f) tint(light, colors.primColor, material.lightPrimColorTint);
        if (material.lightPrimAlphaAttenuation > 0.0f) {
            light.attenuationRadius *= 1.0f + (colors.primColor[3] - 1.0f) * material.lightPrimAlphaAttenuation;
        }
        if (material.lightEnvColorTint > 0.0f) tint(light, colors.envColor, material.lightEnvColorTint);
        if (material.lightEnvAlphaAttenuation > 0.0f) {
            light.attenuationRadius *= 1.0f + (colors.envColor[3] - 1.0f) * material.lightEnvAlphaAttenuation;
        }
        out.push_back(light);
    }
}

}  // namespace Lumo
