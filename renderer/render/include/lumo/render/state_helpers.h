// Small pieces of logic the renderer state and its inspector use on the
// records of a workload: draw-attribute masks and names, texture-rectangle
// scale tests, the scene-light estimate from the game's lights, the
// inspector's free camera, and printf into a string.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Lumo {

struct DrawCall;

enum class DrawAttribute : uint32_t {
    Zero = 0,
    UID = 1,
    Tris = 2,
    Scissor = 5,
    Combine = 7,
    Texture = 8,
    OtherMode = 9,
    GeometryMode = 11,
    PrimColor = 12,
    EnvColor = 13,
    FogColor = 14,
    FillColor = 15,
    BlendColor = 16,
    Lights = 18,
    Extended = 26,
};

// The name the inspector shows for an attribute; "Unknown" for values
// without one.
const char* getDrawAttributeName(uint32_t attribute);
inline const char* getDrawAttributeName(DrawAttribute attribute) {
    return getDrawAttributeName(static_cast<uint32_t>(attribute));
}

// Bit n set when attribute n changed since the last draw call.
struct DrawAttributeMask {
    uint32_t value = 0;

    DrawAttributeMask() = default;
    explicit DrawAttributeMask(uint32_t value) : value(value) {}
    void clear() { value = 0; }
    bool test(DrawAttribute attribute) const { return (value >> static_cast<uint32_t>(attribute)) & 1; }
    bool any() const { return value != 0; }
};

// Whether both texture steps of a texture rectangle (s5.10) are +1 or -1.
bool isUnitTexRectScale(const DrawCall& call);

// One direction of the game's directional lights, summed over the draws.
struct AccumulatedLight {
    float direction[4] = {};
    float color[4] = {};  // sum of colour * weight
    float weight = 0.0f;  // sum of the squared colour lengths
};

struct LightAccumulator {
    std::vector<AccumulatedLight> lights;
    std::vector<AccumulatedLight> otherLights;
    float ambientColor[4] = {};
    uint32_t ambientCount = 0;

    void reset();
};

// The record the lighting of the scene reads (80 bytes).
struct SceneLight {
    float position[3] = {};
    float direction[3] = {};
    float diffuseColor[3] = {};
    float attenuationRadius = 0.0f;
    float pointRadius = 0.0f;
    float constantOnes[2] = {1.0f, 1.0f};
    float specularColor[3] = {};
    float constantTail[3] = {0.0f, 1.0f, 0.0f};
    uint32_t constantFlag = 1;
};
static_assert(sizeof(SceneLight) == 80);

// The game's light table: 16-byte entries of red, green, blue, a point-light
// byte, the copied colour (4 bytes) and signed x, y, z directions.
inline constexpr uint32_t lightEntryBytes = 16;

void accumulateAmbientLight(LightAccumulator& accumulator, const uint8_t* lightTable, uint32_t lightIndex);
// Adds the directional light to the entry of the same direction, or appends
// one; with pointLighting, lights the game marks as point lights are skipped.
void accumulateDirectionalLight(LightAccumulator& accumulator, const uint8_t* lightTable, uint32_t lightIndex,
                                bool pointLighting);
// The light of the largest weight (a default light when there is none), at
// `distance` along its direction.
SceneLight estimateSceneLight(const LightAccumulator& accumulator, float intensity, float distance);

// The inspector's free camera: a view matrix (row-vector convention,
// translation in the fourth row), its inverse, the projection the camera
// draws with, the depth range and the vertical field of view (radians); the
// target index selects the projections it replaces.
struct InspectorCamera {
    bool enabled = false;
    uint32_t targetIndex = 0;
    float view[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float invView[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float projection[4][4] = {};
    float nearZ = 1.0f;
    float farZ = 1000.0f;
    float fieldOfView = 0.75f;
};

// The mouse and keys the free camera reads.
struct FreeCameraInput {
    bool middleButton = false;
    bool leftCtrl = false;
    bool leftAlt = false;
    bool mouseCaptured = false;  // the interface takes the mouse
};

// Moves the camera by the mouse motion since `previousMouse` (which becomes
// `currentMouse`).
void updateFreeCamera(float previousMouse[2], InspectorCamera& camera, const float currentMouse[2],
                      const float windowSize[2], const FreeCameraInput& input);

std::string stringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace Lumo
