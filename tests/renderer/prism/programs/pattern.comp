#version 450
// Writes a pattern of the pixel position and a seed into a storage image.

layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(set = 0, binding = 1, r32ui) uniform writeonly uimage2D gOutput;

layout(push_constant) uniform PatternCB {
  uvec2 resolution;
  uint seed;
} cb;

void main() {
  uvec2 p = gl_GlobalInvocationID.xy;
  if (p.x >= cb.resolution.x || p.y >= cb.resolution.y) {
    return;
  }
  uint value = (p.y * 65537u + p.x * 257u) ^ cb.seed;
  imageStore(gOutput, ivec2(p), uvec4(value, 0u, 0u, 0u));
}
