#version 450
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_EXT_scalar_block_layout : require
// Tests one vertex against the background depth: when the background is
// nearer (or level), the faces of the test collapse onto the vertex and are
// not drawn; otherwise they are copied through. With MULTISAMPLED the
// background is read at sample 0.

layout(local_size_x = 1) in;

layout(push_constant) uniform RSPVertexTestZCB {
  vec2 resolutionScale;
  uint vertexIndex;
  uint srcIndexStart;
  uint dstIndexStart;
  uint indexCount;
};

layout(set = 0, binding = 1, scalar) readonly buffer ScreenPos { vec4 screenPos[]; };
layout(set = 0, binding = 2, std430) readonly buffer SrcFaceIndices { uint srcFaceIndices[]; };
layout(set = 0, binding = 3, std430) buffer DstFaceIndices { uint dstFaceIndices[]; };
#ifdef MULTISAMPLED
layout(set = 1, binding = 2) uniform texture2DMS gBackgroundDepth;
#else
layout(set = 1, binding = 2) uniform texture2D gBackgroundDepth;
#endif

void main() {
  vec4 s = screenPos[vertexIndex];
  ivec2 pixel = ivec2(s.xy * resolutionScale);
  float b = texelFetch(gBackgroundDepth, pixel, 0).r;
  bool hidden = b <= s.z;
  for (uint i = 0u; i < indexCount; i++) {
    dstFaceIndices[dstIndexStart + i] = hidden ? vertexIndex : srcFaceIndices[srcIndexStart + i];
  }
}
