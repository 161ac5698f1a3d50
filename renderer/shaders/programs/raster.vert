#version 450
#extension GL_EXT_scalar_block_layout : require
#extension GL_GOOGLE_include_directive : require
// The vertex stage of the raster programs. Triangles take the transformed
// vertices (screen x, y in pixels, z in depth units, clip w) named by the index
// buffer; rectangles make their six vertices from the call's rectangle. The
// position is written for Vulkan's clip space (y down: the Direct3D form's y
// negated), keeping w for perspective-correct interpolation. With SMOOTH_ONLY
// there is no flat colour output; with TEXTURED the vertices' texture
// coordinates (texels) are passed on (rectangles make theirs per pixel).

#include "raster_params.glsl"

// The transformed vertices, and the rectangle streams that screen triangles
// take instead (positions there in console pixels).
layout(set = 0, binding = 28, scalar) readonly buffer DstPos { vec4 dstPos[]; };
layout(set = 0, binding = 29, scalar) readonly buffer DstCol { vec4 dstCol[]; };
layout(set = 0, binding = 31, scalar) readonly buffer RectPos { vec4 rectPos[]; };
layout(set = 0, binding = 32, scalar) readonly buffer RectCol { vec4 rectCol[]; };
#ifdef TEXTURED
layout(set = 0, binding = 30, scalar) readonly buffer DstTc { vec2 dstTc[]; };
layout(set = 0, binding = 33, scalar) readonly buffer RectTc { vec2 rectTc[]; };
#endif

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
    vec4 rect = draw.rect;
#ifdef TEXTURED
    texCoord = vec2(0.0);
#endif
    if ((draw.kind & 1u) != 0u) {
        // Upper-left, upper-right, lower-left; lower-right, upper-right, lower-left.
        uint i = uint(gl_VertexIndex);
        bool right = i == 1u || i == 3u || i == 4u;
        bool bottom = i == 2u || i == 3u || i == 5u;
        vec2 p = vec2(right ? rect.z : rect.x, bottom ? rect.w : rect.y);
        float primDepth = instanceRDPParams[instanceRenderIndices[renderIndex].instanceIndex].primDepth.x;
        gl_Position = vec4(p.x / resolution.x * 2.0 - 1.0, -(1.0 - p.y / resolution.y * 2.0), primDepth, 1.0);
        shadeColor = vec4(0.0);
#ifndef SMOOTH_ONLY
        flatColor = vec4(0.0);
#endif
        return;
    }
    // Branches, not selects: only the draw's own streams are read.
    vec4 s;
    if ((draw.kind & 8u) != 0u) {
        s = rectPos[gl_VertexIndex];
        shadeColor = rectCol[gl_VertexIndex];
#ifdef TEXTURED
        texCoord = rectTc[gl_VertexIndex];
#endif
    } else {
        s = dstPos[gl_VertexIndex];
        shadeColor = dstCol[gl_VertexIndex];
#ifdef TEXTURED
        texCoord = dstTc[gl_VertexIndex];
#endif
    }
    float w = s.w;
    gl_Position = vec4((s.x / resolution.x * 2.0 - 1.0) * w, -(1.0 - s.y / resolution.y * 2.0) * w, s.z * w, w);
#ifndef SMOOTH_ONLY
    flatColor = shadeColor;
#endif
}
