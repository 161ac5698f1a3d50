// Draw-call preset matching: the key a draw call gives, which key fields each
// mask bit compares, the hash searches that stop at an empty slot, the order
// and caching of the materials found, and a call's attributes built from the
// defaults, the materials and their lights.
#include <gtest/gtest.h>

#include <bit>

#include "lumo/presets/preset_matching.h"

namespace Lumo {
namespace {

constexpr uint64_t bit(DrawAttribute a) { return uint64_t(1) << static_cast<uint32_t>(a); }

PresetDrawCall preset(const DrawCallKey& key, DrawCallMask mask, const std::string& material = "m") {
    PresetDrawCall p;
    p.enabled = true;
    p.key = key;
    p.mask = mask;
    p.materialPresetName = material;
    return p;
}

PresetMaterial material(uint32_t bits, float specularExponent, bool interpolation = true) {
    PresetMaterial m;
    m.enabled = true;
    m.description.enabledAttributes = bits;
    m.description.specularExponent = specularExponent;
    m.interpolationEnabled = interpolation;
    return m;
}

TEST(PresetMatching, KeyFromTheCallsTiles) {
    Workload w;
    w.drawCallTiles.resize(12);
    for (uint32_t i = 0; i < 12; i++) w.drawCallTiles[i].textureHash = 0x100 + i;
    w.drawCallTiles[3].framebufferTexture = 1;  // a tile copy: its id is not a hash
    w.drawCallTiles[4].textureHash = 0;
    DrawCall call;
    call.tileIndex = 2;
    call.tileCount = 10;  // only eight slots
    call.combineWord0 = 1;
    call.combineWord1 = 2;
    call.otherModeL = 3;
    call.otherModeH = 4;
    call.geometryMode = 5;
    const DrawCallKey key = makeDrawCallKey(call, w);
    const DrawCallKey expected{{0x102, 0, 0, 0x105, 0x106, 0x107, 0x108, 0x109}, 1, 2, 3, 4, 5, 0};
    EXPECT_EQ(key, expected);

    // Tiles past the workload's list leave their slots empty.
    call.tileIndex = 11;
    call.tileCount = 3;
    EXPECT_EQ(makeDrawCallKey(call, w).tmemHashes[0], 0x10Bu);
    EXPECT_EQ(makeDrawCallKey(call, w).tmemHashes[1], 0u);

    // The digest covers every field, and nothing else.
    DrawCallKey other = expected;
    EXPECT_EQ(drawCallKeyDigest(other), drawCallKeyDigest(expected));
    other.geometryMode ^= 0x80000000;
    EXPECT_NE(drawCallKeyDigest(other), drawCallKeyDigest(expected));
}

TEST(PresetMatching, MaskBitsSelectTheComparedFields) {
    const DrawCallKey key{{0xA, 0xB}, 0x10, 0x20, 0x0F30, 0x40, 0x50};
    struct Case {
        const char* name;
        DrawCallKey presetKey;
        DrawCallMask mask;
        bool matches;
    };
    const uint32_t all = 0xFFFFFFFF;
    const Case cases[] = {
        {"no bits: everything matches", {{0xDEAD}, 1, 2, 3, 4, 5}, {all, all, all, 0}, true},
        {"other bits select nothing",
         {{0xDEAD}, 1, 2, 3, 4, 5},
         {all, all, all,
          ~(bit(DrawAttribute::Texture) | bit(DrawAttribute::Combine) | bit(DrawAttribute::OtherMode) |
            bit(DrawAttribute::GeometryMode))},
         true},
        {"combine equal", {{}, 0x10, 0x20}, {0, 0, 0, bit(DrawAttribute::Combine)}, true},
        {"combine high differs", {{}, 0x10, 0x21}, {0, 0, 0, bit(DrawAttribute::Combine)}, false},
        {"other mode under its mask",
         {{}, 0, 0, 0xFF30, 0x41},
         {0x00FF, 0xFFFE, 0, bit(DrawAttribute::OtherMode)},
         true},
        {"other mode low differs", {{}, 0, 0, 0x0F31, 0x40}, {all, all, 0, bit(DrawAttribute::OtherMode)}, false},
        {"other mode high differs", {{}, 0, 0, 0x0F30, 0x41}, {all, all, 0, bit(DrawAttribute::OtherMode)}, false},
        {"geometry under its mask", {{}, 0, 0, 0, 0, 0x51}, {0, 0, 0xF0, bit(DrawAttribute::GeometryMode)}, true},
        {"geometry differs", {{}, 0, 0, 0, 0, 0x51}, {0, 0, all, bit(DrawAttribute::GeometryMode)}, false},
        {"same hashes in another order", {{0xB, 0xA}}, {0, 0, 0, bit(DrawAttribute::Texture)}, true},
        {"preset hashes after an empty slot", {{0xA, 0, 0xB}}, {0, 0, 0, bit(DrawAttribute::Texture)}, false},
        {"preset lacks a key hash", {{0xA}}, {0, 0, 0, bit(DrawAttribute::Texture)}, false},
        {"preset has an extra hash", {{0xA, 0xB, 0xC}}, {0, 0, 0, bit(DrawAttribute::Texture)}, false},
        {"all fields selected and equal", key, {all, all, all, ~uint64_t(0)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PresetDrawCall p = preset(c.presetKey, c.mask);
        EXPECT_EQ(presetMatches(p, key), c.matches);
        p.enabled = false;
        EXPECT_FALSE(presetMatches(p, key));
    }
    // A key whose tiles give (A, 0, B) matches no preset on its hashes: the
    // search for a preset's B stops at the key's empty slot, and the key's B
    // is searched in the preset, where it must then stand before any gap.
    const DrawCallKey gapKey{{0xA, 0, 0xB}};
    for (const DrawCallKey& presetKey :
         {DrawCallKey{{0xA, 0xB}}, DrawCallKey{{0xA, 0, 0xB}}, DrawCallKey{{0xA}}, DrawCallKey{{0xB, 0xA}}}) {
        EXPECT_FALSE(presetMatches(preset(presetKey, {0, 0, 0, bit(DrawAttribute::Texture)}), gapKey));
    }
}

TEST(PresetMatching, MaterialsInPresetNameOrderCachedPerKey) {
    PresetDrawCallLibrary library;
    std::map<std::string, PresetMaterial> materials;
    const DrawCallKey key{{1}, 2};
    const DrawCallKey otherKey{{1}, 3};

    // No presets: empty, and the key counts as tested.
    EXPECT_TRUE(library.findMaterials(key, materials).empty());
    EXPECT_EQ(library.processedKeys.count(drawCallKeyDigest(key)), 1u);
    // A preset added later does not change a tested key.
    library.presets["a"] = preset({}, {}, "shiny");
    materials["shiny"] = material(AttributeSpecularExponent, 8);
    EXPECT_TRUE(library.findMaterials(key, materials).empty());

    // Name order decides the order; a missing material adds nothing; the
    // same material found twice is pooled once and listed twice; disabled
    // presets are skipped.
    library.presets["b"] = preset({}, {}, "missing");
    library.presets["c"] = preset({}, {}, "dull");
    library.presets["d"] = preset({}, {}, "shiny");
    library.presets["e"] = preset({}, {}, "dull");
    library.presets["e"].enabled = false;
    materials["dull"] = material(AttributeSpecularExponent, 2);
    const std::span<const uint32_t> found = library.findMaterials(otherKey, materials);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], found[2]);
    EXPECT_EQ(library.materials.size(), 2u);
    EXPECT_EQ(library.materials[found[0]].description.specularExponent, 8.0f);
    EXPECT_EQ(library.materials[found[1]].description.specularExponent, 2.0f);

    // The result and the pool stay as first found.
    materials["missing"] = material(AttributeSpecularExponent, 1);
    materials["shiny"].description.specularExponent = 50;
    library.presets.clear();
    const std::span<const uint32_t> again = library.findMaterials(otherKey, materials);
    EXPECT_EQ(std::vector<uint32_t>(again.begin(), again.end()), std::vector<uint32_t>(found.begin(), found.end()));
    EXPECT_EQ(library.materials[again[0]].description.specularExponent, 8.0f);
    EXPECT_EQ(library.processedKeys.size(), 2u);
}

TEST(PresetMatching, CallAttributesFromDefaultsAndMaterials) {
    struct Case {
        const char* name;
        uint32_t otherModeL;
        float depthOrderBias, depthDecalBias;
        PresetFloat3 selfLight;
        uint32_t lightGroupMaskBits;
    };
    const Case cases[] = {
        {"decal depth", 0x30 | (3u << 10), 0.02f, 0.02f, {0, 0, 0}, 0xFFFFFFFF},
        {"decal without depth use", 3u << 10, 0.02f, 0.02f, {0, 0, 0}, 0xFFFFFFFF},
        {"depth compare", 0x10, 0, 0, {0, 0, 0}, 0xFFFFFFFF},
        {"depth update", 0x20, 0, 0, {0, 0, 0}, 0xFFFFFFFF},
        {"no depth", 0, 0, 0, {1, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MaterialAttributes a = drawCallDefaultAttributes(c.otherModeL, false, 0.5f);
        EXPECT_EQ(a.depthOrderBias, c.depthOrderBias);
        EXPECT_EQ(a.depthDecalBias, c.depthDecalBias);
        EXPECT_EQ(a.selfLight, c.selfLight);
        EXPECT_EQ(a.lightGroupMaskBits, c.lightGroupMaskBits);
        EXPECT_EQ(a.rspLightDiffuseMix, 0.0f);
    }
    EXPECT_EQ(drawCallDefaultAttributes(0x30, true, 0.5f).rspLightDiffuseMix, 0.5f);

    // The block the GPU reads: value n in slot n - 1, the mix in front.
    uint32_t lightGroup = 7;
    std::array<uint32_t, 26> block{};
    packMaterialBlock(drawCallDefaultAttributes(0x30, true, 1.0f), lightGroup, block);
    const auto f = [](float v) { return std::bit_cast<uint32_t>(v); };
    const std::array<uint32_t, 25> expected = {0,       0,       f(1),       0,    f(1), 0, 0, 0,    f(0.5f),
                                               f(0.5f), f(0.5f), f(5),       f(1), f(1), 0, 0, f(1), 0,
                                               0,       0,       0xFFFFFFFF, 0,    0,    0, 0};
    EXPECT_EQ(lightGroup, f(1.0f));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), block.begin()));

    // Every bit moves its own attribute and nothing else.
    MaterialAttributes source;
    source.rspLightDiffuseMix = 11;
    source.ignoreNormalFactor = 12;
    source.uvDetailScale = 13;
    source.reflectionFactor = 14;
    source.reflectionFresnelFactor = 15;
    source.roughnessFactor = 16;
    source.refractionFactor = 17;
    source.shadowCatcherFactor = 18;
    source.specularColor = {19, 19, 19};
    source.specularExponent = 20;
    source.solidAlphaMultiplier = 21;
    source.shadowAlphaMultiplier = 22;
    source.depthOrderBias = 23;
    source.depthDecalBias = 24;
    source.shadowRayBias = 25;
    source.selfLight = {26, 26, 26};
    source.lightGroupMaskBits = 27;
    source.diffuseColorMix = {28, 28, 28, 28};
    const MaterialAttributes base = drawCallDefaultAttributes(0x30, false, 0);
    uint32_t changed = 0;
    for (uint32_t b = 0; b < 32; b++) {
        source.enabledAttributes = 1u << b;
        MaterialAttributes target = base;
        applyMaterialAttributes(target, source);
        uint32_t baseLight = 0, targetLight = 0;
        std::array<uint32_t, 26> baseBlock{}, targetBlock{};
        packMaterialBlock(base, baseLight, baseBlock);
        packMaterialBlock(target, targetLight, targetBlock);
        uint32_t differing = baseLight != targetLight ? 1 : 0;
        for (uint32_t i = 0; i < 26; i++) differing += baseBlock[i] != targetBlock[i] ? 1 : 0;
        const uint32_t width = (b == 7 || b == 14) ? 3 : b == 16 ? 4 : 1;
        if (b == 12 || b > 18) {
            EXPECT_EQ(differing, 0u) << "bit " << b;
        } else {
            EXPECT_EQ(differing, width) << "bit " << b;
            changed |= 1u << b;
        }
    }
    EXPECT_EQ(changed, 0x7EFFFu);

    // Two materials: the later one wins where both set an attribute.
    MaterialAttributes call = base;
    applyMaterialAttributes(call, material(AttributeSpecularExponent | AttributeUVDetailScale, 8).description);
    applyMaterialAttributes(call, material(AttributeSpecularExponent, 2).description);
    EXPECT_EQ(call.specularExponent, 2.0f);
    EXPECT_EQ(call.uvDetailScale, 0.0f);
}

TEST(PresetMatching, LightsFollowTheMatchedCall) {
    std::map<std::string, PresetLights> presets;
    PresetLights& torches = presets["torches"];
    torches.enabled = false;  // the preset's own flag is not consulted for a material
    SceneLight light;
    light.position[0] = 1;
    light.position[1] = 2;
    light.position[2] = 3;
    light.attenuationRadius = 10;
    for (float& c : light.diffuseColor) c = 1.0f;
    for (float& c : light.specularColor) c = 0.5f;
    torches.lights["a"] = {true, light};
    torches.lights["b"] = {false, light};
    presets["sky"].enabled = true;
    presets["sky"].lights["z"] = {true, light};
    presets["sky"].lights["y"] = {true, SceneLight()};

    // Every enabled light of every enabled preset, by name.
    std::vector<SceneLight> global;
    appendPresetLights(presets, global);
    ASSERT_EQ(global.size(), 2u);
    EXPECT_EQ(global[0].attenuationRadius, 0.0f);  // "y" before "z"
    EXPECT_EQ(global[1].attenuationRadius, 10.0f);

    Workload w;
    w.drawData.worldTransforms.resize(3);
    w.drawData.worldTransforms[2].m[3][0] = 100;
    w.drawData.worldTransforms[2].m[3][1] = 200;
    w.drawData.worldTransforms[2].m[3][2] = 300;
    DrawCall call;
    call.maxWorldIndex = 2;
    const float prim[4] = {0.5f, 0.25f, 1.0f, 0.5f};
    const float env[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    std::copy(prim, prim + 4, call.rdpParams.primColor);
    std::copy(env, env + 4, call.rdpParams.envColor);

    PresetMaterial m = material(0, 1);
    m.lightScale = 2;
    std::vector<SceneLight> out;
    appendMaterialLights(m, presets, call, w, out);
    EXPECT_TRUE(out.empty());  // no light preset named
    m.lightPresetName = "torches";
    appendMaterialLights(m, presets, call, w, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].position[0], 102.0f);
    EXPECT_EQ(out[0].position[2], 306.0f);
    EXPECT_EQ(out[0].attenuationRadius, 20.0f);
    EXPECT_EQ(out[0].diffuseColor[0], 1.0f);

    m.lightPrimColorTint = 1.0f;         // colours times the primitive colour
    m.lightPrimAlphaAttenuation = 0.5f;  // radius times 1 + (0.5 - 1) * 0.5
    m.lightEnvColorTint = 0.5f;          // then times 1 + (env - 1) * 0.5
    m.lightEnvAlphaAttenuation = 0.0f;   // 0: no change
    out.clear();
    appendMaterialLights(m, presets, call, w, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0].diffuseColor[0], 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(out[0].diffuseColor[1], 0.25f);
    EXPECT_FLOAT_EQ(out[0].specularColor[0], 0.5f * 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(out[0].attenuationRadius, 20.0f * 0.75f);
}

}  // namespace
}  // namespace Lumo
