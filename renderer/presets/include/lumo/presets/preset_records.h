// Preset records: what the renderer attaches to the game's draw calls beyond
// what the game draws. A draw-call preset picks out draw calls and names a
// material preset; a material preset carries the extended material attributes
// and may name a light preset; a light preset is a named set of point lights;
// a scene preset holds the scene-wide lighting and tone mapping values. Each
// record reads itself from and writes itself to one json object.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "lumo/render/state_helpers.h"

namespace Lumo {

using PresetFloat3 = std::array<float, 3>;
using PresetFloat4 = std::array<float, 4>;

struct PresetBase {
    bool enabled = false;

    virtual ~PresetBase() = default;
    // Reads the record's keys from a json object; the library's type and range
    // errors (a value that is not an object, a value of the wrong type, a
    // short colour array) reach the caller with the record partly read.
    virtual bool read(const nlohmann::json& object);
    virtual bool write(nlohmann::json& object) const;
};

// The extended material attributes of a material preset, and of a draw call.
struct MaterialAttributes {
    float rspLightDiffuseMix = 0.0f;
    float ignoreNormalFactor = 0.0f;
    float uvDetailScale = 0.0f;
    float reflectionFactor = 0.0f;
    float reflectionFresnelFactor = 0.0f;
    float roughnessFactor = 0.0f;
    float refractionFactor = 0.0f;
    float shadowCatcherFactor = 0.0f;
    PresetFloat3 specularColor = {1.0f, 1.0f, 1.0f};
    float specularExponent = 1.0f;
    float solidAlphaMultiplier = 1.0f;
    float shadowAlphaMultiplier = 1.0f;
    float depthOrderBias = 0.0f;
    float depthDecalBias = 0.0f;
    float shadowRayBias = 0.0f;
    PresetFloat3 selfLight = {0.0f, 0.0f, 0.0f};
    uint32_t lightGroupMaskBits = 0;
    PresetFloat4 diffuseColorMix = {0.0f, 0.0f, 0.0f, 0.0f};
    // Which attributes a material sets (bits below); the others keep the
    // draw call's own value.
    uint32_t enabledAttributes = 0;

    bool operator==(const MaterialAttributes&) const = default;
};

// Bits of MaterialAttributes::enabledAttributes (bit 12 is unassigned).
enum MaterialAttribute : uint32_t {
    AttributeIgnoreNormalFactor = 1u << 0,
    AttributeUVDetailScale = 1u << 1,
    AttributeReflectionFactor = 1u << 2,
    AttributeReflectionFresnelFactor = 1u << 3,
    AttributeRoughnessFactor = 1u << 4,
    AttributeRefractionFactor = 1u << 5,
    AttributeShadowCatcherFactor = 1u << 6,
    AttributeSpecularColor = 1u << 7,
    AttributeSpecularExponent = 1u << 8,
    AttributeSolidAlphaMultiplier = 1u << 9,
    AttributeShadowAlphaMultiplier = 1u << 10,
    AttributeDepthOrderBias = 1u << 11,
    AttributeShadowRayBias = 1u << 13,
    AttributeSelfLight = 1u << 14,
    AttributeLightGroupMaskBits = 1u << 15,
    AttributeDiffuseColorMix = 1u << 16,
    AttributeRSPLightDiffuseMix = 1u << 17,
    AttributeDepthDecalBias = 1u << 18,
};

// The "description" object of a material preset; absent keys take the
// defaults of a default-constructed block.
MaterialAttributes readMaterialAttributes(const nlohmann::json& object);
nlohmann::json writeMaterialAttributes(const MaterialAttributes& attributes);

// Colour arrays (float3 and float4 values): element i read with the library's element access (a shorter
// array raises its range error), any json number converted to float, further
// elements ignored.
PresetFloat3 readFloat3(const nlohmann::json& array);
PresetFloat4 readFloat4(const nlohmann::json& array);
nlohmann::json writeFloat3(const PresetFloat3& value);
nlohmann::json writeFloat4(const PresetFloat4& value);

struct PresetMaterial : PresetBase {
    MaterialAttributes description;
    std::string lightPresetName;
    float lightPrimColorTint = 0.0f;
    float lightPrimAlphaAttenuation = 0.0f;
    float lightEnvColorTint = 0.0f;
    float lightEnvAlphaAttenuation = 0.0f;
    float lightScale = 1.0f;
    bool interpolationEnabled = true;

    // False, with only "enabled" read, when the object has no "description".
    bool read(const nlohmann::json& object) override;
    bool write(nlohmann::json& object) const override;
};

// The values a draw call shows to the presets: the texture-memory hashes its
// tiles sample (0: empty slot), its combiner words, other modes and geometry
// mode. Four bytes of padding, always zero, end the 88 bytes of its digest.
struct DrawCallKey {
    uint64_t tmemHashes[8] = {};
    uint32_t combineL = 0;
    uint32_t combineH = 0;
    uint32_t otherModeL = 0;
    uint32_t otherModeH = 0;
    uint32_t geometryMode = 0;
    uint32_t padding = 0;

    bool operator==(const DrawCallKey&) const = default;
};
static_assert(sizeof(DrawCallKey) == 88);

struct DrawCallMask {
    uint32_t otherModeL = 0;
    uint32_t otherModeH = 0;
    uint32_t geometryMode = 0;
    // Bit n: DrawAttribute n takes part. Matching looks at Combine, Texture,
    // OtherMode and GeometryMode; with none of them set every call matches.
    uint64_t attributes = 0;

    bool operator==(const DrawCallMask&) const = default;
};

// Reads a key: "textureHashes" (an older form) sets every hash to all ones;
// "combine" (one 64-bit number) takes the place of "combineL" and "combineH".
DrawCallKey readDrawCallKey(const nlohmann::json& object);

struct PresetDrawCall : PresetBase {
    DrawCallKey key;
    DrawCallMask mask;
    std::string materialPresetName;

    // Reads the "filter" form or the "key" and "mask" form; always writes the
    // latter.
    bool read(const nlohmann::json& object) override;
    bool write(nlohmann::json& object) const override;
};

// A named set of point lights. It has no json form of its own beyond
// "enabled".
struct PresetLights : PresetBase {
    struct Light {
        bool enabled = true;
        SceneLight light;
    };
    std::map<std::string, Light> lights;
};

// Scene-wide lighting and tone mapping. The constructor values are what every
// user of a scene sees; reading takes other defaults for absent keys. The
// colours are held in four-float slots whose fourth element is 0.
struct PresetScene : PresetBase {
    bool estimateAmbientLight = true;
    float ambientLightIntensity = 0.03f;
    PresetFloat4 ambientBaseColor = {0.03f, 0.03f, 0.03f, 0.0f};
    PresetFloat4 ambientNoGIColor = {0.03f, 0.03f, 0.03f, 0.0f};
    PresetFloat4 eyeLightDiffuseColor = {0.008f, 0.008f, 0.008f, 0.0f};
    PresetFloat4 eyeLightSpecularColor = {0.004f, 0.004f, 0.004f, 0.0f};
    float giDiffuseStrength = 1.5f;
    float giBackgroundStrength = 0.5f;
    float tonemapExposure = 0.35f;
    float tonemapWhite = 1.05f;
    float tonemapBlack = 0.0f;
    float minLuminance = 0.3f;
    float luminanceRange = 0.0f;
    float lumaUpdateTime = 1.1f;

    PresetScene() { enabled = true; }
    bool read(const nlohmann::json& object) override;
    bool write(nlohmann::json& object) const override;
};

// Reads one preset from json text without half-reading it: on a parse error,
// a value of the wrong type or a record that refuses the object, `message`
// says why and the preset keeps the values it had.
template <typename Preset>
bool readPresetText(std::string_view text, Preset& preset, std::string& message);

}  // namespace Lumo
