// The inputs every raster program shares besides the vertex streams. The
// push constants name the draw (its instruction index) and carry its
// clip-space transform; the rest comes from the frame set (set 0): the frame
// constants, the workload's per-call RDPParams and RenderParams records (by
// the draw's instance index) and the renderer's own per-draw records. Sets 1
// and 2 (the texture arrays) are read by raster_texture.glsl; set 3 (the
// pair's framebuffer set) belongs to the layout but is not read here.
// The C++ forms are in lumo/render/raster_shader_cache.h and workload.h.

layout(push_constant, scalar) uniform RasterParams {
    uint renderIndex;
    uint padding0;
    uint padding1;
    uint padding2;
    vec2 screenScale;
    vec2 screenOffset;
};

layout(set = 0, binding = 1, scalar) uniform FrParams {
    uint frameCount;
    uint viewUbershaders;
    float ditherNoiseStrength;
};

// The rasteriser's values of one call (128 bytes).
struct RDPParamsRecord {
    vec4 primColor;
    vec2 primLOD;  // LOD fraction, minimum level
    vec2 primDepth;
    vec4 envColor;
    vec4 fogColor;
    vec4 blendColor;
    vec3 keyCenter;  // centre / 255
    vec3 keyScale;   // scale (bits 0-7) and width (bits 8-19) of the key, as whole numbers
    int convertK[6];
};

struct RenderIndicesRecord {
    uint instanceIndex;
    uint faceIndicesStart;
    uint rdpTileIndex;
    uint rdpTileCount;
    uint highlightColor;
};

struct RenderParamsRecord {
    uint ccL;
    uint ccH;
    uint omL;
    uint omH;
    uint flags;
};

struct RasterDrawRecord {
    vec2 resolution;   // the pair's viewport in console pixels: the triangle positions' space
    uint kind;         // bit 0 rectangle, 1 32-bit target pixels, 2 flipped rectangle
    uint fillColor;    // one RGBA8888 word, or two RGBA5551 words (even x high)
    vec4 rect;         // rectangles: left, top, right, bottom in render pixels
    vec2 texStart;     // rectangles: s, t at the top-left pixel, in texels
    vec2 texStep;      // rectangles: texels per render pixel
    uint drawPadding1;
    vec2 pixelOffset;  // half a render pixel in clip space (1 / width, -1 / height), carried by screenOffset
    uint drawPadding0;
};

layout(set = 0, binding = 2, scalar) readonly buffer InstanceRDPParams { RDPParamsRecord instanceRDPParams[]; };
layout(set = 0, binding = 5, scalar) readonly buffer InstanceRenderIndices {
    RenderIndicesRecord instanceRenderIndices[];
};
layout(set = 0, binding = 6, scalar) readonly buffer DynamicRenderParams { RenderParamsRecord dynamicRenderParams[]; };
layout(set = 0, binding = 37, scalar) readonly buffer RasterDraws { RasterDrawRecord rasterDraws[]; };
