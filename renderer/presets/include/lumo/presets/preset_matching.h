// Matching draw calls against the draw-call presets: a call is reduced to its
// key, the key is tested once against every enabled preset, and the material
// presets the matching presets name are kept in a pool and handed back by
// index for every later call with the same key. The caller then builds the
// call's material attributes from the draw-call defaults and the matched
// materials, and adds the lights those materials bring along.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "lumo/presets/preset_records.h"
#include "lumo/render/workload.h"

namespace Lumo {

// The key of a call: the hashes of its first eight tiles in tile order (a
// tile from a framebuffer tile copy, or of hash 0, leaves its slot 0), then
// its combiner words, other modes and geometry mode.
DrawCallKey makeDrawCallKey(const DrawCall& call, const Workload& workload);
// XXH3-64 (seed 0) of the key's 88 bytes, little-endian.
uint64_t drawCallKeyDigest(const DrawCallKey& key);
// Whether an enabled preset's key and mask accept the key.
bool presetMatches(const PresetDrawCall& preset, const DrawCallKey& key);

class PresetDrawCallLibrary {
public:
    std::map<std::string, PresetDrawCall> presets;
    // The material pool: a material is copied in the first time a match names
    // it; indices stay valid for the library's life.
    std::vector<PresetMaterial> materials;
    std::unordered_map<std::string, uint32_t> materialIndices;
    // Pool indices per key digest, in the order the matches named them.
    std::unordered_map<uint64_t, std::vector<uint32_t>> keyMaterials;
    // Digests already tested against the presets.
    std::unordered_map<uint64_t, bool> processedKeys;

    // The pool indices of the materials for the key. A key is tested on its
    // first sight only: presets and materials added or changed later do not
    // alter its result. The span is valid until the next call.
    std::span<const uint32_t> findMaterials(const DrawCallKey& key,
                                            const std::map<std::string, PresetMaterial>& materialPresets);
};

// A draw call's attributes before any material applies: the renderer's own
// values, with the decal depth biases or, for calls that neither compare nor
// update depth, full self light and no light groups.
// `rspLightDiffuseMix` is used when `rspLightDiffuseMixEnabled`, else 0.
MaterialAttributes drawCallDefaultAttributes(uint32_t otherModeL, bool rspLightDiffuseMixEnabled,
                                             float rspLightDiffuseMix);
// Copies the attributes enabled in the material's block over `target`.
void applyMaterialAttributes(MaterialAttributes& target, const MaterialAttributes& material);
// The block as the draw call carries it for the GPU: the light group value
// (rspLightDiffuseMix), then values 1 to 25 (value 1 unused) in the material
// slots 0 to 24.
void packMaterialBlock(const MaterialAttributes& attributes, uint32_t& lightGroupValue,
                       std::array<uint32_t, 26>& block);

// Appends the enabled lights of every enabled light preset, in preset-name
// and light-name order.
void appendPresetLights(const std::map<std::string, PresetLights>& lightPresets, std::vector<SceneLight>& out);
// Appends the enabled lights of the light preset the material names (when it
// exists), scaled by the material's light scale, moved to the translation of
// the call's model matrix and tinted by the call's primitive and environment
// colours as the material asks.
void appendMaterialLights(const PresetMaterial& material, const std::map<std::string, PresetLights>& lightPresets,
                          const DrawCall& call, const Workload& workload, std::vector<SceneLight>& out);

}  // namespace Lumo
