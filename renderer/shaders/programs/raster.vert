#version 450
#extension GL_EXT_scalar_block_layout : require
#extension GL_GOOGLE_include_directive : require
// The vertex stage of the raster programs, over three per-vertex streams:
// POSITION (slot 0), TEXCOORD (slot 1) and COLOR (slot 2). Triangles take
// the transformed vertices (console x, y, depth, clip w) through the index
// buffer, screen triangles the rectangle streams' vertices (console x, y, z,
// w); both become clip space over the pair's viewport, w kept for
// perspective-correct interpolation. Rectangles take the rectangle streams'
// unit-square corners (clip space, y up) at the primitive depth. Then the
// draw's transform: screenScale and screenOffset, whose offset carries half a
// render pixel (the draw's pixelOffset) that is taken back out, so that a
// pixel is covered when its centre lies inside. The position is written for
// Vulkan's clip space (y down: y negated). With SMOOTH_ONLY there is no flat
// colour output; with TEXTURED the texture coordinates (texels) are passed
// on (rectangles make theirs per pixel); without it the program reads no
// TEXCOORD stream.

#include "raster_params.glsl"

layout(location = 0) in vec4 POSITION;
#ifdef TEXTURED
layout(location = 1) in vec2 TEXCOORD;
#endif
layout(location = 2) in vec4 COLOR;

layout(location = 0) out vec4 shadeColor;
#ifndef SMOOTH_ONLY
// The first vertex's colour, for flat shading.
layout(location = 1) flat out vec4 flatColor;
#endif
#ifdef TEXTURED
layout(location = 2) out vec2 texCoord;
#endif

void main() {
    RasterDrawRecord draw = rasterDraws[renderIndex];
    vec2 resolution = draw.resolution;
    vec2 ndc = vec2(POSITION.x / resolution.x * 2.0 - 1.0, 1.0 - POSITION.y / resolution.y * 2.0);
    float z = POSITION.z;
    float w = POSITION.w;
    if ((draw.kind & 1u) != 0u) {
        ndc = POSITION.xy;
        z = instanceRDPParams[instanceRenderIndices[renderIndex].instanceIndex].primDepth.x;
        w = 1.0;
    }
    vec2 clip = ndc * screenScale + (screenOffset - draw.pixelOffset);
    gl_Position = vec4(clip.x * w, -clip.y * w, z * w, w);
    shadeColor = COLOR;
#ifndef SMOOTH_ONLY
    flatColor = COLOR;
#endif
#ifdef TEXTURED
    texCoord = TEXCOORD;
#endif
}
