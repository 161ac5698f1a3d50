#version 450
// A 64-bit specialisation constant, which the specialiser cannot patch: the
// build refuses it in a program marked specialisable.
#extension GL_EXT_shader_explicit_arithmetic_types_int64 : require

layout(local_size_x = 1) in;
layout(constant_id = 0) const uint64_t kWide = 1ul;

layout(set = 0, binding = 0, std430) buffer Output {
  uint64_t value;
} gOutput;

void main() {
  gOutput.value = kWide;
}
