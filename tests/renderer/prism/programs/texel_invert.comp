#version 450
// Reads unsigned elements through a formatted view and writes their
// inverse (masked to the element size) through another one. IMAGE_FORMAT is
// the storage view's format qualifier (r8ui, r16ui or r32ui).

layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;

layout(set = 0, binding = 1) uniform usamplerBuffer gInput;
layout(set = 0, binding = 2, IMAGE_FORMAT) uniform writeonly uimageBuffer gOutput;

layout(push_constant) uniform TexelInvertCB {
  uint count;
  uint mask;
} cb;

void main() {
  uint i = gl_GlobalInvocationID.x;
  if (i >= cb.count) {
    return;
  }
  uint value = texelFetch(gInput, int(i)).x;
  imageStore(gOutput, int(i), uvec4(~value & cb.mask, 0u, 0u, 0u));
}
