#version 450
#extension GL_EXT_scalar_block_layout : require
// World-space positions, normals and velocities of vertices: the position
// (moved back along its velocity to the current frame's weight) through its
// world matrix, the normal through the inverse transpose, and the motion
// since the previous frame's matrix. Matrices apply to row vectors.

layout(local_size_x = 64) in;

layout(push_constant) uniform RSPWorldCB {
  uint vertexStart;
  uint vertexCount;
  float prevFrameWeight;
  float curFrameWeight;
};

layout(set = 0, binding = 1) uniform samplerBuffer srcPos;
layout(set = 0, binding = 2) uniform samplerBuffer srcVel;
layout(set = 0, binding = 3) uniform isamplerBuffer srcNorm;
layout(set = 0, binding = 4) uniform usamplerBuffer srcIndices;
layout(set = 0, binding = 5, std430, row_major) readonly buffer WorldMats { mat4 worldMats[]; };
layout(set = 0, binding = 6, std430, row_major) readonly buffer InvTWorldMats { mat4 invTWorldMats[]; };
layout(set = 0, binding = 7, std430, row_major) readonly buffer PrevWorldMats { mat4 prevWorldMats[]; };
layout(set = 0, binding = 8, scalar) buffer DstPos { vec4 dstPos[]; };
layout(set = 0, binding = 9, scalar) buffer DstNorm { vec4 dstNorm[]; };
layout(set = 0, binding = 10, scalar) buffer DstVel { vec4 dstVel[]; };

vec3 load3(samplerBuffer b, int i) { return vec3(texelFetch(b, i).r, texelFetch(b, i + 1).r, texelFetch(b, i + 2).r); }

void main() {
  if (gl_GlobalInvocationID.x >= vertexCount) return;
  uint v = vertexStart + gl_GlobalInvocationID.x;
  uint wi = texelFetch(srcIndices, int(v)).r;
  vec3 p = load3(srcPos, int(3u * v));
  vec3 d = load3(srcVel, int(3u * v));
  ivec3 n = ivec3(texelFetch(srcNorm, int(4u * v)).r, texelFetch(srcNorm, int(4u * v + 1u)).r,
                  texelFetch(srcNorm, int(4u * v + 2u)).r);
  vec4 world = vec4(p - d * (1.0 - curFrameWeight), 1.0) * worldMats[wi];
  dstPos[v] = world;
  if (n == ivec3(0)) {
    dstNorm[v] = vec4(0.0, 0.0, 0.0, 1.0);
  } else {
    dstNorm[v] = vec4(normalize((vec4(vec3(n), 0.0) * invTWorldMats[wi]).xyz), 1.0);
  }
  dstVel[v] = world - vec4(p - d * (1.0 - prevFrameWeight), 1.0) * prevWorldMats[wi];
}
